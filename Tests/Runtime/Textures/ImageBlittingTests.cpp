/*
 * Checks image blits and clears by comparing exact output bytes, so rounding, sample positions and
 * channel order are all pinned. Small images are built from literal values, passed through
 * BlitImage, BlitImageAt or ClearImage, and flattened again by Bytes for the comparison. Covered
 * are format conversion, copying with clipping, scaling up and down, float and half formats, and
 * combinations that are refused. One test places its source directly before an unreadable page, so
 * that a read past the end stops the process instead of going unnoticed.
 */
#include "Runtime/Textures/ImageBlitting.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Copies the values in one block, with no regard for row padding and no check of T against the
// format. They must not take more bytes than the image holds, and they fill it in row order only
// when its rows are tightly packed.
template <typename T> Image MakeImage(int32_t width, int32_t height, int32_t format, const std::vector<T>& values)
{
    Image image(width, height, format);
    std::memcpy(image.pixels, values.data(), values.size() * sizeof(T));
    return image;
}

// Wraps a single pixel held in the caller's buffer. The record owns nothing, so the buffer must
// outlive it; the row length is just the size of that pixel.
ImageReference Describe(int32_t format, uint8_t* pixels)
{
    ImageReference image;
    image.format = format, image.width = 1, image.height = 1, image.rowBytes = GetBytesFromTextureFormat(format);
    image.pixels = pixels;
    return image;
}

// Collects width * pixel size bytes from each row, so padding at the end of a row never enters a
// comparison.
std::vector<uint8_t> Bytes(const ImageReference& image)
{
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < image.height; ++row)
        bytes.insert(bytes.end(), image.GetRow(row),
                     image.GetRow(row) + image.width * GetBytesFromTextureFormat(image.format));
    return bytes;
}

TEST(ImageBlittingTests, OnePixelConversions)
{
    struct Case
    {
        const char* what;
        int32_t from;
        std::vector<uint8_t> source;
        int32_t to;
        std::vector<uint8_t> expected;
    };
    const float half = 0.5f;
    std::vector<uint8_t> halfBytes(4);
    std::memcpy(halfBytes.data(), &half, 4);
    // Formats with 16 bits per pixel are written low byte first. For the narrowing case, 0xFF,
    // 0x84, 0x10 keep their top 5, 6 and 5 bits, 31, 33 and 2, which pack to 0xFC22 and appear as
    // 0x22, 0xFC. For 4444, the bytes 0x4A, 0x12 form 0x124A, whose nibbles 1, 2, 4 and A become
    // 0x11, 0x22, 0x44 and 0xAA.
    const Case cases[] = {
        {"565 white expands to full bytes", kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatRGB24, {255, 255, 255}},
        {"white luminance is 254", kTexFormatARGB32, {255, 255, 255, 255}, kTexFormatLuminance8, {254}},
        {"alpha only becomes black", kTexFormatAlpha8, {0x80}, kTexFormatARGB32, {128, 0, 0, 0}},
        {"missing float channels become opaque", kTexFormatRFloat, halfBytes, kTexFormatARGB32, {255, 128, 255, 255}},
        {"24-bit narrows to 565", kTexFormatRGB24, {0xFF, 0x84, 0x10}, kTexFormatRGB565, {0x22, 0xFC}},
        {"4444 nibbles expand by 17", kTexFormatRGBA4444, {0x4A, 0x12}, kTexFormatRGBA32, {0x11, 0x22, 0x44, 0xAA}},
        {"luminance into 4444 keeps top nibbles", kTexFormatLuminance8, {0xF0}, kTexFormatARGB4444, {0xFF, 0xFF}},
        {"byte reorder through two steps", kTexFormatBGRA32, {1, 2, 3, 4}, kTexFormatRGB24, {3, 2, 1}},
        {"ABGR32 reaches ARGB32", kTexFormatABGR32, {9, 8, 7, 6}, kTexFormatARGB32, {9, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Luminance8 is internal: no image record accepts it, so both sides are described by hand.
        uint8_t in[32] = {}, out[32] = {};
        std::memcpy(in, c.source.data(), c.source.size());
        const ImageReference src = Describe(c.from, in), dst = Describe(c.to, out);
        BlitImage(dst, src, kBlitModeCopy);
        EXPECT_EQ(Bytes(dst), c.expected);
    }
}

TEST(ImageBlittingTests, FloatToHalfRoundsAsTheConvertersDo)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // The values sit on the edges of the half format. 65520 lies midway between 65504, the largest
    // half, and 65536, and goes to infinity. 1 + 1/2048 is midway between 0x3C00 and 0x3C01 and
    // goes up, where rounding to even would go down. Negative zero loses its sign, though -2 keeps
    // it. The bit pattern 0x33000001 is just over 2^-25, half the smallest half, and so becomes 1
    // instead of 0.
    const Case cases[] = {
        {65520.0f, 0x7C00},
        {1.0f, 0x3C00},
        {1.0f + 1.0f / 2048, 0x3C01},
        {65504.0f, 0x7BFF},
        {0.0f, 0},
        {-0.0f, 0},
        {-2.0f, 0xC000},
        {std::bit_cast<float>(0x33000001u), 1},
        {1e-10f, 0},
        {1e30f, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfRounded(c.value), c.half) << c.value;
    // The reverse direction is exact: 0x3C01 is one step of 1/1024 above 1, and 0x0001 is the
    // smallest subnormal, 2^-24.
    EXPECT_EQ(HalfToFloat(0x3C01), 1.0f + 1.0f / 1024);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)));
}

