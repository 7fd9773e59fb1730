/*
 * Writes command fields through GfxCommandWriter into a StreamRingBuffer, then checks the raw
 * bytes and offsets or reads them back through GfxCommandReader. Both ends run on one thread, so
 * ring tests publish before they read, and what is written ahead must fit the ring. Fields carry
 * no type tags that the tests look at, so reads repeat the order, types and bulk flags of the
 * writes. Growable streams are inspected directly or wrapped in a read-only view of the same
 * memory.
 */
#include "Runtime/GfxDeviceThreaded/GfxCommandStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The low byte of i * 31 repeats every 256 bytes; the shifted term adds 1 per 1,024, so
    // neighbouring 4,096-byte chunks differ. Byte 0 is 0 while byte 4096 is 4, which exposes a
    // swapped or repeated chunk.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 31 + (i >> 10));
    return bytes;
}
} // namespace

TEST(GfxCommandStream, FieldsReachingTheRingEndRestartAtZeroOnBothSides)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 64);
    GfxCommandWriter writer;
    writer.SetStream(&ring, false);
    GfxCommandReader reader(&ring);

    for (uint32_t i = 0; i < 13; ++i)
        writer.WriteU32(i);
    // At offset 52 a pointer needs a 4-byte gap first; it then ends exactly at 64.
    int marker = 0;
    writer.WritePointer(&marker);
    writer.Publish();
    for (uint32_t i = 0; i < 13; ++i)
        EXPECT_EQ(reader.ReadU32(), i);
    EXPECT_EQ(reader.ReadPointer<int>(), &marker);
    // The offset stays at 64, the ring's size, instead of becoming 0: wrapping waits until the
    // next field is handled.
    EXPECT_EQ(ring.GetReaderOffset(), 64);
    // The 52 bytes of integers, the gap and the pointer fill all 64 bytes, so they are given back
    // before this same thread writes again.
    reader.Release();

    // A 16-byte block cannot start at the end: both sides move it to offset 0.
    const RectInt rect{1, 2, 3, 4};
    writer.WriteValue(rect);
    writer.Publish();
    EXPECT_EQ(ring.GetWriterOffset(), 16);
    EXPECT_EQ(reader.ReadValue<RectInt>(), rect);
    EXPECT_EQ(ring.GetReaderOffset(), 16);
    EXPECT_FALSE(reader.HasOverrun());
}

TEST(GfxCommandStream, TextsAndSmallFieldsArePaddedToFourBytes)
{
    StreamRingBuffer stream;
    stream.Create(StreamRingBuffer::kModeGrowable, 0);
    GfxCommandWriter writer;
    writer.SetStream(&stream, true);
    writer.WriteBool(true);
    writer.WriteText("");
    writer.WriteText("atlas");
    // The bool takes 4 bytes. Each text has a 4-byte word in front, then its characters and
    // terminator rounded up: 1 byte becomes 4 for the empty text, 6 become 8 for "atlas".
    EXPECT_EQ(stream.GetDataSize(), 4 + 4 + 4 + 4 + 8);

    StreamRingBuffer view;
    view.CreateReadOnly(stream.GetBuffer(), stream.GetDataSize());
    GfxCommandReader reader(&view);
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_STREQ(reader.ReadText(), "");
    EXPECT_STREQ(reader.ReadText(), "atlas");
    EXPECT_FALSE(reader.HasOverrun());
    // The view's 24 bytes are used up, so this read runs past the end; only the overrun flag
    // matters, not the returned value.
    reader.ReadU32();
    EXPECT_TRUE(reader.HasOverrun());
}

