#pragma once

#include "External/Metal/MetalStandIn.h"
#include "Runtime/GfxDeviceMetal/MetalTextureRecordPool.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Textures/Image.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// ---- Records ----

// A render surface on Metal: the shared description, then the texture and a
// second texture (the resolve texture of a multisampled colour surface, the
// stencil texture of a depth surface).
struct MetalRenderSurface : RenderSurfaceBase
{
    metal::MetalRef<metal::Texture> texture;
    metal::MetalRef<metal::Texture> second;
};

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(int32_t stage, metal::MetalRef<metal::Function> function)
        : m_Stage(stage), m_Function(std::move(function))
    {
        m_Kind = stage;
        m_NotSupported = !m_Function;
    }
    int32_t GetStage() const { return m_Stage; }
    metal::Function* GetFunction() const { return m_Function.Get(); }
    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }

private:
    int32_t m_Stage;
    metal::MetalRef<metal::Function> m_Function;
    std::string m_Name;
};

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsLayout& layout) : layout(layout) {}
    VertexChannelsLayout layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { ClearDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DeleteVertexDeclaration(VertexDeclaration* declaration) override;
};

// A vertex or index buffer: up to four versions, so a dynamic buffer can be
// rewritten while the GPU still reads an older one.
class BufferMetal : public GfxBuffer
{
public:
    using GfxBuffer::GfxBuffer;
    struct Version
    {
        metal::MetalRef<metal::Buffer> buffer;
        int64_t lockedOffset = -1;
        int64_t lockedSize = -1;
        int32_t frame = -1;
    };
    metal::Buffer* Current() const { return versions[current].buffer.Get(); }
    // The current version takes a new buffer of the buffer's size, its contents
    // not set (the old one lives on while the GPU holds it).
    virtual void RefreshStorage(metal::Device& device);

    Version versions[4];
    int32_t usage = -1;
    int32_t mode = 0;
    bool dynamic = false;
    int32_t current = 0;
    int32_t lastLockFrame = -1;
};

// Compared as raw bytes: zeroed before it is filled, so padding compares equal.
struct MetalPipelineKey
{
    const void* vertexProgram;
    const void* fragmentProgram;
    const void* declaration;
    const void* blend;
    ChannelAssigns channels;
    uint8_t strides[4];
    uint64_t colorFormats[8];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t samples;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t defaultColor;
    uint8_t pad;
    bool operator<(const MetalPipelineKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};

struct MetalDepthStencilKey
{
    const void* depth;
    const void* stencil;
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t pad[5];
    bool operator<(const MetalDepthStencilKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};

// ---- The constant-buffer ring ----
class MetalConstantBufferRing
{
public:
    static constexpr int32_t kBufferLength = 524288;
    static constexpr int32_t kSlots = 4;
    // Frames the device lets the GPU hold at once.
    static constexpr int32_t kFramesInFlight = 4;

    void NextFrame(metal::Device& device, uint32_t frame, int32_t lastCompleted);
    void BeginBlock();
    void AddStage(int32_t stage, int32_t size);
    void EndBlock(metal::Device& device, uint32_t frame, int32_t lastCompleted);
    // Where the stage's constants of the current block live.
    uint8_t* StageData(int32_t stage) { return m_Contents + m_Used + m_StageOffsets[stage]; }
    void Bind(int32_t stage, metal::RenderCommandEncoder& encoder);
    // After a draw the next block starts past this one, from a copy of it.
    void Advance(metal::Device& device, uint32_t frame, int32_t lastCompleted);
    metal::Buffer* CurrentBuffer() const { return m_Buffers[m_Slot].Get(); }

private:
    void Acquire(metal::Device& device, uint32_t frame, int32_t lastCompleted);
    // The slot's buffer goes to the retired ones (the GPU may still read it);
    // the slot takes a retired buffer whose frame has completed, else a new one.
    void Renew(metal::Device& device, uint32_t frame, int32_t lastCompleted);

    // Buffers for every frame the GPU may hold, and for the new one, at the most
    // a frame has used: made at a frame's start, never while it draws.
    void Provide(metal::Device& device);

