#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <new>

namespace
{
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

// Device ranges a draw builds on the stack; more take a temporary block.
constexpr uint32_t kStackDrawRanges = 62;
} // namespace

// ---- Frames and handles ----
void DynamicVBO::BeginFrame()
{
    s_ChunkCounter.store(0);
    s_FrameCounter.fetch_add(1);
}

void DynamicVBO::NewChunkHandle(DynamicVBO& vbo, DynamicVBOChunkHandle& chunk)
{
    chunk.vertices = nullptr;
    chunk.indices = nullptr;
    if (vbo.m_OffThread)
    {
        chunk.number = int32_t(s_OffThreadChunkCounter++);
        chunk.frameTag = kOffThreadTag;
        return;
    }
    const uint32_t frame = GetFrameCounter() & 0x7FFFFFFFu;
    ClaimedNumbers& claimed = vbo.m_ClaimedNumbers;
    if (claimed.next == claimed.end || claimed.frame != frame)
    {
        claimed.next = s_ChunkCounter.fetch_add(kClaimedNumberBlock);
        claimed.end = claimed.next + kClaimedNumberBlock;
        claimed.frame = frame;
    }
    chunk.number = int32_t(claimed.next++);
    chunk.frameTag = frame;
}

bool DynamicVBO::IsChunkHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk)
{
    if (!chunk.IsValid())
        return false;
    return vbo.m_OffThread || (chunk.frameTag & kOffThreadTag) != 0 || chunk.frameTag == (GetFrameCounter() & 0x7FFFFFFFu);
}

// ---- Chunks ----
bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunkHandle* chunk)
{
    // A handle made this frame keeps its number, and with it its record.
    const bool stale = !m_OffThread && (chunk->frameTag & kOffThreadTag) == 0 &&
                       (chunk->frameTag & 0x7FFFFFFFu) != (GetFrameCounter() & 0x7FFFFFFFu);
    if (!chunk->IsValid() || stale)
        NewChunkHandle(*this, *chunk);
    chunk->vertices = nullptr;
    chunk->indices = nullptr;
    DynamicVBOChunkRecord* record = GetChunkRecord(*chunk, true);
    if (record == nullptr)
    {
        m_LastChunkOK = false;
        return false;
    }
    *record = DynamicVBOChunkRecord{indexCount != 0, stride, vertexCount, indexCount, topology};

    const bool quadsAsTriangles = DrawsQuadsAsTriangles(topology);
    uint32_t indexBytes = 2 * indexCount;
    bool ok = ChunkFitsBuffers(stride, vertexCount, indexCount, quadsAsTriangles);
    if (ok && quadsAsTriangles)
    {
        m_QuadScratch.resize_uninitialized(indexCount);
        chunk->indices = indexCount != 0 ? m_QuadScratch.data() : nullptr;
        indexBytes = 0;
        ok = indexCount == 0 || chunk->indices != nullptr;
    }
    const uint32_t vertexBytes = stride * vertexCount;
    if (vertexBytes != 0 && ok)
    {
        chunk->vertices = MapVertexStorage(vertexBytes, *chunk);
        ok = chunk->vertices != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        chunk->indices = MapIndexStorage(indexBytes, *chunk);
        ok = chunk->indices != nullptr;
    }
    if (!ok)
    {
        // A chunk that got no storage draws nothing and releases nothing.
        UnmapChunkStorage(*chunk, 0, 0);
        record->vertexCount = record->indexCount = 0;
        chunk->vertices = chunk->indices = nullptr;
    }
    m_LastChunkOK = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    // A stale handle's record may be another chunk's by now.
    DynamicVBOChunkRecord* record = IsChunkHandleValid(*this, chunk) ? GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr)
        return;
    // No more than was asked for is drawn: the storage ends there.
    record->vertexCount = std::min(vertexCount, record->vertexCount);
    record->indexCount = std::min(indexCount, record->indexCount);
    if (DrawsQuadsAsTriangles(record->topology))
    {
        ConvertQuadChunk(chunk, *record);
        // Capacity stays for the next quad chunk: steady drawing allocates nothing.
        m_QuadScratch.clear();
    }
    UnmapChunkStorage(chunk, record->vertexCount, record->indexCount);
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

void DynamicVBO::ConvertQuadChunk(DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record)
{
    const bool hadIndices = record.hasIndices;
    const uint32_t n = hadIndices ? record.indexCount : record.vertexCount;
    if (n == 0)
        return;
    const uint32_t quads = n / 4;
    void* out = quads != 0 ? MapIndexStorage(quads * 12, chunk) : nullptr;
    chunk.indices = out;
    record.topology = kPrimitiveTriangles;
    record.indexCount = out != nullptr ? quads * 6 : 0;
    record.hasIndices = true;
    if (out != nullptr)
        WriteQuadTriangleIndices(hadIndices ? m_QuadScratch.data() : nullptr, quads, static_cast<uint16_t*>(out));
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount)
{
    const DynamicVBOChunkRecord* record = IsChunkHandleValid(*this, chunk) ? GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;
    const ChunkDrawRange whole{record->stride, 0, record->vertexCount, 0, record->indexCount};
    if (ranges == nullptr || rangeCount == 0)
    {
        ranges = &whole;
        rangeCount = 1;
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
    DrawChunkRanges(chunk, channels, channelMask, declaration, deviceRanges, rangeCount, ranges[0].stride);
}
