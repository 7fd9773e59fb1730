#pragma once

// Per-frame geometry in chunks carved out of a small pool of device buffers that
// is rewound every frame, so steady-state drawing allocates nothing. Chunk
// records alternate between two lists by frame parity; chunks of an earlier
// frame are stale.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>

struct DynamicVBOChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

// One range of a chunk draw; only the first range's stride is used.
struct ChunkDrawRange
{
    uint32_t stride = 0;
    uint32_t vertexByteOffset = 0;
    uint32_t vertexCount = 0;
    uint32_t indexByteOffset = 0;
    uint32_t indexCount = 0;
};

class GenericDynamicVBO : public DynamicVBO
{
public:
    static constexpr uint32_t kOffThreadTag = 0x80000000u;

    GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                      uint32_t minimumIndexBufferSize, bool offThread = false);
    ~GenericDynamicVBO() override;

    // Called once per player-loop frame: chunk numbers restart, the frame counter moves on.
    static void BeginFrame();
    static uint32_t GetFrameCounter();

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk, void** vertices, void** indices) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount);
    void AdvanceFrame(uint32_t frameIndex) override { EndFrame(frameIndex); }
    void EndFrame(uint32_t frameIndex);

    bool IsChunkHandleValid(const DynamicVBOChunkHandle& chunk) const;
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create);
    size_t GetVertexPoolSize() const { return m_VertexPool.size(); }
    GfxBuffer* GetVertexPoolBuffer(size_t index) const { return m_VertexPool[index]; }
    bool LastChunkOK() const { return m_LastChunkOK; }

private:
    void NewChunkHandle(DynamicVBOChunkHandle& chunk);
    void* MapStorage(uint32_t bytes, DynamicVBOChunkRecord& record, bool indices);
    void UnmapChunkStorage(DynamicVBOChunkRecord* record, uint32_t vertexCount, uint32_t indexCount);
    uint32_t ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const;
    void ConvertQuadChunk(DynamicVBOChunkRecord& record);
    dynamic_array<DynamicVBOChunkRecord>& ListFor(uint32_t tag);

    GfxDevice& m_Device;
    int32_t m_UsageMode;
    dynamic_array<uint16_t> m_QuadScratch{kMemTempAlloc};
    bool m_LastChunkOK = false;
    bool m_OffThread;
    uint32_t m_OffThreadChunkCounter = 0;
    dynamic_array<GfxBuffer*> m_VertexPool;
    dynamic_array<GfxBuffer*> m_IndexPool;
    uint32_t m_VertexWriteOffset = 0;
    uint32_t m_IndexWriteOffset = 0;
    int64_t m_CurrentVertexBuffer = -1;
    int64_t m_CurrentIndexBuffer = -1;
    uint32_t m_MinimumVertexBufferSize;
    uint32_t m_MinimumIndexBufferSize;
    dynamic_array<DynamicVBOChunkRecord> m_Lists[3]; // even frames, odd frames, other thread
    dynamic_array<DrawBuffersRange> m_DrawRanges;
};

// The factory devices make their DynamicVBO with (see SetDynamicVBOFactory).
DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes);
