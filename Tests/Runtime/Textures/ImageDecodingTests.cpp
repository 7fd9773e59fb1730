/*
 * Checks image decoding and encoding in memory, with PNG input produced by libpng directly so that
 * the decoder is not judged by its own encoder. WritePng turns a PngShape and its rows into file
 * bytes, DecodeImageBytes turns these into an Image, and TopPixel reads the result in file order
 * although the image keeps its bottom row first. Round trips cover the PNG and JPEG encoders.
 * Bytes that are cut, damaged or foreign must be refused, except a JPEG cut late in its data,
 * which still decodes. The last test holds CheckImageBytes to the verdict and size of the full
 * decode.
 */
#include "Runtime/Textures/ImageDecoding.h"

#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Writes a PNG of the given kind with libpng directly, rows top first.
struct PngShape
{
    // The tests fill this struct by position, so the order of the members matters: {2, 1,
    // PNG_COLOR_TYPE_GRAY, 1} is two pixels wide, one high, with one bit per sample.
    int width, height, colorType, bitDepth;
    bool interlaced = false;
    // An empty palette writes no PLTE chunk, so palette images have to supply one.
    std::vector<png_color> palette = {};
    // One alpha per palette entry, counted from entry 0. The list may be shorter than the palette,
    // and the entries past its end are opaque.
    std::vector<uint8_t> transparency = {};
    // Zero leaves the gAMA chunk out, which is how a file says nothing about its gamma.
    double gamma = 0.0;
};

// libpng calls this repeatedly with pieces of the file. The target vector travels as the I/O
// pointer given to png_set_write_fn, so it must outlive the write.
void AppendPng(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Returns the whole file, or an empty vector when libpng reports an error. There must be
// shape.height rows, each with the packed bytes of a full line, because libpng gets bare pointers
// and cannot check their lengths.
std::vector<uint8_t> WritePng(const PngShape& shape, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callback given, libpng reports an error by jumping back here, where setjmp
    // then yields a nonzero value. This has to be set up before the calls below that can fail.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colorType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!shape.palette.empty())
        png_set_PLTE(png, info, shape.palette.data(), static_cast<int>(shape.palette.size()));
    if (!shape.transparency.empty())
        png_set_tRNS(png, info, shape.transparency.data(), static_cast<int>(shape.transparency.size()), nullptr);
    if (shape.gamma > 0)
        png_set_gAMA(png, info, shape.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    // libpng's interface wants pointers to mutable rows even for writing, hence the cast. The
    // pointers refer into the caller's rows, which stay alive for the whole call.
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    // For Adam7 this call runs all the passes over the same full rows, so callers describe
    // interlaced images exactly like plain ones.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes to ARGB32 and answers the pixel (x, y) counted from the image's top row.
std::vector<uint8_t> TopPixel(const Image& image, int x, int y)
{
    // Row 0 in memory is the bottom of the picture: with height 2, y = 0 picks memory row 1. The
    // factor 4 ties this helper to formats of four bytes a pixel.
    const uint8_t* p = image.GetRow(image.height - 1 - y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageDecodingTests, EveryPngKindArrivesAsFourEightBitChannels)
{
    struct Case
    {
        const char* what;
        PngShape shape;
        std::vector<std::vector<uint8_t>> rows;
        std::vector<uint8_t> topLeft, topRight; // ARGB
    };
    // The 1-bit row 0x40 is binary 01000000, so the left pixel is black and the right one white.
    // The tRNS list holds a single alpha, 77, for entry 0, and entry 1 falls back to 255. Samples
    // of 16 bits keep their high byte, 0x1234 becoming 0x12, and grey is repeated into red, green
    // and blue.
    const Case cases[] = {
        {"grey 1-bit", {2, 1, PNG_COLOR_TYPE_GRAY, 1}, {{0x40}}, {255, 0, 0, 0}, {255, 255, 255, 255}},
        {"palette with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30}, {40, 50, 60}}, {77}},
         {{0, 1}},
         {77, 10, 20, 30},
         {255, 40, 50, 60}},
        {"16-bit RGB",
         {1, 1, PNG_COLOR_TYPE_RGB, 16},
         {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
         {255, 0x12, 0x56, 0x9A},
         {255, 0x12, 0x56, 0x9A}},
        {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {{90, 30}}, {30, 90, 90, 90}, {30, 90, 90, 90}},
        {"interlaced RGBA",
         {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
         {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9}},
         {4, 1, 2, 3},
         {8, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = WritePng(c.shape, c.rows);
        // An empty result means that the writer failed, which is kept apart from a failure of the
        // decoder.
        ASSERT_FALSE(bytes.empty());
        Image image;
        ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatARGB32, image));
        EXPECT_EQ(TopPixel(image, 0, 0), c.topLeft);
        EXPECT_EQ(TopPixel(image, image.width - 1, 0), c.topRight);
    }
}

TEST(ImageDecodingTests, ChannelOrdersOfThePngDecoder)
{
    const std::vector<uint8_t> bytes = WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8}, {{1, 2, 3}});
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> pixel;
    };
    // The same pixel (1, 2, 3) is asked for in three layouts. The source has no alpha, so 255 is
    // filled in wherever the layout puts that channel.
    for (const Case& c : {Case{kTexFormatRGBA32, {1, 2, 3, 255}}, Case{kTexFormatBGRA32, {3, 2, 1, 255}},
                          Case{kTexFormatARGB32, {255, 1, 2, 3}}})
    {
        Image image;
        ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), c.format, image));
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), c.pixel) << c.format;
    }
    // A 16-bit packed format is not among the outputs of the PNG decoder, so the request fails
    // instead of yielding some other layout.
    Image refused;
    EXPECT_FALSE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGB565, refused));
}

