/*
 * Runs the ETC decompression functions on hand-made 4 x 4 blocks and compares the RGBA output with
 * stored reference tiles. A table entry carries its colour and alpha words as integers; the tests
 * turn them into the byte order of the compressed stream and choose the decoder from the entry's
 * fields. Further tests cover images whose size is no multiple of four, where blocks are cut at
 * the edges, and input that must be refused without touching the destination.
 */
#include "Runtime/Textures/ETCDecompression.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Expected tiles come from the separately written reference decoder
// (python3 Tools/ETCReference/etc_reference.py), one hand-made block per mode.
struct ReferenceBlock
{
    const char* name;
    // The eight block bytes as one number, the first byte of the stream being the most
    // significant.
    uint64_t colour;
    // Selects the decoder with one-bit alpha. It has no effect when alpha is set, since the alpha
    // check comes first.
    bool punchThrough;
    uint64_t alpha; // 0: no alpha block
    // Sixteen RGBA pixels, row by row from the top left, so pixel (x, y) starts at (y * 4 + x) *
    // 4.
    std::array<uint8_t, 64> tile;
};

// Several entries are related on purpose. The differential and punch_opaque blocks have the same
// colour word and must give the same tile in both decoders. The t_mode and punch_t_mode words
// differ only in bit 33 (0xC7 against 0xC5 in the fourth byte): with it clear, the pixels that
// were 153, 51, 204 become transparent black. The eac_zero_multiplier entry takes the colour word
// of the individual one, so its RGB values match that tile, while its alpha is the base value 0x80
// = 128 in all pixels.
const ReferenceBlock kReferenceBlocks[] = {
    {"individual", 0x8F3A6C1024C3F00Full, false, 0, {128, 43,  94,  255, 138, 53,  104, 255, 255, 188, 222, 255, 255,
                                                     230, 255, 255, 128, 43,  94,  255, 138, 53,  104, 255, 255, 188,
                                                     222, 255, 195, 110, 144, 255, 144, 59,  110, 255, 134, 49,  100,
                                                     255, 237, 152, 186, 255, 255, 230, 255, 255, 144, 59,  110, 255,
                                                     134, 49,  100, 255, 255, 188, 222, 255, 255, 230, 255, 255}},
    {"differential", 0x84A2C6F2A56B19E4ull, false, 0, {85,  118, 151, 255, 179, 212, 245, 255, 39,  121, 121, 255, 159,
                                                       241, 241, 255, 85,  118, 151, 255, 0,   0,   15,  255, 117, 199,
                                                       199, 255, 81,  163, 163, 255, 255, 255, 255, 255, 0,   0,   15,
                                                       255, 81,  163, 163, 255, 117, 199, 199, 255, 85,  118, 151, 255,
                                                       255, 255, 255, 255, 159, 241, 241, 255, 81,  163, 163, 255}},
    {"t_mode", 0x0E5A93C7B1D29F38ull, false, 0, {102, 85,  170, 255, 137, 35,  188, 255, 137, 35,  188, 255, 137,
                                                 35,  188, 255, 153, 51,  204, 255, 169, 67,  220, 255, 169, 67,
                                                 220, 255, 153, 51,  204, 255, 102, 85,  170, 255, 153, 51,  204,
                                                 255, 169, 67,  220, 255, 102, 85,  170, 255, 169, 67,  220, 255,
                                                 153, 51,  204, 255, 169, 67,  220, 255, 137, 35,  188, 255}},
    {"h_mode", 0x4B07E3A77C19D2B6ull, false, 0, {245, 160, 109, 255, 163, 78,  27,  255, 194, 143, 160, 255, 163,
                                                 78,  27,  255, 112, 61,  78,  255, 112, 61,  78,  255, 112, 61,
                                                 78,  255, 245, 160, 109, 255, 112, 61,  78,  255, 194, 143, 160,
                                                 255, 245, 160, 109, 255, 163, 78,  27,  255, 245, 160, 109, 255,
                                                 112, 61,  78,  255, 245, 160, 109, 255, 112, 61,  78,  255}},
    {"planar", 0x3A5C077B2D964E83ull, false, 0, {117, 92,  24,  255, 150, 80,  69,  255, 182, 68,  114, 255, 215,
                                                 56,  158, 255, 139, 98,  21,  255, 171, 86,  66,  255, 204, 74,
                                                 111, 255, 236, 62,  155, 255, 160, 104, 18,  255, 193, 92,  63,
                                                 255, 225, 80,  108, 255, 255, 68,  152, 255, 182, 110, 15,  255,
                                                 214, 98,  60,  255, 247, 86,  105, 255, 255, 74,  149, 255}},
    {"punch_opaque", 0x84A2C6F2A56B19E4ull, true, 0, {85,  118, 151, 255, 179, 212, 245, 255, 39,  121, 121, 255, 159,
                                                      241, 241, 255, 85,  118, 151, 255, 0,   0,   15,  255, 117, 199,
                                                      199, 255, 81,  163, 163, 255, 255, 255, 255, 255, 0,   0,   15,
                                                      255, 81,  163, 163, 255, 117, 199, 199, 255, 85,  118, 151, 255,
                                                      255, 255, 255, 255, 159, 241, 241, 255, 81,  163, 163, 255}},
    {"punch_transparent", 0x84A2C6F0FFFF0000ull, true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"punch_t_mode", 0x0E5A93C5B1D29F38ull, true, 0, {102, 85,  170, 255, 137, 35,  188, 255, 137, 35,  188, 255, 137,
                                                      35,  188, 255, 0,   0,   0,   0,   169, 67,  220, 255, 169, 67,
                                                      220, 255, 0,   0,   0,   0,   102, 85,  170, 255, 0,   0,   0,
                                                      0,   169, 67,  220, 255, 102, 85,  170, 255, 169, 67,  220, 255,
                                                      0,   0,   0,   0,   169, 67,  220, 255, 137, 35,  188, 255}},
    {"rgba8",
     0x5A3C9F1B2E7D4A86ull,
     false,
     0x9D4BE51C3A7F826Dull,
     {88,  55,  154, 193, 88,  55,  154, 181, 92,  59,  158, 117, 92, 59,  158, 137, 98,  65,  164, 137, 88,  55,
      154, 149, 82,  49,  148, 193, 88,  55,  154, 137, 1,   0,   42, 129, 74,  0,   115, 193, 74,  0,   115, 193,
      213, 130, 254, 173, 74,  0,   115, 137, 213, 130, 254, 129, 1,  0,   42,  149, 140, 57,  181, 173}},
    {"eac_zero_multiplier",
     0x8F3A6C1024C3F00Full,
     false,
     0x800F123456789ABCull,
     {128, 43,  94,  128, 138, 53,  104, 128, 255, 188, 222, 128, 255, 230, 255, 128, 128, 43,  94,  128, 138, 53,
      104, 128, 255, 188, 222, 128, 195, 110, 144, 128, 144, 59,  110, 128, 134, 49,  100, 128, 237, 152, 186, 128,
      255, 230, 255, 128, 144, 59,  110, 128, 134, 49,  100, 128, 255, 188, 222, 128, 255, 230, 255, 128}},
};

