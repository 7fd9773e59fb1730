/*
 * Drives AsyncReadManager through commands that live on the caller's stack: a test fills one,
 * passes it to Request, blocks in WaitDone and then reads its status. The fixture mounts a
 * counting handler over the test folder, so tests can see how often a file was opened and on which
 * thread it was read. Those counts show what the reader's cache of open files does. Commands and
 * buffers must outlive the request, so each Request is followed by a WaitDone in the same scope.
 */
#include "Runtime/Files/AsyncReadManager.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class AsyncReadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file layer comes first, then the handler, then the mount that refers to it.
        EnsureFileLayer();
        m_Counting = std::make_unique<PrefixedLocalHandler>(m_Folder / "counted");
        m_Mount = std::make_unique<MountScope>(*m_Counting);
    }
    void TearDown() override
    {
        // The reader must not keep handles of files that the next test removes.
        AsyncReadCommand closeAll;
        closeAll.kind = AsyncReadCommand::kCloseAllFiles;
        AsyncReadManager::Request(closeAll);
        // The command is a local, so returning before it is done would leave the reader with a
        // dangling reference.
        AsyncReadManager::WaitDone(closeAll);
        // Unmounting comes last, so the reader closes its files while the handler is still
        // mounted.
        m_Mount.reset();
    }

    // The path lies under the mounted prefix, so reads of it pass through m_Counting.
    std::string File(int index) { return m_Folder / ("counted/file" + std::to_string(index)); }

    // Reads the first byte of the file through the reader and checks it.
    int32_t ReadFirstByte(const std::string& path, char* out = nullptr)
    {
        char byte = 0;
        AsyncReadCommand command;
        command.path = path;
        command.buffer = &byte;
        command.size = 1;
        AsyncReadManager::Request(command);
        AsyncReadManager::WaitDone(command);
        // Written on failure too, so a caller must check the returned status before trusting the
        // byte.
        if (out != nullptr)
            *out = byte;
        return command.status.load();
    }

    // Members are destroyed in reverse order, so the folder outlives the handler and the handler
    // outlives the mount.
    TemporaryFolder m_Folder;
    std::unique_ptr<PrefixedLocalHandler> m_Counting;
    std::unique_ptr<MountScope> m_Mount;
};
} // namespace

TEST_F(AsyncReadManagerTest, TheSixthDistinctFileEvictsTheLeastRecentlyUsedOne)
{
    for (int i = 1; i <= 6; ++i)
        WriteTestFile(File(i), std::string(1, char('0' + i)));

    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(i)));
    // The reader keeps five files open. The order, oldest first, goes from 1 2 3 4 5 to 2 3 4 5 1,
    // so file 6 pushes out 2 and not 1.
    ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(1))); // 2 is now the least recently used
    ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(6)));

    // These five are the files still open, so reading them evicts nothing and each open count
    // stays at 1.
    for (int i : {3, 4, 5, 1, 6})
    {
        char byte = 0;
        ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(i), &byte));
        EXPECT_EQ(char('0' + i), byte);
        EXPECT_EQ(1, m_Counting->OpenCount(File(i))) << "file " << i << " stayed open";
    }
    // File 2 is read last because opening it again evicts another file, which would spoil the
    // counts above.
    ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(2)));
    EXPECT_EQ(2, m_Counting->OpenCount(File(2))) << "file 2 was evicted and is opened again";
}

TEST_F(AsyncReadManagerTest, ReadsRunOnTheReadersOwnThread)
{
    WriteTestFile(File(1), "abcdefgh");
    WriteTestFile(File(2), "ijklmnop");
    char first[4] = {};
    char second[4] = {};
    AsyncReadCommand a;
    a.path = File(1);
    a.buffer = first;
    a.size = 4;
    // Offset 2 with size 4 selects "cdef" from "abcdefgh"; the second command takes the last four
    // letters of its file.
    a.offset = 2;
    AsyncReadCommand b;
    b.path = File(2);
    b.buffer = second;
    b.size = 4;
    b.offset = 4;
    AsyncReadManager::Request(a);
    AsyncReadManager::Request(b);
    // The waits run in the reverse order of the requests, so neither may depend on the other.
    AsyncReadManager::WaitDone(b);
    AsyncReadManager::WaitDone(a);
    EXPECT_EQ(AsyncReadCommand::kDone, a.status.load());
    EXPECT_EQ(AsyncReadCommand::kDone, b.status.load());
    EXPECT_EQ("cdef", std::string(first, 4));
    EXPECT_EQ("mnop", std::string(second, 4));

    std::vector<std::thread::id> threads = m_Counting->ReadThreads();
    // The handler notes one thread per read. Both must be the same thread, and not the one running
    // the test.
    ASSERT_EQ(2u, threads.size());
    EXPECT_NE(std::this_thread::get_id(), threads[0]);
    EXPECT_EQ(threads[0], threads[1]);

    AsyncReadManager::WaitDone(a); // a finished command returns at once
}