TEST(ImageDecodingTests, GammaIsCorrectedOnlyWhenTheFileSaysSo)
{
    const std::vector<uint8_t> plain = WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8}, {{128, 128, 128}});
    PngShape withGamma{1, 1, PNG_COLOR_TYPE_RGB, 8};
    // A gamma of 1.0 declares the samples linear, so the decoder has to convert them. The test
    // asks only that 128 changes, not for an exact value, while the file without the chunk must
    // keep 128.
    withGamma.gamma = 1.0;
    const std::vector<uint8_t> corrected = WritePng(withGamma, {{128, 128, 128}});
    Image a, b;
    ASSERT_TRUE(DecodeImageBytes(plain.data(), plain.size(), kTexFormatRGBA32, a));
    ASSERT_TRUE(DecodeImageBytes(corrected.data(), corrected.size(), kTexFormatRGBA32, b));
    EXPECT_EQ(a.pixels[0], 128);
    EXPECT_NE(b.pixels[0], 128);
}

TEST(ImageDecodingTests, DamagedOrForeignBytesAreRefused)
{
    const std::vector<uint8_t> png =
        WritePng({4, 4, PNG_COLOR_TYPE_RGB, 8}, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7)));
    // Half the file still begins with the intact PNG signature, so it is recognised as PNG and
    // must fail for its missing data.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    // These four bytes match neither the PNG nor the JPEG signature.
    const std::vector<uint8_t> other = {0x47, 0x49, 0x46, 0x38};
    Image image;
    EXPECT_FALSE(DecodeImageBytes(truncated.data(), truncated.size(), kTexFormatARGB32, image));
    EXPECT_FALSE(DecodeImageBytes(other.data(), other.size(), kTexFormatARGB32, image));
    EXPECT_FALSE(DecodeImageBytes(nullptr, 0, kTexFormatARGB32, image));
}