// Shifts instead of copying memory, so the result doesn't depend on the host's byte order. For
// 0x8F3A6C1024C3F00F, i = 0 shifts by 56 and gives 0x8F, and i = 7 shifts by 0 and gives 0x0F.
std::array<uint8_t, 8> BigEndianBytes(uint64_t value)
{
    std::array<uint8_t, 8> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    return bytes;
}

TEST(ETCDecompressionTests, EveryModeMatchesTheReferenceDecoder)
{
    for (const ReferenceBlock& block : kReferenceBlocks)
    {
        SCOPED_TRACE(block.name);
        std::vector<uint8_t> source;
        // In the format with full alpha a block has 16 bytes, the alpha half before the colour
        // half, so the order of the two insertions matters.
        if (block.alpha != 0)
        {
            const auto alpha = BigEndianBytes(block.alpha);
            source.insert(source.end(), alpha.begin(), alpha.end());
        }
        const auto colour = BigEndianBytes(block.colour);
        source.insert(source.end(), colour.begin(), colour.end());

        std::array<uint8_t, 64> tile{};
        bool decoded = false;
        if (block.alpha != 0)
            decoded = DecompressETC2RGBA8(tile.data(), source.data(), source.size(), 4, 4, 4, 4);
        else if (block.punchThrough)
            decoded = DecompressETC2RGBA1(tile.data(), source.data(), source.size(), 4, 4, 4, 4);
        else
            decoded = DecompressETCRGB(tile.data(), source.data(), source.size(), 4, 4, 4, 4);
        // A refused block ends the test at once, as the tile would hold nothing to compare. A
        // wrong tile is only recorded, so the remaining modes still run, with the trace naming the
        // block.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(tile, block.tile);
    }
}

