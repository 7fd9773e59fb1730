/*
 * Builds, uses and frees the OpenGL ES objects behind one screen's surface, and takes a finished
 * frame from them to the screen. A frame moves through up to three framebuffers: multisampled,
 * then a target texture, then the screen's own, and a stage the surface does not need is left out
 * with its GL name at 0. The build functions for screen, target and depth fill those names in the
 * surface, and WrapEngineBuffersGLES then turns them into engine handles, so it has to run after
 * them. At the end of a frame PreparePresentGLES gets the pixels into the screen's buffer, and
 * PresentScreenGLES shows that buffer. The surface functions that issue GL calls make the
 * surface's context current for their duration, and the choices between paths rest on one set of
 * capability flags shared by all surfaces.
 */
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"

#include "Classes/Shell/Roved/CVTextureCache.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellTimings.h"
#include "Classes/Shell/UI/SplashScreen.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/UIActivityIndicatorView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
// Shared by every surface and filled by InitRenderingGLES or MetalRenderingInit. It has to be
// settled before a surface is built: UsesMSAA and the depth format read it at build time and again
// at present time, and both must get the same answer.
RenderingFlagsGLES gRenderingFlags;

// Needs the glue to exist already. CheckGLESError looks the glue up itself because it also allows
// for there being none.
GLApiTable& GL()
{
    return DisplayGlueGLES::Get()->GL();
}

bool IsES3(const RovedDisplaySurfaceGLES& surface)
{
    return surface.api == kRenderingAPIOpenGLES3;
}

// Sample counts of 0 and 1 both mean no multisampling; a count of 4 gives it only when the flag
// says the device can.
bool UsesMSAA(const RovedDisplaySurfaceGLES& surface)
{
    return gRenderingFlags.msaaSupported && surface.sampleCount > 1;
}

// Multisampled storage: the ES 3 call, or on ES 2 the vendor form when discard
// (and so the multisample extension family) exists.
void MultisampledStorage(RovedDisplaySurfaceGLES& surface, uint32_t format)
{
    // The storage goes to whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller binds
    // it first. Size and sample count come from the surface, which keeps the colour and depth
    // buffers of one framebuffer alike, as GL demands for a complete framebuffer.
    GLApiTable& gl = GL();
    if ((IsES3(surface) || gRenderingFlags.discardSupported) && gl.glRenderbufferStorageMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.sampleCount, format, GLsizei(surface.targetWidth),
                                            GLsizei(surface.targetHeight));
    CheckGLESError();
}

// Tells the driver that the attachments' contents are no longer needed, which spares it writing
// them back to memory. It is a hint: where the entry point is missing nothing happens, and the
// frame stays correct.
void Discard(GLenum target, std::initializer_list<GLenum> attachments)
{
    GLApiTable& gl = GL();
    if (gl.glInvalidateFramebuffer)
        gl.glInvalidateFramebuffer(target, GLsizei(attachments.size()), attachments.begin());
    CheckGLESError();
}

// Slot 0 is the framebuffer drawn to and slot 1 the one read from, the same numbering
// BindFramebufferGLES takes as its first argument.
GLenum DrawTarget()
{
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
    const int32_t api = RovedSelectedRenderingAPI();
    // A Metal run must not get here; it sets its flags through MetalRenderingInit.
    ROVED_VERIFY(api == kRenderingAPIOpenGLES2 || api == kRenderingAPIOpenGLES3,
                 "api == apiOpenGLES2 || api == apiOpenGLES3");
    // Discarding, multisampling and packed depth with stencil are all core features of ES 3, so no
    // extension is looked up there. On ES 2 each one depends on its own extension.
    if (api == kRenderingAPIOpenGLES3)
        gRenderingFlags = RenderingFlagsGLES{true, true, true};
    else
        gRenderingFlags = RenderingFlagsGLES{GLESHasExtension("GL_EXT_discard_framebuffer"),
                                             GLESHasExtension("GL_APPLE_framebuffer_multisample"),
                                             GLESHasExtension("GL_OES_packed_depth_stencil")};
}

void MetalRenderingInit()
{
    // Metal surfaces always multisample when asked to.
    gRenderingFlags.msaaSupported = true;
}

