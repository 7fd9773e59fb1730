// roved-render-demo as a person runs it: each way of lighting the scene draws the
// frame of its golden picture, shadows only darken the frame without them, the
// statistics name every light's map, and wrong options are refused clearly.

#include "External/OpenGLES/EAGLContext.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Fixture that drives the tool through its command line only: a test passes options as text, then
// judges the exit status, the printed output and the picture files left in the test's folder.
// Tests that need pixels go through Draw, which runs the tool and reads the file back; the others
// call Run and search the output. No renderer call is made from the test code itself.
class RenderDemoToolTest : public testing::Test
{
protected:
    // The context made here is a probe whose result is only compared with null; the tool is
    // started later as a command of its own. The check sits in SetUp because GoogleTest does not
    // enter a test body once SetUp has skipped or failed fatally. It covers every test on this
    // fixture, even the one for --help and refusals.
    void SetUp() override
    {
        if (EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3) == nullptr)
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";
    }

    int Run(const std::string& arguments, std::string& output)
    {
        return RunToolCommand(ROVED_RENDER_DEMO_TOOL, arguments, output);
    }

    // Draws with the options into the named picture and decodes it.
    GoldenPicture Draw(const std::string& options, const std::string& name, const char* pictureOption = "--out")
    {
        std::string output;
        // The path becomes part of a single argument string without quotes, so keep names free of
        // spaces.
        const std::string path = m_Folder / name;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and Draw
        // must return a picture. After a failed run the caller still gets one, so callers that
        // index pixels compare sizes first.
        EXPECT_EQ(Run(options + " " + pictureOption + " " + path, output), 0) << options << "\n" << output;
        GoldenPicture picture;
        EXPECT_TRUE(ReadGoldenPicture(path, picture)) << name;
        return picture;
    }

    // GoogleTest builds a new fixture object for each test, so two tests can reuse a file name.
    // Within one test, drawing twice to the same name targets the same file.
    TemporaryFolder m_Folder;
};

struct GoldenCase
{
    const char* options;
    // Used twice: as the file name under ROVED_GOLDEN_DIR and as the name of the freshly drawn
    // file in the test's folder.
    const char* golden;
    // The option that receives the output path, and so decides which picture is compared: the
    // frame, its depth, its normals or its motion vectors.
    const char* pictureOption;
};

// ROVED_RENEW_GOLDENS=1 writes the frames as the new goldens instead.
void ExpectGolden(const GoldenPicture& frame, const std::string& drawnPath, const char* golden)
{
    const std::string goldenPath = std::string(ROVED_GOLDEN_DIR) + "/" + golden;
    if (std::getenv("ROVED_RENEW_GOLDENS") != nullptr)
    {
        // Only the variable's presence counts, so setting it to 0 renews as well. The drawn file
        // itself is copied, not the decoded frame, and the return skips the comparison.
        std::string output;
        ASSERT_EQ(RunToolCommand("cp", drawnPath + " " + goldenPath, output), 0) << output;
        return;
    }
    GoldenPicture expected;
    // ASSERT leaves only this function, so the caller's loop goes on and one unreadable golden
    // does not hide the results of later rows.
    ASSERT_TRUE(ReadGoldenPicture(goldenPath, expected)) << golden;
    EXPECT_TRUE(MatchesGolden(frame, expected)) << golden << ": " << GoldenPixelsApart(frame, expected)
                                                << " pixels apart";
}
} // namespace

// The goldens of every lighting: a suite of its own, which runs beside the other
// tests of the tool.
class RenderDemoGoldenTest : public RenderDemoToolTest
{
};

TEST_F(RenderDemoGoldenTest, EveryLightingOfTheSceneMatchesItsGolden)
{
    // Golden names must stay unique, since a repeated one would make two rows share a drawn file
    // and a reference. Some rows differ in one respect only: the five point lights are drawn
    // through three paths, and the plain directional light is written as depth and as depth
    // normals.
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
        {"--light directional --grab", "render-grab-pass.png", "--out"},
        {"--light directional", "render-depth.png", "--depth"},
        {"--light directional", "render-depth-normals.png", "--depth-normals"},
        {"--shadows off --light directional --point-lights 5", "render-point-lights.png", "--out"},
        {"--shadows off --light directional --point-lights 5 --path deferred", "render-deferred.png", "--out"},
        {"--shadows off --light directional --point-lights 5 --path legacy", "render-legacy.png", "--out"},
        {"--light directional --light point --path deferred", "render-deferred-shadows.png", "--out"},
        {"--light spot --point-lights 2 --path deferred --hdr", "render-deferred-hdr.png", "--out"},
        {"--light directional --path legacy", "render-legacy-depth-normals.png", "--depth-normals"},
        {"--light directional --point-lights 3 --path deferred", "render-motion-vectors.png", "--motion-vectors"},
    };
    for (const GoldenCase& c : cases)
    {
        const GoldenPicture frame = Draw(c.options, c.golden, c.pictureOption);
        // The path must be the one Draw has just written, because renewing copies that file.
        ExpectGolden(frame, m_Folder / c.golden, c.golden);
    }
}

