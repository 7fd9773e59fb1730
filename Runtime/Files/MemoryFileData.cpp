/*
 * Stores file content in memory in three layouts: one flat buffer, a table of fixed-size blocks
 * that may have holes, and a queue of chunks filled at the end and released from the front. In the
 * first two, LockData keeps m_Mutex held until UnlockData, so the calls must be paired even when
 * the pointer is null. The queue offers no flat view; its writer can instead wait until a reader
 * releases space.
 */
#include "Runtime/Files/MemoryFileData.h"

#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cstring>

namespace
{
// position + size, or the largest value when that would wrap.
uint64_t EndOf(uint64_t position, uint64_t size)
{
    return size > UINT64_MAX - position ? UINT64_MAX : position + size;
}
} // namespace

// ---- SingleBlockMemoryFileData ----

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* data, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Bytes(static_cast<uint8_t*>(data)), m_Size(size), m_Capacity(size),
      m_Owned(takeOwnership)
{
}

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, uint64_t capacity)
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // A capacity of 0 returns at once, since the object already counts as the owner, and leaves
    // m_Bytes null until something grows it.
    GrowCapacity(capacity);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        ROVED_FREE(m_Label, m_Bytes);
}

// Moves the content into a buffer that this object owns. A view of the caller's memory becomes an
// owned copy here, so later writes no longer reach the caller's buffer. Write and SetSize call it
// with the mutex held.
void SingleBlockMemoryFileData::GrowCapacity(uint64_t capacity)
{
    if (capacity <= m_Capacity && m_Owned)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(ROVED_MALLOC(m_Label, std::max<uint64_t>(capacity, 1)));
    if (m_Bytes != nullptr)
        memcpy(bytes, m_Bytes, m_Size);
    // Fresh room reads as zeros, never as stale heap bytes.
    memset(bytes + m_Size, 0, capacity - m_Size);
    if (m_Owned && m_Bytes != nullptr)
        ROVED_FREE(m_Label, m_Bytes);
    m_Bytes = bytes;
    m_Capacity = capacity;
    m_Owned = true;
}

