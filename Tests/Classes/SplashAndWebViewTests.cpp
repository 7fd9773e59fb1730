// The splash screen's choices (rotation, storyboard, launch image names) and the
// web view controller's error page and URL checks.

#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/SplashScreen.h"
#include "Classes/Shell/UI/WebViewController.h"
#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSBundle.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIViewController.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

// Each row is an environment plus an interface orientation, with the two names expected from it.
// Orientation 1 is portrait, 3 and 4 are the landscapes, so only rows with 3 or 4 can give a
// "Landscape" file name.
TEST(SplashScreen, LaunchImagesAreNamedForTheDeviceScreenAndOrientation)
{
    const struct
    {
        const char* what;
        SplashEnvironment environment;
        int32_t orientation;
        const char* assetName;
        // The file name has no extension. Its "@2x" follows the screen's kind and not just the
        // scale: the 4.7-inch row has scale 3 and still expects "LaunchImage-800-667h@2x", while
        // the 3.5-inch row at scale 1 expects no suffix. Before iOS 7 the asset name is empty and
        // the file name carries no version number.
        const char* fileName;
    } cases[] = {
        {"4.7-inch phone at scale 3 on iOS 8",
         {0, 375, 667, 3, true, true, true, false, false, false, ""},
         1,
         "LaunchImage~667h",
         "LaunchImage-800-667h@2x"},
        {"landscape iPad at scale 2 on iOS 7",
         {1, 1024, 768, 2, true, false, false, false, true, true, ""},
         3,
         "LaunchImage~iPad",
         "LaunchImage-700-Landscape@2x~ipad"},
        {"5.5-inch phone rotates",
         {0, 414, 736, 3, true, true, true, false, true, true, ""},
         4,
         "LaunchImage~736h",
         "LaunchImage-800-Landscape-736h@3x"},
        {"4-inch phone before iOS 7",
         {0, 320, 568, 2, false, false, true, false, false, false, ""},
         1,
         "",
         "LaunchImage-568h@2x"},
        {"3.5-inch phone at scale 1",
         {0, 320, 480, 1, true, true, true, false, false, false, ""},
         1,
         "LaunchImage",
         "LaunchImage-700"},
    };
    for (const auto& c : cases)
    {
        // The layout comes first because the names depend on it as well as on the environment and
        // the orientation.
        const SplashLayout layout = SplashLayout::For(c.environment);
        const LaunchImageNames names = LaunchImageNamesFor(c.environment, layout, c.orientation);
        EXPECT_EQ(c.assetName, names.assetName) << c.what;
        EXPECT_EQ(c.fileName, names.fileName) << c.what;
    }
}

TEST(SplashScreen, ASplashThatDoesNotRotateKeepsThePortraitOrientationsOnly)
{
    // This phone lists all four orientations, so the missing landscapes in the result come from
    // the layout and not from the app's settings.
    SplashEnvironment phone{0, 320, 568, 2, true, true, true, true, true, true, ""};
    const SplashLayout layout = SplashLayout::For(phone);
    EXPECT_FALSE(layout.rotates);
    // The mask has one bit per interface orientation, 1 shifted left by its number: portrait is 1
    // << 1 = 2 and upside down 1 << 2 = 4, together 6.
    EXPECT_EQ(2u | 4u, layout.SupportedOrientations());

    // The same screen without the portraits and with a launch storyboard named.
    SplashEnvironment storyboard{0, 320, 568, 2, true, true, false, false, true, true, "LaunchScreen-iPhone"};
    const SplashLayout landscape = SplashLayout::For(storyboard);
    EXPECT_TRUE(landscape.usesStoryboard);
    EXPECT_TRUE(landscape.landscapeStoryboard);
    // Both landscapes are allowed, yet the mask holds one bit: 8 = 1 << 3, landscape right.
    EXPECT_EQ(8u, landscape.SupportedOrientations());
}

// The indicator is state of the whole process, not of a parent view: hiding it and asking for it
// take no view. A second show must therefore not add a second subview, and the hide at the end
// keeps the indicator from outliving the local parent.
TEST(SplashScreen, OnlyOneActivityIndicatorAndNoneForANegativeStyle)
{
    UIView parent(CGRect{{0, 0}, {100, 100}});
    ShowActivityIndicator(parent, -1);
    EXPECT_FALSE(IsActivityIndicatorShown());
    ShowActivityIndicator(parent, 0);
    ShowActivityIndicator(parent, 1);
    EXPECT_TRUE(IsActivityIndicatorShown());
    EXPECT_EQ(1u, parent.Subviews().size());
    HideActivityIndicator();
    EXPECT_TRUE(parent.Subviews().empty());
}

