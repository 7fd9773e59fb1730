/*
 * Checks the reading of JSON text into PropertyValue trees and the writing of them back. The tests
 * cover which kind each JSON value becomes, the limits on nesting and encoding, the exactness of
 * reals, and the byte position reported for text that is refused. Positions count from 0, and text
 * that ends too early is reported at its length.
 */
#include "External/Foundation/NSJSONSerialization.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NSJSONSerialization, ValuesTakeTheirPlatformKindsAndNullsAreLeftOut)
{
    PropertyValue value;
    std::string error;
    ASSERT_TRUE(JSONObjectWithData(R"({"aps": {"alert": "hi", "badge": 3, "sound": null},
        "n": [1.5, -9223372036854775808, 18446744073709551615, true, null, "\u00e9"], "k": "a", "k": "b"})",
                                   value, error))
        << error;
    const PropertyDictionary& top = value.DictionaryValue();
    const PropertyDictionary& aps = top.at("aps").DictionaryValue();
    EXPECT_EQ(aps.at("alert"), PropertyValue("hi"));
    // The codes are Objective-C type encodings: 'q' is a 64-bit integer and 'd', used below, is a
    // double.
    EXPECT_EQ(aps.at("badge").NumberTypeCode(), 'q');
    EXPECT_EQ(aps.count("sound"), 0u);
    const std::vector<PropertyValue>& numbers = top.at("n").ArrayValue();
    // The text lists six elements; the null is dropped, not kept as a gap, so the string after it
    // moves to index 4.
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[0], PropertyValue::Real(1.5));
    EXPECT_EQ(numbers[1], PropertyValue::Integer(INT64_MIN));
    // 18446744073709551615 is 2^64 - 1, beyond the signed 64-bit range, so it is kept as a double;
    // the smallest signed value above still fits an integer.
    EXPECT_EQ(numbers[2].NumberTypeCode(), 'd');
    EXPECT_EQ(numbers[3], PropertyValue::Boolean(true));
    EXPECT_EQ(numbers[4], PropertyValue("\xC3\xA9"));
    // When a key is repeated, the last value wins.
    EXPECT_EQ(top.at("k"), PropertyValue("b"));

    EXPECT_EQ(JSONDataWithObject(top.at("aps")), R"({"alert":"hi","badge":3})");
}

