/*
 * Copies, converts and scales pixel rectangles between formats, and clears chosen channels of an
 * image. BlitImage is the hub: equal formats and sizes end in memcpy, filtered size changes in the
 * stb library, blits with a float or half side in the float path, other size changes in the
 * integer scaler and the rest in ConvertRows. These paths share RowConverter for format changes
 * and ComputeSteps for fixed-point source positions. BlitImageAt clips and then calls BlitImage.
 * Destinations are filled in place and never resized, and no return value tells the caller that a
 * format pair was not supported.
 */
#include "Runtime/Textures/ImageBlitting.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
// Both macros have to be defined before the include below, where the library's implementation is
// compiled into this file, and both must use the same memory label.
#define STBIR_MALLOC(size, context) ROVED_MALLOC(kMemTempAlloc, (size))
#define STBIR_FREE(pointer, context) ROVED_FREE(kMemTempAlloc, (pointer))
#include <stb/stb_image_resize.h>

// Conversions go through one canonical layout per kind: four bytes R, G, B, A for
// integer formats and four floats R, G, B, A for half and float formats. Each
// format has a row unpacker into the canonical layout and a packer out of it;
// a blit picks them once and then runs them row by row.

namespace blitting
{
// ---- Tables ----

struct LuminanceWeights
{
    uint8_t r, g, b, unused;
};
// Built into the program so that concurrent first blits never race on it.
constexpr std::array<LuminanceWeights, 256> kLuminanceTable = []
{
    std::array<LuminanceWeights, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        // Each share is cut to a whole number on its own, so a sum of three can never exceed 255.
        // White gives 76 + 149 + 29 = 254.
        table[i].r = static_cast<uint8_t>(static_cast<int>(static_cast<float>(i) * 0.299f));
        table[i].g = static_cast<uint8_t>(static_cast<int>(static_cast<float>(i) * 0.587f));
        table[i].b = static_cast<uint8_t>(static_cast<int>(static_cast<float>(i) * 0.114f));
    }
    return table;
}();

constexpr float kByteToFloat = 0.003921569f;

// Widens a half by moving the exponent from bias 15 to bias 127, which is where the 112 comes
// from: 0x3C00 has exponent 15, becomes 127 and yields 1.0. Exponent 31 keeps its meaning of
// infinity or NaN, and a zero keeps its sign.
float HalfBitsToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // Normalise the denormal.
            exponent = 113;
            // Shifts until the implied leading bit appears, lowering the exponent each time. The
            // half 0x0200 needs one shift and ends with exponent 112, which is 2^-15.
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FF;
            bits = sign | (exponent << 23) | (mantissa << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    return std::bit_cast<float>(bits);
}

const std::vector<float>& HalfTable()
{
    // Built at the first call and kept for the run, 65536 floats or 256 KB. The language lets only
    // one thread initialise a function's static, so concurrent first calls wait for the finished
    // table.
    static const std::vector<float> table = []
    {
        std::vector<float> values(65536);
        for (uint32_t i = 0; i < 65536; ++i)
            values[i] = HalfBitsToFloat(static_cast<uint16_t>(i));
        return values;
    }();
    return table;
}

// ---- Integer unpackers (format → R, G, B, A bytes) ----

using UnpackRow = void (*)(uint8_t* rgba, const uint8_t* source, int32_t count);
using PackRow = void (*)(uint8_t* destination, const uint8_t* rgba, int32_t count);

inline uint8_t Expand4(uint32_t v)
{
    return static_cast<uint8_t>(v * 17);
}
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

// The template arguments are the byte positions of R, G, B and A within a source pixel. PackBytes4
// takes the same list for the opposite direction, so ARGB is <1, 2, 3, 0> in both.
template <int R, int G, int B, int A> void UnpackBytes4(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4, out += 4)
    {
        out[0] = in[R];
        out[1] = in[G];
        out[2] = in[B];
        out[3] = in[A];
    }
}
template <int R, int G, int B> void UnpackBytes3(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 3, out += 4)
    {
        out[0] = in[R];
        out[1] = in[G];
        out[2] = in[B];
        // A format without alpha reads as fully opaque.
        out[3] = 255;
    }
}
void UnpackAlpha8(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, out += 4)
    {
        // An alpha-only pixel reads as black with that alpha, so converting it to a colour format
        // gives no white.
        out[0] = out[1] = out[2] = 0;
        out[3] = in[i];
    }
}
void UnpackLuminance8(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, out += 4)
    {
        out[0] = out[1] = out[2] = in[i];
        out[3] = 255;
    }
}
void UnpackRGB565(uint8_t* out, const uint8_t* in, int32_t count)
{
    // Whole words in and out keep the loop simple enough to vectorise.
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t v = Read16(in + i * 2);
        const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        // The top bits of each channel are repeated at the bottom, so 31 and 63 both become 255. R
        // sits in the lowest byte of the word, which a little-endian store writes first.
        const uint32_t pixel =
            ((r << 3) | (r >> 2)) | (((g << 2) | (g >> 4)) << 8) | (((b << 3) | (b >> 2)) << 16) | 0xFF000000u;
        std::memcpy(out + i * 4, &pixel, 4);
    }
}
// The arguments are the bit positions of the R, G, B and A nibbles in the 16-bit word.
template <int RShift, int GShift, int BShift, int AShift>
void UnpackNibbles(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 2, out += 4)
    {
        const uint32_t v = Read16(in);
        out[0] = Expand4((v >> RShift) & 15);
        out[1] = Expand4((v >> GShift) & 15);
        out[2] = Expand4((v >> BShift) & 15);
        out[3] = Expand4((v >> AShift) & 15);
    }
}

// ---- Integer packers (R, G, B, A bytes → format) ----

