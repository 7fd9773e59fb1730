/*
 * Tests files that live in memory at several levels: the "mem:" path handler, the file object with
 * its position and mode, and the content stores beneath it. The handler tests go through the same
 * accessors and path functions as disk files and share one process-wide memory file system, so
 * they keep their files below "mem:/t", which is deleted after each test. The store tests build
 * the data objects directly and give them back with Release. The last two run a writer thread
 * against the ring buffer to check when it blocks and what wakes it.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Tests/Runtime/Files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// Returns a marker text when the open fails, so a refused or missing file cannot be mistaken for
// an empty one.
std::string ReadWhole(const char* path)
{
    FileAccessor file;
    if (!file.OpenPath(path, kFileReadMode))
        return "<unopenable>";
    std::string text(size_t(file.GetLength()), '\0');
    uint64_t count = 0;
    file.Read(text.size(), text.data(), &count);
    return text;
}

// Opens, writes and closes in that order, stopping at the first failure. Closing matters to the
// tests that read next, because a file still open for writing refuses readers.
bool WriteWhole(const char* path, const std::string& text, int32_t mode = kFileWriteMode)
{
    FileAccessor file;
    uint64_t count = 0;
    return file.OpenPath(path, mode) && file.Write(text.size(), text.data(), &count) && file.Close();
}

class MemoryFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureFileLayer();
        // Fetching the memory file system also mounts it, so "mem:" paths are claimed when the
        // test body starts, even if an earlier test caused it to unmount.
        memory = static_cast<MemoryFileSystem*>(GetFileSystem()->GetMemoryFileSystem());
    }
    void TearDown() override { DeletePath("mem:/t"); }
    MemoryFileSystem* memory;
};
} // namespace

TEST_F(MemoryFileSystemTest, PathsAreCaseInsensitiveAndSlashTolerant)
{
    ASSERT_TRUE(CreatePathDirectory("mem:/t"));
    ASSERT_TRUE(WriteWhole("mem:/t/Dir/File.bin", "content"));
    EXPECT_EQ(ReadWhole("mem:/t/dir/file.bin"), "content");
    // The slash after the prefix may be missing and one may trail at the end; both spellings reach
    // the same file as the mixed-case original.
    EXPECT_EQ(ReadWhole("mem:T/DIR/FILE.BIN/"), "content");
    // Files are found by key, and the key drops the prefix and the case, so the two spellings
    // compare equal.
    EXPECT_EQ(memory->KeyOf("mem:/t/Dir/File.bin"), memory->KeyOf("t/dir/FILE.bin"));
    EXPECT_EQ(GetPathLength("mem:/T/dir/file.BIN"), 7u);
    // Only paths that start with the prefix are claimed.
    EXPECT_TRUE(memory->IsHandlerForPath("mem:/x"));
    EXPECT_FALSE(memory->IsHandlerForPath("/data/mem:/x"));
    // A claimed path is absolute as it stands; any other is taken below the prefix.
    EXPECT_EQ(memory->ToAbsolutePath("mem:/t/x"), "mem:/t/x");
    EXPECT_EQ(memory->ToAbsolutePath("t/x"), "mem:/t/x");
    EXPECT_FALSE(memory->IsAbsolutePath("t/x"));
}

TEST_F(MemoryFileSystemTest, AFileOpenForWritingRefusesEveryFurtherOpen)
{
    CreatePathDirectory("mem:/t");
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath("mem:/t/a", kFileWriteMode));
    FileAccessor second;
    EXPECT_FALSE(second.OpenPath("mem:/t/A", kFileWriteMode));
    EXPECT_FALSE(second.OpenPath("mem:/t/a", kFileReadMode));
    // A refused open leaves the error code at 0, so the return value is the sign of failure here.
    EXPECT_EQ(second.Entry().ErrorCode(), 0u);
    EXPECT_TRUE(IsPathLocked("mem:/t/a"));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(IsPathLocked("mem:/t/a"));

    // Readers may share a file, and a write open is allowed beside them.
    FileAccessor reader1, reader2;
    EXPECT_TRUE(reader1.OpenPath("mem:/t/a", kFileReadMode));
    EXPECT_TRUE(reader2.OpenPath("mem:/t/a", kFileReadMode));
    EXPECT_FALSE(second.OpenPath("mem:/t", kFileWriteMode)); // a folder is no file
}

TEST_F(MemoryFileSystemTest, OpenModesTruncateAppendOrKeep)
{
    CreatePathDirectory("mem:/t");
    WriteWhole("mem:/t/f", "0123456789");
    WriteWhole("mem:/t/f", "ab", kFileAppendMode);
    EXPECT_EQ(ReadWhole("mem:/t/f"), "0123456789ab");
    // Read-write mode starts at offset 0 and keeps the rest, so "XY" replaces "01" and the length
    // stays 12. Write mode below empties the file first.
    WriteWhole("mem:/t/f", "XY", kFileReadWriteMode);
    EXPECT_EQ(ReadWhole("mem:/t/f"), "XY23456789ab");
    WriteWhole("mem:/t/f", "z", kFileWriteMode);
    EXPECT_EQ(ReadWhole("mem:/t/f"), "z");
}

TEST(MemoryFile, SeekCountsBackFromTheEndAndRefusesBeyond)
{
    MemoryFile file(kMemFile, nullptr, kFileReadWriteMode);
    uint64_t count = 0;
    file.Write(10, "0123456789", &count);
    // One seek and its outcome. Offsets from the end are distances backwards, the opposite sign to
    // local files: 4 in a file of 10 bytes gives position 6, while -1 would be 11 and is refused.
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool ok;
        uint64_t position;
    };
    for (Case c :
         {Case{4, kFileOriginEnd, true, 6}, Case{0, kFileOriginEnd, true, 10}, Case{11, kFileOriginEnd, false, 0},
          Case{-1, kFileOriginEnd, false, 0}, Case{3, kFileOriginBegin, true, 3}, Case{11, kFileOriginBegin, false, 0},
          Case{10, kFileOriginBegin, true, 10}})
    {
        // Each case starts from 5, so a refused seek can be recognised by the position still being
        // 5.
        file.Seek(5, kFileOriginBegin);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok) << c.offset << " " << c.origin;
        EXPECT_EQ(file.GetPosition(), c.ok ? c.position : 5u);
    }
    file.Seek(5, kFileOriginBegin);
    // Relative to the current position the offset is signed in the usual way: 5 - 2 = 3.
    EXPECT_TRUE(file.Seek(-2, kFileOriginCurrent));
    EXPECT_EQ(file.GetPosition(), 3u);
    // Reading at the end succeeds with nothing; a write-only file cannot be read.
    char buffer[4];
    EXPECT_TRUE(file.ReadAt(10, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    // The content is shared with the first file, while the access mode belongs to each file
    // object, so one store can be seen as read-only and write-only at once.
    MemoryFile writeOnly(kMemFile, file.GetData(), kFileWriteMode);
    EXPECT_FALSE(writeOnly.ReadAt(0, 4, buffer, &count));
    MemoryFile readOnly(kMemFile, file.GetData(), kFileReadMode);
    EXPECT_FALSE(readOnly.WriteAt(0, 1, "x", &count));
    EXPECT_FALSE(readOnly.SetLength(0));
}

TEST(MemoryFileData, MultiBlockContentReadsZerosWhereNothingWasWritten)
{
    MultiBlocksMemoryFileData* data = NewWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile, 8192);
    std::string bytes = std::string(20000, 'x');
    data->Write(0, bytes.size(), bytes.data());
    // Leaves a gap from 20000 to 40000 that no write touched; it has to read as zeros.
    data->Write(40000, 3, "end");
    std::string out(40003, '?');
    // The request is larger than the output string, so this depends on the read being cut at the
    // stored size of 40003 bytes.
    EXPECT_EQ(data->Read(0, 50000, out.data()), 40003u);
    EXPECT_EQ(out.substr(19990, 20), std::string(10, 'x') + std::string(10, '\0'));
    EXPECT_EQ(out.substr(40000), "end");

    // Cuts the "x" bytes from 10000 to 19999 and then makes that range valid again. Old bytes left
    // in a kept block would show up here.
    data->SetSize(10000);
    data->SetSize(30000);
    std::string grown(30000, '?');
    EXPECT_EQ(data->Read(0, 30000, grown.data()), 30000u);
    EXPECT_EQ(grown.substr(0, 10000), std::string(10000, 'x'));
    // Bytes cut off stay gone when the file grows again.
    EXPECT_EQ(grown.substr(10000), std::string(20000, '\0'));

    void* whole = nullptr;
    // Gives one continuous pointer to the whole content although it is stored in pieces, which
    // lets memcmp run over all 30000 bytes. The pointer goes back to UnlockData before the data is
    // released.
    ASSERT_TRUE(data->LockData(&whole));
    EXPECT_EQ(memcmp(whole, grown.data(), 30000), 0);
    data->UnlockData(whole);
    data->Release(kMemFile);
}

TEST(MemoryFileData, AViewOfCallerMemoryIsNeverWrittenPastItsEnd)
{
    char buffer[100] = {};
    SingleBlockMemoryFileData* view = NewWithLabel<SingleBlockMemoryFileData>(kMemFile, kMemFile, buffer, 100, false);
    std::string sixty(60, 'w');
    // Only 50 bytes fit between offset 50 and the end at 100, so the write is shortened and
    // returns 50. At offset 100 nothing fits and it returns 0.
    EXPECT_EQ(view->Write(50, 60, sixty.data()), 50u);
    EXPECT_EQ(view->Write(100, 60, sixty.data()), 0u);
    EXPECT_EQ(buffer[99], 'w');
    EXPECT_EQ(view->GetSize(), 100u);
    view->Release(kMemFile);

    SingleBlockMemoryFileData* owned = NewWithLabel<SingleBlockMemoryFileData>(kMemFile, kMemFile, 16);
    // Storage the object owns may grow: it starts with room for 16 bytes, and 60 bytes at offset
    // 10 make it 70 long, with zeros in the first 10.
    EXPECT_EQ(owned->Write(10, 60, sixty.data()), 60u);
    std::string out(70, '?');
    EXPECT_EQ(owned->Read(0, 100, out.data()), 70u);
    EXPECT_EQ(out.substr(0, 10), std::string(10, '\0'));
    owned->Release(kMemFile);
}

TEST_F(MemoryFileSystemTest, DeleteAndEnumerateSeeChildrenPastSiblingsNamedLikeTheFolder)
{
    // Parents come before children, since each call makes a single level.
    for (const char* folder : {"mem:/t", "mem:/t/a", "mem:/t/a/sub"})
        ASSERT_TRUE(CreatePathDirectory(folder));
    // "a.txt" and "a b" sort between "a" and "a/...".
    for (const char* file : {"mem:/t/a.txt", "mem:/t/a b", "mem:/t/ab", "mem:/t/a/x", "mem:/t/a/sub/y"})
        ASSERT_TRUE(WriteWhole(file, "1"));

    std::set<std::string> children;
    // Lists direct children, so "sub" is present and "sub/y" is not.
    ListPathChildren("mem:/t/a", 0, children);
    EXPECT_EQ(children, (std::set<std::string>{"mem:/t/a/sub", "mem:/t/a/x"}));
    dynamic_array<FileEntryInfo> all(kMemTempAlloc);
    FileSystemEntry relative("t/a"); // a path without the prefix lists keys
    ASSERT_TRUE(memory->EnumerateDirectory(relative, all, true, nullptr, 0));
    // The recursive list is in key order: "t/a/sub", "t/a/sub/y", "t/a/x". That places the file
    // "x" at index 2.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_STREQ(all[2].path, "t/a/x");
    EXPECT_FALSE(all[2].isDirectory);

    FileSystemEntry folder("mem:/t/a");
    // The refusal must come before anything is removed, which the next line confirms through a
    // child.
    EXPECT_FALSE(folder.Delete(false));
    EXPECT_TRUE(PathExists("mem:/t/a/x"));
    EXPECT_TRUE(folder.Delete(true));
    EXPECT_FALSE(PathExists("mem:/t/a/sub/y"));
    EXPECT_TRUE(PathExists("mem:/t/a.txt"));
    EXPECT_TRUE(PathExists("mem:/t/ab"));
}

TEST_F(MemoryFileSystemTest, MoveHandsTheContentToTheNewName)
{
    CreatePathDirectory("mem:/t");
    WriteWhole("mem:/t/from", "moved");
    WriteWhole("mem:/t/to", "old");
    FileSystemEntry from("mem:/t/from");
    FileSystemEntry to("mem:/t/to");
    // The target already exists, and its old content is replaced.
    EXPECT_TRUE(FileSystemEntry::Move(from, to, 0));
    EXPECT_FALSE(PathExists("mem:/t/from"));
    EXPECT_EQ(ReadWhole("mem:/t/to"), "moved");
}

TEST_F(MemoryFileSystemTest, DeletingTheLastFileUnmountsTheMemoryFileSystem)
{
    // The file lies outside "mem:/t" and has to be the last one in memory, so this relies on the
    // other tests having cleaned up after themselves.
    WriteWhole("mem:/only", "x");
    EXPECT_EQ(GetFileSystem()->FindHandler("mem:/only"), memory);
    DeletePath("mem:/only");
    EXPECT_NE(GetFileSystem()->FindHandler("mem:/only"), memory);
    // Asking for the memory file system mounts it again, which the lookup on the next line shows.
    EXPECT_EQ(GetFileSystem()->GetMemoryFileSystem(), memory);
    EXPECT_EQ(GetFileSystem()->FindHandler("mem:/only"), memory);
}

TEST(RingBufferMemoryFileDataStress, WriterWaitsAboveSevenChunksUntilTheReaderReleases)
{
    RingBufferMemoryFileData* ring = NewWithLabel<RingBufferMemoryFileData>(kMemFile, kMemFile, 65536);
    // Without blocking the writer would never wait, and the loop below that watches for a waiting
    // writer would not end.
    ring->SetBlocking(true);
    std::string data = std::string(500000, 'r');
    std::atomic<uint64_t> written{0};
    std::thread writer(
        [&]
        {
            for (size_t done = 0; done < data.size(); done += 10000)
            {
                uint64_t piece = std::min<size_t>(10000, data.size() - done);
                // The offset stays 0 for each piece while the size keeps growing, so the ring
                // appends regardless of the offset.
                written += ring->Write(0, piece, data.data() + done);
            }
        });
    // The writer stops once more than seven chunks are held.
    while (!ring->HasWaitingWriter())
        std::this_thread::yield();
    uint64_t stalled = ring->GetSize();
    // Seven chunks are 458752 bytes. The stall has to lie above that and below the 500000 bytes
    // the writer wants to deliver.
    EXPECT_GT(stalled, 7u * 65536);
    EXPECT_LT(stalled, data.size());

    // Whole chunks are released: 70000 lies inside the second chunk, so the first goes and the
    // second stays. Offset 1000 then reads nothing, while 65536 is still readable.
    ring->ReleaseBefore(70000);
    char buffer[16];
    EXPECT_EQ(ring->Read(1000, 16, buffer), 0u); // the first chunk is gone
    EXPECT_EQ(ring->Read(65536, 16, buffer), 16u);
    // The reader keeps up: everything held is released until the writer is through.
    while (written.load() < data.size())
    {
        // Repeated because the writer may fill up and wait again after any single release.
        ring->ReleaseBefore(ring->GetSize());
        std::this_thread::yield();
    }
    writer.join();
    // The size counts all bytes written since the start, not those still held, so it reaches
    // 500000 although most chunks are gone.
    EXPECT_EQ(ring->GetSize(), data.size());
    ring->Release(kMemFile);
}

TEST(RingBufferMemoryFileDataStress, SwitchingToNonBlockingWakesAWaitingWriter)
{
    RingBufferMemoryFileData* ring = NewWithLabel<RingBufferMemoryFileData>(kMemFile, kMemFile, 65536);
    ring->SetBlocking(true);
    // Far more than seven chunks in a single Write, so the writer is certain to block in the
    // middle of the call.
    std::string data(2000000, 'n');
    std::thread writer([&] { EXPECT_EQ(ring->Write(0, data.size(), data.data()), data.size()); });
    while (!ring->HasWaitingWriter())
        std::this_thread::yield();
    // The waiting call must wake, store the rest without further waiting and return the full
    // count. If the switch did not wake it, the join below would hang.
    ring->SetBlocking(false);
    // The thread still uses the ring until it ends, so the join has to come before Release.
    writer.join();
    ring->Release(kMemFile);
}