    static constexpr size_t kMaxRetired = 8;
    struct Retired
    {
        metal::MetalRef<metal::Buffer> buffer;
        int32_t frame;
    };
    std::vector<Retired> m_Retired;
    int32_t m_FrameBuffers = 0;
    int32_t m_MostFrameBuffers = 0;
    int32_t m_Used = 0;
    int32_t m_StageOffsets[6] = {};
    int32_t m_BlockSize = 0;
    metal::MetalRef<metal::Buffer> m_Buffers[kSlots];
    int32_t m_SlotFrames[kSlots] = {-1, -1, -1, -1};
    uint8_t* m_Contents = nullptr;
    int32_t m_Slot = 0;
};

// ---- The device ----

// What a clear inside an open pass draws with, made on its first use: the
// internal clear shader's two programs, their parameters (the vertex program's
// one 64-byte constant buffer holds glstate_matrix_mvp) and the channels the
// quad feeds (position and colour).
struct MetalClearResources
{
    bool built = false;
    std::unique_ptr<GpuProgramMetal> vertexProgram;
    std::unique_ptr<GpuProgramMetal> fragmentProgram;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
    ChannelAssigns channels;
};

// What the frame records into: the command buffer and the render encoder of the
// open pass (this device never encodes in parallel).
struct MetalCommandContext
{
    metal::MetalRef<metal::CommandBuffer> commandBuffer;
    metal::MetalRef<metal::RenderCommandEncoder> renderEncoder;
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    // Over the shell's Metal functions: the main display's rendering comes up
    // first; null when the shell has no Metal device or the display no command queue.
    static GfxDeviceMetal* Create();
    explicit GfxDeviceMetal(metal::Device& device);
    ~GfxDeviceMetal() override;

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- State ----
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    // ---- Textures and programs ----
    void SetShadersThreadable(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                              const uint8_t* const values[6]) override;
    bool IsShaderActive(int32_t stage) override { return stage >= 0 && stage < 6 && m_Programs[stage] != nullptr; }
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // ---- Buffers and draws ----
    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;

    // ---- Render targets ----
    void ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    RenderSurfaceBase* GetBackBufferColorSurface() override { return &m_BackColor; }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return &m_BackDepth; }
    // The back buffer stands for the display's buffers: their descriptions and textures.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;

    // ---- Texture data ----
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                              int32_t colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;

    // ---- Frames ----
    bool ResetsStatsAtFrameEnd() override { return true; }
    void ReleaseTransientResources() override {}

    // ---- Readback ----
    void* GetNativeGfxDevice() override { return &m_Device; }

    // ---- For the shell, tools and tests ----
    // Ends the open render pass, if any.
    void EndRenderPass();
    bool IsPassOpen() const { return bool(m_Context.renderEncoder); }
    uint32_t GetFrameCounter() const { return m_FrameCounter.load(); }
    int32_t GetLastCompletedFrame() const { return m_LastCompletedFrame.load(std::memory_order_acquire); }
    metal::Device& GetMetalDevice() { return m_Device; }
    // The command buffer the frame is recorded in (null before the first frame).
    metal::CommandBuffer* GetCurrentCommandBuffer() const { return m_Context.commandBuffer.Get(); }
    // The render encoder of the open pass (null when none is open).
    metal::RenderCommandEncoder* GetCurrentCommandEncoder() const { return m_Context.renderEncoder.Get(); }
    metal::Buffer* GetCurrentConstantBuffer() const { return m_Constants.CurrentBuffer(); }
    MetalTextureRecord* FindTexture(TextureID texture);
    // Shader debugging, off unless a developer turns it on: each compile prints
    // its source first, each pipeline made names its two programs.
    static void SetDebugShaders(bool enable);
    static bool IsDebuggingShaders();
    // A GPU program compiled from Metal shading-language source (marked not
    // supported when it fails).
    GpuProgramMetal* CompileProgram(int32_t stage, const std::string& source, const char* entryPoint);
    // The display's final blit, for a shell that renders into an offscreen surface:
    // prepare it for the target surface (its texture's pixel format chooses the
    // pipeline), then copy a texture onto the target with a full-screen quad.
    // False when the blit's library or pipeline cannot be made.
    bool PrepareFinalBlit(RenderSurfaceBase* target);
    void DrawFinalBlit(TextureID source);
    // A display's separate target copied (scaled) onto its screen buffer: the
    // resolved texture of a multisampled source, else its own, registered
    // under the source's TextureID and drawn by it.
    void BlitSurfaceOnto(RenderSurfaceBase* source, RenderSurfaceBase* target);
    // For the shell: the texture is known to the device under the surface's
    // TextureID, or under a new one the surface takes when it has none.
    TextureID RegisterSurfaceTexture(RenderSurfaceBase* surface, metal::Texture* texture);

private:
    void DrawFinalBlitOf(metal::Texture* source);

    // ---- Frames and passes ----
    void EnsureCommandBuffer();
    void BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    void EnsurePass();
    void SwitchTargets(const RenderTargetSetup& setup);
    void RebindBackBuffer();
    // The back buffer takes the main display's buffers as they are now.
    void RefreshBackBuffer();
    void ApplyViewportAndScissor();
    void BuildClearResources();
    void ClearWithQuad(uint32_t clearFlags, const float color[4]);
    // Pixels of a surface's colour texture in the image format of its pixels
    // (bottom row first), after the GPU is done; false for a format without one.
    bool ReadPixels(MetalRenderSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                    Image& pixels);
    void GrabConverted(MetalRenderSurface* source, metal::Texture& target, int32_t x, int32_t y, int32_t width,
                       int32_t height);

