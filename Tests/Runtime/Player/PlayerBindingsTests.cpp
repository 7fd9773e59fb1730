// Internal calls of RovedEngine.Application, UnhandledExceptionHandler, Profiler,
// PlayerPrefs.DeleteAll and the active colour space: the player's answers, and
// what reaches the platform layer.

#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/Mono/UnhandledExceptionHandler.h"
#include "Managed/Engine/Player/Application.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RE = RovedEngine;

namespace
{
// Stands in for the platform layer. URL and delete requests go into one list in call order, and a
// termination is just counted, so a test can go on after the handler has asked for the process to
// end.
class FakePlayerPlatform : public IPlatformServices
{
public:
    std::vector<std::string> calls;
    int32_t terminations = 0;

    void OpenURLInSystem(const std::string& url) override { calls.push_back("url " + url); }
    // The first test expects this same value back from Application, which shows that the answer is
    // passed on unchanged.
    int32_t GetInternetReachability() override { return 2; }
    void TerminateProcessNow() override { ++terminations; }
    void DeleteAllUserDefaults() override { calls.push_back("delete all"); }
};

class PlayerBindingsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        // The file system outlives the suite, so it is created only when nothing in this process
        // has done so yet.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
    }

    // The platform object is a member of the fixture, so a test starts with an empty call list,
    // and TearDown must clear the pointer before that object is destroyed.
    void SetUp() override { SetPlatformServices(&m_Platform); }
    void TearDown() override { SetPlatformServices(nullptr); }

    FakePlayerPlatform m_Platform;
};
} // namespace

TEST_F(PlayerBindingsTest, ApplicationAnswersForTheIOSPlayer)
{
    EXPECT_EQ(RE::Application::get_platform(), 8);
    EXPECT_FALSE(RE::Application::get_isEditor());
    EXPECT_FALSE(RE::Application::get_isWebPlayer());
    const std::string streaming = ri2var::StringToUTF8(RE::Application::get_streamingAssetsPath());
    EXPECT_TRUE(streaming.ends_with("/Raw")) << streaming;
    EXPECT_EQ(RE::Application::get_internetReachability(), 2);
    // The fake overrides nothing for the language, so the interface's unknown value is the
    // expected answer.
    EXPECT_EQ(RE::Application::get_systemLanguage(), IPlatformServices::kUnknownSystemLanguage);
}

// Script text reaches the platform's URL opener untouched: no shell ever sees it.
TEST_F(PlayerBindingsTest, OpenURLHandsTheTextToThePlatformAsItIs)
{
    RE::Application::OpenURL(ri2var::StringNew("https://example.org/a b;rm -rf ~"));
    // A null string must add no entry. The comparison covers the whole list, so one extra call
    // would fail it.
    RE::Application::OpenURL(nullptr);
    EXPECT_EQ(m_Platform.calls, (std::vector<std::string>{"url https://example.org/a b;rm -rf ~"}));
}

TEST_F(PlayerBindingsTest, NativeUnhandledExceptionHandlerEndsTheProcessOnlyOnTheMainThread)
{
    RE::UnhandledExceptionHandlerCalls::NativeUnhandledExceptionHandler();
    EXPECT_EQ(m_Platform.terminations, 1);
    // The count stays at 1 after this call from a second thread, so the handler must have returned
    // there without reaching the platform.
    RunOnAttachedThread([] { RE::UnhandledExceptionHandlerCalls::NativeUnhandledExceptionHandler(); });
    EXPECT_EQ(m_Platform.terminations, 1);
}

TEST_F(PlayerBindingsTest, ProfilerSizesAreZeroAndDeleteAllReachesThePlatform)
{
    EXPECT_EQ(RE::Profiler::get_usedHeapSize(), 0u);
    EXPECT_EQ(RE::Profiler::GetMonoHeapSize(), 0u);
    EXPECT_EQ(RE::Profiler::GetMonoUsedSize(), 0u);
    RE::PlayerPrefs::DeleteAll();
    EXPECT_EQ(m_Platform.calls, (std::vector<std::string>{"delete all"}));
    // Either value passes, since the test does not set the colour space itself.
    const int32_t colorSpace = RE::QualitySettingsCalls::get_activeColorSpace();
    EXPECT_TRUE(colorSpace == 0 || colorSpace == 1) << colorSpace;
}