TEST(ImageBlittingTests, BilinearGrowthHitsBothEndPixels)
{
    // 2 → 4 samples 16.16 positions 0, 21845, 43690 and 65535.
    Image src = MakeImage<uint8_t>(2, 1, kTexFormatAlpha8, {0, 255});
    Image dst(4, 1, kTexFormatAlpha8);
    BlitImage(dst, src, kBlitModeBilinear);
    // The step 65536 / 3 is cut to 21845, so the last sample stops just short of pixel 1. The
    // blend is cut as well: 255 * 21845 / 65536 = 84.998 gives 84, and the last pixel gets 254,
    // not 255.
    EXPECT_EQ(Bytes(dst), (std::vector<uint8_t>{0, 84, 169, 254}));
}

// Bytes that end where a page the process may not read begins, as a texture's
// pixels end with their buffer: a read past the last one stops the test.
class GuardedBytes
{
public:
    explicit GuardedBytes(size_t size)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // Rounds the size up to whole pages and adds one for the guard. With 4096-byte pages, 6
        // bytes need 4096 + 4096 = 8192, and the data starts at offset 8192 - 4096 - 6 = 4090.
        m_Length = (size + page - 1) / page * page + page;
        void* mapping = mmap(nullptr, m_Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        m_Base = static_cast<uint8_t*>(mapping);
        // The pointer is set only once the guard page is in force, so Get returns null after
        // either failure and a test can't run unguarded. Only reads past the end are caught; the
        // bytes before the data are readable unless the data fills its pages.
        if (mprotect(m_Base + m_Length - page, page, PROT_NONE) == 0)
            m_Bytes = m_Base + m_Length - page - size;
    }
    ~GuardedBytes()
    {
        // Also covers the case where mprotect failed and the mapping exists without usable bytes.
        if (m_Base != nullptr)
            munmap(m_Base, m_Length);
    }
    // A copy would unmap the same range a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    uint8_t* Get() const { return m_Bytes; }

private:
    uint8_t* m_Base = nullptr;
    uint8_t* m_Bytes = nullptr;
    size_t m_Length = 0;
};