// The new context has the parent's API and share group, so textures and renderbuffers made in one
// can be used in the other. Framebuffer objects are not shared between contexts under GL's rules
// and have to be made in the context that uses them.
std::shared_ptr<EAGLContext> NewSharedContext(const std::shared_ptr<EAGLContext>& parent)
{
    if (!parent)
        return nullptr;
    return EAGLContext::InitWithAPI(parent->API(), parent->Sharegroup());
}

EAGLContext* GetCurrentContext()
{
    return EAGLContext::CurrentContext();
}

void SetCurrentContext(EAGLContext* context)
{
    EAGLContext::SetCurrentContext(context);
}

// The previous context is noted before the switch. When the wanted context is already current, or
// is null, nothing changes and the destructor has nothing to undo, so nested scopes such as a
// build function calling its free function cost no extra switch.
ScopedCurrentContext::ScopedCurrentContext(EAGLContext* context) : m_Previous(GetCurrentContext())
{
    if (context && context != m_Previous)
    {
        SetCurrentContext(context);
        m_Changed = true;
    }
}

// The cast holds only for a GLES surface, so the API is tested first. A null or Metal surface
// passes on a null context, which leaves the current one alone.
ScopedCurrentContext::ScopedCurrentContext(RovedDisplaySurfaceBase* surface)
    : ScopedCurrentContext(surface && surface->api != kRenderingAPIMetal
                               ? static_cast<RovedDisplaySurfaceGLES*>(surface)->context.get()
                               : nullptr)
{
}

// The previous context may have been null, in which case this leaves the thread without a current
// context again. It is held as a plain pointer, so it has to outlive the scope.
ScopedCurrentContext::~ScopedCurrentContext()
{
    if (m_Changed)
        SetCurrentContext(m_Previous);
}

void CheckGLESError(SourceLocation where)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !glue->GL().glGetError)
        return;
    // glGetError hands back one recorded error and clears it. The error may stem from any GL call
    // since the last check, so the place printed is where it was noticed, not necessarily where it
    // arose.
    if (const GLenum error = glue->GL().glGetError(); error != GL_NO_ERROR)
        PrintConsole("OpenGLES error 0x%04X in %s:%i\n", error, where.file, where.line);
}

// ---- Screen buffers ----
void BuildScreenBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    // Freeing first lets the function be called again on a live surface, for instance after a
    // change of size, without leaking the old names.
    FreeScreenBuffersGLES(surface);
    GLApiTable& gl = GL();
    // The layer's properties are set before the storage is taken from it below. Without retained
    // backing the buffer's contents are undefined after a present, so every frame has to fill the
    // whole screen buffer again.
    surface.layer->opaque = true;
    surface.layer->retainedBacking = false;
    // The multisampled buffer and the engine's handles take their format from this field too, so
    // the screen buffers are built before the target buffers.
    surface.colorFormat = 0x8058;
    gl.glGenRenderbuffers(1, &surface.systemColorRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    // The layer supplies the memory, and so the size, of the renderbuffer that is bound at this
    // moment.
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
        // Attaching a null drawable gives the layer's storage back before the name is deleted. The
        // call works on the bound renderbuffer, hence the binding just before it.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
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
namespace
{
// The target in a pixel buffer, through a texture cache of the surface's share
// group; nothing is kept when the cache or its texture cannot be made.
void BuildCacheBackedTargetGLES(RovedDisplaySurfaceGLES& surface)
{
    // On failure the colour texture stays 0, which BuildTargetBuffersGLES takes as the sign to
    // make a plain texture instead.
    if (!BuildCacheBackedTarget(surface))
        return;
    // The texture name belongs to the cache's texture object, so FreeTargetBuffersGLES must not
    // delete it itself.
    surface.targetColorTexture = uint32_t(GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture));
}
} // namespace

