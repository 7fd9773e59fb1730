#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>

class Semaphore;

// The content of a file that lives in memory. Reference-counted: created with one
// reference, released with the label it was made with. Every kind serialises its
// operations with its own lock.
class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : m_Label(label) {}

    MemoryLabel GetLabel() const { return m_Label; }

    // One contiguous pointer to the whole content (null when empty); the data stays
    // locked until UnlockData with that pointer. False when the kind has no
    // contiguous view.
    virtual bool LockData(void** pointer) = 0;
    virtual void UnlockData(void* pointer) = 0;
    // Bytes copied; 0 at or past the end.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes written.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

protected:
    MemoryLabel m_Label;
};

// One contiguous buffer, owned, or a view of the caller's memory that is never
// written past its end.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // A view of size bytes at data; with takeOwnership the memory (allocated with
    // the label) is freed with the object.
    SingleBlockMemoryFileData(MemoryLabel label, void* data, uint64_t size, bool takeOwnership);
    // An empty file with that capacity reserved.
    SingleBlockMemoryFileData(MemoryLabel label, uint64_t capacity);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** pointer) override;
    void UnlockData(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    void GrowCapacity(uint64_t capacity);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};

// Fixed-size blocks allocated as they are first written, so a growing file never
// moves its bytes. A block never written reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    bool LockData(void** pointer) override;
    void UnlockData(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};

// A bounded FIFO of fixed-size chunks between one writer thread (a download) and one
// reader thread (a converter). Writes append at the end; the reader frees what it
// has consumed with ReleaseBefore. In blocking mode the writer waits while more than
// the held limit is buffered (seven chunks unless raised); reads never wait.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kWaitAboveChunks = 7;

    RingBufferMemoryFileData(MemoryLabel label, uint64_t chunkSize);
    ~RingBufferMemoryFileData() override;

    bool LockData(void** pointer) override;
    void UnlockData(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    // Frees the chunks that end before the position.
    void ReleaseBefore(uint64_t position);
    // True: from now on the writer waits while the ring is full. False: it never
    // waits again, and a waiting writer is woken.
    void SetBlocking(bool blocking);
    // Raises the bytes the ring may hold before the writer waits (never below seven
    // chunks), for a reader that needs more than that in one piece.
    void SetHeldLimit(uint64_t bytes);
    uint64_t GetChunkSize() const { return m_ChunkSize; }
    // True while the writer waits for the reader to release chunks.
    bool HasWaitingWriter() const { return m_WriterWaiting.load(std::memory_order_acquire); }

private:
    uint8_t* DestinationFor(uint64_t position);

    uint64_t m_Base;
    dynamic_array<uint8_t*> m_Chunks;
    dynamic_array<uint8_t*> m_Spare;
    uint64_t m_Held;
    uint64_t m_ChunkSize;
    uint64_t m_HeldLimit;
    Mutex m_Mutex;
    bool m_Closed;
    std::atomic<bool> m_NonBlocking;
    std::atomic<bool> m_WriterWaiting{false};
    Semaphore* m_Space;
};
