/*
 * Checks the registry that gives each shader keyword text an index below 128, and the sets that
 * hold such indices as bits. Parsing a text looks its words up in the registry, and printing turns
 * the bits back into names. The registry is shared by the whole process, so tests that fill it do
 * so inside a FreshKeywordRegistry.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
ShaderKeywordSet SetOf(std::initializer_list<int32_t> indices)
{
    ShaderKeywordSet set;
    for (int32_t index : indices)
        set.Enable(index);
    return set;
}

// The registry as start-up leaves it, for tests that fill it.
struct FreshKeywordRegistry
{
    FreshKeywordRegistry()
    {
        ShaderKeyword::CleanupKeywordMap();
        ShaderKeyword::InitializeKeywordMap();
    }
    // Start-up state is restored here as well, so keywords made by one test take no places from
    // the next.
    ~FreshKeywordRegistry()
    {
        ShaderKeyword::CleanupKeywordMap();
        ShaderKeyword::InitializeKeywordMap();
        // Messages logged once are remembered by the process; forgetting them lets a later test
        // see the same message again.
        ClearLogMessageOnceSet();
    }
};
} // namespace

TEST(ShaderKeywords, BuiltinIndicesAreFixedAndNewTextsFollowThem)
{
    FreshKeywordRegistry registry;
    EXPECT_EQ(ShaderKeyword::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeyword::Create("SHADOWS_DEPTH"), kKeywordShadowsDepth);
    EXPECT_EQ(ShaderKeyword::Create("ETC1_EXTERNAL_ALPHA"), 28);
    // Built-in texts fill 0 to 28, so the first new text gets 29, and it keeps that index when
    // created again.
    EXPECT_EQ(ShaderKeyword::Create("MY_FEATURE"), 29);
    EXPECT_EQ(ShaderKeyword::Create("MY_FEATURE"), 29);
    EXPECT_STREQ(ShaderKeyword::GetName(29), "MY_FEATURE");
    EXPECT_STREQ(ShaderKeyword::GetName(127), "");
}

TEST(ShaderKeywords, ParseAndPrintTexts)
{
    struct Case
    {
        const char* text;
        ShaderKeywordSet expected;
        const char* printed;
    };
    // Past about 2 KB the tokens are copied to the heap instead of the stack.
    std::string longText(2100, ' ');
    longText.append("SPOT          FOG_EXP2");
    // Names print in byte order of their texts, neither by index nor as typed: FOG_EXP2 (19) comes
    // before SPOT (0), and LIGHTMAP_ON before _EMISSION because L sorts below the underscore. Runs
    // of spaces count as one separator.
    const Case cases[] = {
        {" FOG_EXP2  SPOT ", SetOf({19, 0}), "FOG_EXP2 SPOT"},
        {longText.c_str(), SetOf({19, 0}), "FOG_EXP2 SPOT"},
        {"_EMISSION LIGHTMAP_ON", SetOf({20, 12}), "LIGHTMAP_ON _EMISSION"},
        {"", ShaderKeywordSet(), ""},
        {"   ", ShaderKeywordSet(), ""},
    };
    for (const Case& c : cases)
    {
        const ShaderKeywordSet set = ShaderKeywordSet::Parse(c.text);
        EXPECT_TRUE(set == c.expected) << c.text;
        EXPECT_EQ(set.ToString(), c.printed) << c.text;
    }
}

TEST(ShaderKeywords, CountCoversBothWords)
{
    // 63 and 64 lie on either side of the border between the two words.
    EXPECT_EQ(SetOf({0, 63, 64, 127}).Count(), 4);
    EXPECT_TRUE((SetOf({1}) | SetOf({70})) == SetOf({1, 70}));
}

TEST(ShaderKeywords, PastTheLimitNewTextsShareTheLastIndexAndLogOnce)
{
    FreshKeywordRegistry registry;
    // Starts behind the built-in texts and fills 29 to 127 with KW_1029 to KW_1127.
    for (int i = ShaderKeyword::GetRegisteredCount(); i < kMaxShaderKeywords; ++i)
        ShaderKeyword::Create(("KW_" + std::to_string(1000 + i)).c_str());
    ASSERT_EQ(ShaderKeyword::GetRegisteredCount(), kMaxShaderKeywords);

    LogCapture log;
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    ASSERT_EQ(log.CountContaining("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be "
                                  "ignored."),
              1u);
    const std::string& message = log.Entries()[0].message;
    // SPOT has index 0, yet the list starts with DIRECTIONAL, so the message does not list
    // keywords by index.
    EXPECT_NE(message.find("Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE"), std::string::npos);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), kMaxShaderKeywords);
}

TEST(ShaderKeywords, JoinStringsSeparatesAfterTheFirstText)
{
    // The old content shows that the output is replaced, not appended to, even when there is
    // nothing to join.
    std::string text = "stale";
    JoinStrings({"A", "B", "C"}, text);
    EXPECT_EQ(text, "A B C");
    JoinStrings({}, text);
    EXPECT_EQ(text, "");
}
