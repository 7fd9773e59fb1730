#pragma once

#include "External/UIKit/UIViewController.h"

#include <cstdint>

// The window's root view controllers. One autorotating controller serves when the
// engine asks for automatic rotation; otherwise one fixed controller per
// interface orientation, swapped when the engine requests another orientation.
// All answer the status-bar questions from the bundle's info dictionary, post
// appearance notifications for plug-ins and tell the application controller
// and the keyboard when the interface turns. Main thread only.
class RovedViewControllerBase : public UIViewController
{
public:
    bool ShouldAutorotate() const override { return true; }
    // "UIStatusBarHidden" (hidden when absent); computed once.
    bool PrefersStatusBarHidden() const override;
    // 1 (light) for the black status-bar styles, else 0; computed once.
    int32_t PreferredStatusBarStyle() const override;

    void ViewDidLayoutSubviews() override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

    // Before iOS 8: the turn in two steps, each posting its notification.
    void WillRotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void DidRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    // iOS 8 and later: the turn's rotation, finished when the transition completes;
    // only an orientation this controller supports turns the content.
    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
};

class RovedDefaultViewController final : public RovedViewControllerBase
{
public:
    // The orientations the engine allows.
    uint32_t SupportedInterfaceOrientations() const override;
};

// A controller that shows one orientation only and reports it to the
// application controller as it appears.
template <int32_t Orientation> class RovedFixedOrientationViewController final : public RovedViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override { return 1u << Orientation; }
    void ViewWillAppear(bool animated) override;
};

using RovedPortraitOnlyViewController = RovedFixedOrientationViewController<UIInterfaceOrientationPortrait>;
using RovedPortraitUpsideDownOnlyViewController =
    RovedFixedOrientationViewController<UIInterfaceOrientationPortraitUpsideDown>;
using RovedLandscapeRightOnlyViewController = RovedFixedOrientationViewController<UIInterfaceOrientationLandscapeRight>;
using RovedLandscapeLeftOnlyViewController = RovedFixedOrientationViewController<UIInterfaceOrientationLandscapeLeft>;

// Posts the notification with the application delegate's root view controller
// as object.
void PostShellNotification(const char* name);

// The status-bar answers are read again (tests).
void ResetStatusBarSettings();
