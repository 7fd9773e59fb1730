// Regular expressions of the class library over PCRE2: groups, options, failures.

#include "External/ManagedRuntime/Regex.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace ri2var;
using namespace System::Text::RegularExpressions;

namespace
{
// The suite setup runs once before the first test here, and EnsureRuntime returns early when a
// root domain already exists, so several fixtures can share one process.
class ManagedRegexTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};

std::string Text(System::String* text)
{
    return StringToUTF8(text);
}
} // namespace

TEST_F(ManagedRegexTest, GroupsReportTextPositionAndAbsence)
{
    // IgnorePatternWhitespace drops the blanks that separate the parts of the pattern; the escaped
    // brackets and the dot still have to match literally.
    auto* regex =
        New<Regex>(StringNew(R"(^ ([^\[\]]+) \[ ([^\[\]]+) \] \. (.+) $)"), RegexOptions::IgnorePatternWhitespace);
    Match* match = regex->Match(StringNew("Item[sword].count"));
    ASSERT_TRUE(match->get_Success());
    EXPECT_EQ(Text(match->get_Value()), "Item[sword].count");
    // Group 0 is the whole match, so three captures give a count of four.
    EXPECT_EQ(match->get_Groups()->get_Count(), 4);
    EXPECT_EQ(Text(match->get_Groups()->get_Item(1)->get_Value()), "Item");
    EXPECT_EQ(Text(match->get_Groups()->get_Item(2)->get_Value()), "sword");
    // "Item" covers 0 to 3, "[" is 4, "sword" 5 to 9, "]" 10 and "." 11, so "count" starts at 12.
    EXPECT_EQ(match->get_Groups()->get_Item(3)->get_Index(), 12);
    // Without the option the spaces are literal and nothing matches.
    EXPECT_FALSE(New<Regex>(StringNew(R"(^ ([a-z]+) $)"))->IsMatch(StringNew("abc")));

    // A group that took no part, one past the last, and a failed match.
    Match* optional = New<Regex>(StringNew("(a)|(b)"))->Match(StringNew("xb"));
    // The search skips "x" and matches through the second alternative, which leaves group 1 unset
    // and group 2 set.
    EXPECT_EQ(optional->get_Index(), 1);
    EXPECT_FALSE(optional->get_Groups()->get_Item(1)->get_Success());
    EXPECT_EQ(Text(optional->get_Groups()->get_Item(1)->get_Value()), "");
    EXPECT_TRUE(optional->get_Groups()->get_Item(2)->get_Success());
    // A group number past the last yields an unsuccessful group instead of raising.
    EXPECT_FALSE(optional->get_Groups()->get_Item(9)->get_Success());
    Match* none = New<Regex>(StringNew("(z)"))->Match(StringNew("abc"));
    EXPECT_FALSE(none->get_Success());
    // The count comes from the pattern, so even a failed match reports group 0 and the one
    // capture.
    EXPECT_EQ(none->get_Groups()->get_Count(), 2);
}

TEST_F(ManagedRegexTest, OptionsAndUtf16Text)
{
    EXPECT_TRUE(New<Regex>(StringNew("^ABC$"), RegexOptions::IgnoreCase)->IsMatch(StringNew("abc")));
    // Without Multiline, "^" does not match after the line feed, so the "b" on the second line is
    // not found.
    EXPECT_FALSE(New<Regex>(StringNew("^b$"))->IsMatch(StringNew("a\nb")));
    EXPECT_TRUE(New<Regex>(StringNew("^b$"), RegexOptions::Multiline)->IsMatch(StringNew("a\nb")));
    EXPECT_TRUE(New<Regex>(StringNew("a.b"), RegexOptions::Singleline)->IsMatch(StringNew("a\nb")));
    // Positions count UTF-16 code units; a character beyond the BMP is two.
    Match* match = New<Regex>(StringNew("(\\w+)$"))->Match(StringNew("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(match->get_Success());
    // The emoji takes units 0 and 1 and the space unit 2, so the word begins at 3.
    EXPECT_EQ(match->get_Index(), 3);
    EXPECT_EQ(Text(match->get_Value()), "\xC3\xA9t\xC3\xA9");
    // Start position.
    EXPECT_EQ(New<Regex>(StringNew("a"))->Match(StringNew("aXa"), 1)->get_Index(), 2);
}

TEST_F(ManagedRegexTest, BadPatternsAndArgumentsRaise)
{
    EXPECT_THROW(New<Regex>(StringNew("(unclosed")), Ri2VarExceptionWrapper);
    EXPECT_THROW(New<Regex>(nullptr), Ri2VarExceptionWrapper);
    auto* regex = New<Regex>(StringNew("a"));
    EXPECT_THROW(regex->IsMatch(nullptr), Ri2VarExceptionWrapper);
    // Start 5 lies beyond a text of length 1.
    EXPECT_THROW(regex->Match(StringNew("a"), 5), Ri2VarExceptionWrapper);
}