bool SingleBlockMemoryFileData::LockData(void** pointer)
{
    m_Mutex.Lock();
    *pointer = m_Size == 0 ? nullptr : m_Bytes;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    uint64_t count = std::min(size, m_Size - position);
    memcpy(destination, m_Bytes + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexLock lock(m_Mutex);
    uint64_t count = size;
    if (!m_Owned)
    {
        // A view of the caller's memory is never written past its end.
        if (position >= m_Capacity)
            return 0;
        // A view of 100 bytes takes only 10 of 30 bytes written at 90, and the smaller count tells
        // the caller.
        count = std::min(count, m_Capacity - position);
    }
    uint64_t end = EndOf(position, count);
    if (end == UINT64_MAX)
        return 0;
    // Doubling keeps a run of small appends from copying the content each time: at capacity 100,
    // an end of 120 grows the buffer to 200.
    if (end > m_Capacity)
        GrowCapacity(std::max(end, 2 * m_Capacity));
    memcpy(m_Bytes + position, source, count);
    m_Size = std::max(m_Size, end);
    return count;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    MutexLock lock(m_Mutex);
    if (size > m_Capacity)
        GrowCapacity(size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    MutexLock lock(m_Mutex);
    return m_Size;
}

// ---- MultiBlocksMemoryFileData ----

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(std::max<uint64_t>(blockSize, 1)), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
    {
        if (block != nullptr)
            ROVED_FREE(m_Label, block);
    }
}

// Gives a flat view of the content. Up to one block the pointer is the block itself, so changes
// through it stay; beyond that it is a temporary copy, which UnlockData frees without writing
// changes back.
bool MultiBlocksMemoryFileData::LockData(void** pointer)
{
    m_Mutex.Lock();
    if (m_Size == 0)
    {
        *pointer = nullptr;
        return true;
    }
    if (m_Size <= m_BlockSize)
    {
        if (m_Blocks[0] == nullptr)
        {
            m_Blocks[0] = static_cast<uint8_t*>(ROVED_MALLOC(m_Label, m_BlockSize));
            memset(m_Blocks[0], 0, m_BlockSize);
        }
        *pointer = m_Blocks[0];
        return true;
    }
    void* whole = ROVED_MALLOC(m_Label, m_Size);
    // Read takes m_Mutex again on this thread, so the mutex has to allow nested locking.
    Read(0, m_Size, whole);
    *pointer = whole;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* pointer)
{
    if (pointer != nullptr && (m_Blocks.empty() || pointer != m_Blocks[0]))
        ROVED_FREE(m_Label, pointer);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    uint64_t count = std::min(size, m_Size - position);
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < count)
    {
        uint64_t at = position + copied;
        uint64_t index = at / m_BlockSize;
        uint64_t offset = at % m_BlockSize;
        uint64_t piece = std::min(count - copied, m_BlockSize - offset);
        // A slot that is null or beyond the table is a hole, left by SetSize or by a write further
        // on, and reads as zeros.
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
        if (block != nullptr)
            memcpy(output + copied, block + offset, piece);
        else
            memset(output + copied, 0, piece);
        copied += piece;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexLock lock(m_Mutex);
    uint64_t end = EndOf(position, size);
    if (end == UINT64_MAX)
        return 0;
    // With blocks of 100, 100 bytes at 250 end at 350 and need 4 slots; the loop below puts 50
    // bytes in block 2 and 50 in block 3. An end exactly on a block boundary adds a slot that
    // stays null until used.
    uint64_t slots = end / m_BlockSize + 1;
    if (slots > m_Blocks.size())
    {
        if (slots > m_Blocks.capacity())
            m_Blocks.reserve(std::max<uint64_t>(slots, 2 * m_Blocks.capacity()));
        m_Blocks.resize(slots, nullptr);
    }
    const uint8_t* input = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t at = position + written;
        uint64_t index = at / m_BlockSize;
        uint64_t offset = at % m_BlockSize;
        uint64_t piece = std::min(size - written, m_BlockSize - offset);
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(ROVED_MALLOC(m_Label, m_BlockSize));
            memset(m_Blocks[index], 0, m_BlockSize);
        }
        memcpy(m_Blocks[index] + offset, input + written, piece);
        written += piece;
    }
    m_Size = std::max(m_Size, end);
    return size;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    MutexLock lock(m_Mutex);
    // Rounds up: with blocks of 100, a cut to 250 keeps 3 blocks, and bytes 50 to 99 of the third
    // are cleared below. Growing only records the new size; Read supplies the zeros.
    uint64_t kept = (size + m_BlockSize - 1) / m_BlockSize;
    for (uint64_t i = kept; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            ROVED_FREE(m_Label, m_Blocks[i]);
        m_Blocks[i] = nullptr;
    }
    // Bytes cut off inside the last kept block must not come back if the file grows
    // again: a grown range reads as zeros.
    if (size < m_Size && size % m_BlockSize != 0 && kept - 1 < m_Blocks.size() && m_Blocks[kept - 1] != nullptr)
    {
        uint64_t offset = size % m_BlockSize;
        memset(m_Blocks[kept - 1] + offset, 0, m_BlockSize - offset);
    }
    if (kept < m_Blocks.size())
        m_Blocks.resize(kept);
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    MutexLock lock(m_Mutex);
    return m_Size;
}

// ---- RingBufferMemoryFileData ----

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label, uint64_t chunkSize)
    : MemoryFileData(label), m_Base(0), m_Chunks(label), m_Spare(label), m_Held(0),
      m_ChunkSize(std::max<uint64_t>(chunkSize, 1)), m_HeldLimit(kWaitAboveChunks * m_ChunkSize), m_Closed(false),
      m_NonBlocking(true), m_Space(NewWithLabel<Semaphore>(label))
{
    m_Chunks.reserve(8);
    m_Spare.reserve(8);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    {
        MutexLock lock(m_Mutex);
        m_Closed = true;
        m_NonBlocking = true;
    }
    m_Space->Signal();
    for (uint8_t* chunk : m_Chunks)
        ROVED_FREE(m_Label, chunk);
    for (uint8_t* chunk : m_Spare)
        ROVED_FREE(m_Label, chunk);
    DeleteWithLabel(m_Space, m_Label);
}

bool RingBufferMemoryFileData::LockData(void** pointer)
{
    *pointer = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void*) {}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < size)
    {
        // The lock is taken anew for each piece, so chunks may be released between pieces; the
        // read then ends early with the bytes copied so far. A position already released gives 0.
        MutexLock lock(m_Mutex);
        uint64_t at = position + copied;
        if (at < m_Base)
            break;
        uint64_t held = m_Base + m_Held;
        uint64_t index = (at - m_Base) / m_ChunkSize;
        if (index >= m_Chunks.size() || at >= held)
            break;
        uint64_t offset = (at - m_Base) % m_ChunkSize;
        uint64_t piece = std::min({size - copied, m_ChunkSize - offset, held - at});
        if (piece == 0)
            break;
        memcpy(output + copied, m_Chunks[index] + offset, piece);
        copied += piece;
    }
    return copied;
}

