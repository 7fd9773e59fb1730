#include "External/Foundation/NSJSONSerialization.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/writer.h>

namespace
{
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// The length of the number the reader takes from the start of the token when
// that number is a zero written with a fraction or an exponent,
// -?0(.0+)?([eE][+-]?[0-9]+)?, longer than "0"; else 0. The reader converts
// such a prefix before it looks at what follows.
size_t ZeroNumberPrefix(std::string_view token)
{
    const size_t sign = !token.empty() && token[0] == '-' ? 1 : 0;
    size_t at = sign;
    if (at >= token.size() || token[at++] != '0')
        return 0;
    auto digits = [&](bool zerosOnly)
    {
        const size_t first = at;
        while (at < token.size() && token[at] >= '0' && token[at] <= (zerosOnly ? '0' : '9'))
            ++at;
        return at > first;
    };
    if (at < token.size() && token[at] == '.')
    {
        ++at;
        if (!digits(true) || (at < token.size() && token[at] >= '1' && token[at] <= '9'))
            return 0;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E'))
    {
        if (++at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (!digits(false))
            return 0;
    }
    return at > sign + 1 ? at : 0;
}

// The reader's full-precision path normalises an all-zero significand (a zero
// with a fraction or an exponent it cannot take quickly, "0E221", "0.000...")
// with a count of leading zero bits of 0, which is undefined. Such a number is
// zero: it is written as "0.0" (keeping its sign, a real as before) padded
// with spaces, the same length, so that error offsets stay. The text is copied
// only when needed.
std::string_view WithZeroNumbersPlain(std::string_view text, std::string& storage)
{
    bool inString = false;
    for (size_t at = 0; at < text.size(); ++at)
    {
        const char c = text[at];
        if (inString)
        {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
        {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        size_t end = at;
        while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos)
            ++end;
        const size_t zero = text[at] == '-' ? 1 : 0;
        if (const size_t length = ZeroNumberPrefix(text.substr(at, end - at)); length != 0)
        {
            if (storage.empty())
                storage.assign(text);
            // "0.0" keeps it a real (every such number is at least that long);
            // followed by more number characters the text is wrong anyway, and
            // a plain "0" cannot run into them.
            const bool wrongAfter = at + length < end;
            const size_t blankFrom = at + zero + (wrongAfter ? 1 : 3);
            if (!wrongAfter)
            {
                storage[at + zero + 1] = '.';
                storage[at + zero + 2] = '0';
            }
            std::fill(storage.begin() + std::ptrdiff_t(blankFrom), storage.begin() + std::ptrdiff_t(at + length), ' ');
        }
        at = end - 1;
    }
    return storage.empty() ? text : std::string_view(storage);
}

bool ConvertFromJSON(const rapidjson::Value& json, PropertyValue& value, int depth, std::string& error)
{
    if (depth > kMaxJSONDepth)
    {
        error = "JSON nested more than " + std::to_string(kMaxJSONDepth) + " deep";
        return false;
    }
    switch (json.GetType())
    {
    case rapidjson::kObjectType:
    {
        PropertyDictionary entries;
        for (const auto& member : json.GetObject())
        {
            if (member.value.IsNull())
                continue;
            PropertyValue item;
            if (!ConvertFromJSON(member.value, item, depth + 1, error))
                return false;
            // A repeated name keeps its last value, as the platform's reader does.
            entries.insert_or_assign(std::string(member.name.GetString(), member.name.GetStringLength()),
                                     std::move(item));
        }
        value = PropertyValue::Dictionary(std::move(entries));
        return true;
    }
    case rapidjson::kArrayType:
    {
        std::vector<PropertyValue> items;
        items.reserve(json.Size());
        for (const auto& element : json.GetArray())
        {
            if (element.IsNull())
                continue;
            PropertyValue item;
            if (!ConvertFromJSON(element, item, depth + 1, error))
                return false;
            items.push_back(std::move(item));
        }
        value = PropertyValue::Array(std::move(items));
        return true;
    }
    case rapidjson::kStringType:
        value = PropertyValue(std::string(json.GetString(), json.GetStringLength()));
        return true;
    case rapidjson::kTrueType:
    case rapidjson::kFalseType:
        value = PropertyValue::Boolean(json.GetBool());
        return true;
    case rapidjson::kNumberType:
        value = json.IsInt64() ? PropertyValue::Integer(json.GetInt64()) : PropertyValue::Real(json.GetDouble());
        return true;
    case rapidjson::kNullType:
        break;
    }
    value = PropertyValue();
    return true;
}

bool WriteJSON(const PropertyValue& value, rapidjson::Writer<rapidjson::StringBuffer>& writer, int depth)
{
    if (depth > kMaxJSONDepth)
        return false;
    switch (value.GetKind())
    {
    case PropertyValue::Kind::String:
        return writer.String(value.StringValue().data(), rapidjson::SizeType(value.StringValue().size()));
    case PropertyValue::Kind::Boolean:
        return writer.Bool(value.BoolValue());
    case PropertyValue::Kind::Integer:
    case PropertyValue::Kind::Integer32:
        return writer.Int64(value.IntegerValue());
    case PropertyValue::Kind::Real:
    case PropertyValue::Kind::Real32:
        return writer.Double(value.DoubleValue());
    case PropertyValue::Kind::Date:
        return writer.Double(value.DateValue());
    case PropertyValue::Kind::Data:
    {
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (uint8_t byte : value.DataValue())
            hex += {kHex[byte >> 4], kHex[byte & 15]};
        return writer.String(hex.data(), rapidjson::SizeType(hex.size()));
    }
    case PropertyValue::Kind::Array:
        writer.StartArray();
        for (const PropertyValue& item : value.ArrayValue())
            if (!WriteJSON(item, writer, depth + 1))
                return false;
        return writer.EndArray();
    case PropertyValue::Kind::Dictionary:
        writer.StartObject();
        for (const auto& [key, item] : value.DictionaryValue())
        {
            writer.Key(key.data(), rapidjson::SizeType(key.size()));
            if (!WriteJSON(item, writer, depth + 1))
                return false;
        }
        return writer.EndObject();
    }
    return false;
}
} // namespace

bool JSONObjectWithData(std::string_view text, PropertyValue& value, std::string& error)
{
    std::string cleared;
    const std::string_view parsed = WithZeroNumbersPlain(text, cleared);
    rapidjson::Document document;
    document.Parse<kParseFlags>(parsed.data(), parsed.size());
    if (document.HasParseError())
    {
        error = "JSON error at byte " + std::to_string(document.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (document.IsNull())
    {
        error = "JSON null is no value";
        return false;
    }
    return ConvertFromJSON(document, value, 1, error);
}

std::string JSONDataWithObject(const PropertyValue& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!WriteJSON(value, writer, 1))
        return std::string();
    return std::string(buffer.GetString(), buffer.GetSize());
}
