#include "Runtime/Meshes/GenericDynamicVBO.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <algorithm>
#include <initializer_list>

namespace dynamicvbo_detail
{
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return std::max(power, value);
}

bool DrawsQuadsAsTriangles(int32_t topology)
{
    return topology == kPrimitiveQuads && !GetGraphicsCapabilities().hasNativeQuads;
}

// Pool buffers and the offsets into them are 32-bit: a chunk whose vertex or index
// bytes (the triangle indices that replace quads among them) would not fit is
// refused rather than given the wrapped, far smaller size.
bool ChunkFitsBuffers(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, bool quadsAsTriangles)
{
    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    const uint64_t quads = uint64_t(indexCount != 0 ? indexCount : vertexCount) / 4;
    const uint64_t indexBytes = quadsAsTriangles ? quads * 12 : uint64_t(indexCount) * 2;
    ROVED_CHECK(vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX, false,
                "A dynamic chunk of %u vertices of %u bytes and %u indices is larger than a buffer can be",
                vertexCount, stride, indexCount);
    return true;
}
} // namespace dynamicvbo_detail

using namespace dynamicvbo_detail;

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                                     uint32_t minimumIndexBufferSize, bool offThread)
    : m_Device(device), m_UsageMode(usageMode), m_OffThread(offThread)
{
    m_Vertices.minimumSize = minimumVertexBufferSize;
    m_Indices.minimumSize = minimumIndexBufferSize;
    m_Indices.indices = true;
    m_Vertices.buffers.reserve(8);
    m_Indices.buffers.reserve(8);
    for (dynamic_array<DynamicVBOChunkRecord>& list : m_Lists)
        list.reserve(64);
    m_DrawRanges.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_Vertices.buffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_Indices.buffers)
        m_Device.DeleteBuffer(buffer);
}

// ---- Frames and handles ----
uint32_t GenericDynamicVBO::AdvanceDynamicGeometryFrame()
{
    s_ChunkCounter.store(0);
    return s_FrameCounter.fetch_add(1);
}

void GenericDynamicVBO::NewChunkHandle(DynamicVBOChunkHandle& chunk)
{
    uint32_t number;
    if (m_OffThread)
    {
        number = m_OffThreadChunkCounter++;
        chunk.frameTag = kOffThreadTag;
    }
    else
    {
        // Numbers are taken from the shared counter a block at a time: one
        // atomic step (a full barrier on most machines) per block, not per chunk.
        const uint32_t frame = s_FrameCounter.load() & 0x7FFFFFFFu;
        if (m_ClaimedNumbers.next == m_ClaimedNumbers.end || m_ClaimedNumbers.frame != frame)
        {
            m_ClaimedNumbers.next = s_ChunkCounter.fetch_add(kClaimedNumberBlock);
            m_ClaimedNumbers.end = m_ClaimedNumbers.next + kClaimedNumberBlock;
            m_ClaimedNumbers.frame = frame;
        }
        number = m_ClaimedNumbers.next++;
        chunk.frameTag = frame;
    }
    chunk.id = number + 1;
}

DynamicVBOChunkRecord* GenericDynamicVBO::AddChunkRecords(dynamic_array<DynamicVBOChunkRecord>& list, size_t number)
{
    if (number + 1 > list.capacity())
    {
        // Records grow by doubling, and both frame lists together, so that
        // after the first frame no frame allocates.
        const size_t capacity = std::max(number + 1, list.capacity() * 2);
        m_Lists[0].reserve(capacity);
        m_Lists[1].reserve(capacity);
        list.reserve(capacity);
    }
    list.resize(number + 1);
    return &list[number];
}

// The handle's record, filled for a chunk being got. Chunk numbers mostly come in
// order, so the record is usually the next one, made in place.
inline DynamicVBOChunkRecord& GenericDynamicVBO::StartChunkRecord(const DynamicVBOChunkHandle& chunk, uint32_t stride,
                                                                  uint32_t vertexCount, uint32_t indexCount,
                                                                  int32_t topology)
{
    dynamic_array<DynamicVBOChunkRecord>& list = ListFor(chunk.frameTag);
    const size_t number = chunk.id - 1;
    if (number == list.size() && number < list.capacity())
        return list.emplace_back(stride, vertexCount, indexCount, topology);
    DynamicVBOChunkRecord& record = *GetChunkRecord(chunk, true);
    record = DynamicVBOChunkRecord(stride, vertexCount, indexCount, topology);
    return record;
}

// ---- Storage ----
uint32_t GenericDynamicVBO::ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const
{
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
        uint32_t offset = m_StrideDivider.RoundUp(pool.writeOffset, record.stride);
        if (pool.indices)
            offset = (offset + 1) & ~1u;
        GfxBuffer* buffer = pool.buffers[size_t(pool.current)];
        const size_t size = buffer->GetSize();
        if (uint64_t(offset) + bytes < size && size >= std::max(bytes, pool.minimumSize))
        {
            pool.writeOffset = offset;
            (pool.indices ? record.indexBuffer : record.vertexBuffer) = buffer;
            return m_Device.BeginBufferWrite(buffer, offset, bytes);
        }
    }
    return MapStorageInNewPlace(pool, bytes, record);
}

