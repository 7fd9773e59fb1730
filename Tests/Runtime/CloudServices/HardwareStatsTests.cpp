/*
 * Checks when hardware reports may go out, how their text is built and what reaches the collector.
 * The plain tests cover the permission rules, form escaping, version shortening and the check
 * value. The fixture points the global settings at the test server and swaps in an in-memory
 * preference store, then undoes both, so a test can send real requests without leaving state
 * behind. The full report goes once per installation, and the update follows a long enough pause
 * of the session.
 */
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/WWW.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

namespace
{
TEST(HardwareStatsRules, WithoutPlayerSettingsOnlyTheFullReportGoesOut)
{
    // The expectations below hold for this state: no player settings loaded and an interactive
    // session. The asserts stop the test if the runner provides anything else.
    ASSERT_EQ(GetPlayerSettings(), nullptr);
    ASSERT_TRUE(IsInteractiveSession());
    EXPECT_TRUE(IsFullHardwareReportAllowed());
    EXPECT_FALSE(IsHardwareStatsAllowed());
}

TEST(HardwareStatsText, FormEscapingAndVersionShortening)
{
    // A space becomes a plus, so a real plus has to become %2b. Hex digits are lower case, and
    // text outside ASCII is escaped byte by byte: the two UTF-8 bytes of the accented e give
    // %c3%a9. The exclamation mark and the tilde pass unchanged.
    struct Escape
    {
        const char* text;
        const char* escaped;
    } escapes[] = {
        {"Mali G72 & co", "Mali+G72+%26+co"},
        {"a@b;c:d<e>f=g?h\"i'j/k\\l!m#n%o+p", "a%40b%3bc%3ad%3ce%3ef%3dg%3fh%22i%27j%2fk%5cl%21m%23n%25o%2bp"},
        {"caf\xc3\xa9\t~", "caf%c3%a9%09~"},
    };
    for (const Escape& e : escapes)
        EXPECT_EQ(e.escaped, EscapeFormValue(e.text));

    // The driver is cut off only where it ends the version and a space stands before it, and that
    // space goes too. A driver at the front, one joined to other letters, an empty one or one
    // longer than the version leaves the text as it is.
    struct Shorten
    {
        const char* version;
        const char* driver;
        const char* result;
    } versions[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"3.2 Mesa ", "Mesa ", "3.2"},
        {"Mesa 22 OpenGL", "Mesa 22", "Mesa 22 OpenGL"},
        {"xMesa", "Mesa", "xMesa"},
        {"short", "", "short"},
        {"v", "longer", "v"},
    };
    for (const Shorten& v : versions)
        EXPECT_EQ(v.result, ShortenGraphicsVersion(v.version, v.driver)) << v.version;
}

TEST(HardwareStatsText, CheckValueIsTheDigestOfPrefixAndFacts)
{
    HardwareStatsFacts facts;
    facts.deviceId = "b";
    facts.os = "c";
    // Emptied so that it adds nothing to the digest: prefix a, device id b and os c then join to
    // exactly abc.
    facts.cpu.clear();
    // MD5("abc"), the digest's own reference value.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", HardwareStatsCheckValue("a", facts));
}

class HardwareStatsTest : public CloudCollectorTest
{
protected:
    void SetUp() override
    {
        CloudCollectorTest::SetUp();
        SetPreferenceStore(&prefs);
        server.Route("/HWStats.cgi", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
        server.Route("/HWStatsUpdate.cgi", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
        GetHardwareStatsSettings() = {server.URL(""), "test-prefix"};
    }
    void TearDown() override
    {
        // Settings and store are global. The store pointer must be taken back here, because prefs
        // is a member and is destroyed with the fixture.
        GetHardwareStatsSettings() = HardwareStatsSettings();
        SetPreferenceStore(nullptr);
        CloudCollectorTest::TearDown();
    }
    // Static, like Allowed, so that the service can be given it as a plain function.
    static HardwareStatsFacts TestFacts()
    {
        HardwareStatsFacts facts;
        facts.os = "Linux 6.1";
        facts.cpu = "x86_64";
        facts.deviceId = "device-1";
        facts.appId = "com.example.roved";
        facts.language = "en";
        return facts;
    }
    static bool Allowed() { return true; }
    // Uses up one reference: the request is released here, so a caller that merely borrowed it has
    // to retain it first. A null request fails the test before it is touched.
    void Finish(WWW* request)
    {
        ASSERT_NE(nullptr, request);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }, [] {}));
        request->Release();
    }

    MemoryPreferenceStore prefs;
};

