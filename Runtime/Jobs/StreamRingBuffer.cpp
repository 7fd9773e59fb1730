/*
 * Passes a byte stream from one writer to one reader through a single block of memory, used as a
 * ring between two threads, a growing recording or a view of existing bytes. Each side reserves
 * bytes against a privately cached limit, and only when that runs out does it read the other
 * side's published position, wrapping, growing, spinning or sleeping as the mode requires.
 * Reserved bytes stay private until PublishWrites or PublishReads moves the shared position. Both
 * sides must make the same sequence of reservations, because each decides by itself where the
 * stream wraps.
 */
#include "Runtime/Jobs/StreamRingBuffer.h"

#include "External/Platform/PlatformTime.h"
#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kBufferAlignment = 64;
constexpr int32_t kGrowAlignment = 16;

// Positions are 32-bit totals that may wrap around; they are compared after subtraction.
int32_t Difference(int32_t a, int32_t b)
{
    // Subtracting as unsigned keeps the distance right across the wrap: a = -2147483646 and b =
    // 2147483646 give 4. True distances must stay below 2^31.
    return int32_t(uint32_t(a) - uint32_t(b));
}

int32_t RoundUp(int32_t value, int32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// The other side may be about to sleep: wake it when it has announced so.
void WakeIfWaiting(std::atomic<int32_t>& waiting, Semaphore* semaphore)
{
    // Only the thread that turns 1 into 0 signals, so each announced sleep gets one signal and no
    // surplus builds up in the semaphore.
    int32_t expected = 1;
    if (waiting.compare_exchange_strong(expected, 0))
        semaphore->Signal();
}

double SecondsSince(uint64_t startTicks)
{
    return double(MachTimeToNanoseconds(GetMonotonicTicks() - startTicks)) / 1e9;
}
} // namespace

StreamRingBuffer::StreamRingBuffer() = default;

StreamRingBuffer::~StreamRingBuffer()
{
    Reset();
}

void StreamRingBuffer::ClearPositions()
{
    m_PublishedRead.store(0);
    m_PublishedWrite.store(0);
    // Rewinding keeps the accumulated wait time and the callback; only the position fields go back
    // to zero.
    m_Reader = Cursor{0, 0, 0, 0, m_Reader.waitTime, m_Reader.waitCallback};
    m_Writer = Cursor{0, 0, 0, 0, m_Writer.waitTime, m_Writer.waitCallback};
}

// Expects an empty object, since m_Buffer is overwritten here: a buffer in use must go through
// Reset first. With size 0 nothing is allocated, and a growable buffer gets its memory from
// GrowFor at the first reservation.
void StreamRingBuffer::Create(int32_t mode, int32_t size)
{
    m_Mode = mode;
    m_Size = size;
    if (size != 0)
    {
        m_Buffer = static_cast<char*>(AllocateWithOptions(uint64_t(size), kBufferAlignment, kMemUtility,
                                                          kAllocateOptionNone, __FILE__, __LINE__));
    }
    ClearPositions();
    m_Writer.limit = size;
    if (mode == kModeThreaded)
    {
        m_WriterWake = NewWithLabel<Semaphore>(kMemUtility);
        m_ReaderWake = NewWithLabel<Semaphore>(kMemUtility);
    }
}

void StreamRingBuffer::CreateReadOnly(const void* buffer, int32_t size)
{
    m_Mode = kModeReadOnly;
    // The bytes are used in place and still belong to the caller, who must keep them alive while
    // this object reads them.
    m_Buffer = static_cast<char*>(const_cast<void*>(buffer));
    m_Size = size;
    ClearPositions();
    // The whole view counts as already written, so reads succeed up to its end without a writer.
    m_PublishedWrite.store(size);
    m_Reader.limit = size;
}

// Rewinds the reader as well as the writer and keeps the memory, so neither side may be in the
// middle of an operation.
void StreamRingBuffer::ResetWriter()
{
    ClearPositions();
    m_Writer.limit = m_Size;
}

void StreamRingBuffer::Reset()
{
    // This test needs the old mode, so it must come before m_Mode is reset below; a view's memory
    // is not freed.
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        FreeWithLabel(m_Buffer, kMemUtility);
    DeleteWithLabel(m_WriterWake, kMemUtility);
    DeleteWithLabel(m_ReaderWake, kMemUtility);
    m_WriterWake = nullptr;
    m_ReaderWake = nullptr;
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_Size = 0;
    m_GrowthStep = kDefaultGrowthStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderIdleCallback = nullptr;
    m_Reader = Cursor();
    m_Writer = Cursor();
    m_PublishedRead.store(0);
    m_PublishedWrite.store(0);
}

int32_t StreamRingBuffer::GetDataSize() const
{
    // For a recording this is what has been reserved so far, padding included and published or
    // not; otherwise it is the capacity, not the amount stored.
    return m_Mode == kModeGrowable ? m_Writer.offset : m_Size;
}

