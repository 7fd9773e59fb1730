/*
 * Turns 8- or 16-byte compressed blocks into RGBA32 pixels. The three public decompressors differ
 * only in the block layout and alpha handling they pass to DecodeBlocks, which checks the sizes,
 * reads each block as big-endian 64-bit words, decodes it into a 64-byte tile on the stack and
 * copies the visible part of that tile to the destination. DecodeETC2ColorBlock picks the mode
 * from the block's bits and hands over to a mode decoder; the colour modes write whole pixels
 * through Store, while the alpha decoder replaces only the fourth byte. No state is kept between
 * blocks.
 */
#include "Runtime/Textures/ETCDecompression.h"

#include <algorithm>
#include <cstring>

// Decoding follows the published ETC2 / EAC format for OpenGL ES 3.0: the ETC1
// individual and differential modes, the ETC2 T, H and planar modes (chosen by
// overflowing differential colours), punch-through alpha and the 8-bit EAC block.

namespace etc
{
// The row is chosen by a subblock's 3-bit table number and the column by the low bit of the pixel
// index. The high bit of the index negates the value, so only magnitudes are stored.
constexpr int32_t kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int32_t kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
constexpr int32_t kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Takes count bits whose topmost is bit number high, counted from 0 at the least significant end:
// Bits(block, 63, 4) shifts by 60 and keeps four bits. The count must stay below 32 for the mask
// to be valid.
inline uint32_t Bits(uint64_t value, int high, int count)
{
    return static_cast<uint32_t>((value >> (high - count + 1)) & ((1u << count) - 1));
}
inline uint8_t Clamp255(int32_t value)
{
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}
// Multiplying by 17 repeats the nibble, so 0xA becomes 0xAA and 15 becomes 255.
inline int32_t Extend4(uint32_t v)
{
    return static_cast<int32_t>(v * 17);
}
// The top bits are repeated in the freed low bits so that the full range is reached: 31 gives 248
// | 7 = 255, 16 gives 128 | 4 = 132.
inline int32_t Extend5(uint32_t v)
{
    return static_cast<int32_t>((v << 3) | (v >> 2));
}
inline int32_t Extend6(uint32_t v)
{
    return static_cast<int32_t>((v << 2) | (v >> 4));
}
inline int32_t Extend7(uint32_t v)
{
    return static_cast<int32_t>((v << 1) | (v >> 6));
}
// Maps 0-3 to themselves and 4-7 to -4 to -1.
inline int32_t SignExtend3(uint32_t v)
{
    return (v & 4) ? static_cast<int32_t>(v) - 8 : static_cast<int32_t>(v);
}

// Index of pixel (x, y): its least significant bit at x × 4 + y, its most significant 16 bits higher.
inline uint32_t PixelIndex(uint64_t block, int x, int y)
{
    const int bit = x * 4 + y;
    return static_cast<uint32_t>((((block >> (bit + 16)) & 1) << 1) | ((block >> bit) & 1));
}

inline void Store(uint8_t tile[64], int x, int y, int32_t r, int32_t g, int32_t b, uint8_t a)
{
    // The tile is stored row by row, although the index bits in a block run down the columns.
    // Colours are clamped here, so the mode decoders may pass values below 0 or above 255.
    uint8_t* p = tile + (y * 4 + x) * 4;
    p[0] = Clamp255(r);
    p[1] = Clamp255(g);
    p[2] = Clamp255(b);
    p[3] = a;
}

void DecodeSubblocks(uint64_t block, bool punchThrough, bool opaque, const int32_t base[2][3], uint8_t tile[64])
{
    const uint32_t tables[2] = {Bits(block, 39, 3), Bits(block, 36, 3)};
    const bool flip = (block >> 32) & 1;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The flip bit splits the tile into an upper and a lower half; otherwise the halves
            // are left and right. Each half has its own base colour and modifier table.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const uint32_t index = PixelIndex(block, x, y);
            // In a punch-through block that is not opaque, index 2 means a transparent black pixel
            // instead of a negated small modifier.
            if (punchThrough && !opaque && index == 2)
            {
                Store(tile, x, y, 0, 0, 0, 0);
                continue;
            }
            const int32_t* mods = kModifiers[tables[sub]];
            int32_t modifier = (index & 1) ? mods[1] : mods[0];
            if (index & 2)
                modifier = -modifier;
            // Index 2 has already been handled, so this affects index 0 alone: the pixel takes the
            // base colour unchanged. Indices 1 and 3 keep the large modifier with either sign.
            if (punchThrough && !opaque && (index & 1) == 0)
                modifier = 0;
            Store(tile, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

void DecodePaintColors(uint64_t block, bool punchThrough, bool opaque, const int32_t paint[4][3], uint8_t tile[64])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The index picks one of four ready colours directly; there are no subblocks in the
            // modes that use this.
            const uint32_t index = PixelIndex(block, x, y);
            if (punchThrough && !opaque && index == 2)
                Store(tile, x, y, 0, 0, 0, 0);
            else
                Store(tile, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

void DecodeTMode(uint64_t block, bool punchThrough, bool opaque, uint8_t tile[64])
{
    // Red is gathered around bit 58, which is the sign bit of the red difference and, with bits
    // 63-61, serves to force the overflow that selects this mode.
    const int32_t c1[3] = {Extend4((Bits(block, 60, 2) << 2) | Bits(block, 57, 2)), Extend4(Bits(block, 55, 4)),
                           Extend4(Bits(block, 51, 4))};
    const int32_t c2[3] = {Extend4(Bits(block, 47, 4)), Extend4(Bits(block, 43, 4)), Extend4(Bits(block, 39, 4))};
    // Bit 33 is skipped because it is the differential or opaque bit.
    const int32_t d = kDistances[(Bits(block, 35, 2) << 1) | Bits(block, 32, 1)];
    const int32_t paint[4][3] = {{c1[0], c1[1], c1[2]},
                                 {c2[0] + d, c2[1] + d, c2[2] + d},
                                 {c2[0], c2[1], c2[2]},
                                 {c2[0] - d, c2[1] - d, c2[2] - d}};
    DecodePaintColors(block, punchThrough, opaque, paint, tile);
}

void DecodeHMode(uint64_t block, bool punchThrough, bool opaque, uint8_t tile[64])
{
    const uint32_t r1 = Bits(block, 62, 4), g1 = (Bits(block, 58, 3) << 1) | Bits(block, 52, 1),
                   b1 = (Bits(block, 51, 1) << 3) | Bits(block, 49, 3);
    const uint32_t r2 = Bits(block, 46, 4), g2 = Bits(block, 42, 4), b2 = Bits(block, 38, 4);
    // The lowest bit of the distance number is not stored: it follows from which of the two packed
    // colours is larger. Equal colours count as 1, so the comparison must stay >=.
    const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int32_t d = kDistances[(Bits(block, 34, 1) << 2) | (Bits(block, 32, 1) << 1) | order];
    const int32_t c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const int32_t c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const int32_t paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                                 {c1[0] - d, c1[1] - d, c1[2] - d},
                                 {c2[0] + d, c2[1] + d, c2[2] + d},
                                 {c2[0] - d, c2[1] - d, c2[2] - d}};
    DecodePaintColors(block, punchThrough, opaque, paint, tile);
}

// Blends three colours: one at the origin, one that would be reached at x = 4 and one at y = 4.
// With red 0 at the origin, 255 horizontally and 0 vertically, the columns get 0, 64, 128 and 191;
// the + 2 rounds the division by 4. Alpha is 255 throughout, also in punch-through data.
void DecodePlanar(uint64_t block, uint8_t tile[64])
{
    const int32_t ro = Extend6(Bits(block, 62, 6));
    const int32_t go = Extend7((Bits(block, 56, 1) << 6) | Bits(block, 54, 6));
    const int32_t bo = Extend6((Bits(block, 48, 1) << 5) | (Bits(block, 44, 2) << 3) | Bits(block, 41, 3));
    const int32_t rh = Extend6((Bits(block, 38, 5) << 1) | Bits(block, 32, 1));
    const int32_t gh = Extend7(Bits(block, 31, 7));
    const int32_t bh = Extend6(Bits(block, 24, 6));
    const int32_t rv = Extend6(Bits(block, 18, 6));
    const int32_t gv = Extend7(Bits(block, 12, 7));
    const int32_t bv = Extend6(Bits(block, 5, 6));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            Store(tile, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                  (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2, (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2,
                  255);
}

uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    // The first byte ends up in bits 63-56, which makes the bit numbers used by the decoders
    // independent of the machine's byte order.
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

using ColorDecoder = void (*)(uint64_t block, uint8_t tile[64]);

// Walks the blocks: colour part at colourOffset, optional alpha part at offset 0.
bool DecodeBlocks(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                  int32_t destWidth, int32_t destHeight, size_t blockBytes, size_t colourOffset, bool punchThrough,
                  bool hasAlphaBlock)
{
    if (dest == nullptr || blocks == nullptr || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    const int32_t blocksPerRow = (width + 3) / 4;
    const int32_t blockRows = (height + 3) / 4;
    // Every block the destination shows must lie inside the source; checked before writing.
    const int32_t usedRows = std::min(blockRows, (destHeight + 3) / 4);
    const int32_t usedColumns = std::min(blocksPerRow, (destWidth + 3) / 4);
    // The last row of blocks need only reach as far as the destination shows. A source 10 pixels
    // wide has 3 blocks per row; showing 4 × 8 pixels of it needs (2 - 1) × 3 + 1 = 4 blocks.
    const size_t needed = static_cast<size_t>(usedRows - 1) * blocksPerRow + usedColumns;
    // Dividing the source size avoids an overflow of the product and leaves a trailing partial
    // block out of the count.
    if (sourceSize / blockBytes < needed)
        return false;
    uint8_t tile[64];
    for (int32_t by = 0; by < blockRows; ++by)
    {
        // A destination that is not a multiple of 4 gets only part of its last tiles; zero or
        // fewer rows left means the rest of the source is not shown.
        const int32_t rows = std::min(4, destHeight - 4 * by);
        if (rows <= 0)
            break;
        for (int32_t bx = 0; bx < blocksPerRow; ++bx)
        {
            const int32_t columns = std::min(4, destWidth - 4 * bx);
            if (columns <= 0)
                break;
            // Counted in blocks of the source's width, not the destination's, so a cropped
            // destination still finds the right block.
            const size_t index = static_cast<size_t>(by) * blocksPerRow + bx;
            const uint8_t* block = blocks + index * blockBytes;
            // Colour has to be decoded before alpha, because each colour mode also writes the
            // alpha byte and would overwrite the EAC result.
            DecodeETC2ColorBlock(ReadBigEndian64(block + colourOffset), punchThrough, tile);
            if (hasAlphaBlock)
                DecodeEACAlphaBlock(ReadBigEndian64(block), tile);
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(dest + ((static_cast<size_t>(4 * by + y) * destWidth) + 4 * bx) * 4, tile + y * 16,
                            static_cast<size_t>(columns) * 4);
        }
    }
    return true;
}
} // namespace etc

void DecodeETC2ColorBlock(uint64_t block, bool punchThrough, uint8_t tile[64])
{
    using namespace etc;
    // Bit 33 chooses between two separate 4-bit colours and a 5-bit colour with a difference,
    // unless punch-through gives it another meaning.
    const bool differential = (block >> 33) & 1;
    if (!differential && !punchThrough)
    {
        const int32_t base[2][3] = {
            {Extend4(Bits(block, 63, 4)), Extend4(Bits(block, 55, 4)), Extend4(Bits(block, 47, 4))},
            {Extend4(Bits(block, 59, 4)), Extend4(Bits(block, 51, 4)), Extend4(Bits(block, 43, 4))}};
        DecodeSubblocks(block, false, true, base, tile);
        return;
    }
    // With punch-through alpha the differential bit is the opaque bit; the mode is always differential.
    const bool opaque = differential;
    const int32_t r = static_cast<int32_t>(Bits(block, 63, 5)), dr = SignExtend3(Bits(block, 58, 3));
    const int32_t g = static_cast<int32_t>(Bits(block, 55, 5)), dg = SignExtend3(Bits(block, 50, 3));
    const int32_t b = static_cast<int32_t>(Bits(block, 47, 5)), db = SignExtend3(Bits(block, 42, 3));
    // The order of these tests decides the mode: red overflow wins over green, and green over
    // blue. For example red 30 with difference 3 gives 33, outside 0-31, and selects the T mode
    // whatever the other channels hold.
    if (r + dr < 0 || r + dr > 31)
        DecodeTMode(block, punchThrough, opaque, tile);
    else if (g + dg < 0 || g + dg > 31)
        DecodeHMode(block, punchThrough, opaque, tile);
    else if (b + db < 0 || b + db > 31)
        DecodePlanar(block, tile);
    else
    {
        // The difference is added to the 5-bit value before widening: 16 with difference 1 gives
        // 132 and 140.
        const int32_t base[2][3] = {{Extend5(r), Extend5(g), Extend5(b)},
                                    {Extend5(r + dr), Extend5(g + dg), Extend5(b + db)}};
        DecodeSubblocks(block, punchThrough, opaque, base, tile);
    }
}

void DecodeEACAlphaBlock(uint64_t block, uint8_t tile[64])
{
    using namespace etc;
    const int32_t base = static_cast<int32_t>(Bits(block, 63, 8));
    const int32_t multiplier = static_cast<int32_t>(Bits(block, 55, 4));
    const int32_t* modifiers = kAlphaModifiers[Bits(block, 51, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int pixel = x * 4 + y;
            // Pixels run down the columns from the top bits: pixel 0 uses bits 47-45 and pixel 15
            // bits 2-0.
            const uint32_t index = Bits(block, 47 - 3 * pixel, 3);
            // Base 128, multiplier 2, table 0 and index 7 give 128 + 14 × 2 = 156. A multiplier of
            // 0 leaves the base value in all 16 pixels.
            tile[(y * 4 + x) * 4 + 3] = Clamp255(base + modifiers[index] * multiplier);
        }
}

bool DecompressETCRGB(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                      int32_t destWidth, int32_t destHeight)
{
    return etc::DecodeBlocks(dest, blocks, sourceSize, width, height, destWidth, destHeight, 8, 0, false, false);
}

bool DecompressETC2RGBA1(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                         int32_t destWidth, int32_t destHeight)
{
    return etc::DecodeBlocks(dest, blocks, sourceSize, width, height, destWidth, destHeight, 8, 0, true, false);
}

bool DecompressETC2RGBA8(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                         int32_t destWidth, int32_t destHeight)
{
    // Each 16-byte block holds the alpha half first, so the colour half starts at byte 8.
    return etc::DecodeBlocks(dest, blocks, sourceSize, width, height, destWidth, destHeight, 16, 8, false, true);
}
