/*
 * Builds, wraps and frees one screen's Metal resources and takes a drawable through each frame.
 * The screen layer, the targets and the depth textures come first, because wrapping the engine
 * handles reads the textures that exist by then. In each frame the begin step takes a drawable and
 * puts its texture behind an engine handle, the prepare step copies a separate target into it, the
 * present step queues it, and the end step lets it go. Whether targetColorRT and targetAAColorRT
 * are null decides which of these paths a frame takes, so both must stay unchanged between begin
 * and prepare.
 */
#include "Classes/Shell/Roved/DisplaySurfaceMTL.h"

#include "Classes/Shell/Roved/CVTextureCache.h"
#include "Classes/Shell/Roved/MetalStandInDisplay.h"
#include "Classes/Shell/RovedAppController.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"

#include <algorithm>
#include <memory>

namespace
{
// The layer and the colour targets both take their format from here. Metal resolves a multisampled
// texture only into one of the same pixel format, so the two must not drift apart.
metal::PixelFormat ColorFormatOf(const RovedDisplaySurfaceMTL& surface)
{
    return surface.srgb ? metal::PixelFormat::BGRA8Unorm_sRGB : metal::PixelFormat::BGRA8Unorm;
}

// A sample count of 0 or 1 both become 1, while 4 stays 4, so the engine is never told of a buffer
// with no samples.
RenderBufferDesc TargetDesc(const RovedDisplaySurfaceMTL& surface)
{
    return RenderBufferDesc{int32_t(surface.targetWidth), int32_t(surface.targetHeight), 1,
                            surface.sampleCount > 1 ? surface.sampleCount : 1, true};
}

// The system size always goes with one sample, since a layer's drawable is not multisampled.
RenderBufferDesc SystemDesc(const RovedDisplaySurfaceMTL& surface)
{
    return RenderBufferDesc{int32_t(surface.systemWidth), int32_t(surface.systemHeight), 1, 1, true};
}

// A new descriptor of the framework's descriptor class; null when Metal has none.
std::unique_ptr<metal::TextureDescriptor> NewTextureDescriptor()
{
    const NSClassRecord* descriptorClass = MetalTextureDescriptorClass();
    if (descriptorClass == nullptr || descriptorClass->alloc == nullptr)
        return nullptr;
    // The object stays owned until its type is known, so one of the wrong class is freed on the
    // early return; only a checked one is released into the typed pointer.
    std::unique_ptr<NSObject> object(descriptorClass->alloc());
    if (dynamic_cast<metal::TextureDescriptor*>(object.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<metal::TextureDescriptor>(static_cast<metal::TextureDescriptor*>(object.release()));
}

// A 2D texture of the target's size; multisampled with the surface's samples when
// asked. Null when no descriptor can be made.
metal::MetalRef<metal::Texture> NewTargetTexture(RovedDisplaySurfaceMTL& surface, metal::PixelFormat format,
                                                 bool multisampled)
{
    const std::unique_ptr<metal::TextureDescriptor> descriptor = NewTextureDescriptor();
    if (!descriptor)
        return {};
    descriptor->type = multisampled ? metal::TextureType::Type2DMultisample : metal::TextureType::Type2D;
    descriptor->pixelFormat = format;
    descriptor->width = surface.targetWidth;
    descriptor->height = surface.targetHeight;
    // Metal accepts a count above 1 only for the multisample texture type, so type and count must
    // change together.
    descriptor->sampleCount = multisampled ? uint32_t(surface.sampleCount) : 1;
    // The new texture already carries a reference for the caller, which is adopted rather than
    // retained a second time.
    return metal::MetalRef<metal::Texture>::Adopt(surface.device->NewTextureWithDescriptor(*descriptor));
}
} // namespace

// ---- The screen layer ----
void BuildScreenLayerMTL(RovedDisplaySurfaceMTL& surface)
{
    // The texture belongs to a drawable of the layer's earlier setup, so it is dropped before
    // device and format change.
    surface.drawableTexture = {};
    metal::MetalLayer& layer = *surface.layer;
    layer.presentsWithTransaction = false;
    layer.drawsAsynchronously = true;
    const double opaqueBlack[4] = {0, 0, 0, 1};
    std::copy(opaqueBlack, opaqueBlack + 4, layer.backgroundColor);
    layer.device = surface.device.Get();
    layer.pixelFormat = ColorFormatOf(surface);
    // The drawable's texture may be sampled and copied into.
    layer.framebufferOnly = false;
    surface.colorFormat = layer.pixelFormat;
}

void FreeScreenLayerMTL(RovedDisplaySurfaceMTL& surface)
{
    surface.drawableTexture = {};
}

// ---- Targets ----
namespace
{
void BuildCacheBackedTargetMTL(RovedDisplaySurfaceMTL& surface)
{
    // On failure targetColorRT stays null, which tells BuildTargetBuffersMTL to make a plain
    // texture.
    if (!BuildCacheBackedTarget(surface))
        return;
    // Retained, not adopted: the cache texture keeps its own reference, and FreeTargetBuffersMTL
    // gives up both.
    surface.targetColorRT =
        metal::MetalRef<metal::Texture>::Retaining(GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture));
}
} // namespace

void BuildTargetBuffersMTL(RovedDisplaySurfaceMTL& surface)
{
    // Makes a rebuild after a change of size or sample count start from null, which the tests
    // below rely on.
    FreeTargetBuffersMTL(surface);
    const metal::PixelFormat format = ColorFormatOf(surface);
    // A 1280x720 target on a 1920x1080 screen gets its own texture. With equal sizes and no
    // texture cache targetColorRT stays null, and the engine renders straight into the drawable.
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
        surface.useTextureCache)
    {
        // A cache-backed target lives in a pixel buffer others can read; when the
        // cache or its texture cannot be made the target is a plain texture.
        if (surface.useTextureCache)
            BuildCacheBackedTargetMTL(surface);
        if (!surface.targetColorRT)
            surface.targetColorRT = NewTargetTexture(surface, format, false);
        if (surface.targetColorRT)
            surface.targetColorRT->SetLabel("targetColorRT");
    }
    // Independent of the choice above: the samples resolve into targetColorRT when there is one,
    // otherwise into the frame's drawable.
    if (surface.sampleCount > 1)
    {
        surface.targetAAColorRT = NewTargetTexture(surface, format, true);
        if (surface.targetAAColorRT)
            surface.targetAAColorRT->SetLabel("targetAAColorRT");
    }
}

