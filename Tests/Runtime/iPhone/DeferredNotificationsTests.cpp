/*
 * Drives pending shell events by hand: platform callbacks raise them, and
 * DispatchPendingShellEvents, standing for the next frame, delivers them to scripts. The first
 * fixture runs a player with a recording object and reads back the pause messages it got. The
 * second needs only the managed runtime and hooks the static ad and display delegates to handlers
 * that write into one list. Pending events outlive a test, so one fixture drains them when it ends
 * and the other before it hooks its handlers.
 */
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/iPhone/AdTypes.h"
#include "Managed/Engine/iPhone/Display.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Player/Player.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Runtime/iPhone/TemporaryUserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class DeferredNotificationsTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        CreateManager<BuildSettings>(ClassID::BuildSettings, kBuildSettingsSlot);
        AddRecorder(MakeObject("Receiver"));
        // Clearing the log last keeps messages recorded while the receiver is being added out of
        // the test's first expectation.
        MessageRecorder::Log().clear();
    }
    void TearDown() override
    {
        // Pause state and deferral live outside the fixture. Running again and dropping the
        // deferral come first, then the dispatch empties what is still pending while the player
        // and its receiver exist.
        SetPlayerPause(kPlayerRunning, false);
        ClearPauseNotificationDeferral();
        DispatchPendingShellEvents();
        PlayerTest::TearDown();
    }

    TemporaryUserDefaults m_Defaults; // pausing saves the player preferences

    // Reading also empties the log, so each expectation covers only the messages since the
    // previous call.
    static std::vector<std::string> PauseMessages()
    {
        std::vector<std::string> received;
        for (const MessageRecorder::Event& event : MessageRecorder::Log())
        {
            if (event.what == "OnApplicationPause")
                received.push_back(event.value != 0 ? "paused" : "resumed");
        }
        MessageRecorder::Log().clear();
        return received;
    }
};
} // namespace

TEST_F(DeferredNotificationsTest, PendingPauseAndResumeArriveOnceEachInOrder)
{
    // Resume is deferred first and pause twice, yet the dispatch gives one "paused" and then one
    // "resumed": the order is fixed and repeats merge.
    DeferResumeNotification();
    DeferPauseNotification();
    DeferPauseNotification();
    EXPECT_TRUE(PauseMessages().empty());
    DispatchPendingShellEvents();
    EXPECT_EQ((std::vector<std::string>{"paused", "resumed"}), PauseMessages());
    DispatchPendingShellEvents();
    EXPECT_TRUE(PauseMessages().empty());
}

TEST_F(DeferredNotificationsTest, PausingSendsAtOnceUnlessTheMessageWasDeferred)
{
    // No deferral is pending here, so the message is in the log before SetPlayerPaused returns and
    // no dispatch is needed.
    SetPlayerPaused(true);
    EXPECT_TRUE(IsPlayerPaused());
    EXPECT_EQ((std::vector<std::string>{"paused"}), PauseMessages());
    SetPlayerPaused(false);
    EXPECT_FALSE(IsPlayerPaused());
    EXPECT_EQ((std::vector<std::string>{"resumed"}), PauseMessages());

    // The shell's resign: the message waits for the frame, the pause does not.
    DeferPauseNotification();
    // Pausing uses up the deferral at once: the flag already reads false although the message is
    // still waiting for the dispatch.
    SetPlayerPaused(true);
    EXPECT_TRUE(IsPlayerPaused());
    EXPECT_FALSE(IsPauseNotificationDeferred());
    EXPECT_TRUE(PauseMessages().empty());
    DispatchPendingShellEvents();
    EXPECT_EQ((std::vector<std::string>{"paused"}), PauseMessages());

    // The deferral is used up: the next change sends at once again.
    SetPlayerPaused(false);
    EXPECT_EQ((std::vector<std::string>{"resumed"}), PauseMessages());
}

