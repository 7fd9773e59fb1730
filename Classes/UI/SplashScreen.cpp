/*
 * Shows and removes the launch image and the activity indicator. ShowSplashScreen reads the device
 * and the bundle's settings into a SplashEnvironment, derives a SplashLayout from it, and uses
 * both to choose the allowed orientations and the image to look for. The splash, its controller
 * and the indicator live in file-wide shared pointers, where null means not shown; no lock guards
 * them.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/ShellRuntime.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Classes/UI/RovedViewControllerBase.h"
#include "External/Foundation/NSBundle.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIScreen.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool HasSide(const SplashEnvironment& environment, double side)
{
    // Either side may match, so the answer is the same in portrait and landscape: 414 by 736 and
    // 736 by 414 both have side 736.
    return environment.screenHeight == side || environment.screenWidth == side;
}

class SplashScreenController final : public RovedViewControllerBase
{
public:
    explicit SplashScreenController(const SplashLayout& layout) : m_Layout(layout) {}
    uint32_t SupportedInterfaceOrientations() const override { return m_Layout.SupportedOrientations(); }

private:
    // A copy, because the layout in ShowSplashScreen is a local that is gone while the controller
    // still answers for its orientations.
    SplashLayout m_Layout;
};

class ActivityIndicator final : public UIView
{
public:
    explicit ActivityIndicator(int32_t style) : UIView(CGRect{{0, 0}, {37, 37}}), m_Style(style) {}
    void LayoutSubviews() override
    {
        if (UIView* parent = Superview())
        {
            const CGRect bounds = parent->Bounds();
            // Centres the 37-point square, 18.5 being half of it: in a 320 by 480 parent the
            // origin is 141.5, 221.5.
            SetFrame(CGRect{{bounds.size.width / 2 - 18.5, bounds.size.height / 2 - 18.5}, {37, 37}});
        }
    }

private:
    int32_t m_Style;
};

std::shared_ptr<SplashScreen> gSplash;
std::shared_ptr<UIViewController> gSplashController;
std::shared_ptr<ActivityIndicator> gActivityIndicator;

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
    if (orientations != nullptr)
    {
        for (const PropertyValue& value : orientations->ArrayValue())
        {
            const std::string& name = value.StringValue();
            // Or-ing lets the entries add up in whatever order they come; a name that matches none
            // of the four changes nothing.
            environment.portrait |= name == "UIInterfaceOrientationPortrait";
            environment.portraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
            environment.landscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
            environment.landscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
        }
    }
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
    // An idiom other than phone rotates; a phone does so only with a 736-point side. The trimming
    // below is for the remaining phones.
    layout.rotates = !phone || HasSide(environment, 736);
    layout.usesStoryboard = !environment.launchStoryboardName.empty() && environment.osAtLeast80 &&
                            environment.launchStoryboardName == (phone ? "LaunchScreen-iPhone" : "LaunchScreen-iPad");
    layout.landscapeStoryboard = layout.usesStoryboard && !layout.portrait && !layout.portraitUpsideDown;
    if (!layout.rotates)
    {
        // On a splash that does not rotate, portrait wins over landscape, and a landscape
        // storyboard keeps only the right side. Portrait with both landscapes ends as mask 2; both
        // landscapes alone end as 24, or as 8 with a storyboard.
        if (layout.portrait || layout.portraitUpsideDown)
            layout.landscapeRight = layout.landscapeLeft = false;
        if (layout.landscapeRight && layout.usesStoryboard)
            layout.landscapeLeft = false;
    }
    return layout;
}

uint32_t SplashLayout::SupportedOrientations() const
{
    // Bit n stands for orientation n as UIKit numbers them: portrait 1, upside down 2, landscape
    // right 3, landscape left 4. All four together give 30.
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
    // An orientation without a matching flag still gets a name: 3 with only portrait flags gives
    // -Portrait, and with no flags at all the answer is -Landscape.
    return anyPortrait ? "-Portrait" : "-Landscape";
}

LaunchImageNames LaunchImageNamesFor(const SplashEnvironment& environment, const SplashLayout& layout,
                                     int32_t orientation)
{
    LaunchImageNames names;
    const bool phone = environment.idiom == 0;
    const bool pad = environment.idiom == 1;
    // The asset name is chosen only when this flag is set; UpdateOrientation skips the asset
    // lookup for an empty one.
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

    // Not const, because the 667 and 736 sizes replace it with -800 below, whatever the version
    // flag says.
    std::string osPart = environment.osAtLeast70 ? "-700" : "";
    const std::string suffix = layout.OrientationNameSuffix(orientation);
    char text[128];
    if (pad)
    {
        // A tablet name has no height part: scale 2 in a supported landscape with osAtLeast70
        // gives LaunchImage-700-Landscape@2x~ipad.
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
        osPart = "-800";
        // A 667-point phone at scale 3 also asks for the @2x file, so scales 2 and 3 both give
        // LaunchImage-800-667h@2x.
        if (scale > 2)
            scalePart = "@2x";
    }
    else if (HasSide(environment, 736))
    {
        heightPart = "-736h";
        osPart = "-800";
    }
    // A phone of 414 by 736 at scale 3, held in a supported portrait, ends as
    // LaunchImage-800-Portrait-736h@3x.
    std::snprintf(text, sizeof text, "LaunchImage%s%s%s%s", osPart.c_str(), suffix.c_str(), heightPart.c_str(),
                  scalePart.c_str());
    names.fileName = text;
    return names;
}

void SplashScreen::UpdateOrientation(const SplashEnvironment& environment, const SplashLayout& layout,
                                     int32_t orientation)
{
    const LaunchImageNames names = LaunchImageNamesFor(environment, layout, orientation);
    const NSBundle& bundle = NSBundle::MainBundle();
    // The asset name goes first; the file name is tried when that leaves the path empty.
    m_ImagePath = names.assetName.empty() ? std::string() : bundle.PathForResource(names.assetName, "png");
    if (m_ImagePath.empty())
        m_ImagePath = bundle.PathForResource(names.fileName, "png");
}

void ShowSplashScreen(UIWindow& window)
{
    const SplashEnvironment environment = CurrentEnvironment();
    const SplashLayout layout = SplashLayout::For(environment);
    gSplash = std::make_shared<SplashScreen>(UIScreen::MainScreen().Bounds());
    gSplash->SetContentScaleFactor(environment.scale);
    if (layout.rotates)
        gSplash->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    gSplashController = std::make_shared<SplashScreenController>(layout);
    gSplashController->SetView(gSplash);
    window.SetRootViewController(gSplashController);
    window.BringSubviewToFront(gSplash.get());
    // Comes after the controller has its view and is the window's root, so the orientation is read
    // from a controller already in place.
    gSplash->UpdateOrientation(environment, layout, gSplashController->InterfaceOrientation());
}

void HideSplashScreen()
{
    // The two pointers are tested separately, so a call with no splash up changes nothing. The
    // view is taken off the controller explicitly, since another owner may still hold the
    // controller.
    if (gSplash)
        gSplash->RemoveFromSuperview();
    gSplash.reset();
    if (gSplashController)
        gSplashController->SetView(nullptr);
    gSplashController.reset();
}

SplashScreen* GetSplashScreen()
{
    // A borrowed pointer: HideSplashScreen drops the reference held here, so do not keep it past
    // that call.
    return gSplash.get();
}

void ShowActivityIndicator(UIView& parent, int32_t style)
{
    // There is one indicator at a time: a second call keeps the first, even for another parent. A
    // negative style shows none.
    if (gActivityIndicator || style < 0)
        return;
    gActivityIndicator = std::make_shared<ActivityIndicator>(style);
    gActivityIndicator->SetContentScaleFactor(UIScreen::MainScreen().Scale());
    parent.AddSubview(gActivityIndicator);
}

void HideActivityIndicator()
{
    if (gActivityIndicator)
        gActivityIndicator->RemoveFromSuperview();
    gActivityIndicator.reset();
}

bool IsActivityIndicatorShown()
{
    return gActivityIndicator != nullptr;
}

void ShowActivityIndicatorWithSetting(UIView& parent)
{
    ShowActivityIndicator(parent, GetActivityIndicatorStyleSetting());
}

void StartActivityIndicator()
{
    if (UIView* view = GetRovedView())
        ShowActivityIndicatorWithSetting(*view);
}

void StopActivityIndicator()
{
    HideActivityIndicator();
}
