#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class PropertyValue;
// A dictionary of property values by UTF-8 key, sorted by key.
using PropertyDictionary = std::map<std::string, PropertyValue, std::less<>>;

// One value of a property list: the kinds that user defaults, bundle info
// dictionaries and notification payloads hold (the platform's string, number,
// array, dictionary, data and date objects). Numbers keep their kind, because
// readers tell integers from reals and booleans, and 32-bit from 64-bit ones,
// by the number's type code. Values are immutable once made.
class PropertyValue
{
public:
    enum class Kind
    {
        String,
        Integer,
        Real,
        Boolean,
        Array,
        Dictionary,
        Data,
        Date,
        Integer32,
        Real32,
    };

    PropertyValue() : m_Value(std::string()) {}
    PropertyValue(std::string text) : m_Value(std::move(text)) {}
    PropertyValue(const char* text) : m_Value(std::string(text)) {}
    static PropertyValue Integer(int64_t value);
    static PropertyValue Real(double value);
    static PropertyValue Boolean(bool value);
    static PropertyValue Array(std::vector<PropertyValue> items);
    static PropertyValue Dictionary(PropertyDictionary entries);
    static PropertyValue Data(std::vector<uint8_t> bytes);
    // A moment as seconds since the platform's reference date, 2001-01-01 00:00 UTC.
    static PropertyValue Date(double secondsSinceReferenceDate);
    static PropertyValue Integer32(int32_t value);
    static PropertyValue Real32(float value);

    Kind GetKind() const { return static_cast<Kind>(m_Value.index()); }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsNumber() const;
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsDictionary() const { return GetKind() == Kind::Dictionary; }

    // The text of a string; empty for any other kind.
    const std::string& StringValue() const;
    // Numbers converted as the platform's number object converts them (reals
    // truncated toward zero, booleans 0 or 1); 0 for every other kind.
    int64_t IntegerValue() const;
    int32_t IntValue() const { return static_cast<int32_t>(IntegerValue()); }
    double DoubleValue() const;
    bool BoolValue() const { return IntegerValue() != 0 || (IsNumber() && DoubleValue() != 0.0); }
    // Items of an array, entries of a dictionary, bytes of data; empty for any
    // other kind.
    const std::vector<PropertyValue>& ArrayValue() const;
    const PropertyDictionary& DictionaryValue() const;
    const std::vector<uint8_t>& DataValue() const;
    // Seconds since the reference date of a date; 0 for any other kind.
    double DateValue() const;

    // The number's type code: 'c' for booleans, 'q' and 'i' for 64- and 32-bit
    // integers, 'd' and 'f' for 64- and 32-bit reals; 0 for other kinds.
    char NumberTypeCode() const;

    // Same kind and same content; reals compare bit for bit, so a NaN equals
    // the same NaN.
    bool operator==(const PropertyValue& other) const;
    bool operator!=(const PropertyValue& other) const { return !(*this == other); }

private:
    struct DateStorage
    {
        double seconds;
        bool operator==(const DateStorage&) const = default;
    };
    using Storage = std::variant<std::string, int64_t, double, bool, std::vector<PropertyValue>,
                                 std::shared_ptr<const PropertyDictionary>, std::vector<uint8_t>, DateStorage,
                                 int32_t, float>;
    explicit PropertyValue(Storage value) : m_Value(std::move(value)) {}

    Storage m_Value;
};