template <int R, int G, int B, int A> void PackBytes4(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4, out += 4)
    {
        out[R] = in[0];
        out[G] = in[1];
        out[B] = in[2];
        out[A] = in[3];
    }
}
template <int R, int G, int B> void PackBytes3(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4, out += 3)
    {
        out[R] = in[0];
        out[G] = in[1];
        out[B] = in[2];
    }
}
void PackAlpha8(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4)
        out[i] = in[3];
}
void PackLuminance8(uint8_t* out, const uint8_t* in, int32_t count)
{
    // Alpha is dropped; the grey value is the weighted sum from the table.
    for (int32_t i = 0; i < count; ++i, in += 4)
        out[i] = static_cast<uint8_t>(LuminanceOf(in[0], in[1], in[2]));
}
// Low bits are cut off, not rounded. Because UnpackRGB565 repeats the top bits, a round trip is
// exact: a 5-bit 17 becomes 140, and 140 >> 3 is 17 again.
void PackRGB565(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4, out += 2)
        Write16(out, static_cast<uint16_t>(((in[0] & 0xF8) << 8) | ((in[1] >> 2) << 5) | (in[2] >> 3)));
}
template <int RShift, int GShift, int BShift, int AShift>
void PackNibbles(uint8_t* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, in += 4, out += 2)
        Write16(out, static_cast<uint16_t>(((in[0] >> 4) << RShift) | ((in[1] >> 4) << GShift) |
                                           ((in[2] >> 4) << BShift) | ((in[3] >> 4) << AShift)));
}

// Both pointers are null for a format without an integer codec; callers test them to find out
// whether a format can be handled.
struct IntegerCodec
{
    UnpackRow unpack = nullptr;
    PackRow pack = nullptr;
};

// The unpacker and packer of a format must carry the same template arguments, or a round trip
// would exchange channels. Float and half formats fall to the default and go through
// UnpackFloatRow and PackFloatRow instead.
IntegerCodec GetIntegerCodec(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return {UnpackAlpha8, PackAlpha8};
    case kTexFormatLuminance8:
        return {UnpackLuminance8, PackLuminance8};
    case kTexFormatRGB565:
        return {UnpackRGB565, PackRGB565};
    case kTexFormatRGB24:
        return {UnpackBytes3<0, 1, 2>, PackBytes3<0, 1, 2>};
    case kTexFormatBGR24:
        return {UnpackBytes3<2, 1, 0>, PackBytes3<2, 1, 0>};
    case kTexFormatARGB4444:
        return {UnpackNibbles<8, 4, 0, 12>, PackNibbles<8, 4, 0, 12>};
    case kTexFormatRGBA4444:
        return {UnpackNibbles<12, 8, 4, 0>, PackNibbles<12, 8, 4, 0>};
    case kTexFormatRGBA32:
        return {UnpackBytes4<0, 1, 2, 3>, PackBytes4<0, 1, 2, 3>};
    case kTexFormatARGB32:
        return {UnpackBytes4<1, 2, 3, 0>, PackBytes4<1, 2, 3, 0>};
    case kTexFormatBGRA32:
        return {UnpackBytes4<2, 1, 0, 3>, PackBytes4<2, 1, 0, 3>};
    case kTexFormatABGR32:
        return {UnpackBytes4<3, 2, 1, 0>, PackBytes4<3, 2, 1, 0>};
    default:
        return {};
    }
}

bool IsFloatOrHalf(int32_t format)
{
    return IsFloatFormat(format) || IsHalfFormat(format);
}

// ---- Float unpack and pack (format ↔ four floats R, G, B, A) ----

void UnpackFloatRow(float* out, const uint8_t* in, int32_t format, int32_t count)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    const bool half = d.kind == kPixelKindHalf;
    const uint32_t elementBytes = half ? 2 : 4;
    const PixelChannel* channels[4] = {&d.r, &d.g, &d.b, &d.a};
    const std::vector<float>& halfTable = HalfTable();
    for (int32_t i = 0; i < count; ++i, in += d.bytesPerPixel, out += 4)
    {
        for (int c = 0; c < 4; ++c)
        {
            // A channel that the format lacks reads as 1, colour channels included, not only
            // alpha.
            if (channels[c]->bits == 0)
            {
                out[c] = 1.0f;
                continue;
            }
            // For these formats shift counts whole elements, so it is multiplied by the element
            // size and not used as a bit offset.
            const uint8_t* element = in + channels[c]->shift * elementBytes;
            if (half)
                out[c] = halfTable[Read16(element)];
            else
                std::memcpy(&out[c], element, 4);
        }
    }
}

void PackFloatRow(uint8_t* out, const float* in, int32_t format, int32_t count)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    const bool half = d.kind == kPixelKindHalf;
    const uint32_t elementBytes = half ? 2 : 4;
    const PixelChannel* channels[4] = {&d.r, &d.g, &d.b, &d.a};
    for (int32_t i = 0; i < count; ++i, out += d.bytesPerPixel, in += 4)
    {
        for (int c = 0; c < 4; ++c)
        {
            // A channel missing from the destination is dropped; the canonical row still has four
            // floats per pixel.
            if (channels[c]->bits == 0)
                continue;
            uint8_t* element = out + channels[c]->shift * elementBytes;
            if (half)
                Write16(element, FloatToHalfRounded(in[c]));
            else
                std::memcpy(element, &in[c], 4);
        }
    }
}

void BytesToFloats(float* out, const uint8_t* in, int32_t count)
{
    for (int32_t i = 0; i < count * 4; ++i)
        out[i] = static_cast<float>(in[i]) * kByteToFloat;
}

void FloatsToBytes(uint8_t* out, const float* in, int32_t count)
{
    for (int32_t i = 0; i < count * 4; ++i)
        out[i] = FloatToByte(in[i]);
}

