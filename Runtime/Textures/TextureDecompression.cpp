#include "Runtime/Textures/TextureDecompression.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/ETCDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

bool IsCompressedFormatUnsupported(int32_t format)
{
    if (!IsCompressedTextureFormat(format) || format < 0 || format >= GraphicsCaps::kTextureFormatCount)
        return false;
    return !GetGraphicsCapabilities().supportsTextureFormat[format];
}

void WarnDecompressingTexture(int32_t format)
{
    const char* warning = nullptr;
    if (format >= 10 && format <= 12)
        warning = "WARNING: DXT texture format is not supported, decompressing texture\n";
    else if (format == 28 || format == 29)
        warning = "WARNING: Crunch texture format is not supported, decompressing texture\n";
    else if (format >= 30 && format <= 33)
        warning = "WARNING: PVRTC texture format is not supported, decompressing texture\n";
    else if (format == 34)
        warning = "WARNING: ETC texture format is not supported, decompressing texture\n";
    else if (format == 35 || format == 36)
        warning = "WARNING: ATC texture format is not supported, decompressing texture\n";
    else if (format >= 41 && format <= 44)
        warning = "WARNING: EAC texture format is not supported, decompressing texture\n";
    else if (format >= 45 && format <= 47)
        warning = "WARNING: ETC2 texture format is not supported, decompressing texture\n";
    else if (format >= 48 && format <= 59)
        warning = "WARNING: ASTC texture format is not supported, decompressing texture\n";
    if (warning != nullptr)
        PrintConsole("%s", warning);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source, size_t sourceSize,
                                   int32_t destWidth, int32_t destHeight, void* dest)
{
    const auto* bytes = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    switch (format)
    {
    case kTexFormatPVRTC_RGB_2bpp:
    case kTexFormatPVRTC_RGBA_2bpp:
        return DecompressPVRTC(bytes, sourceSize, width, height, true, destWidth, destHeight, out);
    case kTexFormatPVRTC_RGB_4bpp:
    case kTexFormatPVRTC_RGBA_4bpp:
        return DecompressPVRTC(bytes, sourceSize, width, height, false, destWidth, destHeight, out);
    case kTexFormatETC1_RGB:
    case kTexFormatETC2_RGB:
        return DecompressETCRGB(out, bytes, sourceSize, width, height, destWidth, destHeight);
    case kTexFormatETC2_RGB_Alpha1:
        return DecompressETC2RGBA1(out, bytes, sourceSize, width, height, destWidth, destHeight);
    case kTexFormatETC2_RGBA:
        return DecompressETC2RGBA8(out, bytes, sourceSize, width, height, destWidth, destHeight);
    default:
        break;
    }
    if (IsASTCFormat(format))
    {
        const int32_t edge = GetASTCBlockEdge(format);
        return DecompressASTC(bytes, sourceSize, width, height, destWidth, destHeight, out, edge, edge);
    }
    return false;
}

bool DecompressNativeTextureFormatForMip(int32_t format, int32_t width, int32_t height, int32_t /*mipLevel*/,
                                         const void* source, size_t sourceSize, int32_t destWidth, int32_t destHeight,
                                         void* dest)
{
    return DecompressNativeTextureFormat(format, width, height, source, sourceSize, destWidth, destHeight, dest);
}

// ---- PVRTC ----
// 64-bit blocks in twiddled order: a modulation word, then a colour word holding
// colour B (high half) and colour A (low half, bit 0 the modulation mode). Both
// colours are low-resolution images upscaled bilinearly between block centres;
// each pixel blends them by its modulation value.

