/*
 * Converts between managed strings and byte arrays in UTF-8 or 7-bit ASCII, and checks raw bytes
 * for well-formed UTF-8. A getter or a name lookup yields a shared encoding object, created on
 * first request, whose _codePage then selects the branch in each conversion. Any code page other
 * than 65001 takes the ASCII branch. The UTF-8 check stands apart and uses no encoding object.
 */
#include "External/ManagedRuntime/Encoding.h"
#include "External/ManagedRuntime/Utf8Check.h"

#include <string>

using namespace ri2var;

namespace System::Text
{
namespace
{
constexpr int32_t kUTF8CodePage = 65001;
constexpr int32_t kASCIICodePage = 20127;

// One object per encoding, as the class library hands out; static storage is
// scanned by the collector.
Encoding* gUTF8Encoding;
Encoding* gASCIIEncoding;

// The reference is to the static slot itself, so the object stored on the first call is the one
// later calls return.
Encoding* SharedEncoding(Encoding*& shared, int32_t codePage)
{
    if (shared == nullptr)
    {
        auto* encoding = New<Encoding>();
        encoding->_codePage = codePage;
        shared = encoding;
    }
    return shared;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
    {
        // Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}
} // namespace

Encoding* Encoding::get_UTF8()
{
    return SharedEncoding(gUTF8Encoding, kUTF8CodePage);
}

Encoding* Encoding::get_ASCII()
{
    return SharedEncoding(gASCIIEncoding, kASCIICodePage);
}

Encoding* Encoding::GetEncoding(String* name)
{
    if (name == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: name");
    const std::string key = LowerAscii(StringToUTF8(name));
    if (key == "utf-8" || key == "utf8")
        return get_UTF8();
    if (key == "us-ascii" || key == "ascii")
        return get_ASCII();
    Throw<ArgumentException>(("'" + StringToUTF8(name) + "' is not a supported encoding name.").c_str());
}

String* Encoding::get_WebName()
{
    return StringNew(_codePage == kUTF8CodePage ? "utf-8" : "us-ascii");
}

ri2var::Array<uint8_t>* Encoding::GetBytes(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: s");
    std::string bytes;
    if (_codePage == kUTF8CodePage)
        bytes = StringToUTF8(text);
    else
    {
        // Counts UTF-16 units, not characters: a surrogate pair such as U+1F600 yields two
        // question marks.
        for (int32_t i = 0; i < text->get_Length(); ++i)
        {
            const char16_t c = text->Chars()[i];
            bytes.push_back(c < 128 ? char(c) : '?');
        }
    }
    auto* array = NewArray<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Data()[i] = uint8_t(bytes[i]);
    return array;
}

String* Encoding::GetString(ri2var::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: bytes");
    return GetString(bytes, 0, int32_t(bytes->Length()));
}

String* Encoding::GetString(ri2var::Array<uint8_t>* bytes, int32_t index, int32_t count)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: bytes");
    // Summed in 64 bits because index 2147483647 plus count 1 would overflow int32_t. For a 4-byte
    // array, index 4 with count 0 passes, while index 3 with count 2 raises.
    if (index < 0 || count < 0 || int64_t(index) + count > int64_t(bytes->Length()))
        Throw<ArgumentOutOfRangeException>("Index and count must refer to a location within the buffer.");
    const char* data = reinterpret_cast<const char*>(bytes->Data() + index);
    if (_codePage == kUTF8CodePage)
        return StringNewWithLength(data, size_t(count));
    std::u16string text(size_t(count), u'?');
    for (int32_t i = 0; i < count; ++i)
    {
        // Plain char may be signed; without the cast, byte 0xC3 would be negative and pass as
        // ASCII.
        if (static_cast<unsigned char>(data[i]) < 0x80)
            text[size_t(i)] = char16_t(data[i]);
    }
    return StringNewUTF16(text.data(), count);
}

void Encoding::Describe(ClassBuilder<Encoding>& c)
{
    using Self = Encoding;
    c.Name("System.Text", "Encoding")
        .Serializable()
        .RI2VAR_FIELD(_codePage, kFieldPrivate)
        .RI2VAR_METHOD(get_UTF8)
        .RI2VAR_METHOD(get_ASCII)
        .RI2VAR_METHOD(GetEncoding)
        .RI2VAR_METHOD(get_CodePage)
        .RI2VAR_METHOD(get_WebName)
        .RI2VAR_METHOD(GetBytes)
        .RI2VAR_OVERLOAD(GetString, String*(ri2var::Array<uint8_t>*))
        .RI2VAR_OVERLOAD(GetString, String*(ri2var::Array<uint8_t>*, int32_t, int32_t));
}

// Returns the offset of the lead byte of the first malformed sequence, not of the byte that broke
// it, or npos for valid or empty text.
size_t FindInvalidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = bytes[i];
        size_t length = 0;
        uint32_t value = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // C0 and C1 are left out because two-byte sequences led by them could only encode values
        // below 0x80.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, value = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, value = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, value = lead & 0x07u;
        else
            return i;
        // Must precede the loop below, which would otherwise read past the end of a truncated
        // sequence.
        if (i + length > text.size())
            return i;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0u) != 0x80u)
                return i;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0), surrogates (ED A0 80 decodes to 0xD800)
        // and values past 0x10FFFF.
        if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return i;
        i += length;
    }
    return std::string_view::npos;
}
} // namespace System::Text