TEST(ImageDecodingTests, OversizedHeadersAreRefusedBeforeAllocating)
{
    // A valid header claiming 20000 × 1 pixels, followed by nothing.
    std::vector<uint8_t> header = WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8}, {{0, 0, 0}});
    // The width follows the 8-byte signature and the length and type of the first chunk, 4 bytes
    // each, so it occupies bytes 16 to 19. 0x4E20 is 20000.
    header[16] = 0, header[17] = 0, header[18] = 0x4E, header[19] = 0x20; // width 20000, big-endian
    PngDecoder decoder;
    decoder.SetSourceMemory(header.data(), header.size());
    // No decode has been asked for yet: setting the source alone reads the header and reports the
    // error, and the width stays 0.
    EXPECT_TRUE(decoder.HasError());
    EXPECT_EQ(decoder.GetWidth(), 0);
}

TEST(ImageDecodingTests, PngRoundTripKeepsPixelsAndWritesTheLastRowFirst)
{
    Image image(3, 2, kTexFormatRGBA32);
    // Three pixels of four bytes make rows of 12 bytes, 24 in all. The largest value is 23 * 10 =
    // 230, so no two bytes are equal and a swapped row or channel shows.
    for (int i = 0; i < 24; ++i)
        image.pixels[i] = static_cast<uint8_t>(i * 10);
    dynamic_array<uint8_t> encoded;
    ASSERT_TRUE(EncodeImageToPNG(image, encoded));
    Image decoded;
    ASSERT_TRUE(DecodeImageBytes(encoded.data(), encoded.size(), kTexFormatRGBA32, decoded));
    EXPECT_EQ(std::vector<uint8_t>(decoded.pixels, decoded.pixels + 24),
              std::vector<uint8_t>(image.pixels, image.pixels + 24));

    // Read the file's first row directly: it is the last row in memory.
    PngDecoder decoder;
    decoder.SetSourceMemory(encoded.data(), encoded.size());
    std::vector<uint8_t> rows(24);
    // With false the rows arrive in file order, 12 bytes apart. The first 12 bytes must therefore
    // equal memory row 1, which starts at offset 12 of the image.
    decoder.DecodeImage(rows.data(), 12, false, kTexFormatRGBA32);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 12),
              std::vector<uint8_t>(image.pixels + 12, image.pixels + 24));
}

TEST(ImageDecodingTests, EncodersPickRgbOrRgbaByAlpha)
{
    Image opaque(2, 2, kTexFormatRGB565);
    // Four pixels of two bytes are 8 bytes in either format. RGB565 has no alpha at all, while the
    // fill 0x7F makes every ARGB4444 pixel 0x7F7F, with alpha 7 of 15.
    std::memset(opaque.pixels, 0xFF, 8);
    Image translucent(2, 2, kTexFormatARGB4444);
    std::memset(translucent.pixels, 0x7F, 8);
    dynamic_array<uint8_t> a, b;
    ASSERT_TRUE(EncodeImageToPNG(opaque, a));
    ASSERT_TRUE(EncodeImageToPNG(translucent, b));
    // Offset 25 is the 8-byte signature, 8 bytes of chunk length and type, 4 of width, 4 of height
    // and 1 of bit depth.
    EXPECT_EQ(a[25], PNG_COLOR_TYPE_RGB); // IHDR colour type byte
    EXPECT_EQ(b[25], PNG_COLOR_TYPE_RGB_ALPHA);
}