// ---- Row converter ----

// One row to convert, built on the stack for each row.
struct RowConvertJob
{
    uint8_t* destination;
    const uint8_t* source;
    int32_t count;
};

// Converts rows of one format into another through the canonical layout. The
// scratch rows are allocated once per blit.
class RowConverter
{
public:
    // Decides once per blit which route Convert takes. Equal formats need neither a codec nor
    // scratch memory, and one float or half side is enough to send the whole conversion through
    // floats.
    RowConverter(int32_t sourceFormat, int32_t destinationFormat, int32_t maxPixels)
        : m_Source(sourceFormat), m_Destination(destinationFormat)
    {
        m_Same = sourceFormat == destinationFormat;
        m_Float = IsFloatOrHalf(sourceFormat) || IsFloatOrHalf(destinationFormat);
        m_SourceCodec = GetIntegerCodec(sourceFormat);
        m_DestinationCodec = GetIntegerCodec(destinationFormat);
        // One spare pixel beyond the longest row.
        const size_t pixels = static_cast<size_t>(maxPixels) + 1;
        if (!m_Same)
        {
            m_Bytes.resize(pixels * 4);
            if (m_Float)
                m_Floats.resize(pixels * 4);
        }
        // Each side needs either a float layout or an integer codec. Convert calls the codec
        // pointers without testing them, so IsValid has to be checked before the first row.
        m_Valid = m_Same || ((IsFloatOrHalf(sourceFormat) || m_SourceCodec.unpack != nullptr) &&
                             (IsFloatOrHalf(destinationFormat) || m_DestinationCodec.pack != nullptr));
    }

    bool IsValid() const { return m_Valid; }

    // Converts job.count pixels, which must not exceed the maxPixels given to the constructor,
    // because the scratch rows are sized for that. Source and destination rows must not overlap,
    // since the equal-format route is a memcpy.
    void Convert(const RowConvertJob& job)
    {
        uint8_t* const destination = job.destination;
        const uint8_t* const source = job.source;
        const int32_t count = job.count;
        if (m_Same)
        {
            std::memcpy(destination, source, static_cast<size_t>(count) * GetBytesFromTextureFormat(m_Source));
            return;
        }
        if (!m_Float)
        {
            // A canonical side needs no scratch row.
            if (m_Destination == kTexFormatRGBA32)
                m_SourceCodec.unpack(destination, source, count);
            else if (m_Source == kTexFormatRGBA32)
                m_DestinationCodec.pack(destination, source, count);
            else
            {
                m_SourceCodec.unpack(m_Bytes.data(), source, count);
                m_DestinationCodec.pack(destination, m_Bytes.data(), count);
            }
            return;
        }
        // At least one side is float here, so m_Bytes serves either the source step or the
        // destination step, never both.
        if (IsFloatOrHalf(m_Source))
            UnpackFloatRow(m_Floats.data(), source, m_Source, count);
        else
        {
            m_SourceCodec.unpack(m_Bytes.data(), source, count);
            BytesToFloats(m_Floats.data(), m_Bytes.data(), count);
        }
        if (IsFloatOrHalf(m_Destination))
            PackFloatRow(destination, m_Floats.data(), m_Destination, count);
        else
        {
            FloatsToBytes(m_Bytes.data(), m_Floats.data(), count);
            m_DestinationCodec.pack(destination, m_Bytes.data(), count);
        }
    }

private:
    int32_t m_Source;
    int32_t m_Destination;
    bool m_Same = false;
    bool m_Float = false;
    bool m_Valid = false;
    IntegerCodec m_SourceCodec;
    IntegerCodec m_DestinationCodec;
    std::vector<uint8_t> m_Bytes;
    std::vector<float> m_Floats;
};

// Converts the rectangle common to both images, starting at the first pixel of each. Any surplus
// area of dst keeps its content, and so does the whole of dst when a format has no converter.
void ConvertRows(const ImageReference& dst, const ImageReference& src)
{
    const int32_t width = std::min(src.width, dst.width);
    const int32_t height = std::min(src.height, dst.height);
    RowConverter converter(src.format, dst.format, width);
    if (!converter.IsValid())
        return;
    for (int32_t row = 0; row < height; ++row)
        converter.Convert(RowConvertJob{dst.GetRow(row), src.GetRow(row), width});
}

// ---- Integer scalers ----

struct ScaleRowJob
{
    uint8_t* destination;
    const uint8_t* upper;
    const uint8_t* lower;
    int32_t count;
    // Source position of the first pixel in 16.16 fixed point: the high 16 bits are the column and
    // the low 16 bits the way to the next one.
    uint32_t x;
    uint32_t xStep;
    uint32_t yFraction; // low 16 bits of the 16.16 y position
    // The source rows' width: the right neighbour of their last pixel (weight 0)
    // is that pixel again, since rows read in place have no slack after them.
    uint32_t sourceWidth;

    uint32_t Next(uint32_t hi) const { return hi + 1 < sourceWidth ? hi + 1 : hi; }
};
using ScaleRow = void (*)(const ScaleRowJob& job);

// Copies whole pixels without looking at their layout, so one instance serves every format of that
// size. The lower row is not read.
template <int Bytes> void ScaleNearest(const ScaleRowJob& job)
{
    uint32_t x = job.x;
    uint8_t* out = job.destination;
    for (int32_t i = 0; i < job.count; ++i, out += Bytes, x += job.xStep)
        std::memcpy(out, job.upper + (x >> 16) * Bytes, Bytes);
}

