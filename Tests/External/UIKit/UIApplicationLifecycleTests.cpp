/*
 * Runs whole applications from scripts and checks which callbacks arrive, in what order, at which
 * frame and in which state. The delegate and the notification observers can write to the same log,
 * so their interleaving is fixed too. Other tests start work from inside a callback: a block
 * queued on the run loop, and a second application. The shared application and the notification
 * centre belong to the process, so a test must not leave observers behind in them.
 */
#include "Tests/External/UIKit/UIKitTestSupport.h"

#include "External/Foundation/NSNotificationCenter.h"

#include <algorithm>

namespace
{
// One observer is added for each name here, so a notification left out of this list would not
// appear in the log.
const char* const kApplicationNotifications[] = {
    UIApplicationDidFinishLaunchingNotification,  UIApplicationDidBecomeActiveNotification,
    UIApplicationWillResignActiveNotification,    UIApplicationDidEnterBackgroundNotification,
    UIApplicationWillEnterForegroundNotification, UIApplicationDidReceiveMemoryWarningNotification,
    UIApplicationWillTerminateNotification,
};
} // namespace

TEST(UIApplicationLifecycle, LaunchActivationChangesAndQuitArriveInPlatformOrderAtTheirFrames)
{
    std::vector<std::string> log;
    // Only its address is used, as the observer's identity. One address for all names lets a
    // single RemoveObserver drop every registration.
    int observer = 0;
    for (const char* name : kApplicationNotifications)
        NSNotificationCenter::DefaultCenter().AddObserver(
            &observer,
            [&log](const NSNotification& notification)
            {
                EXPECT_EQ(notification.object, UIApplication::SharedApplication());
                // The indent tells notifications from delegate callbacks. In the expected log each
                // one follows the callback it belongs to.
                log.push_back("  " + notification.name);
            },
            name);

    uint64_t ticks = 0;
    RecordingDelegate::Hooks hooks;
    hooks.log = &log;
    hooks.didFinishLaunching = [&ticks](UIApplication&) { StartDisplayLink(1, [&ticks](CADisplayLink&) { ++ticks; }); };
    hooks.destroyed = [&log] { log.push_back("delegate destroyed"); };
    // "activate" while active and "foreground" while not in the background change nothing.
    int status = RunApplication(hooks, FreeRunningBackend("1 activate; 1 foreground\n"
                                                          "3 resign; 5 activate\n"
                                                          "7 background; 9 foreground; 10 activate\n"
                                                          "12 resign; 12 background; 13 resign; 14 activate\n"
                                                          "15 memory-warning; 16 open-url roved://chapter?id=2#top\n"
                                                          "20 quit; 21 activate"));
    // The handlers hold the log by reference, so they have to go before this test's locals do.
    NSNotificationCenter::DefaultCenter().RemoveObserver(&observer);

    EXPECT_EQ(status, 0);
    // The link ticks once a frame and the count reaches the quit frame, 20. Frames spent inactive
    // or in the background are therefore counted too.
    EXPECT_EQ(ticks, 20u);
    // State 0 is active, 1 inactive and 2 background. WillResignActive still sees the old state,
    // DidEnterBackground already the new one. Going to the background from active resigns first
    // (frame 7), but not twice after a resign (frame 12). The resign of frame 13 does nothing in
    // the background, and the activate of frame 14 passes through the foreground by itself. The
    // activate of frame 21 is never reached.
    const std::vector<std::string> expected = {
        "WillFinishLaunching@0 state=1",
        "DidFinishLaunching@0 state=1",
        "  UIApplicationDidFinishLaunchingNotification",
        "DidBecomeActive@0 state=0",
        "  UIApplicationDidBecomeActiveNotification",
        "WillResignActive@3 state=0",
        "  UIApplicationWillResignActiveNotification",
        "DidBecomeActive@5 state=0",
        "  UIApplicationDidBecomeActiveNotification",
        "WillResignActive@7 state=0",
        "  UIApplicationWillResignActiveNotification",
        "DidEnterBackground@7 state=2",
        "  UIApplicationDidEnterBackgroundNotification",
        "WillEnterForeground@9 state=2",
        "  UIApplicationWillEnterForegroundNotification",
        "DidBecomeActive@10 state=0",
        "  UIApplicationDidBecomeActiveNotification",
        "WillResignActive@12 state=0",
        "  UIApplicationWillResignActiveNotification",
        "DidEnterBackground@12 state=2",
        "  UIApplicationDidEnterBackgroundNotification",
        "WillEnterForeground@14 state=2",
        "  UIApplicationWillEnterForegroundNotification",
        "DidBecomeActive@14 state=0",
        "  UIApplicationDidBecomeActiveNotification",
        "DidReceiveMemoryWarning@15 state=0",
        "  UIApplicationDidReceiveMemoryWarningNotification",
        "OpenURL roved://chapter?id=2#top@16 state=0",
        "WillResignActive@20 state=0",
        "  UIApplicationWillResignActiveNotification",
        "DidEnterBackground@20 state=2",
        "  UIApplicationDidEnterBackgroundNotification",
        "WillTerminate@20 state=2",
        "  UIApplicationWillTerminateNotification",
        "delegate destroyed",
    };
    EXPECT_EQ(log, expected);
    // The delegate's end is in the log above, and once the run has returned no application is
    // shared, so another can start.
    EXPECT_EQ(UIApplication::SharedApplication(), nullptr);
}

