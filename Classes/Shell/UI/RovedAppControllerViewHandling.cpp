/*
 * Builds the window's interface and swaps its root controller when the orientation request
 * changes. One root view, which is the game view itself, is handed from controller to controller;
 * the controllers are created on first use and kept, slot 0 for the autorotating one and slots 1
 * to 4 for the fixed orientations. CreateUI puts the first controller and the splash screen up,
 * and ShowGameUI later replaces the splash with the game. CheckOrientationRequest then leads
 * either to the autorotating controller or through OrientInterface to a fixed one.
 */
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "Classes/Shell/UI/OrientationSupport.h"
#include "Classes/Shell/UI/RovedView.h"
#include "Classes/Shell/UI/RovedViewControllerBase.h"
#include "Classes/Shell/UI/SplashScreen.h"
#include "External/Foundation/NSBundle.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"

#include <utility>

namespace
{
// Before the engine knows an orientation, the interface keeps the one it shows.
int32_t RequestedInterfaceOrientation()
{
    // 0 means the engine has no request yet, since clamping lets 0 through; the status bar then
    // decides, or portrait when there is no application object.
    const int32_t requested = ClampOrientation(GetRequestedOrientation());
    if (requested != 0)
        return requested;
    UIApplication* application = UIApplication::SharedApplication();
    return application != nullptr ? application->StatusBarOrientation() : UIInterfaceOrientationPortrait;
}
} // namespace

std::shared_ptr<UIView> RovedAppController::CreateRovedView()
{
    auto view = std::make_shared<::RovedView>(UIScreen::MainScreen().Bounds(), UIScreen::MainScreen().Scale());
    // SetRovedView gets a plain pointer while the caller receives the owning one; the view's
    // destructor clears that registration.
    SetRovedView(view.get());
    return view;
}

std::shared_ptr<UIViewController> RovedAppController::CreateAutorotatingRovedViewController()
{
    return std::make_shared<RovedDefaultViewController>();
}

std::shared_ptr<UIViewController> RovedAppController::CreateRovedViewControllerForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 1:
        return std::make_shared<RovedPortraitOnlyViewController>();
    case 2:
        return std::make_shared<RovedPortraitUpsideDownOnlyViewController>();
    case 3:
        return std::make_shared<RovedLandscapeRightOnlyViewController>();
    case 4:
        return std::make_shared<RovedLandscapeLeftOnlyViewController>();
    default:
        ErrorString("bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

std::shared_ptr<UIViewController> RovedAppController::CreateRootViewControllerForOrientation(int32_t orientation)
{
    // 0 must be refused here, because slot 0 of the array holds the autorotating controller.
    ROVED_CHECK(orientation > 0 && orientation <= 4, nullptr, "Bad UIInterfaceOrientation provided");
    // A reference into the array, so a controller made below is kept and returned again for the
    // same orientation.
    std::shared_ptr<UIViewController>& controller = m_ViewControllerForOrientation[orientation];
    if (!controller)
        controller = CreateRovedViewControllerForOrientation(orientation);
    return controller;
}

std::shared_ptr<UIViewController> RovedAppController::CreateRootViewController()
{
    // Picks the controller for the current request. While m_CurOrientation is still 0, it also
    // sets the first orientation, so the window and the game view are shaped before any rotation
    // is reported.
    std::shared_ptr<UIViewController> controller;
    if (IsAutorotationRequested())
    {
        if (!m_ViewControllerForOrientation[0])
            m_ViewControllerForOrientation[0] = CreateAutorotatingRovedViewController();
        controller = m_ViewControllerForOrientation[0];
    }
    else
    {
        controller = CreateRootViewControllerForOrientation(RequestedInterfaceOrientation());
    }
    // A fixed controller shows its own orientation from the start.
    if (m_CurOrientation == 0 && controller)
        UpdateAppOrientation(controller == m_ViewControllerForOrientation[0]
                                 ? ClampOrientation(controller->InterfaceOrientation())
                                 : RequestedInterfaceOrientation());
    return controller;
}

void RovedAppController::WillStartWithViewController(const std::shared_ptr<UIViewController>& controller)
{
    m_RovedView->SetContentScaleFactor(UIScreen::MainScreen().Scale());
    m_RovedView->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Root view and game view are one object from here on, so laying out the root view runs the
    // game view's surface size handling.
    m_RootView = m_RovedView;
    controller->SetView(m_RootView);
}

void RovedAppController::WillTransitionToViewController(UIViewController* to, UIViewController* from)
{
    // Detach before attach: if both pointers name the same controller, it still ends up holding
    // the view.
    if (from != nullptr)
        from->SetView(nullptr);
    if (to != nullptr)
        to->SetView(m_RootView);
}

void RovedAppController::TransitionToViewController(const std::shared_ptr<UIViewController>& controller)
{
    WillTransitionToViewController(controller.get(), m_RootController.get());
    m_RootController = controller;
    if (m_Window)
        m_Window->SetRootViewController(controller);
    // Layout runs at once rather than at the next pass. The game view notes a changed size there,
    // and the DidRotate that follows in OrientInterface depends on that note.
    if (m_RootView)
        m_RootView->LayoutSubviews();
}

// The window takes the shape of the orientation (portrait: taller than wide),
// and the game view, flexible in both directions, with it.
void RovedAppController::ResizeWindowForOrientation(int32_t orientation)
{
    if (!m_Window || orientation < 1 || orientation > 4)
        return;
    CGRect frame = m_Window->Frame();
    const bool portrait = orientation <= 2;
    // A 320x480 window asked for orientation 3 becomes 480x320. A square window is left alone, as
    // swapping equal sides would change nothing.
    if (portrait != (frame.size.height > frame.size.width) && frame.size.width != frame.size.height)
    {
        std::swap(frame.size.width, frame.size.height);
        m_Window->SetFrame(frame);
    }
}

void RovedAppController::UpdateAppOrientation(int32_t orientation)
{
    m_CurOrientation = orientation;
    ResizeWindowForOrientation(orientation);
    if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
    {
        // An old orientation of 0 makes the view take the new one directly instead of turning
        // relative to an earlier one.
        view->WillRotateToOrientation(orientation, 0);
        view->DidRotate();
    }
}

void RovedAppController::InterfaceWillChangeOrientationTo(int32_t orientation)
{
    // The old value is read before it is overwritten, because the view works out its turn from
    // both.
    const int32_t old = int32_t(m_CurOrientation);
    m_CurOrientation = orientation;
    if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
        view->WillRotateToOrientation(orientation, old);
}

// The old orientation is not used. Call this after layout, since DidRotate rebuilds the surface
// only if layout has seen a new size.
void RovedAppController::InterfaceDidChangeOrientationFrom(int32_t)
{
    if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
        view->DidRotate();
}

bool RovedAppController::IsAutorotatingControllerRoot() const
{
    // The null test matters before the UI exists: the root and slot 0 may both be null then and
    // would compare equal.
    return m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0];
}

