/*
 * Picks the launch picture for the device and keeps it on screen until the game shows.
 * ShowSplashScreen takes a snapshot of the device and bundle, derives the layout decisions from
 * it, then creates the view and its controller, which reuse both at each turn. UpdateOrientation
 * fills the view with the storyboard's view or, failing that, with an image found by name.
 * File-level pointers own the splash, its controller and the spinner; the rotation callbacks do
 * nothing once the splash pointer is empty. The spinner has a lifetime of its own and may outlast
 * the splash.
 */
#include "Classes/Shell/UI/SplashScreen.h"

#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/OrientationSupport.h"
#include "Classes/Shell/UI/RovedViewControllerBase.h"
#include "External/Foundation/NSBundle.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIScreen.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Tests both sides so the answer does not depend on how the screen is held: 736 matches 414 x 736
// and 736 x 414. The comparison is exact, in points.
bool HasSide(const SplashEnvironment& environment, double side)
{
    return environment.screenHeight == side || environment.screenWidth == side;
}

// Its view is the splash; it turns the splash with the interface when the
// splash rotates, and keeps a splash that does not rotate upright.
class SplashScreenController final : public RovedViewControllerBase
{
public:
    SplashScreenController(const SplashEnvironment& environment, const SplashLayout& layout)
        : m_Environment(environment), m_Layout(layout)
    {
    }
    uint32_t SupportedInterfaceOrientations() const override { return m_Layout.SupportedOrientations(); }
    bool ShouldAutorotate() const override { return true; }
    // These overrides replace the base class's handling, so a turn of the splash reaches neither
    // the application controller nor the keyboard and posts no orientation notification.
    void WillRotateToInterfaceOrientation(UIInterfaceOrientation orientation) override
    {
        SplashRotationWillBegin(orientation);
    }
    void DidRotateFromInterfaceOrientation(UIInterfaceOrientation) override { SplashRotationDidEnd(); }
    void ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator* coordinator) override
    {
        SplashTransitionToSizeWillBegin(coordinator);
    }

    const SplashEnvironment& Environment() const { return m_Environment; }
    const SplashLayout& Layout() const { return m_Layout; }
    // The turn a splash that does not rotate is kept at.
    int32_t UprightOrientation() const { return m_Layout.landscapeStoryboard ? 3 : 1; }

private:
    // Before iOS 8.
    void SplashRotationWillBegin(int32_t orientation);
    void SplashRotationDidEnd();
    // iOS 8 and later.
    void SplashTransitionToSizeWillBegin(UIViewControllerTransitionCoordinator* coordinator);

    // Copies taken when the splash is shown; later turns use these values and do not measure the
    // screen again.
    SplashEnvironment m_Environment;
    SplashLayout m_Layout;
};

// Centred in its parent, spinning while shown.
class ActivityIndicator final : public UIActivityIndicatorView
{
public:
    using UIActivityIndicatorView::UIActivityIndicatorView;
    // Needs an indicator already owned by a shared_ptr, as shared_from_this requires. The parent
    // is stored first so that a layout pass after the adding can centre in it.
    void Show(UIView& parent)
    {
        m_Parent = &parent;
        parent.AddSubview(shared_from_this());
        StartAnimating();
    }
    void LayoutSubviews() override
    {
        if (m_Parent == nullptr)
            return;
        const CGRect bounds = m_Parent->Bounds();
        const CGSize size = Frame().size;
        // Centres by the indicator's own size: a 20 x 20 indicator in a 320 x 480 parent gets the
        // origin (150, 230).
        SetFrame(CGRect{{bounds.size.width / 2 - size.width / 2, bounds.size.height / 2 - size.height / 2}, size});
    }

private:
    // Not owned: the parent must stay alive for as long as the indicator can be laid out.
    UIView* m_Parent = nullptr;
};

// The splash and its controller are set together by ShowSplashScreen and cleared together by
// HideSplashScreen.
std::shared_ptr<SplashScreen> gSplash;
std::shared_ptr<SplashScreenController> gSplashController;
std::shared_ptr<ActivityIndicator> gActivityIndicator;

void SplashScreenController::SplashRotationWillBegin(int32_t orientation)
{
    if (osAtLeast80 || !gSplash)
        return;
    // The picture changes before the turn. A splash that does not rotate is left alone here and
    // set upright again in SplashRotationDidEnd.
    if (m_Layout.rotates)
        gSplash->UpdateOrientation(m_Environment, m_Layout, ClampOrientation(orientation));
}

