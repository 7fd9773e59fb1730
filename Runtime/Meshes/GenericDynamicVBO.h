#pragma once

// Per-frame geometry in chunks carved out of a small pool of device buffers that
// is rewound every frame, so steady-state drawing allocates nothing. Chunk
// records alternate between two lists by frame parity; chunks of an earlier
// frame are stale.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// Division by a vertex stride without a divide instruction: n / d is the high
// half of n x ceil(2^64 / d), exact for every 32-bit n and d. The reciprocal of
// the last stride is kept, since chunks in a row mostly share their stride.
class StrideDivider
{
public:
    // stride >= 1.
    uint32_t Divide(uint32_t value, uint32_t stride)
    {
        if (stride != m_Stride)
            SetStride(stride);
        if (m_Reciprocal == 0) // stride 1: 2^64 does not fit
            return value;
        return uint32_t((static_cast<unsigned __int128>(m_Reciprocal) * value) >> 64);
    }
    // The multiple of stride at or above value (value itself for stride 0).
    uint32_t RoundUp(uint32_t value, uint32_t stride)
    {
        return stride == 0 ? value : Divide(value + stride - 1, stride) * stride;
    }

private:
    void SetStride(uint32_t stride)
    {
        m_Stride = stride;
        m_Reciprocal = stride == 1 ? 0 : UINT64_MAX / stride + 1;
    }

    uint32_t m_Stride = 0;
    uint64_t m_Reciprocal = 0;
};

// The chunk records of every GenericDynamicVBO, one list for chunks of even
// frames, one for odd frames and one for chunks of objects used off the main
// thread (label Renderer). Chunk numbers are unique in a frame across objects,
// so a chunk's record is entry [number] of the list its tag selects, whichever
// object made it: the render thread's object finds a chunk again under the
// handle the main thread holds.
struct DynamicVBOChunkLists
{
    static dynamic_array<DynamicVBOChunkRecord>& For(uint32_t frameTag)
    {
        if (frameTag & DynamicVBO::kOffThreadTag)
            return lists[2];
        return lists[frameTag & 1];
    }
    static inline dynamic_array<DynamicVBOChunkRecord> lists[3] = {
        dynamic_array<DynamicVBOChunkRecord>(kMemRenderer), dynamic_array<DynamicVBOChunkRecord>(kMemRenderer),
        dynamic_array<DynamicVBOChunkRecord>(kMemRenderer)};
};

// The DynamicVBO of the devices with buffers: chunks in a pool of device buffers.
class GenericDynamicVBO final : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                      uint32_t minimumIndexBufferSize, bool offThread = false);
    ~GenericDynamicVBO() override;

    // ---- Chunks ----
    // The base's chunk calls, run over this pool's own steps: each chunk call is
    // a handful of direct, inlined steps instead of virtual calls that each look
    // the chunk's record up again.
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const ChunkDrawRange* ranges = nullptr,
                   uint32_t rangeCount = 0) override;

    void EndFrame(uint32_t frameNumber) override;
    [[gnu::always_inline]] DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk,
                                                                 bool create) override
    {
        if (!chunk.IsValid())
            return nullptr;
        dynamic_array<DynamicVBOChunkRecord>& list = DynamicVBOChunkLists::For(chunk.frameTag);
        const size_t number = size_t(uint32_t(chunk.number));
        if (number < list.size())
            return &list[number];
        if (!create)
            return nullptr;
        // Numbers mostly come in order: the record is usually the next one.
        if (number == list.size() && number < list.capacity())
            return &list.emplace_back();
        return AddChunkRecords(list, number);
    }

    // ---- Storage steps ----
    // Room in the current buffer of the pool, else in the next one (made or
    // grown as needed); null when none can be had or the chunk has no record.
    void* MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk) override;
    void* MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk) override;
    void DrawChunkRanges(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                         VertexDeclaration* declaration, DrawBuffersRange* ranges, uint32_t rangeCount,
                         uint32_t stride) override;
    void UnmapChunkStorage(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    // The same steps given the chunk's record, as the chunk calls run them.
    void* MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record);
    void* MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record);
    void DrawChunkRanges(const DynamicVBOChunkHandle& chunk, const DynamicVBOChunkRecord& record,
                         const ChannelAssigns& channels, uint32_t channelMask, VertexDeclaration* declaration,
                         DrawBuffersRange* ranges, uint32_t rangeCount, uint32_t stride);
    void UnmapChunkStorage(const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record, uint32_t vertexCount,
                           uint32_t indexCount);

    size_t GetVertexPoolSize() const { return m_Vertices.buffers.size(); }
    GfxBuffer* GetVertexPoolBuffer(size_t index) const { return m_Vertices.buffers[index]; }

private:
    // The device buffers of one kind (vertices or indices) and where the next chunk goes.
    struct ChunkPool
    {
        dynamic_array<GfxBuffer*> buffers;
        uint32_t writeOffset = 0;
        int64_t current = -1; // the buffer being filled, -1 before the first chunk
        uint32_t minimumSize = 0;
        bool indices = false;
    };

    void* MapStorage(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record);
    void* MapStorageInNewPlace(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record);
    // Grows (or, in the exact-size modes, re-sizes) pool buffer index to hold
    // bytes; false when it still holds fewer.
    bool EnsureVertexBufferSize(size_t index, uint32_t bytes) { return EnsurePoolBufferSize(m_Vertices, index, bytes); }
    bool EnsureIndexBufferSize(size_t index, uint32_t bytes) { return EnsurePoolBufferSize(m_Indices, index, bytes); }
    bool EnsurePoolBufferSize(ChunkPool& pool, size_t index, uint32_t bytes);
    uint32_t ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const;
    DynamicVBOChunkRecord* AddChunkRecords(dynamic_array<DynamicVBOChunkRecord>& list, size_t number);

    GfxDevice& m_Device;
    int32_t m_UsageMode;
    ChunkPool m_Vertices;
    ChunkPool m_Indices;
    StrideDivider m_StrideDivider;
};

// The factory devices make their DynamicVBO with (see SetDynamicVBOFactory); an
// object made on a thread other than the main thread is off-thread.
DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes);
