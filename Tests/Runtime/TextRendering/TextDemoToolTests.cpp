// roved-textdemo as a person runs it: a text in, its lines and cursors printed
// and the glyph atlas written as a PNG file, and clear refusals.

#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The command's exit status and what it printed on either stream.
int RunTextDemo(const std::string& arguments, std::string& output)
{
    // Callers may reuse one string, so text from an earlier run must not satisfy a later search.
    output.clear();
    // The arguments go through a shell, so single quotes keep a text with spaces in one argument.
    // popen reads standard output only, and 2>&1 adds the error stream to it.
    FILE* pipe = ::popen((std::string(ROVED_TEXT_DEMO_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t count = 0;
    // The pipe is drained to its end before pclose waits for the command; a long output could
    // otherwise leave the tool blocked on a full pipe.
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and yields -1, which equals none of the
    // statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TextDemoTool, PrintsLinesAndCursorsAndWritesTheAtlas)
{
    TemporaryFolder folder;
    std::string output;
    ASSERT_EQ(RunTextDemo("--size 20 --width 60 --atlas " + (folder / "atlas.png") + " 'aa aa 世界'", output), 0)
        << output;
    EXPECT_NE(output.find("line 0: first 0"), std::string::npos) << output;
    EXPECT_NE(output.find("line 1:"), std::string::npos) << output;
    EXPECT_NE(output.find("cursor 0 'a': (0, 0)"), std::string::npos) << output;
    EXPECT_NE(output.find("'(end)'"), std::string::npos) << output;

    std::ifstream file(folder / "atlas.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image atlas;
    ASSERT_TRUE(DecodeImageBytes(png.data(), png.size(), kTexFormatRGBA32, atlas));
    EXPECT_EQ(atlas.width, 256);
    // Glyphs were drawn into it.
    bool inked = false;
    // RGBA32 has four bytes per pixel, so x * 4 is the pixel's first channel. One value above 128
    // ends both loops.
    for (int32_t y = 0; y < atlas.height && !inked; ++y)
        for (int32_t x = 0; x < atlas.width && !inked; ++x)
            inked = atlas.GetRow(y)[x * 4] > 128;
    EXPECT_TRUE(inked);
}

TEST(TextDemoTool, RefusesWhatItCannotUse)
{
    TemporaryFolder folder;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the tool opens it.
    std::ofstream(folder / "notes.txt") << "not a font";
    struct Case
    {
        std::string arguments;
        int status;
        const char* message;
    };
    // A missing text gives status 2 and the usage, a request for help gives the same usage with 0,
    // and a bad option or font gives 1. The later cases pass the text x, so only the option can be
    // at fault.
    const Case cases[] = {
        {"", 2, "usage: roved-textdemo"},
        {"--help", 0, "usage: roved-textdemo"},
        {"--font " + (folder / "missing.ttf") + " x", 1, "cannot read the font file"},
        {"--font " + (folder / "notes.txt") + " x", 1, "is not a font file FreeType can open"},
        {"--size 0 x", 1, "--size must be 1..500"},
        {"--width -5 x", 1, "--width must not be negative"},
        {"--frobnicate x", 1, "unknown option --frobnicate"},
    };
    for (const Case& c : cases)
    {
        std::string output;
        EXPECT_EQ(RunTextDemo(c.arguments, output), c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << "\n" << output;
    }
}
} // namespace
