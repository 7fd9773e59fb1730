/*
 * Checks the decoding of compressed textures into four-byte RGBA pixels, and the warnings printed
 * when a format has to be decompressed. PVRTC and constant-colour ASTC input is built by hand, so
 * the expected pixels can be worked out on paper; a real ASTC picture is compared with the output
 * of an external tool. Support flags live in one global table, so the test that changes them does
 * so through a guard that puts the old value back. Input that is too short must be refused with
 * false.
 */
#include "Runtime/Textures/TextureDecompression.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
// Overrides one entry of the global support table for the length of a scope. The constructor saves
// the old flag and the destructor restores it, so later tests see the table unchanged even when an
// assertion leaves early. The format is used directly as an index and must lie within the table.
class FormatSupport
{
public:
    FormatSupport(int32_t format, bool supported) : m_Format(format)
    {
        m_Saved = GetGraphicsCapabilities().supportsTextureFormat[format];
        GetGraphicsCapabilities().supportsTextureFormat[format] = supported;
    }
    ~FormatSupport() { GetGraphicsCapabilities().supportsTextureFormat[m_Format] = m_Saved; }

private:
    int32_t m_Format;
    bool m_Saved;
};

TEST(TextureDecompressionTests, UnsupportedFormatsWarnAndDecodeWhereADecoderExists)
{
    {
        FormatSupport etc(kTexFormatETC1_RGB, true);
        EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatETC1_RGB));
    }
    // Stays alive to the end of the test, so the warnings and the decode below run with DXT1
    // marked as unsupported.
    FormatSupport dxt(kTexFormatDXT1, false);
    EXPECT_TRUE(IsCompressedFormatUnsupported(kTexFormatDXT1));
    EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatRGBA32));

    ConsoleCapture console;
    WarnDecompressingTexture(kTexFormatDXT1);
    // Eight bytes are one whole DXT1 block for 4 × 4 pixels, so the refusal below is not caused by
    // short input.
    const std::vector<uint8_t> blocks(8, 0);
    // The 0x3C fill shows that a refused decode leaves the destination untouched.
    std::vector<uint8_t> dest(16 * 4, 0x3C);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, blocks.data(), blocks.size(), 4, 4, dest.data()));
    EXPECT_EQ(dest, std::vector<uint8_t>(16 * 4, 0x3C));
    // The warning does not check that the format is compressed: one without a family name of its
    // own is reported by its number.
    WarnDecompressingTexture(kTexFormatRGBAFloat);
    EXPECT_EQ(console.Text(), "WARNING: DXT texture format is not supported, decompressing texture\n"
                              "WARNING: Compressed texture format (20) is not supported, decompressing texture\n");
}

// A PVRTC block with both colours opaque (r, g, b as 5-bit values) and a modulation word.
std::vector<uint8_t> PvrtcBlock(uint32_t modulation, uint32_t colourA, uint32_t colourB)
{
    // Colour A takes the low half and B the high half. The lowest bit of the combined word, bit 0
    // of A, is the modulation mode, and the top bit of each half marks that colour as opaque.
    const uint32_t colour = (colourB << 16) | colourA;
    std::vector<uint8_t> block(8);
    std::memcpy(block.data(), &modulation, 4);
    std::memcpy(block.data() + 4, &colour, 4);
    return block;
}