// A source read in place (its format is the working one): the right neighbour of
// its last pixel, weighted 0, is no read past its last row, for every integer
// scaler; an unscaled bilinear blit is a copy.
TEST(ImageBlittingTests, BilinearScalingReadsNothingPastTheSource)
{
    const struct
    {
        const char* name;
        int32_t format;
    } formats[] = {{"1 byte", kTexFormatAlpha8}, {"3 bytes", kTexFormatRGB24}, {"4 bytes", kTexFormatRGBA32},
                   {"565", kTexFormatRGB565},    {"4444", kTexFormatRGBA4444}};
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.name);
        const int32_t bytes = GetBytesFromTextureFormat(f.format);
        GuardedBytes pixels(size_t(3 * 2 * bytes));
        ASSERT_NE(pixels.Get(), nullptr);
        // Because 37 is odd, the products stay distinct modulo 256, so no two of the at most 24
        // bytes are equal and a wrong pixel can't pass for the right one.
        for (int32_t i = 0; i < 3 * 2 * bytes; ++i)
            pixels.Get()[i] = uint8_t(i * 37);
        const ImageReference src(3, 2, 3 * bytes, f.format, pixels.Get());

        Image same(3, 2, f.format);
        BlitImage(same, src, kBlitModeBilinear);
        EXPECT_EQ(Bytes(same), Bytes(src));

        Image grown(5, 3, f.format); // 3 -> 5 steps exactly 0.5: the last column lands on the last pixel
        BlitImage(grown, src, kBlitModeBilinear);
        const std::vector<uint8_t> out = Bytes(grown);
        // Compares the last output pixel with source pixel 5, the last of the 3 x 2. Rows step by
        // (2 - 1) / (3 - 1) = 0.5 as well, so both weights fall exactly on it and nothing is lost
        // to rounding.
        EXPECT_EQ((std::vector<uint8_t>(out.end() - bytes, out.end())),
                  (std::vector<uint8_t>(pixels.Get() + 5 * bytes, pixels.Get() + 6 * bytes)));
    }
}

TEST(ImageBlittingTests, ShrinkingSamplesPixelCentres)
{
    Image src = MakeImage<uint8_t>(4, 1, kTexFormatAlpha8, {10, 20, 30, 40});
    Image nearest(2, 1, kTexFormatAlpha8);
    // Unlike growth, which maps end pixels to end pixels, halving looks at the centres of the
    // output pixels. They lie at 1.0 and 3.0 in source units, which selects pixels 1 and 3; the
    // bilinear positions are half a pixel lower and average two neighbours, (10 + 20) / 2 = 15.
    BlitImage(nearest, src, kBlitModeNearest);
    EXPECT_EQ(Bytes(nearest), (std::vector<uint8_t>{20, 40})); // pixels 1 and 3

    Image bilinear(2, 1, kTexFormatAlpha8);
    BlitImage(bilinear, src, kBlitModeBilinear);
    EXPECT_EQ(Bytes(bilinear), (std::vector<uint8_t>{15, 35})); // positions 0.5 and 2.5
}

TEST(ImageBlittingTests, ScalingAcrossFormatsConvertsEachSourceRowOnce)
{
    // RGB565 source into RGBA32: the working format is RGBA32; every output row
    // blends two converted source rows, so a row cache mix-up shows as wrong rows.
    std::vector<uint16_t> rows = {0xF800, 0xF800, 0x07E0, 0x07E0, 0x001F, 0x001F};
    Image src = MakeImage(2, 3, kTexFormatRGB565, rows);
    // Going from 3 to 5 rows steps by 0.5, so output rows 0, 2 and 4 fall on the red, green and
    // blue source rows. Those are the rows checked: a row has 8 bytes, so offset 16 is the start
    // of row 2.
    Image dst(2, 5, kTexFormatRGBA32);
    BlitImage(dst, src, kBlitModeBilinear);
    const std::vector<uint8_t> bytes = Bytes(dst);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20)), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.end() - 4, bytes.end())), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(ImageBlittingTests, CopyTakesTheOverlappingArea)
{
    Image src(4, 4, kTexFormatAlpha8);
    std::memset(src.pixels, 7, 16);
    Image dst(2, 3, kTexFormatAlpha8);
    std::memset(dst.pixels, 0, 6);
    // The sizes differ, yet a copy never scales: it takes the 2 x 3 pixels both images have.
    BlitImage(dst, src, kBlitModeCopy);
    EXPECT_EQ(Bytes(dst), std::vector<uint8_t>(6, 7));

    Image big(4, 4, kTexFormatAlpha8);
    std::memset(big.pixels, 0, 16);
    // Column 3 leaves room for one source column, and row -1 cuts off the first source row. Source
    // rows 1 to 3 land on rows 0 to 2, and row 3 keeps its zeros.
    BlitImageAt(big, 3, -1, src);
    const std::vector<uint8_t> expected = {0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(big), expected);
}