namespace pvrtc
{
struct Colour
{
    int32_t r, g, b, a; // 5-bit colour, 4-bit alpha
};

Colour UnpackColourA(uint32_t word)
{
    if (word & 0x8000)
        return {static_cast<int32_t>((word >> 10) & 0x1F), static_cast<int32_t>((word >> 5) & 0x1F),
                static_cast<int32_t>((word & 0x1E) | ((word & 0x1E) >> 4)), 0xF};
    return {static_cast<int32_t>(((word & 0xF00) >> 7) | ((word & 0xF00) >> 11)),
            static_cast<int32_t>(((word & 0xF0) >> 3) | ((word & 0xF0) >> 7)),
            static_cast<int32_t>(((word & 0xE) << 1) | ((word & 0xE) >> 2)),
            static_cast<int32_t>((word & 0x7000) >> 11)};
}

Colour UnpackColourB(uint32_t word)
{
    if (word & 0x80000000u)
        return {static_cast<int32_t>((word >> 26) & 0x1F), static_cast<int32_t>((word >> 21) & 0x1F),
                static_cast<int32_t>((word >> 16) & 0x1F), 0xF};
    return {static_cast<int32_t>(((word & 0xF000000) >> 23) | ((word & 0xF000000) >> 27)),
            static_cast<int32_t>(((word & 0xF00000) >> 19) | ((word & 0xF00000) >> 23)),
            static_cast<int32_t>(((word & 0xF0000) >> 15) | ((word & 0xF0000) >> 19)),
            static_cast<int32_t>((word & 0x70000000) >> 27)};
}

uint32_t TwiddleIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t twiddled = 0, source = 1, destination = 1, shift = 0;
    while (source < minimum)
    {
        if (y & source)
            twiddled |= destination;
        if (x & source)
            twiddled |= destination << 1;
        source <<= 1;
        destination <<= 2;
        ++shift;
    }
    const uint32_t rest = (blocksY < blocksX ? x : y) >> shift;
    return twiddled | (rest << (2 * shift));
}

struct Block
{
    uint32_t modulation;
    uint32_t colour;
};

class Decoder
{
public:
    Decoder(const uint8_t* source, int32_t width, int32_t height, bool twoBit)
        : m_Source(source), m_TwoBit(twoBit), m_BlockWidth(twoBit ? 8 : 4)
    {
        m_BlocksX = std::max(width / m_BlockWidth, 2);
        m_BlocksY = std::max(height / 4, 2);
    }

    Block GetBlock(int32_t x, int32_t y) const
    {
        x = (x % m_BlocksX + m_BlocksX) % m_BlocksX;
        y = (y % m_BlocksY + m_BlocksY) % m_BlocksY;
        const uint8_t* p = m_Source + static_cast<size_t>(TwiddleIndex(m_BlocksX, m_BlocksY, x, y)) * 8;
        Block block;
        std::memcpy(&block.modulation, p, 4);
        std::memcpy(&block.colour, p + 4, 4);
        return block;
    }

    // Modulation weight (0-8) of pixel (px, py) of the image; punchThrough set for a transparent pixel.
    int32_t Modulation(int32_t px, int32_t py, bool& punchThrough) const
    {
        punchThrough = false;
        const int32_t bx = FloorDiv(px, m_BlockWidth), by = FloorDiv(py, 4);
        const Block block = GetBlock(bx, by);
        const int32_t x = px - bx * m_BlockWidth, y = py - by * 4;
        const bool modeFlag = block.colour & 1;
        if (!m_TwoBit)
        {
            const uint32_t value = (block.modulation >> (2 * (y * 4 + x))) & 3;
            if (!modeFlag)
            {
                static constexpr int32_t kStandard[4] = {0, 3, 5, 8};
                return kStandard[value];
            }
            static constexpr int32_t kPunchThrough[4] = {0, 4, 4, 8};
            punchThrough = value == 2;
            return kPunchThrough[value];
        }
        if (!modeFlag)
            return ((block.modulation >> (y * 8 + x)) & 1) ? 8 : 0;
        return TwoBitInterpolated(px, py);
    }

    int32_t BlocksX() const { return m_BlocksX; }
    int32_t BlocksY() const { return m_BlocksY; }
    int32_t BlockWidth() const { return m_BlockWidth; }

private:
    static int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    // In the 2-bit mode with the mode flag set, half of the pixels (a checkerboard)
    // store 2-bit values; the others are interpolated from their stored neighbours,
    // in both directions, horizontally only or vertically only.
    int32_t StoredValue(int32_t px, int32_t py, int32_t* submode) const
    {
        const int32_t bx = FloorDiv(px, 8), by = FloorDiv(py, 4);
        const Block block = GetBlock(bx, by);
        uint32_t bits = block.modulation;
        int32_t mode = 1;
        if (bits & 1)
        {
            mode = (bits & (1u << 20)) ? 3 : 2;
            bits = (bits & (1u << 21)) ? (bits | (1u << 20)) : (bits & ~(1u << 20));
        }
        bits = (bits & 2) ? (bits | 1) : (bits & ~1u);
        if (submode != nullptr)
            *submode = mode;
        const int32_t x = px - bx * 8, y = py - by * 4;
        // Stored pixels in raster order of the checkerboard, two bits each.
        const int32_t order = (y * 8 + x) / 2;
        static constexpr int32_t kValues[4] = {0, 3, 5, 8};
        return kValues[(bits >> (2 * order)) & 3];
    }