void StreamRingBuffer::WrapIfNeeded(Cursor& cursor, int32_t& start, int32_t& end) const
{
    if (end <= m_Size)
        return;
    // A reservation is kept contiguous: one that would cross the end moves to offset 0 and the
    // tail is skipped. With m_Size 64, a start of 60 and 8 bytes, end 68 becomes 8 and wrapBase
    // rises by 64, so the position becomes 72 and the 4 skipped bytes count as used.
    end -= start;
    start = 0;
    cursor.offset = 0;
    cursor.wrapBase = int32_t(uint32_t(cursor.wrapBase) + uint32_t(m_Size));
}

void StreamRingBuffer::UpdateWriterLimit()
{
    int32_t read = m_PublishedRead.load();
    m_Writer.lastSeenPosition = read;
    // The writer may be at most m_Size ahead of the reader. With m_Size 64, wrapBase 64 and read
    // 40, room is 40, so offsets below 40 are free; a negative room means the reader is still in
    // an earlier lap.
    int32_t room = Difference(int32_t(uint32_t(m_Size) + uint32_t(read)), m_Writer.wrapBase);
    m_Writer.limit = std::min(m_Size, std::max(0, room));
}

void StreamRingBuffer::UpdateReaderLimit()
{
    int32_t written = m_PublishedWrite.load();
    m_Reader.lastSeenPosition = written;
    // With m_Size 64 and written 72, a reader at wrapBase 0 may read to the end of its lap (64),
    // and after wrapping only up to offset 8.
    m_Reader.limit = std::min(m_Size, std::max(0, Difference(written, m_Reader.wrapBase)));
}

void StreamRingBuffer::GrowFor(int32_t start, int32_t end)
{
    // Reallocation may move the block, so pointers from earlier reservations must not be used
    // after a later one.
    m_Size += std::max(end - start, m_GrowthStep);
    m_Buffer = static_cast<char*>(ReallocateWithOptions(m_Buffer, uint64_t(m_Size), kGrowAlignment, kMemUtility,
                                                        kAllocateOptionNone, __FILE__, __LINE__));
    m_Writer.limit = m_Size;
}

void StreamRingBuffer::Sleep(Cursor& cursor, std::atomic<int32_t>& waiting, std::atomic<int32_t>& otherWaiting,
                             const std::atomic<int32_t>& otherPosition, Semaphore* wake, Semaphore* otherWake)
{
    // Announcing the sleep before rechecking the position pairs with the publisher, which stores
    // its position before checking the flag: at least one of them notices the other, so no wake-up
    // is lost.
    waiting.fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The other side may have published before it could see this side waiting:
    // then this side wakes itself and the sleep below returns at once.
    if (otherPosition.load() != cursor.lastSeenPosition)
        WakeIfWaiting(waiting, wake);
    WakeIfWaiting(otherWaiting, otherWake);
    if (cursor.waitCallback != nullptr)
        cursor.waitCallback(true);
    uint64_t start = GetMonotonicTicks();
    wake->Wait();
    // Only time spent asleep is counted, not the spinning before it.
    cursor.waitTime += SecondsSince(start);
    if (cursor.waitCallback != nullptr)
        cursor.waitCallback(false);
}

void StreamRingBuffer::WaitForWritableSpace(int32_t& start, int32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // Growing comes before any wrap, so a recording stays linear from offset 0.
        GrowFor(start, end);
        return;
    }
    WrapIfNeeded(m_Writer, start, end);
    UpdateWriterLimit();
    if (m_Mode != kModeThreaded)
        return;
    int32_t checks = 0;
    // The limit never exceeds m_Size, so a single reservation must fit in the buffer or this loop
    // cannot end. The spin count is not renewed after a sleep: once spent, each further failed
    // check sleeps again.
    while (end > m_Writer.limit)
    {
        if (checks < m_SpinCount)
            ++checks;
        else
            Sleep(m_Writer, m_WriterWaiting, m_ReaderWaiting, m_PublishedRead, m_WriterWake, m_ReaderWake);
        UpdateWriterLimit();
    }
}

void StreamRingBuffer::WaitForReadableData(int32_t& start, int32_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        UpdateReaderLimit();
        return;
    }
    WrapIfNeeded(m_Reader, start, end);
    UpdateReaderLimit();
    int32_t checks = 0;
    while (end > m_Reader.limit)
    {
        if (m_ReaderIdleCallback != nullptr)
        {
            // While the callback returns true the reader rechecks at once with a fresh spin count
            // and does not sleep.
            if (m_ReaderIdleCallback())
            {
                checks = 0;
                UpdateReaderLimit();
                continue;
            }
            CpuYield();
        }
        if (checks < m_SpinCount)
            ++checks;
        else
            Sleep(m_Reader, m_ReaderWaiting, m_WriterWaiting, m_PublishedWrite, m_ReaderWake, m_WriterWake);
        UpdateReaderLimit();
    }
}

