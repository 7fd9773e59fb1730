/*
 * Exercises StreamRingBuffer as a ring between two threads, as a growable recording and as a
 * read-only view of recorded bytes. The single-threaded tests check exact offsets, so they publish
 * each step before the other side depends on it. The threaded tests run a producer thread against
 * the calling thread as consumer. For long streams, StreamJob gives both sides the same sequence
 * of sizes, and a checksum over a computed pattern reveals lost or reordered bytes.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/StreamRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace
{
uint32_t ReadWord(const char* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// A deterministic byte pattern and its checksum.
uint8_t PatternByte(uint64_t i)
{
    // The product is 64 bits wide and only bits 13 to 20 are kept: for i = 1, 2654435761 >> 13 =
    // 324027, whose low byte is 187.
    return uint8_t((i * 2654435761u) >> 13);
}

// Depends on order as well as content: bytes 1, 2 give 33, but 2, 1 give 63. Passing the previous
// result as sum continues the checksum over the next piece.
uint64_t Checksum(const uint8_t* bytes, size_t size, uint64_t sum = 0)
{
    for (size_t i = 0; i < size; ++i)
        sum = sum * 31 + bytes[i];
    return sum;
}
} // namespace

TEST(StreamRingBufferTest, ReservationPastTheEndMovesToTheStartAndGrowsTheWrapBase)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 8192);
    // Both sides stop at offset 8180, 12 bytes before the end. The next 16 bytes need one
    // contiguous stretch, so the tail is skipped.
    ASSERT_NE(nullptr, ring.ReserveWrite(8180));
    ring.PublishWrites();
    ASSERT_NE(nullptr, ring.ReserveRead(8180));
    ring.PublishReads();

    void* moved = ring.ReserveWrite(16);
    EXPECT_EQ(ring.GetBuffer(), moved);
    EXPECT_EQ(16, ring.GetWriterOffset());
    EXPECT_EQ(8192, ring.GetWriterWrapBase());
    std::memcpy(moved, "sixteen bytes...", 16);
    ring.PublishWrites();

    const void* read = ring.ReserveRead(16);
    EXPECT_EQ(ring.GetBuffer(), read);
    // The reader has to make the same jump by itself, or it would look for the data in the skipped
    // tail.
    EXPECT_EQ(8192, ring.GetReaderWrapBase());
    EXPECT_EQ(0, std::memcmp(read, "sixteen bytes...", 16));
}

TEST(StreamRingBufferTest, ProducerMayWriteExactlyWhatTheConsumerFreed)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 8192);
    // The ring is full to its last byte until the reader publishes 100. An exact fit must then
    // succeed, because no other thread is there to free more.
    ring.ReserveWrite(8192);
    ring.PublishWrites();
    ring.ReserveRead(100);
    ring.PublishReads();

    EXPECT_EQ(ring.GetBuffer(), ring.ReserveWrite(100));
    EXPECT_EQ(100, ring.GetWriterLimit());
    EXPECT_EQ(100, ring.GetWriterOffset());
}

TEST(StreamRingBufferTest, StreamingDataIsFramedBySizeAlignedPaddedChunksAndMarkers)
{
    StreamRingBuffer recording;
    recording.Create(StreamRingBuffer::kModeGrowable, 0);
    const char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    recording.WriteStreamingData(data, 10, 16, 4096);

    // The size word ends at 4, padding brings the data to 16, its 10 bytes end at 26 and are
    // padded to 32, and the marker ends at 36.
    ASSERT_EQ(36, recording.GetDataSize());
    const char* bytes = recording.GetBuffer();
    EXPECT_EQ(10u, ReadWord(bytes));
    EXPECT_EQ(0, std::memcmp(bytes + 16, data, 10));
    EXPECT_EQ(1234u, ReadWord(bytes + 32));

    // Several chunks, each followed by its marker; alignment below 4 still pads to 4.
    recording.ResetWriter();
    std::vector<char> block(10, 'x');
    recording.WriteStreamingData(block.data(), 10, 1, 4);
    // Ten bytes in chunks of 4 make pieces of 4, 4 and 2, the last padded to 4. The markers
    // therefore sit at 8, 16 and 24.
    ASSERT_EQ(4 + 3 * (4 + 4), recording.GetDataSize());
    for (int chunk = 0; chunk < 3; ++chunk)
        EXPECT_EQ(1234u, ReadWord(recording.GetBuffer() + 4 + chunk * 8 + 4)) << chunk;

    // A view over the recording reads the block back without any waiting.
    StreamRingBuffer view;
    view.CreateReadOnly(recording.GetBuffer(), recording.GetDataSize());
    std::vector<char> back(10);
    view.ReadStreamingData(back.data(), 10, 1, 4);
    EXPECT_EQ(block, back);
    EXPECT_EQ(nullptr, view.ReserveRead(4)) << "a view ends where its bytes end";
    EXPECT_EQ(0.0, view.GetReaderWaitTime());
}

TEST(StreamRingBufferTest, GrowableBufferGrowsByTheStepOrTheReservation)
{
    StreamRingBuffer recording;
    recording.Create(StreamRingBuffer::kModeGrowable, 0);
    recording.ReserveWrite(100);
    EXPECT_EQ(8192, recording.GetSize());
    // The total of 10100 no longer fits. The reservation exceeds the 8192 step, so it sets the
    // growth: 8192 + 10000 = 18192.
    recording.ReserveWrite(10000);
    EXPECT_EQ(18192, recording.GetSize());
    EXPECT_EQ(10100, recording.GetDataSize());
}

namespace
{
std::atomic<int> gIdleCalls{0};
std::atomic<bool> gProducerMayWrite{false};
std::atomic<int> gReaderSleeps{0};

// Called by the waiting consumer; returning true reports work done, which keeps it from sleeping.
// fetch_add returns the old count, so call 50001 releases the producer.
bool BusyIdle()
{
    // Well past the spin count before the data comes.
    if (gIdleCalls.fetch_add(1) == 50000)
        gProducerMayWrite.store(true);
    return true;
}

void CountReaderSleeps(bool waiting)
{
    if (waiting)
        gReaderSleeps.fetch_add(1);
}

// The copy must come between reserving and publishing, since publishing is what lets the consumer
// read the word.
void* WriteOneWordWhenAllowed(void* ring)
{
    while (!gProducerMayWrite.load())
        ThreadSleep(0.0001);
    auto* buffer = static_cast<StreamRingBuffer*>(ring);
    std::memcpy(buffer->ReserveWrite(4), "word", 4);
    buffer->PublishWrites();
    return nullptr;
}
} // namespace

TEST(StreamRingBufferTest, ConsumerWhoseIdleCallbackKeepsWorkingNeverSleeps)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 4096);
    ring.SetReaderIdleCallback(&BusyIdle);
    ring.SetReaderWaitCallback(&CountReaderSleeps);
    Thread producer;
    producer.Start(&WriteOneWordWhenAllowed, &ring);

    const void* word = ring.ReserveRead(4);
    producer.Join(false);

    EXPECT_EQ(0, std::memcmp(word, "word", 4));
    EXPECT_GT(gIdleCalls.load(), 50000);
    EXPECT_EQ(0, gReaderSleeps.load());
    EXPECT_EQ(0.0, ring.GetReaderWaitTime());
}

namespace
{
// The producer side of a cross-thread stream: streamed blocks and small records
// of varying sizes, so that reservations wrap at many different offsets.
struct StreamJob
{
    StreamRingBuffer* ring;
    size_t blockSize;
    int blocks;
    int smallRecords;

    // The order of writes is the protocol: small records carry no length, so Consume must repeat
    // the same loops, sizes and chunk arguments.
    void Produce()
    {
        std::vector<uint8_t> block(blockSize);
        uint64_t position = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (uint8_t& byte : block)
                byte = PatternByte(position++);
            ring->WriteStreamingData(block.data(), uint32_t(block.size()), 16, ring->GetChunkLimit());
            for (int r = 0; r < smallRecords; ++r)
            {
                // Gives multiples of 4 from 4 to 244: for b = 1 and r = 5, 72 % 61 = 11, so the
                // length is 48.
                int32_t length = 4 + 4 * ((b * 7 + r * 13) % 61);
                auto* record = static_cast<uint8_t*>(ring->ReserveWrite(length));
                for (int32_t i = 0; i < length; ++i)
                    record[i] = PatternByte(position++);
                ring->PublishWrites();
            }
        }
    }

    // Returns the checksum of the received bytes and, through expectedChecksum, that of the
    // pattern computed afresh.
    uint64_t Consume(uint64_t& expectedChecksum)
    {
        std::vector<uint8_t> block(blockSize);
        uint64_t sum = 0;
        uint64_t expected = 0;
        uint64_t position = 0;
        for (int b = 0; b < blocks; ++b)
        {
            ring->ReadStreamingData(block.data(), uint32_t(block.size()), 16, ring->GetChunkLimit());
            sum = Checksum(block.data(), block.size(), sum);
            for (size_t i = 0; i < blockSize; ++i)
                expected = expected * 31 + PatternByte(position++);
            for (int r = 0; r < smallRecords; ++r)
            {
                int32_t length = 4 + 4 * ((b * 7 + r * 13) % 61);
                const auto* record = static_cast<const uint8_t*>(ring->ReserveRead(length));
                // Must happen before PublishReads: record points into the ring, and publishing
                // lets the writer overwrite that space.
                sum = Checksum(record, size_t(length), sum);
                ring->PublishReads();
                for (int32_t i = 0; i < length; ++i)
                    expected = expected * 31 + PatternByte(position++);
            }
        }
        expectedChecksum = expected;
        return sum;
    }

    static void* ProduceEntry(void* self)
    {
        static_cast<StreamJob*>(self)->Produce();
        return nullptr;
    }
};

// Returns the seconds both sides spent asleep.
double RunStream(int32_t ringSize, size_t blockSize, int blocks, int smallRecords, int32_t spinCount)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, ringSize);
    ring.SetSpinCount(spinCount);
    StreamJob job{&ring, blockSize, blocks, smallRecords};
    Thread producer;
    // The thread holds pointers to job and ring in this stack frame, so it has to be joined before
    // the function returns.
    producer.Start(&StreamJob::ProduceEntry, &job);
    uint64_t expected = 0;
    uint64_t received = job.Consume(expected);
    producer.Join(false);
    EXPECT_EQ(expected, received);
    return ring.GetReaderWaitTime() + ring.GetWriterWaitTime();
}
} // namespace

TEST(StreamRingBufferTest, LargeStreamArrivesOnAnotherThreadWithAnEqualChecksum)
{
    // 16 MiB of blocks through a 64 KB ring, with small records in between.
    RunStream(65536, 1 << 20, 16, 40, StreamRingBuffer::kDefaultSpinCount);
}

// Each 3000-byte block is larger than the whole ring, so it can only pass in chunks while the
// reader frees space. A wait time above zero proves that at least one side slept.
TEST(StreamRingBufferStressTest, SmallRingCarriesAStreamWithoutLosingOrReorderingBytes)
{
    // A ring barely larger than the records and hardly any spinning: both sides
    // sleep and wake all the time.
    EXPECT_GT(RunStream(1024, 3000, 300, 20, 16), 0.0);
}
