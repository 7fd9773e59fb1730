// material-demo as a person runs it: a PNG of their own in, the tinted frame out
// as a PNG file, and clear refusals of what it cannot use.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int RunMaterialDemo(const std::string& arguments, std::string& output)
{
    // The tool's path comes in as a build-time macro. The return value is the tool's exit status,
    // and its messages land in output.
    return RunToolCommand(ROVED_MATERIAL_DEMO_TOOL, arguments, output);
}

// Asks whether a context can be made here, so that tests which need drawing can step aside instead
// of failing.
bool HasGLESContext()
{
    return EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3) != nullptr;
}
} // namespace

TEST(MaterialDemoTool, WritesTheInputTimesTheColourAsAPngFile)
{
    if (!HasGLESContext())
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";
    TemporaryFolder folder;
    // Four texels of distinct colours, written as the user's PNG file.
    Image input(2, 2, kTexFormatRGBA32);
    const uint8_t texels[4][4] = {{200, 40, 0, 255}, {0, 200, 40, 255}, {40, 0, 200, 255}, {255, 255, 255, 255}};
    for (int32_t i = 0; i < 4; ++i)
        std::copy(texels[i], texels[i] + 4, input.GetRow(i / 2) + (i % 2) * 4);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToPNG(input, png));
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the tool opens it.
    std::ofstream(folder / "in.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    std::string output;
    ASSERT_EQ(
        RunMaterialDemo("--input " + (folder / "in.png") + " --colour 255,128,64 " + (folder / "out.png"), output), 0)
        << output;
    EXPECT_NE(output.find("wrote"), std::string::npos) << output;

    std::ifstream file(folder / "out.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Image written;
    ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, written));
    ASSERT_EQ(written.width, 2);
    ASSERT_EQ(written.height, 2);
    // The command line gives three components, so the tool has to take alpha as fully opaque.
    const float tint[4] = {1.0f, 128 / 255.0f, 64 / 255.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 4; ++c)
        {
            // Rounds to the nearest step: green 200 under a tint of 128 is 200 * 128 / 255 =
            // 100.4, so 100 is expected. One step of slack allows for rounding in the drawing.
            const int expected = int(texels[i][c] * tint[c] + 0.5f);
            EXPECT_LE(std::abs(written.GetRow(i / 2)[(i % 2) * 4 + c] - expected), 1)
                << "texel " << i << " channel " << c;
        }
}

TEST(MaterialDemoTool, RefusesWhatItCannotUseWithAReason)
{
    TemporaryFolder folder;
    std::ofstream(folder / "notes.txt") << "not a picture";
    struct Case
    {
        std::string arguments;
        int status;
        const char* said;
        bool needsContext;
    };
    // Bad values and unusable files end with status 1, an option the tool does not know with 2.
    // The last column marks the cases that are left out where no context can be made.
    const Case cases[] = {
        {"--colour 300,0,0", 1, "--colour is R,G,B or R,G,B,A, each 0-255", false},
        {"--size 0x4", 1, "--size is WxH, each 1-8192", false},
        {"--frobnicate", 2, "unknown option", false},
        {"--input " + (folder / "missing.png"), 1, "cannot read", false},
        {"--input " + (folder / "notes.txt") + " " + (folder / "out.png"), 1, "neither a PNG nor a JPEG", true},
        {(folder / "no-such-folder") + "/out.png", 1, "cannot write", true},
    };
    const bool hasContext = HasGLESContext();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // Passes over the single case rather than the whole test, so the argument errors are
        // checked on machines without GLES too.
        if (c.needsContext && !hasContext)
            continue;
        std::string output;
        EXPECT_EQ(RunMaterialDemo(c.arguments, output), c.status);
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
    // The run on notes.txt named this file as its output. A refused input must not leave a file
    // behind.
    EXPECT_FALSE(std::ifstream(folder / "out.png").good());

    std::string usage;
    EXPECT_EQ(RunMaterialDemo("--help", usage), 0);
    // Searching backwards from position 0 can match nowhere but at the very start, which makes
    // this a starts-with check.
    EXPECT_EQ(usage.rfind("Usage: material-demo", 0), 0u) << usage;
}
