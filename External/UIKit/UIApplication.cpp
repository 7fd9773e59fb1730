/*
 * Runs the application's life from launch to termination and passes input from outside to its
 * views. UIApplicationMain attaches the backend to the run loop, makes the one application object
 * and its delegate, launches it and runs the loop until Terminate stops it. System events move the
 * state between active, inactive and background one step at a time, telling the delegate before
 * posting the matching notification. Touches are hit-tested when they begin and stay with that
 * view until they end, while keys and pointer changes go to the key window's root view.
 */
#include "External/UIKit/UIApplication.h"

#include "External/Foundation/NSCalendar.h"
#include "External/Foundation/NSJSONSerialization.h"
#include "External/UIKit/UIKeyboard.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIViewController.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "External/Foundation/NSUserDefaults.h"
#include "External/Platform/MainThread.h"
#include "External/Platform/PlatformLog.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/HeadlessBackend.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIView.h"

#include <cmath>

const char* const UIApplicationLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
const char* const UIApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace
{
// Points at the application object on UIApplicationMain's stack, so it is set only while that
// function runs.
UIApplication* gApplication = nullptr;

// A touch that begins this soon and this near after the previous tap ended
// counts as the next tap of a multiple tap.
const double kMultipleTapInterval = 0.35;
const CGFloat kMultipleTapDistance = 40;

// Within one batch, new touches are reported before moves, and moves before ends and
// cancellations.
const UITouchPhase kDeliveryOrder[] = {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled};
} // namespace

UIApplication* UIApplication::SharedApplication()
{
    return gApplication;
}

UIWindow* UIApplication::KeyWindow() const
{
    return UIWindow::KeyWindow();
}

const std::vector<UIWindow*>& UIApplication::Windows() const
{
    return UIWindow::AllWindows();
}

bool UIApplication::OpenURL(const std::string& url)
{
    // The main run loop has a backend only while UIApplicationMain has one attached; at other
    // times the answer is false.
    UIKitBackend* backend = NSRunLoop::Main().Backend();
    return backend && backend->OpenURL(url);
}

void UIApplication::Post(const char* notification)
{
    NSNotificationCenter::DefaultCenter().PostNotificationName(notification, this);
}

void UIApplication::Launch()
{
    // The options stay empty, so the delegate finds neither notification key in them.
    NSUserInfo launchOptions;
    m_Delegate->ApplicationWillFinishLaunchingWithOptions(*this, launchOptions);
    m_Delegate->ApplicationDidFinishLaunchingWithOptions(*this, launchOptions);
    Post(UIApplicationDidFinishLaunchingNotification);
    BecomeActive();
}

void UIApplication::ResignActive()
{
    // Fingers on the screen are lost to the app when it stops being active.
    std::vector<UITouchReport> cancelled;
    // The reports are gathered first because HandleTouches erases cancelled entries from
    // m_ActiveTouches, which would upset a loop over that map.
    for (const auto& [identifier, touch] : m_ActiveTouches)
    {
        UITouchReport report;
        report.identifier = identifier;
        report.phase = UITouchPhaseCancelled;
        report.location = touch->m_Location;
        cancelled.push_back(report);
    }
    if (!cancelled.empty())
        HandleTouches(cancelled);

    // The delegate and the observers still see the active state here; it changes only after both
    // have been told. BecomeActive does the reverse and sets the state first.
    m_Delegate->ApplicationWillResignActive(*this);
    Post(UIApplicationWillResignActiveNotification);
    m_State = UIApplicationStateInactive;
}