// Makes just the stages the surface needs. A 1280x720 target on a 1920x1080 screen gets a texture
// to be scaled up from; a target of the screen's size with no cache and one sample gets nothing,
// and the game draws straight into the screen's framebuffer. With 4 samples at the screen's size
// there is a multisampled buffer alone, resolved directly to the screen.
void BuildTargetBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    ScopedCurrentContext current(&surface);
    FreeTargetBuffersGLES(surface);
    GLApiTable& gl = GL();
    const bool otherSize = surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight;
    if (otherSize || surface.useTextureCache)
    {
        if (surface.useTextureCache)
            BuildCacheBackedTargetGLES(surface);
        const bool cacheBacked = surface.targetColorTexture != 0;
        if (!cacheBacked)
            surface.targetColorTexture = gl.GenTexture();
        // The engine's own binding is remembered and put back below, so that building a surface
        // does not change what its next draw samples. With no active unit known yet, unit 0 is
        // asked.
        const uint32_t previous =
            gl.GetBoundTexture(gl.GetActiveTextureUnit() == kInvalidGLName ? 0 : gl.GetActiveTextureUnit());
        gl.BindTexture(surface.targetColorTexture, kTextureTarget2D);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // ES 2 can sample a texture whose sides are not powers of two only with clamped edges and
        // no mipmaps, and screen sizes are rarely powers of two.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A cache-backed texture already has its storage in the pixel buffer; defining an image
        // here would cut it off from that buffer.
        if (!cacheBacked)
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface.targetWidth), GLsizei(surface.targetHeight),
                            0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &surface.targetFramebuffer);
        BindFramebufferGLES(0, surface.targetFramebuffer);
        gl.glFramebufferTexture2D(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorTexture, 0);
        gl.BindTexture(previous, kTextureTarget2D);
        CheckGLESError();
    }
    // This stage comes on top of the target texture, not in its place: when both exist the game
    // draws here and the texture receives the resolved pixels.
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
    // Must come before the cache's texture is reset below, since that field is what tells an owned
    // name from a borrowed one.
    if (surface.targetColorTexture && !surface.cvTextureCacheTexture)
        gl.DeleteTexture(surface.targetColorTexture);
    surface.targetColorTexture = 0;
    BindFramebufferGLES(0, 0);
    BindFramebufferGLES(1, 0);
    // Released from the dependent to the source: the texture first, then the pixel buffer it
    // shows, then the cache it was made through.
    surface.cvTextureCacheTexture.reset();
    surface.cvImageBuffer.reset();
    surface.cvTextureCache.reset();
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
    // The old buffer is already gone by now, so the name stays 0 and WrapEngineBuffersGLES gives
    // the engine a placeholder for depth.
    if (surface.disableDepthAndStencil)
        return;
    GLApiTable& gl = GL();
    surface.depthFormat = gRenderingFlags.packedDepthStencilSupported ? 0x88F0 : 0x81A6;
    gl.glGenRenderbuffers(1, &surface.depthRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    if (UsesMSAA(surface))
        MultisampledStorage(surface, surface.depthFormat);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, GLsizei(surface.targetWidth),
                                 GLsizei(surface.targetHeight));
    // The first stage of the chain is the one drawn into: multisampled, else target, else screen.
    // WrapEngineBuffersGLES picks its framebuffer in the same order, and the two have to agree.
    const uint32_t framebuffer = surface.msaaFramebuffer     ? surface.msaaFramebuffer
                                 : surface.targetFramebuffer ? surface.targetFramebuffer
                                                             : surface.systemFramebuffer;
    BindFramebufferGLES(0, framebuffer);
    gl.glFramebufferRenderbuffer(DrawTarget(), GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    // With the packed format one renderbuffer serves both attachments; otherwise the surface has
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
    // A sample count of 0 is described to the engine as 1.
    const RenderBufferDesc target{int32_t(surface.targetWidth), int32_t(surface.targetHeight), 1,
                                  std::max(surface.sampleCount, 1), true};
    const RenderBufferDesc system{int32_t(surface.systemWidth), int32_t(surface.systemHeight), 1, 1, true};

    // Exactly one of the texture and renderbuffer names is set, depending on the kind of storage
    // behind the stage the game draws into; the other stays 0.
    uint32_t colorTexture = 0, colorRenderbuffer = 0, framebuffer = 0;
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
    // The existing handle is passed in and the result stored, unlike the system handles below,
    // which are destroyed and made anew on each call.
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
    // The game draws straight into the screen's framebuffer here, so the engine's colour handle
    // already stands for it and separate system handles would name the same buffer twice.
    if (!surface.msaaFramebuffer && !surface.targetFramebuffer)
        return;
    surface.systemColorBuffer =
        WrapGLESRenderBuffer(nullptr, true, 0, surface.systemColorRenderbuffer, surface.colorFormat, system);
    surface.systemDepthBuffer = CreatePlaceholderRenderBuffer(nullptr, false, system);
    RegisterFramebufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer, surface.systemFramebuffer);
    // With both stages present the engine's colour handle wraps the multisampled renderbuffer, so
    // the copy to the screen needs a handle of its own for the resolved texture.
    if (surface.msaaFramebuffer && surface.targetFramebuffer)
        surface.targetResolveBuffer =
            WrapGLESRenderBuffer(nullptr, true, surface.targetColorTexture, 0, surface.colorFormat, target);
}

