/*
 * Checks a queue that passes fixed-size records from one producer to one consumer. The first test
 * runs on a single thread and covers order, chunk growth, the freeing of drained chunks and the
 * capacity limit; the second pushes from another thread while the test thread drains. The reader
 * peeks, copies the record out and then pops it, and a null peek means that nothing is ready yet.
 */
#include "Runtime/Loading/IntegrationQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
struct Record
{
    int64_t a;
    int64_t b;
    int32_t c;
};
static_assert(sizeof(Record) == 24);

// All three fields follow from i, so a record that is misplaced or torn shows up as a mismatch: i
// = 5 gives 15, -5 and 5.
Record MakeRecord(int32_t i)
{
    return Record{i * 3, -i, i};
}
} // namespace

TEST(IntegrationQueue, RecordsComeOutInOrderAcrossPaddedChunkEndsAndGrowingChunks)
{
    // 24-byte records do not divide the 64-byte first chunk: every chunk end is padded.
    IntegrationQueue queue(sizeof(Record), 64, kMemSerialization);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Peek());
    for (int32_t i = 0; i < 40; ++i)
    {
        const Record record = MakeRecord(i);
        ASSERT_TRUE(queue.Push(&record));
    }
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_GE(queue.GetCapacity(), 40 * int64_t(sizeof(Record)));
    // A power of two shares no bit with itself minus one. The 40 records take 960 bytes, so the
    // capacity must be at least 1024 here.
    EXPECT_EQ(0, queue.GetCapacity() & (queue.GetCapacity() - 1)) << "the chunks double the capacity";
    for (int32_t i = 0; i < 40; ++i)
    {
        const void* record = queue.Peek();
        ASSERT_NE(nullptr, record) << i;
        Record read;
        std::memcpy(&read, record, sizeof(read));
        EXPECT_EQ(i, read.c);
        EXPECT_EQ(-i, read.b);
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Peek());
    EXPECT_LT(queue.GetCapacity(), 40 * int64_t(sizeof(Record))) << "drained chunks are freed";

    // A limit refuses new chunks once reached.
    IntegrationQueue limited(sizeof(int32_t), 16, kMemSerialization, 16);
    int32_t pushed = 0;
    for (int32_t i = 0; i < 10 && limited.Push(&i); ++i)
        ++pushed;
    // Four 4-byte values fill the 16 bytes; the fifth push returns false and ends the loop.
    EXPECT_EQ(4, pushed);
}

TEST(IntegrationQueue, StressOneProducerAndOneConsumer)
{
    IntegrationQueue queue(sizeof(Record), 128, kMemSerialization);
    constexpr int32_t kCount = 200000;
    std::thread producer(
        [&]
        {
            for (int32_t i = 0; i < kCount; ++i)
            {
                const Record record = MakeRecord(i);
                queue.Push(&record);
            }
        });
    int32_t expected = 0;
    bool ordered = true;
    while (expected < kCount)
    {
        const void* record = queue.Peek();
        if (record == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        Record read;
        std::memcpy(&read, record, sizeof(read));
        ordered = ordered && read.c == expected && read.a == int64_t(expected) * 3;
        queue.Pop();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(queue.IsEmpty());
}
