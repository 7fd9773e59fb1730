#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <memory>

#include <cstdio>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace
{
bool FailToStart(const char*, const char*, int, const char* const*)
{
    return false;
}

const char* const kShellArguments[] = {"/Apps/Novel.app/Novel", "-force-gfx-direct"};

// Says what it was asked to start with, then fails.
bool PrintAndFailToStart(const char* configDirectory, const char* dataDirectory, int argc, const char* const* argv)
{
    std::fprintf(stderr, "%s %s %d %s\n", configDirectory, dataDirectory, argc, argv[0]);
    return false;
}

// The console goes to standard error, where the death test reads it.
bool ConsoleToStandardError(int, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}
} // namespace

TEST(EngineEntryPointsDeathTest, AManagedRuntimeThatFailsToStartEndsTheProcessWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetConsoleOutputHook(&ConsoleToStandardError);
            SetScriptingRuntimeStarter(&FailToStart);
            InitEngineWithoutGraphics("/nonexistent-bundle");
        },
        testing::ExitedWithCode(1), "^   RI2VAR intialization failed\n$");
}

// The runtime starts on the player's "Managed" folder with the program name the
// shell handed over at start-up.
TEST(EngineEntryPointsDeathTest, TheManagedRuntimeStartsWithTheShellsProgramName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InitEngineRuntime(2, kShellArguments);
            SetConsoleOutputHook(&ConsoleToStandardError);
            SetScriptingRuntimeStarter(&PrintAndFailToStart);
            InitEngineWithoutGraphics("/nonexistent-bundle");
        },
        testing::ExitedWithCode(1),
        "^/nonexistent-bundle/Data/Managed /nonexistent-bundle/Data/Managed 1 /Apps/Novel.app/Novel\n");
}

// The engine's native unhandled-exception path ends in a trap, after what was
// written has gone out.
TEST(EngineEntryPointsDeathTest, TheNativeUnhandledExceptionPathStopsTheProcessWithATrap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallIPhonePlatformServices();
            std::fputs("last words\n", stderr);
            GetPlatformServices().TerminateProcessNow();
        },
        [](int status) { return WIFSIGNALED(status) != 0; }, "last words");
}

// The style a script sets is the player setting the indicator is shown with;
// without settings there is no indicator (-1). Quality anti-aliasing is that of
// the current level, 0 to 4; the engine renders into the main display only.
namespace
{
struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};
template <class T> using TestObject = std::unique_ptr<T, ObjectDeleter>;
} // namespace

TEST(EngineEntryPoints, PlayerAndQualitySettingsAnswerTheShell)
{
    EnsureSerializeTestSetup();
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
    EXPECT_EQ(-1, GetActivityIndicatorStyleSetting());
    EXPECT_EQ(0, GetQualityAntiAliasing());

    TestObject<PlayerSettings> settings(CreateTestObject<PlayerSettings>(ClassID::PlayerSettings));
    SetManagerBySlot(kPlayerSettingsSlot, settings.get());
    InstallIPhonePlatformServices();
    GetPlatformServices().SetActivityIndicatorStyle(2);
    EXPECT_EQ(2, settings->m_IOSShowActivityIndicatorOnLoading);
    EXPECT_EQ(2, GetActivityIndicatorStyleSetting());
    SetPlatformServices(nullptr);

    TestObject<QualitySettings> quality(CreateTestObject<QualitySettings>(ClassID::QualitySettings));
    quality->ResetToDefaults();
    SetManagerBySlot(kQualitySettingsSlot, quality.get());
    const struct
    {
        int32_t stored, answered;
    } levels[] = {{0, 0}, {2, 2}, {4, 4}, {8, 4}, {-1, 0}};
    for (const auto& level : levels)
    {
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].antiAliasing = level.stored;
        EXPECT_EQ(level.answered, GetQualityAntiAliasing()) << level.stored;
    }

    EXPECT_TRUE(ShouldRenderDisplay(0));
    EXPECT_FALSE(ShouldRenderDisplay(1));
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
}
