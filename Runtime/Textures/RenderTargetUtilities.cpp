/*
 * Clears, fills and binds render targets through the graphics device. ClearRenderTarget picks
 * between the device's own clear and ClearRenderTargetWithQuad, which draws with one shared
 * material made on demand by an installed factory. DrawUVRectQuad issues a textured quad and
 * leaves material and matrices to its caller, while BindRenderTargets turns surfaces into a setup
 * and consumes their load and store actions. Until a factory is installed, a quad clear draws
 * nothing.
 */
#include "Runtime/Textures/RenderTargetUtilities.h"

#include "Runtime/GfxDevice/FullScreenProjection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace render_target_clear
{
constexpr int32_t kClearPassCount = 8;
constexpr float kQuadClearDepth = -100.0f;
constexpr float kUVQuadDepth = 0.1f;

std::atomic<RenderTargetClearMaterialFactory> gClearMaterialFactory{nullptr};
// Stored with release and read with acquire, so a thread that sees the pointer without taking the
// lock also sees the finished material.
std::atomic<RenderTargetClearMaterial*> gClearMaterial{nullptr};
std::mutex gClearMaterialMutex;

// Restores the device's world, view and projection matrices when it goes.
class SavedDeviceMatrices
{
public:
    // Copies the three matrices at construction, so it has to be made before the first matrix
    // change it is meant to undo.
    explicit SavedDeviceMatrices(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
    }
    ~SavedDeviceMatrices()
    {
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

bool ViewportCoversTarget(GfxDevice& device)
{
    const RectInt viewport = device.GetViewport();
    return viewport.x == 0 && viewport.y == 0 && viewport.width == device.GetActiveRenderTargetWidth() &&
           viewport.height == device.GetActiveRenderTargetHeight();
}
} // namespace render_target_clear

using namespace render_target_clear;

void SetRenderTargetClearMaterialFactory(RenderTargetClearMaterialFactory factory)
{
    gClearMaterialFactory.store(factory, std::memory_order_release);
}

RenderTargetClearMaterial* GetRenderTargetClearMaterial()
{
    // Made once under the lock: clears may come from more than one thread (the
    // device's own and the main thread's), and each must see the one material.
    if (RenderTargetClearMaterial* material = gClearMaterial.load(std::memory_order_acquire))
        return material;
    std::lock_guard<std::mutex> lock(gClearMaterialMutex);
    // Another thread may have made the material between the first look and taking the lock.
    // Relaxed order is enough because the mutex already orders the two threads.
    if (RenderTargetClearMaterial* material = gClearMaterial.load(std::memory_order_relaxed))
        return material;
    // The factory runs with the lock held and must not ask for the clear material itself, as one
    // thread cannot take a std::mutex twice. A null result leaves the next call to try again.
    const RenderTargetClearMaterialFactory factory = gClearMaterialFactory.load(std::memory_order_acquire);
    RenderTargetClearMaterial* material = factory != nullptr ? factory() : nullptr;
    gClearMaterial.store(material, std::memory_order_release);
    return material;
}

void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, int32_t stencil, ShaderPassContext& context,
                       float depth)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererMetal)
    {
        const GraphicsCaps& caps = GetGraphicsCapabilities();
        // The quad is taken when a device clear would spill over a partial viewport, or when the
        // capability forces it whatever the viewport is.
        if ((!caps.clearHonoursViewport && !ViewportCoversTarget(device)) || caps.forceQuadClear)
        {
            ClearRenderTargetWithQuad(flags, color, context);
            return;
        }
    }
    const float values[4] = {color.r, color.g, color.b, color.a};
    device.Clear(flags, values, depth, stencil);
}

void ClearRenderTargetWithQuad(uint32_t flags, const ColorRGBAf& color, ShaderPassContext& context)
{
    RenderTargetClearMaterial* material = GetRenderTargetClearMaterial();
    // The flags index the passes directly, so a material with another pass count is not used and
    // nothing is drawn.
    if (material == nullptr || material->GetPassCount() != kClearPassCount)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices savedMatrices(device);
    SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
    // The quad is given in viewport units: no object transform may move it.
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    // Colour with stencil, 1 | 4, selects pass 5; higher bits are masked off to keep the index
    // within 0 to 7.
    material->ApplyPass(static_cast<int32_t>(flags & kClearAll), context);
    const int32_t savedParameter = device.GetDeviceParameter();
    device.SetDeviceDescriptionValue(0);
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, kQuadClearDepth);
    device.ImmediateVertex(0.0f, 1.0f, kQuadClearDepth);
    device.ImmediateVertex(1.0f, 1.0f, kQuadClearDepth);
    device.ImmediateVertex(1.0f, 0.0f, kQuadClearDepth);
    device.ImmediateEnd();
    device.SetDeviceDescriptionValue(savedParameter);
}

void DrawUVRectQuad(GfxDevice& device, bool flipV, const UVRect& rect)
{
    // With y 0.25 and height 0.5 the vertices at y 0 get v 0.25 and those at y 1 get 0.75; flipV
    // swaps the two values.
    const float vLow = flipV ? rect.y + rect.height : rect.y;
    const float vHigh = flipV ? rect.y : rect.y + rect.height;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(rect.x, vLow, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, kUVQuadDepth);
    device.ImmediateTexCoordAll(rect.x, vHigh, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, kUVQuadDepth);
    device.ImmediateTexCoordAll(rect.x + rect.width, vHigh, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, kUVQuadDepth);
    device.ImmediateTexCoordAll(rect.x + rect.width, vLow, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, kUVQuadDepth);
    device.ImmediateEnd();
}

void BindRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors,
                       RenderSurfaceBase* depth, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    RenderTargetSetup setup;
    // Zero is allowed here and binds no colour target; larger counts are cut to the maximum.
    colorCount = std::clamp(colorCount, 0, kMaxColorRenderTargets);
    for (int32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        // A null surface keeps its slot, so later targets do not move down an index.
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // The actions count for one binding; left set, they would be applied again the next time
        // the surface is bound.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    if (depth != nullptr)
    {
        setup.depth = depth;
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}