TEST(NSJSONSerialization, BadAndTooDeepTextIsRefusedWithoutExhaustingTheStack)
{
    // atLimit nests exactly kMaxJSONDepth arrays and must be read; beyond adds one more level.
    // huge has a million levels, enough to overflow the stack if each one cost a recursive call
    // before the depth was checked.
    std::string atLimit, beyond, huge;
    for (int i = 0; i < kMaxJSONDepth; ++i)
        atLimit += '[';
    atLimit += std::string(kMaxJSONDepth, ']');
    beyond = "[" + atLimit + "]";
    huge = std::string(1000000, '[') + std::string(1000000, ']');

    PropertyValue value;
    std::string error;
    EXPECT_TRUE(JSONObjectWithData(atLimit, value, error)) << error;
    // A pair and the characters either side of the surrogates read.
    ASSERT_TRUE(JSONObjectWithData(R"(["\ud83d\ude00\ud7ff\ue000"])", value, error)) << error;
    // The pair d83d de00 joins to U+1F600, four bytes in UTF-8. U+D7FF and U+E000 are the last
    // character before the surrogate range and the first after it, three bytes each.
    EXPECT_EQ("\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80", value.ArrayValue()[0].StringValue());
    // The surrogate cases cover a low half alone, in a value and in a key, and a high half with
    // nothing after it. The unclosed object is 7 bytes long, so its error stands at byte 7.
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {beyond, "nested more than 64 deep"},
        {huge, "nested more than 64 deep"},
        {"{\"a\": 1", "JSON error at byte 7"},
        {"\"\xFF\"", "Invalid encoding"},
        {R"(["a\udeeb"])", "surrogate pair in string is invalid"},
        {R"({"\udc00": 1})", "surrogate pair in string is invalid"},
        {R"(["\ud800"])", "surrogate pair in string is invalid"},
        {"null", "null is no value"},
        {"", "JSON error at byte 0"},
    };
    for (const Case& c : cases)
    {
        // Only the start of the text is printed, as huge is two million characters long.
        EXPECT_FALSE(JSONObjectWithData(c.text, value, error)) << c.text.substr(0, 20);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Every real reads as the nearest double, whatever its spelling (zeros with
// an exponent, long fractions with leading zeros, halfway cases, underflow to
// a signed zero), stays a real, and what the writer prints for it reads back
// the same.
TEST(NSJSONSerialization, RealsReadAsTheNearestDoubleAndReadBackTheSame)
{
    const std::string manyZeros = "0." + std::string(400, '0');
    // The long fraction starting 1.000 is 1 + 2^-53, exactly halfway between 1 and the next
    // double, and goes to the even one, 1.0. 2.2250738585072011e-308 lies just below the smallest
    // normal double, so it must survive as a subnormal.
    struct Case
    {
        std::string text;
        double expected;
    } cases[] = {
        {"0E221", 0.0},
        {"-0.000e-400", -0.0},
        {manyZeros, 0.0},
        {"1.5e2", 150.0},
        {"0.5E1", 5.0},
        {"0.0000000000000000018446744073709551615", 0.0000000000000000018446744073709551615},
        {"0.000000000000000000000000000000001844674407370955161566", 1.844674407370955161566e-33},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"18446744073709551616", 18446744073709551616.0},
        {"-62254775e-7522", -0.0},
    };
    for (const Case& c : cases)
    {
        PropertyValue value, again;
        std::string error;
        ASSERT_TRUE(JSONObjectWithData("[" + c.text + "]", value, error)) << c.text << ": " << error;
        const PropertyValue& item = value.ArrayValue().at(0);
        // 1.5e2 has a whole value, 150, yet must not turn into an integer.
        EXPECT_EQ(item.GetKind(), PropertyValue::Kind::Real) << c.text;
        EXPECT_EQ(item.DoubleValue(), c.expected) << c.text;
        // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(item.DoubleValue()), std::signbit(c.expected)) << c.text;
        ASSERT_TRUE(JSONObjectWithData(JSONDataWithObject(value), again, error)) << c.text << ": " << error;
        EXPECT_TRUE(again == value) << c.text << " wrote " << JSONDataWithObject(value);
    }

    PropertyValue strings;
    std::string error;
    // Text that looks like a zero with an exponent is left alone inside strings, even after an
    // escaped quote, and -0 without a fraction or exponent is the integer 0.
    ASSERT_TRUE(JSONObjectWithData(R"(["0E221", "\"0e9", -0, 7])", strings, error)) << error;
    EXPECT_EQ(strings, PropertyValue::Array({PropertyValue("0E221"), PropertyValue("\"0e9"), PropertyValue::Integer(0),
                                             PropertyValue::Integer(7)}));
}

TEST(NSJSONSerialization, MalformedAndTooLargeNumbersAreRefusedWhereTheyStand)
{
    const std::string manyZeros = "0." + std::string(400, '0');
    // manyZeros is 402 characters long and starts at byte 1, so the second point stands at byte
    // 403. A number that is too big is reported where it begins: in "[1, 1e309]" that is byte 4.
    // The largest double is about 1.797e308, so -1.8e308 is refused too.
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {"[0.e5]", "at byte 3"},
        // The reader takes the zero before the second point, then stops there.
        {"[" + manyZeros + ".0]", "at byte 403"},
        {"[0e6E66]", "at byte 4"},
        {"[0E221,", "at byte 7"},
        {"[0.0000000000000000&00000006]", "at byte 19"},
        {"[1, 1e309]", "at byte 4: Number too big"},
        {"[1, -1.8e308]", "at byte 4: Number too big"},
    };
    for (const Case& c : cases)
    {
        PropertyValue value;
        std::string error;
        EXPECT_FALSE(JSONObjectWithData(c.text, value, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << ": " << error;
    }
}