    // ---- The draw path ----
    metal::RenderPipelineState* GetPipeline(const MetalPipelineKey& key, const VertexDeclarationMetal* declaration);
    metal::DepthStencilState* GetDepthStencil(const MetalDepthStencilKey& key);
    metal::SamplerState* GetSampler(const MetalSamplerKey& key);
    void WriteStageValues(int32_t stage, const uint8_t* values);
    bool BindTexture(int32_t stage, int32_t unit, int32_t samplerUnit, TextureID texture);
    void ApplyRasterState();
    void ApplyDepthStencilState(bool hasDepth, bool hasStencil);
    MetalPipelineKey MakePipelineKey(const VertexDeclarationMetal* declaration, const VertexStreamSource* streams,
                                     int32_t streamCount, const ChannelAssigns& channels);

    // ---- Resources ----
    void UploadTexture(TextureID id, int32_t kind, int32_t format, const uint8_t* data, size_t imageSize, int32_t width,
                       int32_t height, int32_t depth, int32_t mipCount, int32_t colorSpace);
    void FillBufferVersion(BufferMetal::Version& version, size_t size, const void* data, bool recreate);
    // Releases the texture, frees its record and forgets the ID.
    void ForgetTexture(TextureID texture);

    // The display's final blit: its functions, quad and the pipeline of the
    // target's pixel format, made on the first use.
    struct MetalFinalBlit
    {
        metal::MetalRef<metal::Function> vertexFunction;
        metal::MetalRef<metal::Function> fragmentFunction;
        metal::MetalRef<metal::Buffer> vertices;
        metal::MetalRef<metal::Buffer> indices;
        metal::MetalRef<metal::RenderPipelineState> pipeline;
        metal::PixelFormat pixelFormat = metal::PixelFormat::Invalid;
        metal::MetalRef<metal::Texture> target;
    };

    // The shell's device, held while this one lives.
    metal::MetalRef<metal::Device> m_DeviceHeld;
    metal::Device& m_Device;
    MetalCommandContext m_Context;
    // The last frames' committed command buffers, by frame number: a frame that
    // would put more frames on the GPU waits for the oldest, so the buffers
    // those frames hold (constants, dynamic buffer versions, command buffers)
    // come round again instead of growing in number when the GPU falls behind.
    static constexpr int32_t kMaxFramesInFlight = MetalConstantBufferRing::kFramesInFlight;
    metal::MetalRef<metal::CommandBuffer> m_FramesInFlight[kMaxFramesInFlight];
    MetalConstantBufferRing m_Constants;

    // Canonical state records: equal descriptions give one pointer.
    std::deque<DeviceBlendState> m_BlendStates;
    std::deque<DeviceDepthState> m_DepthStates;
    std::deque<DeviceStencilState> m_StencilStates;
    std::deque<DeviceRasterState> m_RasterStates;
    std::map<MetalPipelineKey, metal::MetalRef<metal::RenderPipelineState>> m_Pipelines;
    std::map<MetalDepthStencilKey, metal::MetalRef<metal::DepthStencilState>> m_DepthStencils;
    std::map<MetalSamplerKey, metal::MetalRef<metal::SamplerState>> m_Samplers;
    VertexDeclarationCacheMetal m_Declarations;
    // Records from the process's MetalTextureRecordPool, freed with their ID.
    std::unordered_map<uint32_t, MetalTextureRecord*> m_Textures;

    GpuProgramMetal* m_Programs[6] = {};
    const GpuProgramParameters* m_Parameters[6] = {};
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int32_t m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_TexturesDirty = true;
    struct BoundVertexBuffer
    {
        metal::Buffer* buffer = nullptr;
        int64_t offset = -1;
    } m_VertexBuffers[4];
    metal::RenderPipelineState* m_LastPipeline = nullptr;
    bool m_PipelineSet = false;
    int32_t m_BoundTextures[6][32] = {};

    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_MirroredWinding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    metal::MetalRef<metal::Buffer> m_DefaultColor;

    RenderTargetSetup m_Targets;
    MetalRenderSurface m_BackColor;
    MetalFinalBlit m_FinalBlit;
    MetalRenderSurface m_BackDepth;
    int32_t m_LastSeenFrame = -1;
    std::atomic<uint32_t> m_FrameCounter{0};
    // Written by completion handlers on the GPU's thread.
    std::atomic<int32_t> m_LastCompletedFrame{-1};

    MetalClearResources m_ClearResources;
};

// The real-device factory entry for renderer 16 over the shell's Metal functions.
GfxDevice* CreateGfxDeviceMetal();
// The command buffer the real Metal device records the current frame in: the
// shell presents each display's drawable on it. Null without a Metal device.
metal::CommandBuffer* MetalCurrentCommandBuffer();
// Answers the Metal texture format caps for a device name ("A7" GPUs have no ASTC).
void FillMetalCaps(metal::Device& device);
