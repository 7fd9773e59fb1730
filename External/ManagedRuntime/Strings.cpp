/*
 * Makes managed strings from UTF-8, compares and hashes them, converts them back to UTF-8, and
 * carries out the string class's searching and editing. Incoming text takes a fast path that
 * widens ASCII, and the general decoder gets only what follows from the first other byte on. The
 * editing methods check their arguments, work on views or copies of the UTF-16 units and leave the
 * receiver's characters unchanged. Some of them may return the receiver itself, so callers must
 * not count on a fresh object.
 */
#include <algorithm>
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/RuntimeInternal.h"
#include "External/Platform/UnicodeConversion.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

namespace ri2var
{
namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes one code point as one to four bytes and returns the count, without a terminator. U+20AC
// takes the three-byte branch and becomes E2 82 AC. Surrogates are not tested here, so the caller
// replaces lone ones first.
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

// Widens the leading ASCII bytes into UTF-16 code units and returns how many it
// widened: it stops at the first byte of 0x80 or above and, when asked, at the
// first NUL. One pass does the test and the copy: texts read from files are
// short, and a separate length scan and ASCII test cost as much as the copy.
size_t WidenAsciiPrefix(const char* text, size_t size, char16_t* out, bool stopAtNul)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Whole blocks only, so neither the 16-byte load nor the 16 units stored run past size. A
    // block with a stop byte is left to the loop below, which finds the exact position.
    for (; i + 16 <= size; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // The mask takes the top bit of each byte, which is set exactly for 0x80 and above.
        int stops = _mm_movemask_epi8(bytes);
        if (stopAtNul)
            stops |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
        if (stops != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < size; ++i)
    {
        const uint8_t byte = uint8_t(text[i]);
        if (byte >= 0x80 || (stopAtNul && byte == 0))
            break;
        out[i] = char16_t(byte);
    }
    return i;
}

// A UTF-8 text never gives more code units than it has bytes: the string is made
// with that capacity, filled in place and given the number of units written.
System::String* NewStringFromUTF8(const char* utf8, size_t byteCount, bool stopAtNul)
{
    if (utf8 == nullptr || byteCount == 0)
        return StringNewUTF16(nullptr, 0);
    // Two UTF-8 bytes such as C3 A9 give one unit, so the text may end up shorter than its
    // allocation; m_stringLength is set below once the count is known.
    System::String* string = StringAllocateUnfilled(int32_t(byteCount));
    char16_t* out = string->Chars();
    size_t units = WidenAsciiPrefix(utf8, byteCount, out, stopAtNul);
    if (units < byteCount && utf8[units] != 0)
    {
        // A byte above 0x7F (a NUL only stops the widening when asked to): what
        // follows is decoded; the ASCII before it decodes to itself.
        const char* rest = utf8 + units;
        // The widening stopped at a non-ASCII byte, so a NUL may still follow. strnlen ends the
        // text there without reading beyond byteCount.
        const size_t restBytes = stopAtNul ? strnlen(rest, byteCount - units) : byteCount - units;
        units += ConvertUTF8ToUTF16(std::string_view(rest, restBytes), reinterpret_cast<uint16_t*>(out + units));
    }
    out[units] = 0;
    string->m_stringLength = int32_t(units);
    return string;
}
} // namespace

// NUL bytes are kept as characters: the four bytes a, b, NUL, c give a string of length 4, where
// StringNewUpToNul gives 2.
System::String* StringNewWithLength(const char* utf8, size_t byteCount)
{
    return NewStringFromUTF8(utf8, byteCount, false);
}

System::String* StringNewUpToNul(const char* utf8, size_t maxBytes)
{
    return NewStringFromUTF8(utf8, maxBytes, true);
}

namespace
{
#if defined(__SSE2__)
// Whether width bytes at text are ASCII other than NUL and equal the code units at
// chars, widened and compared as one vector (width 4, 8 or 16).
template <int kWidth> bool SameAsciiBlock(const char* text, const char16_t* chars)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i bytes;
    __m128i low;
    if constexpr (kWidth == 16)
    {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    }
    else if constexpr (kWidth == 8)
    {
        bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
        low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    }
    else
    {
        int32_t word;
        std::memcpy(&word, text, sizeof(word));
        bytes = _mm_cvtsi32_si128(word);
        low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars));
    }
    // Narrow loads leave the upper lanes zero, and those would count as NULs, so only kWidth bits
    // of the byte mask are kept. The unit mask has two bits per unit: 8 bits for width 4, 16 for
    // width 8.
    constexpr int kByteLanes = (1 << kWidth) - 1;
    constexpr int kUnitLanes = kWidth >= 8 ? 0xFFFF : 0xFF;
    const int stops = (_mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & kByteLanes;
    int same = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_unpacklo_epi8(bytes, zero), low)) & kUnitLanes;
    if constexpr (kWidth == 16)
    {
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 8));
        same &= _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_unpackhi_epi8(bytes, zero), high));
    }
    return stops == 0 && same == kUnitLanes;
}