// The deferred paths light the test scene (a directional light and five point
// lights, shadows off) as the forward path does, within 8 per channel in at least
// 98 % of the pixels.
TEST_F(RenderDemoToolTest, TheDeferredPathsAgreeWithTheForwardFrame)
{
    const std::string scene = "--shadows off --light directional --point-lights 5";
    const GoldenPicture forward = Draw(scene, "forward.png");
    for (const char* path : {"deferred", "legacy"})
    {
        const GoldenPicture frame = Draw(scene + " --path " + path, std::string(path) + ".png");
        // The loop below indexes both pictures with the same offset, so their sizes have to agree
        // first.
        ASSERT_EQ(frame.rgba.size(), forward.rgba.size());
        size_t close = 0;
        for (size_t i = 0; i < frame.rgba.size(); i += 4)
        {
            bool within = true;
            // Alpha is left out. The casts to int keep the difference signed before abs: 100
            // against 108 is within the limit, 100 against 109 is not, and one channel beyond it
            // rules out the whole pixel.
            for (size_t c = 0; c < 3; ++c)
                within &= std::abs(int(frame.rgba[i + c]) - int(forward.rgba[i + c])) <= 8;
            close += within ? 1 : 0;
        }
        // Four bytes make a pixel, so a 100x100 frame has 40000 bytes and needs 9800 close pixels.
        // Two empty pictures would give 0/0, which is NaN and fails the comparison.
        EXPECT_GE(double(close) / double(forward.rgba.size() / 4), 0.98) << path;
    }
}

// The G-buffer as a person sees it: albedo, specular (none), normals, light; the
// background stays cleared in every target.
TEST_F(RenderDemoToolTest, TheGBufferTargetsAreWritten)
{
    std::string output;
    // Here the option takes a folder, and the tool picks the names gbuffer0.png to gbuffer3.png
    // itself.
    ASSERT_EQ(Run("--light directional --path deferred --gbuffer " + m_Folder.Path(), output), 0) << output;
    for (int i = 0; i < 4; ++i)
    {
        GoldenPicture target;
        ASSERT_TRUE(ReadGoldenPicture(m_Folder / ("gbuffer" + std::to_string(i) + ".png"), target)) << i;
        // The top-left corner (rows run bottom up) is background, cleared to zero.
        const size_t corner = size_t(target.width) * size_t(target.height - 1) * 4;
        // The offset is the first pixel of the last stored row: in a 4x3 picture, 4 * 2 * 4 = 32.
        // Alpha is not part of the sum, so its cleared value is not tested.
        EXPECT_EQ(target.rgba[corner] + target.rgba[corner + 1] + target.rgba[corner + 2], 0) << i;
    }
    GoldenPicture albedo;
    ASSERT_TRUE(ReadGoldenPicture(m_Folder / "gbuffer0.png", albedo));
    size_t covered = 0;
    // The sum is compared with zero before the conditional picks 1 or 0, so a pixel counts once if
    // any colour channel is set.
    for (size_t i = 0; i < albedo.rgba.size(); i += 4)
        covered += albedo.rgba[i] + albedo.rgba[i + 1] + albedo.rgba[i + 2] > 0 ? 1 : 0;
    EXPECT_GT(covered, albedo.rgba.size() / 4 / 2); // the ground and the objects
    // The same option without the deferred path must fail and say why; any nonzero status will do.
    EXPECT_NE(Run("--gbuffer " + m_Folder.Path(), output), 0);
    EXPECT_NE(output.find("--gbuffer needs --path deferred"), std::string::npos) << output;
}

// The filtered cubemap's levels get blurrier: the bright patch spreads until the
// faces are even.
TEST_F(RenderDemoToolTest, TheCubemapFilterWritesEveryGlossyLevel)
{
    std::string output;
    ASSERT_EQ(Run("--cubemap-filter " + m_Folder.Path(), output), 0) << output;
    // Larger than any possible spread, which is at most 3 * 255 = 765, so the first level passes
    // and only sets the mark for the next.
    double previousSpread = 1e9;
    for (int level = 1; level <= 6; ++level)
    {
        GoldenPicture strip;
        ASSERT_TRUE(ReadGoldenPicture(m_Folder / ("cubemap-level" + std::to_string(level) + ".png"), strip)) << level;
        // Six square faces lie side by side, and each level halves their edge: level 1 is 192x32,
        // level 6 is 6x1.
        EXPECT_EQ(strip.width, 6 * (64 >> level)) << level;
        EXPECT_EQ(strip.height, 64 >> level) << level;
        // The spread between the brightest and darkest pixel of the first face.
        int lowest = 255 * 3, highest = 0;
        // Both loops stop at the height, which is also the width of one face, so x never reaches
        // the second face.
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.height; ++x)
            {
                // Rows are as long as the whole strip, not one face: at level 1, x = 3 and y = 2
                // give (2 * 192 + 3) * 4 = 1548.
                const size_t at = (size_t(y) * size_t(strip.width) + size_t(x)) * 4;
                const int sum = strip.rgba[at] + strip.rgba[at + 1] + strip.rgba[at + 2];
                lowest = std::min(lowest, sum);
                highest = std::max(highest, sum);
            }
        // Each level is held against the one before it, with one step of slack in the summed
        // channels. At level 6 the face is a single pixel, so its spread is 0.
        EXPECT_LE(double(highest - lowest), previousSpread + 1.0) << level;
        previousSpread = highest - lowest;
    }
}