TEST(WebViewController, TheErrorPageShowsTheDescriptionAsText)
{
    // The list of requests is shared by the process and compared as a whole below, so entries left
    // by an earlier test would fail the comparison.
    ClearRecordedPlatformRequests();
    WebViewController controller;
    controller.Load("https://example.org");
    ASSERT_TRUE(controller.IsShown());
    EXPECT_EQ((std::vector<std::string>{"WebView https://example.org"}), GetRecordedPlatformRequests());
    // The description holds all five characters with a meaning in HTML. Each must come out escaped
    // exactly once: a second pass over the result would turn "&lt;" into "&amp;lt;".
    controller.DidFailLoadWithError("<script>alert('x')</script> & \"more\"");
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>"
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"
              "</font></center></html>",
              controller.LoadedHTML());
    controller.Close();
    EXPECT_FALSE(controller.IsShown());
}

TEST(WebViewController, OnlyWebAndMailLinksLoad)
{
    // The first two are refused for their scheme. The third has the https scheme that the test
    // above loads, so it is what follows the scheme that refuses it.
    for (const char* refused : {"file:///etc/passwd", "javascript:x", "https://a.example/$(id)"})
    {
        // A new controller for each address, so that an empty URL can't be left over from the pass
        // before.
        WebViewController controller;
        controller.Load(refused);
        EXPECT_FALSE(controller.IsShown()) << refused;
        EXPECT_EQ("", controller.LoadedURL()) << refused;
    }
}

// ---- The splash in a window, over a bundle of its own ----
namespace
{
// Writes a picture with every byte 200, alpha included; 8 x 6 pixels take 192 bytes. A failed
// ASSERT here returns from this function only, and the caller goes on; the tests stop because they
// wrap MakeBundle in ASSERT_NO_FATAL_FAILURE, which also sees failures of nested calls.
void WritePicture(const std::string& path, int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 200);
    png_image image;
    // libpng's simplified interface wants the structure zeroed and the version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means rows packed without gaps, as the vector holds them.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// Lets a test replace the main bundle, the system version flags and the device's idiom, all of
// which belong to the process, and puts them back afterwards so that other tests don't depend on
// the order they run in.
class SplashInWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        osAtLeast70 = osAtLeast80 = true;
        ResetDeviceInfoCaches();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own hide, so the splash is taken down here too.
        // The test's temporary folders are already gone by now, and the main bundle path must not
        // go on naming one.
        HideSplashScreen();
        HideActivityIndicator();
        NSBundle::SetMainBundlePath(m_OriginalBundle);
        ResetDeviceInfoCaches();
        ResetScreenStateIPhone();
        // The idiom isn't saved as the flags are: it goes to phone whatever it was before.
        UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPhone);
        osAtLeast70 = m_Was70;
        osAtLeast80 = m_Was80;
    }
    // A bundle with the info entries and the named files (pictures of 8 x 6
    // pixels, any other file empty).
    static void MakeBundle(const TemporaryFolder& folder, const std::string& info,
                           const std::vector<std::string>& files)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(folder / "Info.txt", info, error)) << error;
        for (const std::string& file : files)
        {
            // The length check keeps size() - 4 from wrapping around for short names.
            // "LaunchImage~667h.png" becomes a picture, "LaunchScreen-iPhone.nib" an empty file.
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
                WritePicture(folder / file, 8, 6);
            else
                ASSERT_TRUE(WriteFileAtomically(folder / file, "", error)) << error;
        }
        // The bundle is switched once its files exist, and the caches are dropped after the
        // switch, so that nothing read from the bundle before is used for this one.
        NSBundle::SetMainBundlePath(folder.Path());
        ResetDeviceInfoCaches();
    }

    // These initializers run when the fixture is constructed, before SetUp overwrites the flags.
    // Saving them in SetUp after its assignments would lose the real values.
    std::string m_OriginalBundle = NSBundle::MainBundle().BundlePath();
    bool m_Was70 = osAtLeast70, m_Was80 = osAtLeast80;
    std::shared_ptr<UIWindow> m_Window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
};

const char* const kPortraitOnly =
    "\"UISupportedInterfaceOrientations\" = array [string \"UIInterfaceOrientationPortrait\"]\n";
const char* const kEveryOrientation =
    "\"UISupportedInterfaceOrientations\" = array [string \"UIInterfaceOrientationPortrait\", string "
    "\"UIInterfaceOrientationPortraitUpsideDown\", string \"UIInterfaceOrientationLandscapeRight\", string "
    "\"UIInterfaceOrientationLandscapeLeft\"]\n";
} // namespace

