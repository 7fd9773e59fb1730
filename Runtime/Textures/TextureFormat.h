#pragma once

#include <cstdint>

// The one integer that describes pixel data everywhere in the engine.
enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatRGBFloat = 23,
    kTexFormatPVRTC_RGB_2bpp = 30,
    kTexFormatPVRTC_RGBA_2bpp = 31,
    kTexFormatPVRTC_RGB_4bpp = 32,
    kTexFormatPVRTC_RGBA_4bpp = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatEAC_R11 = 41,
    kTexFormatEAC_R11_Signed = 42,
    kTexFormatEAC_RG11 = 43,
    kTexFormatEAC_RG11_Signed = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGB_Alpha1 = 46,
    kTexFormatETC2_RGBA = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC1_RGB_Alt = 60,
    kTexFormatETC1_RGBA8_Alt = 61,
    // Internal image formats, never stored in a texture.
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
};

constexpr int kTextureFormatTableSize = 62;

// Bytes per pixel; 0 for block formats and values without an assignment.
int32_t GetBytesFromTextureFormat(int32_t format);
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);
// 0 for compressed formats, else the bytes per pixel.
int32_t GetBytesPerPixelOrZero(int32_t format);

bool IsValidTextureFormat(int32_t format);
bool IsValidImageFormat(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
bool IsHalfFormat(int32_t format);
bool IsFloatFormat(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
bool IsASTCFormat(int32_t format);
bool IsPVRTCFormat(int32_t format);
// Edge of an ASTC block (4, 5, 6, 8, 10, 12); 0 for other formats.
int32_t GetASTCBlockEdge(int32_t format);
int32_t GetTextureFormatBlockSize(int32_t format);
int32_t GetTextureFormatMinimumMipSize(int32_t format);

// Channel layout of an image format, read by the converters and the clear routine.
// For integer kinds a channel is (bits, shift, mask) in the pixel read as a
// little-endian word; for float and half kinds it is (present, element, 1 << element).
struct PixelChannel
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};
enum PixelFormatKind : uint32_t
{
    kPixelKindInteger = 1,
    kPixelKindFloat = 256,
    kPixelKindHalf = 65536,
};
struct PixelFormatDescriptor
{
    uint32_t kind;
    uint32_t bytesPerPixel;
    PixelChannel l, a, r, g, b;
};
static_assert(sizeof(PixelFormatDescriptor) == 17 * 4);

const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format);

int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth);
uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
uint32_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount);
uint32_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format);