TEST_F(RenderDemoToolTest, ShadowsOnlyDarkenTheFrameWithoutThem)
{
    for (const char* light : {"directional", "spot", "point"})
    {
        const std::string options = std::string("--light ") + light;
        // Drawn once per light and shared by both shadow modes, so that shadows are the only
        // option that differs.
        const GoldenPicture off = Draw(options + " --shadows off", std::string(light) + "-off.png");
        for (const char* mode : {"hard", "soft"})
        {
            const GoldenPicture on = Draw(options + " --shadows " + mode, std::string(light) + "-" + mode + ".png");
            ASSERT_EQ(on.rgba.size(), off.rgba.size());
            size_t darker = 0, lighter = 0;
            for (size_t i = 0; i < on.rgba.size(); i += 4)
            {
                // Both flags can be set for one pixel, so a change of hue that lowers red but
                // raises blue still counts as lighter.
                bool isDarker = false, isLighter = false;
                for (size_t c = 0; c < 3; ++c)
                {
                    isDarker |= on.rgba[i + c] < off.rgba[i + c];
                    isLighter |= on.rgba[i + c] > off.rgba[i + c];
                }
                darker += isDarker ? 1 : 0;
                lighter += isLighter ? 1 : 0;
            }
            // No tolerance: a single channel one step brighter in a single pixel fails.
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
    // Lights are numbered in the order of the options. The newline in the expected text pins the
    // end of the line, so nothing may follow the caster count.
    EXPECT_NE(output.find("light 0 directional: shadow map 2048x2048 format 3, 4 cascades, 6 casters\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("light 1 spot: shadow map 2048x2048 format 3, 1 cascade, 6 casters\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("light 2 point: shadow map 1024x1024 format 14, 1 cascade, 6 casters\n"), std::string::npos)
        << output;
    // With shadows off the cascade count must have no effect on the report: the light is still
    // listed, but without a map.
    ASSERT_EQ(Run("--light spot --shadows off --cascades 2 --stats", output), 0) << output;
    EXPECT_NE(output.find("light 0 spot: no shadow map\n"), std::string::npos) << output;
    // No --light is given, so this also pins the default of one directional light. Two cascades
    // take a map half as high as the four above.
    ASSERT_EQ(Run("--cascades 2 --stats", output), 0) << output;
    EXPECT_NE(output.find("light 0 directional: shadow map 2048x1024 format 3, 2 cascades"), std::string::npos)
        << output;
}

TEST_F(RenderDemoToolTest, HelpAndRefusals)
{
    std::string output;
    ASSERT_EQ(Run("--help", output), 0);
    for (const char* option : {"--light", "--shadows", "--cascades", "--projection", "--out", "--depth",
                               "--depth-normals", "--command-buffer", "--halo", "--flare", "--stats", "--path",
                               "--point-lights", "--hdr", "--motion-vectors", "--gbuffer", "--cubemap-filter"})
        EXPECT_NE(output.find(option), std::string::npos) << option;
    struct Refusal
    {
        const char* arguments;
        // The exact exit status: 1 for a known option with a bad or absent value, 2 for an option
        // the tool does not know.
        int status;
        const char* message;
    };
    // Numeric rows use values just outside what is accepted, such as 9 where 6 is the most, or 3
    // between the allowed 2 and 4. The bare --out comes last on its line, so there is no word left
    // to take as its value.
    const Refusal refusals[] = {
        {"--light sun", 1, "--light is directional, spot or point, not sun"},
        {"--shadows blurry", 1, "--shadows is hard, soft or off, not blurry"},
        {"--cascades 3", 1, "--cascades is 1, 2 or 4, not 3"},
        {"--projection tight", 1, "--projection is close or stable, not tight"},
        {"--path sideways", 1, "--path is forward, deferred or legacy, not sideways"},
        {"--point-lights 9", 1, "--point-lights is 0 to 6, not 9"},
        {"--size 10x10", 1, "--size is WxH, each 16-4096"},
        {"--out", 1, "--out needs a value"},
        {"--frobnicate", 2, "unknown option --frobnicate"},
    };
    for (const Refusal& r : refusals)
    {
        EXPECT_EQ(Run(r.arguments, output), r.status) << r.arguments;
        // The message is searched for within the output, so the tool may print other text around
        // it.
        EXPECT_NE(output.find(r.message), std::string::npos) << r.arguments << ": " << output;
    }
}
