#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Carries fixed-size records from exactly one producer thread (the loading
// thread) to exactly one consumer thread (the main thread) without locks. The
// records live in a chain of chunks, each a ring of bytes: the producer fills the
// tail chunk and, once it is full, links a new one as large as all chunks held so
// far (so capacity doubles); the consumer drains the head chunk and frees it when
// it is empty and a later chunk exists. A record never straddles a chunk's end:
// the rest of the chunk is skipped by both sides.
class IntegrationQueue
{
public:
    // byteLimit -1: unlimited.
    IntegrationQueue(int32_t recordSize, int32_t firstChunkSize, MemoryLabel label, int32_t byteLimit = -1);
    ~IntegrationQueue();
    IntegrationQueue(const IntegrationQueue&) = delete;
    IntegrationQueue& operator=(const IntegrationQueue&) = delete;

    // Producer. False when the byte limit is reached.
    bool Push(const void* record);
    // Consumer: the next complete record, or null; Pop consumes it.
    const void* Peek();
    void Pop();
    bool IsEmpty() const { return m_QueuedBytes.load(std::memory_order_acquire) == 0; }
    // Frees every chunk; neither side may use the queue any more (until pushed again).
    void FreeChunks();

    int32_t GetRecordSize() const { return m_RecordSize; }
    int64_t GetCapacity() const { return m_Capacity.load(std::memory_order_relaxed); }

private:
    struct Chunk
    {
        char* data;
        int64_t size; // a power of two
        std::atomic<int64_t> readPosition{0};
        std::atomic<int64_t> writePosition{0};
        std::atomic<Chunk*> next{nullptr};
    };

    Chunk* NewChunk(int64_t size);
    void FreeChunk(Chunk* chunk);

    int32_t m_RecordSize;
    int32_t m_FirstChunkSize;
    int32_t m_ByteLimit;
    MemoryLabel m_Label;
    std::atomic<int64_t> m_Capacity{0};
    std::atomic<int64_t> m_QueuedBytes{0};
    std::atomic<Chunk*> m_Head{nullptr}; // read side
    Chunk* m_Tail = nullptr;             // write side
};
