#include "Runtime/Serialize/CacheStream.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
const char kCorrupted[] = "' is corrupted! Remove it and launch roved again!\n[Position out of bounds!]";

uint8_t PatternByte(uint64_t position)
{
    return uint8_t((position * 31 + position / 256) & 0xFF);
}

std::string PatternText(uint64_t size)
{
    std::string text(size, '\0');
    for (uint64_t i = 0; i < size; ++i)
        text[i] = char(PatternByte(i));
    return text;
}

// Growable memory blocks to write into.
class TestBlockWriter : public CacheWriterBase
{
public:
    explicit TestBlockWriter(uint64_t blockSize) : m_BlockSize(blockSize) {}

    bool InitWriting(uint64_t size) override
    {
        announcedSize = size;
        return true;
    }
    bool CompleteWriting() override { return false; }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        while (m_Blocks.size() <= size_t(block))
            m_Blocks.push_back(std::vector<uint8_t>(m_BlockSize, 0xEE));
        *begin = m_Blocks[block].data();
        *end = *begin + m_BlockSize;
        ++locked;
    }
    void UnlockCacheBlock(int32_t) override { --locked; }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "test blocks"; }
    uint64_t GetFileLength() const override { return m_Blocks.size() * m_BlockSize; }

    std::string Contents(uint64_t size) const
    {
        std::string text;
        for (const std::vector<uint8_t>& block : m_Blocks)
            text.append(block.begin(), block.end());
        return text.substr(0, size);
    }

    uint64_t announcedSize = 0;
    int locked = 0;

private:
    uint64_t m_BlockSize;
    std::vector<std::vector<uint8_t>> m_Blocks;
};

class CacheStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureFileLayer(); }

    // A file of the given size holding the test pattern, read in blocks.
    std::unique_ptr<FileCacherRead> PatternFile(uint64_t size, uint64_t blockSize)
    {
        std::string path = m_Folder / ("pattern" + std::to_string(size));
        WriteTestFile(path, PatternText(size));
        return std::make_unique<FileCacherRead>(path, blockSize);
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(CacheStreamTest, AReadStraddlingTwoBlocksJoinsThem)
{
    std::unique_ptr<FileCacherRead> file = PatternFile(3 * 7168, 7168);
    CacheStreamReader reader;
    reader.Init(*file, 0, 3 * 7168);
    reader.SetPosition(7166);
    uint32_t value = 0;
    reader.Read(value);
    uint8_t expected[4] = {PatternByte(7166), PatternByte(7167), PatternByte(7168), PatternByte(7169)};
    EXPECT_EQ(0, memcmp(&value, expected, 4));
    EXPECT_EQ(7170u, reader.GetPosition());

    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(PatternByte(7170), next) << "the cursor is on the following byte";
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(7171u, reader.End());
}

TEST_F(CacheStreamTest, ReadingPastTheEndReportsEachViolationOnceAndYieldsZeros)
{
    std::unique_ptr<FileCacherRead> file = PatternFile(7168, 7168);
    CacheStreamReader reader;
    reader.Init(*file, 0, 7168);
    reader.SetPosition(7164);

    LogCapture log;
    uint8_t buffer[10];
    memset(buffer, 0xAB, sizeof(buffer));
    reader.Read(buffer, sizeof(buffer));
    EXPECT_EQ(std::vector<uint8_t>(10, 0), std::vector<uint8_t>(buffer, buffer + 10));
    // Past the file's length and past the range's end; the start is fine.
    EXPECT_EQ(2u, log.CountContaining("The file '" + file->GetPathName() + kCorrupted));
    EXPECT_TRUE(reader.HasFailed());

    uint32_t later = 0xFFFFFFFF;
    reader.Read(later); // inside the block, yet the reader has failed
    EXPECT_EQ(0u, later);
    reader.SetPosition(0);
    uint8_t first = 0xFF;
    reader.Read(first);
    EXPECT_EQ(0u, first) << "positioning does nothing once failed";
    reader.ReadDirect(buffer, sizeof(buffer));
    EXPECT_EQ(std::vector<uint8_t>(10, 0), std::vector<uint8_t>(buffer, buffer + 10));
    EXPECT_EQ(2u, log.Count()) << "nothing more is reported";
    EXPECT_EQ(7164u, reader.End()) << "the position reached, for the caller to compare";
}

TEST_F(CacheStreamTest, EveryBoundOfTheRangeIsChecked)
{
    struct Case
    {
        const char* name;
        uint64_t rangeStart;
        uint64_t rangeSize;
        uint64_t position;
        uint64_t readSize;
        size_t reports;
    };
    const Case cases[] = {
        {"before the range", 100, 50, 40, 4, 1},
        {"past the range end", 100, 50, 148, 4, 1},
        {"past the file and the range", 0, 1000, 998, 4, 2},
        {"inside", 100, 50, 146, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string data = PatternText(1000);
        std::vector<uint8_t*> blocks;
        for (size_t offset = 0; offset < data.size(); offset += 256)
            blocks.push_back(reinterpret_cast<uint8_t*>(data.data()) + offset);
        MemoryCacherReadBlocks source(blocks.data(), int32_t(data.size()), 256);
        CacheStreamReader reader;
        reader.Init(source, c.rangeStart, c.rangeSize);
        LogCapture log;
        reader.SetPosition(c.position);
        uint8_t buffer[4] = {1, 1, 1, 1};
        reader.Read(buffer, c.readSize);
        EXPECT_EQ(c.reports, log.CountContaining(std::string("The file 'none") + kCorrupted));
        if (c.reports == 0)
            EXPECT_EQ(PatternByte(c.position + 3), buffer[3]);
        else
            EXPECT_EQ(0, buffer[0]);
    }
}

TEST_F(CacheStreamTest, AFileOfWholeBlocksGivesNothingPastItsEnd)
{
    // Reading block 0, then block 1, leaves block 0's bytes in a buffer; the
    // position after the last byte must not show them.
    std::unique_ptr<FileCacherRead> file = PatternFile(2048, 1024);
    CacheStreamReader reader;
    reader.Init(*file, 0, 4096);
    std::vector<uint8_t> all(2048);
    for (uint8_t& byte : all)
        reader.Read(byte);
    EXPECT_EQ(PatternText(2048), std::string(all.begin(), all.end()));

    reader.SetPosition(2048); // the end itself is a valid position
    LogCapture log;
    uint32_t past = 0xFFFFFFFF;
    reader.Read(past);
    EXPECT_EQ(0u, past);
    EXPECT_EQ(1u, log.CountContaining(kCorrupted));
}

TEST_F(CacheStreamTest, EveryBlockShowsItsOwnBytesInAnyOrder)
{
    // Forward streaming (served by the read-ahead), jumps back, far jumps and the
    // short last block past the read-ahead's end.
    const uint64_t blockSize = 1024;
    const uint64_t size = 100 * blockSize + 300;
    std::unique_ptr<FileCacherRead> file = PatternFile(size, blockSize);
    const std::string pattern = PatternText(size);
    std::vector<int32_t> order;
    for (int32_t block = 0; block <= 100; ++block)
        order.push_back(block);
    for (int32_t block : {3, 2, 99, 100, 50, 51, 49, 0, 64, 65, 66, 10, 100, 101})
        order.push_back(block);
    for (int32_t block : order)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        file->LockCacheBlock(block, &begin, &end);
        const uint64_t start = std::min(uint64_t(block) * blockSize, size);
        const uint64_t length = std::min(blockSize, size - start);
        ASSERT_EQ(length, uint64_t(end - begin)) << "block " << block;
        EXPECT_EQ(pattern.substr(start, length), std::string(begin, end)) << "block " << block;
        file->UnlockCacheBlock(block);
    }
}

TEST_F(CacheStreamTest, BlocksThatCannotBeReadShowZerosAndTheOthersTheirBytes)
{
    // The file shrinks after its length was taken: the blocks before the cut
    // still read, the block holding the cut and every later one show zeros rather
    // than what their buffer held, whether streamed or reached by a jump.
    const uint64_t blockSize = 1024;
    std::unique_ptr<FileCacherRead> file = PatternFile(40 * blockSize, blockSize);
    std::filesystem::resize_file(file->GetPathName(), 5 * blockSize + 512);
    const std::string pattern = PatternText(40 * blockSize);
    std::vector<int32_t> order;
    for (int32_t block = 0; block < 40; ++block)
        order.push_back(block);
    for (int32_t block : {2, 30, 4, 5, 0})
        order.push_back(block);
    for (int32_t block : order)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        file->LockCacheBlock(block, &begin, &end);
        ASSERT_EQ(blockSize, uint64_t(end - begin)) << "block " << block;
        const std::string expected =
            block < 5 ? pattern.substr(uint64_t(block) * blockSize, blockSize) : std::string(blockSize, '\0');
        EXPECT_EQ(expected, std::string(begin, end)) << "block " << block;
        file->UnlockCacheBlock(block);
    }
}