TEST(ImageDecodingTests, JpegRoundTripAndShortData)
{
    Image image(160, 120, kTexFormatRGB24);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
        {
            uint8_t* p = image.GetRow(y) + x * 3;
            // A smooth gradient keeps the JPEG loss small. The largest values are 159 * 3 / 2 =
            // 238 and 119 * 2 = 238, so neither wraps in a byte.
            p[0] = static_cast<uint8_t>(x * 3 / 2), p[1] = static_cast<uint8_t>(y * 2), p[2] = 100;
        }
    dynamic_array<uint8_t> encoded;
    ASSERT_TRUE(EncodeImageToJPG(image, encoded, 90));
    ASSERT_EQ(encoded[0], 0xFF);
    Image decoded;
    ASSERT_TRUE(DecodeImageBytes(encoded.data(), encoded.size(), kTexFormatRGB24, decoded));
    ASSERT_EQ(decoded.width, 160);
    // 997 is not a multiple of 3, so successive samples move through the red, green and blue
    // bytes. JPEG is lossy, hence the tolerance of 16.
    for (int i = 0; i < 160 * 120 * 3; i += 997)
        EXPECT_NEAR(decoded.pixels[i], image.pixels[i], 16) << i;

    // Cut short: the source ends the image itself, and decoding still succeeds.
    const size_t cut = encoded.size() * 3 / 4;
    Image partial;
    // Unlike a cut PNG, a JPEG that loses its last quarter is accepted with its full width.
    EXPECT_TRUE(DecodeImageBytes(encoded.data(), cut, kTexFormatRGB24, partial));
    EXPECT_EQ(partial.width, 160);
}

TEST(ImageDecodingTests, JpegOutputLargerThanTheBufferArrivesInPieces)
{
    Image noise(300, 300, kTexFormatRGB24);
    uint32_t state = 1;
    for (int i = 0; i < 300 * 300 * 3; ++i)
    {
        // A fixed seed makes the noise the same on each run. The top byte is taken because the low
        // bits of such a generator repeat after short cycles. Noise at quality 100 compresses
        // badly, which makes the output overflow the encoder's buffer.
        state = state * 1664525u + 1013904223u;
        noise.pixels[i] = static_cast<uint8_t>(state >> 24);
    }
    // Static, so that the lambda below can use it without a capture. It is cleared because it
    // would otherwise keep the pieces of an earlier run in the same process.
    static std::vector<size_t> pieces;
    pieces.clear();
    dynamic_array<uint8_t> encoded;
    ASSERT_TRUE(EncodeJPG(noise.pixels, 300, 300, noise.rowBytes, 100, encoded,
                          [](dynamic_array<uint8_t>& out, const void* bytes, size_t count)
                          {
                              pieces.push_back(count);
                              AppendToByteArray(out, bytes, count);
                          }));
    ASSERT_GT(pieces.size(), 1u);
    // Every piece before the last is a full buffer of 65535 bytes, and the last holds the
    // remainder. Three pieces, for instance, give 2 * 65535 plus the size of the third.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i], 65535u);
    EXPECT_EQ(encoded.size(), 65535u * (pieces.size() - 1) + pieces.back());
}

TEST(ImageDecodingTests, JpegEncoderErrorsReturnInsteadOfEndingTheProcess)
{
    // Quality is clamped by the library; an impossible width is a library error.
    Image image(1, 1, kTexFormatRGB24);
    dynamic_array<uint8_t> encoded;
    // JPEG dimensions end at 65535, so 70000 is refused when compression starts and the one-pixel
    // buffer is enough. libjpeg's standard error handler would exit the process, so a plain false
    // shows that the encoder handles the error itself.
    EXPECT_FALSE(EncodeJPG(image.pixels, 70000, 1, 3, 90, encoded));
}

TEST(ImageDecodingTests, PngFilesAreWritten)
{
    EnsureFileLayer();
    TemporaryFolder folder;
    Image image(2, 2, kTexFormatRGB24);
    std::memset(image.pixels, 200, 12);
    const std::string path = folder.Path() + "/shot.png";
    ASSERT_TRUE(WriteImageToPNGFile(image, path.c_str()));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image decoded;
    ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, decoded));
    EXPECT_EQ(decoded.pixels[0], 200);
    // The writer does not create missing folders: it reports failure.
    EXPECT_FALSE(WriteImageToPNGFile(image, (folder.Path() + "/missing/shot.png").c_str()));
}

