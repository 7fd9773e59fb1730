/*
 * Builds, wraps, presents and frees the OpenGL ES buffers behind one display surface. Drawing goes
 * to a multisampled framebuffer if there is one, else to a target texture of its own size, else
 * straight to the screen's framebuffer, and the depth buffer and the engine's handles follow that
 * same choice. At the end of a frame PreparePresentGLES moves the picture down this chain to the
 * screen buffer, which PresentScreenGLES then shows. InitRenderingGLES has to set the shared
 * capability flags before buffers are built, and most functions select the surface's context for
 * their own duration.
 */
#include "Classes/Roved/DisplaySurfaceGLES.h"

#include "Classes/RovedAppController.h"
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"

#include <initializer_list>
#include <vector>

namespace
{
// Written by InitRenderingGLES and read whenever buffers are built or a frame is finished.
RenderingFlagsGLES gRenderingFlags;

// The device is not tested for null here. Callers make sure that DisplayGlueGLES::Get() returns
// one before they enter the build, free and present functions, as DisplayConnection does.
GLApiTable& GL()
{
    return DisplayGlueGLES::Get()->GL();
}

bool IsES3(const RovedDisplaySurfaceGLES& surface)
{
    return surface.api == kRenderingAPIOpenGLES3;
}

bool UsesMSAA(const RovedDisplaySurfaceGLES& surface)
{
    // Counts of 0 and 1 both mean plain rendering; the first multisampled count is 2.
    return gRenderingFlags.msaaSupported && surface.sampleCount > 1;
}

// Multisampled storage: the ES 3 call, or on ES 2 the vendor form when discard
// (and so the multisample extension family) exists.
void MultisampledStorage(RovedDisplaySurfaceGLES& surface, uint32_t format)
{
    GLApiTable& gl = GL();
    if ((IsES3(surface) || gRenderingFlags.discardSupported) && gl.glRenderbufferStorageMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.sampleCount, format, GLsizei(surface.targetWidth),
                                            GLsizei(surface.targetHeight));
    CheckGLESError();
}

void Discard(GLenum target, std::initializer_list<GLenum> attachments)
{
    GLApiTable& gl = GL();
    // Discarding is a hint that spares memory traffic, so where the call is missing the frame
    // still comes out right.
    if (gl.glInvalidateFramebuffer)
        gl.glInvalidateFramebuffer(target, GLsizei(attachments.size()), attachments.begin());
    CheckGLESError();
}

GLenum DrawTarget()
{
    // Slot 0 is the draw side and slot 1 the read side, here and in BindFramebufferGLES.
    return GL().Translation().FramebufferTarget(0);
}
} // namespace

// ---- Set-up ----
const RenderingFlagsGLES& GetRenderingFlagsGLES()
{
    return gRenderingFlags;
}

void InitRenderingGLES()
{
    const int32_t api = GetSelectedRenderingAPI();
    ROVED_VERIFY(api == kRenderingAPIOpenGLES2 || api == kRenderingAPIOpenGLES3,
                 "api == apiOpenGLES2 || api == apiOpenGLES3");
    // ES 3 has discard, multisampling and packed depth-stencil in its core; on ES 2 each depends
    // on an extension.
    if (api == kRenderingAPIOpenGLES3)
        gRenderingFlags = RenderingFlagsGLES{true, true, true};
    else
        gRenderingFlags = RenderingFlagsGLES{GLESHasExtension("GL_EXT_discard_framebuffer"),
                                             GLESHasExtension("GL_APPLE_framebuffer_multisample"),
                                             GLESHasExtension("GL_OES_packed_depth_stencil")};
}

std::shared_ptr<EAGLContext> NewSharedContext(const std::shared_ptr<EAGLContext>& parent)
{
    if (!parent)
        return nullptr;
    // A share group covers only contexts of the same kind, so the API is taken over with it.
    // Framebuffer objects are not shared, which is why each surface's framebuffers are handled
    // with its own context current.
    return EAGLContext::InitWithAPI(parent->API(), parent->Sharegroup());
}