TEST_F(CacheStreamTest, LargeArraysReadWholeBlocksDirectly)
{
    const uint64_t size = 10000;
    std::unique_ptr<FileCacherRead> file = PatternFile(size, 1024);
    CacheStreamReader reader;
    reader.Init(*file, 0, size);
    reader.SetPosition(100);
    std::vector<char> array(8900);
    reader.ReadDirect(array.data(), array.size());
    EXPECT_EQ(PatternText(size).substr(100, 8900), std::string(array.begin(), array.end()));
    EXPECT_EQ(9000u, reader.GetPosition());
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(PatternByte(9000), next);

    reader.SetPosition(20);
    char small[10];
    reader.ReadDirect(small, sizeof(small));
    EXPECT_EQ(PatternText(size).substr(20, 10), std::string(small, 10));
    EXPECT_FALSE(reader.HasFailed());

    char whole[1024];
    file->DirectRead(whole, 2048, sizeof(whole));
    EXPECT_EQ(PatternText(size).substr(2048, 1024), std::string(whole, sizeof(whole)));
}

TEST_F(CacheStreamTest, DirectReadsTakeTheBlocksAWindowReadAheadFromTheWindow)
{
    // Locking blocks 0, 1 and 65 of a 129-block file leaves blocks 1-64 and
    // 65-128 read in the two windows (the last lock reads nothing ahead: the file
    // ends there); the file then changes on disk. A direct read of blocks the
    // windows hold shows the bytes they read, not the file's again, across both
    // windows; one of a block no window holds reads the file.
    const uint64_t blockSize = 1024;
    const uint64_t size = 129 * blockSize;
    std::unique_ptr<FileCacherRead> file = PatternFile(size, blockSize);
    const std::string before = PatternText(size);
    for (int32_t block : {0, 1, 65})
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        file->LockCacheBlock(block, &begin, &end);
        file->UnlockCacheBlock(block);
    }
    std::string after = before;
    for (char& byte : after)
        byte = char(~byte);
    WriteTestFile(file->GetPathName(), after);

    struct Case
    {
        uint64_t position;
        uint64_t size;
        const std::string& expected;
    };
    const Case cases[] = {
        {10 * blockSize + 7, 100 * blockSize, before}, // through both windows
        {1 * blockSize, 3 * blockSize, before},        // a window's first blocks
        {100 * blockSize, 29 * blockSize, before},     // up to the file's end
        {0, blockSize - 1, after},                     // no window holds block 0
    };
    for (const Case& c : cases)
    {
        std::string read(c.size, '\0');
        file->DirectRead(read.data(), c.position, c.size);
        EXPECT_EQ(c.expected.substr(c.position, c.size), read) << "at " << c.position;
    }
}

