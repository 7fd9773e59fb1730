/*
 * Connects the game's view to the engine: touches, key presses and pointer reports are passed on,
 * and layout and rotation update the screen state. A size change takes two steps: LayoutSubviews
 * notes it in m_RecreateView, and DidRotate later tells the render delegate and runs a frame.
 * m_CurOrientation is handed to the screen update and replaced by its result, so it carries over
 * between calls.
 */
#include "Classes/UI/RovedView.h"

#include "Classes/PluginListeners.h"
#include "Classes/RovedAppController.h"
#include "Classes/ShellRuntime.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/HardwareInput.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"

RovedView::RovedView(CGRect frame, CGFloat scale) : UIView(frame)
{
    SetMultipleTouchEnabled(true);
    // The scale has to be set before OnUpdateSurfaceSize, which multiplies by it: a 320 by 480
    // frame at scale 2 is reported as 640 by 960.
    SetContentScaleFactor(scale);
    OnUpdateSurfaceSize(frame.size);
}

RovedView::~RovedView()
{
    // If another view has been registered since, that registration stays.
    if (GetRovedView() == this)
        SetRovedView(nullptr);
}

void RovedView::OnUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const CGFloat scale = ContentScaleFactor();
    m_CurOrientation = UpdateScreenSizeAndOrientation(int32_t(uint32_t(size.width * scale)),
                                                      int32_t(uint32_t(size.height * scale)), m_CurOrientation);
}

void RovedView::WillRotateToOrientation(int32_t to, int32_t from)
{
    to = ClampOrientation(to);
    from = ClampOrientation(from);
    // With no starting orientation there is no transform to apply, so the target is taken as it
    // is.
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
}

// There is no rendering surface to rebuild here: the render delegate still hears
// of the new size around the rebuild, and the engine redraws at once so that the
// next frame shows it.
void RovedView::DidRotate()
{
    if (!m_RecreateView)
        return;
    // The flag is spent even when rendering is not ready yet, so a size change noted before then
    // is not announced later.
    m_RecreateView = false;
    if (!renderingReady)
        return;
    RovedAppController* app = GetAppController();
    RenderPluginDelegate* delegate = app != nullptr ? app->RenderDelegate() : nullptr;
    if (delegate != nullptr)
    {
        RenderingSurfaceParams params;
        GetRequestedRenderingSize(params.renderWidth, params.renderHeight);
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
        // The screen size is set between the two delegate calls, so it is already in place when
        // the second one runs.
        SetScreenSizeFromBackBuffer(params.renderWidth, params.renderHeight);
        delegate->OnAfterMainDisplaySurfaceRecreate();
    }
    if (engineReady && !IsPlayerPaused())
        RunShellFrame();
}

void RovedView::LayoutSubviews()
{
    const CGSize size = Bounds().size;
    // The comparison must come before OnUpdateSurfaceSize, which overwrites m_SurfaceSize and
    // would make the two sizes equal.
    if (size.width != m_SurfaceSize.width || size.height != m_SurfaceSize.height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(size);
    UIView::LayoutSubviews();
}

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
    HandleHardwareKey(press.key.keyCode, true);
}

void RovedView::PressesEnded(const UIPress& press)
{
    HandleHardwareKey(press.key.keyCode, false);
}

void RovedView::PointerChanged(const UIPointerReport& pointer)
{
    HandleHardwarePointer(pointer.buttonMask, float(pointer.scrollX), float(pointer.scrollY));
}