TEST(ImageBlittingTests, FloatScalingNeedsOneFormat)
{
    LogCapture log;
    Image src(2, 2, kTexFormatRFloat);
    Image dst(4, 4, kTexFormatRGBAFloat);
    std::memset(dst.pixels, 0x5A, 4 * 4 * 16);
    BlitImage(dst, src, kBlitModeBilinear);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    // The refused blit logs the message and leaves the fill pattern in place.
    EXPECT_EQ(dst.pixels[0], 0x5A);

    const std::vector<float> values = {0.0f, 1.0f};
    Image row = MakeImage(2, 1, kTexFormatRFloat, values);
    Image wide(4, 1, kTexFormatRFloat);
    // Even in nearest mode, a float image is interpolated: the second of four pixels gets 1/3, not
    // a copy of 0 or 1. The tolerance allows for positions that are not exact.
    BlitImage(wide, row, kBlitModeNearest);
    float out[4];
    std::memcpy(out, wide.pixels, 16);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 1.0f / 3, 1e-4);
    EXPECT_NEAR(out[3], 1.0f, 1e-4);
}

TEST(ImageBlittingTests, FilteredResizeWorksThroughAWorkingFormat)
{
    Image src(8, 8, kTexFormatRGBA4444);
    for (int i = 0; i < 64; ++i)
    {
        // A uniform image has to stay uniform under any filter whose weights add up to one, so the
        // exact value can be expected whatever the filter's shape. It must also survive the way to
        // the working format and back.
        const uint16_t grey = 0x888F;
        std::memcpy(src.pixels + i * 2, &grey, 2);
    }
    Image dst(3, 5, kTexFormatRGBA4444);
    std::memset(dst.pixels, 0, 30);
    BlitImage(dst, src, kBlitModeFiltered);
    uint16_t pixel;
    // Byte 14 is pixel 7 at 2 bytes each, which is column 1 of row 2, the middle of the 3 x 5
    // result.
    std::memcpy(&pixel, dst.pixels + 14, 2);
    EXPECT_EQ(pixel, 0x888F);

    Image halfSrc(4, 4, kTexFormatRHalf);
    Image halfDst(2, 2, kTexFormatRHalf);
    std::memset(halfDst.pixels, 0x33, 8);
    BlitImage(halfDst, halfSrc, kBlitModeFiltered); // no working format: nothing written
    EXPECT_EQ(halfDst.pixels[0], 0x33);
}

TEST(ImageBlittingTests, ClearWritesOnlyTheChosenChannels)
{
    Image image(2, 2, kTexFormatRGB565);
    std::memset(image.pixels, 0, 8);
    // The low byte of the colour is red and the high byte alpha, so 0xFF0000FF is opaque red,
    // 0xF800 in 565. Byte 6 is the last of the four pixels, which shows that the clear reaches the
    // end.
    ClearImage(image, 0xFF0000FFu, kClearImageColor);
    uint16_t pixel;
    std::memcpy(&pixel, image.pixels + 6, 2);
    EXPECT_EQ(pixel, 0xF800);

    Image rgb(1, 1, kTexFormatRGB24);
    std::memset(rgb.pixels, 9, 3);
    // RGB24 has no alpha channel, so a clear of alpha alone has nothing to write.
    ClearImage(rgb, 0xFFFFFFFFu, kClearImageAlpha);
    EXPECT_EQ(Bytes(rgb), (std::vector<uint8_t>{9, 9, 9}));

    Image argb(1, 1, kTexFormatARGB32);
    std::memset(argb.pixels, 0, 4);
    // Only the first byte, alpha in ARGB32, takes its value from the colour's high byte; 0x11,
    // 0x22 and 0x33 must not appear.
    ClearImage(argb, 0x80112233u, kClearImageAlpha);
    EXPECT_EQ(Bytes(argb), (std::vector<uint8_t>{0x80, 0, 0, 0}));

    LogCapture log;
    Image floats(1, 1, kTexFormatRGBAFloat);
    // Float formats are refused with a message, even for a plain colour clear.
    ClearImage(floats, 0, kClearImageColor);
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
}
} // namespace
