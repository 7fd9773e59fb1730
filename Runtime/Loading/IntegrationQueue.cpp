/*
 * Passes records between two threads by publishing byte positions instead of taking a lock. Push
 * copies a record and then releases the write position; Peek acquires it, so the bytes are
 * complete when it hands out a pointer to them. Pop releases the read position, which lets Push
 * reuse the space. Once Push has linked a next chunk it no longer touches the old one, so Peek can
 * free it after draining it.
 */
#include "Runtime/Loading/IntegrationQueue.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <bit>
#include <cstring>

IntegrationQueue::IntegrationQueue(int32_t recordSize, int32_t firstChunkSize, MemoryLabel label, int32_t byteLimit)
    : m_RecordSize(recordSize), m_FirstChunkSize(int32_t(std::bit_ceil(uint32_t(firstChunkSize)))),
      m_ByteLimit(byteLimit), m_Label(label)
{
}

IntegrationQueue::~IntegrationQueue()
{
    FreeChunks();
}

IntegrationQueue::Chunk* IntegrationQueue::NewChunk(int64_t size)
{
    Chunk* chunk = NewWithLabel<Chunk>(m_Label);
    chunk->data = static_cast<char*>(ROVED_MALLOC(m_Label, uint64_t(size)));
    chunk->size = size;
    m_Capacity.fetch_add(size, std::memory_order_acq_rel);
    return chunk;
}

void IntegrationQueue::FreeChunk(Chunk* chunk)
{
    m_Capacity.fetch_sub(chunk->size, std::memory_order_acq_rel);
    ROVED_FREE(m_Label, chunk->data);
    DeleteWithLabel(chunk, m_Label);
}

bool IntegrationQueue::Push(const void* record)
{
    if (m_Tail == nullptr)
    {
        m_Tail = NewChunk(m_FirstChunkSize);
        m_Head.store(m_Tail, std::memory_order_release);
    }
    Chunk* chunk = m_Tail;
    int64_t write = chunk->writePosition.load(std::memory_order_relaxed);
    const int64_t read = chunk->readPosition.load(std::memory_order_acquire);
    const int64_t offset = write & (chunk->size - 1);
    // With 24-byte records in a 32768-byte chunk, 1365 records end at offset 32760. The 8 bytes
    // left are too few, so they become padding and the record goes to offset 0, provided the
    // consumer has already released the first 24 bytes.
    const int64_t padding = chunk->size - offset < m_RecordSize ? chunk->size - offset : 0;
    if (write + padding + m_RecordSize - read > chunk->size)
    {
        // The tail is full: the next chunk is as large as everything held.
        const int64_t capacity = m_Capacity.load(std::memory_order_relaxed);
        if (m_ByteLimit != -1 && capacity >= m_ByteLimit)
            return false;
        // Offsets are found by masking, so the size must be a power of two, and the capacity need
        // not be: with chunks of 4096 and 8192 held, 12288 is rounded up to 16384.
        Chunk* next = NewChunk(int64_t(std::bit_ceil(uint64_t(capacity))));
        chunk->next.store(next, std::memory_order_release);
        m_Tail = next;
        chunk = next;
        write = 0;
    }
    else
    {
        write += padding;
    }
    std::memcpy(chunk->data + (write & (chunk->size - 1)), record, size_t(m_RecordSize));
    // Counted before it is published: a reader may see the queue non-empty a moment
    // before the record, never empty while a record is there.
    m_QueuedBytes.fetch_add(m_RecordSize, std::memory_order_acq_rel);
    chunk->writePosition.store(write + m_RecordSize, std::memory_order_release);
    return true;
}

const void* IntegrationQueue::Peek()
{
    Chunk* chunk = m_Head.load(std::memory_order_acquire);
    while (chunk != nullptr)
    {
        // The link is read before the positions: once a next chunk exists the
        // producer never writes this one again, so an empty chunk is finished.
        Chunk* next = chunk->next.load(std::memory_order_acquire);
        int64_t read = chunk->readPosition.load(std::memory_order_relaxed);
        const int64_t write = chunk->writePosition.load(std::memory_order_acquire);
        if (read < write)
        {
            const int64_t offset = read & (chunk->size - 1);
            if (chunk->size - offset >= m_RecordSize)
                return chunk->data + offset;
            // The producer steps over padding and record in a single store, so a record is sure to
            // follow at offset 0.
            read += chunk->size - offset; // padding
            chunk->readPosition.store(read, std::memory_order_release);
            continue;
        }
        if (next == nullptr)
            return nullptr;
        m_Head.store(next, std::memory_order_release);
        FreeChunk(chunk);
        chunk = next;
    }
    return nullptr;
}

void IntegrationQueue::Pop()
{
    // Only a record Peek returned is consumed, so a chunk holds it.
    Chunk* chunk = m_Head.load(std::memory_order_acquire);
    ROVED_ASSERT(chunk != nullptr);
    // Peek has already moved the read position past any padding, so one record size is enough. The
    // pointer it gave is invalid from here on, as Push may overwrite those bytes.
    chunk->readPosition.store(chunk->readPosition.load(std::memory_order_relaxed) + m_RecordSize,
                              std::memory_order_release);
    m_QueuedBytes.fetch_sub(m_RecordSize, std::memory_order_acq_rel);
}

void IntegrationQueue::FreeChunks()
{
    Chunk* chunk = m_Head.load(std::memory_order_acquire);
    while (chunk != nullptr)
    {
        Chunk* next = chunk->next.load(std::memory_order_acquire);
        FreeChunk(chunk);
        chunk = next;
    }
    m_Head.store(nullptr, std::memory_order_release);
    // A null tail makes the next Push start again with a chunk of the first size.
    m_Tail = nullptr;
    m_QueuedBytes.store(0, std::memory_order_release);
}
