#pragma once

#include "External/UIKit/CGGeometry.h"
#include "External/UIKit/UITouch.h"

#include <cstdint>
#include <string>

class UIApplication;
struct EAGLWindow;

// The main screen a backend presents.
struct UIScreenConfiguration
{
    // Size in points, as the interface is oriented (wider than tall: landscape).
    CGFloat width = 667;
    CGFloat height = 375;
    // Pixels per point.
    CGFloat scale = 2;
    // Display refreshes per second.
    double refreshRate = 60;
};

// One change of one finger, as the backend reports it to the application.
struct UITouchReport
{
    // Stays the same from the touch's beginning to its end.
    int64_t identifier = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    // In the main screen's points.
    CGPoint location;
    UITouchType type = UITouchTypeDirect;
    CGFloat force = 0;
    CGFloat maximumPossibleForce = 0;
    CGFloat majorRadius = 20;
    CGFloat majorRadiusTolerance = 5;
};

// A key of an external keyboard going down or up: its USB HID usage (page 7),
// which UIKey's keyCode gives.
struct UIPressReport
{
    int32_t keyCode = 0;
    bool down = false;
};

// The buttons of the pointer's mouse, as UIEventButtonMask bits.
enum UIEventButtonMask : uint32_t
{
    UIEventButtonMaskPrimary = 1,
    UIEventButtonMaskSecondary = 2,
    // The middle button (button 3); the platform's mask has bits for more.
    UIEventButtonMaskTertiary = 4,
};

// An external mouse besides its primary button, which the backend reports as a
// finger: the other buttons held now, and the wheel's turn since the last
// report in steps (towards the top and the right positive).
struct UIPointerReport
{
    uint32_t buttonMask = 0;
    CGFloat scrollX = 0;
    CGFloat scrollY = 0;
};

// What the system does to the application besides touches.
enum class UISystemEvent
{
    ResignActive,
    BecomeActive,
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    OpenURL,
    Terminate,
    // The person at the on-screen keyboard types text (the argument), presses
    // its return key or its Cancel control.
    KeyboardType,
    KeyboardDone,
    KeyboardCancel,
    // The device turns to an interface orientation (the argument, 1-4).
    Orient,
    // An external screen is plugged in (the argument: "WxH" or "WxH@S"), or
    // the one plugged in last is unplugged.
    ScreenConnect,
    ScreenDisconnect,
    // A local notification fires (the argument: its alert text), or a remote
    // notification arrives (the argument: its payload as a JSON object).
    LocalNotification,
    RemoteNotification,
};

// The platform under the application: its screen, its display clock and the
// input it receives. The application loop, display links, screens and touch
// delivery are written against this interface only, so that a window backend
// can stand beside the headless one without changes to the shell.
//
// Called on the main thread, except Wake.
class UIKitBackend
{
public:
    virtual ~UIKitBackend() = default;

    virtual UIScreenConfiguration MainScreenConfiguration() const = 0;

    // The display clock in seconds (CACurrentMediaTime); display-link
    // timestamps, touch timestamps and delayed performs use it.
    virtual double MediaTime() const = 0;

    // Waits for the next display refresh, or until the display clock reaches
    // `deadline`, or until Wake. True when a refresh happened; `refreshTime`
    // is then the display-clock time of that refresh.
    virtual bool WaitForRefresh(double deadline, double& refreshTime) = 0;

    // Ends a wait early; callable from any thread.
    virtual void Wake() = 0;

    // Delivers the input that is due (touches, system events) to the
    // application. `frame` is the number of display-link frames run so far.
    virtual void DeliverEvents(uint64_t frame, UIApplication& application) = 0;

    // Asks the system to open a URL; true when something opened it.
    virtual bool OpenURL(const std::string& url) = 0;

    // The window that shows the main screen's pixels (layers of the main
    // screen present into it), or null where frames are shown nowhere.
    virtual EAGLWindow* MainScreenWindow() { return nullptr; }

    // A mouse and a keyboard are there beside the touches (HandlePointer and
    // HandlePress come from a person's devices, not only from a script).
    virtual bool HasMouse() const { return false; }
};
