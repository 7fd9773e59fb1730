/*
 * Times image decoding and pixel blits, then prints each engine path's time beside that of a
 * plainer one. One generated picture is encoded once to PNG and once to JPEG, and both benchmarks
 * of a decoding pair read the same encoded bytes. These inputs and the target texture are
 * function-local statics, built by whichever benchmark asks first, and fetched ahead of the timed
 * loop. main has to start the engine before the benchmarks run, and can print comparisons only
 * after the reporter has seen the results.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Decoding a 2048 × 2048 PNG and JPEG through LoadImage beside the libraries alone,
// and 2048 × 2048 blits beside memcpy of the same bytes.

namespace
{
constexpr int32_t kEdge = 2048;

// A picture-like image: smooth gradients with a little noise, so both codecs work
// as they would on a photograph rather than on flat colour.
const Image& SourceImage()
{
    // Built on the first call and returned by every later one, so both encoders compress identical
    // pixels.
    static const Image image = []
    {
        Image picture(kEdge, kEdge, kTexFormatRGBA32);
        // The fixed seed and wrapping unsigned arithmetic give the same noise on every run, so
        // times from separate runs are for the same picture.
        uint32_t state = 7;
        for (int32_t y = 0; y < kEdge; ++y)
            for (int32_t x = 0; x < kEdge; ++x)
            {
                state = state * 1664525u + 1013904223u;
                uint8_t* p = picture.GetRow(y) + x * 4;
                // The top three bits of state add 0 to 7, and the cast wraps past 255: at x = 2047
                // the gradient gives 255, so noise of 5 makes 260, stored as 4. Green takes the
                // next three bits down. Blue peaks at 4094 / 16 = 255 and never wraps.
                p[0] = static_cast<uint8_t>(x / 8 + (state >> 29));
                p[1] = static_cast<uint8_t>(y / 8 + ((state >> 26) & 7));
                p[2] = static_cast<uint8_t>((x + y) / 16);
                p[3] = 255;
            }
        return picture;
    }();
    return image;
}

const dynamic_array<uint8_t>& PngBytes()
{
    static const dynamic_array<uint8_t> bytes = []
    {
        dynamic_array<uint8_t> out;
        EncodeImageToPNG(SourceImage(), out);
        return out;
    }();
    return bytes;
}

const dynamic_array<uint8_t>& JpegBytes()
{
    static const dynamic_array<uint8_t> bytes = []
    {
        dynamic_array<uint8_t> out;
        EncodeImageToJPG(SourceImage(), out, 90);
        return out;
    }();
    return bytes;
}

Texture2D& BenchmarkTexture()
{
    static Texture2D* texture = []
    {
        // The class has to be registered before CreateByClassID can make a Texture2D. Inside the
        // static's initialiser this happens once, though two benchmarks call the function.
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        return static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }();
    return *texture;
}

void BM_LoadImagePNG(benchmark::State& state)
{
    // Any encoding happens here, outside the loop, so it is not counted as decoding time.
    const auto& bytes = PngBytes();
    Texture2D& texture = BenchmarkTexture();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadImageIntoTexture(texture, bytes.data(), bytes.size(), false, false));
}

// A read cursor over the encoded bytes: data moves forward by as much as remaining shrinks. It
// does not own the bytes, which must outlive the decode.
struct PngMemory
{
    const uint8_t* data;
    size_t remaining;
};

void ReadPngMemory(png_structp png, png_bytep out, size_t count)
{
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    // png_error does not return. It jumps to the setjmp in BM_LibpngAlone, so a request past the
    // end never reaches the memcpy.
    if (count > memory->remaining)
        png_error(png, "short");
    std::memcpy(out, memory->data, count);
    memory->data += count;
    memory->remaining -= count;
}

// libpng alone: the same ARGB output into one buffer, rows bottom first.
void BM_LibpngAlone(benchmark::State& state)
{
    const auto& bytes = PngBytes();
    std::vector<uint8_t> pixels(static_cast<size_t>(kEdge) * kEdge * 4);
    std::vector<png_bytep> rows(kEdge);
    // rows[0] points at the buffer's last row, byte 2047 * 2048 * 4 = 16,769,024, so libpng's
    // top-down output lands bottom row first with no second pass.
    for (int32_t i = 0; i < kEdge; ++i)
        rows[i] = pixels.data() + static_cast<size_t>(kEdge - 1 - i) * kEdge * 4;
    for (auto _ : state)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Each iteration needs a fresh cursor, as decoding uses up the previous one.
        PngMemory memory{bytes.data(), bytes.size()};
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &memory, ReadPngMemory);
        png_read_info(png, info);
        // Moves alpha from the end of each pixel to the front. It must be requested before
        // png_read_update_info, which settles the row layout that png_read_image writes.
        png_set_swap_alpha(png);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_LoadImageJPEG(benchmark::State& state)
{
    const auto& bytes = JpegBytes();
    Texture2D& texture = BenchmarkTexture();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadImageIntoTexture(texture, bytes.data(), bytes.size(), false, false));
}

// libjpeg-turbo alone: RGB output from memory, rows bottom first.
void BM_LibjpegTurboAlone(benchmark::State& state)
{
    const auto& bytes = JpegBytes();
    std::vector<uint8_t> pixels(static_cast<size_t>(kEdge) * kEdge * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output colour space, so this choice has to come after it
        // and before jpeg_start_decompress. The row stride below relies on three bytes a pixel.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // output_scanline advances with each jpeg_read_scanlines call, so the target is worked
            // out anew: scanline 0 goes to row 2047, scanline 2047 to row 0.
            JSAMPROW row = pixels.data() + static_cast<size_t>(kEdge - 1 - info.output_scanline) * kEdge * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

template <int32_t From, int32_t To> void BM_Blit(benchmark::State& state)
{
    Image source(kEdge, kEdge, From);
    // The size comes from rowBytes, the image's own stride, rather than from width times pixel
    // size. Writing the source now keeps first-touch page faults on it out of the timing.
    std::memset(source.pixels, 0x5A, static_cast<size_t>(source.rowBytes) * kEdge);
    Image destination(kEdge, kEdge, To);
    for (auto _ : state)
    {
        BlitImage(destination, source, kBlitModeCopy);
        benchmark::DoNotOptimize(destination.pixels);
    }
}

// memcpy of the destination's bytes: the floor any blit of this size stands beside.
template <int32_t To> void BM_Memcpy(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(kEdge) * kEdge * GetBytesFromTextureFormat(To);
    std::vector<uint8_t> source(size, 0x5A), destination(size);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), size);
        benchmark::DoNotOptimize(destination.data());
    }
}

BENCHMARK(BM_LoadImagePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboAlone)->Unit(benchmark::kMillisecond);
// Name sets the short name that main pairs in PrintComparisons, so a rename has to be made in both
// places.
BENCHMARK(BM_Blit<kTexFormatRGBA32, kTexFormatRGBA32>)->Name("BM_BlitSameFormat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<kTexFormatRGBA32>)->Name("BM_Memcpy4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blit<kTexFormatRGBA32, kTexFormatRGB24>)->Name("BM_BlitRGBA32ToRGB24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<kTexFormatRGB24>)->Name("BM_Memcpy3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blit<kTexFormatRGB565, kTexFormatRGBA32>)->Name("BM_BlitRGB565ToRGBA32")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("TexturesBenchmark");
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; whatever is left over stops the run before
    // any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A time ratio is the inverse of relative speed: 0.9x the speed is 1 / 0.9, about 1.11 times
    // the time.
    reporter.PrintComparisons(
        {{"BM_LoadImagePNG", "BM_LibpngAlone"}, {"BM_LoadImageJPEG", "BM_LibjpegTurboAlone"}},
        "time ratio at most 1.11 (speed at least 0.9x the library alone)",
        "libpng and libjpeg-turbo alone decoding the same files into memory, the decoding LoadImage also calls");
    reporter.PrintComparisons({{"BM_BlitSameFormat", "BM_Memcpy4"}}, "time ratio at most 1.25 (0.8x memcpy)",
                              "memcpy of the same 2048 x 2048 x 4 bytes, the copy a same-format blit also makes");
    // The memcpy is matched to the destination's size: RGB565 to RGBA32 writes four bytes a pixel,
    // so it stands beside BM_Memcpy4 though it reads only two.
    reporter.PrintComparisons({{"BM_BlitRGBA32ToRGB24", "BM_Memcpy3"}, {"BM_BlitRGB565ToRGBA32", "BM_Memcpy4"}},
                              "time ratio at most 4 (0.25x memcpy)",
                              "memcpy of the same pixels' bytes, the reads and writes a converting blit also makes");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