template <int Bytes> void ScaleBilinearBytes(const ScaleRowJob& job)
{
    // Weights are cut to 8 bits and each pair sums to 256, so a result cannot exceed 255. Values
    // 100 and 200 with fx = 64 give (100 × 192 + 200 × 64) >> 8 = 125, and a weight of 0 returns
    // the first value unchanged.
    const uint32_t fy = job.yFraction >> 8;
    uint32_t x = job.x;
    uint8_t* out = job.destination;
    for (int32_t i = 0; i < job.count; ++i, out += Bytes, x += job.xStep)
    {
        const uint32_t hi = x >> 16;
        const uint32_t fx = (x >> 8) & 0xFF;
        const uint8_t* a = job.upper + hi * Bytes;
        const uint8_t* b = job.upper + job.Next(hi) * Bytes;
        const uint8_t* c = job.lower + hi * Bytes;
        const uint8_t* d = job.lower + job.Next(hi) * Bytes;
        for (int ch = 0; ch < Bytes; ++ch)
        {
            const uint32_t u = (a[ch] * (256 - fx) + b[ch] * fx) >> 8;
            const uint32_t l = (c[ch] * (256 - fx) + d[ch] * fx) >> 8;
            out[ch] = static_cast<uint8_t>((u * (256 - fy) + l * fy) >> 8);
        }
    }
}

void ScaleBilinear565(const ScaleRowJob& job)
{
    const uint32_t fy = job.yFraction >> 11;
    uint32_t x = job.x;
    // Moves green into the upper half of a 32-bit word, leaving at least five free bits above each
    // channel. One multiplication by a weight of up to 32 then scales all three channels without a
    // carry from one into the next.
    auto spread = [](uint32_t v) { return (v | (v << 16)) & 0x07E0F81Fu; };
    for (int32_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const uint32_t hi = x >> 16;
        const uint32_t fx = (x >> 11) & 31;
        const uint32_t next = job.Next(hi);
        const uint32_t a = spread(Read16(job.upper + hi * 2)), b = spread(Read16(job.upper + next * 2));
        const uint32_t c = spread(Read16(job.lower + hi * 2)), d = spread(Read16(job.lower + next * 2));
        // The mask removes the fraction bits that the shift pushed down into the gaps; left in,
        // they would spoil the next multiplication.
        const uint32_t u = ((a * (32 - fx) + b * fx) >> 5) & 0x07E0F81Fu;
        const uint32_t l = ((c * (32 - fx) + d * fx) >> 5) & 0x07E0F81Fu;
        const uint32_t v = ((u * (32 - fy) + l * fy) >> 5) & 0x07E0F81Fu;
        // Folds green back down beside red and blue.
        Write16(job.destination + i * 2, static_cast<uint16_t>(v | (v >> 16)));
    }
}

void ScaleBilinear4444(const ScaleRowJob& job)
{
    const uint32_t fy = job.yFraction >> 12;
    uint32_t x = job.x;
    // Spreads the four nibbles into separate bytes, which leaves four free bits above each. That
    // is why the weights here have 4 bits and sum to 16.
    auto spread = [](uint32_t v) { return (v | (v << 12)) & 0x0F0F0F0Fu; };
    for (int32_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const uint32_t hi = x >> 16;
        const uint32_t fx = (x >> 12) & 15;
        const uint32_t next = job.Next(hi);
        const uint32_t a = spread(Read16(job.upper + hi * 2)), b = spread(Read16(job.upper + next * 2));
        const uint32_t c = spread(Read16(job.lower + hi * 2)), d = spread(Read16(job.lower + next * 2));
        const uint32_t u = ((a * (16 - fx) + b * fx) >> 4) & 0x0F0F0F0Fu;
        const uint32_t l = ((c * (16 - fx) + d * fx) >> 4) & 0x0F0F0F0Fu;
        const uint32_t v = ((u * (16 - fy) + l * fy) >> 4) & 0x0F0F0F0Fu;
        // The nibbles in the upper half return to bits 4-7 and 12-15; the cut to 16 bits removes
        // their spread copies.
        Write16(job.destination + i * 2, static_cast<uint16_t>((v | (v >> 12)) & 0xFFFF));
    }
}

// Nearest scaling depends only on the pixel size, bilinear scaling on the channel layout. Null
// means the format cannot be scaled directly, and ChooseWorkingFormat then goes through another
// one.
ScaleRow GetIntegerScaler(int32_t format, int32_t mode)
{
    const int32_t bytes = GetBytesFromTextureFormat(format);
    if (GetIntegerCodec(format).unpack == nullptr)
        return nullptr;
    if (mode == kBlitModeNearest)
    {
        switch (bytes)
        {
        case 1:
            return ScaleNearest<1>;
        case 2:
            return ScaleNearest<2>;
        case 3:
            return ScaleNearest<3>;
        case 4:
            return ScaleNearest<4>;
        default:
            return nullptr;
        }
    }
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatLuminance8:
        return ScaleBilinearBytes<1>;
    case kTexFormatRGB565:
        return ScaleBilinear565;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return ScaleBilinearBytes<3>;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return ScaleBilinear4444;
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32:
        return ScaleBilinearBytes<4>;
    default:
        return nullptr;
    }
}

struct AxisSteps
{
    uint32_t start;
    uint32_t step;
};