void UIApplication::BecomeActive()
{
    m_State = UIApplicationStateActive;
    m_Delegate->ApplicationDidBecomeActive(*this);
    Post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::EnterBackground()
{
    m_State = UIApplicationStateBackground;
    m_Delegate->ApplicationDidEnterBackground(*this);
    Post(UIApplicationDidEnterBackgroundNotification);
    // Defaults are written out after the delegate and the observers have run, so that values they
    // store while handling the change are included.
    NSUserDefaults::SynchronizeStandardUserDefaultsIfOpen();
}

// Leaves the application inactive, not active: a BecomeActive must follow before it takes new
// touches or key presses again.
void UIApplication::EnterForeground()
{
    m_Delegate->ApplicationWillEnterForeground(*this);
    Post(UIApplicationWillEnterForegroundNotification);
    m_State = UIApplicationStateInactive;
}

// Steps down through the states first, so an active application hears that it resigns, then that
// it enters the background, then that it terminates.
void UIApplication::Terminate()
{
    if (m_State == UIApplicationStateActive)
        ResignActive();
    if (m_State == UIApplicationStateInactive)
        EnterBackground();
    // Set before the delegate is told, so that a system event raised from its handler is ignored.
    // UIApplicationMain also reads it to learn that the launch itself ended the application.
    m_Terminated = true;
    m_Delegate->ApplicationWillTerminate(*this);
    Post(UIApplicationWillTerminateNotification);
    NSUserDefaults::SynchronizeStandardUserDefaultsIfOpen();
    NSRunLoop::Main().Stop();
}

// Picks where keys and pointer changes go: the root controller's view, the key window itself if
// there is no controller or view, or null without a key window.
UIView* UIApplication::KeyRootView() const
{
    UIWindow* window = KeyWindow();
    if (window == nullptr)
        return nullptr;
    UIViewController* controller = window->RootViewController();
    return controller != nullptr && controller->View() ? controller->View().get() : window;
}

void UIApplication::HandlePress(const UIPressReport& report)
{
    // A key going down needs an active application, but one coming up passes in any state, so that
    // a key held while the application resigns can still be released.
    if (report.down && m_State != UIApplicationStateActive)
        return;
    UIView* view = KeyRootView();
    if (view == nullptr)
        return;
    const UIPress press{report.down ? UIPressPhaseBegan : UIPressPhaseEnded, UIKey{report.keyCode},
                        CACurrentMediaTime()};
    // Holds the view until the call returns, since its handler may drop the last other reference
    // to it.
    std::shared_ptr<UIView> keep = view->shared_from_this();
    if (report.down)
        view->PressesBegan(press);
    else
        view->PressesEnded(press);
}

void UIApplication::HandlePointer(const UIPointerReport& report)
{
    // Worked on a copy, since an inactive application gets a reduced report. With button mask 1
    // held, a report of 3 becomes 1 and changes nothing, while a report of 2 becomes 0 and
    // releases the held button.
    UIPointerReport delivered = report;
    if (m_State != UIApplicationStateActive)
    {
        // Buttons may only come up, and the wheel is still.
        delivered.buttonMask &= m_PointerButtons;
        delivered.scrollX = delivered.scrollY = 0;
    }
    UIView* view = KeyRootView();
    if (view == nullptr ||
        (delivered.buttonMask == m_PointerButtons && delivered.scrollX == 0 && delivered.scrollY == 0))
        return;
    // Recorded only once there is a view to tell. Without one the old mask stays, so the
    // difference is still seen by a later report.
    m_PointerButtons = delivered.buttonMask;
    std::shared_ptr<UIView> keep = view->shared_from_this();
    view->PointerChanged(delivered);
}

void UIApplication::HandleSystemEvent(UISystemEvent event, const std::string& argument)
{
    // Nothing reaches the delegate after termination, including a second Terminate.
    if (m_Terminated)
        return;
    // Each change of state checks the current one first, so a repeated event has no effect.
    switch (event)
    {
    case UISystemEvent::ResignActive:
        if (m_State == UIApplicationStateActive)
            ResignActive();
        break;
    case UISystemEvent::BecomeActive:
        // From the background this takes two steps, because EnterForeground leaves the state
        // inactive and the next test then makes it active.
        if (m_State == UIApplicationStateBackground)
            EnterForeground();
        if (m_State == UIApplicationStateInactive)
            BecomeActive();
        break;
    case UISystemEvent::EnterBackground:
        // An active application resigns first, which cancels its touches before it goes to the
        // background.
        if (m_State == UIApplicationStateActive)
            ResignActive();
        if (m_State == UIApplicationStateInactive)
            EnterBackground();
        break;
    case UISystemEvent::EnterForeground:
        if (m_State == UIApplicationStateBackground)
            EnterForeground();
        break;
    case UISystemEvent::MemoryWarning:
        m_Delegate->ApplicationDidReceiveMemoryWarning(*this);
        Post(UIApplicationDidReceiveMemoryWarningNotification);
        break;
    case UISystemEvent::OpenURL:
        m_Delegate->ApplicationOpenURL(*this, argument, std::string(), std::any());
        break;
    case UISystemEvent::Terminate:
        Terminate();
        break;
    case UISystemEvent::KeyboardType:
        UIKeyboard::Type(argument);
        break;
    case UISystemEvent::KeyboardDone:
        UIKeyboard::PressReturn();
        break;
    case UISystemEvent::KeyboardCancel:
        UIKeyboard::PressCancel();
        break;
    case UISystemEvent::Orient:
        // The argument is the orientation's number as text.
        TurnDevice(UIInterfaceOrientation(std::atoi(argument.c_str())));
        break;
    case UISystemEvent::ScreenConnect:
    {
        UIScreenConfiguration screen;
        // Text that cannot be parsed connects no screen.
        if (ParseScreenConfiguration(argument, screen))
            UIScreen::Connect(screen);
        break;
    }
    case UISystemEvent::ScreenDisconnect:
        if (UIScreen* screen = UIScreen::LastExternalScreen())
            UIScreen::Disconnect(screen);
        break;
    case UISystemEvent::LocalNotification:
    {
        UILocalNotification notification;
        notification.alertBody = argument;
        // Turns the Unix time into seconds since the start of 2001, the reference date Foundation
        // counts from.
        notification.fireDate = double(std::time(nullptr)) - kNSTimeIntervalSince1970;
        m_Delegate->ApplicationDidReceiveLocalNotification(*this, notification);
        break;
    }
    case UISystemEvent::RemoteNotification:
    {
        PropertyValue payload;
        std::string error;
        // A payload that is not valid JSON is dropped and the delegate is not called.
        if (JSONObjectWithData(argument, payload, error))
            m_Delegate->ApplicationDidReceiveRemoteNotification(*this, payload.DictionaryValue());
        break;
    }
    }
}

// Works in four passes: update the touches from the reports, mark the other fingers stationary,
// deliver by phase and view, then forget the finished touches. One time stamp serves the whole
// batch.
void UIApplication::HandleTouches(std::span<const UITouchReport> reports)
{
    double now = CACurrentMediaTime();
    UITouchSet changed;
    for (const UITouchReport& report : reports)
    {
        auto active = m_ActiveTouches.find(report.identifier);
        std::shared_ptr<UITouch> touch;
        if (report.phase == UITouchPhaseBegan)
        {
            // Only an active app is touched; a finger already down is taken
            // from it when it resigns.
            if (active != m_ActiveTouches.end() || m_State != UIApplicationStateActive)
                continue;
            // Windows are tried from the last in the list to the first, skipping hidden ones, and
            // the first view hit gets the touch. The location is converted to each window's own
            // coordinates.
            UIView* view = nullptr;
            const std::vector<UIWindow*>& windows = UIWindow::AllWindows();
            for (auto window = windows.rbegin(); window != windows.rend() && view == nullptr; ++window)
                if (!(*window)->IsHidden())
                    view = (*window)->HitTest((*window)->ConvertPointFromView(report.location, nullptr));
            if (view == nullptr)
                continue;
            // A view without multiple touch takes one finger at a time. A second finger is refused
            // outright and not offered to a view behind it.
            if (!view->IsMultipleTouchEnabled())
            {
                bool busy = false;
                for (const auto& [identifier, other] : m_ActiveTouches)
                    busy = busy || other->View() == view;
                if (busy)
                    continue;
            }
            touch = std::make_shared<UITouch>();
            touch->m_View = view->shared_from_this();
            touch->m_Location = touch->m_PreviousLocation = report.location;
            // Measured from the end of the last touch to the beginning of this one. If a tap ended
            // at (100, 100), a touch 0.3 seconds later at (124, 132) is exactly 40 points away and
            // counts as tap 2; after 0.4 seconds it would be tap 1 again.
            bool nextTap = now - m_LastTap.time <= kMultipleTapInterval &&
                           std::hypot(report.location.x - m_LastTap.location.x,
                                      report.location.y - m_LastTap.location.y) <= kMultipleTapDistance;
            touch->m_TapCount = nextTap ? m_LastTap.count + 1 : 1;
            m_ActiveTouches[report.identifier] = touch;
        }
        else
        {
            // Changes of touches that never began here (outside every view,
            // or refused by a single-touch view) are dropped.
            if (active == m_ActiveTouches.end())
                continue;
            // The view is not looked up again: a finger that slides off its view still reports to
            // it.
            touch = active->second;
            touch->m_PreviousLocation = touch->m_Location;
            touch->m_Location = report.location;
        }
        touch->m_Phase = report.phase;
        touch->m_Timestamp = now;
        touch->m_Type = report.type;
        touch->m_Force = report.force;
        touch->m_MaximumPossibleForce = report.maximumPossibleForce;
        touch->m_MajorRadius = report.majorRadius;
        touch->m_MajorRadiusTolerance = report.majorRadiusTolerance;
        changed.push_back(touch);
    }
    if (changed.empty())
        return;

    UITouchSet all;
    for (const auto& [identifier, touch] : m_ActiveTouches)
    {
        // Fingers on the screen without a report in this batch are still part of the event, as
        // stationary touches that have not moved.
        if (std::find(changed.begin(), changed.end(), touch) == changed.end())
        {
            touch->m_Phase = UITouchPhaseStationary;
            touch->m_PreviousLocation = touch->m_Location;
        }
        all.push_back(touch);
    }
    // Built while finished touches are still in the map, so handlers find ended and cancelled ones
    // in the event too.
    UIEvent event(now, all);

    for (UITouchPhase phase : kDeliveryOrder)
    {
        // One call per view with that view's touches of this phase.
        std::vector<std::pair<UIView*, UITouchSet>> byView;
        for (const std::shared_ptr<UITouch>& touch : changed)
        {
            if (touch->m_Phase != phase)
                continue;
            // A linear search keeps the views in the order their touches were reported.
            auto entry = std::find_if(byView.begin(), byView.end(),
                                      [&](const auto& pair) { return pair.first == touch->View(); });
            if (entry == byView.end())
                byView.emplace_back(touch->View(), UITouchSet{touch});
            else
                entry->second.push_back(touch);
        }
        for (auto& [view, touches] : byView)
        {
            std::shared_ptr<UIView> keep = view->shared_from_this();
            switch (phase)
            {
            case UITouchPhaseBegan:
                view->TouchesBegan(touches, event);
                break;
            case UITouchPhaseMoved:
                view->TouchesMoved(touches, event);
                break;
            case UITouchPhaseEnded:
                view->TouchesEnded(touches, event);
                break;
            default:
                view->TouchesCancelled(touches, event);
                break;
            }
        }
    }

    // Finished touches are removed only after delivery, so their views could still be told. Until
    // then their identifiers cannot begin a new touch.
    for (auto entry = m_ActiveTouches.begin(); entry != m_ActiveTouches.end();)
    {
        const UITouch& touch = *entry->second;
        if (touch.m_Phase == UITouchPhaseEnded)
            m_LastTap = LastTap{touch.m_Location, now, touch.m_TapCount};
        // A cancelled touch is no tap, and it also breaks off a run of taps.
        if (touch.m_Phase == UITouchPhaseCancelled)
            m_LastTap = LastTap();
        if (touch.m_Phase == UITouchPhaseEnded || touch.m_Phase == UITouchPhaseCancelled)
            entry = m_ActiveTouches.erase(entry);
        else
            ++entry;
    }
}

// Returns 1 if called off the main thread or while already running, and 0 once the application has
// ended. It owns the backend for the whole run.
int UIApplicationMain(std::function<std::unique_ptr<UIApplicationDelegate>()> makeDelegate,
                      std::unique_ptr<UIKitBackend> backend)
{
    if (!CurrentThreadIsMainThread())
    {
        PlatformError("UIApplicationMain must run on the main thread.");
        return 1;
    }
    if (gApplication)
    {
        PlatformError("UIApplicationMain is already running.");
        return 1;
    }
    if (!backend)
        backend = std::make_unique<HeadlessBackend>(HeadlessConfiguration());

    NSRunLoop& runLoop = NSRunLoop::Main();
    // Attached before the delegate is made, so that the delegate's constructor and launch methods
    // can already reach the backend. The loop gets a plain pointer, which is why it is detached
    // again before this function returns.
    runLoop.AttachBackend(backend.get());
    UIApplication application;
    gApplication = &application;
    UIScreenConfiguration screen = backend->MainScreenConfiguration();
    // A 1024 by 768 screen starts in landscape right, a 768 by 1024 or square one in portrait.
    // This is set before the delegate exists, so it can read the orientation from the beginning.
    application.m_StatusBarOrientation =
        screen.width > screen.height ? UIInterfaceOrientationLandscapeRight : UIInterfaceOrientationPortrait;
    application.m_Delegate = makeDelegate();

    application.Launch();
    // If the delegate terminated the application during launch, the loop has already been told to
    // stop and is not entered.
    if (!application.m_Terminated)
        runLoop.Run();

    // Queued blocks and display links may hold on to the delegate: they go first.
    runLoop.AttachBackend(nullptr);
    // The shared pointer is cleared last, so destructors that run with the touches and the
    // delegate can still reach the application.
    application.m_ActiveTouches.clear();
    application.m_Delegate.reset();
    gApplication = nullptr;
    return 0;
}

namespace
{
// The rotation that takes content shown in one interface orientation to another
// (portrait 0, upside down pi, landscape right +pi/2, landscape left -pi/2).
CGAffineTransform RotationBetweenOrientations(UIInterfaceOrientation from, UIInterfaceOrientation to)
{
    const auto angle = [](UIInterfaceOrientation orientation)
    {
        switch (orientation)
        {
        case UIInterfaceOrientationPortraitUpsideDown:
            return M_PI;
        case UIInterfaceOrientationLandscapeRight:
            return M_PI / 2;
        case UIInterfaceOrientationLandscapeLeft:
            return -M_PI / 2;
        default:
            return 0.0;
        }
    };
    const double radians = angle(to) - angle(from);
    // Rounding removes the tiny remainders of sine and cosine at quarter turns, leaving exact 0, 1
    // or -1. Portrait to landscape right is a turn of pi/2 and gives the matrix 0, 1, -1, 0.
    const double cosine = std::round(std::cos(radians)), sine = std::round(std::sin(radians));
    return CGAffineTransform{cosine, sine, -sine, cosine, 0, 0};
}
} // namespace

// Turns the interface only if the key window's root controller agrees; otherwise nothing changes
// and nobody is told.
void UIApplication::TurnDevice(UIInterfaceOrientation orientation)
{
    UIWindow* window = KeyWindow();
    UIViewController* controller = window != nullptr ? window->RootViewController() : nullptr;
    // The supported orientations are a mask with one bit at each orientation's number: orientation
    // 3 tests the bit of value 8.
    if (controller == nullptr || orientation == m_StatusBarOrientation || !controller->ShouldAutorotate() ||
        (controller->SupportedInterfaceOrientations() & (1u << orientation)) == 0)
        return;
    const UIInterfaceOrientation from = m_StatusBarOrientation;
    // The window takes the interface's new shape.
    CGRect frame = window->Frame();
    const bool portrait = orientation <= UIInterfaceOrientationPortraitUpsideDown;
    // The sides are swapped only when the shape disagrees with the new orientation. A 320 by 480
    // window turned to landscape becomes 480 by 320, while a turn from one landscape to the other
    // keeps its size.
    if (portrait != (frame.size.height > frame.size.width) && frame.size.width != frame.size.height)
        std::swap(frame.size.width, frame.size.height);

    UIViewControllerTransitionCoordinator coordinator(RotationBetweenOrientations(from, orientation));
    // The controller hears of the new size while the window and the status bar orientation still
    // have their old values. The transition is completed only after the window has its new frame.
    controller->ViewWillTransitionToSize(frame.size, &coordinator);
    m_StatusBarOrientation = orientation;
    window->SetFrame(frame);
    coordinator.CompleteTransition();
}
