/*
 * Checks the operations on raw pixel memory: rectangle access, filtered and wrapped lookups, mip
 * chains, edge extension, compressed copies and value decoding. Most tests describe a byte vector
 * of their own through ImagePixels, which carries the pointer, size and format, and use bytes
 * whose result can be worked out by hand. Requests that are refused are checked by their return
 * value and by the message caught in a LogCapture.
 */
#include "Runtime/Textures/ImageOperations.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
TEST(ImageOperationsTests, RectangleReadsReportTheLastFailedBound)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const ImagePixels image{pixels.data(), 4, 4, kTexFormatRGBA32};
    struct Case
    {
        int32_t x, y, w, h;
        const char* message;
    };
    // When several bounds fail, the later check wins: with x = -1 and y = -2 the message names -2.
    // In the last case x + 2 does not fit in 32 bits, so the bound must be tested without
    // wrapping, and the message prints the operands rather than their sum.
    const Case cases[] = {
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {3, 3, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
        {0x7FFFFFFF, 0, 2, 1, "Texture rectangle is out of bounds (2147483647 + 2 > 4)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::vector<ColorRGBAf> out(16);
        EXPECT_FALSE(GetImagePixels(image, c.x, c.y, c.w, c.h, out.data()));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
}

TEST(ImageOperationsTests, BilinearAtTheCentreSamplesOnePixel)
{
    // 2 × 2 RGBA32: pixel (1, 1) is distinct.
    std::vector<uint8_t> pixels = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 51, 102, 255};
    const ImagePixels image{pixels.data(), 2, 2, kTexFormatRGBA32};
    // 0.5 times a width of 2 gives position 1.0 with no fraction, so pixel (1, 1) has the full
    // weight and its black neighbours add nothing.
    const ColorRGBAf c = GetImagePixelBilinear(image, true, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 51 * 0.003921569f);
}

TEST(ImageOperationsTests, WrapAndClampOfCoordinates)
{
    std::vector<uint8_t> pixels = {10, 20, 30, 40};
    const ImagePixels image{pixels.data(), 4, 1, kTexFormatAlpha8};
    // The flag chooses between repeating (false) and clamping (true). Across four pixels, -1
    // repeats to column 3 and clamps to column 0, while 9 repeats to 9 - 8 = 1.
    EXPECT_FLOAT_EQ(GetImagePixel(image, false, -1, 0).a, 40 * 0.003921569f);
    EXPECT_FLOAT_EQ(GetImagePixel(image, true, -1, 0).a, 10 * 0.003921569f);
    EXPECT_FLOAT_EQ(GetImagePixel(image, false, 9, 0).a, 20 * 0.003921569f);
}

TEST(ImageOperationsTests, WritersAndReadersAgreePerFormat)
{
    const ColorRGBAf colour{0.25f, 0.5f, 0.75f, 1.0f};
    for (int32_t format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24, kTexFormatRGB565, kTexFormatRGBAHalf,
                           kTexFormatRGBAFloat})
    {
        // Sized for the widest format in the list, RGBAFloat with 16 bytes a pixel, plus 16 spare
        // bytes.
        std::vector<uint8_t> pixels(2 * 2 * 16 + 16, 0);
        const ImagePixels image{pixels.data(), 2, 2, format};
        ASSERT_TRUE(SetImagePixels(image, 1, 1, 1, 1, &colour, 1)) << format;
        ColorRGBAf read;
        ASSERT_TRUE(GetImagePixels(image, 1, 1, 1, 1, &read));
        // The tolerance has to cover RGB565: five bits give steps of 1/31, about 0.032, so
        // rounding is off by up to 0.016.
        EXPECT_NEAR(read.r, colour.r, 0.02f) << format;
        EXPECT_NEAR(read.b, colour.b, 0.02f) << format;
    }
    LogCapture log;
    std::vector<uint8_t> bgra(16, 0);
    const ImagePixels image{bgra.data(), 2, 2, kTexFormatBGRA32};
    // BGRA32 can be read but not written, as the successful read further down shows.
    EXPECT_FALSE(SetImagePixels(image, 0, 0, 1, 1, &colour, 1));
    EXPECT_TRUE(
        log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
    ColorRGBA8 out;
    EXPECT_TRUE(GetImagePixels32(image, 0, 0, 1, 1, &out));
    // Four pixels are wanted but three colours announced. The count must be refused before any
    // copying, since only one colour really stands behind the pointer.
    EXPECT_FALSE(SetImagePixels(ImagePixels{bgra.data(), 2, 2, kTexFormatRGBA32}, 0, 0, 2, 2, &colour, 3));
    EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
}

TEST(ImageOperationsTests, CompressedReadsDecodeOnlyTheCoveringBlocks)
{
    // ASTC 6×6 of 12 × 12: four blocks of void-extent constant colours.
    std::vector<uint8_t> blocks(4 * 16, 0);
    for (int b = 0; b < 4; ++b)
    {
        uint8_t* block = blocks.data() + b * 16;
        const uint8_t header[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(block, header, 8);
        // Block b holds 0x1000 * (b + 1) in all four 16-bit channels. The high byte is what an
        // 8-bit read returns, so the blocks read as 0x10, 0x20, 0x30 and 0x40.
        const uint16_t value = static_cast<uint16_t>(0x1000 * (b + 1));
        for (int c = 0; c < 4; ++c)
            std::memcpy(block + 8 + c * 2, &value, 2);
    }
    const ImagePixels image{blocks.data(), 12, 12, kTexFormatASTC_RGBA_6x6};
    const ColorRGBAf c = GetImagePixel(image, true, 7, 7); // block (1, 1): the fourth
    EXPECT_NEAR(c.r, 0x40 / 255.0f, 0.01f);
    ColorRGBA8 pixels[4];
    // This 2 × 2 rectangle touches all four blocks: its first pixel (5, 5) lies in block 0 and its
    // last, (6, 6), in block 3.
    ASSERT_TRUE(GetImagePixels32(image, 5, 5, 2, 2, pixels));
    EXPECT_EQ(pixels[0].r, 0x10);
    EXPECT_EQ(pixels[3].r, 0x40);

    LogCapture log;
    const ImagePixels dxt{blocks.data(), 4, 4, kTexFormatDXT1};
    // A single-pixel read has no return value for failure, so an unsupported format yields opaque
    // white along with the message.
    const ColorRGBAf white = GetImagePixel(dxt, true, 0, 0);
    EXPECT_EQ(white, (ColorRGBAf{1, 1, 1, 1}));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32"));
}

TEST(ImageOperationsTests, MipChainsOfVolumesAverageSlicePairs)
{
    // 4 × 4 × 3 RGBA32: slices of 1, 3 and 100; level 1 (2 × 2 × 1) averages slices 0 and 1.
    const int sliceBytes = 4 * 4 * 4;
    std::vector<uint8_t> chain(sliceBytes * 3 + 2 * 2 * 4 + 4 + 16, 0);
    std::memset(chain.data(), 1, sliceBytes);
    std::memset(chain.data() + sliceBytes, 3, sliceBytes);
    std::memset(chain.data() + 2 * sliceBytes, 100, sliceBytes);
    // A depth of 3 halves to 1, so the third slice has no partner and is left out: (1 + 3) / 2 =
    // 2. Had the slice of 100 taken part, the result would be far higher.
    BuildImageMipChain(chain.data(), 4, 4, 3, kTexFormatRGBA32);
    EXPECT_EQ(chain[3 * sliceBytes], 2);
    EXPECT_EQ(chain[3 * sliceBytes + 16], 2); // the 1 × 1 level
}

TEST(ImageOperationsTests, ImagesWithoutPixelsBuildNoChain)
{
    // 0 × 9 has four "levels" by its height, all of them past a zero-size image.
    for (const auto& [width, height] : {std::pair{0, 9}, std::pair{9, 0}})
    {
        // The fill value reveals a write anywhere in the block, which has to come back unchanged.
        std::vector<uint8_t> block(4 + 64, 0xAB);
        BuildImageMipChain(block.data(), width, height, 1, kTexFormatRGBA32);
        EXPECT_EQ(block, std::vector<uint8_t>(4 + 64, 0xAB)) << width << "x" << height;
    }
}

TEST(ImageOperationsTests, EdgesRepeatTheLastValidColumnAndRow)
{
    Image image(3, 3, kTexFormatAlpha8);
    const uint8_t start[9] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    std::memcpy(image.pixels, start, 9);
    // The valid part is the upper left 2 × 2. Columns are extended before rows, so the new bottom
    // row 3, 4, 4 copies a row already widened, and the corner gets a value too.
    ExtendImageEdges(image, 2, 2);
    const uint8_t expected[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    EXPECT_EQ(std::memcmp(image.pixels, expected, 9), 0);
}

TEST(ImageOperationsTests, CompressedCopiesPadWithZeroBlocks)
{
    std::vector<uint8_t> src(2 * 8, 0xEE);     // 8 × 4 DXT1: two blocks
    std::vector<uint8_t> dst(4 * 2 * 8, 0x77); // 16 × 8: four blocks a row, two rows
    // A DXT1 block is 8 bytes. The two source blocks fill bytes 0 to 15, and from byte 16 on the
    // old 0x77 must give way to zeros, both in the rest of the first row and in the second.
    CopyCompressedImage(kTexFormatDXT1, src.data(), 8, 4, dst.data(), 16, 8, true);
    EXPECT_EQ(dst[0], 0xEE);
    EXPECT_EQ(dst[15], 0xEE);
    EXPECT_EQ(dst[16], 0);
    EXPECT_EQ(dst[63], 0);
}

TEST(ImageOperationsTests, DecodeValuesAndNormalMaps)
{
    const TextureDecodeValues hdr = GetTextureDecodeValues(2, true);
    EXPECT_FLOAT_EQ(hdr.x, 34.493244f);
    EXPECT_FLOAT_EQ(hdr.y, 2.2f);
    EXPECT_FLOAT_EQ(DecodeTextureValue(0, true, 1.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(DecodeTextureValue(1, false, 0.3f).x, 0.6f);

    uint8_t pixel[4] = {0, 128, 0, 128};
    // The input holds its two components in green and alpha. The third is rebuilt from them, comes
    // out just below 1 and is stored as 254, and alpha becomes 255.
    ASSERT_TRUE(DecodeNormalMapPixels(pixel, 1, kTexFormatRGBA32));
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{128, 128, 254, 255}));

    LogCapture log;
    uint8_t rgb[3] = {1, 2, 3};
    // RGB24 has no alpha to read a component from, so the call fails and leaves the bytes as they
    // were.
    EXPECT_FALSE(DecodeNormalMapPixels(rgb, 1, kTexFormatRGB24));
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{1, 2, 3}));
}
} // namespace
