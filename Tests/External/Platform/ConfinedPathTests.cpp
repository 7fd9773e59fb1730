/*
 * Checks how a path taken from data is joined to a root folder and refused when it would leave it.
 * One table pairs roots and paths with the expected result, and one loop runs them all through
 * ConfinePath. A path that stays inside must come back normalised and leave the log empty, while a
 * refused one must give no value and exactly one error. The last test covers NormalizeInsideRoot,
 * which applies the rules for relative paths without logging.
 */
#include "External/Platform/ConfinedPath.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The path is a std::string so that a row can carry a NUL in its middle. The text kind decides
// whether percent escapes are decoded before the path is judged.
struct Case
{
    const char* root;
    std::string path;
    PathText text;
    const char* confined; // nullptr: refused
};

// A ".." is fine as long as something inside the root is left to drop: "a/x/../b" gives "a/b", but
// "a/../../secret" climbs once too often. Absolute paths pass only below the root, compared by
// whole folder names, so "/data/resources/a" is refused for "/data/res" despite the common prefix.
// Backslashes count as separators. With kUrl, "..%2fsecret" is judged as "../secret"; with kPlain
// the percent sign is an ordinary character.
const Case kCases[] = {
    // Harmless: normalised once, kept inside the root.
    {"/data/res", "a/b.png", PathText::kPlain, "/data/res/a/b.png"},
    {"/data/res", "a//b/./c", PathText::kPlain, "/data/res/a/b/c"},
    {"/data/res", "a\\b\\c.txt", PathText::kPlain, "/data/res/a/b/c.txt"},
    {"/data/res", "a/x/../b", PathText::kPlain, "/data/res/a/b"},
    {"/data/res", "a/b/..", PathText::kPlain, "/data/res/a"},
    {"/data/res/", "./a", PathText::kPlain, "/data/res/a"},
    {"/data/res", "", PathText::kPlain, "/data/res"},
    {"/data/res", "..a/b..", PathText::kPlain, "/data/res/..a/b.."},
    {"/data/res", "/data/res/a/../b", PathText::kPlain, "/data/res/b"},
    {"/data/res", "\\data\\res\\b", PathText::kPlain, "/data/res/b"},
    {"Res/Game", "a.png", PathText::kPlain, "Res/Game/a.png"},
    {"", "a/../b", PathText::kPlain, "b"},
    {"/", "/etc/hosts", PathText::kPlain, "/etc/hosts"},
    {"/cache", "a%20b/%41", PathText::kUrl, "/cache/a b/A"},
    {"/cache", "a%2", PathText::kPlain, "/cache/a%2"},
    {"/cache", "%2e%2e", PathText::kPlain, "/cache/%2e%2e"}, // a plain name, not an escape
    // Escaping: refused.
    {"/data/res", "../secret", PathText::kPlain, nullptr},
    {"/data/res", "a/../../secret", PathText::kPlain, nullptr},
    {"/data/res", "..", PathText::kPlain, nullptr},
    {"/data/res", "a/../..", PathText::kPlain, nullptr},
    {"/data/res", "..\\secret", PathText::kPlain, nullptr},
    {"/data/res", "a\\..\\..\\secret", PathText::kPlain, nullptr},
    {"/data/res", "./../secret", PathText::kPlain, nullptr},
    {"/data/res", "/etc/passwd", PathText::kPlain, nullptr},
    {"/data/res", "//etc/passwd", PathText::kPlain, nullptr},
    {"/data/res", "\\etc\\passwd", PathText::kPlain, nullptr},
    {"/data/res", "C:\\Windows", PathText::kPlain, nullptr},
    {"/data/res", "c:boot.ini", PathText::kPlain, nullptr},
    {"/data/res", "/data/resources/a", PathText::kPlain, nullptr},
    {"/data/res", "/data/res/../secret", PathText::kPlain, nullptr},
    {"Res/Game", "/Res/Game/a", PathText::kPlain, nullptr},
    {"/data/res", std::string("a\0/../../x", 10), PathText::kPlain, nullptr},
    {"/cache", "%2e%2e/secret", PathText::kUrl, nullptr},
    {"/cache", "a/%2E%2E/%2e%2e/secret", PathText::kUrl, nullptr},
    {"/cache", "..%2fsecret", PathText::kUrl, nullptr},
    {"/cache", "..%5csecret", PathText::kUrl, nullptr},
    {"/cache", "%2fetc%2fpasswd", PathText::kUrl, nullptr},
    {"/cache", "a%00b", PathText::kUrl, nullptr},
    {"", "../a", PathText::kPlain, nullptr},
};
} // namespace

TEST(ConfinedPathTest, PathsFromDataStayInsideTheirRoot)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.root) + " | " + c.path);
        // A fresh capture per row keeps the count to the records of this one call.
        LogCapture log;
        const std::optional<std::string> confined = ConfinePath(c.root, c.path, c.text);
        if (c.confined == nullptr)
        {
            // The streamed value is evaluated only when the expectation fails, that is, when there
            // is a path to show.
            EXPECT_FALSE(confined.has_value()) << *confined;
            // Asserted rather than expected, because the next lines index the first entry.
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
            EXPECT_NE(std::string::npos, log.Entries()[0].message.find("leads outside"));
        }
        else
        {
            // The fallback text turns an unexpected refusal into a readable mismatch.
            EXPECT_EQ(c.confined, confined.value_or("(refused)"));
            EXPECT_EQ(0u, log.Count());
        }
    }
}

TEST(ConfinedPathTest, TheRefusalNamesThePathAndTheRoot)
{
    LogCapture log;
    EXPECT_FALSE(ConfinePath("/data/res", "../x").has_value());
    // An empty root has no name to print, so the message speaks of "its folder" instead.
    EXPECT_FALSE(ConfinePath("", "/x").has_value());
    ASSERT_EQ(2u, log.Count());
    EXPECT_NE(std::string::npos,
              log.Entries()[0].message.find("The path \"../x\" leads outside \"/data/res\" and is refused."));
    EXPECT_NE(std::string::npos, log.Entries()[1].message.find("The path \"/x\" leads outside its folder and is refused."));
}

TEST(ConfinedPathTest, NormalizingAloneLogsNothing)
{
    LogCapture log;
    EXPECT_EQ("a/c", NormalizeInsideRoot("a/b/../c").value_or("(refused)"));
    // An empty result is a valid path, the root itself, and differs from a refusal, which has no
    // value at all.
    EXPECT_EQ("", NormalizeInsideRoot("./").value_or("(refused)"));
    EXPECT_FALSE(NormalizeInsideRoot("a/../../b").has_value());
    EXPECT_FALSE(NormalizeInsideRoot("/a").has_value());
    EXPECT_FALSE(NormalizeInsideRoot("%2e%2e/a", PathText::kUrl).has_value());
    EXPECT_EQ(0u, log.Count());
}
