// roved-novel-text run as a user would: its rows for a Latin and a Japanese text,
// a line below the rectangle, the drawn reveal lengths and its usage errors.

#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Support/GoldenImage.h"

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
        "--size 30 --rect 300x120 \"Go <ruby=とうきょう>東京</ruby> <u>now</u><eventA=x>!</eventA>\\\\nnext\\\\nlast\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Lines 51 apart: 30 x (the message windows' line spacing 1.5 + 0.2), rounded up.
    EXPECT_NE(run.output.find("line 0 y -30 width "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 1 y -81 width "), std::string::npos);
    EXPECT_NE(run.output.find("line 2 y -132 width "), std::string::npos);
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

// Ruby stands on the top of its line: over a second line it must clear the
// descenders of the first. Drawn, the first line, the ruby and the second line
// are three bands of lit rows with dark rows between them.
TEST(NovelTextToolTest, RubyOverASecondLineStandsClearOfTheLineAbove)
{
    const TemporaryFolder folder;
    const std::string prefix = folder / "ruby";
    const ToolRun run = RunNovelTool("--size 40 --rect 400x160 --png " + prefix +
                                     " \"Typography\\\\n<ruby=ruby text>Second</ruby> line\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    GoldenPicture picture;
    ASSERT_TRUE(ReadGoldenPicture(prefix + "-all.png", picture));
    int bands = 0;
    bool inBand = false;
    for (int32_t y = 0; y < picture.height; ++y)
    {
        bool lit = false;
        for (int32_t x = 0; x < picture.width && !lit; ++x)
            lit = picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4] > 128;
        bands += lit && !inBand ? 1 : 0;
        inBand = lit;
    }
    EXPECT_EQ(bands, 3) << run.output;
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