void FreeTargetBuffersMTL(RovedDisplaySurfaceMTL& surface)
{
    // The texture references go first, then the cache texture, its image buffer and last the cache
    // they came from.
    surface.targetColorRT = {};
    surface.targetAAColorRT = {};
    surface.cvTextureCacheTexture.reset();
    surface.cvImageBuffer.reset();
    surface.cvTextureCache.reset();
}

void BuildDepthBufferMTL(RovedDisplaySurfaceMTL& surface)
{
    // Depth and stencil must have the same sample count as the colour texture they are attached
    // with.
    const bool multisampled = surface.sampleCount > 1;
    surface.depthTexture = NewTargetTexture(surface, metal::PixelFormat::Depth32Float, multisampled);
    surface.stencilTexture = NewTargetTexture(surface, metal::PixelFormat::Stencil8, multisampled);
}

void FreeDepthBufferMTL(RovedDisplaySurfaceMTL& surface)
{
    surface.depthTexture = {};
    surface.stencilTexture = {};
}

// ---- The engine's handles ----
void WrapEngineBuffersMTL(RovedDisplaySurfaceMTL& surface)
{
    const RenderBufferDesc target = TargetDesc(surface);
    const RenderBufferDesc system = SystemDesc(surface);
    // With multisampling but no separate target the second texture is null here;
    // BeginDisplayFrameMTL supplies the drawable's texture as the resolve target.
    if (surface.targetAAColorRT)
        surface.engineColorBuffer = WrapMetalRenderBuffer(surface.engineColorBuffer, true, surface.targetAAColorRT.Get(),
                                                          surface.targetColorRT.Get(), target);
    else if (surface.targetColorRT)
        surface.engineColorBuffer =
            WrapMetalRenderBuffer(surface.engineColorBuffer, true, surface.targetColorRT.Get(), nullptr, target);
    else
        // The frame's drawable fills it at each frame's start.
        surface.engineColorBuffer = CreatePlaceholderRenderBuffer(surface.engineColorBuffer, true, system);
    surface.engineDepthBuffer = WrapMetalRenderBuffer(surface.engineDepthBuffer, false, surface.depthTexture.Get(),
                                                      surface.stencilTexture.Get(), target);
    // No drawable exists yet, so the system buffers start as placeholders. BeginDisplayFrameMTL
    // fills in the colour one when there is a separate target.
    surface.systemColorBuffer = CreatePlaceholderRenderBuffer(surface.systemColorBuffer, true, system);
    surface.systemDepthBuffer = CreatePlaceholderRenderBuffer(surface.systemDepthBuffer, false, system);
}

