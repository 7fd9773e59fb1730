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

    // ---- Operations ----
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    const DeviceBlendState* CreateBlendState(const DeviceBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const DeviceDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const DeviceStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const DeviceRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool enable) override { m_Wireframe = enable; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetWorldWinding(bool flipped) override;
    bool GetWorldWinding() override { return m_WorldWinding; }
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetTextures(int32_t shaderType, int32_t count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMap, int32_t colorSpace, float mipBias,
                          int32_t usageMode) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override;
    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override;
    void DestroySubProgram(Shading::SubProgram*) override {}

    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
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

    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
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
    size_t RenderSurfaceStructMemorySize(bool) override { return sizeof(RenderSurfaceBase) + 16; }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) override
    {
    }
    void UploadTextureCube(TextureID texture, const void* data, size_t size, int32_t faceDataSize, int32_t edgeSize,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const void* data, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                              int32_t colorSpace) override;
    void DeleteTexture(TextureID texture) override;

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { calls.push_back("PresentFrame"); }
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) override;
    bool ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override {}
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void SetTextureName(TextureID texture, const char* name) override;
    DynamicVBO* CreateDynamicVBO() override;
    int32_t GetContextLevel() override { return m_ContextLevel; }
    void ReloadResources() override { calls.push_back("ReloadResources"); }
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
