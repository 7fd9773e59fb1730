/*
 * Converts between JSON text and property values, with RapidJSON doing the tokenising and
 * printing. Reading goes in two steps: the text is parsed into a RapidJSON document, which
 * ConvertFromJSON then turns into property values. Writing walks the property value straight into
 * a RapidJSON writer. Both walks are recursive and share one depth limit, counted from 1 at the
 * outermost value.
 */
#include "External/Foundation/NSJSONSerialization.h"

#include "External/Foundation/JSONExactNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

namespace
{
// Numbers arrive as their own text and JSONExactNumbers converts them, so what
// the writer prints reads back the same.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

// Sets value only after the whole subtree has converted, so a failure leaves it as it was. Scalars
// count as a level too: 64 nested arrays pass when the innermost is empty, but a number inside the
// innermost is at depth 65 and fails.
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
            // Skipped before an entry is made, so {"a":null} becomes an empty dictionary.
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
            // Dropping a null moves later items down: [1,null,2] becomes two items, with 2 at
            // index 1.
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
        // A whole number beyond the signed 64-bit range, such as 9223372036854775808, becomes a
        // real and may lose its last digits.
        value = json.IsInt64() ? PropertyValue::Integer(json.GetInt64()) : PropertyValue::Real(json.GetDouble());
        return true;
    case rapidjson::kNullType:
        break;
    }
    value = PropertyValue();
    return true;
}

// False means the text in the writer is incomplete and must be thrown away. Besides excess depth,
// a real or date that is NaN or infinite causes it, because RapidJSON's writer refuses those by
// default.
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
        // High half of the byte first: 0x1f gives "1f". Data and dates carry no mark of their
        // kind, so they read back as a string and a number.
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

// Leaves value untouched on every failure and puts the cause in error.
bool JSONObjectWithData(std::string_view text, PropertyValue& value, std::string& error)
{
    rapidjson::Document document;
    rapidjson::ParseResult result;
    // Populate passes the document in as the target of the parse events and takes the finished
    // value from it only when this returns true. The result is kept outside the callback because
    // Populate does not hand it back.
    auto read = [&](rapidjson::Document& target)
    {
        JSONExactNumbers<rapidjson::Document> numbers(target);
        rapidjson::Reader reader;
        rapidjson::MemoryStream bytes(text.data(), text.size());
        // This stream steps over a UTF-8 byte order mark at the start; MemoryStream alone would
        // pass the mark on to the parser as text.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        result = reader.Parse<kParseFlags>(input, numbers);
        // The number handler's own findings replace the parser's code but keep its offset, so the
        // message names the actual cause.
        if (numbers.TooBig())
            result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
        else if (numbers.LoneSurrogate())
            result.Set(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, result.Offset());
        return !result.IsError();
    };
    document.Populate(read);
    if (result.IsError())
    {
        error = "JSON error at byte " + std::to_string(result.Offset()) + ": " +
                rapidjson::GetParseError_En(result.Code());
        return false;
    }
    // Checked here because ConvertFromJSON accepts a null and would report success with a default
    // value.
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
    // A failure deep inside leaves half-written text in the buffer; the caller gets an empty
    // string instead of that fragment.
    if (!WriteJSON(value, writer, 1))
        return std::string();
    return std::string(buffer.GetString(), buffer.GetSize());
}
