#pragma once

#include "External/UIKit/UIActivityIndicatorView.h"
#include "External/UIKit/UIImage.h"
#include "External/UIKit/UIView.h"

#include <cstdint>
#include <memory>
#include <string>

class UIViewController;
class UIWindow;

// What the splash screen is chosen by: the device, its screen and system, the
// orientations the app supports and its launch storyboard.
struct SplashEnvironment
{
    int32_t idiom = 0;                        // 0 phone, 1 pad, other values other devices
    double screenWidth = 0, screenHeight = 0; // points
    double scale = 1;
    bool osAtLeast70 = true;
    bool osAtLeast80 = true;
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
    std::string launchStoryboardName; // empty: none
};

// The splash's decisions, made once when it is created.
struct SplashLayout
{
    bool rotates = false;
    bool usesStoryboard = false;
    bool landscapeStoryboard = false;
    // The supported orientations after a splash that does not rotate dropped some.
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;

    static SplashLayout For(const SplashEnvironment& environment);
    // Interface orientation mask (2, 4, 8, 16) of the supported orientations.
    uint32_t SupportedOrientations() const;
    // "-Portrait" or "-Landscape" for a rotating splash, else empty.
    std::string OrientationNameSuffix(int32_t orientation) const;
};

// The asset-catalog image name tried first (empty before iOS 7) and the bundle
// file tried next, without its ".png".
struct LaunchImageNames
{
    std::string assetName;
    std::string fileName;
};
LaunchImageNames LaunchImageNamesFor(const SplashEnvironment& environment, const SplashLayout& layout,
                                     int32_t orientation);

// The view shown between launch and the first frame: the launch storyboard's
// view when the app has one for this device, else an image view holding the
// launch image found in the bundle.
class SplashScreen final : public UIImageView
{
public:
    using UIImageView::UIImageView;
    // The storyboard view, loaded once, else the launch image for the orientation.
    void UpdateOrientation(const SplashEnvironment& environment, const SplashLayout& layout, int32_t orientation);
    void LayoutSubviews() override;
    // Drops both subviews.
    void FreeSubviews();

    UIImageView* ImageView() const { return m_ImageView.get(); }
    UIView* XibView() const { return m_XibView.get(); }

private:
    std::shared_ptr<UIImageView> m_ImageView;
    std::shared_ptr<UIView> m_XibView;
};

// Shows the splash in the window (as its root controller's view); hidden when
// the game shows.
void ShowSplashScreen(UIWindow& window);
void HideSplashScreen();
SplashScreen* GetSplashScreen();
// The splash's controller (null while no splash shows): it turns the splash
// with the interface when the splash rotates.
UIViewController* GetSplashScreenController();

// The spinning indicator: over a parent view, for styles 0 and above; one at a
// time. The player's start shows it by the "Roved_LoadingActivityIndicatorStyle"
// of the bundle's info dictionary, the engine's StartActivityIndicator over the
// game view by the player setting.
void ShowActivityIndicator(UIView& parent, int32_t style);
// With the player setting "iosShowActivityIndicatorOnLoading" as the style.
void ShowActivityIndicatorWithSetting(UIView& parent);
void HideActivityIndicator();
bool IsActivityIndicatorShown();
UIActivityIndicatorView* GetActivityIndicator();
