#pragma once

#include <atomic>
#include <cstdint>

class Semaphore;

// Carries a stream of bytes from exactly one producer thread to exactly one
// consumer thread without locks. The producer reserves space, writes and
// publishes; the consumer waits for published data, reads and publishes what it
// consumed. A side that runs out of room or data spins for a while, then sleeps on
// a semaphore the other side signals. The same object serves two single-threaded
// uses: a growable buffer that records a stream, and a read-only view over bytes
// recorded earlier.
//
// A reservation never straddles the end of the buffer: one that would moves to
// offset 0, and the side's wrap base grows by the buffer size. Both sides must
// therefore reserve the same sequence of lengths.
class StreamRingBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0, // owns the buffer; producer and consumer on two threads
        kModeReadOnly = 1, // a view over bytes it does not own (the default state)
        kModeGrowable = 2, // owns the buffer and grows it instead of waiting
    };

    using WaitCallback = void (*)(bool waiting); // true before the side sleeps, false after
    using IdleCallback = bool (*)();             // true when it did useful work

    static constexpr int32_t kDefaultGrowthStep = 8192;
    static constexpr int32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kChunkMarker = 1234;

    StreamRingBuffer();
    ~StreamRingBuffer();
    StreamRingBuffer(const StreamRingBuffer&) = delete;
    StreamRingBuffer& operator=(const StreamRingBuffer&) = delete;

    void Create(int32_t mode, int32_t size);
    void CreateReadOnly(const void* buffer, int32_t size);
    // All positions back to 0: a growable buffer starts a new recording.
    void ResetWriter();
    // Frees what the buffer owns and returns to the default state. In threaded mode
    // the owner stops the consumer thread first.
    void Reset();

    // Producer. The reservation protocol: start = writer offset, end = start + n;
    // when end exceeds the writer limit, WaitForWritableSpace(start, end) (which may
    // move both to offset 0); then the writer offset becomes end and the bytes go
    // to GetBuffer() + start. ReserveWrite does exactly that.
    void* ReserveWrite(int32_t size);
    void WaitForWritableSpace(int32_t& start, int32_t& end);
    void PublishWrites();

    // Consumer, the same way. In the single-threaded modes there is nothing to wait
    // for: ReserveRead returns null when the data is not there.
    const void* ReserveRead(int32_t size);
    void WaitForReadableData(int32_t& start, int32_t& end);
    void PublishReads();

    // A block of any size passed in chunks: a 32-bit total size, then per chunk the
    // bytes at a position aligned to alignment, padded to max(alignment, 4), and
    // the 32-bit marker 1234. chunkSize must not exceed GetChunkLimit() in
    // threaded mode. ReadStreamingData takes a null destination to skip the data.
    void WriteStreamingData(const void* data, uint32_t size, int32_t alignment, int32_t chunkSize);
    void ReadStreamingData(void* destination, uint32_t size, int32_t alignment, int32_t chunkSize);

    int32_t GetChunkLimit() const { return m_Size / 2; }
    // Bytes recorded in growable mode, else the buffer size.
    int32_t GetDataSize() const;
    char* GetBuffer() const { return m_Buffer; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetMode() const { return m_Mode; }

    int32_t GetWriterOffset() const { return m_Writer.offset; }
    int32_t GetWriterLimit() const { return m_Writer.limit; }
    int32_t GetWriterWrapBase() const { return m_Writer.wrapBase; }
    int32_t GetReaderOffset() const { return m_Reader.offset; }
    int32_t GetReaderLimit() const { return m_Reader.limit; }
    int32_t GetReaderWrapBase() const { return m_Reader.wrapBase; }
    // Seconds each side has slept waiting for the other since its last reset;
    // each side resets its own.
    double GetReaderWaitTime() const { return m_Reader.waitTime; }
    double GetWriterWaitTime() const { return m_Writer.waitTime; }
    void ResetReaderWaitTime() { m_Reader.waitTime = 0; }
    void ResetWriterWaitTime() { m_Writer.waitTime = 0; }

    void SetReaderWaitCallback(WaitCallback callback) { m_Reader.waitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_Writer.waitCallback = callback; }
    void SetReaderIdleCallback(IdleCallback callback) { m_ReaderIdleCallback = callback; }
    void SetSpinCount(int32_t count) { m_SpinCount = count; }

private:
    // Each side's private state on its own cache line, away from the other side's.
    struct alignas(64) Cursor
    {
        int32_t offset = 0;
        int32_t limit = 0;
        int32_t wrapBase = 0;
        int32_t lastSeenPosition = 0; // the other side's published position this side last read
        double waitTime = 0;
        WaitCallback waitCallback = nullptr;
    };

    void ClearPositions();
    void WrapIfNeeded(Cursor& cursor, int32_t& start, int32_t& end) const;
    void UpdateWriterLimit();
    void UpdateReaderLimit();
    void GrowFor(int32_t start, int32_t end);
    // Sleeps on this side's semaphore unless the other side has moved meanwhile.
    void Sleep(Cursor& cursor, std::atomic<int32_t>& waiting, std::atomic<int32_t>& otherWaiting,
               const std::atomic<int32_t>& otherPosition, Semaphore* wake, Semaphore* otherWake);
    bool ReservePadded(Cursor& cursor, bool writer, int32_t length, int32_t alignment, int32_t& start);

    int32_t m_Mode = kModeReadOnly;
    char* m_Buffer = nullptr;
    int32_t m_Size = 0;
    int32_t m_GrowthStep = kDefaultGrowthStep;
    int32_t m_SpinCount = kDefaultSpinCount;
    Semaphore* m_WriterWake = nullptr;
    Semaphore* m_ReaderWake = nullptr;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    IdleCallback m_ReaderIdleCallback = nullptr;

    alignas(64) std::atomic<int32_t> m_PublishedRead{0};
    alignas(64) std::atomic<int32_t> m_PublishedWrite{0};
    Cursor m_Reader;
    Cursor m_Writer;
};