void StreamRingBuffer::PublishWrites()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The fence before this store puts the data ahead of the position, and the one after it puts
    // the position ahead of the check for a sleeping reader.
    m_PublishedWrite.store(int32_t(uint32_t(m_Writer.wrapBase) + uint32_t(m_Writer.offset)));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_ReaderWake != nullptr)
        WakeIfWaiting(m_ReaderWaiting, m_ReaderWake);
}

void StreamRingBuffer::PublishReads()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // From here the writer may overwrite the bytes just read, so pointers from ReserveRead must no
    // longer be used in threaded mode.
    m_PublishedRead.store(int32_t(uint32_t(m_Reader.wrapBase) + uint32_t(m_Reader.offset)));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_WriterWake != nullptr)
        WakeIfWaiting(m_WriterWaiting, m_WriterWake);
}

// The reader cannot see these bytes until PublishWrites. A threaded writer that fills the buffer
// without publishing would wait for a reader that has nothing to read.
void* StreamRingBuffer::ReserveWrite(int32_t size)
{
    int32_t start = m_Writer.offset;
    int32_t end = start + size;
    if (end > m_Writer.limit)
    {
        WaitForWritableSpace(start, end);
        if (end > m_Writer.limit)
            return nullptr; // a read-only view takes no writes
    }
    m_Writer.offset = end;
    // The wait may have moved start to 0 or replaced m_Buffer, so the address is formed only now.
    return m_Buffer + start;
}

const void* StreamRingBuffer::ReserveRead(int32_t size)
{
    int32_t start = m_Reader.offset;
    int32_t end = start + size;
    if (end > m_Reader.limit)
    {
        WaitForReadableData(start, end);
        if (end > m_Reader.limit)
            return nullptr; // a view or a recording ends here: nothing more will come
    }
    m_Reader.offset = end;
    return m_Buffer + start;
}

// Reserves length bytes at the side's offset rounded up to the alignment (when
// above 4), padded to max(alignment, 4); start receives where they begin. False
// when the bytes cannot come (outside threaded mode).
bool StreamRingBuffer::ReservePadded(Cursor& cursor, bool writer, int32_t length, int32_t alignment, int32_t& start)
{
    // With offset 20, length 10 and alignment 16, start is 32 and end 48. If that wraps, start
    // becomes 0 and end 16, which is still aligned relative to the buffer.
    start = alignment < 5 ? cursor.offset : RoundUp(cursor.offset, alignment);
    int32_t end = start + RoundUp(length, std::max(alignment, 4));
    if (end > cursor.limit)
    {
        if (writer)
            WaitForWritableSpace(start, end);
        else
            WaitForReadableData(start, end);
        if (end > cursor.limit)
            return false;
    }
    cursor.offset = end;
    return true;
}

// Stores a size word, then each chunk padded and followed by a marker. Size 10 with chunkSize 4
// and alignment 4 makes chunks of 4, 4 and 2 and takes 4 + 3 * (4 + 4) = 28 bytes. chunkSize must
// be positive.
void StreamRingBuffer::WriteStreamingData(const void* data, uint32_t size, int32_t alignment, int32_t chunkSize)
{
    void* sizeWord = ReserveWrite(4);
    if (sizeWord == nullptr)
        return;
    std::memcpy(sizeWord, &size, 4);
    const auto* bytes = static_cast<const char*>(data);
    for (uint32_t done = 0; done < size;)
    {
        int32_t chunk = int32_t(std::min<uint32_t>(uint32_t(chunkSize), size - done));
        int32_t start;
        ReservePadded(m_Writer, true, chunk, alignment, start);
        std::memcpy(m_Buffer + start, bytes + done, size_t(chunk));
        // The padding is zeroed so that no stale bytes travel with the stream.
        std::memset(m_Buffer + start + chunk, 0, size_t(m_Writer.offset - start - chunk));
        std::memcpy(ReserveWrite(4), &kChunkMarker, 4);
        // Publishing per chunk lets the reader free space during the transfer, so the data may be
        // larger than the buffer.
        PublishWrites();
        done += uint32_t(chunk);
    }
    // Needed for size 0, where the loop publishes nothing and the size word would stay hidden.
    PublishWrites();
}

// The stored size and the markers are skipped unchecked, so size, alignment and chunkSize must
// equal the writer's. A null destination consumes the data without copying it.
void StreamRingBuffer::ReadStreamingData(void* destination, uint32_t size, int32_t alignment, int32_t chunkSize)
{
    if (ReserveRead(4) == nullptr)
        return;
    auto* bytes = static_cast<char*>(destination);
    for (uint32_t done = 0; done < size;)
    {
        int32_t chunk = int32_t(std::min<uint32_t>(uint32_t(chunkSize), size - done));
        int32_t start;
        // A view or recording that ends early yields what it has.
        if (!ReservePadded(m_Reader, false, chunk, alignment, start))
            break;
        if (bytes != nullptr)
            std::memcpy(bytes + done, m_Buffer + start, size_t(chunk));
        if (ReserveRead(4) == nullptr)
            break;
        PublishReads();
        done += uint32_t(chunk);
    }
    // After an early break this also releases what was reserved since the last full chunk.
    PublishReads();
}
