#include "Runtime/CloudServices/CloudDeviceFacts.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
using RovedEngine::Connect::ConnectClientSources;
using RovedEngine::Connect::GetPlayerConnectClientSources;

// The connect settings as data of an earlier build that had no analytics settings.
struct SettingsWithoutAnalytics
{
    bool enabled = true;
    bool testMode = true;
    std::string testEventUrl = "https://127.0.0.1/events";
    std::string testConfigUrl = "https://127.0.0.1/config";
    CrashReportingSettings crash;
    RovedPurchasingSettings purchasing;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(testMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(testEventUrl, "m_TestEventUrl");
        transfer.Transfer(testConfigUrl, "m_TestConfigUrl");
        transfer.Transfer(crash, "CrashReportingSettings");
        transfer.Transfer(purchasing, "RovedPurchasingSettings");
    }
};

CloudDeviceFacts TestDeviceFacts()
{
    CloudDeviceFacts facts;
    facts.os = "iOS 9.3";
    facts.cpu = "arm64";
    facts.model = "iPhone8,1";
    facts.deviceId = "device-9";
    facts.language = "pt";
    facts.appVersion = "2.1";
    facts.bundleIdentifier = "com.example.sample";
    facts.debugBuild = true;
    facts.buildVersion = "7.0";
    facts.sensors = 6 | 1 << 5;
    return facts;
}

class ConnectSettingsTest : public CloudCollectorTest
{
protected:
    void SetUp() override
    {
        CloudCollectorTest::SetUp();
        EnsureSerializeTestSetup();
        SetPreferenceStore(&prefs);
        SetCloudDeviceFactsSource(&TestDeviceFacts);
        player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kPlayerSettingsSlot, player);
        settings = static_cast<RovedConnectSettings*>(
            Object::CreateByClassID(ClassID::RovedConnectSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kRovedConnectSettingsSlot, settings);
    }
    void TearDown() override
    {
        SetCloudDeviceFactsSource(nullptr);
        SetPreferenceStore(nullptr);
        CloudCollectorTest::TearDown();
    }

    ScopedManagerContext context;
    MemoryPreferenceStore prefs;
    PlayerSettings* player = nullptr;
    RovedConnectSettings* settings = nullptr;
};

