#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>

namespace
{
constexpr int32_t kBytesPerPixel[kTextureFormatTableSize] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0,                           // 60-61
};

bool InRange(int32_t value, int32_t first, int32_t last)
{
    return value >= first && value <= last;
}

int32_t CeilDiv(int32_t value, int32_t divisor)
{
    return (value + divisor - 1) / divisor;
}

constexpr PixelChannel kNone = {0, 0, 0};
constexpr PixelChannel Element(uint32_t index)
{
    return PixelChannel{1, index, 1u << index};
}

constexpr PixelFormatDescriptor kDescAlpha8 = {kPixelKindInteger, 1, kNone, {8, 0, 0xFF}, kNone, kNone, kNone};
constexpr PixelFormatDescriptor kDescARGB4444 = {
    kPixelKindInteger, 2, kNone, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}, {4, 0, 0x000F}};
constexpr PixelFormatDescriptor kDescRGB24 = {kPixelKindInteger, 3, kNone, kNone, {8, 0, 0xFF}, {8, 8, 0xFF00},
                                              {8, 16, 0xFF0000}};
constexpr PixelFormatDescriptor kDescARGB32 = {
    kPixelKindInteger, 4, kNone, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}, {8, 24, 0xFF000000}};
constexpr PixelFormatDescriptor kDescRGB565 = {kPixelKindInteger, 2, kNone, kNone, {5, 11, 0xF800}, {6, 5, 0x07E0},
                                               {5, 0, 0x001F}};
constexpr PixelFormatDescriptor kDescBGR24 = {kPixelKindInteger, 3,           kNone, kNone, {8, 16, 0xFF0000},
                                              {8, 8, 0xFF00},    {8, 0, 0xFF}};
constexpr PixelFormatDescriptor kDescRGBA4444 = {
    kPixelKindInteger, 2, kNone, {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}};
constexpr PixelFormatDescriptor kDescBGRA32 = {
    kPixelKindInteger, 4, kNone, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}};
constexpr PixelFormatDescriptor kDescABGR32 = {
    kPixelKindInteger, 4, kNone, {8, 0, 0xFF}, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}};
constexpr PixelFormatDescriptor kDescRGBA32 = {
    kPixelKindInteger, 4, kNone, {8, 24, 0xFF000000}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}};
constexpr PixelFormatDescriptor kDescARGBFloat = {kPixelKindFloat, 16,         kNone,     Element(0),
                                                  Element(1),      Element(2), Element(3)};
constexpr PixelFormatDescriptor kDescRFloat = {kPixelKindFloat, 4, kNone, kNone, Element(0), kNone, kNone};
constexpr PixelFormatDescriptor kDescRGFloat = {kPixelKindFloat, 8, kNone, kNone, Element(0), Element(1), kNone};
constexpr PixelFormatDescriptor kDescRGBFloat = {kPixelKindFloat, 12, kNone, kNone, Element(0), Element(1), Element(2)};
constexpr PixelFormatDescriptor kDescRGBAFloat = {kPixelKindFloat, 16,         kNone,     Element(3),
                                                  Element(0),      Element(1), Element(2)};
constexpr PixelFormatDescriptor kDescRHalf = {kPixelKindHalf, 2, kNone, kNone, Element(0), kNone, kNone};
constexpr PixelFormatDescriptor kDescRGHalf = {kPixelKindHalf, 4, kNone, kNone, Element(0), Element(1), kNone};
constexpr PixelFormatDescriptor kDescRGBAHalf = {kPixelKindHalf, 8,          kNone,     Element(3),
                                                 Element(0),     Element(1), Element(2)};
} // namespace

int32_t GetBytesFromTextureFormat(int32_t format)
{
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    if (format < 0 || format >= kTextureFormatTableSize)
        return 0;
    return kBytesPerPixel[format];
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesFromTextureFormat(format);
}

int32_t GetBytesPerPixelOrZero(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 61);
}

bool IsValidImageFormat(int32_t format)
{
    return InRange(format, 1, 8) || InRange(format, 13, 21) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32;
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
    case 61:
        return true;
    default:
        return InRange(format, 54, 59);
    }
}

bool IsHalfFormat(int32_t format)
{
    return InRange(format, 15, 17);
}

bool IsFloatFormat(int32_t format)
{
    return format == 6 || InRange(format, 18, 20) || format == 23;
}

bool IsCompressedTextureFormat(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 28, 36) || InRange(format, 41, 59);
}

bool IsASTCFormat(int32_t format)
{
    return InRange(format, 48, 59);
}

