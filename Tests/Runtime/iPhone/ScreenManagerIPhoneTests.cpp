/*
 * Follows screen size and orientation from the view's reports to what scripts read from the screen
 * manager. The reports, the requests and the idle timer are global state beside the manager, so
 * the fixtures reset them around the tests. The factory has to be installed before the manager is
 * created, or a different kind of manager would be made. The last fixture adds cameras, to see a
 * new back buffer size reach their aspect.
 */
#include "Runtime/iPhone/PlatformUtilities.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Releases a manager left by earlier tests, so that the one created below comes from the
        // factory installed here.
        ReleaseScreenManager();
        ResetScreenStateIPhone();
        InstallScreenManagerIPhone();
        CreateScreenManager();
        m_Screen = GetScreenManager();
        ASSERT_NE(nullptr, m_Screen);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        // Without this, later tests in the same program would go on creating the iPhone's manager.
        SetScreenManagerFactory(nullptr);
        ResetScreenStateIPhone();
        SetIdleTimerEnabled(true);
    }

    ScreenManager* m_Screen = nullptr;
};
} // namespace

TEST_F(ScreenManagerIPhoneTest, ReportedOrientationsTakeTheShapeOfTheView)
{
    // A report that contradicts the view's shape is corrected: 1024x768 reported as portrait
    // becomes landscape left. The two directions are not each other's reverse, as landscape left
    // in a tall view becomes portrait upside down. A square view contradicts nothing and keeps
    // what was reported.
    const struct
    {
        int32_t width, height, orientation, kept;
    } reports[] = {
        {1024, 768, kPortrait, kLandscapeLeft},     {1024, 768, kPortraitUpsideDown, kLandscapeRight},
        {768, 1024, kLandscapeRight, kPortrait},    {768, 1024, kLandscapeLeft, kPortraitUpsideDown},
        {768, 1024, kPortrait, kPortrait},          {1024, 768, kLandscapeRight, kLandscapeRight},
        {800, 800, kLandscapeLeft, kLandscapeLeft},
    };
    for (const auto& report : reports)
    {
        EXPECT_EQ(report.kept, UpdateScreenSizeAndOrientation(report.width, report.height, report.orientation))
            << report.width << "x" << report.height << " " << report.orientation;
        EXPECT_EQ(report.kept, m_Screen->GetScreenOrientation());
        EXPECT_EQ(report.kept, GetRequestedOrientation()); // the request follows the view
        EXPECT_EQ(report.width, m_Screen->GetWidth());
        EXPECT_EQ(report.height, m_Screen->GetHeight());
    }

    // An unknown orientation changes nothing but the raw report.
    EXPECT_EQ(kOrientationUnknown, UpdateScreenSizeAndOrientation(10, 20, kOrientationUnknown));
    // The width is still that of the last valid report, 800, and not the 10 just passed.
    EXPECT_EQ(800, m_Screen->GetWidth());
    EXPECT_EQ(kOrientationUnknown, m_Screen->GetScreenOrientation());
}

TEST_F(ScreenManagerIPhoneTest, ARequestedResolutionAlwaysHasTheShapeOfTheOrientation)
{
    // Asked for in the tall shape on purpose. The view turns out to be wide, so the sides are
    // exchanged to 960x640; the view's own 1024x768 does not replace the request.
    m_Screen->RequestResolution(640, 960, true, 60);
    EXPECT_EQ(kLandscapeLeft, UpdateScreenSizeAndOrientation(1024, 768, kPortrait));
    EXPECT_EQ(960, m_Screen->GetWidth());
    EXPECT_EQ(640, m_Screen->GetHeight());
    int32_t width = 0, height = 0;
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(960, width);
    EXPECT_EQ(640, height);
    const Resolution current = m_Screen->GetCurrentResolution();
    EXPECT_EQ(960, current.width);
    EXPECT_EQ(60, current.refreshRate);

    // Turning to portrait turns the request with it.
    m_Screen->SetRequestedOrientation(kPortrait);
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(960, height);

    // The back buffers decide the size scripts see; the request stays.
    SetScreenSizeFromBackBuffer(320, 480);
    // Two sizes exist from here on: the back buffer's 320x480 for scripts and the requested
    // 640x960 for rendering.
    EXPECT_EQ(320, m_Screen->GetWidth());
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(640, width);
}

