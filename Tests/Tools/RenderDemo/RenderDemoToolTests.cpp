// roved-render-demo as a person runs it: each way of lighting the scene draws the
// frame of its golden picture, shadows only darken the frame without them, the
// statistics name every light's map, and wrong options are refused clearly.

#include "External/OpenGLES/EAGLContext.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class RenderDemoToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3) == nullptr)
            GTEST_SKIP() << "no OpenGL ES 3 context here";
    }

    int Run(const std::string& arguments, std::string& output)
    {
        return RunToolCommand(ROVED_RENDER_DEMO_TOOL, arguments, output);
    }

    // Draws with the options into the named picture and decodes it.
    GoldenPicture Draw(const std::string& options, const std::string& name, const char* pictureOption = "--out")
    {
        std::string output;
        const std::string path = m_Folder / name;
        EXPECT_EQ(Run(options + " " + pictureOption + " " + path, output), 0) << options << "\n" << output;
        GoldenPicture picture;
        EXPECT_TRUE(ReadGoldenPicture(path, picture)) << name;
        return picture;
    }

    TemporaryFolder m_Folder;
};

struct GoldenCase
{
    const char* options;
    const char* golden;
    const char* pictureOption;
};

// ROVED_RENEW_GOLDENS=1 writes the frames as the new goldens instead.
void ExpectGolden(const GoldenPicture& frame, const std::string& drawnPath, const char* golden)
{
    const std::string goldenPath = std::string(ROVED_GOLDEN_DIR) + "/" + golden;
    if (std::getenv("ROVED_RENEW_GOLDENS") != nullptr)
    {
        std::string output;
        ASSERT_EQ(RunToolCommand("cp", drawnPath + " " + goldenPath, output), 0) << output;
        return;
    }
    GoldenPicture expected;
    ASSERT_TRUE(ReadGoldenPicture(goldenPath, expected)) << golden;
    EXPECT_TRUE(MatchesGolden(frame, expected)) << golden << ": " << GoldenPixelsApart(frame, expected)
                                                << " pixels apart";
}
} // namespace

TEST_F(RenderDemoToolTest, EveryLightingOfTheSceneMatchesItsGolden)
{
    const GoldenCase cases[] = {
        {"--light directional --shadows soft", "render-directional-soft.png", "--out"},
        {"--light directional --shadows hard --cascades 2 --projection close", "render-directional-hard-close.png",
         "--out"},
        {"--light directional --shadows off", "render-directional-off.png", "--out"},
        {"--light spot --shadows soft", "render-spot-soft.png", "--out"},
        {"--light point --shadows hard", "render-point-hard.png", "--out"},
        {"--light directional --light spot --light point --cascades 1", "render-three-lights.png", "--out"},
        {"--light directional --command-buffer", "render-command-buffer.png", "--out"},
        {"--light point --light spot --halo", "render-halos.png", "--out"},
        {"--light point --light directional --flare", "render-flare.png", "--out"},
        {"--light directional", "render-depth.png", "--depth"},
        {"--light directional", "render-depth-normals.png", "--depth-normals"},
    };
    for (const GoldenCase& c : cases)
    {
        const GoldenPicture frame = Draw(c.options, c.golden, c.pictureOption);
        ExpectGolden(frame, m_Folder / c.golden, c.golden);
    }
}

TEST_F(RenderDemoToolTest, ShadowsOnlyDarkenTheFrameWithoutThem)
{
    for (const char* light : {"directional", "spot", "point"})
    {
        const std::string options = std::string("--light ") + light;
        const GoldenPicture off = Draw(options + " --shadows off", std::string(light) + "-off.png");
        for (const char* mode : {"hard", "soft"})
        {
            const GoldenPicture on = Draw(options + " --shadows " + mode, std::string(light) + "-" + mode + ".png");
            ASSERT_EQ(on.rgba.size(), off.rgba.size());
            size_t darker = 0, lighter = 0;
            for (size_t i = 0; i < on.rgba.size(); i += 4)
            {
                bool isDarker = false, isLighter = false;
                for (size_t c = 0; c < 3; ++c)
                {
                    isDarker |= on.rgba[i + c] < off.rgba[i + c];
                    isLighter |= on.rgba[i + c] > off.rgba[i + c];
                }
                darker += isDarker ? 1 : 0;
                lighter += isLighter ? 1 : 0;
            }
            EXPECT_EQ(lighter, 0u) << light << " " << mode;
            // A visible shadow, not a rounding difference.
            EXPECT_GT(darker, 2000u) << light << " " << mode;
        }
    }
}

TEST_F(RenderDemoToolTest, StatisticsNameEveryLightsShadowMap)
{
    std::string output;
    ASSERT_EQ(Run("--light directional --light spot --light point --stats", output), 0) << output;
    EXPECT_NE(output.find("light 0 directional: shadow map 2048x2048 format 1, 4 cascades, 6 casters\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("light 1 spot: shadow map 2048x2048 format 1, 1 cascade, 6 casters\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("light 2 point: shadow map 1024x1024 format 14, 1 cascade, 6 casters\n"), std::string::npos)
        << output;
    ASSERT_EQ(Run("--light spot --shadows off --cascades 2 --stats", output), 0) << output;
    EXPECT_NE(output.find("light 0 spot: no shadow map\n"), std::string::npos) << output;
    ASSERT_EQ(Run("--cascades 2 --stats", output), 0) << output;
    EXPECT_NE(output.find("light 0 directional: shadow map 2048x1024 format 1, 2 cascades"), std::string::npos)
        << output;
}

TEST_F(RenderDemoToolTest, HelpAndRefusals)
{
    std::string output;
    ASSERT_EQ(Run("--help", output), 0);
    for (const char* option : {"--light", "--shadows", "--cascades", "--projection", "--out", "--depth",
                               "--depth-normals", "--command-buffer", "--halo", "--flare", "--stats"})
        EXPECT_NE(output.find(option), std::string::npos) << option;
    struct Refusal
    {
        const char* arguments;
        int status;
        const char* message;
    };
    const Refusal refusals[] = {
        {"--light sun", 1, "--light is directional, spot or point, not sun"},
        {"--shadows blurry", 1, "--shadows is hard, soft or off, not blurry"},
        {"--cascades 3", 1, "--cascades is 1, 2 or 4, not 3"},
        {"--projection tight", 1, "--projection is close or stable, not tight"},
        {"--size 10x10", 1, "--size is WxH, each 16-4096"},
        {"--out", 1, "--out needs a value"},
        {"--frobnicate", 2, "unknown option --frobnicate"},
    };
    for (const Refusal& r : refusals)
    {
        EXPECT_EQ(Run(r.arguments, output), r.status) << r.arguments;
        EXPECT_NE(output.find(r.message), std::string::npos) << r.arguments << ": " << output;
    }
}
