/*
 * Builds archive streams in memory, feeds them to a converter in pieces, and reads the written
 * file back to compare its bytes and block layout. The converter calls back into a listener, which
 * opens the output once the header is known and counts the calls for the assertions. Several cases
 * run both directly and threaded, where a worker consumes what the feeding thread puts into a
 * ring. A test feeds first, then calls Finish, and only then reads the output. Feeds that could
 * block run under a time limit.
 */
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ReferenceCrc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <thread>

using namespace archive_test;

namespace
{
// Serves as both output opener and call recorder. It must outlive the converter, so tests declare
// it first.
class Listener : public IArchiveStorageConverterListener
{
public:
    Listener(std::string path, uint32_t method) : output(std::move(path)), method(method) {}
    bool OnHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        ++headers;
        // With acceptHeader false the short circuit skips OpenOutput and returns false, which is
        // how a test makes a conversion fail. 131072 is the output block size that the block
        // assertions count on.
        return acceptHeader && converter->OpenOutput(output.c_str(), method, 131072);
    }
    bool OnDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader* reader) override
    {
        ++directories;
        nodes = reader->GetNodes().size();
        return true;
    }
    std::string output;
    uint32_t method;
    bool acceptHeader = true;
    int headers = 0;
    int directories = 0;
    size_t nodes = 0;
};

// A feed that hangs would hang the whole test binary: give up loudly instead.
template <typename Work> void WithinSeconds(int seconds, Work work)
{
    // The future from std::async joins its thread on destruction, so returning or throwing after a
    // timeout would wait for the stuck thread as well. That is why the timeout path aborts the
    // process.
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready)
    {
        fprintf(stderr, "A conversion did not finish within %d seconds: the feeding thread is stuck\n", seconds);
        std::abort();
    }
    // Rethrows in the test thread any exception that the work raised.
    done.get();
}

// Returns the status of the last Feed, or the first negative one, after which nothing more is fed.
// Ten bytes with a piece of 4 go in as 4, 4 and 2. The piece must be above zero or the loop never
// advances; empty input returns 0.
int FeedInPieces(ArchiveStorageConverter& converter, const std::string& bytes, size_t piece)
{
    int last = 0;
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        last = converter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (last < 0)
            return last;
    }
    return last;
}

class ArchiveConverterTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureFileLayer(); }
    // Returns the whole uncompressed content. If the header can't be read, the result is empty and
    // the optional outputs stay untouched.
    std::string ReadArchive(const std::string& path, std::vector<StorageBlock>* blocks = nullptr,
                            size_t* nodes = nullptr)
    {
        ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
        std::string data;
        if (reader->ReadHeader(path.c_str()) == 0)
        {
            data.resize(size_t(reader->GetUncompressedSize()));
            uint64_t count = 0;
            reader->Read(0, data.size(), data.data(), &count);
            if (blocks != nullptr)
                *blocks = reader->GetBlocks();
            if (nodes != nullptr)
                *nodes = reader->GetNodes().size();
        }
        // The label has to match the one given to NewWithLabel above.
        reader->Release(kMemFile);
        return data;
    }
    TemporaryFolder folder;
};
} // namespace

TEST_F(ArchiveConverterTest, LzmaStreamsAreReencodedIntoLz4Blocks)
{
    // The two nodes below cover this data without a gap: 400000 bytes, then 100000 from offset
    // 400000.
    std::string data = CompressibleBytes(400000, 41) + RandomBytes(100000, 42);
    std::string stream = BuildRovedFS({{data, kCompressionLzma, true}}, {{0, 400000, kArchiveNodeSerializedFile, "CAB"},
                                                                         {400000, 100000, 0, "CAB.resS"}});
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        Listener listener(folder / (threaded ? "threaded" : "direct"), kCompressionLz4);
        ArchiveStorageConverter converter(&listener, threaded);
        WithinSeconds(30, [&] { EXPECT_GE(FeedInPieces(converter, stream, 10000), 0); });
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(&crc));
        // The checksum covers the uncompressed data, not the bytes of the output file.
        EXPECT_EQ(crc, ReferenceCrc32(data.data(), data.size()));
        EXPECT_EQ(listener.headers, 1);
        EXPECT_EQ(listener.directories, 1);
        EXPECT_EQ(converter.GetProgress(), 1.0f);

        std::vector<StorageBlock> blocks;
        size_t nodes = 0;
        EXPECT_EQ(ReadArchive(listener.output, &blocks, &nodes), data);
        EXPECT_EQ(nodes, 2u);
        // 500000 bytes in blocks of 131072 give three full blocks (393216 bytes) and a last one of
        // 106784.
        ASSERT_EQ(blocks.size(), 4u);
        EXPECT_EQ(blocks[0].uncompressedSize, 131072u);
        EXPECT_EQ(blocks[0].flags, kCompressionLz4);
        EXPECT_EQ(blocks[3].uncompressedSize, data.size() - 3 * 131072);
    }
}

TEST_F(ArchiveConverterTest, Lz4StreamsAreCopiedByteForByte)
{
    std::string stream = BuildRovedFS(
        {{CompressibleBytes(131072, 43), kCompressionLz4, false}, {RandomBytes(50000, 44), kCompressionNone, false}},
        {{0, 181072, 4, "CAB"}});
    Listener listener(folder / "copy", kCompressionLz4);
    ArchiveStorageConverter converter(&listener, true);
    WithinSeconds(30, [&] { EXPECT_GE(FeedInPieces(converter, stream, 7000), 0); });
    // Starts at 1 so that the 0 expected below proves Finish wrote to it.
    uint32_t crc = 1;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(converter.GetArchiveSize(), stream.size());
    EXPECT_GT(converter.GetRequiredSpace(), stream.size());
    EXPECT_EQ(crc, 0u);
    // Comparing raw files is stricter than comparing content: recompressed blocks could hold the
    // same data in different bytes.
    EXPECT_EQ(ReadTestFile(listener.output), stream);
}

