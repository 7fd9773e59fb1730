/*
 * Forwards the chunk calls to the shared template bodies with the base class as the pool, and
 * turns quads into triangle indices.
 */
#include "Runtime/GfxDevice/DynamicVBOChunkCalls.h"

#include <algorithm>

// ---- Frames and handles ----
void DynamicVBO::BeginFrame()
{
    s_ChunkCounter.store(0);
    // GetChunkIn compares handle tags with this counter, so once it moves, a handle from an
    // earlier frame gets a new number, except one with the off-thread tag.
    s_FrameCounter.fetch_add(1);
}

// ---- Chunks ----
bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunkHandle* chunk)
{
    return GetChunkIn(*this, stride, vertexCount, indexCount, topology, chunk);
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    ReleaseChunkIn(*this, chunk, vertexCount, indexCount);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount)
{
    DrawChunkIn(*this, chunk, channels, channelMask, declaration, ranges, rangeCount);
}

void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quadCount, uint16_t* out)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        uint16_t corner[4];
        for (uint32_t c = 0; c < 4; ++c)
            corner[c] = quadIndices != nullptr ? quadIndices[q * 4 + c] : uint16_t(q * 4 + c);
        // Without quadIndices, quad 1 has corners 4, 5, 6, 7 and writes 4, 5, 6, 4, 6, 7 from
        // out[6].
        const uint16_t triangles[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        std::copy(triangles, triangles + 6, out + q * 6);
    }
}
