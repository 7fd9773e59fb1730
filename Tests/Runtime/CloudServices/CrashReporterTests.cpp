#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/ConnectSettingsObjects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
CrashReportFacts Facts()
{
    return {"1.0", "Linux 6.1", "x86_64", "llvmpipe"};
}

void LogException(const std::string& message, const std::string& stackTrace)
{
    GetGlobalCallbacks().logMessageReceived.Invoke(message, stackTrace, kLogTypeException, true);
}

class CrashReporterTest : public CloudCollectorTest
{
protected:
    static void SetUpTestSuite()
    {
        InitializeWebRequestModule();
        CreateWebRequestJobQueue();
    }
    void SetUp() override
    {
        CloudCollectorTest::SetUp();
        server.Route("/crash/demo-project", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
    }
    std::string EventURL() const { return server.URL("/crash"); }
    // Posts what the log listeners queued and waits for the collector to see it.
    std::vector<rapidjson::Document> Posted(size_t expected)
    {
        DrainMessageQueue();
        EXPECT_TRUE(PumpUntil([&] { return server.GetRequestCount() >= expected; }, [] {}));
        std::vector<rapidjson::Document> reports;
        for (const HttpRequestRecord& request : server.GetRequests())
        {
            EXPECT_EQ("application/json", request.Header("Content-Type"));
            reports.emplace_back();
            reports.back().Parse(request.body.c_str());
        }
        return reports;
    }
};

TEST_F(CrashReporterTest, RepeatsAreCountedAndPostedAtTheFlush)
{
    CrashReporter reporter(EventURL(), "demo-project", Facts());
    for (int i = 0; i < 3; ++i)
        LogException("NullReferenceException: boom", "at Game.Update ()");
    GetGlobalCallbacks().logMessageReceived.Invoke("just an error", "", kLogTypeError, true);
    auto reports = Posted(1);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(1u, reports[0]["counter"].GetUint());
    EXPECT_STREQ("demo-project", reports[0]["project_id"].GetString());
    EXPECT_STREQ("NullReferenceException: boom", reports[0]["message"].GetString());
    EXPECT_STREQ("x86_64", reports[0]["cpu"].GetString());

    EXPECT_EQ(1u, reporter.Flush());
    reports = Posted(2);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(2u, reports[1]["counter"].GetUint());
    EXPECT_EQ("/crash/demo-project", server.GetRequests()[1].Path());
}

TEST_F(CrashReporterTest, TheMainThreadPostsAtOnceOtherThreadsThroughTheQueue)
{
    CrashReporter reporter(EventURL(), "demo-project", Facts());
    std::thread([] { LogException("Worker exception", ""); }).join();
    LogException("Main exception", "");
    LogException("Main exception", "");
    // The flush at quit comes after the player loop's last drain: nothing drains here either.
    GetGlobalCallbacks().beforePlayerQuit.Invoke();
    ASSERT_TRUE(PumpUntil([&] { return server.GetRequestCount() >= 2; }, [] {}));
    EXPECT_EQ(2u, server.GetRequestCount()) << "the worker's report waits for the queue";
    std::vector<rapidjson::Document> reports = Posted(3);
    ASSERT_EQ(3u, reports.size());
    EXPECT_STREQ("Worker exception", reports[2]["message"].GetString());
}

TEST_F(CrashReporterTest, LongMessagesAreCutAndTheKeyIgnoresTheirTail)
{
    CrashReporter reporter(EventURL(), "demo-project", Facts());
    const std::string trace(5000, 't');
    LogException(std::string(300, 'm'), trace);
    LogException(std::string(255, 'm') + "other tail", trace.substr(0, 4096) + "different");
    auto reports = Posted(1);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(255u, reports[0]["message"].GetStringLength());
    EXPECT_EQ(5000u, reports[0]["stack_trace"].GetStringLength());
    EXPECT_EQ(1u, reporter.Flush()) << "the second was a repeat of the first";
}

TEST_F(CrashReporterTest, TheHundredAndFirstDistinctExceptionSwitchesItOff)
{
    const uint32_t listenersBefore = GetGlobalCallbacks().logMessageReceived.GetCount();
    {
        CrashReporter reporter(EventURL(), "demo-project", Facts());
        for (int i = 0; i < 101; ++i)
            LogException("Exception " + std::to_string(i), "");
        EXPECT_FALSE(reporter.IsEnabled());
        LogException("Exception after", "");
        EXPECT_EQ(listenersBefore, GetGlobalCallbacks().logMessageReceived.GetCount());
        Posted(101);
        EXPECT_EQ(101u, server.GetRequestCount());
    }
    // Nothing of the destroyed reporter is left to be called.
    LogException("Exception late", "");
    DrainMessageQueue();
    EXPECT_EQ(101u, server.GetRequestCount());
}

TEST_F(CrashReporterTest, TheLateTearDownListensOnceMoreAndDisablingRemovesEveryEntry)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    const uint32_t listenersBefore = callbacks.logMessageReceived.GetCount();
    const uint32_t tearDownBefore = callbacks.cleanupAfterFirstDeletePass.GetCount();
    CrashReporter reporter(EventURL(), "demo-project", Facts());
    EXPECT_EQ(listenersBefore + 1, callbacks.logMessageReceived.GetCount());
    callbacks.cleanupAfterFirstDeletePass.Invoke();
    EXPECT_EQ(listenersBefore + 2, callbacks.logMessageReceived.GetCount()) << "added without looking for the first";
    reporter.Disable();
    EXPECT_EQ(listenersBefore, callbacks.logMessageReceived.GetCount());
    EXPECT_EQ(tearDownBefore, callbacks.cleanupAfterFirstDeletePass.GetCount());
}

