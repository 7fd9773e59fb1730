/*
 * Text helpers: comparison, number parsing and formatting, hexadecimal conversion, joining,
 * splitting and an in-process clipboard. Both integer parsers share ParseDecimal and differ only
 * in how they narrow and negate its result, while the float parser scans for itself. The parsers
 * report no errors: they stop at the first character that doesn't fit and return what they have so
 * far. The clipboard is the only state kept between calls, and it has no lock.
 */
#include "Runtime/Utilities/StringUtility.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Compared as unsigned bytes, so bytes from 0x80 up sort after ASCII whether or not char
        // is signed. "ab" against "abc" gives 0 − 99 = −99.
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

bool StartsWith(const char* text, const char* prefix)
{
    // strncmp stops at the end of a shorter text, so the text needs no length check. An empty
    // prefix matches everything.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // Must come before the subtraction below, which would wrap round for a suffix longer than the
    // text.
    if (textLength < suffixLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    const char* tail = text + textLength - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
    {
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i]))
            return false;
    }
    return true;
}

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips leading spaces and a sign; the digits follow. Arithmetic is unsigned so an
// over-long number wraps instead of overflowing.
uint64_t ParseDecimal(const char* text, bool& negative)
{
    while (*text == ' ')
        ++text;
    negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    uint64_t value = 0;
    for (; IsDigit(*text); ++text)
        value = value * 10 + uint64_t(*text - '0');
    return value;
}
} // namespace

int32_t StringToInt(const char* text)
{
    bool negative;
    // Keeps the low 32 bits, so "4294967297" gives 1. Negating as unsigned lets "-2147483648"
    // reach the lowest int32 without signed overflow.
    const uint32_t magnitude = uint32_t(ParseDecimal(text, negative));
    return int32_t(negative ? 0u - magnitude : magnitude);
}

uint64_t StringToUInt64(const char* text)
{
    bool negative;
    const uint64_t magnitude = ParseDecimal(text, negative);
    // A minus sign wraps modulo 2^64: "-1" gives 18446744073709551615.
    return negative ? 0 - magnitude : magnitude;
}

// Unlike the integer parsers, this skips no leading spaces. "-2.5e3" gives −2.5 with 4 characters
// consumed, since parsing stops at the 'e'. Text without digits gives zero, and a lone sign still
// counts as consumed.
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Accumulated in double and rounded to float once at the end, so the steps don't add up float
    // rounding errors.
    double value = 0.0;
    for (; IsDigit(*p); ++p)
        value = value * 10.0 + double(*p - '0');
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        for (; IsDigit(*p); ++p, weight *= 0.1)
            value += double(*p - '0') * weight;
    }
    if (consumed != nullptr)
        *consumed = int(p - text);
    return float(negative ? -value : value);
}

std::string IntToString(int32_t value)
{
    return Format("%i", value);
}

std::string UnsignedIntToString(uint32_t value)
{
    return Format("%u", value);
}

std::string UInt64ToString(uint64_t value)
{
    return Format("%llu", static_cast<unsigned long long>(value));
}

LabeledString FormatToLabeledString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatVA(format, args);
    va_end(args);
    return LabeledString(text, kMemTempAlloc);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not distinguishable from a real '0', so callers that must refuse bad text have to check the
    // digits first.
    return 0;
}

// Reads exactly 2 × byteCount characters without looking for a terminator, so the caller must
// guarantee that many. "a0" gives (10 << 4) | 0 = 160.
void HexStringToBytes(const char* text, size_t byteCount, uint8_t* bytes)
{
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = uint8_t((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
}

// Writes 2 × count characters, high digit first, and no terminator. BytesToHexString sizes its
// string to fit before calling this.
void BytesToHex(const void* bytes, size_t count, char* chars)
{
    static const char kDigits[] = "0123456789abcdef";
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        chars[2 * i] = kDigits[source[i] >> 4];
        chars[2 * i + 1] = kDigits[source[i] & 0xF];
    }
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    std::string text(2 * count, '\0');
    BytesToHex(bytes, count, text.data());
    return text;
}

LabeledString FormatBytes(int64_t bytes)
{
    return LabeledString(FormatByteCount(bytes), kMemString);
}

std::string Concat(const char* a, const char* b)
{
    std::string result;
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    // Reserving the full length first means that the appends don't have to grow the string.
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA).append(b, lengthB);
    return result;
}

std::string CStringConcatString(const char* text, const std::string& string)
{
    std::string result;
    const size_t length = std::strlen(text);
    result.reserve(length + string.size());
    result.append(text, length).append(string);
    return result;
}

std::string Concat(const std::string& a, const char* b)
{
    std::string result;
    const size_t lengthB = std::strlen(b);
    result.reserve(a.size() + lengthB);
    result.append(a).append(b, lengthB);
    return result;
}

TempEngineString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    TempEngineString result;
    // The separator appears only between two non-empty parts, so joining "a" and "" with "/" gives
    // "a" rather than "a/".
    const bool withSeparator = !a.empty() && !b.empty();
    result.reserve(a.size() + (withSeparator ? separator.size() : 0) + b.size());
    result.append(a);
    if (withSeparator)
        result.append(separator);
    result.append(b);
    return result;
}

std::string ToLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ToLowerAscii(c);
    return lowered;
}

std::string ToUpper(std::string_view text)
{
    std::string raised(text);
    for (char& c : raised)
    {
        // Only ASCII letters change; the bytes of multi-byte UTF-8 characters pass through
        // untouched.
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    }
    return raised;
}

std::string Trim(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    // Covers both empty text and text made up only of trimmed characters. Past this point a last
    // kept character must exist, so the length below is at least 1.
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

// Appends to out without clearing it. Empty pieces are dropped and don't count towards maxParts; a
// limit of zero or less means no limit.
void Split(std::string_view text, char separator, std::vector<std::string>& out, int maxParts)
{
    // Here the text is added even when it is empty, whereas the loop below adds nothing for empty
    // text.
    if (maxParts == 1)
    {
        out.emplace_back(text);
        return;
    }
    int pieces = 0;
    size_t start = 0;
    while (start < text.size())
    {
        // The last allowed piece takes the rest unsplit, separators included: "a,,b" with a limit
        // of 2 gives "a" and ",b".
        if (maxParts >= 2 && pieces == maxParts - 1)
        {
            out.emplace_back(text.substr(start));
            return;
        }
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
        {
            out.emplace_back(text.substr(start, end - start));
            ++pieces;
        }
        // Without a further separator, end is the text size, so start passes it and the loop ends.
        start = end + 1;
    }
}

std::vector<std::string> SplitAt(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    Split(std::string_view(text, length), separator, pieces, 0);
    return pieces;
}

namespace
{
std::string& ClipboardText()
{
    // Created on first use and shared by the getter and setter below; the getter returns a copy,
    // so later changes don't affect it.
    static std::string text;
    return text;
}
} // namespace

std::string GetClipboardText()
{
    return ClipboardText();
}

void SetClipboardText(const std::string& text)
{
    ClipboardText() = text;
}