void* GenericDynamicVBO::MapStorageInNewPlace(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record)
{
    int64_t i = pool.current;
    if (m_UsageMode != 2)
    {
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
            i += 1;
            offset = 0;
        }
        pool.writeOffset = offset;
    }
    if (size_t(i) >= pool.buffers.size())
    {
        GfxBuffer* created = pool.indices ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer();
        if (created == nullptr)
            return nullptr;
        pool.buffers.push_back(created);
    }
    pool.current = i;
    GfxBuffer* buffer = pool.buffers[size_t(i)];
    const uint32_t wanted = std::max(bytes, pool.minimumSize);
    const uint32_t newSize = ComputeBufferSize(buffer, wanted);
    if (newSize != 0)
        m_Device.UpdateBuffer(buffer, m_UsageMode, 1, newSize, nullptr, 0);
    if (buffer->GetSize() < wanted)
        return nullptr;
    (pool.indices ? record.indexBuffer : record.vertexBuffer) = buffer;
    return m_Device.BeginBufferWrite(buffer, pool.writeOffset, bytes);
}

inline void GenericDynamicVBO::UnmapChunkStorage(DynamicVBOChunkRecord* record, uint32_t vertexCount,
                                                 uint32_t indexCount)
{
    if (record == nullptr)
        return;
    record->vertexByteOffset = m_Vertices.writeOffset;
    m_Vertices.writeOffset += record->stride * vertexCount;
    record->indexByteOffset = m_Indices.writeOffset;
    m_Indices.writeOffset += 2 * indexCount;
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, size_t(record->stride) * vertexCount);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, size_t(indexCount) * 2);
}

// ---- Chunks ----
bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                 DynamicVBOChunkHandle* chunk, void** vertices, void** indices)
{
    const bool stale = !m_OffThread && (chunk->frameTag & kOffThreadTag) == 0 &&
                       (chunk->frameTag & 0x7FFFFFFFu) != (s_FrameCounter.load() & 0x7FFFFFFFu);
    if (!chunk->IsValid() || stale)
        NewChunkHandle(*chunk);
    DynamicVBOChunkRecord& record = StartChunkRecord(*chunk, stride, vertexCount, indexCount, topology);
    chunk->stride = stride;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    chunk->topology = topology;

    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    uint32_t indexBytes = 2 * indexCount;
    bool ok = ChunkFitsBuffers(stride, vertexCount, indexCount, DrawsQuadsAsTriangles(topology));
    if (ok && DrawsQuadsAsTriangles(topology))
    {
        m_QuadScratch.resize_uninitialized(indexCount);
        indexPointer = indexCount != 0 ? m_QuadScratch.data() : nullptr;
        indexBytes = 0;
    }
    const uint32_t vertexBytes = stride * vertexCount;
    if (vertexBytes != 0 && ok)
    {
        vertexPointer = MapVertexStorage(vertexBytes, record);
        ok = vertexPointer != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        indexPointer = MapIndexStorage(indexBytes, record);
        ok = indexPointer != nullptr;
    }
    if (!ok)
    {
        // A chunk that got no storage draws nothing and releases nothing.
        UnmapChunkStorage(&record, 0, 0);
        record.vertexCount = record.indexCount = 0;
        chunk->vertexCount = chunk->indexCount = 0;
        vertexPointer = indexPointer = nullptr;
    }
    *vertices = vertexPointer;
    if (indices != nullptr)
        *indices = indexPointer;
    m_LastChunkOK = ok;
    return ok;
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr || !IsChunkHandleValid(chunk))
        return;
    record->vertexCount = std::min(vertexCount, chunk.vertexCount);
    record->indexCount = std::min(indexCount, chunk.indexCount);
    if (DrawsQuadsAsTriangles(record->topology))
    {
        ConvertQuadChunk(*record);
        m_QuadScratch.clear();
    }
    chunk.vertexCount = record->vertexCount;
    chunk.indexCount = record->indexCount;
    chunk.topology = record->topology;
    UnmapChunkStorage(record, record->vertexCount, record->indexCount);
}

void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quadCount, uint16_t* out)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        uint16_t corner[4];
        for (uint32_t c = 0; c < 4; ++c)
            corner[c] = quadIndices != nullptr ? quadIndices[q * 4 + c] : uint16_t(q * 4 + c);
        const uint16_t triangles[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        std::copy(triangles, triangles + 6, out + q * 6);
    }
}

