// roved-novel-text run as a user would: its rows for a Latin and a Japanese text,
// a line below the rectangle, the drawn reveal lengths and its usage errors.

#include "Tests/Game/ADV/AdvTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace AdvTests;

namespace
{
ToolRun RunNovelTool(const std::string& arguments)
{
    return RunProgram(ROVED_NOVEL_TEXT_TOOL, arguments);
}

TEST(NovelTextToolTest, PrintsLinesCharactersRubyStrokesAndClickAreas)
{
    const ToolRun run = RunNovelTool(
        "--size 30 --rect 300x80 \"Go <ruby=とうきょう>東京</ruby> <u>now</u><eventA=x>!</eventA>\\\\nnext\\\\nlast\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("line 0 y -30 width "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 1 y -66 width "), std::string::npos);
    EXPECT_NE(run.output.find("line 2 y -102 width "), std::string::npos);
    EXPECT_NE(run.output.find(" over\n"), std::string::npos) << "the third line lies below the rectangle";
    EXPECT_NE(run.output.find("char 3 '東' x "), std::string::npos);
    EXPECT_NE(run.output.find("ruby 0 \"とうきょう\" over 3..4"), std::string::npos);
    EXPECT_NE(run.output.find("stroke 0 underline chars 6..8"), std::string::npos);
    EXPECT_NE(run.output.find("click 0 type 1 arg \"x\" rects ("), std::string::npos);
}

TEST(NovelTextToolTest, DrawsOnePictureForEachRevealLength)
{
    // A folder of its own: a fixed name is shared with every other run of this
    // test on the machine, whose clean-up removes the pictures under this one.
    const TemporaryFolder folder;
    const std::string prefix = folder / "welcome";
    const ToolRun run = RunNovelTool("--size 24 --rect 200x60 --reveal 0,3,all --png " + prefix + " \"Hello there\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("reveal 3: 3 of 11 characters"), std::string::npos) << run.output;
    for (const char* length : {"0", "3", "all"})
        EXPECT_GT(std::filesystem::file_size(prefix + "-" + length + ".png"), 100u) << length;
}

TEST(NovelTextToolTest, RefusesWhatItCannotUse)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--rect 100x50 \"a\"", "--size, --rect and a text are needed"},
        {"--size 0 --rect 100x50 \"a\"", "--size takes"},
        {"--size 20 --rect 100 \"a\"", "--rect takes WxH"},
        {"--size 20 --rect 100x50 --reveal 1,x \"a\"", "--reveal takes"},
        {"--size 20 --rect 100x50 --font /nonexistent.ttf \"a\"", "cannot read the font"},
    };
    for (auto [arguments, message] : cases)
    {
        const ToolRun run = RunNovelTool(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_NE(run.output.find(message), std::string::npos) << arguments << "\n" << run.output;
    }
    const ToolRun help = RunNovelTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: roved-novel-text"), std::string::npos);
}
} // namespace