TEST_F(HardwareStatsTest, TheFullReportGoesOncePerInstallation)
{
    // A call that is not allowed must not use up the single report, as the next call still has to
    // send it.
    EXPECT_EQ(nullptr, SendHardwareStats(TestFacts(), false)) << "analytics not allowed";
    Finish(SendHardwareStats(TestFacts(), true));
    EXPECT_EQ(nullptr, SendHardwareStats(TestFacts(), true));
    ASSERT_EQ(1u, server.GetRequestCount());
    const HttpRequestRecord request = server.GetRequests()[0];
    EXPECT_EQ("/HWStats.cgi", request.Path());
    EXPECT_EQ("application/x-www-form-urlencoded", request.Header("Content-Type"));
    // Position 0 means the body starts with these fields. Values are form-escaped, and a fact left
    // unset, such as gfxname, is still sent with an empty value.
    EXPECT_EQ(0u, request.body.find("os=Linux+6.1&cpu=x86_64&gfxname=&"));
    EXPECT_NE(std::string::npos,
              request.body.find("&hash=" + HardwareStatsCheckValue("test-prefix", TestFacts()) + "&appId="));
    // The prefix goes into the digest but must not appear in the body itself.
    EXPECT_EQ(std::string::npos, request.body.find("test-prefix"));

    GetHardwareStatsSettings().host.clear();
    // The mark left by the first report is overwritten as well; otherwise the null below could
    // come from it and not from the empty host.
    prefs.SetString("StatsDone", "no");
    EXPECT_EQ(nullptr, SendHardwareStats(TestFacts(), true)) << "no host, nothing sent";
}

TEST_F(HardwareStatsTest, TheUpdateFollowsALongStayAway)
{
    RovedConnectService service;
    service.SetHardwareStatsSources(Allowed, TestFacts);
    service.ChangeSessionState(kSessionStart);
    service.ChangeSessionState(kSessionPause);
    // A pause of 10 minutes brings no update, while one of 31 minutes does, so the limit lies
    // between the two.
    clock.AdvanceSeconds(10 * 60);
    service.ChangeSessionState(kSessionResume);
    EXPECT_EQ(nullptr, service.GetUpdateRequest());
    service.ChangeSessionState(kSessionPause);
    clock.AdvanceSeconds(31 * 60);
    service.ChangeSessionState(kSessionResume);
    Finish([&] {
        WWW* request = service.GetUpdateRequest();
        // The getter does not hand over a reference, so one is added here to balance the Release
        // in Finish.
        request->Retain();
        return request;
    }());
    ASSERT_EQ(1u, server.GetRequestCount());
    const HttpRequestRecord request = server.GetRequests()[0];
    EXPECT_EQ("/HWStatsUpdate.cgi", request.Path());
    // Unlike in the full report, values go out unescaped, so the space in Linux 6.1 stays.
    EXPECT_EQ("&roved=5.4.1f1&os=Linux 6.1&uuid=device-1&platform=8&lang=en&appId=com.example.roved", request.body);

    // Once an advertising id is known, idfa takes the place of uuid. The flag is written reversed:
    // false gives limitAdTracking=1.
    service.OnAdsIdReceived("ad-id", false, "");
    EXPECT_EQ("&roved=5.4.1f1&os=Linux 6.1&idfa=ad-id&limitAdTracking=1&platform=8&lang=en&appId=com.example.roved",
              BuildHardwareUpdateReport(TestFacts(), "ad-id", false));
}
} // namespace