TEST_F(CacheStreamTest, SkipAndAlignMoveTheCursor)
{
    std::unique_ptr<FileCacherRead> file = PatternFile(4096, 1024);
    CacheStreamReader reader;
    reader.Init(*file, 0, 4096);
    reader.SetPosition(1029);
    reader.Align();
    EXPECT_EQ(1032u, reader.GetPosition());
    reader.Align();
    EXPECT_EQ(1032u, reader.GetPosition());
    reader.Skip(2000);
    EXPECT_EQ(3032u, reader.GetPosition());
    uint8_t byte = 0;
    reader.Read(byte);
    EXPECT_EQ(PatternByte(3032), byte);
}

TEST_F(CacheStreamTest, MemoryBlocksServeAShortLastBlock)
{
    std::string data = PatternText(20);
    std::vector<uint8_t*> blocks = {reinterpret_cast<uint8_t*>(data.data()),
                                    reinterpret_cast<uint8_t*>(data.data()) + 8,
                                    reinterpret_cast<uint8_t*>(data.data()) + 16};
    MemoryCacherReadBlocks source(blocks.data(), 20, 8);
    EXPECT_EQ("none", source.GetPathName());
    EXPECT_EQ(blocks[0], source.GetAddressOfMemory());
    uint8_t* begin;
    uint8_t* end;
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(4, end - begin);

    char middle[10];
    source.DirectRead(middle, 6, sizeof(middle));
    EXPECT_EQ(data.substr(6, 10), std::string(middle, 10));

    CacheStreamReader reader;
    reader.Init(source, 0, 20);
    reader.SetPosition(14);
    char tail[6];
    reader.Read(tail, sizeof(tail));
    EXPECT_EQ(data.substr(14, 6), std::string(tail, 6));
    EXPECT_FALSE(reader.HasFailed());

    std::unique_ptr<FileCacherRead> file = PatternFile(10, 8);
    LogCapture log;
    EXPECT_EQ(nullptr, file->GetAddressOfMemory());
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}

TEST_F(CacheStreamTest, TheWriterFillsBlocksAndAnnouncesTheSize)
{
    TestBlockWriter sink(16);
    CacheStreamWriter writer;
    writer.Init(sink);
    writer.Write(uint8_t(1));
    writer.Write(uint32_t(0x05040302));
    writer.Align();
    EXPECT_EQ(8u, writer.GetPosition()) << "three zero bytes after five";

    std::string big = PatternText(40);
    writer.Write(big.data(), big.size());
    EXPECT_EQ(8u, writer.GetPosition()) << "a slow write larger than a block writes nothing";
    writer.WriteDirect(big.data(), big.size());
    EXPECT_EQ(48u, writer.GetPosition());
    writer.Write(uint64_t(0x0F0E0D0C0B0A0908)); // straddles no boundary: lands at 48
    writer.Write(uint8_t(0x77));
    writer.Write(uint16_t(0x9988)); // 57 and 58

    EXPECT_TRUE(writer.Complete());
    EXPECT_EQ(59u, sink.announcedSize);
    EXPECT_EQ(0, sink.locked) << "every locked block was released";

    std::string expected = std::string("\x01\x02\x03\x04\x05\x00\x00\x00", 8) + big +
                           std::string("\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x77\x88\x99", 11);
    EXPECT_EQ(expected, sink.Contents(59));
}

TEST_F(CacheStreamTest, AWriteAcrossABlockBoundarySplitsIt)
{
    TestBlockWriter sink(16);
    CacheStreamWriter writer;
    writer.Init(sink);
    std::string head = PatternText(14);
    writer.WriteDirect(head.data(), head.size());
    writer.Write(uint32_t(0xDDCCBBAA));
    EXPECT_EQ(18u, writer.GetPosition());
    writer.Complete();
    EXPECT_EQ(head + "\xAA\xBB\xCC\xDD", sink.Contents(18));
}

TEST_F(CacheStreamTest, AWholeFileCanBeKeptInMemory)
{
    WriteTestFile(m_Folder / "whole", "entire file");
    MemoryFileBlock block(m_Folder / "whole");
    ASSERT_EQ(11u, block.Size());
    EXPECT_EQ("entire file", std::string(reinterpret_cast<char*>(block.Data()), block.Size()));
}