TEST_F(ScreenManagerIPhoneTest, AutomaticRotationAnswersTheCurrentOrientation)
{
    UpdateScreenSizeAndOrientation(1024, 768, kLandscapeLeft);
    m_Screen->SetRequestedOrientation(kAutoRotation);
    EXPECT_TRUE(IsAutorotationRequested());
    // Automatic rotation is never given as the answer itself; callers get a definite orientation,
    // which follows the reports.
    EXPECT_EQ(kLandscapeLeft, GetRequestedOrientation());
    UpdateScreenSizeAndOrientation(768, 1024, kPortrait);
    EXPECT_TRUE(IsAutorotationRequested()); // kept across reports
    EXPECT_EQ(kPortrait, GetRequestedOrientation());

    LogCapture log;
    ConsoleCapture console;
    // This setter leaves the orientation alone and only prints a message. Orientation changes come
    // in through UpdateScreenSizeAndOrientation or SetRequestedOrientation.
    m_Screen->SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(kPortrait, m_Screen->GetScreenOrientation());
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", console.Text());
}

TEST_F(ScreenManagerIPhoneTest, AllowedOrientationsAndTheSleepTimeout)
{
    m_Screen->InitializeAllowedOrientations({true, false, false, true}); // portrait, landscape left
    EXPECT_TRUE(IsOrientationAllowed(kPortrait));
    EXPECT_FALSE(IsOrientationAllowed(kPortraitUpsideDown));
    EXPECT_FALSE(IsOrientationAllowed(kLandscapeRight));
    EXPECT_TRUE(IsOrientationAllowed(kLandscapeLeft));
    // Automatic rotation is a way of requesting, not a position of the device, so the list never
    // allows it.
    EXPECT_FALSE(IsOrientationAllowed(kAutoRotation));

    // -1 keeps the screen awake by turning the idle timer off, and reads back as -1. The 0 set
    // afterwards turns the timer on again but reads back as 15.
    m_Screen->SetSleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(-1, m_Screen->GetSleepTimeout());
    m_Screen->SetSleepTimeout(0);
    EXPECT_TRUE(IsIdleTimerEnabled());
    EXPECT_EQ(15, m_Screen->GetSleepTimeout());
}

namespace
{
// Cameras on the device's screen manager.
class ScreenManagerIPhoneCameraTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        // Comes after the base class's SetUp, so that the iPhone's manager is the one in place
        // when the cameras are made.
        ReleaseScreenManager();
        ResetScreenStateIPhone();
        InstallScreenManagerIPhone();
        CreateScreenManager();
    }
    void TearDown() override
    {
        RenderingTest::TearDown();
        ResetScreenStateIPhone();
    }
};
} // namespace

TEST_F(ScreenManagerIPhoneCameraTest, NewBackBuffersGiveCamerasOfAutomaticAspectTheirShape)
{
    // Set before the cameras exist, so the automatic one starts at 400 / 200 = 2.
    SetScreenSizeFromBackBuffer(400, 200);
    Camera& automatic = MakeCamera("Automatic");
    Camera& fixed = MakeCamera("Fixed", 1.0f);
    // 1.25 matches neither back buffer, so a recalculated aspect could not pass for the one set
    // here.
    fixed.SetAspect(1.25f);
    EXPECT_FLOAT_EQ(2.0f, automatic.GetAspect());
    // The existing camera has to be told of the change: 200 / 800 gives 0.25 without any call on
    // the camera itself.
    SetScreenSizeFromBackBuffer(200, 800);
    EXPECT_FLOAT_EQ(0.25f, automatic.GetAspect());
    EXPECT_FLOAT_EQ(1.25f, fixed.GetAspect()) << "a set aspect stays";
}
