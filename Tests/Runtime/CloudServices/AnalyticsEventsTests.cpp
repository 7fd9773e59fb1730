/*
 * Compares the JSON text of the analytics events and of the request header with what the collector
 * is meant to receive. Device facts go through CollectDeviceInfo, which fills a record and an
 * event, returns a hash and compares it with the hash stored by the previous run. That hash
 * decides whether the event gets a body, and the record decides which names its "changed" list
 * holds. Several checks compare whole strings, so the order of members matters as much as their
 * values.
 */
#include "Runtime/CloudServices/AnalyticsEvents.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

using namespace RovedEngine::Connect;

namespace
{
// Returns a fresh copy on each call, so a test can alter one fact and compare the result with the
// unaltered set. The install kind 1 used here appears as "store" in the event.
AnalyticsDeviceFacts DeviceFacts()
{
    AnalyticsDeviceFacts facts;
    facts.os = "Linux 6.1";
    facts.appVersion = "1.0";
    facts.engineVersion = "5.4.1f1";
    facts.model = "iPhone10,1";
    facts.cpu = "x86_64";
    facts.ramMB = 2048;
    facts.bundleIdentifier = "com.example.roved";
    facts.installKind = 1;
    facts.installStore = "Apple Store";
    facts.deviceId = "device-1";
    return facts;
}

// Writes the event in its envelope: version 1 and the prefix "analytics" turn the type appRunning
// into "analytics.appRunning.v1" and put the body under "msg".
std::string Serialized(CloudServiceEvent& event)
{
    std::string text;
    event.Serialize(text, 1, "analytics");
    return text;
}

TEST(AnalyticsEvents, DeviceInfoIsSentOnTheFirstRunAndAfterChangesOnly)
{
    DeviceFactsRecord firstRun;
    DeviceInfoEvent first;
    // An empty record together with a stored hash of 0 is the first run, so the facts count as
    // changed.
    const uint32_t hash = CollectDeviceInfo(DeviceFacts(), firstRun, first, 0);
    rapidjson::Document document;
    document.Parse(Serialized(first).c_str());
    ASSERT_FALSE(document.HasParseError());
    EXPECT_STREQ("analytics.deviceInfo.v1", document["type"].GetString());
    const auto& body = document["msg"];
    EXPECT_EQ(hash, body["device_info_hash"].GetUint());
    EXPECT_STREQ("store", body["app_install_mode"].GetString());
    EXPECT_STREQ("2048", body["ram"].GetString());
    // The flag is left out on a device that is not rooted, instead of being written as false.
    EXPECT_FALSE(body.HasMember("rooted_jailbroken"));
    const auto& changed = body["changed"];
    // Only the engine, app and system versions are listed, although the body carries many more
    // facts; the order of the three is fixed.
    ASSERT_EQ(3u, changed.Size());
    EXPECT_STREQ("engine_ver", changed[0].GetString());
    EXPECT_STREQ("app_ver", changed[1].GetString());
    EXPECT_STREQ("os_ver", changed[2].GetString());

    // The next run: same device and build, the stored hash matches.
    DeviceFactsRecord secondRun;
    DeviceInfoEvent second;
    // Nothing is to be sent here, but the call still fills secondRun. The third call below
    // compares against that record, which is why it finds a single change.
    EXPECT_EQ(hash, CollectDeviceInfo(DeviceFacts(), secondRun, second, hash));
    // With version 0 and no prefix the bare body is written without an envelope. It holds nothing
    // but the type, so no fact was added.
    EXPECT_EQ(R"({"type":"deviceInfo"})", [&] {
        std::string text;
        second.Serialize(text, 0, nullptr);
        return text;
    }());

    // A debug build of the same version is another build.
    AnalyticsDeviceFacts debug = DeviceFacts();
    debug.debugBuild = true;
    DeviceInfoEvent third;
    EXPECT_NE(hash, CollectDeviceInfo(debug, secondRun, third, hash));
    // Parsing again replaces the content of the document, so body and changed from the first event
    // must not be used from here on.
    document.Parse(Serialized(third).c_str());
    ASSERT_EQ(1u, document["msg"]["changed"].Size());
    EXPECT_STREQ("debug_build", document["msg"]["changed"][0].GetString());
}

TEST(AnalyticsEvents, ARootedDeviceIsNamedAfterTheStoreAndItsChangeAfterTheAppVersion)
{
    AnalyticsDeviceFacts rooted = DeviceFacts();
    rooted.rooted = true;
    DeviceFactsRecord record;
    DeviceInfoEvent event;
    CollectDeviceInfo(rooted, record, event, 0);
    rapidjson::Document document;
    document.Parse(Serialized(event).c_str());
    ASSERT_FALSE(document.HasParseError());
    std::vector<std::string> members;
    // The parser keeps members in the order of the text, so comparing the list of names checks
    // their order as well as their presence.
    for (const auto& member : document["msg"].GetObject())
        members.emplace_back(member.name.GetString());
    const std::vector<std::string> expected = {"type",       "device_info_hash", "make",          "model",
                                               "cpu",        "ram",              "engine_ver",    "app_ver",
                                               "app_name",   "app_install_mode", "app_install_store",
                                               "rooted_jailbroken", "debug_build", "os_ver",        "deviceid",
                                               "changed"};
    // The time stamp joins when the event is queued, not here.
    EXPECT_EQ(expected, members);
    const auto& changed = document["msg"]["changed"];
    // The three entries of an ordinary first run plus the rooted flag, which comes between the app
    // version and the system version.
    ASSERT_EQ(4u, changed.Size());
    EXPECT_STREQ("app_ver", changed[1].GetString());
    EXPECT_STREQ("rooted_jailbroken", changed[2].GetString());
}

TEST(AnalyticsEvents, FlagsAndBodiesOfTheSessionEvents)
{
    AppStartEvent start;
    AppRunningEvent running(90);
    AppInstallEvent install;
    EXPECT_EQ(1u, start.GetFlags());
    EXPECT_EQ(0u, running.GetFlags());
    EXPECT_EQ(1u, install.GetFlags());
    EXPECT_EQ(2u, DeviceInfoEvent().GetFlags());
    // The time is added as the last member of the body, so it has to be set after the other
    // content for the text to match.
    running.SetTimestamp(5);
    EXPECT_EQ(R"({"type":"analytics.appRunning.v1","msg":{"type":"appRunning","duration":90,"ts":5}})",
              Serialized(running));
}

TEST(AnalyticsEvents, TheAdvertisingDeviceInfoHoldsOnlyTheIdentifierAndTheTrackingFlag)
{
    DeviceInfoEvent withId;
    FillAdsIdDeviceInfo(withId, "6D92078A-8246-4BA4-AE5B-76104861E7DC", true);
    withId.SetTimestamp(7);
    EXPECT_EQ(R"({"type":"analytics.deviceInfo.v1","msg":{"type":"deviceInfo","adsid":"6D92078A-8246-4BA4-AE5B-76104861E7DC","ads_tracking":true,"ts":7}})",
              Serialized(withId));
    DeviceInfoEvent withoutId;
    // An empty identifier drops the "adsid" member altogether, while the tracking flag is still
    // written as false.
    FillAdsIdDeviceInfo(withoutId, "", false);
    withoutId.SetTimestamp(7);
    EXPECT_EQ(R"({"type":"analytics.deviceInfo.v1","msg":{"type":"deviceInfo","ads_tracking":false,"ts":7}})",
              Serialized(withoutId));
}

TEST(AnalyticsEvents, HeaderMembersInOrder)
{
    AnalyticsHeader header{"app", "user", 42, "iPhonePlayer", "5.4.1f1", false, "", "dev"};
    EXPECT_EQ(R"({"appid":"app","userid":"user","sessionid":42,"platform":"iPhonePlayer","sdk_ver":"5.4.1f1","deviceid":"dev"})",
              WriteAnalyticsHeader(header));
    // While false or empty, these two members are missing from the header. Once set, they appear
    // between "sdk_ver" and "deviceid" rather than at the end.
    header.debugDevice = true;
    header.localProjectId = "local";
    EXPECT_EQ(R"({"appid":"app","userid":"user","sessionid":42,"platform":"iPhonePlayer","sdk_ver":"5.4.1f1","debug_device":true,"localprojectid":"local","deviceid":"dev"})",
              WriteAnalyticsHeader(header));
}
} // namespace