void SplashScreenController::SplashRotationDidEnd()
{
    if (osAtLeast80 || !gSplash)
        return;
    if (!m_Layout.rotates)
        ApplyOrientationTransformToView(*this, *gSplash, UprightOrientation());
}

void SplashScreenController::SplashTransitionToSizeWillBegin(UIViewControllerTransitionCoordinator* coordinator)
{
    if (!osAtLeast80 || !gSplash)
        return;
    // The controller's present orientation and the transition's rotation together give the
    // orientation the turn ends in.
    const int32_t turned = OrientationAfterTransform(GetControllerOrientation(*this),
                                                     coordinator != nullptr ? coordinator->TargetTransform()
                                                                            : CGAffineTransform{0, 0, 0, 0, 0, 0});
    if (m_Layout.rotates)
        gSplash->UpdateOrientation(m_Environment, m_Layout, turned);
    if (coordinator == nullptr)
        return;
    coordinator->AnimateAlongsideTransition(
        [this]
        {
            if (!m_Layout.rotates && gSplash)
                ApplyOrientationTransformToView(*this, *gSplash, UprightOrientation());
        });
}

SplashEnvironment CurrentEnvironment()
{
    SplashEnvironment environment;
    environment.idiom = UIDevice::CurrentDevice().UserInterfaceIdiom();
    const CGRect bounds = UIScreen::MainScreen().Bounds();
    environment.screenWidth = bounds.size.width;
    environment.screenHeight = bounds.size.height;
    environment.scale = UIScreen::MainScreen().Scale();
    environment.osAtLeast70 = osAtLeast70;
    environment.osAtLeast80 = osAtLeast80;
    const PropertyValue* orientations =
        NSBundle::MainBundle().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    // Without the key all four flags stay false. Each entry can only set a flag, so order and
    // duplicates do not matter, and names other than these four are ignored.
    if (orientations != nullptr)
    {
        for (const PropertyValue& value : orientations->ArrayValue())
        {
            const std::string& name = value.StringValue();
            environment.portrait |= name == "UIInterfaceOrientationPortrait";
            environment.portraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
            environment.landscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
            environment.landscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
        }
    }
    // A std::string cannot be assigned from a null pointer; with no storyboard the name stays
    // empty, which SplashLayout::For takes as none.
    if (const char* storyboard = GetLaunchStoryboardName())
        environment.launchStoryboardName = storyboard;
    return environment;
}
} // namespace

SplashLayout SplashLayout::For(const SplashEnvironment& environment)
{
    SplashLayout layout;
    layout.portrait = environment.portrait;
    layout.portraitUpsideDown = environment.portraitUpsideDown;
    layout.landscapeRight = environment.landscapeRight;
    layout.landscapeLeft = environment.landscapeLeft;
    const bool phone = environment.idiom == 0;
    // Of the phones only those with a 736-point side rotate: 375 x 667 keeps a fixed splash, 414 x
    // 736 turns it. Other devices always rotate.
    layout.rotates = !phone || HasSide(environment, 736);
    // The name must be exactly the one for this kind of device; an app with a launch storyboard of
    // another name gets launch images.
    layout.usesStoryboard = !environment.launchStoryboardName.empty() && environment.osAtLeast80 &&
                            environment.launchStoryboardName == (phone ? "LaunchScreen-iPhone" : "LaunchScreen-iPad");
    // True for an app without portrait orientations. It makes a fixed splash stay at orientation 3
    // instead of 1.
    layout.landscapeStoryboard = layout.usesStoryboard && !layout.portrait && !layout.portraitUpsideDown;
    if (!layout.rotates)
    {
        // A fixed splash can be shown one way only, so portrait wins: a phone app allowing all
        // four goes from mask 30 to 6.
        if (layout.portrait || layout.portraitUpsideDown)
            layout.landscapeRight = layout.landscapeLeft = false;
        // Landscape right is kept to agree with UprightOrientation's 3: mask 24 becomes 8. With
        // launch images both landscape orientations stay.
        if (layout.landscapeRight && layout.usesStoryboard)
            layout.landscapeLeft = false;
    }
    return layout;
}

// Each bit is 1 shifted by the orientation's number, as in the other controllers' masks: portrait
// with landscape left is 2 | 16 = 18.
uint32_t SplashLayout::SupportedOrientations() const
{
    return (portrait ? 2u : 0u) | (portraitUpsideDown ? 4u : 0u) | (landscapeRight ? 8u : 0u) |
           (landscapeLeft ? 16u : 0u);
}

