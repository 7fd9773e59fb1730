/*
 * Reads and writes single pixels and rectangles in many formats, decompresses block formats for
 * reading, builds mip chains, pads images and decodes normal maps and texture values. Pixel reads
 * go through a switch per format to floats or bytes; compressed images are first expanded into a
 * temporary RGBA32 region, from which ReadCompressedRectangle copies before freeing it. The public
 * pixel functions wrap or check coordinates and formats before they use the helpers in
 * pixel_access, which mostly take valid arguments for granted. ImagePixels rows are addressed as
 * tightly packed, while ImageReference rows are found through GetRow.
 */
#include "Runtime/Textures/ImageOperations.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureDecompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pixel_access
{
// About 1/255, close enough that FloatToByte gives back the byte a value was read from.
constexpr float kByteToFloat = 0.003921569f;
const char* const kReadMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                                 "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kWriteMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

inline float FromByte(uint8_t value)
{
    return static_cast<float>(value) * kByteToFloat;
}
// Copied by memcpy because pixel data need not be aligned for 16-bit access. The value is taken in
// the machine's byte order.
inline uint16_t Read16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Write16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
inline float ReadFloat(const uint8_t* p, int index)
{
    float v;
    std::memcpy(&v, p + index * 4, 4);
    return v;
}

// Block formats that may be read a region at a time. PVRTC is not among them; GetImagePixels32
// admits it separately.
bool IsDecompressable(int32_t format)
{
    return format == kTexFormatETC1_RGB || format == kTexFormatETC2_RGB || format == kTexFormatETC2_RGB_Alpha1 ||
           format == kTexFormatETC2_RGBA || IsASTCFormat(format);
}

// One pixel as floats; false for a format without a reader.
bool ReadPixelFloat(int32_t format, const uint8_t* p, ColorRGBAf& c)
{
    // Channels that a format does not store read as 1, so Alpha8 is white with its own alpha, and
    // RFloat has full green, blue and alpha.
    switch (format)
    {
    case kTexFormatAlpha8:
        c = {1, 1, 1, FromByte(p[0])};
        return true;
    case kTexFormatARGB4444:
    {
        const uint16_t v = Read16(p);
        // Alpha sits in the top four bits: 0xF084 gives alpha 1, red 0, green 8/15 and blue 4/15.
        c = {((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f, (v >> 12) / 15.0f};
        return true;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Read16(p);
        c = {(v >> 12) / 15.0f, ((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f};
        return true;
    }
    case kTexFormatRGB24:
        c = {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), 1};
        return true;
    case kTexFormatBGR24:
        c = {FromByte(p[2]), FromByte(p[1]), FromByte(p[0]), 1};
        return true;
    case kTexFormatRGBA32:
        c = {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), FromByte(p[3])};
        return true;
    case kTexFormatARGB32:
        c = {FromByte(p[1]), FromByte(p[2]), FromByte(p[3]), FromByte(p[0])};
        return true;
    case kTexFormatBGRA32:
        c = {FromByte(p[2]), FromByte(p[1]), FromByte(p[0]), FromByte(p[3])};
        return true;
    case kTexFormatRGB565:
    {
        const uint16_t v = Read16(p);
        c = {(v >> 11) * (1.0f / 31), ((v >> 5) & 63) * (1.0f / 63), (v & 31) * (1.0f / 31), 1};
        return true;
    }
    case kTexFormatARGBFloat:
        c = {ReadFloat(p, 1), ReadFloat(p, 2), ReadFloat(p, 3), ReadFloat(p, 0)};
        return true;
    case kTexFormatRFloat:
        c = {ReadFloat(p, 0), 1, 1, 1};
        return true;
    case kTexFormatRGFloat:
        c = {ReadFloat(p, 0), ReadFloat(p, 1), 1, 1};
        return true;
    case kTexFormatRGBFloat:
        c = {ReadFloat(p, 0), ReadFloat(p, 1), ReadFloat(p, 2), 1};
        return true;
    case kTexFormatRGBAFloat:
        c = {ReadFloat(p, 0), ReadFloat(p, 1), ReadFloat(p, 2), ReadFloat(p, 3)};
        return true;
    case kTexFormatRHalf:
        c = {HalfToFloat(Read16(p)), 1, 1, 1};
        return true;
    case kTexFormatRGHalf:
        c = {HalfToFloat(Read16(p)), HalfToFloat(Read16(p + 2)), 1, 1};
        return true;
    case kTexFormatRGBAHalf:
        c = {HalfToFloat(Read16(p)), HalfToFloat(Read16(p + 2)), HalfToFloat(Read16(p + 4)),
             HalfToFloat(Read16(p + 6))};
        return true;
    default:
        return false;
    }
}

// Byte twin of ReadPixelFloat. The formats listed are expanded with integers; others are read as
// floats and rounded, which clips float pixels to 0..1. Returns false, with c unchanged, when
// neither switch knows the format.
bool ReadPixel32(int32_t format, const uint8_t* p, ColorRGBA8& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        c = {255, 255, 255, p[0]};
        return true;
    case kTexFormatARGB4444:
    {
        const uint16_t v = Read16(p);
        // A nibble times 17 repeats its four bits, so 15 gives 255 and 8 gives 136 (0x88).
        c = {static_cast<uint8_t>(((v >> 8) & 15) * 17), static_cast<uint8_t>(((v >> 4) & 15) * 17),
             static_cast<uint8_t>((v & 15) * 17), static_cast<uint8_t>((v >> 12) * 17)};
        return true;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Read16(p);
        c = {static_cast<uint8_t>((v >> 12) * 17), static_cast<uint8_t>(((v >> 8) & 15) * 17),
             static_cast<uint8_t>(((v >> 4) & 15) * 17), static_cast<uint8_t>((v & 15) * 17)};
        return true;
    }
    case kTexFormatRGB24:
        c = {p[0], p[1], p[2], 255};
        return true;
    case kTexFormatBGR24:
        c = {p[2], p[1], p[0], 255};
        return true;
    case kTexFormatRGBA32:
        c = {p[0], p[1], p[2], p[3]};
        return true;
    case kTexFormatARGB32:
        c = {p[1], p[2], p[3], p[0]};
        return true;
    case kTexFormatBGRA32:
        c = {p[2], p[1], p[0], p[3]};
        return true;
    case kTexFormatRGB565:
    {
        const uint32_t v = Read16(p), r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the low ones so that the full range is reached: red 31
        // gives 248 | 7 = 255, where a plain shift would stop at 248.
        c = {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
             static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
        return true;
    }
    default:
    {
        ColorRGBAf f;
        if (!ReadPixelFloat(format, p, f))
            return false;
        c = ConvertColorToRGBA8(f);
        return true;
    }
    }
}

// Reverse of ReadPixelFloat, with ABGR32 in addition. Byte and packed formats clamp to 0..1 and
// round; float formats store the value as it is, and half formats hand it unclamped to the
// converter. Channels without a place in the format are dropped.
bool WritePixelFloat(int32_t format, uint8_t* p, const ColorRGBAf& c)
{
    // Rounds to the nearest of 16 steps: 0.5 * 15 + 0.5 = 8.
    auto nibble = [](float v) { return static_cast<uint32_t>(std::min(std::max(v, 0.0f), 1.0f) * 15.0f + 0.5f); };
    FloatToHalfConverter& toHalf = GetFloatToHalfConverter();
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = FloatToByte(c.a);
        return true;
    case kTexFormatARGB4444:
        Write16(p, static_cast<uint16_t>((nibble(c.a) << 12) | (nibble(c.r) << 8) | (nibble(c.g) << 4) | nibble(c.b)));
        return true;
    case kTexFormatRGBA4444:
        Write16(p, static_cast<uint16_t>((nibble(c.r) << 12) | (nibble(c.g) << 8) | (nibble(c.b) << 4) | nibble(c.a)));
        return true;
    case kTexFormatRGB24:
        p[0] = FloatToByte(c.r);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.b);
        return true;
    case kTexFormatBGR24:
        p[0] = FloatToByte(c.b);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.r);
        return true;
    case kTexFormatRGBA32:
        p[0] = FloatToByte(c.r);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.b);
        p[3] = FloatToByte(c.a);
        return true;
    case kTexFormatARGB32:
        p[0] = FloatToByte(c.a);
        p[1] = FloatToByte(c.r);
        p[2] = FloatToByte(c.g);
        p[3] = FloatToByte(c.b);
        return true;
    case kTexFormatBGRA32:
        p[0] = FloatToByte(c.b);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.r);
        p[3] = FloatToByte(c.a);
        return true;
    case kTexFormatABGR32:
        p[0] = FloatToByte(c.a);
        p[1] = FloatToByte(c.b);
        p[2] = FloatToByte(c.g);
        p[3] = FloatToByte(c.r);
        return true;
    case kTexFormatRGB565:
    {
        auto scaled = [](float v, float s)
        { return static_cast<uint32_t>(std::min(std::max(v, 0.0f), 1.0f) * s + 0.5f); };
        Write16(p, static_cast<uint16_t>((scaled(c.r, 31) << 11) | (scaled(c.g, 63) << 5) | scaled(c.b, 31)));
        return true;
    }
    case kTexFormatARGBFloat:
    {
        const float v[4] = {c.a, c.r, c.g, c.b};
        std::memcpy(p, v, 16);
        return true;
    }
    case kTexFormatRFloat:
        std::memcpy(p, &c.r, 4);
        return true;
    case kTexFormatRGFloat:
        // This and the wider copies below count on r, g, b and a lying next to each other in
        // ColorRGBAf, in that order.
        std::memcpy(p, &c.r, 8);
        return true;
    case kTexFormatRGBFloat:
        std::memcpy(p, &c.r, 12);
        return true;
    case kTexFormatRGBAFloat:
        std::memcpy(p, &c.r, 16);
        return true;
    case kTexFormatRHalf:
        Write16(p, toHalf.Convert(c.r));
        return true;
    case kTexFormatRGHalf:
        Write16(p, toHalf.Convert(c.r));
        Write16(p + 2, toHalf.Convert(c.g));
        return true;
    case kTexFormatRGBAHalf:
        Write16(p, toHalf.Convert(c.r));
        Write16(p + 2, toHalf.Convert(c.g));
        Write16(p + 4, toHalf.Convert(c.b));
        Write16(p + 6, toHalf.Convert(c.a));
        return true;
    default:
        return false;
    }
}