AxisSteps ComputeSteps(int32_t destinationSize, int32_t sourceSize, int32_t mode)
{
    const uint64_t s = static_cast<uint64_t>(sourceSize), d = static_cast<uint64_t>(destinationSize);
    if (mode == kBlitModeNearest)
    {
        const uint32_t step = static_cast<uint32_t>((s << 16) / d);
        // Starting half a step in samples the middle of each covered span: 4 pixels to 2 gives
        // step 2.0 and start 1.0, so columns 1 and 3.
        return {step / 2, step};
    }
    if (d < s)
    {
        const uint32_t step = static_cast<uint32_t>(s * 65536 / d);
        // Half a pixel is taken off because bilinear positions count from pixel centres: 4 to 2
        // gives 0.5 and 2.5, an even mix of each pair. The step exceeds 65536 here, so the start
        // cannot fall below 0.
        return {step / 2 - 32768, step};
    }
    // Growing: the first and last pixels coincide with the source's.
    const uint64_t divisor = d > 1 ? d - 1 : 1;
    // 2 pixels to 4 gives a step of 21845, about a third, so the last position is 65535, just
    // short of pixel 1. Equal sizes of two or more give exactly 65536, which is a copy along that
    // axis.
    return {0, static_cast<uint32_t>((s * 65536 - 65536) / divisor)};
}

// Picks the format in which the scaling itself runs; a side that differs from it is converted row
// by row.
int32_t ChooseWorkingFormat(const ImageReference& dst, const ImageReference& src, int32_t mode)
{
    int32_t working = kTexFormatARGB32;
    if (src.format == dst.format)
        working = src.format;
    else if (mode == kBlitModeNearest)
        working = dst.width < src.width ? src.format : dst.format;
    else
    {
        static constexpr int32_t kPreference[] = {kTexFormatARGB32, kTexFormatABGR32,    kTexFormatBGRA32,
                                                  kTexFormatRGBA32, kTexFormatRGB24,     kTexFormatBGR24,
                                                  kTexFormatRGB565, kTexFormatARGB4444,  kTexFormatRGBA4444,
                                                  kTexFormatAlpha8, kTexFormatLuminance8};
        // The first entry matching either side wins, so the order puts formats with more bits
        // ahead: RGB565 to RGB24 is scaled as RGB24.
        for (int32_t candidate : kPreference)
        {
            if (candidate == src.format || candidate == dst.format)
            {
                working = candidate;
                break;
            }
        }
    }
    // A format without a scaler in this mode falls back to ARGB32, at the cost of converting both
    // sides.
    if (GetIntegerScaler(working, mode) == nullptr)
        working = kTexFormatARGB32;
    return working;
}

void ScaleIntegerImage(const ImageReference& dst, const ImageReference& src, int32_t mode)
{
    const int32_t working = ChooseWorkingFormat(dst, src, mode);
    const ScaleRow scaler = GetIntegerScaler(working, mode);
    // The source converter handles rows of src.width pixels and the destination converter rows of
    // dst.width, so the scratch rows must fit the longer one.
    const int32_t maxWidth = std::max(src.width, dst.width);
    const bool convertSource = src.format != working;
    const bool convertDestination = working != dst.format;
    RowConverter sourceConverter(src.format, working, maxWidth);
    RowConverter destinationConverter(working, dst.format, maxWidth);
    if (!sourceConverter.IsValid() || !destinationConverter.IsValid())
        return;

    // One block for every scratch row: two converted source rows (one in nearest
    // mode) and one output row.
    const size_t rowBytes = static_cast<size_t>(maxWidth) * GetBytesFromTextureFormat(working);
    // In nearest mode only rowA is reserved, so rowB and output are the same memory. That works
    // because rowB is filled only in bilinear mode.
    const int sourceRows = convertSource ? (mode == kBlitModeBilinear ? 2 : 1) : 0;
    std::vector<uint8_t> scratch(rowBytes * (sourceRows + (convertDestination ? 1 : 0)) + 16, 0);
    uint8_t* rowA = scratch.data();
    uint8_t* rowB = scratch.data() + rowBytes;
    uint8_t* output = scratch.data() + rowBytes * sourceRows;
    int32_t cachedA = -1, cachedB = -1; // source rows held by rowA and rowB

    // The last two converted source rows stay cached; a new row replaces the one
    // that the current destination row does not need.
    auto convertedRow = [&](int32_t index, int32_t keep) -> const uint8_t*
    {
        if (!convertSource)
            return src.GetRow(index);
        if (cachedA == index)
            return rowA;
        if (cachedB == index)
            return rowB;
        // The row to keep is in rowA, so the new one has to go to rowB. Going down by one source
        // row, the two buffers take turns: rows 0 and 1 sit in A and B, then row 2 replaces row 0
        // in A while row 1 is found in B.
        if (cachedA == keep)
        {
            sourceConverter.Convert(RowConvertJob{rowB, src.GetRow(index), src.width});
            cachedB = index;
            return rowB;
        }
        sourceConverter.Convert(RowConvertJob{rowA, src.GetRow(index), src.width});
        cachedA = index;
        return rowA;
    };

    const AxisSteps xs = ComputeSteps(dst.width, src.width, mode);
    const AxisSteps ys = ComputeSteps(dst.height, src.height, mode);
    uint32_t y = ys.start;
    for (int32_t row = 0; row < dst.height; ++row, y += ys.step)
    {
        // Keeps the row index inside the source; on the last source row the lower neighbour is
        // that row again.
        const int32_t upperIndex = std::min(static_cast<int32_t>(y >> 16), src.height - 1);
        const int32_t lowerIndex = upperIndex + 1 < src.height ? upperIndex + 1 : upperIndex;
        // The value -2 matches no cached index (-1 means empty), so an upper row that is not
        // cached goes to rowA. The lower row then has to name the upper one as the row to keep, or
        // it could overwrite it.
        const uint8_t* upper = convertedRow(upperIndex, -2);
        const uint8_t* lower = mode == kBlitModeBilinear ? convertedRow(lowerIndex, upperIndex) : upper;
        // Without a destination conversion the scaler writes straight into the destination row.
        ScaleRowJob job{convertDestination ? output : dst.GetRow(row),
                        upper,
                        lower,
                        dst.width,
                        xs.start,
                        xs.step,
                        y & 0xFFFF,
                        uint32_t(src.width)};
        scaler(job);
        if (convertDestination)
            destinationConverter.Convert(RowConvertJob{dst.GetRow(row), output, dst.width});
    }
}

