/*
 * Offers a constant table of functions through which callers reach the Metal device, its current
 * command buffer and encoder, and the textures behind render surfaces. The device is looked up on
 * each call, and the getters give null when there is none. Metal objects come back borrowed: the
 * autorelease pool holds a reference, so a caller who keeps one longer must retain it.
 */
#include "Runtime/GfxDeviceMetal/MetalPluginInterface.h"

#include "External/Foundation/NSAutoreleasePool.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"

namespace
{
// Holds one reference to a Metal object for the autorelease pool: the object
// lives until the pool it went to is popped.
class AutoreleasedMetalObject : public NSObject
{
public:
    explicit AutoreleasedMetalObject(metal::Object* object) : m_Object(object) { m_Object->Retain(); }
    ~AutoreleasedMetalObject() override { m_Object->Release(); }

private:
    metal::Object* m_Object;
};

// Returns the same pointer it was given; only the wrapper goes to the pool. Null passes through
// without a wrapper, whose constructor needs a real object.
template <typename T> T* RetainAutoreleased(T* object)
{
    if (object != nullptr)
        objc_autorelease(new AutoreleasedMetalObject(object));
    return object;
}

GfxDeviceMetal* Device()
{
    // The cast yields null when the real device is not a Metal one, which the callers test for.
    return dynamic_cast<GfxDeviceMetal*>(FindRealGfxDevice());
}

NSBundle* MetalBundle()
{
    const auto bundle = GetMetalShellFunctions().metalBundle;
    return bundle != nullptr ? bundle() : nullptr;
}

metal::Device* MetalDevice()
{
    GfxDeviceMetal* device = Device();
    return device != nullptr ? RetainAutoreleased(&device->GetMetalDevice()) : nullptr;
}

metal::CommandBuffer* CurrentCommandBuffer()
{
    GfxDeviceMetal* device = Device();
    return device != nullptr ? RetainAutoreleased(device->GetCurrentCommandBuffer()) : nullptr;
}

metal::RenderCommandEncoder* CurrentCommandEncoder()
{
    GfxDeviceMetal* device = Device();
    return device != nullptr ? RetainAutoreleased(device->GetCurrentCommandEncoder()) : nullptr;
}

// Needed before a caller opens an encoder of its own on the current command buffer. An encoder
// fetched earlier must not be used afterwards.
void EndCurrentCommandEncoder()
{
    if (GfxDeviceMetal* device = Device())
        device->EndRenderPass();
}

RenderSurfaceBase* RenderBufferFromHandle(RenderSurfaceBase* handle)
{
    // The current device knows the handles it gave out: a threaded client maps
    // its own to the real device's records, the real device answers its own.
    GfxDevice* device = FindGfxDevice() != nullptr ? FindGfxDevice() : FindRealGfxDevice();
    return device != nullptr ? device->GetRealRenderSurface(handle) : nullptr;
}

metal::Texture* TextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    return record != nullptr ? RetainAutoreleased(record->texture.Get()) : nullptr;
}

metal::Texture* AAResolvedTextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    // The second texture has two roles: resolved colour when isColor is set, stencil otherwise. So
    // at most one of this getter and the stencil getter returns a texture for a given surface.
    return record != nullptr && record->isColor != 0 ? RetainAutoreleased(record->second.Get()) : nullptr;
}

metal::Texture* StencilTextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    return record != nullptr && record->isColor == 0 ? RetainAutoreleased(record->second.Get()) : nullptr;
}

// Entries are matched by position with the fields of MetalPluginInterface. The last three share
// one signature, so swapping them would still compile.
const MetalPluginInterface kInterface = {
    &MetalBundle,
    &MetalDevice,
    &CurrentCommandBuffer,
    &CurrentCommandEncoder,
    &EndCurrentCommandEncoder,
    &RenderBufferFromHandle,
    &TextureFromRenderBuffer,
    &AAResolvedTextureFromRenderBuffer,
    &StencilTextureFromRenderBuffer,
};
} // namespace

const MetalPluginInterface& GetMetalPluginInterface()
{
    return kInterface;
}
