#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(TextureFormatTests, ImageSizesFollowEachFormatsStorageRule)
{
    struct Case
    {
        int32_t width, height, format;
        uint32_t bytes;
    };
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {1, 1, kTexFormatPVRTC_RGB_2bpp, 32},
        {1, 1, kTexFormatPVRTC_RGB_4bpp, 32},
        {1, 1, kTexFormatETC1_RGB, 8},
        {1, 1, kTexFormatETC2_RGBA, 16},
        {13, 13, kTexFormatASTC_RGBA_6x6, 144},
        {16, 16, 24, 0},
        {0, 16, kTexFormatRGBA32, 0},
        {5, 5, kTexFormatETC1_RGB, 13},
        {5, 3, kTexFormatDXT5, 32},
        {3, 2, kTexFormatRGB24, 18},
        {4, 4, kTexFormatPacked16, 32},
        {7, 1, kTexFormatRGBAFloat, 112},
        {2, 2, kTexFormatABGR32, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormatTests, MipCountsAndChains)
{
    EXPECT_EQ(CalculateMipMapCount(256, 128, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(300, 1, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(0, 0, 0), 1);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1024), 11);
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32, 3), 64u + 16u + 4u);
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32, 40), 64u + 16u + 38u * 4u) << "levels past 31 are 1 x 1";
    EXPECT_EQ(CalculateFullMipChainSize(8, 2, kTexFormatDXT1), 16u + 8 + 8 + 8); // 8×2, 4×1, 2×1, 1×1
}

TEST(TextureFormatTests, FormatClassesAreExactlyTheCataloguesSets)
{
    // Spot the boundaries of each set, where an off-by-one would hide.
    EXPECT_TRUE(IsValidTextureFormat(22));
    EXPECT_FALSE(IsValidTextureFormat(23));
    EXPECT_FALSE(IsValidTextureFormat(29));
    EXPECT_TRUE(IsValidTextureFormat(30));
    EXPECT_FALSE(IsValidTextureFormat(40));
    EXPECT_TRUE(IsValidTextureFormat(61));
    EXPECT_FALSE(IsValidTextureFormat(62));
    EXPECT_FALSE(IsValidImageFormat(9));
    EXPECT_TRUE(IsValidImageFormat(23));
    EXPECT_TRUE(IsValidImageFormat(1000));
    EXPECT_FALSE(IsValidImageFormat(1001));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatABGR32));
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatAlpha16));
    EXPECT_TRUE(IsCompressedTextureFormat(28));
    EXPECT_FALSE(IsCompressedTextureFormat(60));
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGB_8x8), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatEAC_RG11), 4);
    EXPECT_EQ(GetTextureFormatMinimumMipSize(kTexFormatPVRTC_RGBA_2bpp), 16);
    EXPECT_EQ(GetTextureFormatMinimumMipSize(kTexFormatETC1_RGBA8_Alt), 8);
}

TEST(TextureFormatTests, ReferencesKeepPixelsOnlyForValidImages)
{
    uint8_t buffer[64] = {};
    for (int32_t format : {9, 10, 11, 12, 22, 24, 30, 48, 61})
        EXPECT_EQ(ImageReference(2, 2, 8, format, buffer).pixels, nullptr) << format;
    EXPECT_EQ(ImageReference(0, 2, 8, kTexFormatRGBA32, buffer).pixels, nullptr);
    EXPECT_EQ(ImageReference(2, 2, 24, kTexFormatRGBFloat, buffer).pixels, buffer);
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatABGR32, buffer).pixels, buffer);
}

TEST(TextureFormatTests, ImagesHaveZeroedSlackBehindTheirRows)
{
    Image image(3, 2, kTexFormatRGB24);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.rowBytes, 9);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 16, 0u);
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(image.pixels + 18, zeros, 16), 0);
}

TEST(TextureFormatTests, SubImagesClipToTheImage)
{
    Image image(8, 4, kTexFormatRGBA32);
    const ImageReference sub = image.GetSubImage(-5, 2, 10, 10);
    EXPECT_EQ(sub.width, 8);
    EXPECT_EQ(sub.height, 2);
    EXPECT_EQ(sub.pixels, image.pixels + 2 * image.rowBytes);
    const ImageReference outside = image.GetSubImage(9, 9, 4, 4);
    EXPECT_EQ(outside.pixels, nullptr);
    EXPECT_EQ(ImageReference().GetSubImage(0, 0, 1, 1).width, 0);
}

TEST(TextureFormatTests, ReformatKeepsOrReplacesTheBuffer)
{
    Image image(4, 4, kTexFormatRGBA32);
    const uint8_t* before = image.pixels;
    image.Reformat(8, 2, kTexFormatRGB24, false); // 68 >= 51: kept
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.rowBytes, 24);
    image.Reformat(4, 4, kTexFormatRGBA32, false); // 51 < 68: a new buffer
    image.Reformat(8, 2, kTexFormatRGB24, true);   // exact sizes differ: a new buffer
    EXPECT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 8);
}

TEST(TextureFormatTests, FlipYMirrorsRows)
{
    Image image(2, 3, kTexFormatAlpha8);
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(image.pixels, rows, 6);
    image.FlipY();
    const uint8_t flipped[6] = {5, 6, 3, 4, 1, 2};
    EXPECT_EQ(std::memcmp(image.pixels, flipped, 6), 0);
}

TEST(TextureFormatTests, FillWithColorWritesEachPixelInItsFormatsByteOrder)
{
    const uint8_t rgba[4] = {10, 20, 30, 40};
    const struct
    {
        int32_t format;
        bool filled;
        uint8_t pixel[4];
    } cases[] = {
        {kTexFormatARGB32, true, {40, 10, 20, 30}},
        {kTexFormatRGBA32, true, {10, 20, 30, 40}},
        {kTexFormatRGB24, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Image image(3, 2, c.format);
        EXPECT_EQ(image.FillWithColor(rgba), c.filled) << c.format;
        if (!c.filled)
            continue;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(std::memcmp(image.GetRow(y) + x * 4, c.pixel, 4), 0) << c.format << " at " << x << ", " << y;
    }
}
} // namespace
