/*
 * Calls the Screen, Cursor and SystemInfo internal calls through function pointers resolved by
 * managed signature, and compares their answers with native state. The fixture sets a factory for
 * a screen manager with fixed numbers, creates the manager through it, and undoes both after each
 * test. Resolution and full-screen calls are judged by the pending request they leave on that
 * manager. The graphics memory test uses no screen manager and works on the global graphics
 * capabilities.
 */
#include "External/ManagedRuntime/Runtime.h"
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

    // Static, so a test can change the current state without a pointer to the concrete manager,
    // which the factory creates. SetUp sets it back to false for each test.
    static bool fullscreen;
};
bool FixedScreenManager::fullscreen = false;

ScreenManager* MakeFixedScreenManager(MemoryLabel label)
{
    return NewWithLabel<FixedScreenManager>(label);
}

// Resolves an internal call the way a managed wrapper does, by its full signature.
template <typename Function> Function Resolve(const char* signature)
{
    // Nothing here compares Function with the registered function, so the caller has to spell out
    // the same parameters and return type as in the signature text.
    return reinterpret_cast<Function>(ri2var::ResolveInternalCall(signature));
}

class ScreenBindingsTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        FixedScreenManager::fullscreen = false;
        // CreateScreenManager takes no arguments, so the factory must be set first for the fixed
        // manager to be the one created.
        SetScreenManagerFactory(&MakeFixedScreenManager);
        CreateScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }
};

TEST_F(ScreenBindingsTests, ScreenQueriesReadTheScreenManager)
{
    EXPECT_EQ(Resolve<int32_t (*)()>("RovedEngine.Screen::get_width()")(), 1334);
    EXPECT_EQ(Resolve<int32_t (*)()>("RovedEngine.Screen::get_height()")(), 750);
    EXPECT_EQ(Resolve<float (*)()>("RovedEngine.Screen::get_dpi()")(), 326.0f);
    EXPECT_EQ(Resolve<int32_t (*)()>("RovedEngine.Cursor::get_lockState()")(), 0);
}

TEST_F(ScreenBindingsTests, SetResolutionBecomesAPendingRequest)
{
    Resolve<void (*)(int32_t, int32_t, bool, int32_t)>(
        "RovedEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)")(800, 600, true, 0);
    // The request has three states: kNoRequest, 0 for windowed and 1 for full screen. The true
    // passed as third argument gives the 1.
    EXPECT_EQ(GetScreenManager()->GetRequestedFullscreen(), 1);
}

TEST_F(ScreenBindingsTests, FullScreenIsRequestedOnlyWhenItChangesTheWish)
{
    const auto setFullScreen = Resolve<void (*)(bool)>("RovedEngine.Screen::set_fullScreen(System.Boolean)");
    ScreenManager& screen = *GetScreenManager();

    setFullScreen(false); // already windowed
    EXPECT_EQ(screen.GetRequestedFullscreen(), ScreenManager::kNoRequest);
    setFullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    setFullScreen(true); // already requested
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    setFullScreen(false); // changes the pending wish, not the current state
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);

    // With the request cleared the current state decides again: the screen is already full, so
    // asking for full screen leaves kNoRequest.
    screen.SetRequestedFullscreen(ScreenManager::kNoRequest);
    FixedScreenManager::fullscreen = true;
    setFullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), ScreenManager::kNoRequest);
}

TEST_F(ScreenBindingsTests, WithoutAScreenManagerTheCallsAnswerZero)
{
    // TearDown releases once more after this, so ReleaseScreenManager has to cope with there being
    // no manager.
    ReleaseScreenManager();
    EXPECT_EQ(Resolve<int32_t (*)()>("RovedEngine.Screen::get_width()")(), 0);
    Resolve<void (*)(bool)>("RovedEngine.Screen::set_fullScreen(System.Boolean)")(true);
}

TEST(SystemInfoBindingsTests, GraphicsMemorySizeIsTruncatedToWholeMegabytes)
{
    StartScriptingRuntimeForTests();
    const auto graphicsMemorySize = Resolve<int32_t (*)()>("RovedEngine.SystemInfo::get_graphicsMemorySize()");
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const float saved = caps.graphicsMemorySizeMB;
    // Expects the value already held to truncate to 16, so an earlier test that changed it has to
    // put it back.
    EXPECT_EQ(graphicsMemorySize(), 16);
    caps.graphicsMemorySizeMB = 511.9f;
    // Rounding to the nearest number would give 512 here.
    EXPECT_EQ(graphicsMemorySize(), 511);
    // The capabilities are global. The checks above are EXPECT, not ASSERT, so this line is
    // reached even when one of them fails.
    caps.graphicsMemorySizeMB = saved;
}
} // namespace
