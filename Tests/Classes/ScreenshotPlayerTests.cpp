// The player drawing with the OpenGL ES device on Mesa, headless, and writing
// the presented frames it is asked for as PNG files.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What ReadPngHeader takes from a file. Only valid says whether the bytes were a PNG at all, and
// the other fields are filled in either way, so check it first when the file itself is in doubt.
struct PngHeader
{
    bool valid = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // -1 is no PNG colour type, while 0 would already mean greyscale.
    int colorType = -1;
};

uint32_t BigEndian32(const unsigned char* bytes)
{
    // PNG stores its numbers with the highest byte first: 00 00 00 28 in hex gives 40. Each byte
    // is widened before its shift, because an unsigned char would be promoted to int and a high
    // byte of 128 or more would not fit after a shift by 24.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// The signature and the image header chunk that follows it.
PngHeader ReadPngHeader(const std::filesystem::path& file)
{
    // 26 bytes reach just as far as the colour type: 8 of signature, 4 of chunk length, 4 of chunk
    // name, 4 each of width and height, then bit depth and colour type. The zeroes matter for a
    // missing or short file, where the comparison below then fails instead of reading leftover
    // memory.
    unsigned char bytes[26] = {};
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngHeader header;
    header.valid = std::equal(kSignature, kSignature + 8, bytes) && std::string(bytes + 12, bytes + 16) == "IHDR";
    header.width = BigEndian32(bytes + 16);
    header.height = BigEndian32(bytes + 20);
    header.colorType = bytes[25];
    return header;
}
} // namespace

TEST(ScreenshotPlayer, EveryListedFrameIsWrittenAndTheLastFrameByDefault)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;

    const std::string listed = out / "frame.png";
    // With a frame list the given name is only a pattern: "frame.png" becomes "frame-2.png" and so
    // on. Frame 4 is run but not listed, so it shows that unlisted frames leave no file.
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "6", "--screenshot", listed,
                               "--screenshot-frames", "2,3,5", "--screen", "40x30@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    // A machine without a context shows itself only in the output, since the exit status was
    // required to be 0 just above. This has to come before the checks on the files.
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    EXPECT_TRUE(run.Printed("OPENGL LOG: Creating OpenGL ES")) << run.output;
    for (const char* name : {"frame-2.png", "frame-3.png", "frame-5.png"})
    {
        SCOPED_TRACE(name);
        const PngHeader header = ReadPngHeader(out / name);
        EXPECT_TRUE(header.valid);
        EXPECT_EQ(header.width, 40u);
        EXPECT_EQ(header.height, 30u);
        EXPECT_EQ(header.colorType, 2); // RGB
    }
    EXPECT_FALSE(std::filesystem::exists(out / "frame-4.png"));
    // The plain name must stay unused when frames are listed.
    EXPECT_FALSE(std::filesystem::exists(out / "frame.png"));

    const std::string last = out / "last.png";
    // Without a list the file carries exactly the given name, with no frame number added.
    PlayerRun byDefault = RunPlayer({"--bundle", bundle.Path(), "--frames", "4", "--screenshot", last});
    ASSERT_EQ(0, byDefault.exitStatus) << byDefault.output;
    EXPECT_TRUE(ReadPngHeader(last).valid);

    // A file that cannot be written is reported; the run still ends well.
    const std::string unwritable = (std::filesystem::path(out.Path()) / "missing-folder" / "frame.png").string();
    // The folder in this path is never created, so opening the file for writing fails.
    PlayerRun failing = RunPlayer({"--bundle", bundle.Path(), "--frames", "3", "--screenshot", unwritable});
    EXPECT_EQ(0, failing.exitStatus) << failing.output;
    EXPECT_TRUE(failing.Printed("Failed to store screen shot")) << failing.output;
}

namespace
{
// The pixels (x * 2 + column, y * 2 + row) of a twice-as-large picture: one tile.
GoldenPicture TileOf(const GoldenPicture& picture, int32_t row, int32_t column)
{
    // row and column are 0 or 1. An odd width or height is rounded down by the halving, so the
    // source index stays inside the picture.
    GoldenPicture tile;
    tile.width = picture.width / 2;
    tile.height = picture.height / 2;
    for (int32_t y = 0; y < tile.height; ++y)
        for (int32_t x = 0; x < tile.width; ++x)
        {
            // Four bytes a pixel: in a picture 320 wide, tile (1, 0) takes its pixel x = 3, y = 2
            // from row 5, column 6, at byte (5 * 320 + 6) * 4 = 6424.
            const size_t at = (size_t(y * 2 + row) * size_t(picture.width) + size_t(x * 2 + column)) * 4;
            tile.rgba.insert(tile.rgba.end(), picture.rgba.begin() + at, picture.rgba.begin() + at + 4);
        }
    return tile;
}
} // namespace

// The sample's boxes have sharp edges, so half a pixel of camera shift between
// tiles changes some of their pixels and leaves the rest of the picture alike.
TEST(ScreenshotPlayer, AFactorOfTwoWritesTwiceTheSizeFromFourHalfPixelShiftedTiles)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string file = out / "large.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "4", "--screenshot", file, "--screen", "160x120@1",
                               "--screenshot-factor", "2"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    GoldenPicture large;
    ASSERT_TRUE(ReadGoldenPicture(file, large));
    EXPECT_EQ(large.width, 320);
    EXPECT_EQ(large.height, 240);

    // Tile (0, 0) is the reference that the other three are compared with.
    const GoldenPicture first = TileOf(large, 0, 0);
    const size_t tilePixels = size_t(first.width * first.height);
    for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "tile " << row << ", " << column);
        const size_t apart = GoldenPixelsApart(TileOf(large, row, column), first, 8);
        // Merely enlarging one picture would repeat each pixel in all four tiles and give 0 here.
        EXPECT_GT(apart, 0u);
        // A tile has 160 * 120 = 19200 pixels, so fewer than 1920 may differ; a tile showing
        // something else would go past that.
        EXPECT_LT(apart, tilePixels / 10);
    }
}