// With autorotation already in place nothing happens, so repeated calls are cheap. Otherwise the
// fixed path is taken, and OrientInterface decides whether there is work to do.
void RovedAppController::CheckOrientationRequest()
{
    if (IsAutorotationRequested())
    {
        if (!IsAutorotatingControllerRoot())
        {
            TransitionToViewController(CreateRootViewController());
            ::AttemptRotationToDeviceOrientation();
        }
        return;
    }
    OrientInterface(RequestedInterfaceOrientation());
}

void RovedAppController::OrientInterface(int32_t orientation)
{
    // The same orientation is still processed when the autorotating controller is root, because it
    // has to give way to the fixed one.
    if (orientation == m_CurOrientation && !IsAutorotatingControllerRoot())
        return;
    // The GPU is done with the surface before the turn rebuilds it.
    if (engineReady)
        FinishRenderingForReorientation();
    KeyboardDelegate::StartReorientation();
    const int32_t old = int32_t(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    // The window is resized before the transition, whose layout call measures the game view. With
    // the order reversed, that layout would see the old size.
    ResizeWindowForOrientation(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(old);
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetStatusBarOrientation(UIInterfaceOrientation(orientation));
    KeyboardDelegate::FinishReorientation();
}

// Follows the chain of presented controllers up from the window's root; null when there is no
// window or no root.
UIViewController* RovedAppController::TopMostController() const
{
    UIViewController* top = m_Window ? m_Window->RootViewController() : nullptr;
    while (top != nullptr && top->PresentedViewController() != nullptr)
        top = top->PresentedViewController();
    return top;
}

void RovedAppController::CreateUI()
{
    if (!m_RovedView)
        ErrorString("_rovedView should be inited at this point");
    if (!m_Window)
        ErrorString("_window should be inited at this point");
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    if (!m_RootView)
        ErrorString("_rootView  should be inited at this point");
    if (!m_RootController)
        ErrorString("_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    ShowSplashScreen(*m_Window);
    const PropertyValue* style =
        NSBundle::MainBundle().ObjectForInfoDictionaryKey("Roved_LoadingActivityIndicatorStyle");
    // The indicator is optional: it needs both the Info.plist entry and a splash screen to sit on.
    if (style != nullptr && GetSplashScreen() != nullptr)
        ShowActivityIndicator(*GetSplashScreen(), style->IntValue());
}

void RovedAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView.get());

    // From here on rotations and surface rebuilds may run engine frames, as they test this flag
    // first.
    engineReady = true;
    // One frame runs with suppressPresent raised, and the flag drops again before Repaint. A
    // paused player skips that frame but still gets the Repaint.
    suppressPresent = true;
    if (!IsPlayerPaused())
        RunShellFrame();
    suppressPresent = false;
    Repaint();
}

void AttemptRotationToDeviceOrientation()
{
    // The class qualifier is needed: an unqualified call here would name this function again and
    // recurse.
    UIViewController::AttemptRotationToDeviceOrientation();
}