// Brings a coordinate into 0..size-1, by clamping to the edge or by repeating the image. A size of
// 0 gives 0, which keeps the modulo from dividing by zero.
int32_t WrapCoordinate(int32_t value, int32_t size, bool clamp)
{
    if (clamp)
        return (value < 0 || size < 1) ? 0 : std::min(value, size - 1);
    if (size == 0)
        return 0;
    // Lifts a negative value by enough whole sizes to make it non-negative, since % keeps the sign
    // of its left side: for size 4, -1 gains 4 and -5 gains 8, and both end at 3.
    if (value < 0)
        value += static_cast<int32_t>(static_cast<int64_t>(size) * (1 - value / size));
    return value % size;
}

// Expects coordinates already inside the image and rows without padding. The size_t product keeps
// the offsets of large images from overflowing 32 bits.
const uint8_t* PixelAddress(const ImagePixels& image, int32_t x, int32_t y)
{
    const int32_t bytes = GetBytesFromTextureFormat(image.format);
    return image.pixels + (static_cast<size_t>(y) * image.width + x) * bytes;
}

bool CheckRectangle(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ROVED_CHECK(w > 0 && h > 0, false, "Width and height must be positive");
    // The sums are 64-bit so that an x near the int32_t limit plus a width cannot wrap to a
    // negative number and pass the test.
    const int64_t right = static_cast<int64_t>(x) + w, top = static_cast<int64_t>(y) + h;
    if (x < 0 || y < 0 || right > image.width || top > image.height)
    {
        // Each failed test overwrites the message of the one before.
        std::string message;
        if (x < 0)
            message = Format("Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            message = Format("Texture rectangle is out of bounds (%d < 0)", y);
        if (right > image.width)
            message = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, w, image.width);
        if (top > image.height)
            message = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, h, image.height);
        ErrorString(message);
        return false;
    }
    return true;
}