void GenericDynamicVBO::ConvertQuadChunk(DynamicVBOChunkRecord& record)
{
    const bool hadIndices = record.hasIndices;
    const uint32_t n = hadIndices ? record.indexCount : record.vertexCount;
    const uint32_t quads = n / 4;
    record.topology = kPrimitiveTriangles;
    record.indexCount = quads * 6;
    record.hasIndices = true;
    if (quads == 0)
        return;
    auto* out = static_cast<uint16_t*>(MapIndexStorage(quads * 12, record));
    if (out == nullptr)
    {
        record.indexCount = 0;
        return;
    }
    WriteQuadTriangleIndices(hadIndices ? m_QuadScratch.data() : nullptr, quads, out);
}

// ---- Drawing ----
// Every field is stored once, in place: a range built elsewhere and copied in
// stalls on the copy's reads of the fresh stores.
void GenericDynamicVBO::FillDeviceRange(DrawBuffersRange& out, const DynamicVBOChunkRecord& record,
                                        const ChunkDrawRange& range, uint32_t stride)
{
    const uint32_t vertex =
        m_StrideDivider.Divide(stride - 1 + record.vertexByteOffset + range.vertexByteOffset, stride);
    out.topology = record.topology;
    out.firstIndexByte = record.hasIndices ? range.indexByteOffset + record.indexByteOffset : 0;
    out.indexCount = record.hasIndices ? range.indexCount : 0;
    out.baseVertex = record.hasIndices ? vertex : 0;
    out.firstVertex = record.hasIndices ? 0 : vertex;
    out.vertexCount = range.vertexCount;
    out.instanceCount = 0;
}

inline const DynamicVBOChunkRecord* GenericDynamicVBO::DrawableRecord(const DynamicVBOChunkHandle& chunk)
{
    if (!IsChunkHandleValid(chunk))
        return nullptr;
    const DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return nullptr;
    return record;
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration)
{
    const DynamicVBOChunkRecord* record = DrawableRecord(chunk);
    if (record == nullptr)
        return;
    const uint32_t stride = std::max(record->stride, 1u);
    DrawBuffersRange range;
    FillDeviceRange(range, *record, ChunkDrawRange{record->stride, 0, record->vertexCount, 0, record->indexCount},
                    stride);
    DrawChunkRanges(*record, stride, &range, 1, channels, channelMask, declaration);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* ranges,
                                  uint32_t rangeCount)
{
    if (ranges == nullptr || rangeCount == 0)
    {
        DrawChunk(chunk, channels, channelMask, declaration);
        return;
    }
    const DynamicVBOChunkRecord* record = DrawableRecord(chunk);
    if (record == nullptr)
        return;
    const uint32_t stride = std::max(ranges[0].stride, 1u);
    m_DrawRanges.resize_uninitialized(rangeCount);
    for (uint32_t r = 0; r < rangeCount; ++r)
        FillDeviceRange(m_DrawRanges[r], *record, ranges[r], stride);
    DrawChunkRanges(*record, stride, m_DrawRanges.data(), rangeCount, channels, channelMask, declaration);
}

void GenericDynamicVBO::DrawChunkRanges(const DynamicVBOChunkRecord& record, uint32_t stride,
                                   const DrawBuffersRange* deviceRanges, uint32_t rangeCount,
                                   const ChannelAssigns& channels, uint32_t channelMask, VertexDeclaration* declaration)
{
    GfxBuffer* indexBuffer = record.hasIndices ? record.indexBuffer : nullptr;
    const VertexStreamSource chunkStream{record.vertexBuffer, stride};
    if ((channels.sourceMask & ~channelMask) == 0)
    {
        // The chunk's own stream is all the draw needs: no stream set to clear.
        m_Device.DrawBuffers(indexBuffer, &chunkStream, 1, deviceRanges, int32_t(rangeCount), declaration, channels);
        return;
    }
    uint32_t highestVertex = 0;
    for (uint32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = deviceRanges[r];
        highestVertex = std::max(highestVertex, range.baseVertex + range.firstVertex + range.vertexCount);
    }
    MeshBufferSet streams;
    streams.AddStream(chunkStream.buffer, chunkStream.stride);
    AddDefaultChannelStreams(m_Device, streams, highestVertex, channels.sourceMask, channelMask);
    m_Device.DrawBuffers(indexBuffer, streams.streams, int32_t(streams.streamCount), deviceRanges, int32_t(rangeCount),
                         declaration, channels);
}

void GenericDynamicVBO::EndFrame(uint32_t frameIndex)
{
    m_OffThreadChunkCounter = 0;
    m_Lists[frameIndex & 1].clear();
    m_Lists[2].clear();
    for (ChunkPool* pool : {&m_Vertices, &m_Indices})
    {
        if (pool->current != -1)
            pool->current = 0;
        pool->writeOffset = 0;
    }
}

DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes)
{
    return NewWithLabel<GenericDynamicVBO>(kMemGfxDevice, device, usageMode, vertexBytes, indexBytes);
}