TEST(TextureDecompressionTests, PvrtcReadsAtLeastTwoBlocksOnEachAxis)
{
    // 8 × 8 in the 2-bit mode is 2 × 2 blocks of 8 × 4 pixels: 32 bytes.
    EXPECT_EQ(GetPVRTCSourceSize(8, 8, true), 32u);
    EXPECT_EQ(GetPVRTCSourceSize(8, 8, true), CalculateImageSize(8, 8, kTexFormatPVRTC_RGB_2bpp));
    std::vector<uint8_t> source;
    // Opaque white A (0xFFFF minus the mode bit) and opaque black B; modulation 0 keeps A.
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> block = PvrtcBlock(0, 0xFFFE, 0x8000);
        source.insert(source.end(), block.begin(), block.end());
    }
    // The 16 extra bytes stand behind the 256 bytes of the picture; the first of them must still
    // be 0xAB after the decode.
    std::vector<uint8_t> dest(8 * 8 * 4 + 16, 0xAB);
    ASSERT_TRUE(DecompressPVRTC(source.data(), source.size(), 8, 8, true, 8, 8, dest.data()));
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(dest[8 * 8 * 4], 0xAB);
    // 31 of the 32 bytes: a source one byte short is refused.
    EXPECT_FALSE(DecompressPVRTC(source.data(), source.size() - 1, 8, 8, true, 8, 8, dest.data()));
    // A 4 × 4 image in the 4-bit mode still reads 2 × 2 blocks.
    EXPECT_FALSE(DecompressPVRTC(source.data(), 24, 4, 4, false, 4, 4, dest.data()));
}

