/*
 * Checks the text form of property values in both directions: awkward values are written and
 * parsed back, hand-written text is parsed on its own, and faulty text has to be refused with a
 * line number and a reason. The parser fills a dictionary and an error string passed in by the
 * caller and returns whether it succeeded. A last test covers how PropertyValue turns its kinds
 * into an integer, a boolean and a type code, without any text.
 */
#include "External/Foundation/PropertyText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// The entries aim at ways in which text could lose or alter a value: strings that look like the
// format's own syntax, bytes that are not UTF-8, the limits of the number types, nested and empty
// containers. The string under "controls" is given its length of 9 because it starts with a zero
// byte, where a plain literal would end at once.
PropertyDictionary TrickyDictionary()
{
    return {
        {"plain", "text"},
        {"", "empty key"},
        {"empty value", ""},
        {"utf8 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF \xF0\x9F\x98\x80"},
        {"lines", "first\nsecond\r\nthird\n"},
        {"quotes \"and\" \\backslashes\\", "\"\\\"\\\\"},
        {"controls", std::string("\0\x01\x1F\x7F\t end", 9)},
        {"not utf8", "\xFF\xFE\x80 ok"},
        {"key with = and # and [ ]", "value = \"x\" # not a comment, [not, an, array]"},
        {"int min", PropertyValue::Integer(std::numeric_limits<int64_t>::min())},
        {"int max", PropertyValue::Integer(std::numeric_limits<int64_t>::max())},
        {"zero", PropertyValue::Integer(0)},
        {"tenth", PropertyValue::Real(0.1)},
        {"negative zero", PropertyValue::Real(-0.0)},
        {"denormal", PropertyValue::Real(std::numeric_limits<double>::denorm_min())},
        {"largest", PropertyValue::Real(std::numeric_limits<double>::max())},
        {"infinity", PropertyValue::Real(-std::numeric_limits<double>::infinity())},
        {"nan", PropertyValue::Real(std::numeric_limits<double>::quiet_NaN())},
        {"yes", PropertyValue::Boolean(true)},
        {"no", PropertyValue::Boolean(false)},
        {"empty array", PropertyValue::Array({})},
        {"nested", PropertyValue::Array({"a, b]", PropertyValue::Integer(-3),
                                         PropertyValue::Array({PropertyValue::Boolean(true), PropertyValue::Array({})}),
                                         PropertyValue::Real(2.5)})},
        {"int32", PropertyValue::Integer32(std::numeric_limits<int32_t>::min())},
        {"real32", PropertyValue::Real32(0.1f)},
        {"date", PropertyValue::Date(-978307200.25)},
        {"data", PropertyValue::Data({0x00, 0xFF, 0x7A, '>'})},
        {"no data", PropertyValue::Data({})},
        {"dictionary", PropertyValue::Dictionary({{"a, b} = c", PropertyValue::Integer32(1)},
                                                  {"inner", PropertyValue::Dictionary({})},
                                                  {"list", PropertyValue::Array({PropertyValue::Date(0)})}})},
    };
}
} // namespace

TEST(PropertyText, EveryKindAndAwkwardTextRoundTripsExactly)
{
    PropertyDictionary original = TrickyDictionary();
    std::string text = WritePropertyText(original);

    PropertyDictionary parsed;
    std::string error;
    ASSERT_TRUE(ParsePropertyText(text, parsed, error)) << error << "\n" << text;
    // Equal sizes plus a lookup of each original key mean that nothing was lost and nothing added.
    ASSERT_EQ(parsed.size(), original.size());
    for (const auto& [key, value] : original)
    {
        auto found = parsed.find(key);
        ASSERT_NE(found, parsed.end()) << key;
        // The "nan" entry passes only because PropertyValue equality accepts NaN against NaN; for
        // plain doubles == would be false.
        EXPECT_EQ(found->second, value) << key;
    }
    // Reals come back bit for bit, -0.0 included.
    EXPECT_TRUE(std::signbit(parsed.at("negative zero").DoubleValue()));
    // One line per entry plus the format line: no value spills over lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(original.size() + 1));
    // UTF-8 stays readable in the file.
    EXPECT_NE(text.find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), std::string::npos);
}

TEST(PropertyText, HandWrittenTextWithCommentsBlankLinesAndCrLf)
{
    // Mixes CRLF and LF endings, blanks and tabs before an entry, an '=' without spaces, blanks at
    // a line's end, a space before a comma and a last entry without a newline. The array is split
    // over two literals but is one line of text.
    const char* text =
        "# settings\r\n"
        "\r\n"
        "  \"UIStatusBarHidden\"=boolean true   \r\n"
        "\t# indented comment\n"
        "\"UISupportedInterfaceOrientations\" = array [ string \"UIInterfaceOrientationLandscapeRight\" ,"
        "string \"UIInterfaceOrientationLandscapeLeft\" ]\n"
        "\"Roved_LoadingActivityIndicatorStyle\" = integer -1";
    PropertyDictionary parsed;
    std::string error;
    ASSERT_TRUE(ParsePropertyText(text, parsed, error)) << error;
    EXPECT_EQ(parsed.at("UIStatusBarHidden"), PropertyValue::Boolean(true));
    EXPECT_EQ(parsed.at("UISupportedInterfaceOrientations").ArrayValue().size(), 2u);
    EXPECT_EQ(parsed.at("UISupportedInterfaceOrientations").ArrayValue()[1].StringValue(),
              "UIInterfaceOrientationLandscapeLeft");
    EXPECT_EQ(parsed.at("Roved_LoadingActivityIndicatorStyle").IntegerValue(), -1);
}