ScopedCurrentContext::ScopedCurrentContext(EAGLContext* context) : m_Previous(EAGLContext::CurrentContext())
{
    // Switches only if the wanted context is not yet current. The build functions call the free
    // functions, which have guards of their own; those inner guards find the context in place and
    // do nothing, on entry or exit. A null context leaves the current one as it is.
    if (context && context != m_Previous)
    {
        EAGLContext::SetCurrentContext(context);
        m_Changed = true;
    }
}

// A null or Metal surface has no GL context to offer, so the guard then does nothing.
ScopedCurrentContext::ScopedCurrentContext(RovedDisplaySurfaceBase* surface)
    : ScopedCurrentContext(surface && surface->api != kRenderingAPIMetal
                               ? static_cast<RovedDisplaySurfaceGLES*>(surface)->context.get()
                               : nullptr)
{
}

ScopedCurrentContext::~ScopedCurrentContext()
{
    if (m_Changed)
        EAGLContext::SetCurrentContext(m_Previous);
}

void CheckGLESError(SourceLocation where)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !glue->GL().glGetError)
        return;
    // Takes one error off GL and goes on. The place printed is that of the check, while the
    // failing call may be any since the last check: an invalid operation shows as 0x0502 with the
    // caller's file and line.
    if (const GLenum error = glue->GL().glGetError(); error != GL_NO_ERROR)
        PrintConsole("OpenGLES error 0x%04X in %s:%i\n", error, where.file, where.line);
}

// ---- Screen buffers ----
void BuildScreenBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    // Frees the old set first, so the same call serves for the first build and for a new size.
    FreeScreenBuffersGLES(surface);
    GLApiTable& gl = GL();
    surface.layer->opaque = true;
    // The layer need not keep its picture after a present, so each frame has to be drawn in full.
    surface.layer->retainedBacking = false;
    // Also used for the multisampled colour storage and the engine's handles, so this stage must
    // have run before those are made.
    surface.colorFormat = 0x8058;
    gl.glGenRenderbuffers(1, &surface.systemColorRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    // The storage belongs to the layer rather than to GL alone, which is what lets the
    // renderbuffer be presented on the screen.
    surface.context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface.layer);
    CheckGLESError();
    gl.glGenFramebuffers(1, &surface.systemFramebuffer);
    BindFramebufferGLES(0, surface.systemFramebuffer);
    gl.glFramebufferRenderbuffer(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    CheckGLESError();
}

void FreeScreenBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    GLApiTable& gl = GL();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    BindFramebufferGLES(0, 0);
    if (surface.systemColorRenderbuffer)
    {
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
        // A null drawable parts the renderbuffer from the layer before the name is deleted, so the
        // layer's storage is not left tied to it.
        surface.context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.glDeleteRenderbuffers(1, &surface.systemColorRenderbuffer);
        surface.systemColorRenderbuffer = 0;
    }
    // Without a target of its own the depth hangs on the screen's framebuffer.
    if (!surface.targetFramebuffer && !surface.msaaFramebuffer && surface.depthRenderbuffer)
    {
        gl.glDeleteRenderbuffers(1, &surface.depthRenderbuffer);
        surface.depthRenderbuffer = 0;
    }
    if (surface.systemFramebuffer)
    {
        uint32_t replacement = 0;
        gl.DeleteFramebuffer(surface.systemFramebuffer, replacement);
        surface.systemFramebuffer = 0;
    }
    CheckGLESError();
}