bool IsPVRTCFormat(int32_t format)
{
    return InRange(format, 30, 33);
}

int32_t GetASTCBlockEdge(int32_t format)
{
    static constexpr int32_t kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (!IsASTCFormat(format))
        return 0;
    return kEdges[(format - 48) % 6];
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    if (InRange(format, 10, 12) || format == 28 || format == 29 || InRange(format, 34, 36) || InRange(format, 41, 47))
        return 4;
    return 1;
}

int32_t GetTextureFormatMinimumMipSize(int32_t format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33 || format == 60 || format == 61)
        return 8;
    if (InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47))
        return 4;
    return 1;
}

const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return kDescAlpha8;
    case kTexFormatARGB4444:
        return kDescARGB4444;
    case kTexFormatRGB24:
        return kDescRGB24;
    case kTexFormatARGB32:
        return kDescARGB32;
    case kTexFormatRGB565:
        return kDescRGB565;
    case kTexFormatBGR24:
        return kDescBGR24;
    case kTexFormatRGBA4444:
        return kDescRGBA4444;
    case kTexFormatBGRA32:
        return kDescBGRA32;
    case kTexFormatABGR32:
        return kDescABGR32;
    case kTexFormatARGBFloat:
        return kDescARGBFloat;
    case kTexFormatRFloat:
        return kDescRFloat;
    case kTexFormatRGFloat:
        return kDescRGFloat;
    case kTexFormatRGBFloat:
        return kDescRGBFloat;
    case kTexFormatRGBAFloat:
        return kDescRGBAFloat;
    case kTexFormatRHalf:
        return kDescRHalf;
    case kTexFormatRGHalf:
        return kDescRGHalf;
    case kTexFormatRGBAHalf:
        return kDescRGBAHalf;
    default:
        return kDescRGBA32;
    }
}

int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth)
{
    uint32_t largest =
        std::max({static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(depth)});
    // floor(log2) by nibbles: the table holds the bit length of 0..15.
    static constexpr int32_t kBitLength[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    int32_t bits = 0;
    while (largest >= 16)
    {
        largest >>= 4;
        bits += 4;
    }
    bits += kBitLength[largest];
    return bits <= 1 ? 1 : bits;
}

uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    switch (format)
    {
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
        return static_cast<uint32_t>(CeilDiv(width, 4)) * CeilDiv(height, 4) * 16;
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
        return static_cast<uint32_t>(CeilDiv(width, 4)) * CeilDiv(height, 4) * 8;
    case kTexFormatPVRTC_RGB_2bpp:
    case kTexFormatPVRTC_RGBA_2bpp:
        return (static_cast<uint32_t>(std::max(height, 8)) * 2 * std::max(width, 16) + 7) / 8;
    case kTexFormatPVRTC_RGB_4bpp:
    case kTexFormatPVRTC_RGBA_4bpp:
        return (static_cast<uint32_t>(std::max(height, 8)) * 4 * std::max(width, 8) + 7) / 8;
    case kTexFormatETC1_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_Signed:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGB_Alpha1:
    case kTexFormatETC1_RGB_Alt:
        return (static_cast<uint32_t>(std::max(height, 4)) * 4 * std::max(width, 4) + 7) / 8;
    case kTexFormatEAC_RG11:
    case kTexFormatEAC_RG11_Signed:
    case kTexFormatETC2_RGBA:
    case kTexFormatETC1_RGBA8_Alt:
        return (static_cast<uint32_t>(std::max(height, 4)) * 8 * std::max(width, 4) + 7) / 8;
    case kTexFormatPacked16:
        return static_cast<uint32_t>(width) * height * 2;
    default:
        break;
    }
    if (IsASTCFormat(format))
    {
        const int32_t edge = GetASTCBlockEdge(format);
        return static_cast<uint32_t>(CeilDiv(width, edge)) * CeilDiv(height, edge) * 16;
    }
    return static_cast<uint32_t>(height) * static_cast<uint32_t>(GetRowBytesFromWidthAndFormat(width, format));
}

uint32_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    if (width == 0 || height == 0 || mipCount <= 0)
        return 0;
    uint32_t total = 0;
    // Levels past the 31st are 1 x 1 (a shift by the type's width or more has no meaning).
    for (int32_t level = 0; level < mipCount; ++level)
        total += CalculateImageSize(level < 31 ? std::max(width >> level, 1) : 1,
                                    level < 31 ? std::max(height >> level, 1) : 1, format);
    return total;
}

uint32_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format)
{
    return CalculateMipChainSize(width, height, format, CalculateMipMapCount(width, height, 1));
}