std::string SplashLayout::OrientationNameSuffix(int32_t orientation) const
{
    if (!rotates)
        return std::string();
    const bool anyPortrait = portrait || portraitUpsideDown;
    const bool anyLandscape = landscapeRight || landscapeLeft;
    if ((orientation == 1 || orientation == 2) && anyPortrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && anyLandscape)
        return "-Landscape";
    // Reached when the app does not support the kind of orientation asked for, or the number is
    // outside 1 to 4. A landscape request in a portrait-only app therefore still gets "-Portrait".
    return anyPortrait ? "-Portrait" : "-Landscape";
}

LaunchImageNames LaunchImageNamesFor(const SplashEnvironment& environment, const SplashLayout& layout,
                                     int32_t orientation)
{
    LaunchImageNames names;
    const bool phone = environment.idiom == 0;
    const bool pad = environment.idiom == 1;
    // Below iOS 7 the asset name stays empty, which sends UpdateOrientation straight to the file.
    // The asset name carries no orientation, unlike the file name.
    if (environment.osAtLeast70)
    {
        if (pad)
            names.assetName = "LaunchImage~iPad";
        else if (!phone)
            names.assetName = "LaunchImage";
        else if (HasSide(environment, 568))
            names.assetName = "LaunchImage~568h";
        else if (HasSide(environment, 667))
            names.assetName = "LaunchImage~667h";
        else if (HasSide(environment, 736))
            names.assetName = "LaunchImage~736h";
        else
            names.assetName = "LaunchImage";
    }

    std::string osPart = environment.osAtLeast70 ? "-700" : "";
    const std::string suffix = layout.OrientationNameSuffix(orientation);
    // Ample room: the longest name built below, such as "LaunchImage-700-Landscape@2x~ipad", has
    // 33 characters.
    char text[128];
    if (pad)
    {
        // Pad files go no higher than "@2x", so a larger scale is lowered to 2. A scale 2 pad in
        // portrait on iOS 7 or later asks for "LaunchImage-700-Portrait@2x~ipad".
        const double scale = std::min(environment.scale, 2.0);
        std::snprintf(text, sizeof text, "LaunchImage%s%s%s~ipad", osPart.c_str(), suffix.c_str(),
                      scale > 1 ? "@2x" : "");
        names.fileName = text;
        return names;
    }
    const double scale = std::min(environment.scale, 3.0);
    std::string scalePart = scale > 2 ? "@3x" : scale > 1 ? "@2x" : "";
    std::string heightPart;
    if (HasSide(environment, 568))
        heightPart = "-568h";
    else if (HasSide(environment, 667))
    {
        heightPart = "-667h";
        // Replaces the "-700" or empty part chosen above, whatever the system version; the
        // 736-point case does the same.
        osPart = "-800";
        // This height has no "@3x" name, so 375 x 667 at scale 3 asks for
        // "LaunchImage-800-667h@2x".
        if (scale > 2)
            scalePart = "@2x";
    }
    else if (HasSide(environment, 736))
    {
        heightPart = "-736h";
        osPart = "-800";
    }
    // The order of the parts is fixed by the file names: system, orientation, height, scale. A 414
    // x 736 screen at scale 3 in portrait gives "LaunchImage-800-Portrait-736h@3x"; one with none
    // of the listed heights at scale 2 gives "LaunchImage-700@2x".
    std::snprintf(text, sizeof text, "LaunchImage%s%s%s%s", osPart.c_str(), suffix.c_str(), heightPart.c_str(),
                  scalePart.c_str());
    names.fileName = text;
    return names;
}