// ---- Float scaling ----

void ScaleFloatImage(const ImageReference& dst, const ImageReference& src)
{
    ROVED_CHECK_VOID(src.format == dst.format,
                     "Bilinear floating-point blitter is not supported for different pixel formats");
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(src.format);
    const bool half = d.kind == kPixelKindHalf;
    // Number of values per pixel: the pixel size divided by 2 bytes for half or 4 for float.
    const int32_t elements = static_cast<int32_t>(d.bytesPerPixel / (half ? 2 : 4));
    const std::vector<float>& halfTable = HalfTable();
    FloatToHalfConverter& toHalf = GetFloatToHalfConverter();
    auto read = [&](const uint8_t* row, int32_t index) -> float
    {
        if (half)
            return halfTable[Read16(row + index * 2)];
        float value;
        std::memcpy(&value, row + index * 4, 4);
        return value;
    };
    const AxisSteps xs = ComputeSteps(dst.width, src.width, kBlitModeBilinear);
    const AxisSteps ys = ComputeSteps(dst.height, src.height, kBlitModeBilinear);
    uint32_t y = ys.start;
    for (int32_t row = 0; row < dst.height; ++row, y += ys.step)
    {
        const int32_t upperIndex = std::min(static_cast<int32_t>(y >> 16), src.height - 1);
        const int32_t lowerIndex = upperIndex + 1 < src.height ? upperIndex + 1 : upperIndex;
        const uint8_t* upper = src.GetRow(upperIndex);
        const uint8_t* lower = src.GetRow(lowerIndex);
        // The full 16-bit fraction is used here, unlike the 8, 5 or 4 bits of the integer scalers.
        const float fy = static_cast<float>(y & 0xFFFF) / 65536.0f;
        uint8_t* out = dst.GetRow(row);
        uint32_t x = xs.start;
        for (int32_t i = 0; i < dst.width; ++i, x += xs.step)
        {
            const int32_t hi = static_cast<int32_t>(x >> 16);
            const float fx = static_cast<float>(x & 0xFFFF) / 65536.0f;
            // The right neighbour of the last column lies in the row's slack (weight 0).
            const int32_t next = hi + 1 < src.width ? hi + 1 : hi;
            for (int32_t e = 0; e < elements; ++e)
            {
                const float value =
                    (1 - fy) * ((1 - fx) * read(upper, hi * elements + e) + fx * read(upper, next * elements + e)) +
                    fy * ((1 - fx) * read(lower, hi * elements + e) + fx * read(lower, next * elements + e));
                if (half)
                    Write16(out + (i * elements + e) * 2, toHalf.Convert(value));
                else
                    std::memcpy(out + (i * elements + e) * 4, &value, 4);
            }
        }
    }
}

// Handles blits with a float or half format on at least one side. ScaleFloatImage needs equal
// formats, so an integer side is converted before or after the scaling. A size change is bilinear
// here in nearest mode too.
void BlitFloatPath(const ImageReference& dst, const ImageReference& src, int32_t mode)
{
    const bool scale =
        (mode == kBlitModeNearest || mode == kBlitModeBilinear) && (src.width != dst.width || src.height != dst.height);
    if (!scale)
    {
        ConvertRows(dst, src);
        return;
    }
    const bool sourceFloat = IsFloatOrHalf(src.format);
    const bool destinationFloat = IsFloatOrHalf(dst.format);
    if (!sourceFloat)
    {
        // Converted at source size first, since the integer pixels cannot be read by the float
        // scaler. The destination is a float or half format in this branch.
        Image temporary(src.width, src.height, dst.format);
        ConvertRows(temporary, src);
        ScaleFloatImage(dst, temporary);
    }
    else if (destinationFloat)
        ScaleFloatImage(dst, src);
    else
    {
        // An integer destination gets its rounding to bytes only after the scaling, so the blend
        // works on full precision.
        Image temporary(dst.width, dst.height, src.format);
        ScaleFloatImage(temporary, src);
        ConvertRows(dst, temporary);
    }
}

// ---- Filtered resize ----

struct ResizeLayout
{
    stbir_datatype type;
    int channels;
    int alphaChannel;
};

// Describes a format to the resize library: element type, channel count and the position of alpha.
// Each format that BlitFiltered can choose has its own case, so a format added to kResizable needs
// one here too, or it would be read as four bytes per pixel.
ResizeLayout GetResizeLayout(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return {STBIR_TYPE_UINT8, 1, STBIR_ALPHA_CHANNEL_NONE};
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return {STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE};
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        return {STBIR_TYPE_UINT8, 4, 3};
    case kTexFormatARGB32:
        return {STBIR_TYPE_UINT8, 4, 0};
    case kTexFormatRGBFloat:
        return {STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE};
    case kTexFormatRGBAFloat:
        return {STBIR_TYPE_FLOAT, 4, 3};
    case kTexFormatARGBFloat:
        return {STBIR_TYPE_FLOAT, 4, 0};
    default:
        return {STBIR_TYPE_UINT8, 4, 3};
    }
}

void Resize(const ImageReference& dst, const ImageReference& src)
{
    const ResizeLayout layout = GetResizeLayout(src.format);
    // The filter is chosen for each axis separately: an image may shrink in width and grow in
    // height. An unchanged axis uses the B-spline filter.
    const stbir_filter horizontal = dst.width < src.width ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical = dst.height < src.height ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    // With the premultiplied flag the library does not weight colours by alpha, and the linear
    // colour space keeps it from applying an sRGB curve. Pixels beyond the border repeat the edge
    // pixel.
    stbir_resize(src.pixels, src.width, src.height, src.rowBytes, dst.pixels, dst.width, dst.height, dst.rowBytes,
                 layout.type, layout.channels, layout.alphaChannel, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                 STBIR_EDGE_CLAMP, horizontal, vertical, STBIR_COLORSPACE_LINEAR, nullptr);
}