// ---- Target buffers ----
void BuildTargetBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    FreeTargetBuffersGLES(surface);
    GLApiTable& gl = GL();
    // With a 1280 x 720 target on a 1920 x 1080 screen the frame needs a texture that is later
    // scaled up. At equal sizes without the texture cache there is none, and drawing goes straight
    // to the screen or to the multisampled buffer.
    const bool otherSize = surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight;
    if (otherSize || surface.useTextureCache)
    {
        // No video texture cache here: the target is a plain texture.
        surface.targetColorTexture = gl.GenTexture();
        // The binding is restored through the table's own tracking once the texture is set up. If
        // no unit has been made active yet, unit 0 is asked.
        const uint32_t previous =
            gl.GetBoundTexture(gl.GetActiveTextureUnit() == kInvalidGLName ? 0 : gl.GetActiveTextureUnit());
        gl.BindTexture(surface.targetColorTexture, kTextureTarget2D);
        // Linear filtering suits a picture that may be scaled to the screen. Clamping matters as
        // well: ES 2 samples a texture whose sides are not powers of two only with clamped edges
        // and no mipmaps.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface.targetWidth), GLsizei(surface.targetHeight), 0,
                        GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &surface.targetFramebuffer);
        BindFramebufferGLES(0, surface.targetFramebuffer);
        gl.glFramebufferTexture2D(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorTexture, 0);
        gl.BindTexture(previous, kTextureTarget2D);
        CheckGLESError();
    }
    // Comes on top of the target texture, not in its place: with both, samples are resolved into
    // the texture and that is copied to the screen.
    if (UsesMSAA(surface))
    {
        gl.glGenRenderbuffers(1, &surface.msaaColorRenderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRenderbuffer);
        gl.glGenFramebuffers(1, &surface.msaaFramebuffer);
        BindFramebufferGLES(0, surface.msaaFramebuffer);
        MultisampledStorage(surface, surface.colorFormat);
        gl.glFramebufferRenderbuffer(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     surface.msaaColorRenderbuffer);
        CheckGLESError();
    }
}

void FreeTargetBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    GLApiTable& gl = GL();
    // A texture that came from the video cache belongs to the cache, so only a name generated here
    // is deleted.
    if (surface.targetColorTexture && !surface.cvTextureCacheTexture)
        gl.DeleteTexture(surface.targetColorTexture);
    surface.targetColorTexture = 0;
    // Both sides are unbound first, so that no framebuffer about to be deleted is still bound.
    BindFramebufferGLES(0, 0);
    BindFramebufferGLES(1, 0);
    surface.cvTextureCacheTexture = surface.cvImageBuffer = surface.cvTextureCache = nullptr;
    uint32_t replacement = 0;
    if (surface.targetFramebuffer)
        gl.DeleteFramebuffer(surface.targetFramebuffer, replacement);
    surface.targetFramebuffer = 0;
    if (surface.msaaColorRenderbuffer)
        gl.glDeleteRenderbuffers(1, &surface.msaaColorRenderbuffer);
    surface.msaaColorRenderbuffer = 0;
    if (surface.msaaFramebuffer)
        gl.DeleteFramebuffer(surface.msaaFramebuffer, replacement);
    surface.msaaFramebuffer = 0;
    CheckGLESError();
}

// ---- Depth ----
void BuildDepthBufferGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    FreeDepthBufferGLES(surface);
    // Leaves the depth name at 0, for which WrapEngineBuffersGLES puts in a placeholder.
    if (surface.disableDepthAndStencil)
        return;
    GLApiTable& gl = GL();
    surface.depthFormat = gRenderingFlags.packedDepthStencilSupported ? 0x88F0 : 0x81A6;
    gl.glGenRenderbuffers(1, &surface.depthRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    // Depth must have as many samples as the colour buffer beside it, or the framebuffer is
    // incomplete.
    if (UsesMSAA(surface))
        MultisampledStorage(surface, surface.depthFormat);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, GLsizei(surface.targetWidth),
                                 GLsizei(surface.targetHeight));
    // The same order of preference as in WrapEngineBuffersGLES; the two must agree, or the engine
    // would draw to a framebuffer without this depth.
    const uint32_t framebuffer = surface.msaaFramebuffer     ? surface.msaaFramebuffer
                                 : surface.targetFramebuffer ? surface.targetFramebuffer
                                                             : surface.systemFramebuffer;
    BindFramebufferGLES(0, framebuffer);
    gl.glFramebufferRenderbuffer(DrawTarget(), GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    // One packed renderbuffer serves both attachments. Without packed support there is depth but
    // no stencil.
    if (gRenderingFlags.packedDepthStencilSupported)
        gl.glFramebufferRenderbuffer(DrawTarget(), GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    CheckGLESError();
}

void FreeDepthBufferGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    if (surface.depthRenderbuffer)
        GL().glDeleteRenderbuffers(1, &surface.depthRenderbuffer);
    surface.depthRenderbuffer = 0;
    CheckGLESError();
}

