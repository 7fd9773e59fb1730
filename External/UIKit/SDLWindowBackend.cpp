#include "External/UIKit/SDLWindowBackend.h"

#include "External/CoreMotion/CMMotionManager.h"
#include "External/Platform/PlatformLog.h"
#include "External/Platform/SDLLibrary.h"
#include "External/UIKit/DesktopOpener.h"
#include "External/UIKit/UIApplication.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Last: the window system's headers define names (None, Bool, Status) that
// other headers use.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// ---- Window system failures ----
namespace
{
// SDL, once Create has loaded it: the backend's every call follows that.
const SDLLibrary& Sdl()
{
    std::string unused;
    return *SDL(unused);
}

// The window whose loss the X error handlers report (one window per process).
EAGLWindow* gWatchedWindow = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousConnectionHandler = nullptr;

// Requests on a window another client destroyed fail: the window's surface is
// lost, and the next present ends the run with that reason. Other errors are
// the window system's usual business.
int OnWindowSystemError(Display* display, XErrorEvent* error)
{
    if (gWatchedWindow && error->resourceid == gWatchedWindow->handle &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
    {
        if (gWatchedWindow->failure.empty())
            gWatchedWindow->failure = "the window was destroyed by another X client";
        return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

// The X server went away: nothing can be shown or asked any more, and the
// window system's library ends the process after this handler in any case.
int OnWindowSystemLost(Display* display)
{
    PlatformLogLine(std::string("--window: the connection to the X server \"") + DisplayString(display) +
                    "\" was lost; the player ends");
    std::fflush(nullptr);
    std::_Exit(1);
}
} // namespace

bool WindowPixelToPoint(int32_t x, int32_t y, const EAGLWindow& window, CGFloat scale, CGPoint& point)
{
    const EAGLWindowRect& picture = window.picture;
    point = CGPoint{};
    if (picture.width <= 0 || picture.height <= 0 || !(scale > 0))
        return false;
    const int32_t inX = std::clamp(x, picture.x, picture.x + picture.width - 1);
    const int32_t inY = std::clamp(y, picture.y, picture.y + picture.height - 1);
    point.x = CGFloat(inX - picture.x) * window.layerWidth / picture.width / scale;
    point.y = CGFloat(inY - picture.y) * window.layerHeight / picture.height / scale;
    return inX == x && inY == y;
}

// ---- Opening ----
std::unique_ptr<SDLWindowBackend> SDLWindowBackend::Create(HeadlessConfiguration configuration, std::string& error)
{
    // A window shows frames at the display's rate unless asked for free frames.
    if (!configuration.pacingChosen)
        configuration.pacing = HeadlessPacing::Clock;
    if (SDL(error) == nullptr)
        return nullptr;
    // The surface that shows the frames is an X11 one: SDL opens X11 windows
    // unless its environment asks for another video driver.
    Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (Sdl().SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        const char* display = std::getenv("DISPLAY");
        error = std::string("no window can be opened: ") + Sdl().SDL_GetError() +
                (display && *display ? std::string(" (DISPLAY is ") + display + ")" : " (DISPLAY is not set)");
        return nullptr;
    }
    auto fail = [&](std::string reason, SDL_Window* window)
    {
        error = std::move(reason);
        if (window)
            Sdl().SDL_DestroyWindow(window);
        Sdl().SDL_Quit();
        return nullptr;
    };

    // The screen's pixels, or the largest picture of their shape the desktop holds.
    const UIScreenConfiguration& screen = configuration.screen;
    int32_t width = int32_t(std::lround(screen.width * screen.scale));
    int32_t height = int32_t(std::lround(screen.height * screen.scale));
    SDL_Rect desktop{};
    if (Sdl().SDL_GetDisplayUsableBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0 &&
        (width > desktop.w || height > desktop.h))
    {
        const EAGLWindowRect fit = EAGLLetterboxedPicture(desktop.w, desktop.h, width, height);
        width = std::max(fit.width, 1);
        height = std::max(fit.height, 1);
    }
    SDL_Window* window =
        Sdl().SDL_CreateWindow("RovedPlayer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window)
        return fail(std::string("no window can be opened: ") + Sdl().SDL_GetError(), nullptr);

    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!Sdl().SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11)
        return fail(std::string("the window is not an X11 window (SDL's video driver is ") +
                        Sdl().SDL_GetCurrentVideoDriver() + "): no OpenGL ES surface can show it",
                    window);
    XWindowAttributes attributes{};
    std::string reason;
    if (!XGetWindowAttributes(system.info.x11.display, system.info.x11.window, &attributes) ||
        !EAGLUseWindowSystem(system.info.x11.display, XVisualIDFromVisual(attributes.visual), reason))
        return fail("no OpenGL ES surface can show the window: " + reason, window);
    const bool unpaced = configuration.pacing == HeadlessPacing::FreeRunning;
    std::unique_ptr<SDLWindowBackend> backend(
        new SDLWindowBackend(std::move(configuration), window, system.info.x11.window));
    backend->m_Presented.swapInterval = unpaced ? 0 : 1;
    // Without pads or sensors (no such subsystem here) the window still works:
    // it has no controllers and no motion.
    if (Sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        PlatformLogLine(std::string("--window: no game pads: ") + Sdl().SDL_GetError());
    if (Sdl().SDL_InitSubSystem(SDL_INIT_SENSOR) == 0)
        backend->OpenSensors();
    return backend;
}

SDLWindowBackend::SDLWindowBackend(HeadlessConfiguration configuration, SDL_Window* window, unsigned long handle)
    : m_Clock(std::move(configuration)), m_Window(window), m_WindowID(Sdl().SDL_GetWindowID(window)),
      m_WakeEvent(Sdl().SDL_RegisterEvents(1))
{
    m_Presented.handle = handle;
    FollowWindowSize();
    gWatchedWindow = &m_Presented;
    gPreviousErrorHandler = XSetErrorHandler(&OnWindowSystemError);
    gPreviousConnectionHandler = XSetIOErrorHandler(&OnWindowSystemLost);
    // The window system's own events tell when another client destroys the
    // window (SDL makes no window event of it).
    Sdl().SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

SDLWindowBackend::~SDLWindowBackend()
{
    // The contexts may outlive the window; its surface may not outlive the
    // window system's connection.
    EAGLReleaseWindowSurface(m_Presented);
    for (const auto& [id, pad] : m_Pads)
    {
        m_GameInput.PadRemoved(id);
        Sdl().SDL_GameControllerClose(pad);
    }
    if (m_Accelerometer)
        Sdl().SDL_SensorClose(m_Accelerometer);
    CMMotionHardware::Reset();
    XSetErrorHandler(gPreviousErrorHandler);
    XSetIOErrorHandler(gPreviousConnectionHandler);
    gWatchedWindow = nullptr;
    // A window another client destroyed cannot be destroyed again: the window
    // system's library would end the process on the failure.
    if (m_Destroyed)
        return;
    Sdl().SDL_DestroyWindow(m_Window);
    Sdl().SDL_Quit();
}

bool SDLWindowBackend::OpenURL(const std::string& url)
{
    return OpenWithDesktopOpener(url);
}

// ---- Display clock ----
// A hidden window's display does not refresh: the wait sleeps until the window
// system has something to say (or a block is due, or Wake), and no frame runs.
bool SDLWindowBackend::WaitForRefresh(double deadline, double& refreshTime)
{
    if (!m_Hidden)
        return m_Clock.WaitForRefresh(deadline, refreshTime);
    constexpr double kLongestSleep = 0.25;
    const double sleep = std::clamp(deadline - MediaTime(), 0.0, kLongestSleep);
    Sdl().SDL_WaitEventTimeout(nullptr, int(std::ceil(sleep * 1000.0)));
    return false;
}

void SDLWindowBackend::Wake()
{
    m_Clock.Wake();
    if (m_Hidden && m_WakeEvent != uint32_t(-1))
    {
        SDL_Event wake{};
        wake.type = m_WakeEvent;
        Sdl().SDL_PushEvent(&wake);
    }
}

// ---- Events ----
void SDLWindowBackend::DeliverEvents(uint64_t frame, UIApplication& application)
{
    m_Clock.DeliverEvents(frame, application);
    HandleWindowEvents(&application);
}

bool SDLWindowBackend::HandleWindowEvents(UIApplication* application)
{
    SDL_Event event;
    while (Sdl().SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            if (application)
                application->HandleSystemEvent(UISystemEvent::Terminate);
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != m_WindowID)
                break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            {
                if (application)
                    application->HandleSystemEvent(UISystemEvent::Terminate);
                return false;
            }
            HandleWindowChange(event.window.event, application);
            break;
        case SDL_SYSWMEVENT:
            // A shown window's loss is reported by its next present; a hidden
            // one presents nothing, so its loss ends the run as closing it does.
            if (m_Hidden && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                event.syswm.msg->msg.x11.event.type == DestroyNotify &&
                event.syswm.msg->msg.x11.event.xdestroywindow.window == m_Presented.handle)
            {
                m_Destroyed = true;
                if (application)
                    application->HandleSystemEvent(UISystemEvent::Terminate);
                return false;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            if (!application || event.button.windowID != m_WindowID)
                break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT && down != m_Pressed)
            {
                m_Pressed = down;
                Touch(down ? UITouchPhaseBegan : UITouchPhaseEnded, event.button.x, event.button.y, *application);
                break;
            }
            uint32_t bit = 0;
            if (event.button.button == SDL_BUTTON_RIGHT)
                bit = UIEventButtonMaskSecondary;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                bit = UIEventButtonMaskTertiary;
            if (bit != 0)
                ReportPointer(down ? m_Buttons | bit : m_Buttons & ~bit, 0, 0, *application);
            break;
        }
        case SDL_MOUSEMOTION:
            if (application && m_Pressed && event.motion.windowID == m_WindowID)
                Touch(UITouchPhaseMoved, event.motion.x, event.motion.y, *application);
            break;
        case SDL_MOUSEWHEEL:
            if (application && event.wheel.windowID == m_WindowID)
            {
                // Natural scrolling turns the wheel's steps around; the report's
                // are the wheel's own (towards the top positive).
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                ReportPointer(m_Buttons, flip * event.wheel.preciseX, flip * event.wheel.preciseY, *application);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // The pads plugged in before the start are announced too.
            if (SDL_GameController* pad = Sdl().SDL_GameControllerOpen(event.cdevice.which))
            {
                const int32_t id = Sdl().SDL_JoystickInstanceID(Sdl().SDL_GameControllerGetJoystick(pad));
                if (m_Pads.emplace(id, pad).second)
                    m_GameInput.PadAdded(id);
                else
                    Sdl().SDL_GameControllerClose(pad);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto found = m_Pads.find(event.cdevice.which); found != m_Pads.end())
            {
                m_GameInput.PadRemoved(found->first);
                Sdl().SDL_GameControllerClose(found->second);
                m_Pads.erase(found);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key's repeats are not new presses. SDL's scancodes are the
            // keys' USB HID usages.
            if (application && event.key.repeat == 0 && event.key.windowID == m_WindowID)
                application->HandlePress(UIPressReport{int32_t(event.key.keysym.scancode), event.type == SDL_KEYDOWN});
            break;
        default:
            break;
        }
    }
    ReadGameInput();
    return true;
}

void SDLWindowBackend::HandleWindowChange(uint8_t change, UIApplication* application)
{
    switch (change)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        FollowWindowSize();
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (application)
            application->HandleSystemEvent(UISystemEvent::ResignActive);
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (application)
            application->HandleSystemEvent(UISystemEvent::BecomeActive);
        return;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        if (m_Hidden.exchange(true))
            return;
        if (application)
            application->HandleSystemEvent(UISystemEvent::EnterBackground);
        return;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!m_Hidden.exchange(false))
            return;
        // Back in front is active again (an X server without a window
        // manager gives the shown window no focus).
        if (application)
        {
            application->HandleSystemEvent(UISystemEvent::EnterForeground);
            application->HandleSystemEvent(UISystemEvent::BecomeActive);
        }
        return;
    default:
        return;
    }
}

void SDLWindowBackend::FollowWindowSize()
{
    int width = 0, height = 0;
    Sdl().SDL_GetWindowSizeInPixels(m_Window, &width, &height);
    m_Presented.width = width;
    m_Presented.height = height;
}

// A press in a bar touches nothing; a finger moved out of the picture stays on
// its edge.
void SDLWindowBackend::Touch(UITouchPhase phase, int32_t x, int32_t y, UIApplication& application)
{
    CGPoint point;
    const bool inside = WindowPixelToPoint(x, y, m_Presented, m_Clock.MainScreenConfiguration().scale, point);
    if (phase == UITouchPhaseBegan && !inside)
    {
        m_Pressed = false;
        return;
    }
    UITouchReport report;
    report.identifier = 1;
    report.phase = phase;
    report.location = point;
    application.HandleTouches(std::span<const UITouchReport>(&report, 1));
}

void SDLWindowBackend::ReportPointer(uint32_t buttonMask, float scrollX, float scrollY, UIApplication& application)
{
    m_Buttons = buttonMask;
    application.HandlePointer(UIPointerReport{buttonMask, CGFloat(scrollX), CGFloat(scrollY)});
}

// ---- Game pads and motion sensors ----
namespace
{
class SDLPadState final : public GamePadState
{
public:
    int16_t Axis(int32_t pad, GamePadAxis axis) const override
    {
        static constexpr SDL_GameControllerAxis kAxes[] = {
            SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
            SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
        SDL_GameController* controller = Sdl().SDL_GameControllerFromInstanceID(pad);
        return controller ? Sdl().SDL_GameControllerGetAxis(controller, kAxes[int(axis)]) : 0;
    }
    bool Button(int32_t pad, GamePadButton button) const override
    {
        static constexpr SDL_GameControllerButton kButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                                SDL_CONTROLLER_BUTTON_B,
                                                                SDL_CONTROLLER_BUTTON_X,
                                                                SDL_CONTROLLER_BUTTON_Y,
                                                                SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                                SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                                SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                                SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                                SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                                SDL_CONTROLLER_BUTTON_START};
        SDL_GameController* controller = Sdl().SDL_GameControllerFromInstanceID(pad);
        return controller && Sdl().SDL_GameControllerGetButton(controller, kButtons[int(button)]) != 0;
    }
};
} // namespace

// The machine's own sensors (a phone's or a tablet's; a desktop has none),
// not those of a pad.
void SDLWindowBackend::OpenSensors()
{
    bool gyro = false;
    for (int index = 0; index < Sdl().SDL_NumSensors(); ++index)
    {
        const SDL_SensorType type = Sdl().SDL_SensorGetDeviceType(index);
        if (type == SDL_SENSOR_ACCEL && !m_Accelerometer)
            m_Accelerometer = Sdl().SDL_SensorOpen(index);
        gyro |= type == SDL_SENSOR_GYRO;
    }
    CMMotionHardware::SetAccelerometerPresent(m_Accelerometer != nullptr);
    CMMotionHardware::SetGyroPresent(gyro);
}

void SDLWindowBackend::ReadGameInput()
{
    m_GameInput.Update(SDLPadState());
    float data[3];
    // The window system's acceleration is the force holding the device, in
    // metres per second squared (at rest it points up); the kit's is in g and
    // at rest points down.
    if (m_Accelerometer && Sdl().SDL_SensorGetData(m_Accelerometer, data, 3) == 0)
        CMMotionHardware::ReportAccelerometer({-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY,
                                               -data[2] / SDL_STANDARD_GRAVITY, MediaTime()});
}
