#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class GfxDeviceClient;

// The client's DynamicVBO. While the client serializes, chunks are written into
// main-thread staging memory; a released chunk's bytes travel through the
// command stream and the render thread copies them into a chunk of the real
// device's DynamicVBO, under the same handle, which it draws when told to.
// Otherwise every call goes to the real device's DynamicVBO.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const ChunkDrawRange* ranges = nullptr,
                   uint32_t rangeCount = 0) override;
    // Chunks are staged and sent through the command stream (the render thread's
    // real DynamicVBO maps its own): no pool storage to map, draw or unmap.
    void* MapVertexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* MapIndexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                         DrawBuffersRange*, uint32_t, uint32_t) override
    {
    }
    void UnmapChunkStorage(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    DynamicVBO& Real();
    void FreeStaging();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices{kMemTempAlloc};
    dynamic_array<uint16_t> m_Indices{kMemTempAlloc};
    uint32_t m_ReleasedVertices = 0;
    uint32_t m_ReleasedIndices = 0;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
};