TEST(TextureDecompressionTests, PvrtcModulationBlendsAndPunchesThrough)
{
    // 4-bit mode, 8 × 8: every pixel modulation value 3 (all B) except pixel 0 with 2.
    std::vector<uint8_t> source;
    // Colours are interpolated between neighbouring blocks, so four identical blocks keep A and B
    // constant over the picture and leave only the modulation to decide a pixel.
    for (int i = 0; i < 4; ++i)
    {
        // A white with the punch-through mode bit; B opaque black.
        const std::vector<uint8_t> block = PvrtcBlock(0xFFFFFFFEu, 0xFFFF, 0x8000);
        source.insert(source.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> dest(8 * 8 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA_4bpp, 8, 8, source.data(), source.size(), 8, 8,
                                              dest.data()));
    // The word 0xFFFFFFFE ends in the bits 10, giving pixel 0 the value 2. In punch-through mode
    // that is an even blend with alpha 0: (255 + 0) / 2 = 127, rounded down. Pixel 1 has the value
    // 3 and is plain B.
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + 4), (std::vector<uint8_t>{127, 127, 127, 0}));
    EXPECT_EQ(std::vector<uint8_t>(dest.begin() + 4, dest.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(TextureDecompressionTests, AstcMatchesTheReferenceTool)
{
    if (std::system("command -v astcenc > /dev/null 2>&1") != 0)
        ROVED_SKIP_WITHOUT(kRequiresAstcenc) << "the astcenc tool is not installed (Tools/install-deps.sh)";
    EnsureFileLayer();
    TemporaryFolder folder;
    Image picture(100, 100, kTexFormatRGBA32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            uint8_t* p = picture.GetRow(y) + x * 4;
            // Each channel follows its own pattern, so swapped channels or axes would show. No
            // value wraps: x * 2 ends at 198 and alpha falls only to 156.
            p[0] = static_cast<uint8_t>(x * 2), p[1] = static_cast<uint8_t>(y * 2), p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    const std::string png = folder.Path() + "/in.png", astc = folder.Path() + "/in.astc",
                      decoded = folder.Path() + "/out.png";
    ASSERT_TRUE(WriteImageToPNGFile(picture, png.c_str()));
    ASSERT_EQ(std::system(("astcenc -cl " + png + " " + astc + " 6x6 -fast > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("astcenc -dl " + astc + " " + decoded + " > /dev/null").c_str()), 0);

    std::ifstream astcFile(astc, std::ios::binary);
    const std::vector<uint8_t> astcBytes((std::istreambuf_iterator<char>(astcFile)), std::istreambuf_iterator<char>());
    // 100 / 6 rounds up to 17 blocks per axis, each 16 bytes: 4624 bytes after the 16-byte header.
    // The last blocks reach to pixel 102, so the decoder has to cut them at 100.
    ASSERT_EQ(astcBytes.size(), 16u + 17 * 17 * 16); // header, then 17 × 17 blocks
    std::vector<uint8_t> ours(100 * 100 * 4);
    // The decoder takes bare blocks, so the file header is skipped.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_RGBA_6x6, 100, 100, astcBytes.data() + 16,
                                              astcBytes.size() - 16, 100, 100, ours.data()));

    std::ifstream pngFile(decoded, std::ios::binary);
    const std::vector<uint8_t> pngBytes((std::istreambuf_iterator<char>(pngFile)), std::istreambuf_iterator<char>());
    PngDecoder decoder;
    decoder.SetSourceMemory(pngBytes.data(), pngBytes.size());
    ASSERT_EQ(decoder.GetWidth(), 100);
    std::vector<uint8_t> theirs(100 * 100 * 4);
    // 400 is the row length, 100 pixels of 4 bytes.
    decoder.DecodeImage(theirs.data(), 400, false, kTexFormatRGBA32);
    ASSERT_FALSE(decoder.HasError());
    // The tool writes the file's rows bottom first.
    std::vector<uint8_t> flipped(theirs.size());
    for (int row = 0; row < 100; ++row)
        std::memcpy(flipped.data() + row * 400, theirs.data() + (99 - row) * 400, 400);
    // Either row order passes, but the bytes must match exactly; there is no tolerance for
    // rounding.
    EXPECT_TRUE(ours == theirs || ours == flipped);
    // 17 less than the file is the 16-byte header plus one byte, so the block data is one byte
    // short.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatASTC_RGBA_6x6, 100, 100, astcBytes.data() + 16,
                                               astcBytes.size() - 17, 100, 100, ours.data()));
}
// The first decodes of a block size meet on several threads at once (main thread
// and render-thread uploads): the set-up runs once and every decode is whole.
TEST(TextureDecompressionTests, AstcFirstDecodesOnSeveralThreadsAllDecodeTheBlocks)
{
    // A constant-colour block: void extent, 16-bit channels R 0xFFFF, G 0x8080, B 0, A 0xFFFF.
    const uint8_t block[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0xFF, 0xFF};
    // The 10 × 10 size is used by no other test here. A test that decoded it earlier in the same
    // process would do the set-up first and leave the threads nothing to race for.
    std::vector<uint8_t> source;
    for (int i = 0; i < 4; ++i) // 20 × 20 pixels: 2 × 2 blocks of 10 × 10
        source.insert(source.end(), block, block + 16);
    constexpr int kThreads = 8;
    // Each thread writes to its own buffer, and the 0x11 fill exposes pixels that were never
    // decoded.
    std::vector<std::vector<uint8_t>> results(kThreads, std::vector<uint8_t>(20 * 20 * 4, 0x11));
    // These are ints because std::vector<bool> packs its flags into shared words, and threads
    // writing neighbouring flags would race.
    std::vector<int> decoded(kThreads, 0);
    std::vector<std::thread> threads;
    // The index t is captured by value since the loop goes on changing it. The rest is captured by
    // reference and must stay in place, unresized, until the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                decoded[t] = DecompressNativeTextureFormat(kTexFormatASTC_RGBA_10x10, 20, 20, source.data(),
                                                           source.size(), 20, 20, results[t].data());
            });
    // All threads are joined before any assertion, as a failed one returns at once and destroying
    // a running std::thread ends the process.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_TRUE(decoded[t]) << "thread " << t;
        // The 16-bit channels shrink to 8 bits: 0xFFFF becomes 255 and 0x8080 becomes 128.
        for (size_t pixel = 0; pixel < 20 * 20; ++pixel)
            ASSERT_EQ(std::vector<uint8_t>(results[t].begin() + pixel * 4, results[t].begin() + pixel * 4 + 4),
                      (std::vector<uint8_t>{255, 128, 0, 255}))
                << "thread " << t << ", pixel " << pixel;
    }
}
} // namespace