// ---- Engine buffers ----
void WrapEngineBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    // A sample count of 0 is described to the engine as 1; the screen's own buffers have one
    // sample in any case.
    const RenderBufferDesc target{int32_t(surface.targetWidth), int32_t(surface.targetHeight), 1,
                                  std::max(surface.sampleCount, 1), true};
    const RenderBufferDesc system{int32_t(surface.systemWidth), int32_t(surface.systemHeight), 1, 1, true};

    uint32_t colorTexture = 0, colorRenderbuffer = 0, framebuffer = 0;
    // A multisampled buffer is a renderbuffer and the target a texture, so just one of the two
    // names is set and the other stays 0.
    if (surface.msaaFramebuffer)
    {
        colorRenderbuffer = surface.msaaColorRenderbuffer;
        framebuffer = surface.msaaFramebuffer;
    }
    else if (surface.targetFramebuffer)
    {
        colorTexture = surface.targetColorTexture;
        framebuffer = surface.targetFramebuffer;
    }
    else
    {
        colorRenderbuffer = surface.systemColorRenderbuffer;
        framebuffer = surface.systemFramebuffer;
    }
    // The engine's colour and depth handles are passed in again when wrapped, while the system and
    // resolve handles below are destroyed and made new.
    surface.engineColorBuffer = WrapGLESRenderBuffer(surface.engineColorBuffer, true, colorTexture, colorRenderbuffer,
                                                     surface.colorFormat, target);
    surface.engineDepthBuffer = surface.depthRenderbuffer
                                    ? WrapGLESRenderBuffer(surface.engineDepthBuffer, false, 0,
                                                           surface.depthRenderbuffer, surface.depthFormat, target)
                                    : CreatePlaceholderRenderBuffer(surface.engineDepthBuffer, false, target);
    RegisterFramebufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer, framebuffer);

    DestroyRenderBuffer(surface.systemColorBuffer);
    DestroyRenderBuffer(surface.systemDepthBuffer);
    DestroyRenderBuffer(surface.targetResolveBuffer);
    surface.systemColorBuffer = surface.systemDepthBuffer = surface.targetResolveBuffer = nullptr;
    // When the engine draws straight to the screen, its own handles already stand for the screen's
    // buffers, and no copy is needed at present time.
    if (!surface.msaaFramebuffer && !surface.targetFramebuffer)
        return;
    surface.systemColorBuffer =
        WrapGLESRenderBuffer(nullptr, true, 0, surface.systemColorRenderbuffer, surface.colorFormat, system);
    surface.systemDepthBuffer = CreatePlaceholderRenderBuffer(nullptr, false, system);
    RegisterFramebufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer, surface.systemFramebuffer);
    // Needed only with both: the engine's colour buffer is then the multisampled one, and the copy
    // to the screen must read the resolved texture instead.
    if (surface.msaaFramebuffer && surface.targetFramebuffer)
        surface.targetResolveBuffer =
            WrapGLESRenderBuffer(nullptr, true, surface.targetColorTexture, 0, surface.colorFormat, target);
}

void FreeEngineBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    // Each handle is cleared once destroyed, so none is left pointing at a buffer that is gone.
    for (RenderBufferHandle* handle :
         {&surface.engineColorBuffer, &surface.systemColorBuffer, &surface.engineDepthBuffer,
          &surface.systemDepthBuffer, &surface.targetResolveBuffer})
    {
        DestroyRenderBuffer(*handle);
        *handle = nullptr;
    }
}