// Reads the rectangle of a compressed image as RGBA32 bytes into out (w entries a row).
bool ReadCompressedRectangle(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBA8* out)
{
    int32_t rowPixels = 0, edge = 0;
    uint8_t* region = DecompressImageRegion(image, x, y, w, h, rowPixels, edge);
    if (region == nullptr)
        return false;
    // The region starts at the block boundary at or before x, so for x = 5 and an edge of 4 the
    // wanted pixel is in column 1. PVRTC is expanded whole, so there the offset is x itself.
    const int32_t offsetX = IsPVRTCFormat(image.format) ? x : x % edge;
    const int32_t offsetY = IsPVRTCFormat(image.format) ? y : y % edge;
    for (int32_t j = 0; j < h; ++j)
        std::memcpy(out + static_cast<size_t>(j) * w,
                    region + (static_cast<size_t>(offsetY + j) * rowPixels + offsetX) * 4, static_cast<size_t>(w) * 4);
    ROVED_FREE(kMemTempAlloc, region);
    return true;
}
} // namespace pixel_access

using namespace pixel_access;

ColorRGBA8 ConvertColorToRGBA8(const ColorRGBAf& color)
{
    return {FloatToByte(color.r), FloatToByte(color.g), FloatToByte(color.b), FloatToByte(color.a)};
}