TEST(ImageDecodingTests, PlaceholderIsTheDocumentedPattern)
{
    const uint8_t* p = GetPlaceholderImagePixels();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{255, 255, 255}));
    // Three bytes a pixel put pixel 3 of the first row at byte 9. The next check takes column 2 of
    // row 7 in a pattern 8 pixels wide.
    EXPECT_EQ(std::vector<uint8_t>(p + 9, p + 12), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(p + (7 * 8 + 2) * 3, p + (7 * 8 + 2) * 3 + 3), (std::vector<uint8_t>{255, 0, 0}));
}
} // namespace

// The check a row at a time takes exactly what the whole decode takes: the same
// verdict on whole, cut, damaged and foreign bytes of each kind of picture, and
// the picture's size.
TEST(ImageDecodingTests, TheRowAtATimeCheckTakesWhatTheWholeDecodeTakes)
{
    // 40 pixels of four bytes make 160 bytes a row. The same rows feed the plain and the
    // interlaced PNG.
    std::vector<std::vector<uint8_t>> gradient(24, std::vector<uint8_t>(40 * 4));
    for (size_t y = 0; y < gradient.size(); ++y)
        for (size_t x = 0; x < gradient[y].size(); ++x)
            gradient[y][x] = static_cast<uint8_t>(x * 3 + y * 5);
    PngShape interlaced{40, 24, PNG_COLOR_TYPE_RGB_ALPHA, 8, true};
    Image photo(48, 32, kTexFormatRGB24);
    for (int i = 0; i < 48 * 32 * 3; ++i)
        photo.pixels[i] = static_cast<uint8_t>(i * 7);
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(EncodeImageToJPG(photo, jpeg, 90));
    struct Picture
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t width, height;
    };
    const Picture pictures[] = {
        {"PNG", WritePng({40, 24, PNG_COLOR_TYPE_RGB_ALPHA, 8}, gradient), 40, 24},
        {"interlaced PNG", WritePng(interlaced, gradient), 40, 24},
        {"JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.end()), 48, 32},
    };
    for (const Picture& picture : pictures)
    {
        SCOPED_TRACE(picture.what);
        ASSERT_FALSE(picture.bytes.empty());
        std::vector<std::vector<uint8_t>> variants = {picture.bytes, {0x47, 0x49, 0x46, 0x38}};
        // For a PNG, 8 bytes are the bare signature and 30 end inside the header chunk, which runs
        // to byte 33. The last cut loses a single byte.
        for (size_t cut : {size_t(8), size_t(30), picture.bytes.size() / 2, picture.bytes.size() - 1})
            variants.emplace_back(picture.bytes.begin(), picture.bytes.begin() + cut);
        for (size_t at = 1; at < picture.bytes.size(); at += 7)
        {
            variants.push_back(picture.bytes);
            // XOR with a nonzero value is certain to change the byte, so each of these variants
            // differs from the original in exactly one place.
            variants.back()[at] ^= 0x5A;
        }
        size_t refused = 0;
        for (size_t v = 0; v < variants.size(); ++v)
        {
            Image decoded;
            const bool decodes = DecodeImageBytes(variants[v].data(), variants[v].size(), kTexFormatRGBA32, decoded);
            int32_t width = 0, height = 0;
            // The two verdicts must agree even where damage goes unnoticed by both. Sizes are
            // compared only after success, as a refused decode has none to offer.
            ASSERT_EQ(CheckImageBytes(variants[v].data(), variants[v].size(), width, height), decodes) << "variant " << v;
            if (decodes)
            {
                EXPECT_EQ(std::make_pair(width, height), std::make_pair(decoded.width, decoded.height)) << "variant " << v;
            }
            refused += decodes ? 0 : 1;
        }
        int32_t width = 0, height = 0;
        ASSERT_TRUE(CheckImageBytes(picture.bytes.data(), picture.bytes.size(), width, height));
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(picture.width, picture.height));
        // The foreign bytes account for one refusal, so a count above one proves that some cut or
        // damaged variant was refused too.
        EXPECT_GT(refused, 1u); // the foreign bytes and damage a decode refuses
    }
}
