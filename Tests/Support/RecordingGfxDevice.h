#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// A graphics device for tests: it records every call it receives with its
// arguments, keeps buffers in host memory, draws nothing but clears a CPU
// framebuffer, and lets a test set what it reports (renderer, context level,
// clip-space conventions, whether immediate mode uses the DynamicVBO).
class RecordingGfxDevice : public GfxDevice
{
public:
    // A buffer in host memory.
    class HostBuffer : public GfxBuffer
    {
    public:
        using GfxBuffer::GfxBuffer;
        std::vector<uint8_t> bytes;
        int32_t usage = 0;
        int32_t mode = 0;
        bool mapped = false;
        std::string name; // the debug label
    };

    // What one DrawBuffers call drew: its ranges and a copy of stream 0's bytes and
    // of the index buffer as they were at the call.
    struct DrawRecord
    {
        std::vector<DrawBuffersRange> ranges;
        uint32_t stride = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        bool indexed = false;
        VertexDeclaration* declaration = nullptr;
    };

    // The DynamicVBO: host memory per chunk, every request and draw recorded.
    class HostDynamicVBO : public DynamicVBO
    {
    public:
        struct ChunkRequest
        {
            uint32_t stride;
            uint32_t maxVertices;
            uint32_t maxIndices;
            int32_t topology;
        };
        struct ChunkDraw
        {
            uint32_t vertexCount;
            uint32_t indexCount;
            int32_t topology;
            std::vector<uint8_t> vertices;
            std::vector<uint16_t> indices;
        };

        bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                      DynamicVBOChunkHandle* chunk) override;
        void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
        void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                       VertexDeclaration* declaration, const ChunkDrawRange* ranges = nullptr,
                       uint32_t rangeCount = 0) override;
        void EndFrame(uint32_t frameNumber) override { lastFrame = frameNumber; }
        // Chunks are written into host memory: no pool storage to map, draw or unmap.
        void* MapVertexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
        void* MapIndexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
        void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                             DrawBuffersRange*, uint32_t, uint32_t) override
        {
        }
        void UnmapChunkStorage(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

        std::vector<ChunkRequest> requests;
        std::vector<ChunkDraw> draws;
        std::vector<std::pair<uint32_t, uint32_t>> releases; // {vertices, indices}
        uint32_t lastFrame = 0;

    private:
        // The chunk being written or last released.
        uint32_t m_Stride = 0;
        uint32_t m_VertexCount = 0;
        uint32_t m_IndexCount = 0;
        int32_t m_Topology = 0;
        std::vector<uint8_t> m_Vertices;
        std::vector<uint16_t> m_Indices;
    };

    // A declaration this device made, with the layout it was made for.
    class RecordedDeclaration : public VertexDeclaration
    {
    public:
        explicit RecordedDeclaration(const VertexChannelsLayout& layout) : layout(layout) {}
        VertexChannelsLayout layout;
    };

    // Declarations created by the device's cache, counted.
    class RecordingDeclarationCache : public VertexDeclarationCache
    {
    public:
        ~RecordingDeclarationCache() override { ClearDeclarations(); }
        std::atomic<int32_t> created{0};
        std::atomic<int32_t> deleted{0};

    protected:
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
        void DeleteVertexDeclaration(VertexDeclaration* declaration) override;
    };

    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    // ---- What a test sets ----
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }
    void SetContextLevel(int32_t level) { m_ContextLevel = level; }
    void SetOpenGLClipSpace(bool uses) { m_OpenGLClipSpace = uses; }
    void SetImmediateUsesDynamicVBO(bool uses);
    void SetFramebufferSize(int32_t width, int32_t height);
    // Whether the colour target is bound (GetActiveRenderColorSurface(0) answers null otherwise).
    void SetColorTargetBound(bool bound) { m_ColorBound = bound; }

    // ---- What a test reads ----
    std::vector<std::string> calls;
    std::vector<DrawRecord> draws;
    std::vector<uint32_t> framebuffer; // RGBA8 per pixel
    HostDynamicVBO* GetHostDynamicVBO() { return static_cast<HostDynamicVBO*>(&GetDynamicVBO()); }
    RecordingDeclarationCache& GetDeclarationCache() { return m_Declarations; }
    // Calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    size_t GetLiveBufferCount() const { return m_LiveBufferCount; }

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override;
    bool IsShaderActive(int32_t) override { return false; }

    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;

    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override
    {
        calls.push_back("DrawNullGeometry(" + std::to_string(topology) + ", " + std::to_string(vertexCount) + ", " +
                        std::to_string(instanceCount) + ")");
    }
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset) override
    {
        calls.push_back("DrawNullGeometryIndirect(" + std::to_string(topology) + ", " + std::to_string(buffer) + ", " +
                        std::to_string(offset) + ")");
    }

    // The CPU framebuffer, unless a test installed back-buffer records of its own.
    RenderSurfaceBase* GetBackBufferColorSurface() override
    {
        return m_BackBufferColor != nullptr ? m_BackBufferColor : &m_Framebuffer;
    }
    RenderSurfaceBase* GetBackBufferDepthSurface() override
    {
        return m_BackBufferDepth != nullptr ? m_BackBufferDepth : &m_FramebufferDepth;
    }
    // Render-target sizes the device accepts (0: the capabilities' maximum decides).
    void SetMaxRenderTargetSize(int32_t size) { m_MaxRenderTargetSize = size; }
    bool IsValidRenderTargetSize(int32_t width, int32_t height) override;
    // Every setup bound, in order.
    std::vector<RenderTargetSetup> boundSetups;

    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                              int32_t colorSpace) override;

    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void SetTextureName(TextureID texture, const char* name) override;
    int32_t GetContextLevel() override { return m_ContextLevel; }
    bool UsesOpenGLClipSpace() const override { return m_OpenGLClipSpace; }

private:
    template <typename T> const T* Intern(std::deque<T>& cache, const T& state)
    {
        for (const T& existing : cache)
            if (existing == state)
                return &existing;
        cache.push_back(state);
        return &cache.back();
    }

    std::deque<DeviceBlendState> m_BlendStates;
    std::deque<DeviceDepthState> m_DepthStates;
    std::deque<DeviceStencilState> m_StencilStates;
    std::deque<DeviceRasterState> m_RasterStates;
    RecordingDeclarationCache m_Declarations;
    RenderSurfaceBase m_Framebuffer;
    RenderSurfaceBase m_FramebufferDepth;
    // What SetRenderTargets bound last; the back buffer until then.
    RenderTargetSetup m_Bound;
    bool m_BoundTexture = false;
    int32_t m_MaxRenderTargetSize = 0;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int32_t m_ContextLevel = 0;
    size_t m_LiveBufferCount = 0;
    bool m_OpenGLClipSpace = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_WorldWinding = false;
    bool m_ScissorEnabled = false;
    bool m_ColorBound = true;
};