TEST_F(AsyncReadManagerTest, MissingFilesAndShortReadsFail)
{
    LogCapture log;
    // File 9 is never written, so opening it fails and must be logged once.
    EXPECT_EQ(AsyncReadCommand::kFailed, ReadFirstByte(File(9)));
    EXPECT_EQ(1u, log.CountContaining("Could not open file " + File(9) + " for read"));

    WriteTestFile(File(1), "xy");
    char buffer[8];
    AsyncReadCommand command;
    command.path = File(1);
    command.buffer = buffer;
    // The file holds 2 bytes, so a request for 8 comes up short and counts as failed, not as a
    // partial success.
    command.size = 8;
    AsyncReadManager::Request(command);
    AsyncReadManager::WaitDone(command);
    EXPECT_EQ(AsyncReadCommand::kFailed, command.status.load());
    EXPECT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(1)));
    EXPECT_EQ(1, m_Counting->OpenCount(File(1))) << "a short read keeps the file open";

    // A finished command can be sent again. This kind must still complete, or WaitDone would block
    // forever.
    command.kind = 5;
    AsyncReadManager::Request(command);
    AsyncReadManager::WaitDone(command);
    EXPECT_EQ(AsyncReadCommand::kFailed, command.status.load());
}

TEST_F(AsyncReadManagerTest, CloseFileDropsTheCachedHandle)
{
    WriteTestFile(File(1), "first");
    ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(1)));
    AsyncReadManager::CloseFile(File(1));
    WriteTestFile(File(1), "second"); // replaced while closed
    char byte = 0;
    ASSERT_EQ(AsyncReadCommand::kDone, ReadFirstByte(File(1), &byte));
    // The 's' shows the new content, and an open count of 2 shows that the read did not use the
    // old handle.
    EXPECT_EQ('s', byte);
    EXPECT_EQ(2, m_Counting->OpenCount(File(1)));
}

TEST_F(AsyncReadManagerTest, StressManyThreadsReadingManyFiles)
{
    const int kFiles = 9; // more than the reader keeps open
    for (int i = 0; i < kFiles; ++i)
        WriteTestFile(File(i), std::string(4096, char('A' + i)));

    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // t is captured by value because the loop changes it; wrong is shared by reference, so it
        // is atomic.
        threads.emplace_back(
            [&, t]
            {
                char buffer[64];
                for (int round = 0; round < 200; ++round)
                {
                    // 7 and 9 share no factor, so nine rounds take a thread through all nine
                    // files. Thread 0 starts with 0, 7, 5, 3, and so keeps forcing evictions.
                    int file = (round * 7 + t) % kFiles;
                    AsyncReadCommand command;
                    command.path = File(file);
                    command.buffer = buffer;
                    command.size = sizeof(buffer);
                    // The highest offset is 63 * 64 = 4032, so a 64-byte read ends at 4096 at the
                    // latest and never runs past the file.
                    command.offset = uint64_t(round % 64) * 64;
                    AsyncReadManager::Request(command);
                    AsyncReadManager::WaitDone(command);
                    // Each file repeats its own letter, so a wrong first or last byte reveals data
                    // from another file.
                    if (command.status.load() != AsyncReadCommand::kDone || buffer[0] != char('A' + file) ||
                        buffer[63] != char('A' + file))
                        wrong = true;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Checked only after the joins, when no thread can set the flag any more.
    EXPECT_FALSE(wrong);
}
