#pragma once

#include "External/UIKit/CGGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class UIView;

enum UIInterfaceOrientation : int32_t
{
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

enum UIInterfaceOrientationMask : uint32_t
{
    UIInterfaceOrientationMaskPortrait = 1u << UIInterfaceOrientationPortrait,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1u << UIInterfaceOrientationPortraitUpsideDown,
    UIInterfaceOrientationMaskLandscapeRight = 1u << UIInterfaceOrientationLandscapeRight,
    UIInterfaceOrientationMaskLandscapeLeft = 1u << UIInterfaceOrientationLandscapeLeft,
    UIInterfaceOrientationMaskLandscape =
        UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight,
    UIInterfaceOrientationMaskAll = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown |
                                    UIInterfaceOrientationMaskLandscape,
    UIInterfaceOrientationMaskAllButUpsideDown =
        UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape,
};

// What a view controller learns of an interface rotation as it begins: the
// rotation the content undergoes, and a place for work to run once it is done.
class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(CGAffineTransform targetTransform) : m_Target(targetTransform) {}
    CGAffineTransform TargetTransform() const { return m_Target; }
    void AnimateAlongsideTransition(std::function<void()> completion)
    {
        m_Completions.push_back(std::move(completion));
    }
    // The rotation is over: the completions run in the order given.
    void CompleteTransition();

private:
    CGAffineTransform m_Target;
    std::vector<std::function<void()>> m_Completions;
};

// Owns a view and hears when it appears, disappears and is laid out. A window's
// root view controller answers the orientation and status-bar questions.
class UIViewController : public std::enable_shared_from_this<UIViewController>
{
public:
    UIViewController() = default;
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    const std::shared_ptr<UIView>& View() const { return m_View; }
    // The view may be shared in turn by several controllers; null detaches it.
    void SetView(std::shared_ptr<UIView> view);

    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
    virtual void ViewDidLayoutSubviews() {}

    // Around an interface rotation the application makes (UIApplication::TurnDevice):
    // systems before 8.0 call the two rotation methods, later ones the transition.
    virtual void WillRotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) {}
    virtual void DidRotateFromInterfaceOrientation(UIInterfaceOrientation /*from*/) {}
    virtual void ViewWillTransitionToSize(CGSize /*size*/, UIViewControllerTransitionCoordinator* /*coordinator*/) {}

    virtual uint32_t SupportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    // 0 default, 1 light content.
    virtual int32_t PreferredStatusBarStyle() const { return 0; }

    // The interface orientation the application shows (the status bar's).
    UIInterfaceOrientation InterfaceOrientation() const;

    // Asks the root controllers again whether to turn to the device's
    // orientation. The device of this stand-in never turns, so the interface
    // keeps its orientation.
    static void AttemptRotationToDeviceOrientation() {}

    // Shows the controller's view over this one's window, full size; this
    // controller's view hears it disappear, the presented one's that it
    // appears, and the completion runs last. Presentation is immediate. One at a
    // time: presenting while a controller is presented does nothing.
    void PresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Called on the presenting or the presented controller: takes the presented
    // one away again, in the reverse order of the notifications.
    void DismissViewController(bool animated, std::function<void()> completion = {});
    UIViewController* PresentedViewController() const { return m_Presented.get(); }
    UIViewController* PresentingViewController() const { return m_Presenting; }
    // Always false: presenting and dismissing complete at once here.
    bool IsBeingPresented() const { return false; }
    bool IsBeingDismissed() const { return false; }

private:
    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIViewController> m_Presented;
    UIViewController* m_Presenting = nullptr;
};
