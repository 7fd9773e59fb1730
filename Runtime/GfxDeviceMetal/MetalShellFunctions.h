#pragma once

#include "External/Metal/MetalStandIn.h"

class NSBundle;
struct RenderSurfaceBase;

// What the Metal device asks of the app shell. The shell's display surfaces own
// the layer, each frame's drawable, the depth and stencil textures and the
// command queue; the device renders into the main display's engine buffers and
// records its frames on that queue. Installed before the device is made; a
// function left null answers nothing (or does nothing).
struct MetalShellFunctions
{
    // The main display's surface comes up (before the device exists).
    void (*initMainDisplayRendering)() = nullptr;
    // The app's Metal device; null when there is none.
    metal::Device* (*device)() = nullptr;
    // The Metal framework's bundle; null when Metal came without one.
    NSBundle* (*metalBundle)() = nullptr;
    // The main display's command queue, asked again for each command buffer.
    metal::CommandQueue* (*mainCommandQueue)() = nullptr;
    // The main display's engine colour and depth buffers as they are now.
    RenderSurfaceBase* (*mainColorBuffer)() = nullptr;
    RenderSurfaceBase* (*mainDepthBuffer)() = nullptr;
    // Every display takes its drawable, and lets it go after the frame.
    void (*startFrameRendering)() = nullptr;
    void (*endFrameRendering)() = nullptr;
    // The frame's statistics go to the shell, which presents each display's
    // drawable on the device's current command buffer.
    void (*present)() = nullptr;
    // Whether the system is iOS 8.1 or later (null: it is).
    bool (*systemAtLeast81)() = nullptr;
    // The main display's engine buffers become the render target again.
    void (*bindMainDisplayRenderTarget)() = nullptr;
};

void SetMetalShellFunctions(const MetalShellFunctions& functions);
const MetalShellFunctions& GetMetalShellFunctions();
