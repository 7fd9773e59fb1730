/*
 * Hands out texture records from fixed-size chunks, so that most requests need no new memory. Free
 * slots form a list inside each chunk: the first byte of a free slot holds the index of the next.
 * Allocate and Free each remember the chunk they last used and try it first. A chunk is added when
 * all are full and released only with the pool, so a record's address stays fixed while it is in
 * use.
 */
#include "Runtime/GfxDeviceMetal/MetalTextureRecordPool.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <new>

namespace
{
StaticObjectHolder<MetalTextureRecordPool> gTextureRecordPool(kMemGfxDevice, "MetalTextureRecordPool", "GfxDevice",
                                                              StaticObjectCreation::InStaticInitialization);
} // namespace

MetalTextureRecordPool& GetMetalTextureRecordPool()
{
    return *gTextureRecordPool.Get();
}

MetalTextureRecordPool::~MetalTextureRecordPool()
{
    for (Chunk* chunk = m_First; chunk != nullptr;)
    {
        // Read before the chunk is freed, as next lies inside it.
        Chunk* next = chunk->next;
        FreeWithLabel(chunk, kMemGfxDevice);
        chunk = next;
    }
}

MetalTextureRecordPool::Chunk* MetalTextureRecordPool::NewChunk()
{
    auto* chunk = static_cast<Chunk*>(AllocateAligned(sizeof(Chunk), kMemGfxDevice, 16, __FILE__, __LINE__));
    // Links slot 0 to 1, 1 to 2 and so on. The last link lies past the end but is never used as a
    // slot, because freeCount is 0 by then.
    for (uint32_t i = 0; i < kRecordsPerChunk; ++i)
        chunk->records[i][0] = uint8_t(i + 1);
    chunk->next = nullptr;
    chunk->freeHead = 0;
    chunk->freeCount = uint8_t(kRecordsPerChunk);
    if (m_First == nullptr)
        m_First = chunk;
    else
    {
        Chunk* last = m_First;
        while (last->next != nullptr)
            last = last->next;
        last->next = chunk;
    }
    return chunk;
}

MetalTextureRecord* MetalTextureRecordPool::Allocate()
{
    Chunk* chunk = m_LastAllocated != nullptr && m_LastAllocated->freeCount != 0 ? m_LastAllocated : nullptr;
    for (Chunk* candidate = m_First; chunk == nullptr && candidate != nullptr; candidate = candidate->next)
        if (candidate->freeCount != 0)
            chunk = candidate;
    if (chunk == nullptr)
        chunk = NewChunk();
    m_LastAllocated = chunk;
    uint8_t* place = chunk->records[chunk->freeHead];
    // The link has to be read before the constructor below writes over the slot.
    chunk->freeHead = place[0];
    --chunk->freeCount;
    return new (place) MetalTextureRecord();
}

bool MetalTextureRecordPool::Holds(const Chunk& chunk, const MetalTextureRecord* record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    return bytes >= chunk.records[0] && bytes < chunk.records[0] + sizeof(chunk.records);
}

MetalTextureRecordPool::Chunk* MetalTextureRecordPool::OwnerOf(const MetalTextureRecord* record)
{
    if (m_LastFreed != nullptr && Holds(*m_LastFreed, record))
        return m_LastFreed;
    for (Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
        if (Holds(*chunk, record))
            return chunk;
    return nullptr;
}

void MetalTextureRecordPool::Free(MetalTextureRecord* record)
{
    if (record == nullptr)
        return;
    Chunk* chunk = OwnerOf(record);
    ROVED_CHECK_VOID(chunk != nullptr, "A Metal texture record freed into a pool that did not give it out");
    // Must run before the link byte is written, since that byte lies inside the record.
    record->~MetalTextureRecord();
    auto* place = reinterpret_cast<uint8_t*>(record);
    place[0] = chunk->freeHead;
    // Byte distance over record size gives the slot index: if records took 16 bytes, 48 bytes in
    // would be slot 3.
    chunk->freeHead = uint8_t((place - chunk->records[0]) / sizeof(MetalTextureRecord));
    ++chunk->freeCount;
    m_LastFreed = chunk;
}

size_t MetalTextureRecordPool::ChunkCount() const
{
    size_t count = 0;
    for (const Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
        ++count;
    return count;
}

size_t MetalTextureRecordPool::FreeCount() const
{
    size_t count = 0;
    for (const Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
        count += chunk->freeCount;
    return count;
}