// The count characters block by block, the last block overlapping the one
// before it rather than falling back to single characters.
template <int kWidth> bool SameAsciiBlocks(const char* text, const char16_t* chars, size_t count)
{
    for (size_t i = 0; i + kWidth <= count; i += kWidth)
    {
        if (!SameAsciiBlock<kWidth>(text + i, chars + i))
            return false;
    }
    // With count 21 and width 16 the loop covers 0 to 15 and this block covers 5 to 20. It needs
    // count >= kWidth, or the start would lie before the text; SameAscii picks the width so that
    // this holds.
    return count % kWidth == 0 || SameAsciiBlock<kWidth>(text + count - kWidth, chars + count - kWidth);
}
#endif

// A NUL or a byte above 0x7F never matches: the string would be longer than the
// text, or the text is not ASCII.
bool SameAscii(const char* text, const char16_t* chars, size_t count)
{
#if defined(__SSE2__)
    if (count >= 16)
        return SameAsciiBlocks<16>(text, chars, count);
    if (count >= 8)
        return SameAsciiBlocks<8>(text, chars, count);
    if (count >= 4)
        return SameAsciiBlocks<4>(text, chars, count);
#endif
    for (size_t i = 0; i < count; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0 || byte >= 0x80 || chars[i] != byte)
            return false;
    }
    return true;
}
} // namespace

// Compares without building a string. A managed string longer than maxBytes is refused before any
// byte is read, which keeps the block loads within maxBytes. When the lengths are equal the final
// NUL is not looked for, because utf8[maxBytes] is outside the range.
bool StringEqualsUpToNul(const System::String* string, const char* utf8, size_t maxBytes)
{
    if (string == nullptr || string->m_stringLength < 0 || size_t(string->m_stringLength) > maxBytes)
        return false;
    const size_t count = size_t(string->m_stringLength);
    // The text ends where the string does.
    return SameAscii(utf8, string->Chars(), count) && (count == maxBytes || utf8[count] == '\0');
}

System::String* StringNew(const char* utf8)
{
    return StringNewWithLength(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

System::String* StringEmpty()
{
    // One shared empty text, as the class library's String.Empty is: readers of
    // sheets ask for it for every empty cell.
    static System::String* const s_Empty = StringNewUTF16(nullptr, 0); // static storage: seen by the collector
    return s_Empty;
}

// Returns the bytes written and adds no terminator. A valid pair is joined into one code point:
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
// becomes U+FFFD, and the unit after a lone high one is still read in its own right.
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
    // Three bytes per unit is the upper bound: a single unit takes at most three, and a pair takes
    // four for two units. The resize then cuts the buffer to what was written.
    std::string result(size_t(string->m_stringLength) * 3, '\0');
    result.resize(ConvertUTF16ToUTF8(string->Chars(), size_t(string->m_stringLength), result.data()));
    return result;
}

// Compares unit by unit, with no case folding. Two nulls are equal, null and an empty string are
// not. The length test must come before memcmp, which reads a's length from both.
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
    // Stable for a process.
    return StringHashOfUnits(string->Chars(), string->m_stringLength, [](char16_t unit) { return unit; });
}

} // namespace ri2var

// ---- Searching and editing --------------------------------------------------------

