/*
 * Runs the path helpers over small tables of literal inputs and expected results, one loop per
 * helper. The tests touch no files: they compare strings only, and a failing row streams its input
 * into the message. Many rows are edge cases, such as empty strings, repeated slashes and a slash
 * at either end.
 */
#include "Runtime/Files/PathUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct TwoPathCase
{
    const char* a;
    const char* b;
    const char* expected;
};

struct OnePathCase
{
    const char* path;
    const char* expected;
};
} // namespace

TEST(PathUtilityTest, JoinPathPutsExactlyOneSlashBetweenNonEmptyParts)
{
    const TwoPathCase cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},   {"", "b", "b"},
        {"a", "", "a"},      {"", "", ""},      {"/", "/x", "/x"},  {"a//", "b", "a//b"}, // only the joint is looked at
    };
    for (const TwoPathCase& c : cases)
        EXPECT_EQ(c.expected, JoinPath(c.a, c.b)) << c.a << " + " << c.b;
}

TEST(PathUtilityTest, ExtensionsAreTakenFromTheLastComponentOnly)
{
    // The dot counts only behind the last slash, so dir.d/file has no extension, while the leading
    // dot of .hidden does start one.
    const OnePathCase extensions[] = {
        {"x.tar.gz", "gz"}, {"name.", ""}, {"dir.d/file", ""}, {"file", ""}, {"a/b.txt", "txt"}, {".hidden", "hidden"},
    };
    for (const OnePathCase& c : extensions)
        EXPECT_EQ(c.expected, GetPathExtension(c.path)) << c.path;

    // Only the last extension goes. A path ending in a slash has an empty last component, so the
    // dot in dir.d/ stays.
    const OnePathCase removed[] = {
        {"dir.d/file", "dir.d/file"}, {"a/b.txt", "a/b"}, {"x.tar.gz", "x.tar"}, {"file", "file"}, {"dir.d/", "dir.d/"},
    };
    for (const OnePathCase& c : removed)
        EXPECT_EQ(c.expected, RemovePathExtension(c.path)) << c.path;

    EXPECT_EQ("a/b.bak", AppendPathExtension("a/b", "bak"));
    EXPECT_EQ("a/b", AppendPathExtension("a/b", ""));
}

TEST(PathUtilityTest, ComponentsSplitAtSlashes)
{
    // A trailing slash is not an empty component here: a/b/ loses b and gives a. The root slash is
    // kept as the parent of /abc, but slashes alone give an empty string.
    const OnePathCase parents[] = {
        {"a/b/", "a"}, {"a//b", "a"}, {"/abc", "/"}, {"abc", ""}, {"///", ""}, {"/a/b/c", "/a/b"}, {"//x", "/"},
    };
    for (const OnePathCase& c : parents)
        EXPECT_EQ(c.expected, RemoveLastPathComponent(c.path)) << c.path;

    // Unlike the removal above, a trailing slash does leave an empty last component.
    const OnePathCase last[] = {{"a/b/c", "c"}, {"name", "name"}, {"a/", ""}};
    for (const OnePathCase& c : last)
        EXPECT_EQ(c.expected, GetLastPathComponent(c.path)) << c.path;

    const OnePathCase first[] = {{"a/b/c", "b/c"}, {"name", ""}, {"/x", "x"}};
    for (const OnePathCase& c : first)
        EXPECT_EQ(c.expected, RemoveFirstPathComponent(c.path)) << c.path;

    // The slash goes only if something other than another slash follows it.
    const OnePathCase stripped[] = {{"/x", "x"}, {"//x", "//x"}, {"/", "/"}, {"x", "x"}, {"", ""}};
    for (const OnePathCase& c : stripped)
        EXPECT_EQ(c.expected, StripLeadingSlash(c.path)) << c.path;

    std::string windows = "a\\b\\c";
    ConvertBackslashesToSlashes(windows);
    EXPECT_EQ("a/b/c", windows);
}

TEST(PathUtilityTest, SkipPathPrefixMatchesAtTheStartOrAnywhere)
{
    struct Case
    {
        const char* path;
        // False lets the prefix match anywhere; the text before it is then dropped too.
        bool atStart;
        const char* expected;
    };
    const Case cases[] = {
        {"archive:/CAB-1/file", true, "CAB-1/file"},
        {"x/archive:/CAB-1/file", true, "x/archive:/CAB-1/file"}, // not at the start: unchanged
        {"x/archive:/CAB-1/file", false, "CAB-1/file"},
        {"no prefix here", false, "no prefix here"},
        {"archive://///deep", true, "deep"},
        {"/lead", true, "lead"}, // slashes are skipped even without the prefix
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, SkipPathPrefix(c.path, "archive:", strlen("archive:"), c.atStart)) << c.path;
}