// Falls back to white when the pixel cannot be read. For a compressed format the surrounding block
// is decompressed to get one pixel, so a rectangle read is cheaper for many of them.
ColorRGBAf GetImagePixel(const ImagePixels& image, bool clamp, int32_t x, int32_t y)
{
    const ColorRGBAf white{1, 1, 1, 1};
    if (image.pixels == nullptr)
        return white;
    x = WrapCoordinate(x, image.width, clamp);
    y = WrapCoordinate(y, image.height, clamp);
    if (IsCompressedTextureFormat(image.format))
    {
        ROVED_CHECK(IsDecompressable(image.format), white, "%s", kReadMessage);
        ColorRGBA8 pixel;
        if (!ReadCompressedRectangle(image, x, y, 1, 1, &pixel))
            return white;
        return {FromByte(pixel.r), FromByte(pixel.g), FromByte(pixel.b), FromByte(pixel.a)};
    }
    ColorRGBAf color;
    ROVED_CHECK(ReadPixelFloat(image.format, PixelAddress(image, x, y), color), white, "%s", kReadMessage);
    return color;
}

// Blends the four pixels around (u * width, v * height). There is no half-pixel shift: u = 0 gives
// column 0 unblended, and in a row of 4 pixels u = 0.375 gives 1.5, an even mix of columns 1 and
// 2.
ColorRGBAf GetImagePixelBilinear(const ImagePixels& image, bool clamp, float u, float v)
{
    const ColorRGBAf white{1, 1, 1, 1};
    const float fx = static_cast<float>(image.width) * u, fy = static_cast<float>(image.height) * v;
    // The cast truncates toward zero, so negative values are first moved down by almost 1 to get a
    // floor: -0.5 becomes about -1.5 and then -1, which leaves a blend weight of 0.5.
    const int32_t x0 = static_cast<int32_t>(fx < 0 ? fx - 0.99999994f : fx);
    const int32_t y0 = static_cast<int32_t>(fy < 0 ? fy - 0.99999994f : fy);
    ROVED_CHECK(!IsCompressedTextureFormat(image.format) || IsDecompressable(image.format), white, "%s", kReadMessage);
    ColorRGBAf c[2][2];
    // A 2x2 square inside the image is decompressed in a single call instead of once per pixel. At
    // an edge the slower path is needed, because clamping or repeating takes some of the
    // neighbours from elsewhere in the image.
    if (IsDecompressable(image.format) && x0 >= 0 && y0 >= 0 && x0 + 2 <= image.width && y0 + 2 <= image.height)
    {
        ColorRGBAf block[4];
        if (!GetImagePixels(image, x0, y0, 2, 2, block))
            return white;
        // The block comes row by row while c is indexed [x][y], hence block[1] goes to c[1][0].
        c[0][0] = block[0], c[1][0] = block[1], c[0][1] = block[2], c[1][1] = block[3];
    }
    else
    {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                c[i][j] = GetImagePixel(image, clamp, x0 + i, y0 + j);
    }
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    return (c[0][0] * (1 - tx) + c[1][0] * tx) * (1 - ty) + (c[0][1] * (1 - tx) + c[1][1] * tx) * ty;
}