    int32_t TwoBitInterpolated(int32_t px, int32_t py) const
    {
        int32_t mode = 1;
        const int32_t bx = FloorDiv(px, 8), by = FloorDiv(py, 4);
        const int32_t x = px - bx * 8, y = py - by * 4;
        if (((x ^ y) & 1) == 0)
            return StoredValue(px, py, nullptr);
        StoredValue(bx * 8, by * 4, &mode);
        const int32_t left = StoredValue(px - 1, py, nullptr), right = StoredValue(px + 1, py, nullptr);
        const int32_t up = StoredValue(px, py - 1, nullptr), down = StoredValue(px, py + 1, nullptr);
        if (mode == 2)
            return (left + right + 1) / 2;
        if (mode == 3)
            return (up + down + 1) / 2;
        return (left + right + up + down + 2) / 4;
    }

    const uint8_t* m_Source;
    bool m_TwoBit;
    int32_t m_BlockWidth;
    int32_t m_BlocksX;
    int32_t m_BlocksY;
};

inline Colour Add(Colour a, Colour b, int32_t wb, int32_t wa)
{
    return {a.r * wa + b.r * wb, a.g * wa + b.g * wb, a.b * wa + b.b * wb, a.a * wa + b.a * wb};
}
} // namespace pvrtc

size_t GetPVRTCSourceSize(int32_t width, int32_t height, bool twoBitMode)
{
    const int32_t blocksX = std::max(width / (twoBitMode ? 8 : 4), 2);
    const int32_t blocksY = std::max(height / 4, 2);
    // The twiddled order of a rectangle addresses up to the next power of two of each axis.
    return static_cast<size_t>(std::bit_ceil(static_cast<uint32_t>(blocksX))) *
           std::bit_ceil(static_cast<uint32_t>(blocksY)) * 8;
}

bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, bool twoBitMode,
                     int32_t destWidth, int32_t destHeight, uint8_t* dest)
{
    using namespace pvrtc;
    if (source == nullptr || dest == nullptr || width <= 0 || height <= 0)
        return false;
    if (sourceSize < GetPVRTCSourceSize(width, height, twoBitMode))
        return false;
    const Decoder decoder(source, width, height, twoBitMode);
    const int32_t blockWidth = decoder.BlockWidth();
    const int32_t rows = std::min(height, destHeight), columns = std::min(width, destWidth);
    for (int32_t py = 0; py < rows; ++py)
    {
        // Blocks whose centres surround the pixel, and the pixel's offset from the first.
        const int32_t sy = py - 2;
        const int32_t by = sy >= 0 ? sy / 4 : -1;
        const int32_t fy = sy - by * 4;
        for (int32_t px = 0; px < columns; ++px)
        {
            const int32_t sx = px - blockWidth / 2;
            const int32_t bx = sx >= 0 ? sx / blockWidth : -1;
            const int32_t fx = sx - bx * blockWidth;
            const Block p = decoder.GetBlock(bx, by), q = decoder.GetBlock(bx + 1, by);
            const Block r = decoder.GetBlock(bx, by + 1), s = decoder.GetBlock(bx + 1, by + 1);
            auto interpolate = [&](Colour (*unpack)(uint32_t))
            {
                const Colour top = Add(unpack(p.colour), unpack(q.colour), fx, blockWidth - fx);
                const Colour bottom = Add(unpack(r.colour), unpack(s.colour), fx, blockWidth - fx);
                return Add(top, bottom, fy, 4 - fy);
            };
            const Colour a = interpolate(UnpackColourA), b = interpolate(UnpackColourB);
            // Weighted sums of 5-bit colours and 4-bit alphas to 8 bits.
            auto colour8 = [&](int32_t sum) { return twoBitMode ? (sum >> 7) + (sum >> 2) : (sum >> 6) + (sum >> 1); };
            auto alpha8 = [&](int32_t sum) { return twoBitMode ? (sum >> 5) + (sum >> 1) : (sum >> 4) + sum; };
            bool punchThrough = false;
            const int32_t m = decoder.Modulation(px, py, punchThrough);
            uint8_t* out = dest + (static_cast<size_t>(py) * destWidth + px) * 4;
            out[0] = static_cast<uint8_t>((colour8(a.r) * (8 - m) + colour8(b.r) * m) / 8);
            out[1] = static_cast<uint8_t>((colour8(a.g) * (8 - m) + colour8(b.g) * m) / 8);
            out[2] = static_cast<uint8_t>((colour8(a.b) * (8 - m) + colour8(b.b) * m) / 8);
            out[3] = punchThrough ? 0 : static_cast<uint8_t>((alpha8(a.a) * (8 - m) + alpha8(b.a) * m) / 8);
        }
    }
    return true;
}