namespace System
{
namespace
{
std::u16string_view StringView(const String* text)
{
    return std::u16string_view(text->Chars(), size_t(text->get_Length()));
}

String* StringFromView(std::u16string_view text)
{
    return ri2var::StringNewUTF16(text.data(), int32_t(text.size()));
}

// Returns the argument so that the check can stand inside an expression, as in StartsWith. The
// exception carries the parameter name in _paramName.
String* CheckedStringArgument(String* value, const char* parameterName)
{
    if (value == nullptr)
    {
        auto* exception = reinterpret_cast<ArgumentException*>(
            ri2var::ExceptionNew(ri2var::ClassOf<ArgumentNullException>(), nullptr));
        exception->_paramName = ri2var::StringNew(parameterName);
        ri2var::Raise(exception);
    }
    return value;
}

// The sum is formed in 64 bits, so a large start plus count cannot wrap. A start equal to the
// length is allowed with count 0: on abc, 3 and 0 pass, 3 and 1 fail.
void CheckStringRange(const String* text, int32_t startIndex, int32_t count)
{
    if (startIndex < 0 || count < 0 || int64_t(startIndex) + count > text->get_Length())
        ri2var::Throw<ArgumentOutOfRangeException>("Index and count must refer to a location within the string.");
}
} // namespace

bool String::IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool String::StartsWith(String* value)
{
    return StringView(this).starts_with(StringView(CheckedStringArgument(value, "value")));
}

bool String::EndsWith(String* value)
{
    return StringView(this).ends_with(StringView(CheckedStringArgument(value, "value")));
}

// An empty value is found at startIndex itself, even at the end of the text. Passing 0 as the
// count checks the start alone.
int32_t String::IndexOf(String* value, int32_t startIndex)
{
    CheckedStringArgument(value, "value");
    CheckStringRange(this, startIndex, 0);
    const size_t found = StringView(this).find(StringView(value), size_t(startIndex));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

int32_t String::LastIndexOf(String* value)
{
    CheckedStringArgument(value, "value");
    const size_t found = StringView(this).rfind(StringView(value));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

// A start past the end makes the length negative, which the two-argument form refuses: on abc, 5
// gives -2.
String* String::Substring(int32_t startIndex)
{
    return Substring(startIndex, get_Length() - startIndex);
}

String* String::Substring(int32_t startIndex, int32_t length)
{
    CheckStringRange(this, startIndex, length);
    return StringFromView(StringView(this).substr(size_t(startIndex), size_t(length)));
}

String* String::Remove(int32_t startIndex, int32_t count)
{
    CheckStringRange(this, startIndex, count);
    std::u16string text(StringView(this));
    text.erase(size_t(startIndex), size_t(count));
    return StringFromView(text);
}

String* String::Insert(int32_t startIndex, String* value)
{
    CheckedStringArgument(value, "value");
    CheckStringRange(this, startIndex, 0);
    std::u16string text(StringView(this));
    text.insert(size_t(startIndex), StringView(value));
    return StringFromView(text);
}

// Scans the original text from left to right, so replacements are not searched again and matches
// do not overlap: aa to b turns aaa into ba. A null newValue deletes the matches.
String* String::Replace(String* oldValue, String* newValue)
{
    CheckedStringArgument(oldValue, "oldValue");
    // An empty search text would match without moving from, and the loop would not end.
    if (oldValue->get_Length() == 0)
        ri2var::Throw<ArgumentException>("String cannot be of zero length.");
    const std::u16string_view search = StringView(oldValue);
    const std::u16string_view replacement =
        newValue != nullptr ? StringView(newValue) : std::u16string_view();
    const std::u16string_view text = StringView(this);
    std::u16string result;
    size_t from = 0;
    for (size_t found = text.find(search); found != std::u16string_view::npos; found = text.find(search, from))
    {
        result.append(text.substr(from, found - from)).append(replacement);
        from = found + search.size();
    }
    // A match moves from to at least 1 because the search text is not empty, so 0 means nothing
    // was found.
    if (from == 0)
        return this;
    result.append(text.substr(from));
    return StringFromView(result);
}

String* String::Replace(char16_t oldChar, char16_t newChar)
{
    // As the standard class library does, a string without the character is
    // returned itself: path helpers call this on every path they touch.
    const std::u16string_view view = StringView(this);
    const size_t first = view.find(oldChar);
    if (first == std::u16string_view::npos)
        return this;
    std::u16string text(view);
    std::replace(text.begin() + std::ptrdiff_t(first), text.end(), oldChar, newChar);
    return StringFromView(text);
}

// Narrows a view from both ends before copying anything. Text that is all white space ends as an
// empty view, and the empty tests keep front and back from being called on it.
String* String::Trim()
{
    std::u16string_view text = StringView(this);
    while (!text.empty() && String::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && String::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text.size() == size_t(get_Length()) ? this : StringFromView(text);
}

String* String::ToLower()
{
    const std::u16string_view view = StringView(this);
    std::u16string text(view);
    for (char16_t& unit : text)
        unit = char16_t(std::towlower(wint_t(unit)));
    return text == view ? this : StringFromView(text);
}

// The piece count is known only after the scan, so views are gathered first and strings made once
// the array has its size. Splitting a,,b at the comma gives three pieces with an empty one in the
// middle, and text without the separator, even empty text, gives one piece.
ri2var::Array<String*>* String::Split(char16_t separator)
{
    const std::u16string_view text = StringView(this);
    std::vector<std::u16string_view> pieces;
    size_t from = 0;
    for (size_t found = text.find(separator); found != std::u16string_view::npos; found = text.find(separator, from))
    {
        pieces.push_back(text.substr(from, found - from));
        from = found + 1;
    }
    pieces.push_back(text.substr(from));
    auto* result = ri2var::NewArray<String*>(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        result->Data()[i] = StringFromView(pieces[i]);
    return result;
}
} // namespace System
