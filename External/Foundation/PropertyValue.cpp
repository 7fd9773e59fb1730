#include "External/Foundation/PropertyValue.h"

#include <cstring>

PropertyValue PropertyValue::Integer(int64_t value)
{
    return PropertyValue(Storage(std::in_place_index<1>, value));
}

PropertyValue PropertyValue::Real(double value)
{
    return PropertyValue(Storage(std::in_place_index<2>, value));
}

PropertyValue PropertyValue::Boolean(bool value)
{
    return PropertyValue(Storage(std::in_place_index<3>, value));
}

PropertyValue PropertyValue::Array(std::vector<PropertyValue> items)
{
    return PropertyValue(Storage(std::in_place_index<4>, std::move(items)));
}

bool PropertyValue::IsNumber() const
{
    Kind kind = GetKind();
    return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Boolean;
}

const std::string& PropertyValue::StringValue() const
{
    static const std::string kEmpty;
    const std::string* text = std::get_if<std::string>(&m_Value);
    return text ? *text : kEmpty;
}

int64_t PropertyValue::IntegerValue() const
{
    switch (GetKind())
    {
    case Kind::Integer:
        return std::get<int64_t>(m_Value);
    case Kind::Boolean:
        return std::get<bool>(m_Value) ? 1 : 0;
    case Kind::Real:
    {
        // Out-of-range and NaN reals would be undefined behaviour in a plain cast.
        double value = std::get<double>(m_Value);
        if (!(value > -9223372036854775808.0))
            return value != value ? 0 : INT64_MIN;
        if (!(value < 9223372036854775808.0))
            return INT64_MAX;
        return static_cast<int64_t>(value);
    }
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
    case Kind::Integer:
        return static_cast<double>(std::get<int64_t>(m_Value));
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

char PropertyValue::NumberTypeCode() const
{
    switch (GetKind())
    {
    case Kind::Boolean:
        return 'c';
    case Kind::Integer:
        return 'q';
    case Kind::Real:
        return 'd';
    default:
        return 0;
    }
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    if (GetKind() != other.GetKind())
        return false;
    if (GetKind() == Kind::Real)
    {
        double a = std::get<double>(m_Value), b = std::get<double>(other.m_Value);
        return std::memcmp(&a, &b, sizeof(double)) == 0;
    }
    return m_Value == other.m_Value;
}