void BlitFiltered(const ImageReference& dst, const ImageReference& src)
{
    // A destination without alpha may not become the working format of a source that has it.
    // RGBA32 to RGB24 is therefore resized as RGBA32, and alpha is dropped only in the final
    // conversion.
    const bool allowDestination = !(HasAlphaTextureFormat(src.format) && !HasAlphaTextureFormat(dst.format));
    static constexpr int32_t kResizable[] = {kTexFormatAlpha8,   kTexFormatRGB24,     kTexFormatBGR24,
                                             kTexFormatRGBA32,   kTexFormatBGRA32,    kTexFormatARGB32,
                                             kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    int32_t working = 0;
    for (int32_t candidate : kResizable)
    {
        if (candidate == src.format || (allowDestination && candidate == dst.format))
        {
            working = candidate;
            break;
        }
    }
    auto either = [&](int32_t format) { return src.format == format || dst.format == format; };
    // Neither side can be resized directly. The 16-bit formats are widened to the 8-bit format
    // with the same channel order; for other pairs dst is left as it is.
    if (working == 0)
    {
        if (either(kTexFormatARGB4444))
            working = kTexFormatARGB32;
        else if (either(kTexFormatRGBA4444))
            working = kTexFormatRGBA32;
        else if (either(kTexFormatRGB565))
            working = kTexFormatRGB24;
        else
            return;
    }
    const bool sourceIsWorking = working == src.format;
    const bool destinationIsWorking = working == dst.format;
    if (sourceIsWorking && destinationIsWorking)
        Resize(dst, src);
    else if (sourceIsWorking)
    {
        // Resizing in the source's format and converting afterwards needs a temporary of the
        // destination's size only.
        Image resized(dst.width, dst.height, working);
        Resize(resized, src);
        ConvertRows(dst, resized);
    }
    else if (destinationIsWorking)
    {
        Image converted(src.width, src.height, working);
        ConvertRows(converted, src);
        Resize(dst, converted);
    }
    else
    {
        // Needs two temporaries: the source in the working format, then the resized result before
        // its conversion.
        Image converted(src.width, src.height, working);
        ConvertRows(converted, src);
        Image resized(dst.width, dst.height, working);
        Resize(resized, converted);
        ConvertRows(dst, resized);
    }
}
} // namespace blitting

// ---- Public entries ----

uint32_t LuminanceOf(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint32_t>(blitting::kLuminanceTable[r].r) + blitting::kLuminanceTable[g].g +
           blitting::kLuminanceTable[b].b;
}

// Rounds to the nearest half; an exact tie goes away from zero. The cases follow the float's
// exponent, where 113 is the smallest normal half, 2^-14, and 142 the largest, 2^15.
uint16_t FloatToHalfRounded(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Zeros of both signs become positive zero.
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    if (exponent >= 113 && exponent <= 141)
    {
        // Fast path: the rounding carry may run into the exponent, as intended.
        const uint32_t entry = sign | (static_cast<uint32_t>(exponent - 112) << 10);
        // Adding 0x1000 rounds at the highest dropped bit. 1.0 has exponent 127 and gives 15 << 10
        // = 0x3C00; the largest float below 2 rounds up to 0x400 in the mantissa, and the sum
        // 0x4000 is correctly 2.0.
        return static_cast<uint16_t>(entry + ((mantissa + 0x1000) >> 13));
    }
    if (exponent == 255)
    {
        if (mantissa == 0)
            return static_cast<uint16_t>(sign | 0x7C00);
        // A NaN whose top ten mantissa bits are all 0 would turn into infinity, so the lowest bit
        // is set to keep it a NaN.
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa >> 13) | ((mantissa >> 13) == 0 ? 1 : 0));
    }
    if (exponent < 113)
    {
        const int32_t shift = 113 - exponent; // 1.. : the half is a denormal
        // Values below 2^-25, less than half of the smallest denormal, become a zero that keeps
        // its sign.
        if (exponent - 112 < -10)
            return static_cast<uint16_t>(sign);
        const uint32_t full = mantissa | 0x800000;
        const uint32_t totalShift = static_cast<uint32_t>(13 + shift);
        uint32_t half = full >> totalShift;
        // Rounds up when the highest dropped bit is set. 2^-25 has a total shift of 24, leaves 0
        // and rounds up to 1, which is 2^-24. A carry into 0x400 gives the smallest normal half.
        if ((full >> (totalShift - 1)) & 1)
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    if (exponent == 142)
    {
        // The largest half exponent: rounding up may overflow into infinity.
        uint32_t halfMantissa = mantissa >> 13;
        uint32_t halfExponent = 30;
        // 65504 is the largest finite half. 65520 has mantissa 0x7FF000, which rounds to 0x400 and
        // so overflows into infinity.
        if (mantissa & 0x1000)
        {
            halfMantissa = (mantissa + 0x2000) >> 13;
            if (halfMantissa > 0x3FF)
            {
                halfMantissa = 0;
                ++halfExponent;
            }
        }
        if (halfExponent >= 31)
            return static_cast<uint16_t>(sign | 0x7C00);
        return static_cast<uint16_t>(sign | (halfExponent << 10) | halfMantissa);
    }
    return static_cast<uint16_t>(sign | 0x7C00);
}