TEST(GfxCommandStream, LargeBulkDataIsChunkedUnlessRecorded)
{
    const std::vector<uint8_t> data = Pattern(10485760);
    struct Case
    {
        bool recording;
        int32_t expectedSize;
    };
    // Streamed: a size word, then 2,560 chunks of 4,096 bytes each followed by 1234.
    // Recorded: the bytes inline.
    for (const Case& c : {Case{false, 4 + 2560 * (4096 + 4)}, Case{true, 10485760}})
    {
        StreamRingBuffer stream;
        stream.Create(StreamRingBuffer::kModeGrowable, 0);
        GfxCommandWriter writer;
        writer.SetStream(&stream, c.recording);
        writer.WriteBulk(data.data(), data.size(), false);
        // This has to stop the test on failure, because the comparisons below index the raw buffer
        // on the strength of this size.
        ASSERT_EQ(stream.GetDataSize(), c.expectedSize) << c.recording;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(stream.GetBuffer());
        if (c.recording)
        {
            EXPECT_EQ(std::memcmp(bytes, data.data(), data.size()), 0);
            continue;
        }
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        EXPECT_EQ(word, 10485760u);
        for (int chunk = 0; chunk < 2560; ++chunk)
        {
            // Skips the size word, then steps by 4,096 data bytes plus the 4-byte marker, so chunk
            // 1 starts at byte 4104 while its source starts at 4096.
            const uint8_t* start = bytes + 4 + size_t(chunk) * 4100;
            ASSERT_EQ(std::memcmp(start, data.data() + size_t(chunk) * 4096, 4096), 0) << chunk;
            std::memcpy(&word, start + 4096, 4);
            ASSERT_EQ(word, StreamRingBuffer::kChunkMarker) << chunk;
        }
    }
}

// Pins the threshold at 524,288 bytes for a 1 MiB ring. The 524,289-byte case still fits the ring
// with its framing, so it can be written whole before the reader starts.
TEST(GfxCommandStream, HalfTheRingIsReadInPlaceOneByteMoreStreams)
{
    constexpr int32_t kRing = 1 << 20;
    for (size_t size : {size_t(kRing / 2), size_t(kRing / 2 + 1)})
    {
        StreamRingBuffer ring;
        ring.Create(StreamRingBuffer::kModeThreaded, kRing);
        GfxCommandWriter writer;
        writer.SetStream(&ring, false);
        const std::vector<uint8_t> data = Pattern(size);
        writer.WriteBulk(data.data(), size, false);
        writer.Publish();

        GfxCommandReader reader(&ring);
        // Backing for data that cannot be returned in place; it has to outlive the comparison
        // through the returned pointer.
        std::vector<uint8_t> temporary;
        const auto* read = static_cast<const uint8_t*>(reader.ReadBulk(size, false, false, temporary));
        const bool inPlace = read >= reinterpret_cast<const uint8_t*>(ring.GetBuffer()) &&
                             read < reinterpret_cast<const uint8_t*>(ring.GetBuffer()) + kRing;
        EXPECT_EQ(inPlace, size == size_t(kRing / 2)) << size;
        EXPECT_EQ(std::memcmp(read, data.data(), size), 0);
        // Equal offsets show that the reader also consumed any size word, markers and padding,
        // leaving it at the start of the next command.
        EXPECT_EQ(ring.GetReaderOffset(), ring.GetWriterOffset());
    }
}

TEST(GfxCommandStream, BulkByReferenceCarriesOnlyThePointer)
{
    StreamRingBuffer stream;
    stream.Create(StreamRingBuffer::kModeGrowable, 0);
    GfxCommandWriter writer;
    writer.SetStream(&stream, false);
    const std::vector<uint8_t> data = Pattern(1 << 20);
    writer.WriteU32(kGfxCmdUploadTexture2D);
    writer.WriteBulk(data.data(), data.size(), true);
    EXPECT_EQ(stream.GetDataSize(), 16); // id, gap, pointer
    StreamRingBuffer view;
    view.CreateReadOnly(stream.GetBuffer(), stream.GetDataSize());
    GfxCommandReader reader(&view);
    std::vector<uint8_t> temporary;
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCmdUploadTexture2D));
    // Compares addresses, not contents: the source vector must stay alive and unmoved until the
    // reader is done with it.
    EXPECT_EQ(reader.ReadBulk(data.size(), true, false, temporary), data.data());
}

TEST(GfxCommandStream, UnusedIdsAreExactlyTheTwentySevenGaps)
{
    int unused = 0;
    for (uint32_t id = kGfxCommandFirst; id < kGfxCommandFirst + kGfxCommandCount; ++id)
        unused += IsUnusedGfxCommand(id) ? 1 : 0;
    EXPECT_EQ(unused, 27);
    EXPECT_TRUE(IsUnusedGfxCommand(10002));
    EXPECT_FALSE(IsUnusedGfxCommand(kGfxCmdSetTextureName));
    // A fixed number catches a shift in the numbering that the count of gaps alone could miss.
    EXPECT_EQ(uint32_t(kGfxCmdSetBackBufferColorDepthSurface), 10176u);
}
