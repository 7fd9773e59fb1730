/*
 * Calls the script-facing screen, cursor and system information bindings directly and checks that
 * they pass through to the engine. The fixture starts the scripting runtime, installs a factory
 * for a screen manager with fixed answers and creates the instance, then undoes this afterwards.
 * The system information tests use no fixture, so they start the runtime themselves.
 */
#include "Managed/Engine/Graphics/Screen.h"
#include "External/Platform/SystemInfo.h"
#include "Managed/Engine/Graphics/SystemInfo.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FixedScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1334; }
    int32_t GetHeight() const override { return 750; }
    float GetDPI() const override { return 326.0f; }
    bool IsFullscreen() const override { return fullscreen; }

    // Static because the factory creates the instance and a test can set the state without
    // reaching into it. The value outlives the instance, hence the reset in SetUp.
    static bool fullscreen;
};
bool FixedScreenManager::fullscreen = false;

// Allocates with the label it is given; the instance is later destroyed through
// ReleaseScreenManager.
ScreenManager* MakeFixedScreenManager(MemoryLabel label)
{
    return NewWithLabel<FixedScreenManager>(label);
}

namespace ScreenCalls = RovedEngine::ScreenCalls;

class ScreenBindingsTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        FixedScreenManager::fullscreen = false;
        // The factory must be in place before CreateScreenManager, which yields no instance
        // without one.
        SetScreenManagerFactory(&MakeFixedScreenManager);
        CreateScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        // Other tests expect to start with neither an instance nor a factory.
        SetScreenManagerFactory(nullptr);
    }
};

TEST_F(ScreenBindingsTests, ScreenQueriesReadTheScreenManager)
{
    EXPECT_EQ(ScreenCalls::get_width(), 1334);
    EXPECT_EQ(ScreenCalls::get_height(), 750);
    EXPECT_EQ(ScreenCalls::get_dpi(), 326.0f);
    EXPECT_EQ(RovedEngine::CursorCalls::get_lockState(), 0);
}

TEST_F(ScreenBindingsTests, SetResolutionBecomesAPendingRequest)
{
    ScreenCalls::SetResolution(800, 600, true, 0);
    // The fixed screen is still windowed; the call has merely stored the wish, with 1 for
    // fullscreen.
    EXPECT_EQ(GetScreenManager()->GetRequestedFullscreen(), 1);
}

// The new value is compared with the pending request if there is one, and otherwise with the
// current state. After true is pending, false is therefore recorded as 0 although the screen has
// been windowed all along.
TEST_F(ScreenBindingsTests, FullScreenIsRequestedOnlyWhenItChangesTheWish)
{
    const auto setFullScreen = ScreenCalls::set_fullScreen;
    ScreenManager& screen = *GetScreenManager();

    setFullScreen(false); // already windowed
    EXPECT_EQ(screen.GetRequestedFullscreen(), ScreenManager::kNoRequest);
    setFullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    setFullScreen(true); // already requested
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    setFullScreen(false); // changes the pending wish, not the current state
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);

    // Dropping the request makes the current state the basis for comparison again, so asking for
    // fullscreen on a fullscreen screen adds no request.
    screen.SetRequestedFullscreen(ScreenManager::kNoRequest);
    FixedScreenManager::fullscreen = true;
    setFullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), ScreenManager::kNoRequest);
}

// Bindings can be called while no manager exists. The setter has nothing to return, so it passes
// by coming back normally. TearDown then releases a second time, which must do nothing.
TEST_F(ScreenBindingsTests, WithoutAScreenManagerTheCallsAnswerZero)
{
    ReleaseScreenManager();
    EXPECT_EQ(ScreenCalls::get_width(), 0);
    ScreenCalls::set_fullScreen(true);
}

TEST(SystemInfoBindingsTests, GraphicsMemorySizeIsTruncatedToWholeMegabytes)
{
    StartScriptingRuntimeForTests();
    const auto graphicsMemorySize = RovedEngine::SystemInfoCalls::get_graphicsMemorySize;
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // The record is shared by the whole process and its default of 16 MB is expected elsewhere, so
    // it is restored at the end. The EXPECT checks in between do not leave the test on failure, so
    // the restore still runs.
    const float saved = caps.graphicsMemorySizeMB;
    EXPECT_EQ(graphicsMemorySize(), 16);
    // 511.9 tells truncation from rounding, which would give 512.
    caps.graphicsMemorySizeMB = 511.9f;
    EXPECT_EQ(graphicsMemorySize(), 511);
    caps.graphicsMemorySizeMB = saved;
}

TEST(SystemInfoBindingsTests, SystemMemorySizeIsThePlatformsFigure)
{
    StartScriptingRuntimeForTests();
    EXPECT_EQ(RovedEngine::SystemInfo::get_systemMemorySize(), GetPhysicalMemoryMB());
    // Equality alone would also hold if both sides reported 0.
    EXPECT_GT(RovedEngine::SystemInfo::get_systemMemorySize(), 0);
}
} // namespace
