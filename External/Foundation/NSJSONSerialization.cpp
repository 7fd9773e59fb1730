#include "External/Foundation/NSJSONSerialization.h"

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
// Numbers arrive as their own text and are converted here: the reader's own
// full-precision conversion has undefined corners (zeros with an exponent,
// long fractions with leading zeros) and its normal one is not exact, while
// strtod rounds correctly, so what the writer prints reads back the same.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

// Builds the document from the reader's events, turning each number's text
// into an integer when it is written as one and fits 64 bits, else a real.
class ExactNumbers
{
public:
    explicit ExactNumbers(rapidjson::Document& document) : document_(document) {}

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* const end = text + length;
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
        {
            int64_t integer = 0;
            if (const auto [stop, failure] = std::from_chars(text, end, integer); failure == std::errc() && stop == end)
                return document_.Int64(integer);
        }
        // The reader hands over a terminated copy; too small a number
        // becomes a (signed) zero, too large a one is refused.
        const double real = std::strtod(std::string(text, length).c_str(), nullptr);
        if (std::isinf(real))
        {
            tooBig_ = true;
            return false;
        }
        return document_.Double(real);
    }

    bool TooBig() const { return tooBig_; }
    bool LoneSurrogate() const { return loneSurrogate_; }

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return Unpaired(text, length) ? false : document_.String(text, length, copy);
    }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return Unpaired(text, length) ? false : document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

private:
    // The reader refuses a high surrogate escape without its low half, but turns a
    // lone low one (\uDC00 to \uDFFF) into the three bytes of a surrogate, which is
    // no UTF-8: written out, such a string would not read again. Encoded input is
    // validated, so these bytes can only come from such an escape.
    bool Unpaired(const char* text, rapidjson::SizeType length)
    {
        for (rapidjson::SizeType i = 0; i + 1 < length; ++i)
            if (uint8_t(text[i]) == 0xED && (uint8_t(text[i + 1]) & 0xE0) == 0xA0)
                return loneSurrogate_ = true;
        return false;
    }

    rapidjson::Document& document_;
    bool tooBig_ = false;
    bool loneSurrogate_ = false;
};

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
    rapidjson::Document document;
    rapidjson::ParseResult result;
    auto read = [&](rapidjson::Document& target)
    {
        ExactNumbers numbers(target);
        rapidjson::Reader reader;
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        result = reader.Parse<kParseFlags>(input, numbers);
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
