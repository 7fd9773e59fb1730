/*
 * Builds the controller's view tree and brings up the first game frame. CreateUI makes the root
 * controller and hands it the view; ShowGameUI then puts that view in the window, marks the engine
 * ready and draws. ReportGameViewSize passes on the view's pixel size and orientation, and keeps
 * the orientation that comes back.
 */
#include "Classes/RovedAppController.h"
#include "Classes/ShellRuntime.h"
#include "Classes/UI/RovedView.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"

#include <cstdio>

namespace
{
void ReportMissing(const char* what, int line)
{
    std::fprintf(stderr, "Classes/UI/RovedAppController+ViewHandling:%d: %s\n", line, what);
}
} // namespace

std::shared_ptr<UIView> RovedAppController::CreateRovedView()
{
    auto view = std::make_shared<::RovedView>(UIScreen::MainScreen().Bounds());
    // This registration is a raw pointer and keeps nothing alive: the caller has to hold the
    // returned shared_ptr, and the view's destructor clears the registration.
    SetRovedView(view.get());
    view->SetContentScaleFactor(UIScreen::MainScreen().Scale());
    view->SetMultipleTouchEnabled(true);
    view->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return view;
}

std::shared_ptr<UIViewController> RovedAppController::CreateRootViewController()
{
    return std::make_shared<UIViewController>();
}

void RovedAppController::WillStartWithViewController(const std::shared_ptr<UIViewController>& controller)
{
    m_RootView = m_RovedView;
    controller->SetView(m_RootView);
}

void RovedAppController::CreateUI()
{
    // A missing part is printed and the method goes on, so both members must be set before the
    // call.
    if (!m_RovedView)
        ReportMissing("_rovedView should be inited at this point", 157);
    if (!m_Window)
        ReportMissing("_window should be inited at this point", 158);
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    if (!m_RootView)
        ReportMissing("_rootView  should be inited at this point", 164);
    if (!m_RootController)
        ReportMissing("_rootController should be inited at this point", 165);
    m_Window->MakeKeyAndVisible();
}

void RovedAppController::ReportGameViewSize()
{
    if (!m_RovedView)
        return;
    const CGRect bounds = m_RovedView->Bounds();
    const CGFloat scale = m_RovedView->ContentScaleFactor();
    UIApplication* application = UIApplication::SharedApplication();
    const int32_t orientation = application != nullptr ? application->StatusBarOrientation() : 0;
    // Points times scale gives pixels, cut to whole numbers: 375 by 667 at scale 2 is passed as
    // 750 by 1334.
    m_CurOrientation = UpdateScreenSizeAndOrientation(int32_t(bounds.size.width * scale),
                                                      int32_t(bounds.size.height * scale), orientation);
}

void RovedAppController::ShowGameUI()
{
    ReportGameViewSize();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView.get());

    // engineReady is set before the first frame runs. suppressPresent covers just that frame and
    // is cleared before Repaint. A paused player skips the frame but still gets the repaint.
    engineReady = true;
    suppressPresent = true;
    if (!IsPlayerPaused())
        RunShellFrame();
    suppressPresent = false;
    Repaint();
}
