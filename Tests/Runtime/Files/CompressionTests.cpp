/*
 * Checks the LZ4 and LZMA codecs by round trips, by size limits and by input they must refuse.
 * Sizes travel through in-out arguments: a call receives the available length or capacity and
 * leaves the length used or written, so the tests set them again where a later call needs the full
 * value. Stream calls share a state pointer that BeginStream creates or restarts and EndStream
 * ends. EncodeLzma supplies input that does not come from the engine's own compressor.
 */
#include "Runtime/Files/Compression.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>

using namespace archive_test;

TEST(Compression, FactoriesGiveCodecsOnlyForTheirMethods)
{
    struct Case
    {
        uint32_t method;
        bool compressor;
        uint32_t decompressorMethod; // 0 = none
    };
    // Method 3 is lopsided: it has no compressor, and its decompressor reports method 2. Methods 0
    // and 4 have no codec at all.
    for (Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{2, true, 2}, Case{3, false, 2}, Case{4, false, 0}})
    {
        SCOPED_TRACE(c.method);
        ICompressor* compressor = CreateCompressor(c.method, kMemTempAlloc);
        IDecompressor* decompressor = CreateDecompressor(c.method, kMemTempAlloc);
        EXPECT_EQ(compressor != nullptr, c.compressor);
        EXPECT_EQ(decompressor != nullptr, c.decompressorMethod != 0);
        if (decompressor != nullptr)
        {
            EXPECT_EQ(decompressor->GetCompressionMethod(), c.decompressorMethod);
        }
        // The null results go to the deleters as well, so both have to accept them.
        DeleteCompressor(compressor, kMemTempAlloc);
        DeleteDecompressor(decompressor, kMemTempAlloc);
    }
}

// What the LZMA compressor writes, as a block and as a stream fed in pieces, the
// block decoder reads back; a destination without room is refused.
TEST(Compression, LzmaBlocksAndStreamsDecodeToTheirInput)
{
    LzmaCompressor compressor;
    LzmaDecompressor decompressor;
    const std::string data = CompressibleBytes(300000, 7);

    std::string block(compressor.GetMaxCompressedSize(data.size()), '\0');
    // Starts as the capacity and becomes the packed length, which the resize then applies.
    size_t blockSize = block.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), block.data(), &blockSize, 1));
    block.resize(blockSize);

    void* state = nullptr;
    ASSERT_TRUE(compressor.BeginStream(&state, 1));
    std::string stream;
    char piece[1000];
    // The 300000 bytes go in as 73 pieces of 4096 and one of 992. A further round without input
    // ends the stream.
    for (size_t offset = 0;; offset += 4096)
    {
        const bool last = offset >= data.size();
        size_t inputSize = last ? 0 : std::min<size_t>(4096, data.size() - offset);
        for (;;)
        {
            size_t outputSize = sizeof(piece);
            // A piece is offered once, with room for just 1000 bytes of output. The round trip
            // therefore holds only if the compressor takes the whole piece and keeps back output
            // that does not fit. In the last round offset is past the end of the data, so it is
            // not added to the pointer.
            ASSERT_TRUE(compressor.CompressStreamChunk(state, data.data() + (last ? 0 : offset), &inputSize, piece,
                                                       &outputSize, last));
            stream.append(piece, outputSize);
            inputSize = 0;
            // Only the last round repeats: it drains the held-back output until a call writes
            // nothing.
            if (!last || outputSize == 0)
                break;
        }
        if (last)
            break;
    }
    compressor.EndStream(state);

    // Both forms go to the one-shot decoder, so a stream written in pieces must have the same
    // layout as a block.
    for (const std::string& packed : {block, stream})
    {
        EXPECT_LT(packed.size(), data.size());
        std::string output(data.size(), '\0');
        size_t sourceSize = packed.size();
        size_t outputSize = output.size();
        ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, output.data(), &outputSize));
        EXPECT_EQ(output.substr(0, outputSize), data);
    }
    size_t tooSmall = 4;
    EXPECT_FALSE(compressor.Compress(data.data(), data.size(), block.data(), &tooSmall));
}

