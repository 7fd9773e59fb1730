/*
 * Places each chunk's vertices and indices in pooled device buffers and turns chunk-relative draw
 * ranges into positions in those buffers. A chunk passes through three steps: MapStorage picks a
 * buffer and offset, UnmapChunkStorage stores the place in the chunk's record and advances the
 * pool, and DrawChunkRanges reads the record back. The write offset moves past a chunk at the
 * unmap step, so a chunk has to be unmapped before the next one is mapped in the same pool. The
 * record lists are static and shared between objects, while the buffers belong to the object that
 * created them. EndFrame rewinds both pools without freeing their buffers.
 */
#include "Runtime/Meshes/GenericDynamicVBO.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GfxDevice/DynamicVBOChunkCalls.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <algorithm>
#include <initializer_list>

namespace dynamicvbo_detail
{
// Gives the smallest power of two not below value: 5000 gives 8192, 4096 stays 4096 and 0 gives 1.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // The second condition stops at the highest bit, because one more shift would make power 0 and
    // the loop would not end.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    // For a value above 0x80000000 no larger power fits in 32 bits, so the value itself is
    // returned.
    return std::max(power, value);
}

} // namespace dynamicvbo_detail

using namespace dynamicvbo_detail;

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                                     uint32_t minimumIndexBufferSize, bool offThread)
    : DynamicVBO(offThread), m_Device(device), m_UsageMode(usageMode)
{
    // The minimum is a floor for buffers, not for chunks: a small chunk still gets a buffer of at
    // least this many bytes, which later chunks can share in mode 2.
    m_Vertices.minimumSize = minimumVertexBufferSize;
    m_Indices.minimumSize = minimumIndexBufferSize;
    m_Indices.indices = true;
    m_Vertices.buffers.reserve(8);
    m_Indices.buffers.reserve(8);
    for (dynamic_array<DynamicVBOChunkRecord>& list : DynamicVBOChunkLists::lists)
        list.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_Vertices.buffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_Indices.buffers)
        m_Device.DeleteBuffer(buffer);
    // The swap hands each list's block to a temporary that frees it at the end of the statement.
    // The lists are static, so their storage would otherwise outlive this object.
    for (dynamic_array<DynamicVBOChunkRecord>& list : DynamicVBOChunkLists::lists)
        dynamic_array<DynamicVBOChunkRecord>(kMemRenderer).swap(list);
}

// ---- Records ----
DynamicVBOChunkRecord* GenericDynamicVBO::AddChunkRecords(dynamic_array<DynamicVBOChunkRecord>& list, size_t number)
{
    // With a capacity of 64, chunk number 64 needs 65 entries, and the new capacity becomes
    // max(65, 128) = 128.
    if (number + 1 > list.capacity())
    {
        // Records grow by doubling, and both frame lists together, so that
        // after the first frame no frame allocates.
        const size_t capacity = std::max(number + 1, list.capacity() * 2);
        DynamicVBOChunkLists::lists[0].reserve(capacity);
        DynamicVBOChunkLists::lists[1].reserve(capacity);
        // This matters for the off-thread list, which is neither of the two frame lists reserved
        // above.
        list.reserve(capacity);
    }
    // Numbers may arrive with gaps: number 10 in a list of 4 entries makes 11, so entries 4 to 9
    // exist before their own chunks ask for them.
    list.resize(number + 1);
    // The pointer leads into the list's storage and holds until the list next has to grow.
    return &list[number];
}

// ---- Storage ----
uint32_t GenericDynamicVBO::ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const
{
    // A result of 0 means that the buffer can stay as it is. Modes 1 and 4 want the exact size, so
    // 5000 bytes in a 4096-byte buffer give 5000. The other modes only grow, to a power of two,
    // here 8192.
    const size_t size = buffer->GetSize();
    if (m_UsageMode == 1 || m_UsageMode == 4)
        return size == bytes ? 0 : bytes;
    return size >= bytes ? 0 : NextPowerOfTwo(bytes);
}

// The common case, a chunk that fits after the last one in the current buffer
// of a packing pool, is settled here; the rest (a first chunk, a full buffer, a
// buffer to grow, the other modes) goes the whole way. Forced inline: with three
// callers the compiler would keep it out of line, a call per chunk.
[[gnu::always_inline]] inline void* GenericDynamicVBO::MapStorage(ChunkPool& pool, uint32_t bytes,
                                                                  DynamicVBOChunkRecord& record)
{
    if (m_UsageMode == 2 && pool.current >= 0 && size_t(pool.current) < pool.buffers.size())
    {
        // A chunk has to start at a multiple of its stride so that its place is a whole vertex
        // number: offset 100 with stride 24 moves to 120, which is vertex 5.
        uint32_t offset = m_StrideDivider.RoundUp(pool.writeOffset, record.stride);
        // An odd stride can leave an odd offset, while the 16-bit indices need an even one.
        if (pool.indices)
            offset = (offset + 1) & ~1u;
        GfxBuffer* buffer = pool.buffers[size_t(pool.current)];
        const size_t size = buffer->GetSize();
        // The sum is taken in 64 bits so that it cannot wrap. A buffer below the pool's minimum
        // size goes the long way too, where it is grown first.
        if (uint64_t(offset) + bytes < size && size >= std::max(bytes, pool.minimumSize))
        {
            // Only the aligned start is stored here. UnmapChunkStorage adds the bytes used, once
            // the final counts are known.
            pool.writeOffset = offset;
            (pool.indices ? record.indexBuffer : record.vertexBuffer) = buffer;
            return m_Device.BeginBufferWrite(buffer, offset, bytes);
        }
    }
    return MapStorageInNewPlace(pool, bytes, record);
}