// ---- Ad and display events ----
namespace
{
std::vector<std::string> gHeard;

// Handlers are static, so no listener object has to exist. Each adds its own text, which lets
// gHeard show which events came and in what order.
struct AdEventListener : System::Object
{
    static void Clicked() { gHeard.push_back("banner clicked"); }
    static void Loaded() { gHeard.push_back("banner loaded"); }
    static void Failed() { gHeard.push_back("banner failed"); }
    static void InterstitialLoaded() { gHeard.push_back("interstitial loaded"); }
    static void InterstitialViewed() { gHeard.push_back("interstitial viewed"); }
    static void DisplaysUpdated() { gHeard.push_back("displays updated"); }
    static void Describe(ri2var::ClassBuilder<AdEventListener>& c)
    {
        using Self = AdEventListener;
        c.Name("DeferredNotificationsTests", "AdEventListener")
            .RI2VAR_METHOD(Clicked)
            .RI2VAR_METHOD(Loaded)
            .RI2VAR_METHOD(Failed)
            .RI2VAR_METHOD(InterstitialLoaded)
            .RI2VAR_METHOD(InterstitialViewed)
            .RI2VAR_METHOD(DisplaysUpdated);
    }
};

class PendingEventsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MonoTests::EnsureRuntime();
        GetCoreScriptingClasses();
    }
    void SetUp() override
    {
        using namespace RovedEngine::iOS;
        // Leftover events are delivered before the handlers are hooked up, and the list is emptied
        // after that, so a test hears only what it raises itself.
        DispatchPendingShellEvents();
        gHeard.clear();
        ADBannerView::onBannerWasClicked = ri2var::MakeDelegate<AdEventHandler, &AdEventListener::Clicked>();
        ADBannerView::onBannerWasLoaded = ri2var::MakeDelegate<AdEventHandler, &AdEventListener::Loaded>();
        ADBannerView::onBannerFailedToLoad = ri2var::MakeDelegate<AdEventHandler, &AdEventListener::Failed>();
        ADInterstitialAd::onInterstitialWasLoaded =
            ri2var::MakeDelegate<AdEventHandler, &AdEventListener::InterstitialLoaded>();
        ADInterstitialAd::onInterstitialWasViewed =
            ri2var::MakeDelegate<AdEventHandler, &AdEventListener::InterstitialViewed>();
        RovedEngine::Display::displaysUpdated =
            ri2var::MakeDelegate<RovedEngine::DisplaysUpdatedCallback, &AdEventListener::DisplaysUpdated>();
    }
    void TearDown() override
    {
        using namespace RovedEngine::iOS;
        // These delegates are static and would go on calling the handlers in later tests.
        ADBannerView::onBannerWasClicked = nullptr;
        ADBannerView::onBannerWasLoaded = nullptr;
        ADBannerView::onBannerFailedToLoad = nullptr;
        ADInterstitialAd::onInterstitialWasLoaded = nullptr;
        ADInterstitialAd::onInterstitialWasViewed = nullptr;
        RovedEngine::Display::displaysUpdated = nullptr;
    }
};
} // namespace

TEST_F(PendingEventsTest, EventsRaisedInAnyOrderArriveOnceEachInTableOrderInTheNextFrame)
{
    // Eight calls lead to six entries: the repeated click and display update merge. "interstitial
    // viewed" is raised first but delivered last, so the raise order has no effect.
    NotifyInterstitialViewed();
    NotifyBannerFailedToLoad();
    NotifyBannerLoaded();
    NotifyInterstitialLoaded();
    NotifyBannerClicked();
    NotifyBannerClicked();
    NotifyDisplaysUpdated();
    NotifyDisplaysUpdated();
    EXPECT_TRUE(gHeard.empty()) << "nothing runs inside the platform's callbacks";
    DispatchPendingShellEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"displays updated", "banner clicked", "banner loaded", "banner failed",
                                                 "interstitial loaded", "interstitial viewed"}));
    gHeard.clear();
    DispatchPendingShellEvents();
    EXPECT_TRUE(gHeard.empty());
}
