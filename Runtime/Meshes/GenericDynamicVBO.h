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
    DynamicVBOChunkRecord() = default;
    // A chunk being got: nothing mapped yet.
    DynamicVBOChunkRecord(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology)
        : hasIndices(indexCount != 0), stride(stride), vertexCount(vertexCount), indexCount(indexCount),
          topology(topology)
    {
    }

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

class GenericDynamicVBO : public DynamicVBO
{
public:
    static constexpr uint32_t kOffThreadTag = 0x80000000u;

    GenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t minimumVertexBufferSize,
                      uint32_t minimumIndexBufferSize, bool offThread = false);
    ~GenericDynamicVBO() override;

    // Ends the dynamic-geometry frame (once per player-loop frame, at its end) and
    // returns its number: chunk numbers restart and the frame counter, from 0,
    // moves on. Chunks handed out in an older frame are renewed on their next use.
    static uint32_t AdvanceDynamicGeometryFrame();
    static uint32_t GetFrameCounter() { return s_FrameCounter.load(); }

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk, void** vertices, void** indices) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount);
    void AdvanceFrame(uint32_t frameIndex) override { EndFrame(frameIndex); }
    void EndFrame(uint32_t frameIndex);

    bool IsChunkHandleValid(const DynamicVBOChunkHandle& chunk) const
    {
        if (!chunk.IsValid())
            return false;
        return m_OffThread || (chunk.frameTag & kOffThreadTag) != 0 ||
               chunk.frameTag == (GetFrameCounter() & 0x7FFFFFFFu);
    }
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create)
    {
        if (!chunk.IsValid())
            return nullptr;
        dynamic_array<DynamicVBOChunkRecord>& list = ListFor(chunk.frameTag);
        const size_t number = chunk.id - 1;
        if (number < list.size())
            return &list[number];
        return create ? AddChunkRecords(list, number) : nullptr;
    }
    size_t GetVertexPoolSize() const { return m_Vertices.buffers.size(); }
    GfxBuffer* GetVertexPoolBuffer(size_t index) const { return m_Vertices.buffers[index]; }
    bool LastChunkOK() const { return m_LastChunkOK; }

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

    void NewChunkHandle(DynamicVBOChunkHandle& chunk);
    // Room for a chunk's vertices or indices in the current buffer of the pool, else
    // in the next one (made or grown as needed); null when none can be had.
    void* MapVertexStorage(uint32_t bytes, DynamicVBOChunkRecord& record) { return MapStorage(m_Vertices, bytes, record); }
    void* MapIndexStorage(uint32_t bytes, DynamicVBOChunkRecord& record) { return MapStorage(m_Indices, bytes, record); }
    void* MapStorage(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record);
    void* MapStorageInNewPlace(ChunkPool& pool, uint32_t bytes, DynamicVBOChunkRecord& record);
    void UnmapChunkStorage(DynamicVBOChunkRecord* record, uint32_t vertexCount, uint32_t indexCount);
    uint32_t ComputeBufferSize(const GfxBuffer* buffer, uint32_t bytes) const;
    void ConvertQuadChunk(DynamicVBOChunkRecord& record);
    const DynamicVBOChunkRecord* DrawableRecord(const DynamicVBOChunkHandle& chunk);
    void DrawChunkRanges(const DynamicVBOChunkRecord& record, uint32_t stride, const DrawBuffersRange* deviceRanges,
                    uint32_t rangeCount, const ChannelAssigns& channels, uint32_t channelMask,
                    VertexDeclaration* declaration);
    void FillDeviceRange(DrawBuffersRange& out, const DynamicVBOChunkRecord& record, const ChunkDrawRange& range,
                         uint32_t stride);
    dynamic_array<DynamicVBOChunkRecord>& ListFor(uint32_t tag)
    {
        if (tag & kOffThreadTag)
            return m_Lists[2];
        return m_Lists[tag & 1];
    }
    DynamicVBOChunkRecord& StartChunkRecord(const DynamicVBOChunkHandle& chunk, uint32_t stride, uint32_t vertexCount,
                                            uint32_t indexCount, int32_t topology);
    DynamicVBOChunkRecord* AddChunkRecords(dynamic_array<DynamicVBOChunkRecord>& list, size_t number);

    GfxDevice& m_Device;
    int32_t m_UsageMode;
    dynamic_array<uint16_t> m_QuadScratch{kMemTempAlloc};
    bool m_LastChunkOK = false;
    bool m_OffThread;
    uint32_t m_OffThreadChunkCounter = 0;
    // Chunk numbers of this frame taken from the shared counter and not yet handed out.
    static constexpr uint32_t kClaimedNumberBlock = 64;
    struct ClaimedNumbers
    {
        uint32_t next = 0;
        uint32_t end = 0;
        uint32_t frame = 0;
    } m_ClaimedNumbers;
    ChunkPool m_Vertices;
    ChunkPool m_Indices;
    dynamic_array<DynamicVBOChunkRecord> m_Lists[3]; // even frames, odd frames, other thread
    dynamic_array<DrawBuffersRange> m_DrawRanges;
    StrideDivider m_StrideDivider;

    static inline std::atomic<uint32_t> s_FrameCounter{0};
    static inline std::atomic<uint32_t> s_ChunkCounter{0}; // chunk numbers of this frame handed to objects
};

// Two triangles (a, b, c, a, c, d) per quad of four indices; without indices the
// quads are the vertices in fours.
void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quadCount, uint16_t* out);

// The factory devices make their DynamicVBO with (see SetDynamicVBOFactory).
DynamicVBO* CreateGenericDynamicVBO(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes, uint32_t indexBytes);
