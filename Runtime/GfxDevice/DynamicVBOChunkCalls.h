#pragma once

// The bodies of the DynamicVBO chunk calls over a pool's storage steps. A pool
// class that is final instantiates them with itself, so that its steps are
// called (and inlined) directly; the base instantiates them with DynamicVBO and
// reaches the steps through their virtual slots.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <new>

namespace dynamicvbo_calls
{
inline bool DrawsQuadsAsTriangles(int32_t topology)
{
    return topology == kPrimitiveQuads && !GetGraphicsCapabilities().hasNativeQuads;
}

// Pool buffers and the offsets into them are 32-bit: a chunk whose vertex or index
// bytes (the triangle indices that replace quads among them) would not fit is
// refused rather than given the wrapped, far smaller size.
inline bool ChunkFitsBuffers(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, bool quadsAsTriangles)
{
    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    const uint64_t quads = uint64_t(indexCount != 0 ? indexCount : vertexCount) / 4;
    const uint64_t indexBytes = quadsAsTriangles ? quads * 12 : uint64_t(indexCount) * 2;
    ROVED_CHECK(vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX, false,
                "A dynamic chunk of %u vertices of %u bytes and %u indices is larger than a buffer can be", vertexCount,
                stride, indexCount);
    return true;
}

// Device ranges a draw builds on the stack; more take a temporary block.
constexpr uint32_t kStackDrawRanges = 62;
} // namespace dynamicvbo_calls

template <class Pool>
inline bool DynamicVBO::GetChunkIn(Pool& pool, uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                   int32_t topology, DynamicVBOChunkHandle* chunk)
{
    using namespace dynamicvbo_calls;
    DynamicVBO& base = pool;
    // A handle made this frame keeps its number, and with it its record.
    const bool stale = !base.m_OffThread && (chunk->frameTag & kOffThreadTag) == 0 &&
                       (chunk->frameTag & 0x7FFFFFFFu) != (GetFrameCounter() & 0x7FFFFFFFu);
    if (!chunk->IsValid() || stale)
        NewChunkHandle(base, *chunk);
    chunk->vertices = nullptr;
    chunk->indices = nullptr;
    DynamicVBOChunkRecord* record = pool.GetChunkRecord(*chunk, true);
    if (record == nullptr)
    {
        base.m_LastChunkOK = false;
        return false;
    }
    *record = DynamicVBOChunkRecord{indexCount != 0, stride, vertexCount, indexCount, topology};

    const bool quadsAsTriangles = DrawsQuadsAsTriangles(topology);
    uint32_t indexBytes = 2 * indexCount;
    bool ok = ChunkFitsBuffers(stride, vertexCount, indexCount, quadsAsTriangles);
    if (ok && quadsAsTriangles)
    {
        base.m_QuadScratch.resize_uninitialized(indexCount);
        chunk->indices = indexCount != 0 ? base.m_QuadScratch.data() : nullptr;
        indexBytes = 0;
        ok = indexCount == 0 || chunk->indices != nullptr;
    }
    const uint32_t vertexBytes = stride * vertexCount;
    if (vertexBytes != 0 && ok)
    {
        chunk->vertices = pool.MapVertexStorage(vertexBytes, *chunk, *record);
        ok = chunk->vertices != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        chunk->indices = pool.MapIndexStorage(indexBytes, *chunk, *record);
        ok = chunk->indices != nullptr;
    }
    if (!ok)
    {
        // A chunk that got no storage draws nothing and releases nothing.
        pool.UnmapChunkStorage(*chunk, *record, 0, 0);
        record->vertexCount = record->indexCount = 0;
        chunk->vertices = chunk->indices = nullptr;
    }
    base.m_LastChunkOK = ok;
    return ok;
}

template <class Pool>
void DynamicVBO::ReleaseChunkIn(Pool& pool, DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBO& base = pool;
    // A stale handle's record may be another chunk's by now.
    DynamicVBOChunkRecord* record = IsChunkHandleValid(base, chunk) ? pool.GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr)
        return;
    // No more than was asked for is drawn: the storage ends there.
    record->vertexCount = std::min(vertexCount, record->vertexCount);
    record->indexCount = std::min(indexCount, record->indexCount);
    if (dynamicvbo_calls::DrawsQuadsAsTriangles(record->topology))
    {
        ConvertQuadChunk(pool, chunk, *record);
        // Capacity stays for the next quad chunk: steady drawing allocates nothing.
        base.m_QuadScratch.clear();
    }
    pool.UnmapChunkStorage(chunk, *record, record->vertexCount, record->indexCount);
}

template <class Pool>
void DynamicVBO::ConvertQuadChunk(Pool& pool, DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record)
{
    DynamicVBO& base = pool;
    const bool hadIndices = record.hasIndices;
    const uint32_t n = hadIndices ? record.indexCount : record.vertexCount;
    if (n == 0)
        return;
    const uint32_t quads = n / 4;
    void* out = quads != 0 ? pool.MapIndexStorage(quads * 12, chunk, record) : nullptr;
    chunk.indices = out;
    record.topology = kPrimitiveTriangles;
    record.indexCount = out != nullptr ? quads * 6 : 0;
    record.hasIndices = true;
    if (out != nullptr)
        WriteQuadTriangleIndices(hadIndices ? base.m_QuadScratch.data() : nullptr, quads, static_cast<uint16_t*>(out));
}

template <class Pool>
inline void DynamicVBO::DrawChunkIn(Pool& pool, const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                    uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* ranges,
                                    uint32_t rangeCount)
{
    using namespace dynamicvbo_calls;
    const DynamicVBOChunkRecord* record = IsChunkHandleValid(pool, chunk) ? pool.GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;
    if (ranges == nullptr || rangeCount == 0)
    {
        // The whole chunk, the common draw: its one device range is made here,
        // without the range list below.
        DrawBuffersRange whole;
        whole.topology = record->topology;
        whole.vertexCount = record->vertexCount;
        if (record->hasIndices)
            whole.indexCount = record->indexCount;
        pool.DrawChunkRanges(chunk, *record, channels, channelMask, declaration, &whole, 1, record->stride);
        return;
    }
    // Left unset: each range in use is written whole below.
    alignas(DrawBuffersRange) unsigned char stackRanges[sizeof(DrawBuffersRange) * kStackDrawRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    auto* deviceRanges = reinterpret_cast<DrawBuffersRange*>(stackRanges);
    if (rangeCount > kStackDrawRanges)
    {
        heapRanges.resize_uninitialized(rangeCount);
        deviceRanges = heapRanges.data();
    }
    for (uint32_t r = 0; r < rangeCount; ++r)
    {
        const ChunkDrawRange& range = ranges[r];
        DrawBuffersRange& out = *new (&deviceRanges[r]) DrawBuffersRange{};
        out.topology = record->topology;
        out.vertexCount = range.vertexCount;
        if (record->hasIndices)
        {
            out.firstIndexByte = range.indexByteOffset;
            out.indexCount = range.indexCount;
            out.baseVertex = range.vertexByteOffset;
        }
        else
        {
            out.firstVertex = range.vertexByteOffset;
        }
    }
    pool.DrawChunkRanges(chunk, *record, channels, channelMask, declaration, deviceRanges, rangeCount,
                         ranges[0].stride);
}
