// The default sample's frame 60, drawn headless on Mesa, against the stored golden image:
// the sprite background, drawn by a SpriteRenderer, behind the scripted quad; with
// the novel, the overlay canvas's band darkens the bottom quarter over everything.

#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct Picture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPicture(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Image image;
    if (bytes.empty() || !DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, image))
        return false;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.clear();
    for (int32_t y = 0; y < image.height; ++y)
        picture.rgba.insert(picture.rgba.end(), image.GetRow(y), image.GetRow(y) + image.width * 4);
    return true;
}

// Equal when no more than 0.1 % of the pixels have a channel more than 2 apart.
bool MatchesGolden(const Picture& frame, const Picture& golden)
{
    if (frame.width != golden.width || frame.height != golden.height)
        return false;
    size_t beyond = 0;
    for (size_t p = 0; p < frame.rgba.size(); p += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(frame.rgba[p + c]) - int(golden.rgba[p + c])) > 2)
            {
                ++beyond;
                break;
            }
    const size_t pixels = frame.rgba.size() / 4;
    return beyond * 1000 <= pixels;
}

Picture Mirrored(const Picture& picture)
{
    Picture mirrored = picture;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            std::copy_n(&picture.rgba[(size_t(y) * picture.width + x) * 4], 4,
                        &mirrored.rgba[(size_t(y) * picture.width + (picture.width - 1 - x)) * 4]);
    return mirrored;
}
} // namespace

TEST(SampleGoldenFrame, Frame60MatchesTheGoldenImageAndAMirroredCopyDoesNot)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string shot = out / "frame.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "60", "--screenshot", shot, "--screenshot-frames",
                               "60", "--screen", "320x180@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        GTEST_SKIP() << "no OpenGL ES context here";

    Picture frame, golden;
    ASSERT_TRUE(ReadPicture(shot, frame)) << run.output;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", golden));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(Mirrored(frame), golden));
}

namespace
{
// Frame 60 of the sample written with the writer's flags, at 320 x 180; false
// (with the reason) when no frame was drawn.
::testing::AssertionResult SampleFrame60(const std::vector<std::string>& writerFlags, Picture& frame, bool& noContext)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), writerFlags);
    if (written.exitStatus != 0)
        return ::testing::AssertionFailure() << written.output;
    TemporaryFolder out;
    const std::string shot = out / "frame.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "60", "--screenshot", shot, "--screenshot-frames",
                               "60", "--screen", "320x180@1"});
    if (run.exitStatus != 0)
        return ::testing::AssertionFailure() << run.output;
    noContext = run.Printed("No OpenGL ES context");
    if (!noContext && !ReadPicture(shot, frame))
        return ::testing::AssertionFailure() << run.output;
    return ::testing::AssertionSuccess();
}
} // namespace

// The line of rich text over the quad: its own golden image, which the quad's
// frame without the text does not match.
TEST(SampleGoldenFrame, TextLineFrame60MatchesItsGoldenImage)
{
    Picture frame;
    bool noContext = false;
    ASSERT_TRUE(SampleFrame60({"--text"}, frame, noContext));
    if (noContext)
        GTEST_SKIP() << "no OpenGL ES context here";
    Picture golden, quadOnly;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-text-frame60.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", quadOnly));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(quadOnly, golden));
    EXPECT_FALSE(MatchesGolden(Mirrored(frame), golden));
}

// The novel's overlay canvas: a half-transparent black band over the bottom quarter,
// drawn after the camera (the text line's frame without it does not match).
TEST(SampleGoldenFrame, NovelFrame60ShowsTheOverlayCanvasBand)
{
    Picture frame;
    bool noContext = false;
    ASSERT_TRUE(SampleFrame60({"--text", "--novel"}, frame, noContext));
    if (noContext)
        GTEST_SKIP() << "no OpenGL ES context here";
    Picture golden, withoutBand;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-novel-frame60.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-text-frame60.png", withoutBand));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(withoutBand, golden));
}
