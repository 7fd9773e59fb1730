#include "Runtime/Meshes/GenericDynamicVBO.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <algorithm>

namespace dynamicvbo_detail
{
std::atomic<uint32_t> g_FrameCounter{0};
std::atomic<uint32_t> g_ChunkCounter{0};

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return std::max(power, value);
}

uint32_t RoundUpToMultiple(uint32_t value, uint32_t step)
{
    return step == 0 ? value : (value + step - 1) / step * step;
}

bool DrawsQuadsAsTriangles(int32_t topology)
{
    return topology == kPrimitiveQuads && !GetGraphicsCapabilities().hasNativeQuads;
}
} // namespace dynamicvbo_detail

using namespace dynamicvbo_detail;

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                                     uint32_t minimumIndexBufferSize, bool offThread)
    : m_Device(device), m_UsageMode(usageMode), m_OffThread(offThread),
      m_MinimumVertexBufferSize(minimumVertexBufferSize), m_MinimumIndexBufferSize(minimumIndexBufferSize)
{
    m_VertexPool.reserve(8);
    m_IndexPool.reserve(8);
    for (dynamic_array<DynamicVBOChunkRecord>& list : m_Lists)
        list.reserve(64);
    m_DrawRanges.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexPool)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexPool)
        m_Device.DeleteBuffer(buffer);
}

// ---- Frames and handles ----
void GenericDynamicVBO::BeginFrame()
{
    g_ChunkCounter.store(0);
    g_FrameCounter.fetch_add(1);
}

uint32_t GenericDynamicVBO::GetFrameCounter()
{
    return g_FrameCounter.load();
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
        number = g_ChunkCounter.fetch_add(1);
        chunk.frameTag = g_FrameCounter.load() & 0x7FFFFFFFu;
    }
    chunk.id = number + 1;
}

bool GenericDynamicVBO::IsChunkHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    if (!chunk.IsValid())
        return false;
    return m_OffThread || (chunk.frameTag & kOffThreadTag) != 0 || chunk.frameTag == (g_FrameCounter.load() & 0x7FFFFFFFu);
}

dynamic_array<DynamicVBOChunkRecord>& GenericDynamicVBO::ListFor(uint32_t tag)
{
    if (tag & kOffThreadTag)
        return m_Lists[2];
    return m_Lists[tag & 1];
}

DynamicVBOChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create)
{
    if (!chunk.IsValid())
        return nullptr;
    dynamic_array<DynamicVBOChunkRecord>& list = ListFor(chunk.frameTag);
    const size_t number = chunk.id - 1;
    if (list.size() <= number)
    {
        if (!create)
            return nullptr;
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
    }
    return &list[number];
}

// ---- Chunks ----
bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                 DynamicVBOChunkHandle* chunk, void** vertices, void** indices)
{
    const bool stale = !m_OffThread && (chunk->frameTag & kOffThreadTag) == 0 &&
                       (chunk->frameTag & 0x7FFFFFFFu) != (g_FrameCounter.load() & 0x7FFFFFFFu);
    if (!chunk->IsValid() || stale)
        NewChunkHandle(*chunk);
    DynamicVBOChunkRecord& record = *GetChunkRecord(*chunk, true);
    record = DynamicVBOChunkRecord{indexCount != 0, stride, vertexCount, indexCount, topology};
    chunk->stride = stride;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    chunk->topology = topology;

    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    uint32_t indexBytes = 2 * indexCount;
    bool ok = true;
    if (DrawsQuadsAsTriangles(topology))
    {
        m_QuadScratch.resize_uninitialized(indexCount);
        indexPointer = indexCount != 0 ? m_QuadScratch.data() : nullptr;
        indexBytes = 0;
    }
    const uint32_t vertexBytes = stride * vertexCount;
    if (vertexBytes != 0 && ok)
    {
        vertexPointer = MapStorage(vertexBytes, record, false);
        ok = vertexPointer != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        indexPointer = MapStorage(indexBytes, record, true);
        ok = indexPointer != nullptr;
    }
    if (!ok)
    {
        UnmapChunkStorage(&record, 0, 0);
        vertexPointer = indexPointer = nullptr;
    }
    *vertices = vertexPointer;
    if (indices != nullptr)
        *indices = indexPointer;
    m_LastChunkOK = ok;
    return ok;
}

uint32_t GenericDynamicVBO::ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const
{
    const size_t size = buffer->GetSize();
    if (m_UsageMode == 1 || m_UsageMode == 4)
        return size == bytes ? 0 : bytes;
    return size >= bytes ? 0 : NextPowerOfTwo(bytes);
}

