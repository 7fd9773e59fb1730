#pragma once

#include "Classes/Shell/Roved/DisplayManager.h"
#include "External/Metal/MetalStandIn.h"

// A screen's Metal surface: the view's layer and the drawable taken from it for
// the frame, an optional separate target of another size, an optional
// multisampled colour texture, depth and stencil textures, and the engine
// handles over them.
struct RovedDisplaySurfaceMTL : RovedDisplaySurfaceBase
{
    metal::MetalLayer* layer = nullptr;
    metal::MetalRef<metal::Device> device;
    metal::MetalRef<metal::CommandQueue> commandQueue;
    // Held only between the frame's start and end.
    metal::MetalRef<metal::Drawable> drawable;
    metal::MetalRef<metal::Texture> drawableTexture;
    // Null when the engine renders into the drawable.
    metal::MetalRef<metal::Texture> targetColorRT;
    metal::MetalRef<metal::Texture> targetAAColorRT;
    metal::MetalRef<metal::Texture> depthTexture;
    metal::MetalRef<metal::Texture> stencilTexture;
    metal::PixelFormat colorFormat = metal::PixelFormat::BGRA8Unorm;
};

void BuildScreenLayerMTL(RovedDisplaySurfaceMTL& surface);
void FreeScreenLayerMTL(RovedDisplaySurfaceMTL& surface);
void BuildTargetBuffersMTL(RovedDisplaySurfaceMTL& surface);
void FreeTargetBuffersMTL(RovedDisplaySurfaceMTL& surface);
void BuildDepthBufferMTL(RovedDisplaySurfaceMTL& surface);
void FreeDepthBufferMTL(RovedDisplaySurfaceMTL& surface);
void WrapEngineBuffersMTL(RovedDisplaySurfaceMTL& surface);
void FreeEngineBuffersMTL(RovedDisplaySurfaceMTL& surface);
// The frame's drawable; without one the display renders nothing this frame.
void BeginDisplayFrameMTL(RovedDisplaySurfaceMTL& surface);
void EndDisplayFrameMTL(RovedDisplaySurfaceMTL& surface);
void PreparePresentMetal(RovedDisplaySurfaceMTL& surface);
// Presents the held drawable on the command buffer the device records the frame in.
void PresentScreenMTL(RovedDisplaySurfaceMTL& surface, metal::CommandBuffer* commandBuffer);
