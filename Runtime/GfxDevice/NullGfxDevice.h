#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <deque>
#include <vector>

// The null device (renderer 4): a graphics device that draws nothing. It stands
// in where no rendering API came up, so that what the engine loads and runs
// (materials hashing their states, renderers, cameras, the canvas) always has a
// device to talk to. Buffers live in host memory, states are interned, every
// draw, upload and clear does nothing, and readbacks fail.
class NullGfxDevice : public GfxDevice
{
public:
    // Its back buffer has the given size (the screen's, so that cameras find the
    // viewports they would draw into).
    NullGfxDevice(int32_t backBufferWidth, int32_t backBufferHeight);
    ~NullGfxDevice() override;

    // ---- State ----
    void Clear(uint32_t, const float[4], float, int32_t) override {}
    const DeviceBlendState* CreateBlendState(const DeviceBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const DeviceDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const DeviceStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const DeviceRasterState& state) override;
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
    void SetForceCullMode(int32_t cullMode) override { m_ForceCullMode = cullMode; }
    void SetWireframe(bool enable) override { m_Wireframe = enable; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetWorldWinding(bool flipped) override { m_WorldWinding = flipped; }
    bool GetWorldWinding() override { return m_WorldWinding; }
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }

    // ---- Textures and programs ----
    void SetTextures(int32_t, int32_t, const TextureBinding*) override {}
    void SetTextureParams(TextureID, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, int32_t) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    void SetShadersMainThread(const Shading::SubProgram* const[6], const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
    void DestroySubProgram(Shading::SubProgram*) override {}

    // ---- Buffers ----
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;

    // ---- Render targets ----
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    size_t RenderSurfaceStructMemorySize(bool) override { return sizeof(RenderSurfaceBase); }
    bool CreateColorSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) override {}

    // ---- Texture data ----
    void UploadTexture2D(TextureID, int32_t, const void*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                         int32_t, int32_t) override
    {
    }
    void UploadTextureSubData2D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) override
    {
    }
    void UploadTextureCube(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                           int32_t) override
    {
    }
    void UploadTexture3D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         uint32_t) override
    {
    }
    void DeleteTexture(TextureID) override {}

    // ---- Frames ----
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

    // ---- Readback: there is nothing to read ----
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, void*) override { return false; }
    bool ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}

    DynamicVBO* CreateDynamicVBO() override;
    void ReloadResources() override {}

private:
    class HostBuffer;
    class HostDynamicVBO;
    class DeclarationCache : public VertexDeclarationCache
    {
    public:
        ~DeclarationCache() override { ClearDeclarations(); }

    protected:
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout&) override;
        void DeleteVertexDeclaration(VertexDeclaration* declaration) override;
    };

    template <typename T> static const T* Intern(std::deque<T>& cache, const T& state)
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
    DeclarationCache m_Declarations;
    // What SetRenderTargets bound last; the back buffer until then.
    RenderTargetSetup m_Bound;
    bool m_BoundTexture = false;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_WorldWinding = false;
};