// Finds the place for a stream position, adding chunks until it exists. The caller fills it after
// the mutex is dropped; null means the position was already released.
uint8_t* RingBufferMemoryFileData::DestinationFor(uint64_t position)
{
    m_Mutex.Lock();
    if (!m_NonBlocking && m_Held > m_HeldLimit)
    {
        m_WriterWaiting.store(true, std::memory_order_release);
        // The mutex has to be free during the wait, because ReleaseBefore needs it to make room.
        // The held amount is not tested again afterwards, so the limit is a threshold, not a hard
        // cap.
        m_Mutex.Unlock();
        if (!m_NonBlocking)
            m_Space->Wait();
        m_WriterWaiting.store(false, std::memory_order_release);
        m_Mutex.Lock();
    }
    if (position < m_Base)
    {
        m_Mutex.Unlock();
        return nullptr;
    }
    uint64_t index = (position - m_Base) / m_ChunkSize;
    while (index >= m_Chunks.size())
    {
        uint8_t* chunk;
        if (!m_Spare.empty())
        {
            chunk = m_Spare.back();
            m_Spare.pop_back();
        }
        else
        {
            chunk = static_cast<uint8_t*>(ROVED_MALLOC(m_Label, m_ChunkSize));
        }
        m_Chunks.push_back(chunk);
    }
    uint8_t* destination = m_Chunks[index] + (position - m_Base) % m_ChunkSize;
    m_Mutex.Unlock();
    return destination;
}

// Appends at the end and ignores the position passed in. The end is read and m_Held is raised
// under separate locks, so only one thread may write at a time.
uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* source)
{
    const uint8_t* input = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t position;
        {
            MutexLock lock(m_Mutex);
            position = m_Base + m_Held;
        }
        uint8_t* destination = DestinationFor(position);
        if (destination == nullptr)
            break;
        // m_Base moves by whole chunks from 0, so position % m_ChunkSize is also the offset inside
        // the chunk: with chunks of 100, position 250 leaves room for 50.
        uint64_t piece = std::min(size - written, m_ChunkSize - position % m_ChunkSize);
        memcpy(destination, input + written, piece);
        written += piece;
        MutexLock lock(m_Mutex);
        // Raised only after the copy, so Read cannot hand out the bytes before they are in place.
        m_Held += piece;
    }
    return written;
}

void RingBufferMemoryFileData::SetSize(uint64_t) {}

uint64_t RingBufferMemoryFileData::GetSize()
{
    MutexLock lock(m_Mutex);
    // Counts all bytes ever appended: a release moves bytes from m_Held to m_Base and leaves the
    // sum the same.
    return m_Base + m_Held;
}

void RingBufferMemoryFileData::ReleaseBefore(uint64_t position)
{
    bool released = false;
    {
        MutexLock lock(m_Mutex);
        // With chunks of 100, 350 bytes held and a position of 200, only the first chunk goes,
        // giving a base of 100 and 250 held; the chunk ending exactly at 200 stays. The test on
        // m_Held keeps a partly filled chunk in place.
        while (!m_Chunks.empty() && m_Base + m_ChunkSize < position && m_Held >= m_ChunkSize)
        {
            m_Spare.push_back(m_Chunks.front());
            m_Chunks.erase(m_Chunks.begin());
            m_Base += m_ChunkSize;
            m_Held -= m_ChunkSize;
            released = true;
        }
    }
    if (released && !m_NonBlocking)
        m_Space->Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (blocking)
    {
        MutexLock lock(m_Mutex);
        m_Space->Reset();
        if (!m_Closed)
            m_NonBlocking = false;
    }
    else
    {
        m_NonBlocking = true;
        // ReleaseBefore does not signal in non-blocking mode, so a writer already waiting has to
        // be woken here.
        m_Space->Signal();
    }
}

void RingBufferMemoryFileData::SetHeldLimit(uint64_t bytes)
{
    MutexLock lock(m_Mutex);
    // The limit never drops below kWaitAboveChunks chunks, however small the request.
    m_HeldLimit = std::max(bytes, kWaitAboveChunks * m_ChunkSize);
}