TEST_F(ConnectSettingsTest, StoredFieldsRoundTripAndOlderDataKeepsTheAnalyticsDefaults)
{
    settings->m_Enabled = true;
    settings->m_TestEventUrl = "events";
    settings->GetCrashReportingSettings().m_EventUrl = "crash";
    settings->GetPurchasingSettings().m_TestMode = true;
    settings->GetAnalyticsSettings().m_InitializeOnStartup = false;
    settings->GetAnalyticsSettings().m_TestConfigUrl = "config";
    const std::vector<uint8_t> bytes = WriteStructBytes(*settings);
    EXPECT_EQ(0u, bytes.size() % 4);

    RovedConnectSettings& copy = *static_cast<RovedConnectSettings*>(
        Object::CreateByClassID(ClassID::RovedConnectSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, copy));
    EXPECT_TRUE(copy.m_Enabled);
    EXPECT_EQ("events", copy.m_TestEventUrl);
    EXPECT_EQ("crash", copy.GetCrashReportingSettings().m_EventUrl);
    EXPECT_TRUE(copy.GetPurchasingSettings().m_TestMode);
    EXPECT_FALSE(copy.GetAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_EQ("config", copy.GetAnalyticsSettings().m_TestConfigUrl);
    EXPECT_EQ("m_Enabled m_TestMode m_TestEventUrl m_TestConfigUrl CrashReportingSettings RovedPurchasingSettings "
              "RovedAnalyticsSettings",
              TypeTreeChildNames(StructTypeTree(copy, "RovedConnectSettings").Root()));
    DeleteObject(&copy);

    SettingsWithoutAnalytics older;
    older.crash.m_Enabled = true;
    older.purchasing.m_TestMode = true;
    const std::vector<uint8_t> olderBytes = WriteStructBytes(older);
    RovedConnectSettings& converted = *static_cast<RovedConnectSettings*>(
        Object::CreateByClassID(ClassID::RovedConnectSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ConvertStructBytes(olderBytes, StructTypeTree(older, "RovedConnectSettings"), converted, "RovedConnectSettings");
    EXPECT_TRUE(converted.m_TestMode);
    EXPECT_EQ("https://127.0.0.1/config", converted.m_TestConfigUrl);
    EXPECT_TRUE(converted.GetCrashReportingSettings().m_Enabled);
    EXPECT_TRUE(converted.GetPurchasingSettings().m_TestMode);
    EXPECT_FALSE(converted.GetAnalyticsSettings().m_Enabled);
    EXPECT_TRUE(converted.GetAnalyticsSettings().m_InitializeOnStartup);
    DeleteObject(&converted);
}

TEST_F(ConnectSettingsTest, ResetClearsTheSwitchesAndKeepsTheTestUrls)
{
    settings->m_Enabled = settings->m_TestMode = true;
    settings->m_TestEventUrl = "events";
    RovedAnalyticsSettings& analytics = settings->GetAnalyticsSettings();
    analytics.m_Enabled = analytics.m_TestMode = true;
    analytics.m_InitializeOnStartup = false;
    analytics.m_TestConfigUrl = "config";
    settings->GetCrashReportingSettings().m_Enabled = true;
    settings->GetPurchasingSettings().m_Enabled = true;

    settings->ResetToDefaults();
    EXPECT_FALSE(settings->m_Enabled || settings->m_TestMode);
    EXPECT_EQ("events", settings->m_TestEventUrl);
    EXPECT_FALSE(analytics.m_Enabled || analytics.m_TestMode);
    EXPECT_TRUE(analytics.m_InitializeOnStartup);
    EXPECT_EQ("config", analytics.m_TestConfigUrl);
    EXPECT_FALSE(settings->GetCrashReportingSettings().m_Enabled);
    EXPECT_FALSE(settings->GetPurchasingSettings().m_Enabled);
}

TEST_F(ConnectSettingsTest, TheCloudUserIdIsMadeOnceAndAStoredOneIsKeptAsItIs)
{
    const std::string id = settings->GetCloudUserId();
    ASSERT_EQ(32u, id.size());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef"));
    EXPECT_EQ(id, GetPrefString(kCloudUserIdKey));

    prefs.SetString(kCloudUserIdKey, "not-hex");
    EXPECT_EQ(id, settings->GetCloudUserId()) << "asked once per run";
    RovedConnectSettings& nextRun = *static_cast<RovedConnectSettings*>(
        Object::CreateByClassID(ClassID::RovedConnectSettings, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ("not-hex", nextRun.GetCloudUserId());
    DeleteObject(&nextRun);
}

TEST_F(ConnectSettingsTest, TheClientGetsAProjectOnlyWhenBothSwitchesAreOn)
{
    player->m_CloudProjectId = "project-1";
    settings->m_TestMode = true;
    settings->m_TestConfigUrl = "https://127.0.0.1/config";
    EXPECT_TRUE(GetPlayerConnectClientSources().projectId.empty());
    settings->m_Enabled = true;
    EXPECT_TRUE(GetPlayerConnectClientSources().projectId.empty()) << "analytics still off";

    settings->GetAnalyticsSettings().m_Enabled = true;
    const ConnectClientSources sources = GetPlayerConnectClientSources();
    EXPECT_EQ("project-1", sources.projectId);
    EXPECT_EQ(settings->GetCloudUserId(), sources.userId);
    EXPECT_EQ(32u, sources.localProjectId.size());
    EXPECT_TRUE(sources.testMode);
    EXPECT_EQ("https://127.0.0.1/config", sources.testConfigUrl);
    // The platform's facts reach the header and the deviceInfo event.
    EXPECT_EQ("device-9", sources.deviceId);
    EXPECT_TRUE(sources.debugBuild);
    EXPECT_EQ("iOS 9.3", sources.facts.os);
    EXPECT_EQ("2.1", sources.facts.appVersion);
    EXPECT_EQ("iPhone8,1", sources.facts.model);
    EXPECT_EQ("com.example.sample", sources.facts.bundleIdentifier);
    EXPECT_EQ("5.4.1f1", sources.facts.engineVersion);

    SetManagerBySlot(kRovedConnectSettingsSlot, nullptr);
    EXPECT_TRUE(GetPlayerConnectClientSources().projectId.empty()) << "no connect settings, no client";
    SetManagerBySlot(kRovedConnectSettingsSlot, settings);
}

TEST_F(ConnectSettingsTest, TheFullReportGoesOutOnceAtStartUpWithThePlatformsFacts)
{
    server.Route("/HWStats.cgi", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
    GetHardwareStatsSettings() = {server.URL(""), "prefix"};
    player->m_BundleIdentifier = "com.example.sample";
    InitializeHardwareStatsReport();
    GetGlobalCallbacks().initializedPlayerGraphics.Invoke();
    GetGlobalCallbacks().initializedPlayerGraphics.Invoke();
    EXPECT_TRUE(PumpUntil([&] { return server.GetRequestCount() >= 1; }, [] {}));
    CleanupHardwareStatsReport();
    GetHardwareStatsSettings() = HardwareStatsSettings();

    ASSERT_EQ(1u, server.GetRequestCount());
    const std::string body = server.GetRequests()[0].body;
    EXPECT_EQ(0u, body.find("os=iOS+9.3&cpu=arm64&")) << body;
    for (const std::string& part : std::vector<std::string>{"&lang=pt&", "&sensors=38&", "&appId=com.example.sample&debug=1&",
                                   "&uuid=device-9&model=iPhone8,1&roved=5.4.1f1&build=7.0&",
                                   "&rovedId=" + settings->GetCloudUserId()})
        EXPECT_NE(std::string::npos, body.find(part)) << part << " in " << body;
    EXPECT_EQ("yes", GetPrefString("StatsDone"));
}
} // namespace