// Chooses the buffer index first, then creates or resizes that buffer, and fills in the record
// last. A null return therefore leaves the record's buffer pointer as it was.
void* GenericDynamicVBO::MapStorageInNewPlace(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record)
{
    int64_t i = pool.current;
    if (m_UsageMode != 2)
    {
        // Every chunk gets a pool buffer of its own.
        i += 1;
        pool.writeOffset = 0;
    }
    else if (i == -1)
    {
        i = 0;
    }
    else
    {
        uint32_t offset = m_StrideDivider.RoundUp(pool.writeOffset, record.stride);
        if (pool.indices)
            offset = (offset + 1) & ~1u;
        // A chunk must end strictly before the end of its buffer.
        if (size_t(i) < pool.buffers.size() && uint64_t(offset) + bytes >= pool.buffers[size_t(i)]->GetSize())
        {
            // For example, 1024 bytes at offset 3072 of a 4096-byte buffer end exactly at its end,
            // so the chunk moves to the start of the next buffer.
            i += 1;
            offset = 0;
        }
        pool.writeOffset = offset;
    }
    // The index is at most one past the last buffer, so a single new buffer is enough.
    if (size_t(i) >= pool.buffers.size())
    {
        // On failure pool.current has not moved yet, so a later chunk tries this place again.
        GfxBuffer* created = pool.indices ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer();
        if (created == nullptr)
            return nullptr;
        pool.buffers.push_back(created);
    }
    pool.current = i;
    // In the exact-size modes this is the size the buffer gets, so a chunk below the minimum still
    // receives the minimum.
    const uint32_t wanted = std::max(bytes, pool.minimumSize);
    const bool sized = pool.indices ? EnsureIndexBufferSize(size_t(i), wanted) : EnsureVertexBufferSize(size_t(i), wanted);
    if (!sized)
        return nullptr;
    GfxBuffer* buffer = pool.buffers[size_t(i)];
    (pool.indices ? record.indexBuffer : record.vertexBuffer) = buffer;
    return m_Device.BeginBufferWrite(buffer, pool.writeOffset, bytes);
}

bool GenericDynamicVBO::EnsurePoolBufferSize(ChunkPool& pool, size_t index, uint32_t bytes)
{
    GfxBuffer* buffer = pool.buffers[index];
    const uint32_t newSize = ComputeBufferSize(buffer, bytes);
    // Null data gives the buffer its new size without contents, which the caller writes through
    // BeginBufferWrite.
    if (newSize != 0)
        m_Device.UpdateBuffer(buffer, m_UsageMode, 1, newSize, nullptr, 0);
    // The size is read back from the buffer, so a resize that did not take effect is reported as
    // false.
    return buffer->GetSize() >= bytes;
}

// ---- Chunks ----
bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                 DynamicVBOChunkHandle* chunk)
{
    return GetChunkIn(*this, stride, vertexCount, indexCount, topology, chunk);
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    ReleaseChunkIn(*this, chunk, vertexCount, indexCount);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* ranges,
                                  uint32_t rangeCount)
{
    DrawChunkIn(*this, chunk, channels, channelMask, declaration, ranges, rangeCount);
}

// ---- Storage steps ----
// Those given the record are forced inline into the chunk calls above (a call
// apiece per chunk otherwise); the virtual ones look the record up for callers
// from outside.
[[gnu::always_inline]] inline void* GenericDynamicVBO::MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle&,
                                                                        DynamicVBOChunkRecord& record)
{
    return MapStorage(m_Vertices, bytes, record);
}

[[gnu::always_inline]] inline void* GenericDynamicVBO::MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle&,
                                                                       DynamicVBOChunkRecord& record)
{
    return MapStorage(m_Indices, bytes, record);
}

void* GenericDynamicVBO::MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk)
{
    // Passing false for create means that an unknown or invalid chunk yields null here and no
    // empty record appears.
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    return record != nullptr ? MapVertexStorage(bytes, chunk, *record) : nullptr;
}

void* GenericDynamicVBO::MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    return record != nullptr ? MapIndexStorage(bytes, chunk, *record) : nullptr;
}

void GenericDynamicVBO::UnmapChunkStorage(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount,
                                          uint32_t indexCount)
{
    if (DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false))
        UnmapChunkStorage(chunk, *record, vertexCount, indexCount);
}