// ---- ASTC ----

namespace astc
{
// The library's internal errors are printed and decoding goes on.
void AstcInternalError(const char* file, int line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

// One decompression context per block size. The library builds its tables when a
// context is made, so the one-time set-up is per block size, on first use.
struct ContextSlot
{
    std::mutex mutex;
    std::atomic<bool> initialised{false};
    astcenc_context* context = nullptr;
};

ContextSlot& GetSlot(int32_t blockWidth, int32_t blockHeight)
{
    static ContextSlot slots[13][13];
    return slots[blockWidth][blockHeight];
}

// Reached from the main thread and from the render thread's uploads: the flag is
// tested again under the lock, so the set-up runs once. False when the library
// refused the block size (reported once).
bool InitAstcDecoderOnce(ContextSlot& slot, int32_t blockWidth, int32_t blockHeight)
{
    if (slot.initialised.load(std::memory_order_acquire))
        return slot.context != nullptr;
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.initialised.load(std::memory_order_relaxed))
    {
        astcenc_config config;
        if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockWidth), static_cast<unsigned>(blockHeight),
                                1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
            astcenc_context_alloc(&config, 1, &slot.context) != ASTCENC_SUCCESS)
        {
            AstcInternalError(__FILE__, __LINE__);
            slot.context = nullptr;
        }
        slot.initialised.store(true, std::memory_order_release);
    }
    return slot.context != nullptr;
}
} // namespace astc

bool DecompressASTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                    int32_t destHeight, uint8_t* dest, int32_t blockWidth, int32_t blockHeight)
{
    if (source == nullptr || dest == nullptr || width <= 0 || height <= 0 || blockWidth < 4 || blockWidth > 12 ||
        blockHeight < 4 || blockHeight > 12)
        return false;
    const size_t blocksX = (static_cast<size_t>(width) + blockWidth - 1) / blockWidth;
    const size_t blocksY = (static_cast<size_t>(height) + blockHeight - 1) / blockHeight;
    if (sourceSize < blocksX * blocksY * 16)
        return false;

    astc::ContextSlot& slot = astc::GetSlot(blockWidth, blockHeight);
    if (!astc::InitAstcDecoderOnce(slot, blockWidth, blockHeight))
        return false;
    // A context is not reentrant: one decode at a time per block size.
    std::lock_guard<std::mutex> lock(slot.mutex);

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    void* planes[1] = {pixels.data()};
    astcenc_image image{};
    image.dim_x = static_cast<unsigned>(width);
    image.dim_y = static_cast<unsigned>(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = planes;
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error result =
        astcenc_decompress_image(slot.context, source, blocksX * blocksY * 16, &image, &identity, 0);
    astcenc_decompress_reset(slot.context);
    if (result != ASTCENC_SUCCESS)
    {
        astc::AstcInternalError(__FILE__, __LINE__);
        return false;
    }
    const int32_t rows = std::min(height, destHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(width, destWidth)) * 4;
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(dest + static_cast<size_t>(row) * destWidth * 4,
                    pixels.data() + static_cast<size_t>(row) * width * 4, rowBytes);
    return true;
}