void FreeEngineBuffersGLES(RovedDisplaySurfaceGLES& surface)
{
    // Clearing the fields makes a later WrapEngineBuffersGLES start from null instead of a
    // destroyed handle.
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
    ScopedCurrentContext current(&surface);
    GLApiTable& gl = GL();
    if (UsesMSAA(surface) && surface.msaaFramebuffer)
    {
        const uint32_t destination = surface.targetFramebuffer ? surface.targetFramebuffer : surface.systemFramebuffer;
        BindFramebufferGLES(1, surface.msaaFramebuffer);
        BindFramebufferGLES(0, destination);
        // Only colour is resolved, so the multisampled depth and stencil can be dropped before the
        // copy.
        Discard(GL_READ_FRAMEBUFFER, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
        // Source and destination rectangles are equal because ES 3 does not allow a multisample
        // resolve to scale; any scaling is left to the copy to the screen below. The ES 2 call
        // takes no rectangles and works on the bound read and draw framebuffers.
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
        // Reads the resolved image at the target's size: GL refuses to read pixels from a
        // multisampled framebuffer.
        BindFramebufferGLES(1, surface.targetFramebuffer ? surface.targetFramebuffer : surface.systemFramebuffer);
        CaptureScreenshot();
    }
    if (RovedAppController* controller = GetAppController())
        if (RenderPluginDelegate* delegate = controller->RenderDelegate())
            delegate->OnFrameResolved();
    // Without a target texture the frame is already in the screen's buffer, drawn there or
    // resolved there.
    if (surface.targetColorTexture)
    {
        ROVED_VERIFY(surface.systemColorBuffer && surface.systemDepthBuffer,
                     "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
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

// ---- Views over the game ----
namespace
{
// The frame's pixels of a view: its rectangle in the points of the view the
// surface shows, at the surface's pixels per point, with GL's rows counted from
// the bottom.
struct PixelRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Gives an empty rectangle, which the caller takes as nothing to draw, when the views do not share
// a window. For example, 1280x720 pixels showing a view 640 points wide give a scale of 2; a 20x20
// view at (300, 160) becomes x 600, width and height 40, and y 720 - 320 - 40 = 360, its bottom
// edge counted from below.
PixelRect PixelRectOfView(const UIView& view, const UIView& shown, const RovedDisplaySurfaceGLES& surface)
{
    const CGFloat shownWidth = shown.Bounds().size.width;
    if (shownWidth <= 0 || view.Window() == nullptr || view.Window() != shown.Window())
        return {};
    const double scale = double(surface.systemWidth) / shownWidth;
    const CGPoint origin = view.ConvertPointToView(CGPoint{0, 0}, &shown);
    const CGSize size = view.Bounds().size;
    PixelRect rect;
    rect.x = int32_t(std::lround(origin.x * scale));
    rect.width = int32_t(std::lround(size.width * scale));
    rect.height = int32_t(std::lround(size.height * scale));
    rect.y = int32_t(surface.systemHeight) - int32_t(std::lround(origin.y * scale)) - rect.height;
    return rect;
}

// Twelve spokes round the centre, the leading one brightest and the others
// fading behind it; each a square of the screen's buffer cleared to its shade.
void DrawActivityIndicatorSpokes(const UIActivityIndicatorView& indicator, const PixelRect& box)
{
    // Expects the scissor test to be on and the screen's framebuffer to be bound, as
    // DrawViewsOverGameGLES arranges. A box of 40 pixels gives squares of 6 on a circle of radius
    // 13.6.
    GLApiTable& gl = GL();
    const int32_t side = std::min(box.width, box.height);
    const int32_t dot = std::max(2, side / 6);
    const double radius = side * 0.34;
    const double centreX = box.x + box.width / 2.0, centreY = box.y + box.height / 2.0;
    float rgb[3];
    indicator.SpokeColour(rgb);
    const int32_t lead = indicator.LeadingSpoke(CACurrentMediaTime());
    const int32_t count = UIActivityIndicatorView::kSpokeCount;
    for (int32_t spoke = 0; spoke < count; ++spoke)
    {
        // Clockwise from the top, as the platform's wheel turns.
        const double angle = spoke * 2 * M_PI / count;
        // Angle 0 has sine 0 and cosine 1, which is straight up since GL's rows grow upwards. Half
        // a square is taken off to centre it on the circle.
        const int32_t x = int32_t(std::lround(centreX + radius * std::sin(angle) - dot / 2.0));
        const int32_t y = int32_t(std::lround(centreY + radius * std::cos(angle) - dot / 2.0));
        // Adding the count keeps the remainder from going negative. With 12 spokes and spoke 3
        // leading, spoke 3 has shade 1.0, spoke 2 about 0.93, and spoke 4, the longest passed,
        // about 0.27.
        const float shade = 1.0f - 0.8f * float((lead - spoke + count) % count) / float(count);
        // A clear is confined to the scissor box, so it paints a square with no shader, vertex
        // data or blending.
        gl.glScissor(x, y, dot, dot);
        gl.glClearColor(rgb[0] * shade, rgb[1] * shade, rgb[2] * shade, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
}
} // namespace

// The platform composes the views over the game view with its layer; the
// window here shows the layer alone, so the one such view the engine asks for
// (the activity indicator) is drawn into the screen's buffer. That happens
// after the frame was read for screenshots, which show the game alone, as on
// the device.
void DrawViewsOverGameGLES(RovedDisplaySurfaceGLES& surface)
{
    const UIActivityIndicatorView* indicator = GetActivityIndicator();
    if (indicator == nullptr || !indicator->IsAnimating() || indicator->IsHidden() || !surface.systemFramebuffer)
        return;
    // The indicator lies over the main display's view, so surfaces of other screens are left as
    // they are.
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr || main->SurfaceGLES() != &surface || !main->View())
        return;
    const PixelRect box = PixelRectOfView(*indicator, *main->View(), surface);
    if (box.width <= 0 || box.height <= 0)
        return;
    GLApiTable& gl = GL();
    BindFramebufferGLES(0, surface.systemFramebuffer);
    gl.glViewport(0, 0, GLsizei(surface.systemWidth), GLsizei(surface.systemHeight));
    // Clears obey the colour mask, and the game's last draw may have left some channels masked
    // off.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glEnable(GL_SCISSOR_TEST);
    DrawActivityIndicatorSpokes(*indicator, box);
    gl.glDisable(GL_SCISSOR_TEST);
    CheckGLESError();
    // The device's record of the GL state no longer holds.
    if (GfxDevice* device = FindRealGfxDevice())
        device->InvalidateState();
}

namespace
{
const char* HowPresented(const RovedDisplaySurfaceGLES& surface)
{
    const EAGLWindow* window = surface.layer ? surface.layer->window : nullptr;
    if (!window)
        return "headless (flushed)";
    return window->presentsThroughSharedMemory ? "into the window through the X server's shared memory"
                                               : "into the window through its OpenGL ES surface";
}
} // namespace

void PresentScreenGLES(RovedDisplaySurfaceGLES& surface)
{
    // A surface whose screen buffers are not built, or have been freed, has nothing to show.
    if (!surface.context || !surface.systemColorRenderbuffer)
        return;
    ScopedCurrentContext current(&surface);
    DrawViewsOverGameGLES(surface);
    // Bound after the views are drawn, since the present shows whatever renderbuffer is bound at
    // that moment.
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    // A window that cannot show the frames would look like one that works: the
    // run ends with the reason instead.
    if (!surface.context->PresentRenderbuffer(GL_RENDERBUFFER) && surface.layer && surface.layer->window)
        EndRunWithoutWindow(surface.layer->window->failure);
    else
        ShellTimings::FramePresented(HowPresented(surface));
}

// Nothing is needed at either end of a GLES frame; the work is done in PreparePresentGLES and
// PresentScreenGLES.
void BeginDisplayFrameGLES(RovedDisplaySurfaceGLES&) {}
void EndDisplayFrameGLES(RovedDisplaySurfaceGLES&) {}
