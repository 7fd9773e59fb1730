#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>

// Geometry built vertex by vertex between Begin and End (the immediate GUI, debug
// drawing and the GL scripting API), written straight into mapped device memory
// and drawn in blocks of at most 768 vertices.
class ImmediateModeCollector
{
public:
    static constexpr int32_t kTexCoordSets = 4;
    static constexpr uint32_t kVertexSize = 88;
    static constexpr uint32_t kMaxVertices = 768;
    static constexpr uint32_t kQuadIndexCount = kMaxVertices / 4 * 6;

    explicit ImmediateModeCollector(GfxDevice& device);
    ~ImmediateModeCollector();
    ImmediateModeCollector(const ImmediateModeCollector&) = delete;
    ImmediateModeCollector& operator=(const ImmediateModeCollector&) = delete;

    // Whether blocks come from the device's DynamicVBO instead of an own buffer.
    void SetUseDynamicVBO(bool use) { m_UseDynamicVBO = use; }

    void Begin(int32_t mode, const ChannelAssigns* channels);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    // Sets 0-3; other sets are ignored.
    void TexCoord(int32_t set, float x, float y, float z);
    void End();
    void DrawShape(int32_t shape, float x, float y, float z, float size);
    // Normal 0, colour opaque white, texture coordinates 0.
    void ResetCurrentVertex();

    bool IsOpen() const { return m_Write != nullptr; }
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    const ChannelAssigns& GetDefaultChannels() const { return m_DefaultChannels; }
    // The device's own format of the layout; null when no module installed how to
    // make one (the layout's declaration is then asked of the device directly).
    DeviceVertexFormat* GetVertexFormat() const { return m_Format; }

private:
    struct ImmediateVertex
    {
        float position[3];
        float normal[3];
        float color[4];
        float texCoords[kTexCoordSets][3];
    };
    static_assert(sizeof(ImmediateVertex) == kVertexSize);

    bool OpenBlock();
    void DrawBlock();
    void Append(const ImmediateVertex& vertex);
    GfxBuffer* GetQuadIndexBuffer();

    GfxDevice& m_Device;
    ChannelAssigns m_Channels;
    ChannelAssigns m_DefaultChannels;
    VertexChannelsLayout m_Layout;
    DeviceVertexFormat* m_Format = nullptr;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    uint8_t* m_Write = nullptr;
    DynamicVBOChunkHandle m_Chunk;
    ImmediateVertex m_Current;
    ImmediateVertex m_Saved;
    int32_t m_Mode = 0;
    uint32_t m_Count = 0;
    bool m_UseDynamicVBO = false;
};

// ---- Dynamic batching helpers ----
constexpr uint32_t kDynamicBatchingMaxVertices = 300;
constexpr uint32_t kDynamicBatchingMaxAttributes = 900;

// Whether a mesh is small enough to transform on the CPU into a batch.
bool CanDynamicBatch(const VertexBufferData* vertices, uint32_t channelMask, uint32_t vertexCount);
// Copies indices adding base; with a strip join onto existing indices, two
// degenerate triangles link the strips. Answers the number written.
uint32_t CopyIndicesWithBase(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t base,
                             bool stripJoin, bool destinationHasIndices);
// Whether the vertex data code may keep a layout for batching.
bool IsVertexLayoutBatchFriendly(const VertexChannelsLayout& layout);
// The primitives a topology draws from an index (or vertex) count.
uint32_t GetPrimitiveCount(int32_t topology, uint32_t count);
