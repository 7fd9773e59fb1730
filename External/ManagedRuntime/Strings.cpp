#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>
#include <string_view>

namespace ri2var
{
namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

size_t EncodeUTF8(char32_t codePoint, char* out)
{
    if (codePoint < 0x80)
    {
        out[0] = char(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = char(0xC0 | (codePoint >> 6));
        out[1] = char(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = char(0xE0 | (codePoint >> 12));
        out[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = char(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
    return 4;
}
} // namespace

System::String* StringNewWithLength(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr || byteCount == 0)
        return StringNewUTF16(nullptr, 0);
    // A UTF-8 text never gives more code units than it has bytes: convert in place
    // into a string of that capacity, then record the units written.
    System::String* string = StringNewUTF16(nullptr, int32_t(byteCount));
    size_t units = ConvertUTF8ToUTF16(std::string_view(utf8, byteCount), reinterpret_cast<uint16_t*>(string->Chars()));
    string->Chars()[units] = 0;
    string->m_stringLength = int32_t(units);
    return string;
}

System::String* StringNew(const char* utf8)
{
    return StringNewWithLength(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

System::String* StringEmpty()
{
    return StringNewUTF16(nullptr, 0);
}

size_t ConvertUTF16ToUTF8(const char16_t* characters, size_t count, char* out)
{
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        char32_t unit = characters[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 < count && characters[i + 1] >= 0xDC00 && characters[i + 1] <= 0xDFFF)
            {
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(characters[i + 1]) - 0xDC00);
                ++i;
            }
            else
                codePoint = kReplacementCharacter;
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            codePoint = kReplacementCharacter;
        written += EncodeUTF8(codePoint, out + written);
    }
    return written;
}

std::string StringToUTF8(const System::String* string)
{
    if (string == nullptr || string->m_stringLength <= 0)
        return std::string();
    std::string result(size_t(string->m_stringLength) * 3, '\0');
    result.resize(ConvertUTF16ToUTF8(string->Chars(), size_t(string->m_stringLength), result.data()));
    return result;
}

bool StringEquals(const System::String* a, const System::String* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->m_stringLength != b->m_stringLength)
        return false;
    return std::memcmp(a->Chars(), b->Chars(), size_t(a->m_stringLength) * sizeof(char16_t)) == 0;
}

int32_t StringHash(const System::String* string)
{
    // Stable for a process: the two-lane multiply-add of the class library.
    uint32_t hash1 = 5381;
    uint32_t hash2 = hash1;
    const char16_t* chars = string->Chars();
    for (int32_t i = 0; i < string->m_stringLength; i += 2)
    {
        hash1 = ((hash1 << 5) + hash1) ^ chars[i];
        if (i + 1 < string->m_stringLength)
            hash2 = ((hash2 << 5) + hash2) ^ chars[i + 1];
    }
    return int32_t(hash1 + hash2 * 1566083941u);
}

} // namespace ri2var