TEST(Compression, Lz4BoundFollowsTheLibraryFormula)
{
    Lz4Compressor lz4;
    // The bound is n + n / 255 + 16 with integer division, so 255 bytes give 255 + 1 + 16 = 272.
    EXPECT_EQ(lz4.GetMaxCompressedSize(0), 16u);
    EXPECT_EQ(lz4.GetMaxCompressedSize(255), 272u);
    // This is the largest input LZ4 accepts. One byte more has no valid bound, which is reported
    // as 0.
    EXPECT_EQ(lz4.GetMaxCompressedSize(2113929216), 2113929216u + 2113929216u / 255 + 16);
    EXPECT_EQ(lz4.GetMaxCompressedSize(2113929217), 0u);
}

TEST(Compression, Lz4RoundTripAndRefusals)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    std::string data = CompressibleBytes(100000, 1);
    std::string packed(compressor.GetMaxCompressedSize(data.size()), '\0');
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), packed.data(), &packedSize));
    EXPECT_LT(packedSize, data.size());

    std::string output(data.size(), '\0');
    size_t sourceSize = packedSize;
    size_t outputSize = output.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, output.data(), &outputSize));
    EXPECT_EQ(outputSize, data.size());
    EXPECT_EQ(output, data);

    // No room at all, a destination too small, corrupt input.
    size_t noRoom = 0;
    // Restored because the successful call above may have changed it.
    sourceSize = packedSize;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &sourceSize, output.data(), &noRoom));
    size_t small = 1000;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &sourceSize, output.data(), &small));
    std::string garbage = RandomBytes(500, 2);
    size_t garbageSize = garbage.size();
    // The full capacity is given back, so the refusal comes from the corrupt input and not from
    // missing room.
    outputSize = output.size();
    EXPECT_FALSE(decompressor.Decompress(garbage.data(), &garbageSize, output.data(), &outputSize));
    // An incompressible block does not fit a capacity of its own size.
    std::string random = RandomBytes(4096, 3);
    // LZ4 adds overhead to data it cannot shrink, so 4096 random bytes need more than 4096. The
    // failure also sets the size to 0, so no stale length is left behind.
    size_t capacity = random.size();
    EXPECT_FALSE(compressor.Compress(random.data(), random.size(), packed.data(), &capacity));
    EXPECT_EQ(capacity, 0u);
}

TEST(Compression, LzmaOneShotReportsTheTrueLengthsOfAMarkedStream)
{
    LzmaDecompressor lzma;
    std::string data = CompressibleBytes(50000, 4);
    // The end mark tells the decoder where the data stops, so the 1000 spare output bytes must
    // stay unused and outputSize must drop to 50000.
    std::string encoded = EncodeLzma(data, true);
    std::string output(data.size() + 1000, '\0');
    size_t sourceSize = encoded.size();
    size_t outputSize = output.size();
    ASSERT_TRUE(lzma.Decompress(encoded.data(), &sourceSize, output.data(), &outputSize));
    EXPECT_EQ(outputSize, data.size());
    EXPECT_EQ(sourceSize, encoded.size());
    EXPECT_EQ(output.substr(0, outputSize), data);

    // Four bytes cannot even hold the 5 property bytes that precede the stream.
    size_t tooShort = 4;
    outputSize = output.size();
    EXPECT_FALSE(lzma.Decompress(encoded.data(), &tooShort, output.data(), &outputSize));
}

