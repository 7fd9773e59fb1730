#pragma once

// Text services of the class library: UTF-8 and ASCII encodings, Base64, number
// and bool parsing, enumeration parsing, URIs and the current local time. The
// current culture is the invariant one: '.' decimal point, ',' group separator.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Encoding.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace System
{
struct Convert : Object
{
    static String* ToBase64String(ri2var::Array<uint8_t>* bytes);
    // White space is ignored; anything else that is not Base64 raises FormatException.
    static ri2var::Array<uint8_t>* FromBase64String(String* text);
    static void Describe(ri2var::ClassBuilder<Convert>& c);
};

namespace Globalization
{
enum class NumberStyles : int32_t
{
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    Integer = 7,
    Float = 167,
    Number = 111,
    Any = 511,
};
constexpr NumberStyles operator|(NumberStyles a, NumberStyles b)
{
    return NumberStyles(int32_t(a) | int32_t(b));
}
void Describe(ri2var::ClassBuilder<NumberStyles>& c);
} // namespace Globalization

// The primitives' parsing members (the primitives themselves are int32_t, double,
// float and bool).
struct Int32 : Object
{
    static String* ToString(int32_t value);
    // Style Integer: white space around, an optional sign, decimal digits, within range.
    static bool TryParse(String* text, int32_t& value);
    // The same; null raises ArgumentNullException, other text FormatException, a
    // value beyond the range OverflowException.
    static int32_t Parse(String* text);
};

struct Int64 : Object
{
    static String* ToString(int64_t value);
    // Style Integer, as Int32.
    static bool TryParse(String* text, int64_t& value);
    static int64_t Parse(String* text);
};

struct Double : Object
{
    // Digits in the style's form, or the symbols "Infinity", "-Infinity" and
    // "NaN" (white space around allowed); digits beyond the double range fail.
    static bool TryParse(String* text, Globalization::NumberStyles style, double& value);
    static bool TryParse(String* text, double& value); // Float | AllowThousands
};

struct Single : Object
{
    // Parsed as a double and narrowed (the symbols included); digits beyond the
    // single range fail.
    static bool TryParse(String* text, Globalization::NumberStyles style, float& value);
    static bool TryParse(String* text, float& value); // Float | AllowThousands
    // The general format of the invariant culture with 7 significant digits:
    // exponent form ("1E+08", "1E-05") below 1E-4 and from 1E+7 on; "Infinity",
    // "-Infinity", "NaN".
    static String* ToString(float value);
};

struct Boolean : Object
{
    // "True" or "False" in any letter case, white space around allowed.
    static bool TryParse(String* text, bool& value);
};

// Enumeration parsing. An enumeration type E that can be parsed declares its
// members once with a free function found by argument-dependent lookup:
//     std::span<const System::EnumMember> EnumMembers(E);
struct EnumMember
{
    std::u16string_view name;
    int64_t value;
};

namespace EnumParsing
{
// A member name, a decimal integer (any value), or names separated by commas
// combined with bitwise or; white space around each item ignored.
bool TryParse(std::span<const EnumMember> members, String* text, bool ignoreCase, int64_t& value);
// The member's name, or the number when no member has the value.
String* ToString(std::span<const EnumMember> members, int64_t value);
} // namespace EnumParsing

template <typename E> bool EnumTryParse(String* text, bool ignoreCase, E& value)
{
    int64_t parsed = 0;
    if (!EnumParsing::TryParse(EnumMembers(E{}), text, ignoreCase, parsed))
        return false;
    value = E(parsed);
    return true;
}

template <typename E> String* EnumToString(E value)
{
    return EnumParsing::ToString(EnumMembers(E{}), int64_t(value));
}

enum class UriKind : int32_t
{
    RelativeOrAbsolute = 0,
    Absolute = 1,
    Relative = 2,
};
void Describe(ri2var::ClassBuilder<UriKind>& c);

// The parts of a URI, as flags (GetComponents).
enum class UriComponents : int32_t
{
    Scheme = 1,
    UserInfo = 2,
    Host = 4,
    Port = 8,
    Path = 16,
    Query = 32,
    Fragment = 64,
    SchemeAndServer = Scheme | Host | Port,
};
constexpr UriComponents operator|(UriComponents a, UriComponents b)
{
    return UriComponents(int32_t(a) | int32_t(b));
}
void Describe(ri2var::ClassBuilder<UriComponents>& c);
enum class UriFormat : int32_t
{
    UriEscaped = 1,
    Unescaped = 2,
    SafeUnescaped = 3,
};
void Describe(ri2var::ClassBuilder<UriFormat>& c);

// Absolute URIs are "scheme:" followed by the rest, the scheme a letter followed
// by letters, digits, '+', '-' or '.', at least two characters long (so a drive
// letter is not a scheme).
struct Uri : Object
{
    String* _source;
    bool _isAbsolute;

    static bool TryCreate(String* text, UriKind kind, Uri*& result);
    bool get_IsAbsoluteUri() { return _isAbsolute; }
    // The text with characters outside the URI character set percent-escaped (UTF-8).
    String* get_AbsoluteUri();
    String* get_OriginalString() { return _source; }
    // The chosen parts of an absolute URI, escaped, with the separators between
    // them ("scheme://", "user@", ":port", "?", "#"); SchemeAndServer | Path is the
    // address without user information, query and fragment, as logs show it. Only
    // UriFormat::UriEscaped is supported.
    String* GetComponents(UriComponents components, UriFormat format);
    // The text's UTF-8 bytes with everything but letters, digits and "-._~"
    // percent-escaped (upper-case digits); null raises ArgumentNullException.
    static String* EscapeDataString(String* text);
    static void Describe(ri2var::ClassBuilder<Uri>& c);
};
} // namespace System