bool GetImagePixels32(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBA8* out)
{
    if (!CheckRectangle(image, x, y, w, h))
        return false;
    const int32_t format = image.format;
    if (IsCompressedTextureFormat(format))
    {
        // PVRTC passes only as a whole image; a smaller rectangle of it is refused.
        const bool whole = x == 0 && y == 0 && w == image.width && h == image.height;
        ROVED_CHECK(IsDecompressable(format) || (IsPVRTCFormat(format) && whole), false, "%s", kReadMessage);
        return ReadCompressedRectangle(image, x, y, w, h, out);
    }
    // This list is shorter than what ReadPixel32 can convert: RHalf and the 4444 formats, for
    // example, can be read through GetImagePixel but not as a rectangle. The formats let through
    // have a reader, so the calls below need no test of the result.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kReadMessage);
        return false;
    }
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            ReadPixel32(format, PixelAddress(image, x + i, y + j), out[static_cast<size_t>(j) * w + i]);
    return true;
}

// Compressed images go through the byte version and are widened afterwards, so their values move
// in 8-bit steps. Other formats are read as floats directly, which keeps values outside 0..1 in
// the float and half formats.
bool GetImagePixels(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBAf* out)
{
    if (!CheckRectangle(image, x, y, w, h))
        return false;
    const int32_t format = image.format;
    if (IsCompressedTextureFormat(format))
    {
        std::vector<ColorRGBA8> bytes(static_cast<size_t>(w) * h);
        if (!GetImagePixels32(image, x, y, w, h, bytes.data()))
            return false;
        for (size_t i = 0; i < bytes.size(); ++i)
            out[i] = {FromByte(bytes[i].r), FromByte(bytes[i].g), FromByte(bytes[i].b), FromByte(bytes[i].a)};
        return true;
    }
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kReadMessage);
        return false;
    }
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            ReadPixelFloat(format, PixelAddress(image, x + i, y + j), out[static_cast<size_t>(j) * w + i]);
    return true;
}

// Writes w * h colours, row by row starting at y. Format, array size and rectangle are tested
// before the first write, so a refused call leaves the image untouched.
bool SetImagePixels(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, const ColorRGBAf* colors,
                    size_t colorCount)
{
    ROVED_CHECK(!IsCompressedTextureFormat(image.format), false, "%s", kWriteMessage);
    ROVED_CHECK(w > 0 && h > 0, false, "Width and height must be positive");
    // Both factors are widened before multiplying; in 32 bits 65536 * 65536 does not fit, and a
    // short array could pass.
    ROVED_CHECK(colorCount >= static_cast<size_t>(w) * static_cast<size_t>(h), false,
                "Array size must be at least width*height");
    ROVED_CHECK(x >= 0 && y >= 0 && static_cast<int64_t>(x) + w <= image.width &&
                    static_cast<int64_t>(y) + h <= image.height,
                false, "Texture rectangle is out of bounds");
    // The list differs from that of the rectangle reads: one- and two-channel float and half
    // formats can be written, BGRA32 cannot.
    switch (image.format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kWriteMessage);
        return false;
    }
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            WritePixelFloat(image.format, const_cast<uint8_t*>(PixelAddress(image, x + i, y + j)),
                            colors[static_cast<size_t>(j) * w + i]);
    return true;
}