TEST(ETCDecompressionTests, EdgeBlocksOfASixBySixImageWriteOnlyTheirPixels)
{
    // 2 × 2 blocks; the destination is exactly 6 × 6 with a guard behind it.
    std::vector<uint8_t> blocks;
    // All four blocks are the same, so the expected value of a pixel depends only on its position
    // inside its block.
    for (int i = 0; i < 4; ++i)
    {
        const auto bytes = BigEndianBytes(kReferenceBlocks[0].colour);
        blocks.insert(blocks.end(), bytes.begin(), bytes.end());
    }
    // If the last block were written whole, its pixel (3, 3) would land at (7 * 6 + 7) * 4 = 196.
    // The guard covers bytes 144 to 207, so such a write stays inside the vector and is found by
    // the loop below.
    std::vector<uint8_t> dest(6 * 6 * 4 + 64, 0xAB);
    ASSERT_TRUE(DecompressETCRGB(dest.data(), blocks.data(), blocks.size(), 6, 6, 6, 6));
    for (size_t i = 6 * 6 * 4; i < dest.size(); ++i)
        ASSERT_EQ(dest[i], 0xAB) << "written past the destination at " << i;
    // Pixel (5, 5) is pixel (1, 1) of the bottom-right block.
    EXPECT_EQ(0, std::memcmp(&dest[(5 * 6 + 5) * 4], &kReferenceBlocks[0].tile[(1 * 4 + 1) * 4], 4));
    // Pixel (2, 4) is pixel (2, 0) of the bottom-left block, which is cut at the bottom but not at
    // the right.
    EXPECT_EQ(0, std::memcmp(&dest[(4 * 6 + 2) * 4], &kReferenceBlocks[0].tile[(0 * 4 + 2) * 4], 4));
}

TEST(ETCDecompressionTests, ShortSourcesAndEmptyImagesAreRefused)
{
    // An 8 x 8 image has four blocks. At 8 bytes each that takes 32 bytes and at 16 bytes 64, so
    // 24 is too short for both kinds.
    const std::vector<uint8_t> threeBlocks(24, 0);
    // At 256 bytes this is more than an 8 x 8 image needs in either block size, so a refusal can
    // come only from the zero dimension.
    const std::vector<uint8_t> sixteenBlocks(16 * 16, 0);
    struct Case
    {
        const char* what;
        // A reference, so the two vectors above must outlive the table.
        const std::vector<uint8_t>& source;
        int32_t width, height;
        // The three decoders share this signature, which lets one loop run them all.
        bool (*decode)(uint8_t*, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t);
    };
    const Case cases[] = {
        {"four ETC blocks needed, three given", threeBlocks, 8, 8, DecompressETCRGB},
        {"four RGBA8 blocks of 16 bytes needed", threeBlocks, 8, 8, DecompressETC2RGBA8},
        {"height 0", sixteenBlocks, 8, 0, DecompressETCRGB},
        {"width 0", sixteenBlocks, 0, 8, DecompressETC2RGBA1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> dest(8 * 8 * 4, 0x11);
        // The last two arguments stay 8 in all cases; only the first pair takes the zero.
        EXPECT_FALSE(c.decode(dest.data(), c.source.data(), c.source.size(), c.width, c.height, 8, 8));
        // The sources are checked before anything is written: even the three blocks that are there
        // must not be decoded into the destination.
        EXPECT_EQ(dest, std::vector<uint8_t>(8 * 8 * 4, 0x11));
    }
}
} // namespace
