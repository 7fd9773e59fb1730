/*
 * Builds property values of a given kind and reads them back out of one variant, m_Value. The
 * factories choose the alternative by the number of its Kind, so the order of Kind and of the
 * variant's alternatives must agree. The readers do not fail on another kind: they return zero or
 * a shared empty object, and number kinds convert into one another. Equality is strict on kind and
 * compares reals and dates by their bits.
 */
#include "External/Foundation/PropertyValue.h"

#include <cstring>

PropertyValue PropertyValue::Integer(int64_t value)
{
    // The index names the alternative outright, so no implicit conversion between bool, the
    // integers and the reals can select another one.
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Integer)>, value));
}

PropertyValue PropertyValue::Real(double value)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Real)>, value));
}

PropertyValue PropertyValue::Boolean(bool value)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Boolean)>, value));
}

PropertyValue PropertyValue::Array(std::vector<PropertyValue> items)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Array)>, std::move(items)));
}

PropertyValue PropertyValue::Dictionary(PropertyDictionary entries)
{
    // The map is held through a shared pointer to const, so copies of the value share one map that
    // is not changed after this point.
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Dictionary)>,
                                 std::make_shared<const PropertyDictionary>(std::move(entries))));
}

PropertyValue PropertyValue::Data(std::vector<uint8_t> bytes)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Data)>, std::move(bytes)));
}

PropertyValue PropertyValue::Date(double secondsSinceReferenceDate)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Date)>, DateStorage{secondsSinceReferenceDate}));
}

PropertyValue PropertyValue::Integer32(int32_t value)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Integer32)>, value));
}

PropertyValue PropertyValue::Real32(float value)
{
    return PropertyValue(Storage(std::in_place_index<size_t(Kind::Real32)>, value));
}

bool PropertyValue::IsNumber() const
{
    // These are the kinds for which NumberTypeCode returns a letter; a new number kind belongs in
    // both, and in IntegerValue and DoubleValue.
    switch (GetKind())
    {
    case Kind::Integer:
    case Kind::Real:
    case Kind::Boolean:
    case Kind::Integer32:
    case Kind::Real32:
        return true;
    default:
        return false;
    }
}

const std::string& PropertyValue::StringValue() const
{
    // A static object gives the returned reference something lasting to refer to when the kind is
    // not a string. The array, dictionary and data readers do the same.
    static const std::string kEmpty;
    const std::string* text = std::get_if<std::string>(&m_Value);
    return text ? *text : kEmpty;
}

namespace
{
// Out-of-range and NaN reals would be undefined behaviour in a plain cast.
int64_t TruncateToInt64(double value)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, lands here and
    // gives 0. Values at or below -2^63 give INT64_MIN.
    if (!(value > -9223372036854775808.0))
        return value != value ? 0 : INT64_MIN;
    // The bound is 2^63, because INT64_MAX itself has no exact double. A value of 1e19 gives
    // INT64_MAX, while 2.9 passes both tests and is cut to 2.
    if (!(value < 9223372036854775808.0))
        return INT64_MAX;
    return static_cast<int64_t>(value);
}
} // namespace

int64_t PropertyValue::IntegerValue() const
{
    switch (GetKind())
    {
    case Kind::Integer:
        return std::get<int64_t>(m_Value);
    case Kind::Integer32:
        return std::get<int32_t>(m_Value);
    case Kind::Boolean:
        return std::get<bool>(m_Value) ? 1 : 0;
    case Kind::Real:
        return TruncateToInt64(std::get<double>(m_Value));
    case Kind::Real32:
        return TruncateToInt64(std::get<float>(m_Value));
    // Strings are not parsed: the string "12" gives 0, and so does a date.
    default:
        return 0;
    }
}

double PropertyValue::DoubleValue() const
{
    switch (GetKind())
    {
    case Kind::Real:
        return std::get<double>(m_Value);
    case Kind::Real32:
        return std::get<float>(m_Value);
    case Kind::Integer:
        // Integers beyond 2^53 in magnitude may be rounded, as a double has 53 bits of precision.
        return static_cast<double>(std::get<int64_t>(m_Value));
    case Kind::Integer32:
        return std::get<int32_t>(m_Value);
    case Kind::Boolean:
        return std::get<bool>(m_Value) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

const std::vector<PropertyValue>& PropertyValue::ArrayValue() const
{
    static const std::vector<PropertyValue> kEmpty;
    const std::vector<PropertyValue>* items = std::get_if<std::vector<PropertyValue>>(&m_Value);
    return items ? *items : kEmpty;
}

const PropertyDictionary& PropertyValue::DictionaryValue() const
{
    static const PropertyDictionary kEmpty;
    const auto* entries = std::get_if<std::shared_ptr<const PropertyDictionary>>(&m_Value);
    return entries ? **entries : kEmpty;
}

const std::vector<uint8_t>& PropertyValue::DataValue() const
{
    static const std::vector<uint8_t> kEmpty;
    const std::vector<uint8_t>* bytes = std::get_if<std::vector<uint8_t>>(&m_Value);
    return bytes ? *bytes : kEmpty;
}

double PropertyValue::DateValue() const
{
    const DateStorage* date = std::get_if<DateStorage>(&m_Value);
    return date ? date->seconds : 0.0;
}

char PropertyValue::NumberTypeCode() const
{
    // The letters are Objective-C type encodings: char, long long, int, double and float. Kinds
    // that are not numbers give 0.
    switch (GetKind())
    {
    case Kind::Boolean:
        return 'c';
    case Kind::Integer:
        return 'q';
    case Kind::Integer32:
        return 'i';
    case Kind::Real:
        return 'd';
    case Kind::Real32:
        return 'f';
    default:
        return 0;
    }
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    // No conversion takes place here: the Integer 1, the Integer32 1 and the Boolean true are
    // three different values.
    if (GetKind() != other.GetKind())
        return false;
    switch (GetKind())
    {
    case Kind::Real:
    case Kind::Real32:
    case Kind::Date:
    {
        double a = DoubleValue(), b = other.DoubleValue();
        // DoubleValue gives 0.0 for a date, so without this step all dates would compare equal.
        if (GetKind() == Kind::Date)
            a = DateValue(), b = other.DateValue();
        // Comparing bits makes a NaN equal to an identical NaN and keeps 0.0 and -0.0 apart,
        // unlike ==.
        return std::memcmp(&a, &b, sizeof(double)) == 0;
    }
    case Kind::Dictionary:
        // Compares the maps' contents; the default case would compare the shared pointers and find
        // equal but separately built dictionaries different.
        return DictionaryValue() == other.DictionaryValue();
    default:
        return m_Value == other.m_Value;
    }
}
