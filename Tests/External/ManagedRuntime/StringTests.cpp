/*
 * Checks the runtime's strings from creation to parsing: conversion between UTF-8 and UTF-16,
 * texts that stop at a NUL, equality, composite formatting, replacement, URI parts and float
 * texts. Most tests walk a local table of inputs and expected results, with a trace naming the row
 * that fails. Managed results are turned back into UTF-8 for comparison, except where object
 * identity or the raw UTF-16 units matter. The fixture starts the shared runtime before its first
 * test, because creating a managed string needs it.
 */
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "External/ManagedRuntime/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

using namespace ri2var;

namespace
{
class ManagedStringTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};
} // namespace

TEST_F(ManagedStringTest, Utf8RoundTripsThroughUtf16)
{
    // The length is in UTF-16 units, not bytes or characters, and the text read back differs from
    // the input where the input is not valid UTF-8.
    struct Case
    {
        const char* utf8;
        int32_t units;
        const char* back;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"plain", 5, "plain"},
        {"\xC3\xA9\xE3\x81\x82", 2, "\xC3\xA9\xE3\x81\x82"}, // two- and three-byte sequences
        {"\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},         // a surrogate pair
        {"a\xFF"
         "b",
         3,
         "a\xEF\xBF\xBD"
         "b"},                           // an invalid byte becomes U+FFFD
        {"\xE3\x81", 1, "\xEF\xBF\xBD"}, // a cut sequence too
        // ASCII is widened sixteen bytes at a time; a non-ASCII byte in a whole block,
        // in the tail, or at the very end still takes the decoder.
        {"eight ch", 8, "eight ch"},
        {"a longer plain text of several words", 36, "a longer plain text of several words"},
        {"abcdef\xC3\xA9ghijklmnop", 17, "abcdef\xC3\xA9ghijklmnop"},
        {"abcdefghijklmnop\xC3\xA9", 17, "abcdefghijklmnop\xC3\xA9"},
        {"abcdefghijklmnopq\xFF", 18, "abcdefghijklmnopq\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        System::String* string = StringNew(c.utf8);
        // For example, "\xC3\xA9\xE3\x81\x82" is five bytes but two units, while the four-byte
        // emoji is one character and two units.
        EXPECT_EQ(string->get_Length(), c.units);
        EXPECT_EQ(StringToUTF8(string), c.back);
        // The terminator sits one past the reported length and is not counted in it.
        EXPECT_EQ(string->Chars()[string->get_Length()], u'\0') << "the text ends with a terminator";
    }
    EXPECT_EQ(StringToUTF8(nullptr), "");
    // The given length wins over the literal's own end: three of the six bytes are taken.
    EXPECT_EQ(StringNewWithLength("abcdef", 3)->get_Length(), 3);
}

// Stored texts end at their first NUL; a text with its length given keeps it.
TEST_F(ManagedStringTest, TextsUpToTheirFirstNulStopThereWhereverItLies)
{
    // The bytes are a std::string built with an explicit size, since a plain C string would end at
    // the very NUL under test.
    struct Case
    {
        std::string bytes;
        std::u16string upToNul;
    };
    const Case cases[] = {
        {std::string("abc\0def", 7), u"abc"},
        {std::string("0123456789abcdef\0tail", 21), u"0123456789abcdef"},
        {std::string("0123456789\0bcdefghij", 21), u"0123456789"},
        {std::string("ab\xC3\xA9\0zz", 7), u"ab\u00E9"},
        {std::string("no terminator at all, longer than a block"), u"no terminator at all, longer than a block"},
        {std::string("\0", 1), u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        // The size bounds the search for a NUL; the row without one is taken whole. In
        // "ab\xC3\xA9\0zz" the NUL is the fifth byte, but only three units come before it.
        System::String* string = StringNewUpToNul(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::u16string(string->Chars(), size_t(string->get_Length())), c.upToNul);
        EXPECT_EQ(string->Chars()[string->get_Length()], u'\0');
    }
    // With an explicit length a NUL is an ordinary character, so "abc", the NUL and "def" make 7.
    EXPECT_EQ(StringNewWithLength("abc\0def", 7)->get_Length(), 7);
    EXPECT_EQ(StringNewWithLength("0123456789\0bcdefghij", 21)->get_Length(), 21);
}

// A stored text matches a held string only when the string is exactly its text
// before the first NUL: a difference, a NUL or a longer text anywhere (inside the
// first sixteen characters or after them) tells them apart.
TEST_F(ManagedStringTest, AHeldStringEqualsAStoredTextOnlyUpToItsFirstNul)
{
    // Thirty-two characters are exactly two blocks of sixteen, so the rows below can place a
    // difference or a NUL in the first block, in the second, or just past the end.
    const std::string longText = "0123456789abcdefghijklmnopqrstuv";
    struct Case
    {
        const char* held;
        std::string bytes;
        bool equal;
    };
    // The two non-ASCII rows expect false although both sides hold the same bytes. A false result
    // therefore does not prove that the texts differ, and a caller must not rely on it for text
    // beyond ASCII.
    const Case cases[] = {
        {"component label", "component label", true},
        {"component label", std::string("component label\0\0\0", 18), true},
        {"component label", "component labet", false},
        {"component label", "component label!", false},
        {"component label", "component labe", false},
        {"", std::string("\0x", 2), true},
        {"", "", true},
        {"x", "", false},
        {longText.c_str(), longText, true},
        {longText.c_str(), longText + std::string("\0pad", 4), true},
        {longText.c_str(), longText.substr(0, 31) + "V", false},
        {longText.c_str(), "X" + longText.substr(1), false},
        {longText.c_str(), longText.substr(0, 20) + std::string("\0", 1) + longText.substr(21), false},
        {longText.c_str(), longText.substr(0, 3) + std::string("\0", 1) + longText.substr(4), false},
        {longText.c_str(), longText + "w", false},
        {"0123456789abcdefghijk", "0123456789abcdefghijk", true},
        {"0123456789abcdefghijk", "0123456789abcdefghijK", false},
        {"abcde", "abcde", true},
        {"abcde", "abcdE", false},
        {"ab", "ab", true},
        {"ab", "aB", false},
        {"caf\xC3\xA9", "caf\xC3\xA9", false},
        {"0123456789abcde\xC3\xA9xyz", "0123456789abcde\xC3\xA9xyz", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.held) + " / " + c.bytes);
        EXPECT_EQ(StringEqualsUpToNul(StringNew(c.held), c.bytes.data(), c.bytes.size()), c.equal);
    }
    // The text may end without a NUL at the last byte it has.
    EXPECT_TRUE(StringEqualsUpToNul(StringNew("abc"), "abcdef", 3));
    // The held string is longer than the three bytes given; the "d" that follows them in memory
    // must not be counted.
    EXPECT_FALSE(StringEqualsUpToNul(StringNew("abcd"), "abcdef", 3));
    // A null string equals no stored text and does not raise.
    EXPECT_FALSE(StringEqualsUpToNul(nullptr, "abc", 3));
}

TEST_F(ManagedStringTest, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // 0xD800 is a high surrogate followed by "b", and 0xDC00 a low surrogate with no high one
    // before it, so neither forms a pair and each becomes U+FFFD.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00};
    // The literal is split because a hex escape takes every hex digit that follows: "\xBDb" would
    // be read as one escape.
    EXPECT_EQ(StringToUTF8(StringNewUTF16(units, 4)), "a\xEF\xBF\xBD"
                                                      "b\xEF\xBF\xBD");
}

TEST_F(ManagedStringTest, EqualityAndHashFollowContents)
{
    System::String* a = StringNew("same");
    System::String* b = StringNew("same");
    // The pointers differ, so the equality below can only come from comparing contents.
    EXPECT_NE(a, b);
    EXPECT_TRUE(System::String::op_Equality(a, b));
    EXPECT_FALSE(System::String::op_Equality(a, nullptr));
    // Equal strings must hash alike, or a hashed lookup with a second copy of a key would miss.
    EXPECT_EQ(CallVirtual<&System::Object::GetHashCode>(a), CallVirtual<&System::Object::GetHashCode>(b));
    EXPECT_EQ(StringToUTF8(System::String::Concat(a, StringNew("!"))), "same!");
}

namespace
{
// The formatted text, or "<ExceptionClass>: message" when formatting raises.
std::string FormatOrError(const char* format, std::initializer_list<System::Object*> arguments)
{
    // Format takes a managed array, so the arguments are copied into one of exactly their number;
    // an index at or past that number is out of range.
    Array<System::Object*>* args = NewArray<System::Object*>(arguments.size());
    std::copy(arguments.begin(), arguments.end(), args->Data());
    try
    {
        return StringToUTF8(System::String::Format(StringNew(format), args));
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // The wrapper holds a managed exception, viewed here as an Object to read its class. The
        // name comes without its namespace, as in "FormatException: ...". Any other C++ exception
        // passes through and fails the test.
        const auto* exception = reinterpret_cast<System::Object*>(wrapper.GetException());
        return ObjectGetClass(exception)->name + ": " + ExceptionGetMessage(wrapper.GetException());
    }
}
} // namespace

TEST_F(ManagedStringTest, CompositeFormattingPlacesArgumentsAndRefusesMalformedItems)
{
    System::Object* a = StringNew("a");
    System::Object* bc = StringNew("bc");
    struct Case
    {
        const char* format;
        const char* expected;
    };
    const char* badFormat = "FormatException: Input string was not in a correct format.";
    // A positive width pads on the left and a negative one on the right: "bc" in width 4 gets two
    // blanks. A width below the text's length, as in "{1,1}", cuts nothing.
    const Case cases[] = {
        {"{0}", "a"},
        {"{1}{0}{1}", "bcabc"},
        {"x {0} y", "x a y"},
        {"{{0}} }}{{", "{0} }{"},
        {"[{1,4}]", "[  bc]"},
        {"[{1,-4}]", "[bc  ]"},
        {"[{1,1}]", "[bc]"},
        {"{0:F2}", "a"}, // the argument's own text: strings take no format
        {"{ 0}", badFormat},
        {"{0", badFormat},
        {"{0,}", badFormat},
        {"{x}", badFormat},
        {"}", badFormat},
        {"{0:a{b}", badFormat},
        {"{2}", "FormatException: Index (zero based) must be greater than or equal to zero and less than the size "
                "of the argument list."},
    };
    // Each format receives the same two arguments, so "{2}" is well formed and fails on its index
    // alone, with a different message.
    for (const Case& c : cases)
        EXPECT_EQ(FormatOrError(c.format, {a, bc}), c.expected) << c.format;
}

TEST_F(ManagedStringTest, CompositeFormattingOfNullArgumentsAndNullInputs)
{
    // A null argument formats as empty text, while a null format or a null argument array raises.
    EXPECT_EQ(FormatOrError("<{0}>", {nullptr}), "<>");
    EXPECT_THROW(System::String::Format(nullptr, NewArray<System::Object*>(0)), Ri2VarExceptionWrapper);
    EXPECT_THROW(System::String::Format(StringNew("{0}"), nullptr), Ri2VarExceptionWrapper);
}

TEST_F(ManagedStringTest, ReplacingCharactersChangesEveryOneAndKeepsAnUntouchedStringItself)
{
    System::String* path = StringNew("a\\b\\c.txt");
    EXPECT_EQ(StringToUTF8(path->Replace(u'\\', u'/')), "a/b/c.txt");
    EXPECT_EQ(StringToUTF8(path), "a\\b\\c.txt"); // strings are immutable
    System::String* plain = StringNew("a/b/c.txt");
    // This compares pointers: with nothing to replace, the same object comes back and no copy is
    // made.
    EXPECT_EQ(plain->Replace(u'\\', u'/'), plain);
    System::String* empty = StringNew("");
    EXPECT_EQ(empty->Replace(u'x', u'y'), empty);
}

TEST_F(ManagedStringTest, UriComponentsPickTheirPartsWithTheirSeparators)
{
    using System::UriComponents;
    // One URI with every part filled in, so a part that leaks into a result it was not asked for
    // shows up.
    const char* const full = "https://reader:pw@example.test:8443/a/b%20c.txt?token=t#top";
    // The path alone has no leading slash, but gains one when the server comes before it.
    // SchemeAndServer leaves out the user info, a raw space comes back as "%20", and the file URI
    // keeps an empty host between its slashes.
    const struct
    {
        const char* uri;
        UriComponents components;
        const char* expected;
    } cases[] = {
        {full, UriComponents::SchemeAndServer | UriComponents::Path, "https://example.test:8443/a/b%20c.txt"},
        {full, UriComponents::Scheme, "https"},
        {full, UriComponents::UserInfo, "reader:pw"},
        {full, UriComponents::Host | UriComponents::Port, "example.test:8443"},
        {full, UriComponents::Path, "a/b%20c.txt"},
        {full, UriComponents::Path | UriComponents::Query | UriComponents::Fragment, "a/b%20c.txt?token=t#top"},
        {"http://user@host/x y", UriComponents::SchemeAndServer | UriComponents::Path, "http://host/x%20y"},
        {"http://[::1]:80/", UriComponents::Host, "[::1]"},
        {"file:///tmp/a.txt?x", UriComponents::SchemeAndServer | UriComponents::Path, "file:///tmp/a.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uri);
        System::Uri* uri = nullptr;
        // The assertion stops the test before the pointer is used when creation fails.
        ASSERT_TRUE(System::Uri::TryCreate(StringNew(c.uri), System::UriKind::Absolute, uri));
        EXPECT_EQ(StringToUTF8(uri->GetComponents(c.components, System::UriFormat::UriEscaped)), c.expected);
    }
}

TEST_F(ManagedStringTest, FloatTextsReadBackTheSymbolsToStringWritesAndDigitsBeyondTheRangeFail)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : {kInfinity, -kInfinity, nan, 1.5f})
    {
        const std::string text = StringToUTF8(System::Single::ToString(value));
        SCOPED_TRACE(text);
        float parsed = 0;
        ASSERT_TRUE(System::Single::TryParse(StringNew(text.c_str()), parsed));
        // NaN is not equal to itself, so that case needs its own check.
        EXPECT_TRUE(parsed == value || (std::isnan(parsed) && std::isnan(value)));
    }
    // Each row holds the expected outcome for float and for double. The largest float is about
    // 3.4e38, so "1e39" fails only there; the largest double is about 1.8e308, so "1e309" fails in
    // both.
    const struct
    {
        const char* text;
        bool single;
        bool dbl;
    } cases[] = {
        {" -Infinity\t", true, true}, // white space around
        {"infinity", false, false},   // the symbols are matched exactly
        {"+Infinity", false, false},
        {"1e39", false, true}, // digits beyond the single range
        {"1e309", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        float single = 0;
        double dbl = 0;
        EXPECT_EQ(System::Single::TryParse(StringNew(c.text), single), c.single);
        EXPECT_EQ(System::Double::TryParse(StringNew(c.text), dbl), c.dbl);
    }
}