[[gnu::always_inline]] inline void GenericDynamicVBO::UnmapChunkStorage(const DynamicVBOChunkHandle&,
                                                                        DynamicVBOChunkRecord& record,
                                                                        uint32_t vertexCount, uint32_t indexCount)
{
    // The start has to be stored before the offset advances. The advance uses the counts given
    // here: with stride 24, a chunk mapped for 100 vertices and released with 60 moves the pool by
    // 1440 bytes, not 2400.
    record.vertexByteOffset = m_Vertices.writeOffset;
    m_Vertices.writeOffset += record.stride * vertexCount;
    record.indexByteOffset = m_Indices.writeOffset;
    m_Indices.writeOffset += 2 * indexCount;
    // The pointer is null when no storage was mapped for this kind, as for a chunk without
    // indices, and then there is no write to end.
    if (record.vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record.vertexBuffer, size_t(record.stride) * vertexCount);
    if (record.indexBuffer != nullptr)
        m_Device.EndBufferWrite(record.indexBuffer, size_t(indexCount) * 2);
}

// ---- Drawing ----
// The ranges come with byte offsets inside the chunk; the chunk's place in the
// pool buffers turns them into index bytes and vertex numbers of the buffers.
void GenericDynamicVBO::DrawChunkRanges(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                        uint32_t channelMask, VertexDeclaration* declaration,
                                        DrawBuffersRange* ranges, uint32_t rangeCount, uint32_t stride)
{
    if (const DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false))
        DrawChunkRanges(chunk, *record, channels, channelMask, declaration, ranges, rangeCount, stride);
}

[[gnu::always_inline]] inline void
GenericDynamicVBO::DrawChunkRanges(const DynamicVBOChunkHandle&, const DynamicVBOChunkRecord& record,
                                   const ChannelAssigns& channels, uint32_t channelMask, VertexDeclaration* declaration,
                                   DrawBuffersRange* ranges, uint32_t rangeCount, uint32_t stride)
{
    if (ranges == nullptr || rangeCount == 0)
        return;
    // StrideDivider needs a stride of at least 1.
    stride = std::max(stride, 1u);
    uint32_t highestVertex = 0;
    for (uint32_t r = 0; r < rangeCount; ++r)
    {
        DrawBuffersRange& range = ranges[r];
        if (record.hasIndices)
        {
            range.firstIndexByte += record.indexByteOffset;
            // baseVertex comes in as bytes and leaves as a vertex number, rounded up. With stride
            // 24, a chunk at byte 120 and a base of 48 bytes, (23 + 120 + 48) / 24 gives 7. The
            // caller's array is changed in place, so the same ranges must not be passed twice.
            range.baseVertex = m_StrideDivider.Divide(stride - 1 + record.vertexByteOffset + range.baseVertex, stride);
        }
        else
        {
            range.firstVertex =
                m_StrideDivider.Divide(stride - 1 + record.vertexByteOffset + range.firstVertex, stride);
        }
        // This is one past the last vertex a range can reach, such as 7 + 0 + 4 = 11. The default
        // streams below are requested for that many vertices.
        highestVertex = std::max(highestVertex, range.baseVertex + range.firstVertex + range.vertexCount);
    }
    GfxBuffer* indexBuffer = record.hasIndices ? record.indexBuffer : nullptr;
    const VertexStreamSource chunkStream{record.vertexBuffer, stride};
    // Zero means that the chunk supplies each channel in sourceMask. Otherwise the missing
    // channels need the default streams added further down.
    if ((channels.sourceMask & ~channelMask) == 0)
    {
        // The chunk's own stream is all the draw needs: no stream set to clear.
        m_Device.DrawBuffers(indexBuffer, &chunkStream, 1, ranges, int32_t(rangeCount), declaration, channels);
        return;
    }
    MeshBufferSet streams;
    streams.AddStream(chunkStream.buffer, chunkStream.stride);
    AddDefaultChannelStreams(m_Device, streams, highestVertex, channels.sourceMask, channelMask);
    m_Device.DrawBuffers(indexBuffer, streams.streams, int32_t(streams.streamCount), ranges, int32_t(rangeCount),
                         declaration, channels);
}

void GenericDynamicVBO::EndFrame(uint32_t frameNumber)
{
    s_OffThreadChunkCounter = 0;
    // Only the list with this frame's parity is emptied: frame 6 clears lists[0] and leaves the
    // records in lists[1] for chunks of odd frames.
    DynamicVBOChunkLists::lists[frameNumber & 1].clear();
    DynamicVBOChunkLists::lists[2].clear();
    for (ChunkPool* pool : {&m_Vertices, &m_Indices})
    {
        // A pool that has not held a chunk keeps its -1. The buffers stay in the pool for the next
        // frame.
        if (pool->current != -1)
            pool->current = 0;
        pool->writeOffset = 0;
    }
}

DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes)
{
    // Before a main thread is recorded (tools, tests) every thread counts as it.
    const bool offThread = GetMainThreadID() != ThreadID{} && !CurrentThreadIsMainThread();
    return NewWithLabel<GenericDynamicVBO>(kMemGfxDevice, device, usageMode, vertexBytes, indexBytes, offThread);
}
