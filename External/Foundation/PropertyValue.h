#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// One value of a property list: the kinds that user defaults and bundle info
// dictionaries hold (the platform's string, number and array objects).
// Numbers keep their kind, because readers tell integers from reals and
// booleans by the number's type code.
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
    };

    PropertyValue() : m_Value(std::string()) {}
    PropertyValue(std::string text) : m_Value(std::move(text)) {}
    PropertyValue(const char* text) : m_Value(std::string(text)) {}
    static PropertyValue Integer(int64_t value);
    static PropertyValue Real(double value);
    static PropertyValue Boolean(bool value);
    static PropertyValue Array(std::vector<PropertyValue> items);

    Kind GetKind() const { return static_cast<Kind>(m_Value.index()); }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsNumber() const;
    bool IsArray() const { return GetKind() == Kind::Array; }

    // The text of a string; empty for any other kind.
    const std::string& StringValue() const;
    // Numbers converted as the platform's number object converts them (reals
    // truncated toward zero, booleans 0 or 1); 0 for strings and arrays.
    int64_t IntegerValue() const;
    int32_t IntValue() const { return static_cast<int32_t>(IntegerValue()); }
    double DoubleValue() const;
    bool BoolValue() const { return IntegerValue() != 0 || (GetKind() == Kind::Real && DoubleValue() != 0.0); }
    // Items of an array; empty for any other kind.
    const std::vector<PropertyValue>& ArrayValue() const;

    // The number's type code: 'c' for booleans, 'q' for integers, 'd' for
    // reals; 0 for strings and arrays.
    char NumberTypeCode() const;

    // Same kind and same content; reals compare bit for bit, so a NaN equals
    // the same NaN.
    bool operator==(const PropertyValue& other) const;
    bool operator!=(const PropertyValue& other) const { return !(*this == other); }

private:
    using Storage = std::variant<std::string, int64_t, double, bool, std::vector<PropertyValue>>;
    explicit PropertyValue(Storage value) : m_Value(std::move(value)) {}

    Storage m_Value;
};

// A dictionary of property values by UTF-8 key, sorted by key.
using PropertyDictionary = std::map<std::string, PropertyValue, std::less<>>;
