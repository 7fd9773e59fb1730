/*
 * Converts between text and values: Base64, integers, floating-point numbers, Booleans,
 * enumeration names, URIs and local time. The integer Parse and TryParse methods share
 * ReadInteger, which reports why a text fails, and its caller turns that into false or an
 * exception. Single reads through Double and then narrows, and enumerations read numeric text
 * through Int32. The TryParse methods leave zero or false in their output on failure. A URI keeps
 * its source text and is escaped or taken apart only on request.
 */
#include "External/ManagedRuntime/Text.h"
#include "External/ManagedRuntime/IO.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>

using namespace ri2var;

namespace System
{
namespace
{
std::u16string_view TextView(String* s)
{
    return std::u16string_view(s->Chars(), size_t(s->get_Length()));
}

// A smaller set than String::IsWhiteSpace uses: U+2003 is trimmed by String::Trim but not by the
// parsers here.
bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0;
}

std::u16string_view TrimWhite(std::u16string_view v)
{
    while (!v.empty() && IsWhite(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && IsWhite(v.back()))
        v.remove_suffix(1);
    return v;
}

// Folds A to Z only, by adding 32; other letters must match exactly. The length test also keeps
// b[i] in range.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bool Has(Globalization::NumberStyles style, Globalization::NumberStyles flag)
{
    return (int32_t(style) & int32_t(flag)) != 0;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// ---- Base64 ----

String* Convert::ToBase64String(ri2var::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: inArray");
    std::string text;
    const uint8_t* p = bytes->Data();
    size_t n = bytes->Length();
    // Three bytes become 24 bits and four digits; missing bytes count as zero bits, and = stands
    // for the digits they leave without data. The single byte 0x4D gives the values 19 and 16,
    // hence TQ==.
    for (size_t i = 0; i < n; i += 3)
    {
        uint32_t group = uint32_t(p[i]) << 16;
        if (i + 1 < n)
            group |= uint32_t(p[i + 1]) << 8;
        if (i + 2 < n)
            group |= p[i + 2];
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += i + 1 < n ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < n ? kBase64Alphabet[group & 63] : '=';
    }
    return StringNew(text.c_str());
}

ri2var::Array<uint8_t>* Convert::FromBase64String(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: s");
    std::string digits;
    // White space is dropped wherever it stands. Units above ASCII become 0x01, which is not in
    // the alphabet, because a plain cast would turn U+0141 into a valid A.
    for (char16_t c : TextView(text))
        if (!IsWhite(c))
            digits += c < 0x80 ? char(c) : '\x01';
    const char* kInvalid = "The input is not a valid Base-64 string.";
    if (digits.size() % 4 != 0)
        Throw<FormatException>(kInvalid);
    size_t padding = 0;
    // At most two trailing = count as padding. Any other = is not in the alphabet and fails in the
    // loop below.
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    uint32_t group = 0;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // strchr also finds the terminating NUL, which would give the value 64, so a NUL digit is
        // turned away first.
        const char* found = digits[i] == '\0' ? nullptr : std::strchr(kBase64Alphabet, digits[i]);
        bool isPad = i >= digits.size() - padding;
        if (!isPad && found == nullptr)
            Throw<FormatException>(kInvalid);
        group = (group << 6) | (isPad ? 0u : uint32_t(found - kBase64Alphabet));
        if (i % 4 == 3)
        {
            out += char(group >> 16);
            out += char(group >> 8);
            out += char(group);
            group = 0;
        }
    }
    // Padding was decoded as zero bits, so its bytes come off the end: TQ== gives 4D 00 00 and
    // keeps 4D.
    out.erase(out.size() - std::min(padding, out.size()));
    auto* bytes = NewArray<uint8_t>(out.size());
    std::memcpy(bytes->Data(), out.data(), out.size());
    return bytes;
}

// ---- Numbers ----

namespace
{
enum class IntegerReading
{
    kRead,
    kNotANumber,
    kOutOfRange,
};

// Style Integer: white space around, an optional sign, decimal digits, within
// [minimum, maximum].
IntegerReading ReadInteger(String* text, int64_t minimum, uint64_t maximum, int64_t& value)
{
    value = 0;
    if (text == nullptr)
        return IntegerReading::kNotANumber;
    std::u16string_view v = TrimWhite(TextView(text));
    bool negative = false;
    if (!v.empty() && (v[0] == u'+' || v[0] == u'-'))
    {
        negative = v[0] == u'-';
        v.remove_prefix(1);
    }
    if (v.empty())
        return IntegerReading::kNotANumber;
    // A negative number may reach one further than a positive one: for Int32 the limit is
    // 2147483648 instead of 2147483647. Unsigned subtraction gets it without overflow, even from
    // INT64_MIN.
    const uint64_t limit = negative ? uint64_t(0) - uint64_t(minimum) : maximum;
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (char16_t c : v)
    {
        if (c < u'0' || c > u'9')
            return IntegerReading::kNotANumber;
        const uint64_t digit = uint64_t(c - u'0');
        // Asks beforehand whether magnitude * 10 + digit would pass the limit. With limit
        // 2147483647 and magnitude 214748364, digit 7 fits and 8 does not. The loop goes on after
        // an overflow, so that a later letter still makes the text not a number instead of out of
        // range.
        if (magnitude > (limit - digit) / 10)
            tooLarge = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (tooLarge)
        return IntegerReading::kOutOfRange;
    // Negating as unsigned lets a magnitude of 2^63 become INT64_MIN without signed overflow.
    value = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    return IntegerReading::kRead;
}

// Null is tested first because ReadInteger would report it as not a number, which ends in a
// FormatException.
int64_t ParseInteger(String* text, int64_t minimum, uint64_t maximum, const char* overflow)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.");
    int64_t value = 0;
    switch (ReadInteger(text, minimum, maximum, value))
    {
    case IntegerReading::kRead:
        return value;
    case IntegerReading::kOutOfRange:
        Throw<OverflowException>(overflow);
    default:
        Throw<FormatException>("Input string was not in a correct format.");
    }
}
} // namespace

bool Int32::TryParse(String* text, int32_t& value)
{
    int64_t read = 0;
    const bool ok = ReadInteger(text, INT32_MIN, INT32_MAX, read) == IntegerReading::kRead;
    value = ok ? int32_t(read) : 0;
    return ok;
}

int32_t Int32::Parse(String* text)
{
    return int32_t(ParseInteger(text, INT32_MIN, INT32_MAX, "Value was either too large or too small for an Int32."));
}

bool Int64::TryParse(String* text, int64_t& value)
{
    return ReadInteger(text, INT64_MIN, INT64_MAX, value) == IntegerReading::kRead;
}

int64_t Int64::Parse(String* text)
{
    return ParseInteger(text, INT64_MIN, INT64_MAX, "Value was either too large or too small for an Int64.");
}

String* Int64::ToString(int64_t value)
{
    return ri2var::StringNew(std::to_string(value).c_str());
}

// Strips white space, parentheses, currency symbol and signs as the style allows, copies the rest
// to a plain string and lets strtod convert it. Without the matching flag a character stays in the
// text and makes the parse fail. With parentheses, thousands and decimal point allowed, (1,234.5)
// gives -1234.5.
bool Double::TryParse(String* text, Globalization::NumberStyles style, double& value)
{
    using Globalization::NumberStyles;
    value = 0;
    if (text == nullptr)
        return false;
    std::u16string_view v = TextView(text);
    // The invariant culture's symbols, which ToString writes for the values no
    // digits spell, read back whatever the style, white space around allowed.
    const std::u16string_view symbol = TrimWhite(v);
    if (symbol == u"Infinity" || symbol == u"-Infinity")
    {
        value = symbol[0] == u'-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (symbol == u"NaN")
    {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (Has(style, NumberStyles::AllowLeadingWhite))
        while (!v.empty() && IsWhite(v.front()))
            v.remove_prefix(1);
    if (Has(style, NumberStyles::AllowTrailingWhite))
        while (!v.empty() && IsWhite(v.back()))
            v.remove_suffix(1);
    bool negative = false;
    bool parentheses = false;
    // Parentheses mean negative, and the sign steps below are skipped then, so (-5) is not
    // accepted.
    if (Has(style, NumberStyles::AllowParentheses) && v.size() >= 2 && v.front() == u'(' && v.back() == u')')
    {
        parentheses = true;
        negative = true;
        v = v.substr(1, v.size() - 2);
    }
    if (Has(style, NumberStyles::AllowCurrencySymbol) && !v.empty() && v.front() == u'\u00A4')
        v.remove_prefix(1);
    if (!parentheses && Has(style, NumberStyles::AllowLeadingSign) && !v.empty() && (v[0] == u'+' || v[0] == u'-'))
    {
        negative = v[0] == u'-';
        v.remove_prefix(1);
    }
    if (!parentheses && Has(style, NumberStyles::AllowTrailingSign) && !v.empty() && (v.back() == u'+' || v.back() == u'-'))
    {
        negative = v.back() == u'-';
        v.remove_suffix(1);
    }
    // Collect the number in the form strtod reads, checking the style's rules.
    std::string number;
    size_t i = 0;
    bool digits = false;
    // Commas are skipped once a digit has been read, whatever the group size: 1,2,3 gives 123. i
    // stops at the first character that does not belong to the whole part.
    for (; i < v.size(); ++i)
    {
        char16_t c = v[i];
        if (c >= u'0' && c <= u'9')
        {
            number += char(c);
            digits = true;
        }
        else if (c == u',' && digits && Has(style, NumberStyles::AllowThousands))
            continue;
        else
            break;
    }
    // Digits on one side of the point are enough: .5 and 5. pass, a point alone fails.
    if (i < v.size() && v[i] == u'.' && Has(style, NumberStyles::AllowDecimalPoint))
    {
        number += '.';
        for (++i; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
        {
            number += char(v[i]);
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < v.size() && (v[i] == u'e' || v[i] == u'E') && Has(style, NumberStyles::AllowExponent))
    {
        number += 'e';
        ++i;
        if (i < v.size() && (v[i] == u'+' || v[i] == u'-'))
            number += char(v[i++]);
        bool exponentDigits = false;
        for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
        {
            number += char(v[i]);
            exponentDigits = true;
        }
        // strtod would read 1e as 1 and ignore the e, so a missing exponent is refused here.
        if (!exponentDigits)
            return false;
    }
    if (i != v.size())
        return false;
    double parsed = std::strtod(number.c_str(), nullptr);
    // strtod answers an overflow such as 1e400 with infinity. The infinity symbols returned
    // earlier, so infinity here means out of range, and value is still 0.
    if (std::isinf(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool Double::TryParse(String* text, double& value)
{
    using Globalization::NumberStyles;
    return TryParse(text, NumberStyles::Float | NumberStyles::AllowThousands, value);
}

// Parsed as double first so the range can be tested before narrowing: 1e39 is a finite double
// above the float maximum and fails, leaving value 0.
bool Single::TryParse(String* text, Globalization::NumberStyles style, float& value)
{
    value = 0;
    double parsed = 0;
    if (!Double::TryParse(text, style, parsed))
        return false;
    // Digits beyond the single range overflow; the infinity symbols do not.
    if (std::isfinite(parsed) && std::fabs(parsed) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(parsed);
    return true;
}

bool Single::TryParse(String* text, float& value)
{
    using Globalization::NumberStyles;
    return TryParse(text, NumberStyles::Float | NumberStyles::AllowThousands, value);
}

// NaN and the infinities are spelled as Double::TryParse reads them. Other values get up to seven
// significant digits: 12345678 becomes 1.234568E+07.
String* Single::ToString(float value)
{
    if (std::isnan(value))
        return ri2var::StringNew("NaN");
    if (std::isinf(value))
        return ri2var::StringNew(value > 0 ? "Infinity" : "-Infinity");
    // printf's %G switches to the exponent form at the same magnitudes as the
    // general format; only the exponent's width differs (at least two digits in both).
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", double(value));
    return ri2var::StringNew(buffer);
}

String* Int32::ToString(int32_t value)
{
    return ri2var::StringNew(std::to_string(value).c_str());
}

// The result says whether the text was recognised, not what it says: the text false returns true
// with value false.
bool Boolean::TryParse(String* text, bool& value)
{
    value = false;
    if (text == nullptr)
        return false;
    std::u16string_view v = TrimWhite(TextView(text));
    if (EqualsIgnoreCase(v, u"true"))
        return value = true;
    return EqualsIgnoreCase(v, u"false");
}

// ---- Enumerations ----

bool EnumParsing::TryParse(std::span<const EnumMember> members, String* text, bool ignoreCase, int64_t& value)
{
    value = 0;
    if (text == nullptr)
        return false;
    std::u16string_view v = TrimWhite(TextView(text));
    if (v.empty())
        return false;
    // Text that starts like a number is read as an Int32 and not compared with the members, so a
    // value that none of them has is accepted.
    if ((v[0] >= u'0' && v[0] <= u'9') || v[0] == u'-' || v[0] == u'+')
    {
        int32_t number = 0;
        if (!Int32::TryParse(StringNewUTF16(v.data(), int32_t(v.size())), number))
            return false;
        value = number;
        return true;
    }
    int64_t combined = 0;
    while (true)
    {
        size_t comma = v.find(u',');
        std::u16string_view item = TrimWhite(v.substr(0, comma));
        bool found = false;
        for (const EnumMember& member : members)
        {
            if (ignoreCase ? EqualsIgnoreCase(member.name, item) : member.name == item)
            {
                // Names in a list are joined by OR: members worth 1 and 4 give 5. An unknown name
                // anywhere fails the whole text, and value keeps 0 because combined is stored only
                // at the end.
                combined |= member.value;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        if (comma == std::u16string_view::npos)
            break;
        v.remove_prefix(comma + 1);
    }
    value = combined;
    return true;
}

// Only an exact value has a name, the first in member order if several share it. With members 1
// and 4, the value 5 is written as the number 5.
String* EnumParsing::ToString(std::span<const EnumMember> members, int64_t value)
{
    for (const EnumMember& member : members)
        if (member.value == value)
            return StringNewUTF16(member.name.data(), int32_t(member.name.size()));
    return StringNew(std::to_string(value).c_str());
}

// ---- URIs ----

bool Uri::TryCreate(String* text, UriKind kind, Uri*& result)
{
    result = nullptr;
    if (text == nullptr)
        return false;
    std::u16string_view v = TextView(text);
    size_t colon = v.find(u':');
    // A scheme needs at least two characters, so C:\dir counts as relative. The loop then asks for
    // a letter first and letters, digits, +, - or . after it; a/b:c fails on the slash and is
    // relative.
    bool absolute = colon != std::u16string_view::npos && colon >= 2;
    for (size_t i = 0; absolute && i < colon; ++i)
    {
        char16_t c = v[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        absolute = letter || (i > 0 && other);
    }
    if (absolute && colon + 1 == v.size())
        return false; // a scheme with nothing after it
    if ((kind == UriKind::Absolute && !absolute) || (kind == UriKind::Relative && absolute))
        return false;
    auto* uri = New<Uri>();
    // The text is kept as given; escaping waits for get_AbsoluteUri.
    uri->_source = text;
    uri->_isAbsolute = absolute;
    result = uri;
    return true;
}


// The UTF-8 bytes, each one the filter does not keep written as %XX.
template <class Keep> static std::string PercentEscaped(const std::string& utf8, Keep keep)
{
    // Works on bytes, so one character outside ASCII gives several escapes: C3 A9 becomes %C3%A9.
    // The unsigned type keeps c >> 4 within the 16 hex digits.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : utf8)
    {
        if (keep(c))
        {
            escaped += char(c);
            continue;
        }
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
    }
    return escaped;
}

String* Uri::get_AbsoluteUri()
{
    if (!_isAbsolute)
        Throw<InvalidOperationException>("This operation is not supported for a relative URI.");
    // The percent sign is kept, so a text that already holds %20 is not escaped a second time.
    static constexpr char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=%";
    // A table built at compile time for the quick scan below. It has 128 entries, so c < 0x80 must
    // be tested before the lookup. It must agree with the filter that does the escaping, so a
    // change to the kept characters concerns both.
    static constexpr auto kKept = [] {
        std::array<bool, 128> kept{};
        for (char c = '0'; c <= '9'; ++c)
            kept[size_t(c)] = true;
        for (char c = 'a'; c <= 'z'; ++c)
            kept[size_t(c)] = kept[size_t(c - 'a' + 'A')] = true;
        for (const char* c = kAllowed; *c != 0; ++c)
            kept[size_t(*c)] = true;
        return kept;
    }();
    std::u16string_view source = TextView(_source);
    if (std::all_of(source.begin(), source.end(), [](char16_t c) { return c < 0x80 && kKept[c]; }))
        return _source; // nothing to escape: the address is its own text
    return StringNew(PercentEscaped(StringToUTF8(_source), [](unsigned char c) {
                         return std::isalnum(c) != 0 || (c != 0 && std::strchr(kAllowed, c) != nullptr);
                     }).c_str());
}

// Meant for one piece of a URI, so separators and the percent sign are escaped too: a b/c% becomes
// a%20b%2Fc%25.
String* Uri::EscapeDataString(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("stringToEscape");
    return StringNew(PercentEscaped(StringToUTF8(text), [](unsigned char c) {
                         return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
                     }).c_str());
}

String* Uri::GetComponents(UriComponents components, UriFormat format)
{
    if (!_isAbsolute)
        Throw<InvalidOperationException>("This operation is not supported for a relative URI.");
    if (format != UriFormat::UriEscaped)
        Throw<NotSupportedException>("Only escaped URI components are supported.");
    // Kept in a named string because the views below point into it.
    const std::string text = StringToUTF8(get_AbsoluteUri());
    const std::string_view uri = text;
    auto wanted = [components](UriComponents part) { return (int32_t(components) & int32_t(part)) != 0; };

    // scheme ":" ["//" [userinfo "@"] host [":" port]] path ["?" query] ["#" fragment]
    const size_t colon = uri.find(':');
    const std::string_view scheme = uri.substr(0, colon);
    std::string_view rest = uri.substr(colon + 1);
    // The fragment is cut off before the query because it may itself contain a question mark. A
    // missing mark gives npos, which min turns into the end, leaving an empty view and a false
    // flag.
    const size_t fragmentStart = std::min(rest.find('#'), rest.size());
    const std::string_view fragment = rest.substr(std::min(fragmentStart + 1, rest.size()));
    const bool hasFragment = fragmentStart < rest.size();
    rest = rest.substr(0, fragmentStart);
    const size_t queryStart = std::min(rest.find('?'), rest.size());
    const std::string_view query = rest.substr(std::min(queryStart + 1, rest.size()));
    const bool hasQuery = queryStart < rest.size();
    rest = rest.substr(0, queryStart);
    std::string_view userInfo, host, port;
    const bool hasAuthority = rest.starts_with("//");
    if (hasAuthority)
    {
        const size_t end = std::min(rest.find('/', 2), rest.size());
        std::string_view authority = rest.substr(2, end - 2);
        rest = rest.substr(end);
        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos)
        {
            userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
        }
        const size_t portColon = authority.rfind(':');
        // A colon inside brackets belongs to the host: [a:b] has a ] after its last colon and so
        // no port, while [a:b]:80 has port 80.
        const bool hasPort = portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos;
        host = hasPort ? authority.substr(0, portColon) : authority;
        port = hasPort ? authority.substr(portColon + 1) : std::string_view();
    }

    // Decides what follows the scheme: with a host or user info wanted it gets ://, on its own it
    // gets nothing, and otherwise a colon.
    const bool server = hasAuthority && (wanted(UriComponents::UserInfo) || wanted(UriComponents::Host));
    std::string result;
    if (wanted(UriComponents::Scheme))
        result.append(scheme).append(server ? "://" : (components == UriComponents::Scheme ? "" : ":"));
    if (wanted(UriComponents::UserInfo) && !userInfo.empty())
        result.append(userInfo).append(wanted(UriComponents::Host) ? "@" : "");
    if (wanted(UriComponents::Host))
        result.append(host);
    if (wanted(UriComponents::Port) && !port.empty())
        result.append(wanted(UriComponents::Host) ? ":" : "").append(port);
    // With nothing before it the path loses its leading slash: /p is returned as p. In the same
    // way a query or fragment standing first comes without its mark.
    if (wanted(UriComponents::Path))
        result.append(result.empty() && rest.starts_with('/') ? rest.substr(1) : rest);
    if (wanted(UriComponents::Query) && hasQuery)
        result.append(result.empty() ? "" : "?").append(query);
    if (wanted(UriComponents::Fragment) && hasFragment)
        result.append(result.empty() ? "" : "#").append(fragment);
    return StringNew(result.c_str());
}

// ---- Local time ----

DateTime LocalDateTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    struct tm local;
    const auto moment = time_t(seconds);
    ::localtime_r(&moment, &local);
    // The offset is the one in force at this very moment, so daylight saving is taken into
    // account. With seconds 0, an offset of 3600 and 250 nanoseconds, the result lies
    // 36,000,000,000 + 2 ticks after the epoch; a tick is 100 nanoseconds and the remainder is
    // dropped.
    const int64_t localSeconds = seconds + local.tm_gmtoff;
    return DateTime::FromTicks(kUnixEpochTicks + localSeconds * kTicksPerSecond + nanoseconds / 100);
}

// ---- Descriptions ----

void Convert::Describe(ClassBuilder<Convert>& c)
{
    c.Name("System", "Convert");
}
void Globalization::Describe(ClassBuilder<Globalization::NumberStyles>& c)
{
    c.Name("System.Globalization", "NumberStyles");
}
void Describe(ClassBuilder<UriKind>& c)
{
    c.Name("System", "UriKind");
}
void Describe(ClassBuilder<UriComponents>& c)
{
    c.Name("System", "UriComponents");
}
void Describe(ClassBuilder<UriFormat>& c)
{
    c.Name("System", "UriFormat");
}
void Uri::Describe(ClassBuilder<Uri>& c)
{
    using Self = Uri;
    c.Name("System", "Uri")
        .RI2VAR_FIELD(_source, kFieldPrivate)
        .RI2VAR_FIELD(_isAbsolute, kFieldPrivate)
        .RI2VAR_METHOD(EscapeDataString);
}
} // namespace System
