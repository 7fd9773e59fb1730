#pragma once

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIKitBackend.h"
#include "External/UIKit/UILocalNotification.h"
#include "External/UIKit/UIViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class UIWindow;

enum UIApplicationState
{
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

// Posted on the default notification center with the application as object,
// right after the delegate's method of the same moment has returned.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;
extern const char* const UIApplicationWillTerminateNotification;

// Launch options that hand over the notification the app was launched from: a
// UILocalNotification, or a push payload as a PropertyDictionary.
extern const char* const UIApplicationLaunchOptionsLocalNotificationKey;
extern const char* const UIApplicationLaunchOptionsRemoteNotificationKey;

class UIApplication;

// The app's side of its life: the application calls these on the main thread.
class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool ApplicationWillFinishLaunchingWithOptions(UIApplication&, const NSUserInfo& /*launchOptions*/)
    {
        return true;
    }
    virtual bool ApplicationDidFinishLaunchingWithOptions(UIApplication&, const NSUserInfo& /*launchOptions*/)
    {
        return true;
    }
    virtual void ApplicationDidBecomeActive(UIApplication&) {}
    virtual void ApplicationWillResignActive(UIApplication&) {}
    virtual void ApplicationDidEnterBackground(UIApplication&) {}
    virtual void ApplicationWillEnterForeground(UIApplication&) {}
    virtual void ApplicationDidReceiveMemoryWarning(UIApplication&) {}
    virtual void ApplicationWillTerminate(UIApplication&) {}
    // Another app (or the system) asks this one to open a URL.
    virtual bool ApplicationOpenURL(UIApplication&, const std::string& /*url*/,
                                    const std::string& /*sourceApplication*/, const std::any& /*annotation*/)
    {
        return false;
    }
    // A local notification fired while the app runs.
    virtual void ApplicationDidReceiveLocalNotification(UIApplication&, const UILocalNotification& /*notification*/) {}
    // A push notification arrived: its payload dictionary.
    virtual void ApplicationDidReceiveRemoteNotification(UIApplication&, const PropertyDictionary& /*payload*/) {}
};

// The running application: its state, its windows and its delegate. Exists
// while UIApplicationMain runs. Main thread only.
//
// Launch: the delegate's will-finish and did-finish launching, then did become
// active; then the run loop runs. The system events of the backend move the
// state as the platform does, calling the delegate for every step:
//   resign active       active -> inactive        (will resign active)
//   become active       inactive -> active        (did become active)
//                       background -> active      (will enter foreground, did become active)
//   enter background    active -> background      (will resign active, did enter background)
//                       inactive -> background    (did enter background)
//   enter foreground    background -> inactive    (will enter foreground)
//   terminate           the steps to the background, then will terminate; the
//                       run loop stops and UIApplicationMain returns 0
// An event that does not apply to the current state is ignored. The standard
// user defaults are saved on entering the background and on terminating.
class UIApplication
{
public:
    static UIApplication* SharedApplication();

    UIApplicationDelegate* Delegate() const { return m_Delegate.get(); }
    UIApplicationState ApplicationState() const { return m_State; }
    UIWindow* KeyWindow() const;
    const std::vector<UIWindow*>& Windows() const;

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    // Interaction events are never ignored here.
    bool IsIgnoringInteractionEvents() const { return false; }
    // Starts as the main screen's shape suggests (landscape right or portrait).
    UIInterfaceOrientation StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(UIInterfaceOrientation orientation) { m_StatusBarOrientation = orientation; }

    // Asks the system to open the URL (the backend decides what that means).
    bool OpenURL(const std::string& url);

    // For backends: one batch of touch changes, delivered to the views as one
    // event (a touch appears at most once per batch). Touches begin only while
    // the application is active; resigning cancels the fingers that are down.
    void HandleTouches(std::span<const UITouchReport> reports);
    // For backends: a key of an external keyboard, and the external mouse's
    // other buttons and wheel. They go to the key window's root view (its root
    // view controller's view, else the window itself). Keys go down and the
    // wheel turns only while the application is active; keys come up and
    // buttons change in any state, so that nothing stays held.
    void HandlePress(const UIPressReport& report);
    void HandlePointer(const UIPointerReport& report);
    // For backends: a change of the application's state, a memory warning, a
    // URL to open or a notification (`argument` holds the URL, the alert text or
    // the payload's JSON).
    void HandleSystemEvent(UISystemEvent event, const std::string& argument = std::string());
    // The device turned: the root view controller of the key window turns the
    // interface with it when it autorotates and supports the orientation.
    void TurnDevice(UIInterfaceOrientation orientation);

private:
    friend int UIApplicationMain(std::function<std::unique_ptr<UIApplicationDelegate>()>,
                                 std::unique_ptr<UIKitBackend>);

    struct LastTap
    {
        CGPoint location;
        double time = -1e9;
        int32_t count = 0;
    };

    UIApplication() = default;
    void Launch();
    void Post(const char* notification);
    void ResignActive();
    void BecomeActive();
    void EnterBackground();
    void EnterForeground();
    void Terminate();
    UIView* KeyRootView() const;

    std::unique_ptr<UIApplicationDelegate> m_Delegate;
    UIApplicationState m_State = UIApplicationStateInactive;
    UIInterfaceOrientation m_StatusBarOrientation = UIInterfaceOrientationPortrait;
    bool m_IdleTimerDisabled = false;
    bool m_Terminated = false;
    std::map<int64_t, std::shared_ptr<UITouch>> m_ActiveTouches;
    LastTap m_LastTap;
    uint32_t m_PointerButtons = 0;
};

// Runs the application: makes the delegate, launches, runs the main run loop
// until the application terminates, and returns 0. The backend drives the
// display and the input; null stands for a paced headless backend without
// input. Call on the main thread, one application at a time (1 is returned
// otherwise).
int UIApplicationMain(std::function<std::unique_ptr<UIApplicationDelegate>()> makeDelegate,
                      std::unique_ptr<UIKitBackend> backend = nullptr);

template <typename Delegate> int UIApplicationMain(std::unique_ptr<UIKitBackend> backend = nullptr)
{
    return UIApplicationMain([] { return std::unique_ptr<UIApplicationDelegate>(new Delegate()); }, std::move(backend));
}

// Runs the application with a delegate that only runs `launched` once it has
// finished launching (tools and benchmarks that drive the run loop themselves).
inline int UIApplicationMainWithLaunch(std::function<void()> launched, std::unique_ptr<UIKitBackend> backend)
{
    struct LaunchDelegate : UIApplicationDelegate
    {
        std::function<void()> launched;
        bool ApplicationDidFinishLaunchingWithOptions(UIApplication&, const NSUserInfo&) override
        {
            launched();
            return true;
        }
    };
    return UIApplicationMain(
        [launched = std::move(launched)]
        {
            auto delegate = std::make_unique<LaunchDelegate>();
            delegate->launched = launched;
            return std::unique_ptr<UIApplicationDelegate>(std::move(delegate));
        },
        std::move(backend));
}
