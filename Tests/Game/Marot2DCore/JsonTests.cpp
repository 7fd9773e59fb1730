// The lenient JSON reader: what it takes (skipped letters, literals by their
// first letter, numbers without exponents, escapes), what it refuses with the
// line in the message, and the typed accessors.

#include "Game/Marot2DCore/Json.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
class JsonTest : public Marot2DTest
{
protected:
    // The length is passed explicitly, counted in UTF-16 units, so the parser gets exactly the
    // characters of the literal, surrogates and unusual code points included.
    static Marot2DJsonValue* Parse(const std::u16string& text)
    {
        return Marot2DJson::Parse(ri2var::StringNewUTF16(text.data(), int32_t(text.size())));
    }
    // The parsed value is dropped and only the exception's text is kept. A text that parses after
    // all gives a string without the expected message, so the searches in the tests fail.
    static std::string Failure(const std::u16string& text)
    {
        return ManagedExceptionOf([&] { Parse(text); });
    }
};
} // namespace

TEST_F(JsonTest, ValuesAreReadLeniently)
{
    struct Case
    {
        std::u16string text;
        double number;
    };
    // Letters before a value are skipped, and a fraction needs no digit before its point. "1e3"
    // gives 1, not 1000: the number ends at the e, and what follows the root value raises no
    // error.
    const Case numbers[] = {{u"abc 5", 5}, {u"-.5", -0.5}, {u"1e3", 1}, {u"  12.25 ", 12.25}, {u"-3", -3}};
    for (const Case& c : numbers)
    {
        Marot2DJsonValue* value = Parse(c.text);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->IsNumber());
        EXPECT_DOUBLE_EQ(value->_number, c.number);
    }
    Marot2DJsonValue* root = Parse(u"{\"list\": [1, true, false, null], \"after\": \"a\\/b\\tc\", \"empty\": [ ]}");
    ASSERT_TRUE(root->IsMap());
    List<Marot2DJsonValue*>* list = root->Get(S("list"))->GetVector(nullptr);
    ASSERT_EQ(list->get_Count(), 4);
    EXPECT_EQ(list->get_Item(0)->ToInt(), 1);
    EXPECT_TRUE(list->get_Item(1)->_boolean);
    EXPECT_FALSE(list->get_Item(2)->_boolean);
    // A null literal becomes a null pointer that still takes its place in the list, which is why
    // the count above is 4.
    EXPECT_EQ(list->get_Item(3), nullptr);
    EXPECT_EQ(Utf8(root->Get(S("after"))->ToString()), "a/b\tc");
    EXPECT_EQ(root->Get(S("empty"))->GetVector(nullptr)->get_Count(), 0);
    EXPECT_EQ(root->KeySet()->get_Count(), 3);
}

TEST_F(JsonTest, OnlyTheLowEightBitsDecideWhileStringsKeepTheirCharacters)
{
    // U+0122 ends a string as '"' would, U+015C escapes as '\' would.
    Marot2DJsonValue* value = Parse(u"[\"\u00e9t\u00e9\u0122, \"x\u015C\"y\"]");
    ASSERT_TRUE(value->IsList());
    // The low byte of 0x0122 is 0x22, the quote, and that of 0x015C is 0x5C, the backslash. The
    // first string therefore ends there, and the second goes on past its escaped quote, while
    // U+00E9 comes through whole.
    EXPECT_EQ(Utf8(value->Get(0)->ToString()), "\u00e9t\u00e9");
    EXPECT_EQ(Utf8(value->Get(1)->ToString()), "x\"y");
}

TEST_F(JsonTest, FormatErrorsNameTheLine)
{
    struct Case
    {
        std::u16string text;
        const char* message;
    };
    const Case cases[] = {
        {u"{\n\"a\": \"\\u0041\"}", "line 1: \\u escapes are not supported"},
        {u"{\"a\": tru", "a literal is cut short"},
        {u"[1, 2", "an array is not closed"},
        {u"{\"a\": 1, \"a\": 2}", "An item with the same key"},
        {u"{\n\n\"a\" 1}", "line 2: a key has no ':'"},
        {u"[,1]", "a comma where a value is expected"},
        {u"\"open", "a string is not closed"},
    };
    for (const Case& c : cases)
    {
        const std::string failure = Failure(c.text);
        // Checked for each case, so the duplicate key's error has to carry the line prefix too.
        EXPECT_NE(failure.find("Marot2D JSON: line"), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    }
}

TEST_F(JsonTest, DeepNestingIsAFormatErrorNotAStackOverflow)
{
    // The limit is inclusive: exactly 256 nested arrays still parse.
    EXPECT_NE(Parse(std::u16string(256, u'[') + u"1" + std::u16string(256, u']')), nullptr);
    const std::u16string deep(100000, u'[');
    // None of these brackets is closed, so the depth has to be refused on the way down, before the
    // end of the text is reached.
    EXPECT_NE(Failure(deep).find("values are nested deeper than 256"), std::string::npos);
}

TEST_F(JsonTest, AccessorsFallBackToTheirDefaults)
{
    Marot2DJsonValue* root = Parse(u"{\"n\": 2.75, \"s\": \"text\", \"big\": 1e30, \"huge\": 99999999999}");
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(root->Get(S("n"))->ToInt(), 2);
    EXPECT_EQ(root->Get(S("n"))->ToFloat(), 2.75f);
    EXPECT_EQ(root->Get(S("s"))->ToInt(7), 7);
    EXPECT_EQ(root->Get(S("s"))->ToFloat(1.5f), 1.5f);
    EXPECT_EQ(root->Get(S("s"))->GetMap(nullptr), nullptr);
    EXPECT_EQ(root->Get(S("s"))->Get(0), nullptr);
    EXPECT_EQ(root->Get(S("huge"))->ToInt(), INT32_MIN) << "out of range, not undefined";
    // A key that is absent from a map raises, whereas indexing a value of the wrong kind, as
    // above, gives null.
    EXPECT_NE(ManagedExceptionOf([&] { root->Get(S("missing")); }).find("KeyNotFoundException"), std::string::npos);
    EXPECT_NE(Utf8(root->ToString()).find("s : text"), std::string::npos);
}
