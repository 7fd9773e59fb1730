#include "External/Foundation/NSJSONSerialization.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(aps.at("badge").NumberTypeCode(), 'q');
    EXPECT_EQ(aps.count("sound"), 0u);
    const std::vector<PropertyValue>& numbers = top.at("n").ArrayValue();
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[0], PropertyValue::Real(1.5));
    EXPECT_EQ(numbers[1], PropertyValue::Integer(INT64_MIN));
    EXPECT_EQ(numbers[2].NumberTypeCode(), 'd');
    EXPECT_EQ(numbers[3], PropertyValue::Boolean(true));
    EXPECT_EQ(numbers[4], PropertyValue("\xC3\xA9"));
    EXPECT_EQ(top.at("k"), PropertyValue("b"));

    EXPECT_EQ(JSONDataWithObject(top.at("aps")), R"({"alert":"hi","badge":3})");
}

TEST(NSJSONSerialization, BadAndTooDeepTextIsRefusedWithoutExhaustingTheStack)
{
    std::string atLimit, beyond, huge;
    for (int i = 0; i < kMaxJSONDepth; ++i)
        atLimit += '[';
    atLimit += std::string(kMaxJSONDepth, ']');
    beyond = "[" + atLimit + "]";
    huge = std::string(1000000, '[') + std::string(1000000, ']');

    PropertyValue value;
    std::string error;
    EXPECT_TRUE(JSONObjectWithData(atLimit, value, error)) << error;
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {beyond, "nested more than 64 deep"},
        {huge, "nested more than 64 deep"},
        {"{\"a\": 1", "JSON error at byte 7"},
        {"\"\xFF\"", "Invalid encoding"},
        {"null", "null is no value"},
        {"", "JSON error at byte 0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(JSONObjectWithData(c.text, value, error)) << c.text.substr(0, 20);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Zero with any exponent or any number of fraction zeros is zero; other
// numbers, and digits inside strings, are read as written; a malformed zero
// stays an error.
TEST(NSJSONSerialization, ZeroWithAHugeExponentReadsAsZeroAndOtherNumbersAsWritten)
{
    PropertyValue value;
    std::string error;
    const std::string manyZeros = "0." + std::string(400, '0');
    ASSERT_TRUE(JSONObjectWithData(R"([0E221, -0.000e-400, 1.5e2, 0.5E1, "0E221", "\"0e9", )" + manyZeros + "]", value,
                                   error))
        << error;
    const auto& items = value.ArrayValue();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[6].DoubleValue(), 0.0);
    for (size_t zero : {0, 1, 6})
        EXPECT_TRUE(items[zero].IsNumber() && items[zero].GetKind() == PropertyValue::Kind::Real) << zero;
    // A tiny number that reads as negative zero reads back the same.
    PropertyValue tiny, again;
    ASSERT_TRUE(JSONObjectWithData("[-62254775e-7522]", tiny, error)) << error;
    ASSERT_TRUE(JSONObjectWithData(JSONDataWithObject(tiny), again, error)) << error;
    EXPECT_TRUE(again == tiny) << JSONDataWithObject(tiny);
    EXPECT_EQ(items[0].DoubleValue(), 0.0);
    EXPECT_EQ(items[1].DoubleValue(), 0.0);
    EXPECT_EQ(items[2].DoubleValue(), 150.0);
    EXPECT_EQ(items[3].DoubleValue(), 5.0);
    EXPECT_EQ(items[4].StringValue(), "0E221");
    EXPECT_EQ(items[5].StringValue(), "\"0e9");
    EXPECT_FALSE(JSONObjectWithData("[0.e5]", value, error));
    // The reader takes the zero before the second point, then stops there.
    EXPECT_FALSE(JSONObjectWithData("[" + manyZeros + ".0]", value, error));
    EXPECT_FALSE(JSONObjectWithData("[0e6E66]", value, error));
    EXPECT_FALSE(JSONObjectWithData("[0E221,", value, error));
    EXPECT_NE(error.find("JSON error at byte 7"), std::string::npos) << error;
}