// The sample's quad is drawn through Graphics.DrawMesh: a request for one frame,
// which the tiles drawn after the frame must still see.
TEST(ScreenshotPlayer, ASupersampledShotShowsTheFramesDirectDraws)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    // Indexed by factor - 1: the plain shot first, then the one of twice the size.
    GoldenPicture pictures[2];
    for (int32_t factor : {1, 2})
    {
        const std::string file = out / ("shot" + std::to_string(factor) + ".png");
        PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "4", "--screenshot", file, "--screen",
                                   "160x120@1", "--screenshot-factor", std::to_string(factor)});
        ASSERT_EQ(0, run.exitStatus) << run.output;
        if (run.Printed("No OpenGL ES context"))
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
        ASSERT_TRUE(ReadGoldenPicture(file, pictures[factor - 1]));
    }
    const GoldenPicture firstTile = TileOf(pictures[1], 0, 0);
    // The two must agree in size before their pixels are compared: 320 / 2 is the plain shot's
    // 160.
    ASSERT_EQ(firstTile.width, pictures[0].width);
    // The plain shot serves as the reference for what the frame drew. The limit leaves room for
    // differing edges, so a lost quad is noticed only if it changes about a tenth of the picture.
    EXPECT_LT(GoldenPixelsApart(firstTile, pictures[0], 8), size_t(firstTile.width * firstTile.height) / 10);
}

// Metal frames are captured by the player loop from the device's back buffer,
// at the screen's size: the stand-in draws only the camera's clear.
TEST(ScreenshotPlayer, AMetalFrameIsWrittenAtTheScreensSize)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string file = out / "metal.png";
    // The same request as for OpenGL ES, but no missing context is excused here: the picture has
    // to be there.
    PlayerRun run = RunPlayer(
        {"--bundle", bundle.Path(), "--frames", "4", "--screenshot", file, "--screen", "40x30@1", "--metal-standin"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    GoldenPicture shot;
    ASSERT_TRUE(ReadGoldenPicture(file, shot)) << run.output;
    EXPECT_EQ(shot.width, 40);
    EXPECT_EQ(shot.height, 30);
    // The decoded picture holds four bytes a pixel whatever the file stores, so the colour type
    // has to come from the file's own header.
    const PngHeader header = ReadPngHeader(file);
    EXPECT_EQ(header.colorType, 2) << "RGB";
}

// A run that the input's quit ends, before --frames or without it, still
// leaves its last frame: the one before the quit.
TEST(ScreenshotPlayer, TheInputsQuitEndsTheRunWithItsLastFrameWritten)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    // 3000 frames lie far beyond the quit at 6, so in both runs it is the input that ends them.
    const std::vector<std::string> framesLimits[] = {{}, {"--frames", "3000"}};
    for (const std::vector<std::string>& frames : framesLimits)
    {
        SCOPED_TRACE(frames.empty() ? "no --frames" : "--frames 3000");
        // A new folder for each run, so that the first run's picture cannot pass for the second's.
        TemporaryFolder out;
        const std::string file = out / "last.png";
        std::vector<std::string> arguments = {"--bundle",     bundle.Path(), "--pacing", "free", "--input", "6 quit",
                                              "--screenshot", file,          "--screen", "40x30@1"};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        const PlayerRun run = RunPlayer(arguments);
        ASSERT_EQ(0, run.exitStatus) << run.output;
        GoldenPicture shot;
        ASSERT_TRUE(ReadGoldenPicture(file, shot)) << run.output;
        EXPECT_EQ(shot.width, 40);
        EXPECT_EQ(shot.height, 30);
    }
}

TEST(ScreenshotPlayer, ScreenshotOptionsWithoutTheirCompanionsAreRefused)
{
    struct Case
    {
        // No case names a bundle: the refusal has to come from the options alone.
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each case breaks one rule and keeps the others, so that the expected message is the one
    // printed. The factors 9 and 0 lie just outside the range and come with --frames 2, or the
    // missing end of the run could be reported instead; "2,,3" has an empty entry, and 0 comes
    // before the first frame.
    const Case cases[] = {
        {{"--screenshot", "a.png"},
         "--screenshot needs a run that ends (--frames N, or a quit in the input: its last frame is taken) or "
         "--screenshot-frames"},
        {{"--screenshot-frames", "3"}, "--screenshot-frames needs --screenshot FILE"},
        {{"--screenshot", "a.png", "--screenshot-frames", "2,,3"},
         "--screenshot-frames needs frame numbers from 1, separated by commas"},
        {{"--screenshot", "a.png", "--screenshot-frames", "0"},
         "--screenshot-frames needs frame numbers from 1, separated by commas"},
        {{"--screenshot"}, "--screenshot needs a file"},
        {{"--screenshot-factor", "2"}, "--screenshot-factor needs --screenshot FILE"},
        {{"--screenshot", "a.png", "--frames", "2", "--screenshot-factor", "9"},
         "--screenshot-factor needs a whole number from 1 to 8"},
        {{"--screenshot", "a.png", "--frames", "2", "--screenshot-factor", "0"},
         "--screenshot-factor needs a whole number from 1 to 8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        PlayerRun run = RunPlayer(c.arguments);
        // Refused options have an exit status of their own, 2, and these checks let the remaining
        // cases run after a failure.
        EXPECT_EQ(2, run.exitStatus);
        EXPECT_TRUE(run.Printed(c.message)) << run.output;
    }
}