TEST_F(ArchiveConverterTest, AWebStreamBecomesOneStoredStreamedBlock)
{
    std::string uncompressed = LegacyDirectoryBytes({{"CAB-web", CompressibleBytes(300000, 45)}});
    std::string stream = BuildLegacyStream(true, 4, uncompressed);
    Listener listener(folder / "web", kCompressionNone);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_GE(FeedInPieces(converter, stream, 4096), 0);
    ASSERT_TRUE(converter.Finish(nullptr));
    EXPECT_EQ(listener.nodes, 1u);
    ASSERT_NE(converter.GetDirectory(), nullptr);
    std::vector<StorageBlock> blocks;
    EXPECT_EQ(ReadArchive(listener.output, &blocks), uncompressed);
    // The content exceeds 300000 bytes, yet the 131072 passed to OpenOutput doesn't split it here.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].flags, kBlockStreamed);
}

TEST_F(ArchiveConverterTest, StreamsThatAreNoArchiveFail)
{
    Listener listener(folder / "out", kCompressionLz4);
    {
        ArchiveStorageConverter converter(&listener, false);
        // The length is passed explicitly because the zero bytes belong to the input. The result 1
        // means more bytes are needed, so Finish can't succeed yet.
        EXPECT_EQ(converter.Feed("RovedFS\0\0\0\0\0", 12), 1);
        EXPECT_FALSE(converter.Finish(nullptr));
    }
    {
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed("Unknown\0\0\0\0\0\0\0", 14), -1);
    }
    {
        // The count of 13 keeps the terminating zero of the signature, which a plain string
        // conversion would drop.
        std::string legacy = std::string("RovedArchive\0", 13) + std::string(100, '\0');
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed(legacy.data(), legacy.size()), -1);
    }
    {
        // An archive whose blocks info is at the end waits for all of it.
        FixtureOptions atEnd;
        atEnd.blocksInfoAtEnd = true;
        std::string stream = BuildRovedFS({{RandomBytes(2000, 46), kCompressionNone, false}}, {}, atEnd);
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed(stream.data(), stream.size() - 1), 1);
        // The listener is shared by all four scopes, so 0 also shows that none of the earlier
        // converters reached OnHeaderRead.
        EXPECT_EQ(listener.headers, 0);
        EXPECT_EQ(converter.Feed(stream.data() + stream.size() - 1, 1), 0);
        EXPECT_EQ(listener.headers, 1);
    }
}

TEST_F(ArchiveConverterTest, AFailedWorkerNeverLeavesTheFeederWaitingStress)
{
    // Random bytes barely compress, so the stream stays near 3000000 bytes.
    std::string stream = BuildRovedFS({{RandomBytes(3000000, 47), kCompressionLzma, true}}, {});
    Listener listener(folder / "refused", kCompressionLz4);
    listener.acceptHeader = false;
    ArchiveStorageConverter converter(&listener, true);
    // The header arrives, the worker switches the ring to blocking and then fails.
    EXPECT_EQ(converter.Feed(stream.data(), 1000), 0);
    // The worker fails on its own thread, so poll for up to 5 seconds (500 waits of 10 ms). The
    // large feed must start only after the failure, when nothing drains the ring.
    for (int wait = 0; wait < 500 && !converter.HasFailed(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(converter.HasFailed());
    // A download hands over megabytes more than the ring holds in one piece: nobody
    // will ever release space.
    int last = 0;
    WithinSeconds(30, [&] { last = converter.Feed(stream.data() + 1000, stream.size() - 1000); });
    EXPECT_EQ(last, -1);
    EXPECT_FALSE(converter.Finish(nullptr));
}

TEST_F(ArchiveConverterTest, BlocksLargerThanTheRingStillConvertStress)
{
    // A whole-block LZMA block of a megabyte needs all its bytes at once, and LZ4
    // source blocks of uneven size are read across output blocks.
    std::string big = RandomBytes(1000000, 48);
    // Cut into 100000-byte blocks, so the first output block takes all of the first and 31072
    // bytes of the second. The third output block starts at 262144 and joins the last 37856 LZ4
    // bytes to 93216 bytes from the LZMA block.
    std::string even = CompressibleBytes(300000, 49);
    std::vector<FixtureBlock> blocks = {{even.substr(0, 100000), kCompressionLz4, false},
                                        {even.substr(100000, 100000), kCompressionLz4, false},
                                        {even.substr(200000), kCompressionLz4, false},
                                        {big, kCompressionLzma, false}};
    std::string stream = BuildRovedFS(blocks, {{0, 1300000, 4, "CAB"}});
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        Listener listener(folder / (threaded ? "big-threaded" : "big"), kCompressionLz4);
        ArchiveStorageConverter converter(&listener, threaded);
        WithinSeconds(60, [&] { EXPECT_GE(FeedInPieces(converter, stream, 32768), 0); });
        ASSERT_TRUE(converter.Finish(nullptr));
        EXPECT_EQ(ReadArchive(listener.output), even + big);
    }
}
