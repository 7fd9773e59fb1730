#pragma once

#include "Classes/Shell/Roved/DisplayManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdint>
#include <memory>

class EAGLContext;

// A screen's OpenGL ES surface: the renderbuffer the layer stores, an optional
// separate target of another size, an optional multisampled framebuffer, the
// depth renderbuffer and the engine handles over them.
struct RovedDisplaySurfaceGLES : RovedDisplaySurfaceBase
{
    CAEAGLLayer* layer = nullptr;
    std::shared_ptr<EAGLContext> context;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    RenderBufferHandle targetResolveBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0x8058; // RGBA8
    uint32_t depthFormat = 0x88F0; // DEPTH24_STENCIL8
};

// Set once by InitRenderingGLES.
struct RenderingFlagsGLES
{
    bool discardSupported = false;
    bool msaaSupported = false;
    bool packedDepthStencilSupported = false;
};
const RenderingFlagsGLES& GetRenderingFlagsGLES();
// Once the device's GL exists; the API must be OpenGL ES 2 or 3.
void InitRenderingGLES();
// On Metal instead: the flags are the process's, and Metal has multisampling.
void MetalRenderingInit();

std::shared_ptr<EAGLContext> NewSharedContext(const std::shared_ptr<EAGLContext>& parent);

// Makes a context current for a scope and puts the previous one back.
class ScopedCurrentContext
{
public:
    explicit ScopedCurrentContext(EAGLContext* context);
    explicit ScopedCurrentContext(RovedDisplaySurfaceBase* surface);
    ~ScopedCurrentContext();

private:
    EAGLContext* m_Previous = nullptr;
    bool m_Changed = false;
};

// Prints "OpenGLES error 0x%04X in %s:%i" with the caller's file and line when GL
// has an error, and goes on.
void CheckGLESError(SourceLocation where = SourceLocation::Current());

void BuildScreenBuffersGLES(RovedDisplaySurfaceGLES& surface);
void FreeScreenBuffersGLES(RovedDisplaySurfaceGLES& surface);
void BuildTargetBuffersGLES(RovedDisplaySurfaceGLES& surface);
void FreeTargetBuffersGLES(RovedDisplaySurfaceGLES& surface);
void BuildDepthBufferGLES(RovedDisplaySurfaceGLES& surface);
void FreeDepthBufferGLES(RovedDisplaySurfaceGLES& surface);
void WrapEngineBuffersGLES(RovedDisplaySurfaceGLES& surface);
void FreeEngineBuffersGLES(RovedDisplaySurfaceGLES& surface);
void PreparePresentGLES(RovedDisplaySurfaceGLES& surface);
// Draws the views the engine shows over the game (the activity indicator) into
// the screen's buffer; the present does it before showing the frame.
void DrawViewsOverGameGLES(RovedDisplaySurfaceGLES& surface);
void PresentScreenGLES(RovedDisplaySurfaceGLES& surface);
void BeginDisplayFrameGLES(RovedDisplaySurfaceGLES& surface);
void EndDisplayFrameGLES(RovedDisplaySurfaceGLES& surface);