void SplashScreen::UpdateOrientation(const SplashEnvironment& environment, const SplashLayout& layout,
                                     int32_t orientation)
{
    // The engine hears of the screen from the game view only: here a controller
    // takes the screen's shape whatever orientations it supports, so the
    // splash's orientation would replace a fixed orientation the game asked for.
    const bool phone = environment.idiom == 0;
    const bool pad = environment.idiom == 1;
    // SplashLayout::For compares any device other than a phone with the pad's storyboard name, so
    // the device is tested again here; others go on to the images.
    if (layout.usesStoryboard && (phone || pad))
    {
        if (!m_XibView)
        {
            const std::vector<std::shared_ptr<UIView>> views =
                LoadNibNamed(pad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone");
            if (!views.empty())
            {
                m_XibView = views.front();
                AddSubview(m_XibView);
            }
        }
        // The same storyboard view serves all orientations and is only resized by LayoutSubviews,
        // so later turns end here. If loading gave no view, the launch image below takes its
        // place.
        if (m_XibView)
            return;
    }

    const LaunchImageNames names = LaunchImageNamesFor(environment, layout, orientation);
    std::shared_ptr<UIImage> image = names.assetName.empty() ? nullptr : UIImage::ImageNamed(names.assetName);
    // Covers both an empty asset name and a name the catalog does not hold.
    if (!image)
        image = UIImage::ImageWithContentsOfFile(NSBundle::MainBundle().PathForResource(names.fileName, "png"));
    if (!m_ImageView)
    {
        m_ImageView = std::make_shared<UIImageView>(image);
        AddSubview(m_ImageView);
    }
    else
    {
        // Later turns change the picture in the existing view, so a second image view is never
        // stacked on the first.
        m_ImageView->SetImage(image);
    }
    // A new image view has no frame of the splash's size yet; the layout pass gives it the
    // splash's bounds.
    SetNeedsLayout();
}

void SplashScreen::LayoutSubviews()
{
    if (m_XibView)
        m_XibView->SetFrame(Bounds());
    else if (m_ImageView)
        m_ImageView->SetFrame(Bounds());
}

// Detaches the subviews before dropping the pointers to them. With both pointers empty, a later
// UpdateOrientation would build its content anew.
void SplashScreen::FreeSubviews()
{
    if (m_ImageView)
        m_ImageView->RemoveFromSuperview();
    if (m_XibView)
        m_XibView->RemoveFromSuperview();
    m_ImageView.reset();
    m_XibView.reset();
}

void ShowSplashScreen(UIWindow& window)
{
    const SplashEnvironment environment = CurrentEnvironment();
    const SplashLayout layout = SplashLayout::For(environment);
    gSplash = std::make_shared<SplashScreen>(UIScreen::MainScreen().Bounds());
    gSplash->SetContentScaleFactor(environment.scale);
    // Only a rotating splash follows its parent's size; a fixed one is turned back by its
    // transform instead.
    if (layout.rotates)
        gSplash->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    gSplashController = std::make_shared<SplashScreenController>(environment, layout);
    // The controller needs its view before it becomes the window's root, and must be in place
    // before its orientation is read below.
    gSplashController->SetView(gSplash);
    window.AddSubview(gSplash);
    window.SetRootViewController(gSplashController);
    window.BringSubviewToFront(gSplash.get());
    const int32_t orientation = GetControllerOrientation(*gSplashController);
    gSplash->UpdateOrientation(environment, layout, orientation);
    // Applied after the content is chosen: a rotating splash takes the current orientation, a
    // fixed one 1, or 3 with a landscape storyboard.
    ApplyOrientationTransformToView(*gSplashController, *gSplash,
                                    layout.rotates ? orientation : gSplashController->UprightOrientation());
}

void HideSplashScreen()
{
    if (gSplash)
    {
        gSplash->RemoveFromSuperview();
        gSplash->FreeSubviews();
    }
    gSplash.reset();
    // Clearing the view keeps the controller from holding on to the splash should something else
    // still own the controller. A second call finds both pointers empty and does nothing.
    if (gSplashController)
        gSplashController->SetView(nullptr);
    gSplashController.reset();
}

// The caller borrows the pointer; it must not be kept past HideSplashScreen.
SplashScreen* GetSplashScreen()
{
    return gSplash.get();
}

UIViewController* GetSplashScreenController()
{
    return gSplashController.get();
}

void ShowActivityIndicator(UIView& parent, int32_t style)
{
    // A running indicator keeps its parent and style, so moving it or changing its style needs
    // HideActivityIndicator first. A negative style means no indicator.
    if (gActivityIndicator || style < 0)
        return;
    gActivityIndicator = std::make_shared<ActivityIndicator>(style);
    gActivityIndicator->SetContentScaleFactor(UIScreen::MainScreen().Scale());
    gActivityIndicator->Show(parent);
}

void HideActivityIndicator()
{
    if (gActivityIndicator)
    {
        gActivityIndicator->StopAnimating();
        gActivityIndicator->RemoveFromSuperview();
    }
    // Emptying the pointer is what lets the next ShowActivityIndicator create one.
    gActivityIndicator.reset();
}

bool IsActivityIndicatorShown()
{
    return gActivityIndicator != nullptr;
}

UIActivityIndicatorView* GetActivityIndicator()
{
    return gActivityIndicator.get();
}

void ShowActivityIndicatorWithSetting(UIView& parent)
{
    ShowActivityIndicator(parent, GetActivityIndicatorStyleSetting());
}

void StartActivityIndicator()
{
    // Before the game's view exists the request is dropped, not remembered.
    if (UIView* view = GetRovedView())
        ShowActivityIndicatorWithSetting(*view);
}

// There is one indicator for all callers, so this also removes one that was shown over another
// view.
void StopActivityIndicator()
{
    HideActivityIndicator();
}
