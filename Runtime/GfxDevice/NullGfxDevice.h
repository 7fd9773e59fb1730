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

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- Textures and programs ----
    void SetShadersMainThread(const Shading::SubProgram* const[6], const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
    bool IsShaderActive(int32_t) override { return false; }

    // ---- Buffers ----
    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)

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