void* GenericDynamicVBO::MapStorage(uint32_t bytes, DynamicVBOChunkRecord& record, bool indices)
{
    dynamic_array<GfxBuffer*>& pool = indices ? m_IndexPool : m_VertexPool;
    uint32_t& offset = indices ? m_IndexWriteOffset : m_VertexWriteOffset;
    int64_t& current = indices ? m_CurrentIndexBuffer : m_CurrentVertexBuffer;
    const uint32_t minimum = indices ? m_MinimumIndexBufferSize : m_MinimumVertexBufferSize;
    int64_t i = current;
    if (m_UsageMode != 2)
    {
        i += 1;
        offset = 0;
    }
    else if (i == -1)
    {
        i = 0;
    }
    else
    {
        offset = RoundUpToMultiple(offset, record.stride);
        if (indices)
            offset = RoundUpToMultiple(offset, 2);
        // A chunk must end strictly before the end of its buffer.
        if (size_t(i) < pool.size() && uint64_t(offset) + bytes >= pool[size_t(i)]->GetSize())
        {
            i += 1;
            offset = 0;
        }
    }
    if (size_t(i) >= pool.size())
    {
        GfxBuffer* created = indices ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer();
        if (created == nullptr)
            return nullptr;
        pool.push_back(created);
    }
    current = i;
    GfxBuffer* buffer = pool[size_t(i)];
    const uint32_t wanted = std::max(bytes, minimum);
    const uint32_t newSize = ComputeBufferSize(buffer, wanted);
    if (newSize != 0)
        m_Device.UpdateBuffer(buffer, m_UsageMode, 1, newSize, nullptr, 0);
    if (buffer->GetSize() < wanted)
        return nullptr;
    (indices ? record.indexBuffer : record.vertexBuffer) = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, bytes);
}

void GenericDynamicVBO::UnmapChunkStorage(DynamicVBOChunkRecord* record, uint32_t vertexCount, uint32_t indexCount)
{
    if (record == nullptr)
        return;
    record->vertexByteOffset = m_VertexWriteOffset;
    m_VertexWriteOffset += record->stride * vertexCount;
    record->indexByteOffset = m_IndexWriteOffset;
    m_IndexWriteOffset += 2 * indexCount;
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, size_t(record->stride) * vertexCount);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, size_t(indexCount) * 2);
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
    auto* out = static_cast<uint16_t*>(MapStorage(quads * 12, record, true));
    if (out == nullptr)
    {
        record.indexCount = 0;
        return;
    }
    for (uint32_t q = 0; q < quads; ++q)
    {
        uint16_t corner[4];
        for (uint32_t c = 0; c < 4; ++c)
            corner[c] = hadIndices ? m_QuadScratch[q * 4 + c] : uint16_t(q * 4 + c);
        const uint16_t triangles[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        std::copy(triangles, triangles + 6, out + q * 6);
    }
}

// ---- Drawing ----
void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration)
{
    DrawChunk(chunk, channels, channelMask, declaration, nullptr, 0);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* ranges,
                                  uint32_t rangeCount)
{
    if (!IsChunkHandleValid(chunk))
        return;
    const DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;
    const ChunkDrawRange whole{record->stride, 0, record->vertexCount, 0, record->indexCount};
    if (ranges == nullptr || rangeCount == 0)
    {
        ranges = &whole;
        rangeCount = 1;
    }
    const uint32_t stride = std::max(ranges[0].stride, 1u);
    // One range, the common case, needs no list.
    DrawBuffersRange single;
    DrawBuffersRange* deviceRanges = &single;
    if (rangeCount > 1)
    {
        m_DrawRanges.resize_uninitialized(rangeCount);
        deviceRanges = m_DrawRanges.data();
    }
    uint32_t highestVertex = 0;
    for (uint32_t r = 0; r < rangeCount; ++r)
    {
        DrawBuffersRange& range = deviceRanges[r];
        range = DrawBuffersRange();
        range.topology = record->topology;
        range.vertexCount = ranges[r].vertexCount;
        const uint32_t vertex = (stride - 1 + record->vertexByteOffset + ranges[r].vertexByteOffset) / stride;
        if (record->hasIndices)
        {
            range.firstIndexByte = ranges[r].indexByteOffset + record->indexByteOffset;
            range.indexCount = ranges[r].indexCount;
            range.baseVertex = vertex;
        }
        else
        {
            range.firstVertex = vertex;
        }
        highestVertex = std::max(highestVertex, range.baseVertex + range.firstVertex + range.vertexCount);
    }
    MeshBufferSet streams;
    streams.AddStream(record->vertexBuffer, stride);
    if ((channels.sourceMask & ~channelMask) != 0)
        AddDefaultChannelStreams(m_Device, streams, highestVertex, channels.sourceMask, channelMask);
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, streams.streams,
                         int32_t(streams.streamCount), deviceRanges, int32_t(rangeCount), declaration, channels);
}

void GenericDynamicVBO::EndFrame(uint32_t frameIndex)
{
    m_OffThreadChunkCounter = 0;
    m_Lists[frameIndex & 1].clear();
    m_Lists[2].clear();
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = 0;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = 0;
    m_VertexWriteOffset = 0;
    m_IndexWriteOffset = 0;
}

DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes)
{
    return NewWithLabel<GenericDynamicVBO>(kMemGfxDevice, device, usageMode, vertexBytes, indexBytes);
}