// The main screen is a 667 x 375 point phone screen at scale 2: the asset image
// "LaunchImage~667h" first, then the file "LaunchImage-800-667h@2x"; with a
// launch storyboard named for the phone and its interface file, the storyboard's
// view instead of any picture.
TEST_F(SplashInWindowTest, TheSplashHoldsTheLaunchImageOrTheStoryboardView)
{
    const std::string storyboard =
        std::string(kPortraitOnly) + "\"UILaunchStoryboardName\" = string \"LaunchScreen-iPhone\"\n";
    const struct
    {
        std::string info;
        std::vector<std::string> files;
        const char* picture; // the file the image view holds; null: none, the storyboard's view shows
    } cases[] = {
        {kPortraitOnly, {"LaunchImage~667h.png", "LaunchImage-800-667h@2x.png"}, "LaunchImage~667h.png"},
        {kPortraitOnly, {"LaunchImage-800-667h@2x.png"}, "LaunchImage-800-667h@2x.png"},
        {storyboard, {"LaunchScreen-iPhone.nib", "LaunchImage~667h.png"}, nullptr},
        // The storyboard is named but not in the bundle: the picture shows.
        {storyboard, {"LaunchImage~667h.png"}, "LaunchImage~667h.png"},
    };
    for (const auto& c : cases)
    {
        // A bundle of its own for each case. The splash is hidden at the end of the pass, before
        // this folder is destroyed.
        TemporaryFolder folder;
        ASSERT_NO_FATAL_FAILURE(MakeBundle(folder, c.info, c.files));
        ShowSplashScreen(*m_Window);
        SplashScreen* splash = GetSplashScreen();
        ASSERT_NE(nullptr, splash);
        EXPECT_EQ(m_Window.get(), splash->Window());
        // Layout is called by hand, since the frames are compared below.
        splash->LayoutSubviews();
        if (c.picture == nullptr)
        {
            ASSERT_NE(nullptr, splash->XibView()) << c.files.front();
            EXPECT_EQ(nullptr, splash->ImageView());
            EXPECT_EQ(splash->Bounds().size.width, splash->XibView()->Frame().size.width);
        }
        else
        {
            EXPECT_EQ(nullptr, splash->XibView()) << c.picture;
            ASSERT_NE(nullptr, splash->ImageView()) << c.picture;
            ASSERT_NE(nullptr, splash->ImageView()->Image()) << c.picture;
            EXPECT_EQ(folder / c.picture, splash->ImageView()->Image()->Path());
            // The width of 8 is that of the file MakeBundle wrote, while the view's frame is
            // stretched to the splash.
            EXPECT_EQ(8, splash->ImageView()->Image()->PixelWidth()) << c.picture;
            EXPECT_EQ(splash->Bounds().size.height, splash->ImageView()->Frame().size.height) << c.picture;
        }
        HideSplashScreen();
        EXPECT_EQ(nullptr, GetSplashScreen());
    }
}

// A pad's splash rotates: a quarter turn of the interface loads the picture of
// the other orientation. A phone's does not: after the turn it is kept upright
// (portrait bounds), and its picture stays.
TEST_F(SplashInWindowTest, APadsSplashTurnsWithTheInterfaceAndAPhonesStaysUpright)
{
    // Maps (x, y) to (-y, x), a turn by 90 degrees.
    const CGAffineTransform quarterTurn{0, 1, -1, 0, 0, 0};

    // Set before MakeBundle, whose cache reset then also drops what was cached under the other
    // idiom.
    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    TemporaryFolder pad;
    ASSERT_NO_FATAL_FAILURE(MakeBundle(
        pad, kEveryOrientation, {"LaunchImage-700-Landscape@2x~ipad.png", "LaunchImage-700-Portrait@2x~ipad.png"}));
    ShowSplashScreen(*m_Window);
    SplashScreen* splash = GetSplashScreen();
    ASSERT_NE(nullptr, splash);
    ASSERT_NE(nullptr, splash->ImageView()->Image());
    // The window has the main screen's 667 x 375 bounds, so the pad starts with the landscape
    // picture.
    EXPECT_EQ(pad / "LaunchImage-700-Landscape@2x~ipad.png", splash->ImageView()->Image()->Path());
    UIViewControllerTransitionCoordinator turn(quarterTurn);
    GetSplashScreenController()->ViewWillTransitionToSize(CGSize{375, 667}, &turn);
    // The picture is looked at only once the transition is complete; the splash object stays the
    // same through the turn.
    turn.CompleteTransition();
    ASSERT_NE(nullptr, splash->ImageView()->Image());
    EXPECT_EQ(pad / "LaunchImage-700-Portrait@2x~ipad.png", splash->ImageView()->Image()->Path());
    HideSplashScreen();

    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPhone);
    TemporaryFolder phone;
    // The phone's bundle allows every orientation too, so staying upright is a matter of the
    // device and not of the info entries.
    ASSERT_NO_FATAL_FAILURE(MakeBundle(phone, kEveryOrientation, {"LaunchImage~667h.png"}));
    ShowSplashScreen(*m_Window);
    // Fetched again: the pointer from the pad's part belongs to a splash that has been hidden.
    splash = GetSplashScreen();
    ASSERT_NE(nullptr, splash);
    EXPECT_LT(splash->Bounds().size.width, splash->Bounds().size.height) << "upright in a landscape interface";
    UIViewControllerTransitionCoordinator phoneTurn(quarterTurn);
    GetSplashScreenController()->ViewWillTransitionToSize(CGSize{375, 667}, &phoneTurn);
    phoneTurn.CompleteTransition();
    EXPECT_LT(splash->Bounds().size.width, splash->Bounds().size.height);
    EXPECT_EQ(phone / "LaunchImage~667h.png", splash->ImageView()->Image()->Path());
}