TEST(PropertyText, BadInputIsRefusedWithTheLineAndTheReason)
{
    // Opens 65 levels, dictionaries at even steps and arrays at odd ones, and closes none, so the
    // depth check has to strike before the missing brackets are noticed.
    std::string deep = "\"deep\" = ";
    for (int i = 0; i < 65; ++i)
        deep += i % 2 ? "array [" : "dictionary {\"k\" = ";
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {"\"a\" = string \"open", "line 1: unterminated quoted string"},
        {"\"a\" = integer 1\n\"b\" = float 2", "line 2: unknown value type"},
        {"\"a\" = integer 9223372036854775808", "line 1: not a 64-bit integer"},
        {"\"a\" = integer 12abc", "line 1: not a 64-bit integer"},
        {"\"a\" = real", "line 1: not a real number"},
        {"\"a\" = boolean yes", "line 1: a boolean is true or false"},
        {"\"a\" = integer 1\n\n\"a\" = integer 2", "line 3: the key appears twice"},
        {"\"a\" = integer 1 2", "line 1: unexpected text after the value"},
        {"\"a\" string \"x\"", "line 1: expected '='"},
        {"a = string \"x\"", "line 1: expected a quoted string"},
        {"\"a\" = string \"\\q\"", "line 1: unknown escape"},
        {"\"a\" = string \"\\x4\"", "line 1: \\x needs two hex digits"},
        {"\"a\" = array [integer 1 integer 2]", "line 1: expected ']'"},
        {deep, "line 1: values nested too deeply"},
        {"\"a\" = integer32 2147483648", "line 1: not a 32-bit integer"},
        {"\"a\" = data <0g>", "line 1: data is pairs of hex digits"},
        {"\"a\" = data <0>", "line 1: data is pairs of hex digits"},
        {"\"a\" = dictionary {\"k\" = integer 1, \"k\" = integer 2}", "line 1: a key appears twice"},
        {"\"a\" = dictionary {\"k\" integer 1}", "line 1: expected '='"},
    };
    for (const Case& c : cases)
    {
        // Starts with an entry so that the empty check below proves the parser clears the output
        // on failure, also where a first line was good, as in the "float" case.
        PropertyDictionary parsed{{"stale", "entry"}};
        std::string error;
        EXPECT_FALSE(ParsePropertyText(c.text, parsed, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
        EXPECT_TRUE(parsed.empty());
    }
}

TEST(PropertyText, APropertyListNeedsItsFraming)
{
    PropertyDictionary parsed;
    std::string error;
    ASSERT_TRUE(ParsePropertyList("<plist version=\"1.0\">\n\"a\" = integer 1\n</plist>", parsed, error)) << error;
    EXPECT_EQ(parsed.at("a"), PropertyValue::Integer(1));
    // The three texts lack the opening tag, lack the closing tag, or have text before the opening
    // tag.
    for (const char* text : {"\"a\" = integer 1\n</plist>", "<plist>\n\"a\" = integer 1\n", "junk <plist></plist>"})
        EXPECT_FALSE(ParsePropertyList(text, parsed, error)) << text;
}

TEST(PropertyValue, NumbersConvertAndReportTheirTypeCode)
{
    // Reals are cut toward zero, so -2.9 gives -2, and out-of-range ones stop at the nearest
    // int64_t limit, since C++ leaves such a cast undefined. The boolean looks at the number
    // itself and not at the cut integer: 0.5 gives 0 but true, and NaN likewise. Dates, strings
    // and arrays are not numbers, so they report code 0, integer 0 and false, even for "12".
    struct Case
    {
        PropertyValue value;
        char typeCode;
        int64_t integer;
        bool boolean;
    } cases[] = {
        {PropertyValue::Boolean(true), 'c', 1, true},
        {PropertyValue::Integer(-7), 'q', -7, true},
        {PropertyValue::Real(2.9), 'd', 2, true},
        {PropertyValue::Real(-2.9), 'd', -2, true},
        {PropertyValue::Real(0.5), 'd', 0, true},
        {PropertyValue::Real(1e300), 'd', std::numeric_limits<int64_t>::max(), true},
        {PropertyValue::Real(-1e300), 'd', std::numeric_limits<int64_t>::min(), true},
        {PropertyValue::Real(std::numeric_limits<double>::quiet_NaN()), 'd', 0, true},
        {PropertyValue::Integer32(-5), 'i', -5, true},
        {PropertyValue::Real32(-1.5f), 'f', -1, true},
        {PropertyValue::Date(3.0), 0, 0, false},
        {PropertyValue("12"), 0, 0, false},
        {PropertyValue::Array({PropertyValue::Integer(1)}), 0, 0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.NumberTypeCode(), c.typeCode);
        EXPECT_EQ(c.value.IntegerValue(), c.integer);
        EXPECT_EQ(c.value.BoolValue(), c.boolean);
    }
}