void FreeEngineBuffersMTL(RovedDisplaySurfaceMTL& surface)
{
    // Each handle is cleared after its buffer is destroyed, because the wrap functions take the
    // old handle as input and must not be given a dead one.
    for (RenderBufferHandle* handle : {&surface.engineColorBuffer, &surface.systemColorBuffer,
                                       &surface.engineDepthBuffer, &surface.systemDepthBuffer})
    {
        DestroyRenderBuffer(*handle);
        *handle = nullptr;
    }
}

// ---- Frames ----
namespace
{
// A frame's wrap of an existing buffer keeps its handle: the surface's handles
// are written only when a buffer is made, so that the main thread can read them
// while a render thread begins the frame.
void WrapFrameBuffer(RenderBufferHandle& handle, bool color, metal::Texture* texture, metal::Texture* second,
                     const RenderBufferDesc& desc)
{
    RenderBufferHandle wrapped = WrapMetalRenderBuffer(handle, color, texture, second, desc);
    if (wrapped != handle)
        handle = wrapped;
}
} // namespace

void BeginDisplayFrameMTL(RovedDisplaySurfaceMTL& surface)
{
    // Given up before the next is asked for: a layer has only a few drawables, and NextDrawable
    // may wait while they are all held.
    surface.drawable = {};
    surface.drawable = metal::MetalRef<metal::Drawable>::Adopt(surface.layer->NextDrawable());
    if (!surface.drawable)
        return;
    surface.drawableTexture = surface.drawable->texture;
    if (!surface.drawableTexture)
    {
        ReleaseDisplayRenderBuffers(surface.engineColorBuffer, surface.engineDepthBuffer);
        return;
    }
    // The same three cases as in WrapEngineBuffersMTL: the drawable stands behind the system
    // buffer, serves as the resolve target, or is the engine's colour buffer itself.
    if (surface.targetColorRT)
        WrapFrameBuffer(surface.systemColorBuffer, true, surface.drawableTexture.Get(), nullptr, SystemDesc(surface));
    else if (surface.targetAAColorRT)
        WrapFrameBuffer(surface.engineColorBuffer, true, surface.targetAAColorRT.Get(), surface.drawableTexture.Get(),
                        TargetDesc(surface));
    else
        WrapFrameBuffer(surface.engineColorBuffer, true, surface.drawableTexture.Get(), nullptr, TargetDesc(surface));
}

void EndDisplayFrameMTL(RovedDisplaySurfaceMTL& surface)
{
    // Comes after PresentScreenMTL, which needs the drawable still held.
    surface.drawableTexture = {};
    surface.drawable = {};
}

void PreparePresentMetal(RovedDisplaySurfaceMTL& surface)
{
    // Without a separate target the picture is already drawn or resolved into the drawable, so
    // there is nothing to copy. The plugin delegate is told after the copy, when the system buffer
    // has the frame.
    if (surface.targetColorRT)
        BlitToSystemBuffers(surface.engineColorBuffer, surface.systemColorBuffer, surface.systemDepthBuffer);
    if (RovedAppController* controller = GetAppController())
        if (RenderPluginDelegate* delegate = controller->RenderDelegate())
            delegate->OnFrameResolved();
}

void PresentScreenMTL(RovedDisplaySurfaceMTL& surface, metal::CommandBuffer* commandBuffer)
{
    // Must run before the command buffer is committed. A frame that got no drawable presents
    // nothing.
    if (surface.drawable && commandBuffer != nullptr)
        commandBuffer->PresentDrawable(surface.drawable.Get());
}
