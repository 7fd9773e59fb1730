/*
 * Runs a complete application inside a test, with a script in place of a user, and writes down
 * what its delegate is told. A test fills in the hooks, makes a backend from a script and passes
 * both to RunApplication, which returns when the application has ended. Hooks run inside the
 * delegate's callbacks, so that is where a test builds windows, adds display links or queues work.
 * The frame numbers in the log come from the main run loop, the same one the display links are
 * added to.
 */
#pragma once

#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/HeadlessBackend.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIApplication.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A delegate whose every callback runs a hook (when set) and is written to a
// log with the frame count and the application state, e.g.
// "WillResignActive@3 state=0".
struct RecordingDelegate : UIApplicationDelegate
{
    struct Hooks
    {
        // Not owned: it must outlive the run, as the delegate writes to it up to termination. Null
        // turns logging off.
        std::vector<std::string>* log = nullptr;
        std::function<void(UIApplication&)> didFinishLaunching;
        std::function<void(UIApplication&)> didBecomeActive;
        std::function<void()> destroyed;
    };

    explicit RecordingDelegate(Hooks hooks) : m_Hooks(std::move(hooks)) {}
    ~RecordingDelegate() override
    {
        // Called while the delegate is being destroyed, which lets a test place that moment in its
        // log.
        if (m_Hooks.destroyed)
            m_Hooks.destroyed();
    }

    void Record(UIApplication& application, const char* what)
    {
        // Frame and state are read at the moment of the call, so a line shows whether a callback
        // comes before or after the state changes.
        if (m_Hooks.log)
            m_Hooks.log->push_back(std::string(what) + "@" + std::to_string(NSRunLoop::Main().FrameCount()) +
                                   " state=" + std::to_string(application.ApplicationState()));
    }

    bool ApplicationWillFinishLaunchingWithOptions(UIApplication& application, const NSUserInfo&) override
    {
        Record(application, "WillFinishLaunching");
        return true;
    }
    bool ApplicationDidFinishLaunchingWithOptions(UIApplication& application, const NSUserInfo&) override
    {
        // Recorded before the hook runs, so whatever the hook logs stands after this line. The
        // activation callback keeps the same order.
        Record(application, "DidFinishLaunching");
        if (m_Hooks.didFinishLaunching)
            m_Hooks.didFinishLaunching(application);
        return true;
    }
    void ApplicationDidBecomeActive(UIApplication& application) override
    {
        Record(application, "DidBecomeActive");
        if (m_Hooks.didBecomeActive)
            m_Hooks.didBecomeActive(application);
    }
    void ApplicationWillResignActive(UIApplication& application) override { Record(application, "WillResignActive"); }
    void ApplicationDidEnterBackground(UIApplication& application) override
    {
        Record(application, "DidEnterBackground");
    }
    void ApplicationWillEnterForeground(UIApplication& application) override
    {
        Record(application, "WillEnterForeground");
    }
    void ApplicationDidReceiveMemoryWarning(UIApplication& application) override
    {
        Record(application, "DidReceiveMemoryWarning");
    }
    void ApplicationWillTerminate(UIApplication& application) override { Record(application, "WillTerminate"); }
    bool ApplicationOpenURL(UIApplication& application, const std::string& url, const std::string&,
                            const std::any&) override
    {
        // The joined string is a temporary that lives until Record returns, and Record copies the
        // text.
        Record(application, ("OpenURL " + url).c_str());
        return true;
    }
    void ApplicationDidReceiveLocalNotification(UIApplication& application,
                                                const UILocalNotification& notification) override
    {
        Record(application, ("LocalNotification " + notification.alertBody.value_or("(none)")).c_str());
    }
    void ApplicationDidReceiveRemoteNotification(UIApplication& application, const PropertyDictionary& payload) override
    {
        // Each key brings its own leading space: aps and story give "RemoteNotification aps
        // story", and an empty payload gives the bare word. Values are not logged.
        std::string keys;
        for (const auto& [key, value] : payload)
            keys += " " + key;
        Record(application, ("RemoteNotification" + keys).c_str());
    }

    Hooks m_Hooks;
};

// A free-running headless backend with the given script.
inline std::unique_ptr<HeadlessBackend> FreeRunningBackend(const std::string& script,
                                                           UIScreenConfiguration screen = UIScreenConfiguration())
{
    HeadlessConfiguration configuration;
    configuration.pacing = HeadlessPacing::FreeRunning;
    configuration.screen = screen;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. A
    // bad script fails the test with its message, and a backend without those statements is still
    // returned.
    EXPECT_TRUE(configuration.script.Add(script, error)) << error;
    return std::make_unique<HeadlessBackend>(std::move(configuration));
}

inline int RunApplication(RecordingDelegate::Hooks hooks, std::unique_ptr<UIKitBackend> backend)
{
    // The delegate is made by the factory from a copy of the hooks. What the hooks capture by
    // reference from the test stays valid, since this call does not return before the run is over.
    // The result is 0 after a normal quit and 1 when another application is already running.
    return UIApplicationMain([hooks] { return std::make_unique<RecordingDelegate>(hooks); }, std::move(backend));
}

// Adds a display link with the interval to the main run loop; the run loop keeps it.
inline std::shared_ptr<CADisplayLink> StartDisplayLink(int32_t interval, CADisplayLink::Target target)
{
    std::shared_ptr<CADisplayLink> link = CADisplayLink::DisplayLinkWithTarget(std::move(target));
    // Set before the link joins the run loop, so the interval is in place from its first tick.
    link->SetFrameInterval(interval);
    link->AddToRunLoop(NSRunLoop::Main());
    return link;
}
