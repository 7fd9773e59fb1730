/*
 * Answers the platform's view-controller callbacks for the game's root controllers and passes them
 * on as shell notifications and as calls to the application controller and keyboard. A turn
 * arrives by one of two routes, split by osAtLeast80: the pair of rotate callbacks, or
 * ViewWillTransitionToSize, which does its second half in a block given to the coordinator. Both
 * routes lay out the view before reporting the turn as over. The status-bar answers live in two
 * file-level caches shared by all controllers, so swapping controllers does not read the bundle
 * again.
 */
#include "Classes/Shell/UI/RovedViewControllerBase.h"

#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "Classes/Shell/UI/OrientationSupport.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"

#include <optional>

namespace
{
// Optional keeps "not read yet" apart from a cached false or 0, which would otherwise be looked up
// at each call.
std::optional<bool> gStatusBarHidden;
std::optional<int32_t> gStatusBarStyle;
} // namespace

// The sender object is null while there is no application controller, so observers must accept a
// notification without one.
void PostShellNotification(const char* name)
{
    RovedAppController* app = GetAppController();
    NSNotificationCenter::DefaultCenter().PostNotificationName(name,
                                                               app != nullptr ? app->RootViewController() : nullptr);
}

void ResetStatusBarSettings()
{
    gStatusBarHidden.reset();
    gStatusBarStyle.reset();
}

bool RovedViewControllerBase::PrefersStatusBarHidden() const
{
    if (!gStatusBarHidden)
    {
        const PropertyValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UIStatusBarHidden");
        // A missing key gives true, so only an entry that reads as false shows the bar.
        gStatusBarHidden = value == nullptr || value->BoolValue();
    }
    return *gStatusBarHidden;
}

int32_t RovedViewControllerBase::PreferredStatusBarStyle() const
{
    if (!gStatusBarStyle)
    {
        const PropertyValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UIStatusBarStyle");
        const std::string style = value != nullptr ? value->StringValue() : std::string();
        gStatusBarStyle = style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return *gStatusBarStyle;
}

void RovedViewControllerBase::ViewDidLayoutSubviews()
{
    PostShellNotification("kRovedViewDidLayoutSubviews");
}

void RovedViewControllerBase::ViewWillAppear(bool)
{
    PostShellNotification("kRovedViewWillAppear");
}

void RovedViewControllerBase::ViewDidAppear(bool)
{
    PostShellNotification("kRovedViewDidAppear");
}

void RovedViewControllerBase::ViewWillDisappear(bool)
{
    PostShellNotification("kRovedViewWillDisappear");
}

void RovedViewControllerBase::ViewDidDisappear(bool)
{
    PostShellNotification("kRovedViewDidDisappear");
}

// The platform turns the interface: the game view's content turns with it and
// the keyboard's editor hides until the turn is over.
void RovedViewControllerBase::WillRotateToInterfaceOrientation(UIInterfaceOrientation orientation)
{
    // From iOS 8 on ViewWillTransitionToSize handles the turn; without this test a turn reported
    // by both routes would be handled twice.
    if (osAtLeast80)
        return;
    if (RovedAppController* app = GetAppController())
        app->InterfaceWillChangeOrientationTo(orientation);
    KeyboardDelegate::StartReorientation();
    // Posted last, so observers find the application controller and the keyboard already told of
    // the turn.
    PostShellNotification("kRovedInterfaceWillChangeOrientation");
}

void RovedViewControllerBase::DidRotateFromInterfaceOrientation(UIInterfaceOrientation from)
{
    if (osAtLeast80)
        return;
    if (View())
        View()->LayoutSubviews();
    if (RovedAppController* app = GetAppController())
        app->InterfaceDidChangeOrientationFrom(from);
    KeyboardDelegate::FinishReorientation();
    PostShellNotification("kRovedInterfaceDidChangeOrientation");
}

void RovedViewControllerBase::ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator* coordinator)
{
    if (!osAtLeast80)
        return;
    // Read before the turn starts, because the block below needs the orientation the turn came
    // from.
    const int32_t old = ClampOrientation(InterfaceOrientation());
    const int32_t turned = OrientationAfterTransform(old, coordinator != nullptr ? coordinator->TargetTransform()
                                                                                 : CGAffineTransform{0, 0, 0, 0, 0, 0});
    // The range test comes first because the value is then used as a shift count. Orientation 3
    // tests bit 8, so a portrait-only controller, whose mask is 2, ignores a turn to it.
    if (turned < 1 || turned > 4 || (SupportedInterfaceOrientations() & (1u << turned)) == 0)
        return;
    KeyboardDelegate::StartReorientation();
    if (RovedAppController* app = GetAppController())
        app->InterfaceWillChangeOrientationTo(turned);
    if (coordinator == nullptr)
        return;
    coordinator->AnimateAlongsideTransition(
        [this, old]
        {
            if (View())
                View()->LayoutSubviews();
            if (RovedAppController* app = GetAppController())
                app->InterfaceDidChangeOrientationFrom(old);
            KeyboardDelegate::FinishReorientation();
        });
}

uint32_t RovedDefaultViewController::SupportedInterfaceOrientations() const
{
    if (!IsAutorotationRequested())
        ErrorString("RovedDefaultViewController should be used only if roved is set to autorotate");
    uint32_t mask = 0;
    // Bit n stands for orientation n, so bit 0 stays clear: allowing 1 and 3 gives 2 | 8 = 10.
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        if (IsOrientationAllowed(orientation))
            mask |= 1u << orientation;
    return mask;
}

template <int32_t Orientation> void RovedFixedOrientationViewController<Orientation>::ViewWillAppear(bool animated)
{
    // The application controller learns the orientation before the base class posts the
    // notification, so observers of it see the new one.
    if (RovedAppController* app = GetAppController())
        app->UpdateAppOrientation(Orientation);
    RovedViewControllerBase::ViewWillAppear(animated);
}

// The template's ViewWillAppear is defined in this source file, so each orientation used elsewhere
// needs its instantiation here to link.
template class RovedFixedOrientationViewController<UIInterfaceOrientationPortrait>;
template class RovedFixedOrientationViewController<UIInterfaceOrientationPortraitUpsideDown>;
template class RovedFixedOrientationViewController<UIInterfaceOrientationLandscapeRight>;
template class RovedFixedOrientationViewController<UIInterfaceOrientationLandscapeLeft>;
