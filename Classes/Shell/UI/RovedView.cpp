/*
 * Keeps the game view's pixel size, orientation and rendering surface in step with its layout, and
 * passes input on to the engine. Layout only marks a changed size in m_RecreateView; the surface
 * is rebuilt later, by DidRotate after a turn or by RecreateGLESSurfaceIfNeeded, and
 * RecreateGLESSurface clears the mark. InitializeForAPI has to run before a view is constructed,
 * because the constructor reads the chosen API to decide whether to make a Metal layer.
 */
#include "Classes/Shell/UI/RovedView.h"

#include "Classes/Shell/PluginListeners.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/OrientationSupport.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/HardwareInput.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"

// ---- Rendering views ----
namespace
{
// The layer class rendering views are made with: the Metal layer's API, or none.
int32_t gLayerClassAPI = kRenderingAPINone;
} // namespace

void RovedRenderingView::InitializeForAPI(int32_t api)
{
    gLayerClassAPI = api == kRenderingAPIMetal ? kRenderingAPIMetal : kRenderingAPINone;
}

RovedRenderingView::RovedRenderingView(CGRect frame, CGFloat scale) : UIView(frame)
{
    SetContentScaleFactor(scale);
    // The layer is sized in pixels: a 320x480 point frame at scale 2 gives 640x960. For other APIs
    // no layer is made, hence the null tests on MetalLayer() below.
    if (gLayerClassAPI == kRenderingAPIMetal)
        m_MetalLayer = metal::MetalRef<metal::MetalLayer>::Adopt(
            new metal::MetalLayer(uint32_t(frame.size.width * scale), uint32_t(frame.size.height * scale)));
}

// ---- The game's view ----
RovedView::RovedView(CGRect frame, CGFloat scale) : RovedRenderingView(frame, scale)
{
    SetMultipleTouchEnabled(true);
    // Records the starting size, so a first layout with the same bounds does not ask for a
    // rebuild.
    OnUpdateSurfaceSize(frame.size);
    // The drawable's texture is sampled and copied into, not only drawn to.
    if (RovedSelectedRenderingAPI() == kRenderingAPIMetal && MetalLayer() != nullptr)
        MetalLayer()->framebufferOnly = false;
}

RovedView::~RovedView()
{
    // Clears the registration only if it still names this view; a view registered later keeps its
    // place.
    if (GetRovedView() == this)
        SetRovedView(nullptr);
}

void RovedView::OnUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const CGFloat scale = ContentScaleFactor();
    // The engine gets whole pixels, fractions cut off, plus the present orientation, and its
    // answer becomes the new m_CurOrientation.
    m_CurOrientation = UpdateScreenSizeAndOrientation(int32_t(uint32_t(size.width * scale)),
                                                      int32_t(uint32_t(size.height * scale)), m_CurOrientation);
    if (RovedSelectedRenderingAPI() == kRenderingAPIMetal && MetalLayer() != nullptr)
        MetalLayer()->SetDrawableSize(uint32_t(size.width * scale), uint32_t(size.height * scale));
}

void RovedView::WillRotateToOrientation(int32_t to, int32_t from)
{
    to = ClampOrientation(to);
    from = ClampOrientation(from);
    // With no earlier orientation the target is taken as it is. Otherwise the view's own
    // orientation is turned by the same angle, even if it differs from the interface's: at 4, a
    // turn from 1 to 3 (+90) gives 1.
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
}

// After a turn: a view whose size changed gets a surface of the new size, and
// the engine redraws at once so that the next frame shows it.
void RovedView::DidRotate()
{
    if (!m_RecreateView)
        return;
    RecreateGLESSurface();
    // A frame run inside the rebuild has suppressPresent set; this one follows with the flag
    // lowered again.
    if (engineReady && !IsPlayerPaused())
        RunShellFrame();
}