// Returns a kMemTempAlloc buffer of RGBA32 pixels that covers the rectangle, or null when
// decompression fails. The caller frees it. rowPixels gives the row length of the buffer and
// blockEdge the grid its origin is aligned to; both are left unset on failure.
uint8_t* DecompressImageRegion(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& rowPixels,
                               int32_t& blockEdge)
{
    const int32_t format = image.format;
    const size_t totalSize = CalculateImageSize(image.width, image.height, format);
    // PVRTC pixels also depend on neighbouring blocks, so the whole image is expanded and x, y, w
    // and h go unused. The reported edge is the image width.
    if (IsPVRTCFormat(format))
    {
        auto* buffer =
            static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, static_cast<size_t>(image.width) * image.height * 4));
        if (!DecompressNativeTextureFormat(format, image.width, image.height, image.pixels, totalSize, image.width,
                                           image.height, buffer))
        {
            ROVED_FREE(kMemTempAlloc, buffer);
            return nullptr;
        }
        rowPixels = image.width;
        blockEdge = image.width;
        return buffer;
    }
    const int32_t edge = IsASTCFormat(format) ? GetASTCBlockEdge(format) : 4;
    // The start is rounded down and the end up to block boundaries. For x = 5, w = 4 and an edge
    // of 4, x0 is 4 and the width is (1 + 4 + 3) / 4 * 4 = 8, covering columns 4 to 11.
    const int32_t x0 = x / edge * edge, y0 = y / edge * edge;
    const int32_t regionWidth = (x - x0 + w + edge - 1) / edge * edge;
    const int32_t regionHeight = (y - y0 + h + edge - 1) / edge * edge;
    auto* buffer =
        static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, static_cast<size_t>(regionWidth) * regionHeight * 4));
    std::memset(buffer, 0, static_cast<size_t>(regionWidth) * regionHeight * 4);
    // One row of blocks is decompressed at a time: the region's blocks are contiguous within a
    // block row, but the rest of the image's blocks lie between one such row and the next.
    for (int32_t row = 0; row < regionHeight; row += edge)
    {
        // Adds the blocks left of x0 to the block rows above. The width is raised to one full
        // block for images narrower than that.
        const size_t offset =
            CalculateImageSize(x0, edge, format) + CalculateImageSize(std::max(image.width, edge), y0 + row, format);
        // The offset test comes first because totalSize - offset is unsigned and would wrap to a
        // huge byte count.
        if (offset >= totalSize ||
            !DecompressNativeTextureFormat(format, regionWidth, edge, image.pixels + offset, totalSize - offset,
                                           regionWidth, edge, buffer + static_cast<size_t>(row) * regionWidth * 4))
        {
            ROVED_FREE(kMemTempAlloc, buffer);
            return nullptr;
        }
    }
    rowPixels = regionWidth;
    blockEdge = edge;
    return buffer;
}

