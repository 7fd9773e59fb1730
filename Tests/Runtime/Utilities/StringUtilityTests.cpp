#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Utilities/URLForLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(StringUtilityTest, Comparisons)
{
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(0, StrICmp("MiXeD", "mixed"));
    EXPECT_GT(StrCmp("\xe9", "z"), 0) << "bytes compare unsigned";
    EXPECT_LT(StrCmp("ABC", "abc"), 0);
    EXPECT_EQ(0, StrCmp("same", "same"));

    EXPECT_TRUE(StartsWith("prefix.txt", "prefix"));
    EXPECT_FALSE(StartsWith("pre", "prefix"));
    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    EXPECT_FALSE(EndsWith("txt", 3, ".txt", 4)) << "suffix longer than the text";
    EXPECT_FALSE(EndsWith("file.TXT", 8, ".txt", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.TXT", 8, ".txt", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("a", 1, "ba", 2));
}

TEST(StringUtilityTest, NumberParsing)
{
    struct IntCase
    {
        const char* text;
        int32_t expected;
    };
    for (IntCase c : {IntCase{"42", 42}, IntCase{"  -17x", -17}, IntCase{"+8", 8}, IntCase{"abc", 0}, IntCase{"", 0},
                      IntCase{"-2147483648", INT32_MIN}})
        EXPECT_EQ(c.expected, StringToInt(c.text)) << c.text;
    EXPECT_EQ(18446744073709551615ull, StringToUInt64("18446744073709551615"));
    EXPECT_EQ(12u, StringToUInt64(" 12 apples"));

    struct FloatCase
    {
        const char* text;
        float expected;
        int consumed;
    };
    const FloatCase floats[] = {
        {"-12.5a", -12.5f, 5}, {"7.", 7.0f, 2}, {"+0.25", 0.25f, 5}, {"x", 0.0f, 0}, {"3e5", 3.0f, 1},
    };
    for (const FloatCase& c : floats)
    {
        int consumed = -1;
        EXPECT_EQ(c.expected, SimpleStringToFloat(c.text, &consumed)) << c.text;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
    EXPECT_EQ(1.5f, SimpleStringToFloat("1.5"));
}

TEST(StringUtilityTest, NumberAndHexFormatting)
{
    EXPECT_EQ("-5", IntToString(-5));
    EXPECT_EQ("4294967295", UnsignedIntToString(0xFFFFFFFFu));
    EXPECT_EQ("18446744073709551615", UInt64ToString(~0ull));

    const uint8_t bytes[] = {0x00, 0x9f, 0xAB, 0xff};
    EXPECT_EQ("009fabff", BytesToHexString(bytes, 4));
    uint8_t decoded[4] = {};
    HexStringToBytes("009FabFF", 4, decoded);
    EXPECT_EQ(0, std::memcmp(bytes, decoded, 4));

    LabeledString formatted = FormatToLabeledString("%s-%03d", "id", 7);
    EXPECT_EQ("id-007", formatted);
    EXPECT_EQ(kMemTempAlloc, formatted.label());
    EXPECT_EQ(10239u, FormatToLabeledString("%s", std::string(20000, 'x').c_str()).size());
}

TEST(StringUtilityTest, FormatBytesThresholds)
{
    struct Case
    {
        int64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {-1, "Unknown"},    {0, "0 B"},          {511, "511 B"},         {512, "0.5 KB"},         {1536, "1.5 KB"},
        {524288, "0.5 MB"}, {1572864, "1.5 MB"}, {536870912, "0.50 GB"}, {3221225472, "3.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatBytes(c.bytes)) << c.bytes;
}

TEST(StringUtilityTest, JoinTrimAndConcat)
{
    EXPECT_EQ("b", JoinWithSeparator("", "/", "b"));
    EXPECT_EQ("a", JoinWithSeparator("a", "/", ""));
    EXPECT_EQ("a/b", JoinWithSeparator("a", "/", "b"));
    EXPECT_EQ("ab", Concat("a", "b"));
    EXPECT_EQ("ab", Concat(std::string("a"), "b"));
    EXPECT_EQ(std::string("a\0b", 3), CStringConcatString("a", std::string("\0b", 2)));

    EXPECT_EQ("core", Trim("  \tcore\t ", " \t"));
    EXPECT_EQ("", Trim("   ", " "));
    EXPECT_EQ("a b", Trim("a b", " "));
}

TEST(StringUtilityTest, SplitWithPartLimits)
{
    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,,b,c", 2, {"a", ",b,c"}}, // the rest starts just after the separator that ended "a"
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", -3, {"a", "b", "c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {"a,b,c", 3, {"a", "b", "c"}},
        {",a,", 2, {"a"}}, // an empty final piece is not appended
        {"", 0, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> pieces;
        Split(c.text, ',', pieces, c.maxParts);
        EXPECT_EQ(c.expected, pieces) << c.text << " / " << c.maxParts;
    }
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), SplitAt("x;;y;z", 4, ';'));
    EXPECT_EQ(0u, WordsForBits(0));
    EXPECT_EQ(1u, WordsForBits(32));
    EXPECT_EQ(2u, WordsForBits(33));
}

TEST(StringUtilityTest, ClipboardText)
{
    SetClipboardText("copied");
    EXPECT_EQ("copied", GetClipboardText());
    SetClipboardText("");
    EXPECT_EQ("", GetClipboardText());
}

// ---- engine versions ----

TEST(EngineVersionTest, ParsesVersionTexts)
{
    struct Case
    {
        const char* text;
        EngineVersion expected;
    };
    const Case cases[] = {
        {"5.4.1f1", {5, 4, 1, kReleaseFinal, 1}},        {"5.4", {5, 4, 0, kReleaseFinal, 0}},
        {"5.4.1x3", {5, 4, 1, kReleaseExperimental, 0}}, {"2017.1.0B12", {2017, 1, 0, kReleaseBeta, 12}},
        {"5.4.1p", {5, 4, 1, kReleasePatch, 0}},         {"5.4.1a2", {5, 4, 1, kReleaseAlpha, 2}},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ParseVersion(c.text)) << c.text;
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ((EngineVersion{5, 4, 1, kReleaseFinal, 1}), GetCurrentEngineVersion());
}

TEST(EngineVersionTest, MalformedTextsAreLoggedAndKeepWhatWasRead)
{
    struct Case
    {
        const char* text;
        EngineVersion expected;
        const char* message;
    };
    const Case cases[] = {
        {"5,4", {5, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"5.x", {5, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"5.4.1q1",
         {5, 4, 1, 0, 0},
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"5.4.1f1z",
         {5, 4, 1, kReleaseFinal, 1},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got z"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.expected, ParseVersion(c.text)) << c.text;
        ASSERT_EQ(1u, log.Count()) << c.text;
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
    }
}

TEST(EngineVersionTest, CompareVersionsTellsOlder)
{
    EXPECT_TRUE(CompareVersions(ParseVersion("5.3.9f1"), ParseVersion("5.4.0a1")));
    EXPECT_FALSE(CompareVersions(ParseVersion("5.4.0a1"), ParseVersion("5.3.9f1")));
    EXPECT_TRUE(CompareVersions(ParseVersion("5.4.1b3"), ParseVersion("5.4.1f1")));
    EXPECT_FALSE(CompareVersions(ParseVersion("5.4.1f1"), ParseVersion("5.4.1f1")));
}

// ---- player preferences ----

namespace
{
class PreferenceStoreScope
{
public:
    PreferenceStoreScope() { SetPreferenceStore(&store); }
    ~PreferenceStoreScope() { SetPreferenceStore(nullptr); }
    MemoryPreferenceStore store;
};
} // namespace

TEST(PlayerPreferencesTest, StringsAndYesNoFlags)
{
    PreferenceStoreScope scope;
    EXPECT_EQ("", GetPrefString("missing"));
    SetPrefString("name", "value");
    EXPECT_EQ("value", GetPrefString("name"));

    SetPrefBool("flag", true);
    std::string stored;
    ASSERT_TRUE(scope.store.GetString("flag", stored));
    EXPECT_EQ("yes", stored);
    EXPECT_TRUE(GetPrefBool("flag", false));
    SetPrefBool("flag", false);
    EXPECT_FALSE(GetPrefBool("flag", true));

    EXPECT_TRUE(GetPrefBool("missing", true));
    SetPrefString("flag", "YES");
    EXPECT_TRUE(GetPrefBool("flag", true)) << "anything but yes or no gives the default";
    EXPECT_FALSE(GetPrefBool("flag", false));
}

TEST(PlayerPreferencesTest, InstalledStoreReplacesTheBuiltInOne)
{
    SetPrefString("shared", "built-in");
    {
        PreferenceStoreScope scope;
        EXPECT_EQ("", GetPrefString("shared"));
        SetPrefString("shared", "installed");
    }
    EXPECT_EQ("built-in", GetPrefString("shared"));
}

TEST(URLForLogTest, DropsUserInformationQueryAndFragmentAndKeepsTheRest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pass@example.test:8443/a/b.bundle?token=t&x=1#frag", "https://example.test:8443/a/b.bundle"},
        {"http://user@example.test/", "http://example.test/"},
        {"http://a:b@c@example.test/p", "http://example.test/p"},                 // the last '@' ends the user part
        {"http://example.test/mail@host/x?q", "http://example.test/mail@host/x"}, // '@' in the path stays
        {"http://user:pw@[::1]:80?only-query", "http://[::1]:80"},
        {"file:///tmp/data%20file.txt?v=2", "file:///tmp/data%20file.txt"},
        {"relative/path.txt?sig=abc", "relative/path.txt"},
        {"", ""},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(URLForLog(url), shown) << url;
}