// ---- Frames ----
void PreparePresentGLES(RovedDisplaySurfaceGLES& surface)
{
    // The order matters: samples are resolved first, then the screenshot and the render delegate
    // get the finished picture, then it is copied to the screen buffer, and only after that are
    // contents discarded.
    ScopedCurrentContext current(&surface);
    GLApiTable& gl = GL();
    if (UsesMSAA(surface) && surface.msaaFramebuffer)
    {
        const uint32_t destination = surface.targetFramebuffer ? surface.targetFramebuffer : surface.systemFramebuffer;
        BindFramebufferGLES(1, surface.msaaFramebuffer);
        BindFramebufferGLES(0, destination);
        // The resolve needs colour alone, so depth and stencil can be dropped before it.
        Discard(GL_READ_FRAMEBUFFER, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
        // Source and destination rectangles are equal because a multisampled blit cannot scale;
        // fitting the screen is left to the copy below. The ES 2 call takes no rectangles and
        // works from the read to the draw framebuffer bound above.
        if (IsES3(surface))
            gl.glBlitFramebuffer(0, 0, GLint(surface.targetWidth), GLint(surface.targetHeight), 0, 0,
                                 GLint(surface.targetWidth), GLint(surface.targetHeight), GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
        else if (gl.glResolveMultisampleFramebufferAPPLE)
            gl.glResolveMultisampleFramebufferAPPLE();
        CheckGLESError();
        FramePixels::Copied("multisample resolve", int32_t(surface.targetWidth), int32_t(surface.targetHeight));
    }
    if (surface.screenshotEnabled && IsScreenshotRequested())
    {
        // Pixels cannot be read from a multisampled framebuffer, so the resolved one is bound. The
        // capture happens before scaling: a 1280 x 720 target is bound at that size even on a
        // larger screen.
        BindFramebufferGLES(1, surface.targetFramebuffer ? surface.targetFramebuffer : surface.systemFramebuffer);
        CaptureScreenshot();
    }
    if (RovedAppController* controller = GetAppController())
        if (RenderPluginDelegate* delegate = controller->RenderDelegate())
            delegate->OnFrameResolved();
    if (surface.targetColorTexture)
    {
        // WrapEngineBuffersGLES makes these two whenever there is a target framebuffer, so this
        // holds if the wrapping followed the last build.
        ROVED_VERIFY(surface.systemColorBuffer && surface.systemDepthBuffer,
                     "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // With multisampling the source is the resolved texture; without it the engine's colour
        // buffer is that texture itself.
        BlitToSystemBuffers(surface.targetResolveBuffer ? surface.targetResolveBuffer : surface.engineColorBuffer,
                            surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    if (gRenderingFlags.discardSupported)
    {
        // Each discard names its framebuffer: the screenshot and the copy above
        // may have left another one bound for reading, and the screen's colour
        // must survive.
        if (surface.msaaFramebuffer)
        {
            // Its colour can go too, as it has been resolved by now; the same holds for the target
            // after the copy.
            BindFramebufferGLES(1, surface.msaaFramebuffer);
            Discard(GL_READ_FRAMEBUFFER, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
        }
        if (surface.targetFramebuffer)
        {
            BindFramebufferGLES(0, surface.targetFramebuffer);
            Discard(DrawTarget(), {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
        }
        BindFramebufferGLES(0, surface.systemFramebuffer);
        Discard(DrawTarget(), {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
    }
}

void PresentScreenGLES(RovedDisplaySurfaceGLES& surface)
{
    // Nothing can be shown before the screen stage has run or when the context could not be made.
    if (!surface.context || !surface.systemColorRenderbuffer)
        return;
    ScopedCurrentContext current(&surface);
    // Presenting works on the renderbuffer bound at that moment, and earlier steps may have left
    // another one bound.
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    // A window that cannot show the frames would look like one that works: the
    // run ends with the reason instead.
    if (!surface.context->PresentRenderbuffer(GL_RENDERBUFFER) && surface.layer && surface.layer->window)
        EndRunWithoutWindow(surface.layer->window->failure);
}

// OpenGL ES needs no work per display at the start or end of a frame; DisplayManager still calls
// both for each surface.
void BeginDisplayFrameGLES(RovedDisplaySurfaceGLES&) {}
void EndDisplayFrameGLES(RovedDisplaySurfaceGLES&) {}