// Writes src into dst, converting the format if needed. Copy mode never scales: images of
// different size share the rectangle that starts at their first pixel. An empty image on either
// side makes the call do nothing.
void BlitImage(const ImageReference& dst, const ImageReference& src, int32_t mode)
{
    if (dst.IsEmpty() || src.IsEmpty())
        return;
    // Tested first, since the filtered path does its own handling of float formats and must not
    // reach the float or integer scalers.
    if (mode == kBlitModeFiltered)
    {
        if (src.width == dst.width && src.height == dst.height)
            blitting::ConvertRows(dst, src);
        else
            blitting::BlitFiltered(dst, src);
        return;
    }
    const bool scale =
        (mode == kBlitModeNearest || mode == kBlitModeBilinear) && (src.width != dst.width || src.height != dst.height);
    const bool differ = src.format != dst.format;
    if (!scale && !differ)
    {
        const int32_t rows = std::min(src.height, dst.height);
        const size_t bytes =
            static_cast<size_t>(std::min(src.width, dst.width)) * GetBytesFromTextureFormat(src.format);
        // One memcpy is possible only when neither image has bytes between its rows; otherwise the
        // bytes outside the copied width must be skipped row by row.
        if (bytes == static_cast<size_t>(src.rowBytes) && src.rowBytes == dst.rowBytes)
            std::memcpy(dst.pixels, src.pixels, bytes * rows);
        else
            for (int32_t row = 0; row < rows; ++row)
                std::memcpy(dst.GetRow(row), src.GetRow(row), bytes);
        return;
    }
    // Must come before the integer paths, whose codecs do not know float or half formats.
    if (blitting::IsFloatOrHalf(dst.format) || blitting::IsFloatOrHalf(src.format))
    {
        blitting::BlitFloatPath(dst, src, mode);
        return;
    }
    if (!scale)
    {
        blitting::ConvertRows(dst, src);
        return;
    }
    blitting::ScaleIntegerImage(dst, src, mode);
}

void BlitImageAt(const ImageReference& dst, int32_t x, int32_t y, const ImageReference& src)
{
    if (dst.pixels == nullptr || src.pixels == nullptr)
        return;
    // Clips in 64 bits so that a large offset plus a size cannot overflow. An 8-pixel-wide source
    // at x = -3 in a 10-pixel-wide destination gives left 0 and right 5: five columns, read from
    // source column 3.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(dst.width, static_cast<int64_t>(x) + src.width);
    const int64_t bottom = std::min<int64_t>(dst.height, static_cast<int64_t>(y) + src.height);
    const int32_t width = static_cast<int32_t>(std::max<int64_t>(0, right - left));
    const int32_t height = static_cast<int32_t>(std::max<int64_t>(0, bottom - top));
    if (width == 0 || height == 0)
        return;
    const ImageReference from =
        src.GetSubImage(static_cast<int32_t>(left - x), static_cast<int32_t>(top - y), width, height);
    // Both views have the same clipped size, so the copy below covers them completely.
    const ImageReference to = dst.GetSubImage(static_cast<int32_t>(left), static_cast<int32_t>(top), width, height);
    BlitImage(to, from, kBlitModeCopy);
}

// Overwrites the colour channels, the alpha channel or both, as flags asks, and keeps the other
// bits of each pixel. The colour holds red in its lowest byte and alpha in its highest.
void ClearImage(const ImageReference& image, uint32_t color, uint32_t flags)
{
    if (image.pixels == nullptr)
        return;
    ROVED_CHECK_VOID(!IsHalfFormat(image.format) && !IsFloatFormat(image.format),
                     "Clearing float images not supported in player");
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(image.format);
    const int32_t bytesPerPixel = GetBytesFromTextureFormat(image.format);
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return;
    // A two-byte format without a layout of its own (Packed16) has no channels to clear.
    if (bytesPerPixel != static_cast<int32_t>(d.bytesPerPixel))
        return;
    const uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF, a = color >> 24;
    // Moves a byte so that its top bit meets the top bit of the channel's mask, then cuts it to
    // the mask. For mask 0xF800 the top bit is 15 and the shift 8 to the left; for 0x1F it is 4
    // and the shift 3 to the right, which keeps the five highest bits.
    auto place = [](uint8_t byte, const PixelChannel& channel) -> uint32_t
    {
        if (channel.mask == 0)
            return 0;
        const int topBit = 31 - std::countl_zero(channel.mask);
        const int shift = topBit - 7;
        const uint32_t moved =
            shift >= 0 ? static_cast<uint32_t>(byte) << shift : static_cast<uint32_t>(byte) >> -shift;
        return moved & channel.mask;
    };
    // The mask collects the bits to replace and value their new content, so the loop below needs
    // no test per channel.
    uint32_t mask = 0, value = 0;
    if (flags & kClearImageColor)
    {
        // A luminance format has one grey channel, filled with the weighted sum instead of three
        // separate colours.
        if (d.l.mask != 0)
        {
            mask |= d.l.mask;
            value |= place(static_cast<uint8_t>(LuminanceOf(r, g, b)), d.l);
        }
        else
        {
            mask |= d.r.mask | d.g.mask | d.b.mask;
            value |= place(r, d.r) | place(g, d.g) | place(b, d.b);
        }
    }
    if (flags & kClearImageAlpha)
    {
        mask |= d.a.mask;
        value |= place(a, d.a);
    }
    for (int32_t row = 0; row < image.height; ++row)
    {
        uint8_t* p = image.GetRow(row);
        for (int32_t i = 0; i < image.width; ++i, p += bytesPerPixel)
        {
            uint32_t pixel = 0;
            // Only the bytes of this pixel are read and written, so a 3-byte format does not touch
            // its right neighbour and rows need no alignment.
            std::memcpy(&pixel, p, bytesPerPixel);
            pixel = value | (pixel & ~mask);
            std::memcpy(p, &pixel, bytesPerPixel);
        }
    }
}
