/*
 * Feeds hand-built archive bytes to ArchiveStorageReader and checks the header result, the node
 * and block tables and the bytes that come back. The fixture holds one reader at a time: Open
 * writes the bytes to a new file, replaces the reader and returns ReadHeader's code, and Read then
 * takes offsets into the uncompressed data, where the blocks lie end to end. The codes mean 0 for
 * a header that was read, 1 for a file that ends too early and -1 for one that is refused. Tests
 * about reading effort compare GetBytesRead before and after a step.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/LegacyArchive.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/MemoryFile.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace archive_test;

namespace
{
class ArchiveReaderTest : public ::testing::Test
{
protected:
    static constexpr const char* kMemoryFolder = "mem:/archive-reader";

    void SetUp() override
    {
        EnsureFileLayer();
        // Called for its effect alone, ahead of the first use of a "mem:/" path.
        GetFileSystem()->GetMemoryFileSystem();
        CreatePathDirectory(kMemoryFolder);
    }
    void TearDown() override
    {
        // The reader goes first, so that no archive is still open when its folder is deleted.
        if (reader != nullptr)
            reader->Release(kMemFile);
        DeletePath(kMemoryFolder);
    }

    // Writes the bytes to a local file (which the reader maps), or to a memory file
    // (which it reads through the accessor) when inMemory is set, and reads its
    // header.
    int Open(const std::string& bytes, uint64_t archiveOffset = 0)
    {
        // A test may open many archives in a row; each call drops the reader of the one before, so
        // references into its nodes or blocks end here.
        if (reader != nullptr)
            reader->Release(kMemFile);
        // The counter gives each archive a new name, so nothing left from an earlier file can be
        // mistaken for this one.
        std::string name = "archive" + std::to_string(++files);
        if (inMemory)
        {
            path = std::string(kMemoryFolder) + "/" + name;
            FileAccessor file;
            uint64_t written = 0;
            EXPECT_TRUE(file.OpenPath(path.c_str(), kFileWriteMode) &&
                        file.Write(bytes.size(), bytes.data(), &written));
            file.Close();
        }
        else
        {
            path = folder / name;
            WriteTestFile(path, bytes);
        }
        reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
        // On 1 and -1 the reader is kept too, and is released by the next Open or by TearDown.
        return reader->ReadHeader(path.c_str(), archiveOffset);
    }

    // Reads from the uncompressed data and trims the result to the count delivered, so a short
    // read compares as a shorter string. Pass ok to tell a failed read from one that merely
    // returned nothing.
    std::string Read(uint64_t offset, uint64_t size, bool* ok = nullptr)
    {
        std::string out(size_t(size), '\0');
        uint64_t count = 0;
        bool read = reader->Read(offset, size, out.data(), &count);
        if (ok != nullptr)
            *ok = read;
        out.resize(size_t(count));
        return out;
    }

    TemporaryFolder folder;
    std::string path;
    int files = 0;
    bool inMemory = false;
    ArchiveStorageReader* reader = nullptr;
};
} // namespace

TEST_F(ArchiveReaderTest, LayoutsAndBlockKindsReadTheSameBytes)
{
    std::string a = CompressibleBytes(131072, 21), b = RandomBytes(70000, 22), c = CompressibleBytes(90000, 23);
    // One block for each method, with an empty one between b and c. It adds no bytes, so b ends
    // and c begins at the same offset, 131072 + 70000 = 201072.
    std::vector<FixtureBlock> blocks = {{a, kCompressionLz4, false},
                                        {b, kCompressionNone, false},
                                        {"", kCompressionLz4, false},
                                        {c, kCompressionLzma, false}};
    // The second node covers b and c together, 70000 + 90000 = 160000 bytes: nodes need not follow
    // block borders.
    std::vector<ArchiveNode> nodes = {{0, 131072, kArchiveNodeSerializedFile, "CAB-1"},
                                      {131072, 160000, 0, "CAB-1.resS"}};
    struct Layout
    {
        const char* name;
        FixtureOptions options;
    };
    // A RovedFS archive under the older "RovedWeb" signature: its header is one byte
    // longer than under "RovedFS", and its blocks info follows it directly.
    FixtureOptions atEnd, lz4Info, oldWeb;
    atEnd.blocksInfoAtEnd = true;
    lz4Info.lz4BlocksInfo = true;
    oldWeb.oldWebSignature = true;
    for (const Layout& layout : {Layout{"after header", FixtureOptions()}, Layout{"at end", atEnd},
                                 Layout{"lz4 info", lz4Info}, Layout{"old web signature", oldWeb}})
    {
        // A local file is mapped and a memory file is read through the accessor, so each layout
        // has to work along both ways.
        for (bool memory : {false, true})
        {
            SCOPED_TRACE(std::string(layout.name) + (memory ? " in memory" : " in a local file"));
            inMemory = memory;
            ASSERT_EQ(Open(BuildRovedFS(blocks, nodes, layout.options)), 0);
            EXPECT_TRUE(reader->IsDirectoryRead());
            ASSERT_EQ(reader->GetNodes().size(), 2u);
            EXPECT_EQ(reader->GetNodes()[1].path, "CAB-1.resS");
            EXPECT_EQ(reader->GetUncompressedSize(), a.size() + b.size() + c.size());
            EXPECT_EQ(Read(0, reader->GetUncompressedSize()), a + b + c);
            // Across block borders (and over the empty block), and past the end.
            EXPECT_EQ(Read(131000, 200), (a + b).substr(131000, 200));
            // Starts 72 bytes before the border at 201072, so it takes 72 bytes of b and 128 of c
            // and must step over the empty block.
            EXPECT_EQ(Read(201000, 200), (b + c).substr(70000 - 72, 200));
            // Starting 10 bytes before the end gives just those 10 of the 100 asked for.
            EXPECT_EQ(Read(reader->GetUncompressedSize() - 10, 100), c.substr(c.size() - 10));
            bool ok = true;
            // Starting exactly at the end is a failed read, not an empty success, unlike a read
            // that starts earlier and runs past it.
            EXPECT_EQ(Read(reader->GetUncompressedSize(), 1, &ok), "");
            EXPECT_FALSE(ok);
        }
    }
    // The reader left by the loops is that of the last layout, the one with the old signature, and
    // its header remembers this in a flag.
    EXPECT_EQ(reader->GetHeader().flags & kArchiveOldWebSignature, kArchiveOldWebSignature);
}

TEST_F(ArchiveReaderTest, AnArchiveMayStartInsideItsFile)
{
    std::string archive = BuildRovedFS({{CompressibleBytes(5000, 24), kCompressionLz4, false}}, {{0, 5000, 0, "n"}});
    // The 333 filler bytes shift the archive within its file. Read offsets still count from the
    // start of the uncompressed data, so the shift shows only in the call to Open.
    ASSERT_EQ(Open(std::string(333, 'p') + archive, 333), 0);
    // The helper is called again with the same seed and must return the same bytes.
    EXPECT_EQ(Read(0, 5000), CompressibleBytes(5000, 24));
}

TEST_F(ArchiveReaderTest, ABlockOfEqualSizesIsStoredWhateverItsMethod)
{
    std::string data = CompressibleBytes(1000, 25);
    std::string archive = BuildRovedFS({{data, kCompressionNone, false}}, {});
    // Mark the stored block as LZ4: the sizes say it is stored.
    size_t flagsAt = archive.find(std::string("\0\0\x03\xE8\0\0\x03\xE8", 8)) + 8;
    // The search finds the pair of big-endian sizes, 1000 = 0x3E8 each, and adding 8 steps over
    // them to the 16-bit flags. Their low byte, which holds the method, is the second one. The
    // change works on the plain bytes because this blocks info is not compressed.
    archive[flagsAt + 1] = char(kCompressionLz4);
    ASSERT_EQ(Open(archive), 0);
    // The method is still reported as written. Only reading goes by the equal sizes, and an
    // attempt to decode these bytes as LZ4 would not give the data back.
    EXPECT_EQ(reader->GetBlocks()[0].Method(), kCompressionLz4);
    EXPECT_EQ(Read(0, 1000), data);
}

TEST_F(ArchiveReaderTest, WithoutTheDirectoryFlagTheDirectoryIsEmptyAndRead)
{
    FixtureOptions options;
    options.withDirectory = false;
    ASSERT_EQ(Open(BuildRovedFS({{"abc", kCompressionNone, false}}, {}, options)), 0);
    // The directory counts as read even though it is empty, so a caller waiting for it does not
    // wait forever.
    EXPECT_TRUE(reader->IsDirectoryRead());
    EXPECT_TRUE(reader->GetNodes().empty());
}

TEST_F(ArchiveReaderTest, ANewerVersionIsRefusedAndACutHeaderWaitsSilently)
{
    FixtureOptions newer;
    // The version alone makes the difference here, and the refusal names the file in the log.
    newer.version = 7;
    LogCapture log;
    EXPECT_EQ(Open(BuildRovedFS({{"abc", kCompressionNone, false}}, {}, newer)), -1);
    EXPECT_TRUE(log.Contains("Unable to read header from archive file: " + path));

    log.Clear();
    std::string archive = BuildRovedFS({{"abc", kCompressionNone, false}}, {});
    // The cuts fall inside the signature, twice inside the 46-byte header, and inside the blocks
    // info: the data is 3 bytes long, so taking off 4 removes all of it and the last byte of the
    // info.
    for (size_t cut : {size_t(3), size_t(20), size_t(45), archive.size() - 4})
    {
        EXPECT_EQ(Open(archive.substr(0, cut)), 1) << cut;
    }
    // A whole header whose data would start past the file's end waits as well, in a
    // local file (which seeks past its end) as in memory. A web stream keeps its data
    // offset after its two texts and one number.
    std::string web = BuildLegacyStream(true, 1, "data");
    size_t dataOffsetAt = std::string(kRovedWebSignature).size() + 1 + 4 + 6 + 8 + 4;
    // In a big-endian number of four bytes the third one counts 256s, so 0x10 there puts the data
    // offset at 4096 or more, beyond the end of this short stream.
    web[dataOffsetAt + 2] = '\x10';
    for (bool memory : {false, true})
    {
        inMemory = memory;
        EXPECT_EQ(Open(web), 1) << (memory ? "in memory" : "in a local file");
    }
    // Covers the cut files and both web streams since the last Clear: waiting for more bytes is
    // normal and must not be logged.
    EXPECT_EQ(log.Count(), 0u);
    // An unknown signature is refused at once, since more bytes could not turn it into an archive.
    EXPECT_EQ(Open(std::string("NotAnArchive\0....................", 33)), -1);
}

TEST_F(ArchiveReaderTest, CraftedSizesAreRefusedBeforeAnythingIsAllocated)
{
    // Returns a copy with one big-endian 32-bit number replaced, highest byte first. As it takes
    // the bytes by value, each case starts from the intact archive.
    auto patchU32 = [](std::string bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(value >> (8 * (3 - i)));
        return bytes;
    };
    std::string data = CompressibleBytes(4000, 26);
    std::string archive = BuildRovedFS({{data, kCompressionLz4, false}}, {{0, 4000, 0, "n"}});
    // Header offsets: sizes at 34 (compressed info), 38 (uncompressed info); the
    // blocks info starts at 46 with its 16-byte hash, the block count at 62, the
    // first block's sizes at 66 and 70, the node count at 76.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The same content with a compressed blocks info, needed for the cases where the info has to
    // be decoded or where its compressed size matters by itself.
    std::string lz4Info = BuildRovedFS({{data, kCompressionLz4, false}}, {{0, 4000, 0, "n"}},
                                       []
                                       {
                                           FixtureOptions o;
                                           o.lz4BlocksInfo = true;
                                           return o;
                                       }());
    // Each case changes one number and leaves the rest valid, so the refusal can be traced to it.
    // For example, 0xF0000000 as the uncompressed size is far above the roughly 255 bytes that LZ4
    // can make of one, given a compressed size below 4000 or so.
    for (const Case& c : {Case{"huge uncompressed blocks info", patchU32(archive, 38, 0xFFFFFFF0)},
                          Case{"block count beyond the blocks info", patchU32(archive, 62, 0x10000000)},
                          Case{"node count beyond the blocks info", patchU32(archive, 76, 0x7FFFFFFF)},
                          Case{"block larger than LZ4 can expand", patchU32(archive, 66, 0xF0000000)},
                          Case{"block beyond the archive", patchU32(archive, 70, 0x00F00000)},
                          Case{"blocks info that does not decode", patchU32(lz4Info, 38, 5000)},
                          Case{"compressed blocks info of no bytes", patchU32(lz4Info, 34, 0)}})
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so each refusal has to write its own message.
        LogCapture log;
        EXPECT_EQ(Open(c.bytes), -1);
        EXPECT_TRUE(log.Contains("Unable to read header from archive file: "));
    }
    // A compressed blocks info larger than the file is only a file that ended early.
    EXPECT_EQ(Open(patchU32(lz4Info, 34, 0x7FFFFFF0).substr(0, 100)), -1);
    // A blocks info stated to reach past the archive's stated size: the file ended
    // early, said silently, whatever bytes follow.
    for (const std::string& bytes : {archive, archive.substr(0, 60)})
    {
        // The info would need 0x000F0000 = 983040 bytes after the header, much more than an
        // archive of 4000 bytes states as its size. The copy cut to 60 bytes still has its whole
        // header, so both forms get as far as this check.
        std::string reaching = patchU32(patchU32(bytes, 38, 0x00100000), 34, 0x000F0000);
        LogCapture log;
        EXPECT_EQ(Open(reaching), 1);
        EXPECT_FALSE(log.Contains("Unable to read header"));
    }
}

TEST_F(ArchiveReaderTest, StreamedLzmaIsDecodedInWindowsAndAgainForEarlierPositions)
{
    // The random tail hardly compresses, which keeps the block's compressed size near 200000 bytes
    // or above and so larger than one input window.
    std::string data = CompressibleBytes(1000000, 27) + RandomBytes(200000, 28);
    ASSERT_EQ(Open(BuildRovedFS({{data, kCompressionLzma, true}}, {{0, data.size(), 0, "all"}})), 0);
    EXPECT_TRUE(reader->HasCompressedStreamedBlocks());
    uint64_t compressedSize = reader->GetBlocks()[0].compressedSize;
    // Taken after the header was read, so the differences below count block data only.
    uint64_t afterHeader = reader->GetBytesRead();

    // The first bytes need only the first input chunk, not the whole block.
    EXPECT_EQ(Read(0, 100), data.substr(0, 100));
    // A read of 100 bytes may take up to one window of input, but not the whole block.
    uint64_t firstWindow = reader->GetBytesRead() - afterHeader;
    EXPECT_LE(firstWindow, ArchiveStorageReader::kStreamWindowSize);
    EXPECT_LT(firstWindow, compressedSize);

    // Reading on continues the same stream; everything is read once.
    EXPECT_EQ(Read(100, data.size() - 100), data.substr(100));
    // Equality is the point: the two reads together take each compressed byte once, so the second
    // carried on where the first had stopped.
    EXPECT_EQ(reader->GetBytesRead() - afterHeader, compressedSize);

    // An earlier position decodes the block again from its start.
    EXPECT_EQ(Read(500000, 1000), data.substr(500000, 1000));
    // The decoder can't step back, so this read costs input again and the total passes the size of
    // the block.
    EXPECT_GT(reader->GetBytesRead() - afterHeader, compressedSize);
}

TEST_F(ArchiveReaderTest, BytesTheFileGainsAndAFileReplacedWhileClosedAreRead)
{
    std::string a = CompressibleBytes(50000, 40), b = CompressibleBytes(60000, 41), c = RandomBytes(3000, 42);
    // The last block is stored, so c takes exactly c.size() bytes at the end of the file. The cut
    // below relies on this to land 100 bytes before the end of the second block.
    std::vector<FixtureBlock> blocks = {
        {a, kCompressionLz4, false}, {b, kCompressionLz4, false}, {c, kCompressionNone, false}};
    std::string archive = BuildRovedFS(blocks, {});
    uint64_t size = a.size() + b.size() + c.size();
    // The file ends inside the second block: only the first one is there.
    size_t cut = archive.size() - c.size() - 100;
    // Opening succeeds because the header and blocks info are complete; missing block data matters
    // only once it is read.
    ASSERT_EQ(Open(archive.substr(0, cut)), 0);
    // The second block is there in part, but an LZ4 block is used whole or not at all, so the read
    // stops at the end of a.
    EXPECT_EQ(Read(0, size), a);

    // The rest arrives while the archive is open, and after it is opened again.
    std::ofstream(path, std::ios::binary | std::ios::app) << archive.substr(cut);
    // No reopening is needed: the reader has to notice that the file grew, and must not remember
    // the failed attempt at the second block.
    EXPECT_EQ(Read(0, size), a + b + c);
    reader->CloseFile();
    ASSERT_TRUE(reader->OpenFile());
    EXPECT_EQ(Read(0, size), a + b + c);

    // Another file of the same length takes its place while the archive is closed.
    std::string d = RandomBytes(c.size(), 43);
    reader->CloseFile();
    // Writing beside the archive and renaming swaps in another file under the same path. Only the
    // stored block differs and it has the same size, so the file's length gives no hint of the
    // change.
    WriteTestFile(path + ".new", BuildRovedFS({blocks[0], blocks[1], {d, kCompressionNone, false}}, {}));
    std::filesystem::rename(path + ".new", path);
    ASSERT_TRUE(reader->OpenFile());
    // Getting d back shows that neither data nor a mapping from before the close is used again.
    EXPECT_EQ(Read(0, size), a + b + d);
}

TEST_F(ArchiveReaderTest, TwoThreadsReadingOneLz4BlockDecodeItOnceStress)
{
    std::string data = CompressibleBytes(131072, 29);
    ASSERT_EQ(Open(BuildRovedFS({{data, kCompressionLz4, false}}, {})), 0);
    uint64_t compressedSize = reader->GetBlocks()[0].compressedSize;
    // Repeated because the order in which the two threads arrive varies from round to round.
    for (int round = 0; round < 20; ++round)
    {
        // A fresh open has an empty cache.
        reader->CloseFile();
        ASSERT_TRUE(reader->OpenFile());
        uint64_t before = reader->GetBytesRead();
        std::string first, second;
        // Both ranges, 1000 to 5999 and 60000 to 64999, lie in the one block of 131072 bytes, so
        // both threads want the same decoded data.
        std::thread other([&] { first = Read(1000, 5000); });
        second = Read(60000, 5000);
        // The other thread writes first, so it may be looked at only after the join.
        other.join();
        EXPECT_EQ(first, data.substr(1000, 5000));
        EXPECT_EQ(second, data.substr(60000, 5000));
        // The input of exactly one decode: whichever thread comes second has to use the block the
        // first one decoded. Reading it twice would double the number.
        EXPECT_EQ(reader->GetBytesRead() - before, compressedSize);
    }
}

TEST_F(ArchiveReaderTest, LegacyStreamsMapOntoOneStreamedBlock)
{
    std::vector<ArchiveNode> expected;
    // The names are chosen for the flags expected below, and the two large files make the stream
    // longer than the first read of 1000 bytes.
    std::vector<std::pair<std::string, std::string>> files = {
        {"CAB-main", CompressibleBytes(200000, 30)}, {"level0.assets", "assets"},
        {"shared.sharedAssets", "shared"},           {"other.SharedAssets", "other"},
        {"level0.resS", RandomBytes(150000, 31)},    {"dir.x/plain", "plain"}};
    std::string uncompressed = LegacyDirectoryBytes(files, &expected);
    struct Case
    {
        bool web;
        uint32_t version;
        bool memory;
    };
    std::vector<Case> cases;
    for (uint32_t version = 1; version <= 5; ++version)
    {
        cases.push_back({true, version, false});
        cases.push_back({false, version, false});
    }
    // The stream skips a web archive's size field both in the mapping and through
    // the accessor.
    cases.push_back({true, 4, true});
    for (Case c : cases)
    {
        SCOPED_TRACE(std::string(c.web ? "web " : "raw ") + std::to_string(c.version) + (c.memory ? " in memory" : ""));
        inMemory = c.memory;
        std::string bytes = BuildLegacyStream(c.web, c.version, uncompressed);
        ASSERT_EQ(Open(bytes), 0);
        const ArchiveStorageHeader& header = reader->GetHeader();
        // Version 1 has no field for the archive's size, so the header keeps 0 there.
        EXPECT_EQ(header.archiveSize, c.version >= 2 ? bytes.size() : 0u);
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        // Both kinds appear as a single block with 0x40 set; the web stream, which is compressed,
        // adds 1 as its method.
        EXPECT_EQ(reader->GetBlocks()[0].flags, c.web ? 0x41 : 0x40);
        EXPECT_EQ(reader->GetUncompressedSize(), uncompressed.size());
        // A web archive's directory is known once its first bytes are decoded.
        EXPECT_EQ(reader->IsDirectoryRead(), !c.web);
        // For a web archive this read also brings in the directory, so it must come before the
        // nodes are asked for. Six short names fit well within 1000 bytes.
        EXPECT_EQ(Read(0, 1000), uncompressed.substr(0, 1000));
        ASSERT_TRUE(reader->IsDirectoryRead());
        const auto& nodes = reader->GetNodes();
        ASSERT_EQ(nodes.size(), files.size());
        // The flags come from the names: no extension, ".assets" and ".sharedAssets" give 4. The
        // match is case-sensitive, so ".SharedAssets" gives 0 like ".resS", and the dot in
        // "dir.x/plain" belongs to the folder and does not count.
        uint32_t flags[] = {4, 4, 4, 0, 0, 4};
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(nodes[i].path, files[i].first);
            EXPECT_EQ(nodes[i].flags, flags[i]) << nodes[i].path;
            EXPECT_EQ(Read(nodes[i].offset, nodes[i].size), files[i].second);
        }
    }
}

TEST_F(ArchiveReaderTest, AWebDirectoryLongerThanTheFirstReadIsCollected)
{
    std::vector<std::pair<std::string, std::string>> files;
    // The fixed part of each name has 38 characters, so 300 names alone take 11400 bytes and the
    // directory spans more than a hundred of the reads below.
    for (int i = 0; i < 300; ++i)
        files.push_back({"a-rather-long-folder-name/file-number-" + std::to_string(i), "x"});
    std::string uncompressed = LegacyDirectoryBytes(files);
    ASSERT_EQ(Open(BuildLegacyStream(true, 4, uncompressed)), 0);
    // Reads in order and in small steps, so the directory arrives in pieces that must be gathered
    // until it is complete. The results themselves are not needed.
    for (uint64_t offset = 0; offset < uncompressed.size(); offset += 100)
        Read(offset, 100);
    ASSERT_TRUE(reader->IsDirectoryRead());
    EXPECT_EQ(reader->GetNodes().size(), 300u);
}

TEST_F(ArchiveReaderTest, RovedArchiveWithAndWithoutBlocks)
{
    std::string a = CompressibleBytes(40000, 32), b = "stored bytes";
    std::string lz4 = EncodeLz4(a);
    // Without blocks only the directory is checked; with two, the data is read as well.
    for (uint32_t blockCount : {0u, 2u})
    {
        SCOPED_TRACE(blockCount);
        BigEndian rest; // at H
        rest.U32(5).Text("3.x.x").Text("3.5.7f6").Raw(std::string(16, '\0')).U32(0).U32(0);
        // Counted from H, not from the start of the file. The 4 stands for this number itself, the
        // last one before the directory: 4 + 6 + 8 + 16 + 4 + 4 + 4 = 46.
        uint32_t directoryPosition = uint32_t(rest.bytes.size() + 4);
        rest.U32(directoryPosition);
        BigEndian directory;
        std::string data = blockCount ? lz4 + b : "";
        uint32_t headerPosition = 13 + 8;
        // Worked out by hand because the directory starts with the data offset, which depends on
        // the directory's own length. Each of the two nodes takes 22 bytes, so the total is 56
        // without blocks and 128 with them; the data then starts at 123 or 195.
        uint32_t directorySize = 4 + 4 + (8 + 8 + 4 + 2) * 2 + 4 + (blockCount ? 3 * 8 + 3 * 16 : 0);
        uint32_t dataOffset = headerPosition + uint32_t(rest.bytes.size()) + directorySize;
        directory.U32(dataOffset).U32(2);
        directory.U64(0).U64(a.size()).U32(4).Text("a").U64(a.size()).U64(b.size()).U32(0).Text("b");
        directory.U32(blockCount);
        if (blockCount)
        {
            // Two blocks are described by three offsets, since a block's size is the distance to
            // the next one. The last value closes the second block: (40000 + 12) - 40000 = 12
            // bytes.
            directory.U64(0).U64(a.size()).U64(a.size() + b.size());
            directory.U64(0).U32(kCompressionLz4).U32(0);
            directory.U64(lz4.size()).U32(0).U32(0);
            // The third entry only marks where the second block's data ends. Its method and last
            // number belong to no block, so the values 7 and 1 must have no effect.
            directory.U64(lz4.size() + b.size()).U32(7).U32(1);
        }
        BigEndian file;
        file.Text(kRovedArchiveSignature).U64(headerPosition).Raw(rest.bytes).Raw(directory.bytes).Raw(data);
        // Guards the hand-counted sizes above: if they were off, a failure further down would say
        // nothing about the reader.
        ASSERT_EQ(dataOffset + data.size(), file.bytes.size());
        ASSERT_EQ(Open(file.bytes), 0);
        EXPECT_EQ(reader->GetHeader().flags, 0x40u);
        ASSERT_EQ(reader->GetNodes().size(), 2u);
        EXPECT_EQ(reader->GetBlocks().size(), blockCount);
        if (blockCount)
        {
            EXPECT_EQ(reader->GetBlocks()[0].flags, kCompressionLz4);
            EXPECT_EQ(Read(0, a.size() + b.size()), a + b);
        }
    }
    BigEndian wrongVersion;
    wrongVersion.Text(kRovedArchiveSignature).U64(21).U32(4).Text("v").Text("v");
    // The zeros make the file long enough, so the result is -1 for the version and not 1 for a
    // file that ended early.
    EXPECT_EQ(Open(wrongVersion.bytes + std::string(64, '\0')), -1);
}

TEST_F(ArchiveReaderTest, SignatureTest)
{
    struct Case
    {
        std::string bytes;
        bool archive;
    };
    // Explicit lengths keep the null bytes that a plain literal would lose. A signature counts
    // when a null or the end of the file follows it, so "RovedFS" alone is accepted, while the
    // shorter "RovedF", an empty file and a long text without a null are not.
    for (const Case& c :
         {Case{std::string("RovedFS\0rest", 12), true}, Case{"RovedFS", true}, Case{std::string("RovedWeb\0", 9), true},
          Case{std::string("RovedRaw\0", 9), true}, Case{std::string("RovedArchive\0", 13), true},
          Case{std::string("RovedF\0", 7), false}, Case{"", false}, Case{std::string(100, 'R'), false}})
    {
        std::string file = folder / "signature";
        WriteTestFile(file, c.bytes);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.OpenPath(file.c_str(), kFileReadMode));
        EXPECT_EQ(IsArchiveSignature(accessor), c.archive) << c.bytes;
    }
}