TEST(UIApplicationLifecycle, ScriptedNotificationsReachTheDelegate)
{
    std::vector<std::string> log;
    RecordingDelegate::Hooks hooks;
    hooks.log = &log;
    hooks.didFinishLaunching = [](UIApplication&) { StartDisplayLink(1, [](CADisplayLink&) {}); };
    EXPECT_EQ(RunApplication(hooks, FreeRunningBackend("2 local-notification Time to read %3B chapter 2\n"
                                                       "3 remote-notification {\"aps\": {\"alert\": \"hi\"}, "
                                                       "\"story\": \"ch2\"}\n"
                                                       "4 quit")),
              0);
    // The script writes the semicolon as %3B because a bare one would end the statement. The
    // delegate gets it decoded.
    EXPECT_NE(std::find(log.begin(), log.end(), "LocalNotification Time to read ; chapter 2@2 state=0"), log.end());
    // The delegate logs only the payload's top-level keys, so the nested alert does not show. The
    // search needs the whole line to match.
    EXPECT_NE(std::find(log.begin(), log.end(), "RemoteNotification aps story@3 state=0"), log.end());
}

// The shell starts its engine on the first activation through a perform on the
// next run-loop turn; a quit at frame 0 still finds the launch complete.
TEST(UIApplicationLifecycle, BlockQueuedDuringActivationRunsOnTheFirstTurnBeforeQuit)
{
    std::vector<std::string> log;
    RecordingDelegate::Hooks hooks;
    hooks.log = &log;
    // The block is queued while the activation callback is still running. It must run after that
    // callback has returned, yet before the quit of the same frame begins to resign.
    hooks.didBecomeActive = [&log](UIApplication&)
    { NSRunLoop::Main().PerformBlock([&log] { log.push_back("started"); }); };
    RunApplication(hooks, FreeRunningBackend("0 quit"));
    EXPECT_EQ(log, (std::vector<std::string>{"WillFinishLaunching@0 state=1", "DidFinishLaunching@0 state=1",
                                             "DidBecomeActive@0 state=0", "started", "WillResignActive@0 state=0",
                                             "DidEnterBackground@0 state=2", "WillTerminate@0 state=2"}));
}

TEST(UIApplicationLifecycle, SecondApplicationWhileOneRunsIsRefused)
{
    // Starts as neither 0 nor 1, so a hook that never ran cannot pass for a refusal.
    int inner = -1;
    RecordingDelegate::Hooks hooks;
    // The inner run is tried while the outer application is still launching. The outer status of 0
    // shows that the refused attempt did not disturb it.
    hooks.didFinishLaunching = [&inner](UIApplication&)
    { inner = RunApplication(RecordingDelegate::Hooks(), FreeRunningBackend("0 quit")); };
    EXPECT_EQ(RunApplication(hooks, FreeRunningBackend("0 quit")), 0);
    EXPECT_EQ(inner, 1);
}