TEST_F(CrashReporterTest, SessionCreatesFlushesAndDestroysTheReporter)
{
    CrashReportingSettings settings;
    settings.SetProjectIdSource([] { return std::string("demo-project"); });
    settings.Register(nullptr);
    settings.m_EventUrl = EventURL();
    auto announce = [](SessionState state) { GetGlobalCallbacks().sessionStateChanged.Invoke(state, 1, 0); };

    announce(kSessionStart);
    EXPECT_EQ(nullptr, settings.GetReporter()) << "reporting is off until enabled";
    settings.m_Enabled = true;
    announce(kSessionStart);
    CrashReporter* reporter = settings.GetReporter();
    ASSERT_NE(nullptr, reporter);
    announce(kSessionStart);
    EXPECT_EQ(reporter, settings.GetReporter());

    LogException("E", "");
    LogException("E", "");
    announce(kSessionPause);
    Posted(2);
    announce(kSessionStop);
    EXPECT_EQ(nullptr, settings.GetReporter());

    settings.m_EventUrl.clear();
    announce(kSessionStart);
    EXPECT_EQ(nullptr, settings.GetReporter()) << "no endpoint, nothing sent";
    settings.Unregister();
}

// ---- User ids ----

class UserIdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        SetPreferenceStore(&prefs);
    }
    void TearDown() override
    {
        SetPreferenceStore(nullptr);
        DestroyFileSystem();
    }
    void WriteValues(const std::string& folderName, const std::string& text)
    {
        const std::string path = folder / ("Roved/proj/" + folderName);
        std::filesystem::create_directories(path);
        std::ofstream(path + "/values") << text;
    }

    TemporaryFolder folder;
    MemoryPreferenceStore prefs;
};

TEST_F(UserIdTest, LegacyTextGivesTheFirstClosedMember)
{
    struct Case
    {
        const char* text;
        const char* id;
    } cases[] = {
        {R"({"userid":"first","x":1,"userid":"second"})", "first"},
        {R"({"userid":"open)", ""},
        {R"({"user":"x"})", ""},
        {R"({"userid":""})", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, LegacyUserIdFromText(c.text)) << c.text;
}

TEST_F(UserIdTest, NewIdsAreStoredAndLegacyOnesPreferred)
{
    const std::string id = ObtainCloudUserId(folder.Path(), "proj");
    ASSERT_EQ(32u, id.size());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef"));
    EXPECT_EQ(id, ObtainCloudUserId(folder.Path(), "proj"));
    EXPECT_EQ(id, GetPrefString(kCloudUserIdKey));

    SetPrefString(kCloudUserIdKey, "");
    WriteValues("Cloud/Analytics", R"({"userid":"from-cloud"})");
    EXPECT_EQ("from-cloud", ReadLegacyAnalyticsUserId(folder.Path(), "proj"));
    WriteValues("Analytics", R"({"userid":"from-analytics"})");
    EXPECT_EQ("from-analytics", ObtainCloudUserId(folder.Path(), "proj"));
    EXPECT_EQ("from-analytics", GetPrefString(kCloudUserIdKey));
}
} // namespace
