// The splash screen's choices (rotation, storyboard, launch image names) and the
// web view controller's error page and URL checks.

#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/WebViewController.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"

#include <gtest/gtest.h>

TEST(SplashScreen, LaunchImagesAreNamedForTheDeviceScreenAndOrientation)
{
    const struct
    {
        const char* what;
        SplashEnvironment environment;
        int32_t orientation;
        const char* assetName;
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
        const SplashLayout layout = SplashLayout::For(c.environment);
        const LaunchImageNames names = LaunchImageNamesFor(c.environment, layout, c.orientation);
        EXPECT_EQ(c.assetName, names.assetName) << c.what;
        EXPECT_EQ(c.fileName, names.fileName) << c.what;
    }
}

TEST(SplashScreen, ASplashThatDoesNotRotateKeepsThePortraitOrientationsOnly)
{
    SplashEnvironment phone{0, 320, 568, 2, true, true, true, true, true, true, ""};
    const SplashLayout layout = SplashLayout::For(phone);
    EXPECT_FALSE(layout.rotates);
    EXPECT_EQ(2u | 4u, layout.SupportedOrientations());

    SplashEnvironment storyboard{0, 320, 568, 2, true, true, false, false, true, true, "LaunchScreen-iPhone"};
    const SplashLayout landscape = SplashLayout::For(storyboard);
    EXPECT_TRUE(landscape.usesStoryboard);
    EXPECT_TRUE(landscape.landscapeStoryboard);
    EXPECT_EQ(8u, landscape.SupportedOrientations());
}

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
    ClearRecordedPlatformRequests();
    WebViewController controller;
    controller.Load("https://example.org");
    ASSERT_TRUE(controller.IsShown());
    EXPECT_EQ((std::vector<std::string>{"WebView https://example.org"}), GetRecordedPlatformRequests());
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
    for (const char* refused : {"file:///etc/passwd", "javascript:x", "https://a.example/$(id)"})
    {
        WebViewController controller;
        controller.Load(refused);
        EXPECT_FALSE(controller.IsShown()) << refused;
        EXPECT_EQ("", controller.LoadedURL()) << refused;
    }
}
