#include "Runtime/Core/Threads/ReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Waits until the condition holds: the state a thread shows once it has queued.
template <class Condition> void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}
} // namespace

TEST(ReadWriteLockTest, ReadersShareTheLockAndAWriterWaitsForThem)
{
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock(); // a second reader is not blocked by the first

    std::atomic<bool> writerIn{false};
    std::thread writer(
        [&]
        {
            lock.WriteLock();
            writerIn = true;
            lock.WriteUnlock();
        });
    // Once the writer has counted itself in, only the last reader's unlock lets it on.
    WaitUntil([&] { return lock.WriterCount() == 1; });
    EXPECT_FALSE(writerIn);
    lock.ReadUnlock();
    EXPECT_FALSE(writerIn);
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(writerIn);
}

TEST(ReadWriteLockTest, AWaitingWriterHoldsNewReadersBack)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<int> order{0};
    std::atomic<int> writerTurn{0};
    std::atomic<int> readerTurn{0};
    std::thread writer(
        [&]
        {
            lock.WriteLock();
            writerTurn = ++order;
            lock.WriteUnlock();
        });
    WaitUntil([&] { return lock.WriterCount() == 1; });
    std::thread lateReader(
        [&]
        {
            lock.ReadLock();
            readerTurn = ++order;
            lock.ReadUnlock();
        });
    WaitUntil([&] { return lock.WaitingReaderCount() == 1; });
    EXPECT_EQ(0, order);
    lock.ReadUnlock();
    writer.join();
    lateReader.join();
    EXPECT_EQ(1, writerTurn);
    EXPECT_EQ(2, readerTurn);
}

// Readers check that no writer is inside, writers that they are alone; a deadlock
// shows as a test that never ends.
TEST(ReadWriteLockTest, StressParallelReadersAndExclusiveWriters)
{
    ReadWriteLock lock;
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<bool> violated{false};
    long long sharedValue = 0; // written only under the write lock
    const int kIterations = 20000;

    auto reader = [&]
    {
        for (int i = 0; i < kIterations; ++i)
        {
            ReadLockScope scope(lock);
            readersInside.fetch_add(1);
            if (writersInside.load() != 0)
                violated = true;
            volatile long long seen = sharedValue;
            (void)seen;
            readersInside.fetch_sub(1);
        }
    };
    auto writer = [&]
    {
        for (int i = 0; i < kIterations / 4; ++i)
        {
            WriteLockScope scope(lock);
            if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                violated = true;
            ++sharedValue;
            writersInside.fetch_sub(1);
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(reader);
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(writer);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(violated);
    EXPECT_EQ(2LL * (kIterations / 4), sharedValue);
}
