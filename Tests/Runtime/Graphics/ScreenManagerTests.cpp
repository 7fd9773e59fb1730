/*
 * Checks the platform-independent half of the screen manager: pending resolution requests,
 * orientation settings, cursor state and the life of the single instance. A recording subclass
 * supplies the current mode and logs the calls the base class makes to the platform, so tests
 * compare those logs after driving the public methods. Resolution changes take two steps: a
 * request is stored first and reaches the platform when ApplyRequestedResolution runs. Most tests
 * use a local manager; the last one goes through the global factory and has to leave it empty.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 1024 x 768 screen at 60 Hz that records what the engine asks of the platform.
class RecordingScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
    Resolution GetCurrentResolution() const override { return Resolution{1024, 768, 60}; }
    bool IsFullscreen() const override { return fullscreen; }
    // Decides whether SetHasFocus may ask for a cursor lock; the focus test switches it through
    // cursorLockAllowed.
    bool Hook9() const override { return cursorLockAllowed; }
    int32_t GetCursorLockState() const override { return lockState; }

    bool SetResolutionImmediate(int32_t width, int32_t height, bool full, int32_t refreshRate) override
    {
        applied.push_back(Applied{width, height, full, refreshRate});
        return false; // the platform refusing must not keep the request pending
    }
    void SetCursorLock(bool locked) override { cursorLocks.push_back(locked); }
    void SetShowCursor(bool show) override { shownCursor.push_back(show); }

    struct Applied
    {
        int32_t width;
        int32_t height;
        bool fullscreen;
        int32_t refreshRate;
        // Lets a test compare a whole recorded call at once, so a wrong refresh rate fails just as
        // a wrong size does.
        bool operator==(const Applied&) const = default;
    };
    std::vector<Applied> applied;
    // Kept as lists and not as last values, so that a surplus or missing platform call is noticed
    // too.
    std::vector<bool> cursorLocks;
    std::vector<bool> shownCursor;
    bool fullscreen = false;
    bool cursorLockAllowed = true;
    int32_t lockState = 0;
};

using Applied = RecordingScreenManager::Applied;

// A later request replaces the earlier one as a whole: 640 x 480 windowed at 30 Hz is applied with
// nothing left of 800 x 600. The result of ApplyRequestedResolution tells whether a request was
// pending, not whether the platform accepted it, which is why it is true although the recorder
// returns false.
TEST(ScreenManagerTests, OnlyTheLastRequestOfAFrameIsAppliedOnce)
{
    RecordingScreenManager screen;
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.applied.empty());

    screen.RequestResolution(800, 600, true, 60);
    screen.RequestResolution(640, 480, false, 30);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    // Applying used up the request, so a second call finds nothing and does not touch the
    // platform.
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0], (Applied{640, 480, false, 30}));
    EXPECT_EQ(screen.GetRequestedFullscreen(), ScreenManager::kNoRequest);
}

// A request may set fullscreen alone. Width, height and refresh rate then come from the current
// mode, so a wish of 1 on the windowed screen is applied as 1024 x 768, fullscreen, 60 Hz.
TEST(ScreenManagerTests, FieldsNotRequestedKeepTheCurrentMode)
{
    struct Case
    {
        const char* name;
        bool currentlyFullscreen;
        int32_t requestedFullscreen;
        Applied expected;
    };
    const Case cases[] = {
        {"fullscreen on", false, 1, {1024, 768, true, 60}},
        {"fullscreen off", true, 0, {1024, 768, false, 60}},
    };
    for (const Case& test : cases)
    {
        RecordingScreenManager screen;
        screen.fullscreen = test.currentlyFullscreen;
        screen.SetRequestedFullscreen(test.requestedFullscreen);
        EXPECT_TRUE(screen.ApplyRequestedResolution()) << test.name;
        ASSERT_EQ(screen.applied.size(), 1u) << test.name;
        EXPECT_EQ(screen.applied[0], test.expected) << test.name;
    }
}

TEST(ScreenManagerTests, RequestingTheCurrentResolutionKeepsWhatIsPending)
{
    RecordingScreenManager screen;
    screen.fullscreen = false;
    screen.SetRequestedFullscreen(1);
    // Fills in the current size but must keep the pending fullscreen wish, although the screen is
    // windowed at this moment.
    screen.RequestCurrentResolution();
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0], (Applied{1024, 768, true, 60}));

    // Nothing is pending this time, so the fullscreen value has to come from the current state.
    screen.fullscreen = true;
    screen.RequestCurrentResolution();
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    // The log keeps growing over the test, so the second application is entry 1.
    EXPECT_EQ(screen.applied[1], (Applied{1024, 768, true, 60}));
}

// Settings 0 to 3 map to fixed orientations, with landscape right before landscape left. Values
// outside that range, such as 4, -1 and 5, request the unknown orientation.
TEST(ScreenManagerTests, DefaultOrientationSettingMapsToDeviceOrientation)
{
    struct Case
    {
        int32_t setting;
        int32_t requested;
    };
    const Case cases[] = {
        {0, kPortrait},
        {1, kPortraitUpsideDown},
        {2, kLandscapeRight},
        {3, kLandscapeLeft},
        {4, kOrientationUnknown}, // automatic rotation is the platform's to request
        {-1, kOrientationUnknown},
        {5, kOrientationUnknown},
    };
    for (const Case& test : cases)
    {
        RecordingScreenManager screen;
        screen.ApplyDefaultOrientation(test.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), test.requested) << "setting " << test.setting;
    }
    // A fresh manager reports portrait before a default orientation is applied.
    RecordingScreenManager screen;
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
}

// Permissions are given by position and each one sets its own flag. With four granted the mask is
// 15, and with none it is 0, so a flag set earlier does not survive the call.
TEST(ScreenManagerTests, AutorotationPermissionsBecomeAllowedOrientationBits)
{
    struct Case
    {
        std::array<bool, 4> permissions; // portrait, upside down, landscape right, landscape left
        int32_t bits;
    };
    const Case cases[] = {
        {{true, false, false, false}, kAllowPortrait},
        {{false, true, false, false}, kAllowPortraitUpsideDown},
        {{false, false, true, false}, kAllowLandscapeRight},
        {{false, false, false, true}, kAllowLandscapeLeft},
        {{true, true, true, true}, 15},
        {{false, false, false, false}, 0},
    };
    for (const Case& test : cases)
    {
        RecordingScreenManager screen;
        screen.SetAllowedOrientation(kAllowLandscapeLeft, true); // cleared again when not permitted
        screen.InitializeAllowedOrientations(test.permissions);
        EXPECT_EQ(screen.GetAllowedOrientations(), test.bits);
    }
}

// The flag starts out set. Setting it again sends nothing to the platform, while clearing it sends
// a single request to hide the cursor.
TEST(ScreenManagerTests, ClearingTheCursorFlagHidesTheCursor)
{
    RecordingScreenManager screen;
    EXPECT_TRUE(screen.GetCursorFlag());
    screen.SetCursorFlag(true);
    EXPECT_TRUE(screen.shownCursor.empty());
    screen.SetCursorFlag(false);
    EXPECT_FALSE(screen.GetCursorFlag());
    EXPECT_EQ(screen.shownCursor, std::vector<bool>{false});
}

// Gaining focus sends one SetCursorLock call in each row. It asks for a lock when locking is
// allowed and the lock state is 0; otherwise it still calls, with false, so the platform is told
// to let go.
TEST(ScreenManagerTests, FocusChangesReapplyTheCursorLock)
{
    struct Case
    {
        bool lockAllowed;
        int32_t lockState;
        bool locked;
    };
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const Case& test : cases)
    {
        RecordingScreenManager screen;
        screen.cursorLockAllowed = test.lockAllowed;
        screen.lockState = test.lockState;
        EXPECT_FALSE(screen.HasFocus());
        screen.SetHasFocus(true);
        EXPECT_TRUE(screen.HasFocus());
        EXPECT_EQ(screen.cursorLocks, std::vector<bool>{test.locked});
    }
}

ScreenManager* MakeRecordingScreenManager(MemoryLabel label)
{
    return NewWithLabel<RecordingScreenManager>(label);
}

// Runs the steps in the order they depend on: create without a factory, create with one, create
// again, release twice.
TEST(ScreenManagerTests, TheInstanceComesFromThePlatformFactory)
{
    // Stops at once if an instance was left behind, since the steps below would then test that
    // one.
    ASSERT_EQ(GetScreenManager(), nullptr);
    {
        LogCapture log;
        ConsoleCapture console;
        CreateScreenManager();
        EXPECT_EQ(GetScreenManager(), nullptr);
        // A missing factory is reported in the log and leaves the instance null.
        EXPECT_TRUE(log.Contains("screen manager factory"));
    }

    SetScreenManagerFactory(&MakeRecordingScreenManager);
    CreateScreenManager();
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetWidth(), 1024);
    // Creating while an instance exists keeps it, so pointers handed out before stay valid.
    CreateScreenManager();
    EXPECT_EQ(GetScreenManager(), screen);

    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
    // Releasing with no instance must do nothing; fixtures rely on this when a test has already
    // released it.
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}
} // namespace
