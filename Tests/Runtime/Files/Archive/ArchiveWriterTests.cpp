/*
 * Writes archives with ArchiveStorageWriter and checks them through the writer's own tables, the
 * file on disk and a fresh ArchiveStorageReader. A writer is driven in a fixed order: Open, then
 * BeginBlock or BeginStreamedBlock, then AddData, then Finish, which completes the last block. The
 * readers come from NewWithLabel and are given back through Release with the same label. Refused
 * calls are checked by their return value and, for several of them, by the logged message.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ReferenceCrc32.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
// Returns a marker text on failure, so the caller's comparison with the expected data fails and
// prints it. A short read counts as a failure too. An empty archive skips Read and gives an empty
// string.
std::string ReadAll(ArchiveStorageReader& reader)
{
    std::string out(size_t(reader.GetUncompressedSize()), '\0');
    uint64_t count = 0;
    if (!out.empty() && (!reader.Read(0, out.size(), out.data(), &count) || count != out.size()))
        return "<read failed>";
    return out;
}

class ArchiveWriterTest : public ::testing::Test
{
protected:
    // The file layer has to be up before a test body opens its first file.
    void SetUp() override { EnsureFileLayer(); }
    TemporaryFolder folder;
};
} // namespace

TEST_F(ArchiveWriterTest, BlocksOfTheGivenSizeRoundTripWithTheStandardCrc)
{
    // With blocks of 131072 bytes, 300000 bytes make two full blocks and a rest of 300000 - 262144
    // = 37856.
    std::string data = CompressibleBytes(300000, 11);
    for (bool blocksInfoFirst : {false, true})
    {
        SCOPED_TRACE(blocksInfoFirst);
        std::string path = folder / (blocksInfoFirst ? "first.roved" : "last.roved");
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), blocksInfoFirst));
        ASSERT_TRUE(writer.BeginBlock(kCompressionLz4, 5, 131072));
        // Uneven pieces: parts of blocks, a whole block, the rest.
        ASSERT_TRUE(writer.AddData(data.data(), 1000));
        // Together with the first 1000 bytes this makes exactly 131072, so a block is filled
        // across two calls. The next call fills one block by itself.
        ASSERT_TRUE(writer.AddData(data.data() + 1000, 130072));
        ASSERT_TRUE(writer.AddData(data.data() + 131072, 131072));
        ASSERT_TRUE(writer.AddData(data.data() + 262144, data.size() - 262144));
        EXPECT_EQ(writer.GetBlocks().size(), 2u); // the last is written by Finish
        // The two nodes meet at 200000, which lies inside the second block, so node borders need
        // not follow block borders.
        ASSERT_TRUE(writer.AddNode("level0", kArchiveNodeSerializedFile, 0, 200000));
        ASSERT_TRUE(writer.AddNode("level0.resS", 0, 200000, 100000));
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Finish(&crc));
        // The checksum covers the uncompressed data, so it is the same for both placements of the
        // blocks info.
        EXPECT_EQ(crc, ReferenceCrc32(data.data(), data.size()));
        // No temporary file may stay beside the finished archive.
        EXPECT_FALSE(PathExists((path + ".tmp").c_str()));

        ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
        ASSERT_EQ(reader->ReadHeader(path.c_str()), 0);
        const auto& blocks = reader->GetBlocks();
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].uncompressedSize, 131072u);
        EXPECT_EQ(blocks[1].uncompressedSize, 131072u);
        EXPECT_EQ(blocks[2].uncompressedSize, 37856u);
        for (const StorageBlock& block : blocks)
        {
            EXPECT_EQ(block.flags, kCompressionLz4);
            EXPECT_LT(block.compressedSize, block.uncompressedSize);
        }
        // The two placements differ only in the 0x80 bit, which is set when the blocks info
        // follows the data.
        EXPECT_EQ(reader->GetHeader().flags, blocksInfoFirst ? 0x40u : 0xC0u);
        EXPECT_EQ(reader->GetHeader().archiveSize, GetPathLength(path.c_str()));
        ASSERT_EQ(reader->GetNodes().size(), 2u);
        EXPECT_EQ(reader->GetNodes()[1].path, "level0.resS");
        EXPECT_EQ(reader->GetNodes()[1].offset, 200000u);
        EXPECT_EQ(ReadAll(*reader), data);
        reader->Release(kMemFile);
    }
}

// Random bytes do not shrink under LZ4, so the writer must fall back to storing them although LZ4
// was asked for. The single AddData call spans a full block and a second one of 68928 bytes.
TEST_F(ArchiveWriterTest, IncompressibleBlocksAreStored)
{
    std::string data = RandomBytes(200000, 12);
    std::string path = folder / "random.roved";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(kCompressionLz4, 5, 131072));
    ASSERT_TRUE(writer.AddData(data.data(), data.size()));
    ASSERT_TRUE(writer.Finish(nullptr));
    ASSERT_EQ(writer.GetBlocks().size(), 2u);
    for (const StorageBlock& block : writer.GetBlocks())
    {
        // The method in the table must be the one really used, since the reader picks its decoder
        // from the archive and not from the writer's request.
        EXPECT_EQ(block.Method(), kCompressionNone);
        EXPECT_EQ(block.compressedSize, block.uncompressedSize);
    }
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(path.c_str()), 0);
    EXPECT_EQ(ReadAll(*reader), data);
    reader->Release(kMemFile);
}

TEST_F(ArchiveWriterTest, AStreamedBlockCanOnlyBeStored)
{
    std::string path = folder / "streamed.roved";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    // The refusal must leave the writer usable, as the same object begins a stored block next.
    EXPECT_FALSE(writer.BeginStreamedBlock(kCompressionLz4, 1));
    ASSERT_TRUE(writer.BeginStreamedBlock(kCompressionNone, 1));
    // Compressible data on purpose: equal sizes below then show that no compression was tried, not
    // that it failed to help.
    std::string data = CompressibleBytes(300000, 13);
    ASSERT_TRUE(writer.AddData(data.data(), 100000));
    ASSERT_TRUE(writer.AddData(data.data() + 100000, 200000));
    ASSERT_TRUE(writer.Finish(nullptr));
    // Both AddData calls end up in one block of 100000 + 200000 bytes; a streamed block is not cut
    // at 131072.
    ASSERT_EQ(writer.GetBlocks().size(), 1u);
    EXPECT_EQ(writer.GetBlocks()[0].flags, kBlockStreamed);
    EXPECT_EQ(writer.GetBlocks()[0].compressedSize, 300000u);
    EXPECT_EQ(writer.GetBlocks()[0].uncompressedSize, 300000u);
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(path.c_str()), 0);
    EXPECT_EQ(ReadAll(*reader), data);
    reader->Release(kMemFile);
}

TEST_F(ArchiveWriterTest, AnEmptyArchiveIsSeventyBytes)
{
    std::string path = folder / "empty.roved";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(kCompressionLz4, 1, 131072));
    ASSERT_TRUE(writer.Finish(nullptr));
    // The total is a 46-byte header plus 24 bytes of blocks info: 16 bytes, a block count and a
    // node count. Beginning a block without adding data leaves no entry in the table.
    EXPECT_EQ(GetPathLength(path.c_str()), 70u);
    EXPECT_EQ(writer.GetHeader().flags, 0xC0u);
    EXPECT_EQ(writer.GetHeader().compressedBlocksInfoSize, 24u);
    EXPECT_EQ(writer.GetHeader().archiveSize, 70u);
    EXPECT_EQ(writer.GetHeaderAndInfoSize(), 70u);
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(path.c_str()), 0);
    EXPECT_TRUE(reader->GetBlocks().empty());
    EXPECT_TRUE(reader->GetNodes().empty());
    reader->Release(kMemFile);
}

TEST_F(ArchiveWriterTest, MisuseIsRefusedWithItsMessage)
{
    std::string path = folder / "misuse.roved";
    LogCapture log;
    {
        // The inner scope destroys this writer before another one opens the same path.
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), false));
        EXPECT_FALSE(writer.AddData("x", 1));
        EXPECT_FALSE(writer.Finish(nullptr));
    }
    std::string begin = "BeginBlock must be called before adding any data to the archive '" + path + "'!";
    // AddData and Finish each log this message once; Finish then adds its own about the final
    // block.
    EXPECT_EQ(log.CountContaining(begin), 2u);
    EXPECT_TRUE(log.Contains("Unable to process final block of to archive file: '" + path + "'"));

    log.Clear();
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 10));
    // The range 100 to 110 is free, so the name alone causes this refusal.
    EXPECT_FALSE(writer.AddNode("a", 0, 100, 10));
    EXPECT_TRUE(log.Contains("Node 'a' already exists in the archive"));
    // Ranges are half-open. Node b would cover 5 to 15 and cuts into a, which covers 0 to 10,
    // while c may start at 10 because it only touches a.
    EXPECT_FALSE(writer.AddNode("b", 0, 5, 10));
    EXPECT_TRUE(log.Contains("Node 'b' overlaps with existing node 'a' in the archive"));
    EXPECT_TRUE(writer.AddNode("c", 0, 10, 10));
    EXPECT_FALSE(writer.AddNode("d", 0, 0, 100)); // swallows both
    // An empty node covers no bytes, so it may lie inside c, which spans 10 to 20.
    EXPECT_TRUE(writer.AddNode("empty", 0, 12, 0));

    // Open does not create the missing parent folders; it fails and logs.
    EXPECT_FALSE(ArchiveStorageWriter().Open((folder / "missing/dir/x.roved").c_str(), false));
    EXPECT_TRUE(log.Contains("Unable to open archive file for writing: '"));
}