// Fills in the smaller levels behind the first one, each made from the level before it. pixels
// must have room for the full chain, packed without gaps. Dimensions halve, rounding down but not
// below 1, so 5 x 3 is followed by 2 x 1 and then 1 x 1.
void BuildImageMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const int32_t levels = CalculateMipMapCount(width, height, depth);
    // An image without pixels has no chain: its "levels" would be laid out past it.
    if (levels < 2 || pixels == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int32_t bytes = GetBytesFromTextureFormat(format);
    FloatToHalfConverter& toHalf = GetFloatToHalfConverter();
    std::vector<uint8_t> scratch;
    uint8_t* current = pixels;
    int32_t w = width, h = height, d = depth;
    for (int32_t level = 1; level < levels; ++level)
    {
        const int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = current + static_cast<size_t>(w) * h * d * bytes;
        const size_t sliceBytes = static_cast<size_t>(w) * h * bytes,
                     nextSliceBytes = static_cast<size_t>(nw) * nh * bytes;
        // With a single slice a 2D scale is the whole job. Otherwise two neighbouring slices are
        // scaled and then averaged: slices 0 and 1 make slice 0 of the next level, 2 and 3 make
        // slice 1.
        if (d == 1)
            BlitImage(ImageReference(nw, nh, nw * bytes, format, next),
                      ImageReference(w, h, w * bytes, format, current), kBlitModeBilinear);
        else
        {
            // Holds the second scaled slice of a pair while the first is already in its final
            // place.
            scratch.resize(nextSliceBytes + Image::kSlackBytes);
            for (int32_t s = 0; s < std::max(d / 2, 1); ++s)
            {
                uint8_t* out = next + s * nextSliceBytes;
                BlitImage(ImageReference(nw, nh, nw * bytes, format, out),
                          ImageReference(w, h, w * bytes, format, current + (2 * s) * sliceBytes), kBlitModeBilinear);
                BlitImage(ImageReference(nw, nh, nw * bytes, format, scratch.data()),
                          ImageReference(w, h, w * bytes, format, current + (2 * s + 1) * sliceBytes),
                          kBlitModeBilinear);
                // The average depends on the storage: halves are converted to float and back,
                // because averaging their bit patterns would not average the values they stand
                // for.
                if (IsHalfFormat(format))
                    for (size_t i = 0; i + 1 < nextSliceBytes; i += 2)
                    {
                        uint16_t a, b;
                        std::memcpy(&a, out + i, 2);
                        std::memcpy(&b, scratch.data() + i, 2);
                        const uint16_t avg = toHalf.Convert((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
                        std::memcpy(out + i, &avg, 2);
                    }
                else if (IsFloatFormat(format))
                    for (size_t i = 0; i + 3 < nextSliceBytes; i += 4)
                    {
                        float a, b;
                        std::memcpy(&a, out + i, 4);
                        std::memcpy(&b, scratch.data() + i, 4);
                        const float avg = (a + b) * 0.5f;
                        std::memcpy(out + i, &avg, 4);
                    }
                else
                    for (size_t i = 0; i < nextSliceBytes; ++i)
                        out[i] = static_cast<uint8_t>((out[i] + scratch[i]) >> 1);
            }
        }
        // The pointer and the three dimensions must advance together, as the next level's address
        // is computed from them.
        current = next;
        w = nw, h = nh, d = nd;
    }
}

// Repeats the last valid column to the right and then the last valid row downwards. The order
// matters: the last valid row is already filled to the full width when it is copied, so the
// remaining corner gets the corner pixel. A valid area as large as the image changes nothing.
void ExtendImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight)
{
    if (image.IsEmpty() || validWidth <= 0 || validHeight <= 0)
        return;
    validWidth = std::min(validWidth, image.width);
    validHeight = std::min(validHeight, image.height);
    const int32_t bytes = GetBytesFromTextureFormat(image.format);
    for (int32_t row = 0; row < validHeight; ++row)
    {
        uint8_t* line = image.GetRow(row);
        const uint8_t* last = line + (validWidth - 1) * bytes;
        for (int32_t x = validWidth; x < image.width; ++x)
            std::memcpy(line + x * bytes, last, bytes);
    }
    const uint8_t* lastRow = image.GetRow(validHeight - 1);
    for (int32_t row = validHeight; row < image.height; ++row)
        std::memcpy(image.GetRow(row), lastRow, static_cast<size_t>(image.width) * bytes);
}

// Copies the blocks that both images have room for. Source and destination are packed block rows,
// each with its own row step, and sizes round up to whole blocks: 5 pixels with an edge of 4 take
// 2. With zeroPad the rest of dst is zeroed; without it those bytes stay as they were.
void CopyCompressedImage(int32_t format, const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                         int32_t dstWidth, int32_t dstHeight, bool zeroPad)
{
    // The formats treated as having 8-byte blocks; others are copied as 16-byte blocks.
    const bool small = format == kTexFormatDXT1 || format == kTexFormatETC1_RGB || format == kTexFormatATC_RGB ||
                       format == kTexFormatEAC_R11 || format == kTexFormatEAC_R11_Signed ||
                       format == kTexFormatETC2_RGB || format == kTexFormatETC2_RGB_Alpha1;
    const size_t blockBytes = small ? 8 : 16;
    const int32_t edge = IsASTCFormat(format) ? GetASTCBlockEdge(format) : 4;
    const int32_t srcBlocksX = (srcWidth + edge - 1) / edge, srcBlocksY = (srcHeight + edge - 1) / edge;
    const int32_t dstBlocksX = (dstWidth + edge - 1) / edge, dstBlocksY = (dstHeight + edge - 1) / edge;
    const int32_t copyX = std::min(srcBlocksX, dstBlocksX), copyY = std::min(srcBlocksY, dstBlocksY);
    for (int32_t row = 0; row < copyY; ++row)
    {
        uint8_t* out = dst + static_cast<size_t>(row) * dstBlocksX * blockBytes;
        std::memcpy(out, src + static_cast<size_t>(row) * srcBlocksX * blockBytes, copyX * blockBytes);
        if (zeroPad)
            std::memset(out + copyX * blockBytes, 0, (dstBlocksX - copyX) * blockBytes);
    }
    if (zeroPad)
        for (int32_t row = copyY; row < dstBlocksY; ++row)
            std::memset(dst + static_cast<size_t>(row) * dstBlocksX * blockBytes, 0, dstBlocksX * blockBytes);
}

// linear makes a difference in modes 1, 7, 2 and 5. Modes without a case of their own, 0 among
// them, get the default values.
TextureDecodeValues GetTextureDecodeValues(int32_t usageMode, bool linear)
{
    switch (usageMode)
    {
    case 1:
    case 7:
        return linear ? TextureDecodeValues{4.5947938f, 0.01f, 0, 0} : TextureDecodeValues{2.0f, 0.01f, 0, 0};
    case 2:
    case 5:
        return linear ? TextureDecodeValues{34.493244f, 2.2f, 0, 0} : TextureDecodeValues{5.0f, 1.0f, 0, 0};
    case 4:
        return {2.0f, 0.01f, -1.0f, 0};
    default:
        return {1.0f, 0.01f, 0, 0};
    }
}

// Starts from the table and replaces x with the decoded value; the other three numbers stay. For a
// value of 1 this gives the table's own x: in mode 1 with linear set, toLinear(2) = 2^2.2, about
// 4.5948.
TextureDecodeValues DecodeTextureValue(int32_t usageMode, bool linear, float value)
{
    TextureDecodeValues result = GetTextureDecodeValues(usageMode, linear);
    // The sRGB curve below 1 and a plain 2.2 power above it, with 1 itself kept exact.
    auto toLinear = [](float v)
    {
        if (v <= 0.04045f)
            return v / 12.92f;
        if (v < 1.0f)
            return std::pow((v + 0.055f) / 1.055f, 2.4f);
        if (v == 1.0f)
            return 1.0f;
        return std::pow(v, 2.2f);
    };
    switch (usageMode)
    {
    case 0:
        result.x = linear ? toLinear(value) : value;
        break;
    case 1:
    case 7:
        // The doubling comes before the conversion, so 0.5 gives toLinear(1) = 1. Modes 2 and 5
        // convert first and scale afterwards.
        result.x = linear ? toLinear(2 * value) : 2 * value;
        break;
    case 2:
    case 5:
        result.x = linear ? toLinear(value) * 34.493244f : 5 * value;
        break;
    case 4:
        result.x = 2.0f;
        break;
    default:
        result.x = 1.0f;
        break;
    }
    return result;
}

// Rebuilds z for normals stored in two channels, in place. x comes from byte 3 and y from byte 1
// of a pixel, and count is in pixels, not bytes.
bool DecodeNormalMapPixels(uint8_t* pixels, size_t count, int32_t format)
{
    ROVED_CHECK(format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatBGRA32, false,
                "Normal maps can only be decoded from four-byte pixel formats");
    for (size_t i = 0; i < count; ++i, pixels += 4)
    {
        // Both are read before the writes below, which overwrite byte 3 with 255.
        const uint8_t xByte = pixels[3], yByte = pixels[1];
        const float x = xByte / 255.0f * 2 - 1, y = yByte / 255.0f * 2 - 1;
        const float squared = x * x + y * y;
        // A unit vector has x*x + y*y + z*z = 1, so z is the root of what x and y leave. A pair
        // too long for that, such as 255 and 255 with a sum of 2, gives 0 instead of the root of a
        // negative number. The result is cut, not rounded: two bytes of 128 give 254.
        const uint8_t z =
            squared > 1 ? 0 : static_cast<uint8_t>(std::min(255.0f, std::trunc(std::sqrt(1 - squared) * 255.0f)));
        pixels[0] = xByte;
        pixels[2] = z;
        pixels[3] = 255;
    }
    return true;
}

// Goes row by row because rows may be padded, and one call over width * height pixels would take
// the padding for pixels. The format is the same for the whole image, so a refusal at the first
// row ends the loop.
void ImageReference::DecodeNormalMap()
{
    if (IsEmpty())
        return;
    for (int32_t row = 0; row < height; ++row)
        if (!DecodeNormalMapPixels(GetRow(row), static_cast<size_t>(width), format))
            return;
}
