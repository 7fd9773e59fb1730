#pragma once

#include "External/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"

class NSBundle;
struct RenderSurfaceBase;

// What a native plug-in reaches of the Metal device through the plug-in
// interface registry, between the device's plug-in event hooks on the device's
// thread. Object results come retained and autoreleased (they live until the
// caller's autorelease pool is popped); each answers null without a Metal device.
struct MetalPluginInterface
{
    NSBundle* (*MetalBundle)();
    metal::Device* (*MetalDevice)();
    metal::CommandBuffer* (*CurrentCommandBuffer)();
    // The render encoder of the open pass; null when none is open.
    metal::RenderCommandEncoder* (*CurrentCommandEncoder)();
    // Ends the open pass, as a target switch would.
    void (*EndCurrentCommandEncoder)();
    // The device's own record of a surface handle the engine gave out.
    RenderSurfaceBase* (*RenderBufferFromHandle)(RenderSurfaceBase* handle);
    metal::Texture* (*TextureFromRenderBuffer)(RenderSurfaceBase* surface);
    // A colour surface's single-sample resolve texture; null for a depth surface.
    metal::Texture* (*AAResolvedTextureFromRenderBuffer)(RenderSurfaceBase* surface);
    // A depth surface's stencil texture; null for a colour surface.
    metal::Texture* (*StencilTextureFromRenderBuffer)(RenderSurfaceBase* surface);
};
inline constexpr PluginInterfaceGUID kMetalPluginInterfaceGUID{0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull};

// The table the device registers under kMetalPluginInterfaceGUID as the process starts.
const MetalPluginInterface& GetMetalPluginInterface();