TEST(Compression, LzmaStreamInChunksMatchesOneShot)
{
    LzmaDecompressor lzma;
    // The random tail does not compress, so the stream mixes dense and sparse stretches of output.
    std::string data = CompressibleBytes(300000, 5) + RandomBytes(20000, 6);
    std::string encoded = EncodeLzma(data);

    // A chunk of 5 delivers just the property bytes at first, so that call consumes input without
    // producing output.
    for (size_t chunk : {size_t(5), size_t(777), size_t(65536)})
    {
        SCOPED_TRACE(chunk);
        void* state = nullptr;
        ASSERT_TRUE(lzma.BeginStream(&state));
        std::string output(data.size(), '\0');
        size_t consumed = 0;
        size_t produced = 0;
        while (produced < data.size())
        {
            // Falls to 0 once all input is consumed; the loop then goes on only to fetch output
            // that is still pending.
            size_t available = std::min(encoded.size(), consumed + chunk) - consumed;
            size_t outputRoom = std::min<size_t>(data.size() - produced, 40000);
            // This stream has no end mark, so the caller must say when it ends: all remaining
            // input is offered and the room covers all remaining output. It is worked out before
            // the call, which overwrites both sizes.
            bool last = consumed + available == encoded.size() && produced + outputRoom == data.size();
            ASSERT_TRUE(lzma.DecompressStreamChunk(state, encoded.data() + consumed, &available,
                                                   output.data() + produced, &outputRoom,
                                                   last ? kDecompressFinishEnd : kDecompressFinishAny));
            // A call that neither consumes nor produces would repeat forever, so it fails the
            // test.
            ASSERT_TRUE(available > 0 || outputRoom > 0);
            consumed += available;
            produced += outputRoom;
        }
        EXPECT_EQ(output, data);
        // A restarted state decodes from the beginning again.
        ASSERT_TRUE(lzma.BeginStream(&state));
        size_t all = encoded.size();
        // All input is offered but the output is limited to 1000 bytes, so the decoder has to stop
        // in the middle of the stream.
        size_t first = 1000;
        ASSERT_TRUE(lzma.DecompressStreamChunk(state, encoded.data(), &all, output.data(), &first, 0));
        EXPECT_EQ(output.substr(0, 1000), data.substr(0, 1000));
        // One EndStream is enough for two BeginStream calls, because the second restarted the same
        // state.
        lzma.EndStream(state);
    }
    lzma.EndStream(nullptr);
}

TEST(Compression, DictionaryClampKeepsTheOutputAndBoundsTheAllocation)
{
    std::string data = CompressibleBytes(20000, 7);
    // Asks for a 64 MiB dictionary, far more than the 20000 bytes of data can use.
    std::string encoded = EncodeLzma(data, false, 1u << 26);
    ClampLzmaDictionarySize(reinterpret_cast<uint8_t*>(encoded.data()), data.size());
    // The dictionary size is stored little-endian in property bytes 1 to 4, so 20000 (0x4E20)
    // reads as 0x20, 0x4E, 0, 0. The uint8_t casts keep a negative char from spreading its sign
    // bits.
    uint32_t dictionary = uint8_t(encoded[1]) | uint8_t(encoded[2]) << 8 | uint8_t(encoded[3]) << 16 |
                          uint32_t(uint8_t(encoded[4])) << 24;
    EXPECT_EQ(dictionary, data.size());

    LzmaDecompressor lzma;
    void* state = nullptr;
    lzma.BeginStream(&state);
    std::string output(data.size(), '\0');
    size_t sourceSize = encoded.size();
    size_t outputSize = output.size();
    // A match cannot reach back further than the output written so far, so a dictionary as large
    // as the output still decodes everything.
    ASSERT_TRUE(lzma.DecompressStreamChunk(state, encoded.data(), &sourceSize, output.data(), &outputSize,
                                           kDecompressFinishEnd));
    EXPECT_EQ(output, data);
    lzma.EndStream(state);

    // Small outputs still get the decoder's minimum; small dictionaries stay.
    uint8_t props[5] = {0x5D, 0, 0x10, 0, 0};
    ClampLzmaDictionarySize(props, 10);
    EXPECT_EQ(props[2], 0x10);
}