namespace
{
// The surface the engine asks for now: the requested rendering size, the
// quality level's anti-aliasing, the colour space and the depth setting.
RenderingSurfaceParams RequestedSurfaceParams()
{
    RenderingSurfaceParams params;
    GetRequestedRenderingSize(params.renderWidth, params.renderHeight);
    params.sampleCount = GetQualityAntiAliasing();
    params.srgb = IsLinearColorSpace();
    params.disableDepthAndStencil = GetDisableDepthAndStencilSetting() != 0;
    params.useTextureCache = false;
    return params;
}

bool SurfaceMatches(const RovedDisplaySurfaceBase& surface, const RenderingSurfaceParams& params)
{
    // Sample counts matter only where msaaSupported is set. Elsewhere a request for 4 samples
    // still matches a surface with 1, so it causes no rebuild between frames.
    return surface.targetWidth == uint32_t(params.renderWidth) &&
           surface.targetHeight == uint32_t(params.renderHeight) &&
           (surface.disableDepthAndStencil != 0) == params.disableDepthAndStencil &&
           (!GetRenderingFlagsGLES().msaaSupported || surface.sampleCount == params.sampleCount) &&
           (surface.srgb != 0) == params.srgb;
}

DisplayConnection* MainDisplayConnection()
{
    // Null until rendering is ready, which callers take as having no surface to compare or
    // rebuild.
    return renderingReady ? DisplayManager::Instance().MainDisplay() : nullptr;
}
} // namespace

// Between frames: a surface whose size, anti-aliasing, colour space or depth
// setting no longer matches what the engine asks for is rebuilt.
void RovedView::RecreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = MainDisplayConnection();
    const RovedDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    // A marked size change forces the rebuild even if the parameters match. Without a mark, a
    // missing surface is left alone.
    if (!m_RecreateView && (surface == nullptr || SurfaceMatches(*surface, RequestedSurfaceParams())))
        return;
    RecreateGLESSurface();
}

void RovedView::RecreateGLESSurface()
{
    DisplayConnection* main = MainDisplayConnection();
    if (main == nullptr)
    {
        // The mark is dropped although nothing was rebuilt; a later mismatch with the requested
        // parameters is still found by SurfaceMatches.
        m_RecreateView = false;
        return;
    }
    RenderingSurfaceParams params = RequestedSurfaceParams();
    RovedAppController* app = GetAppController();
    RenderPluginDelegate* delegate = app != nullptr ? app->RenderDelegate() : nullptr;
    // A delegate, if present, is told before the old surface is replaced and again once the engine
    // has the new back buffers.
    if (delegate != nullptr)
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
    main->RecreateSurface(params);
    // The new buffers must reach the engine before the frame below, which would otherwise run with
    // the previous ones.
    if (const RovedDisplaySurfaceBase* surface = main->Surface(); surface != nullptr && surface->engineColorBuffer)
        SetMainDisplayBackBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
    if (delegate != nullptr)
        delegate->OnAfterMainDisplaySurfaceRecreate();
    if (engineReady)
    {
        // Redraws into the new surface with suppressPresent raised for this frame only; a paused
        // player gets no frame.
        suppressPresent = true;
        if (!IsPlayerPaused())
            RunShellFrame();
        suppressPresent = false;
    }
    m_RecreateView = false;
}

void RovedView::LayoutSubviews()
{
    const CGSize size = Bounds().size;
    // Compared before OnUpdateSurfaceSize overwrites m_SurfaceSize; afterwards the sizes would be
    // equal and no change would be noticed.
    if (size.width != m_SurfaceSize.width || size.height != m_SurfaceSize.height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(size);
    // A copy: a follower may change the view's subviews.
    const std::vector<std::shared_ptr<UIView>> subviews = Subviews();
    // Followers are told after the new size and orientation are stored, so they can lay themselves
    // out against current values.
    for (const std::shared_ptr<UIView>& subview : subviews)
        if (auto* follower = dynamic_cast<RovedViewLayoutFollower*>(subview.get()))
            follower->OnRovedUpdateViewLayout();
    UIView::LayoutSubviews();
}

// The four touch handlers pass their arguments on unchanged and do not call the base class.
void RovedView::TouchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesBegan(touches, event);
}

void RovedView::TouchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesMoved(touches, event);
}

void RovedView::TouchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesEnded(touches, event);
}

void RovedView::TouchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesCancelled(touches, event);
}

void RovedView::PressesBegan(const UIPress& press)
{
    // The flag tells press (true) from release (false); of the press, only the key code is passed
    // on.
    HandleHardwareKey(press.key.keyCode, true);
}

void RovedView::PressesEnded(const UIPress& press)
{
    HandleHardwareKey(press.key.keyCode, false);
}

void RovedView::PointerChanged(const UIPointerReport& pointer)
{
    // Buttons travel as one mask, so a single report can carry several of them along with the
    // scroll amounts.
    HandleHardwarePointer(pointer.buttonMask, float(pointer.scrollX), float(pointer.scrollY));
}
