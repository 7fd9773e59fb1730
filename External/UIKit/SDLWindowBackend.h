#pragma once

#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/GameInputBridge.h"
#include "External/UIKit/HeadlessBackend.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;

// A pixel of the window to the points of the layer it presents: through the
// window's last picture, at the screen's scale. False for a pixel outside the
// picture (a bar) or before the first present; `point` is then the nearest point
// of the picture.
bool WindowPixelToPoint(int32_t x, int32_t y, const EAGLWindow& window, CGFloat scale, CGPoint& point);

// A backend whose main screen is shown in an SDL2 window on X11: the window
// opens at the screen's size in pixels (scaled down, keeping the shape, to fit
// a smaller desktop), can be resized and maximised, and shows each presented
// frame scaled into its letterboxed picture (the main screen's layer presents
// into the window through the OpenGL ES stand-in). The mouse maps through the
// same picture: the left button is one finger (touch 1), the other buttons and
// the wheel are the external mouse's, the keys the external keyboard's.
// Losing and regaining the window's focus is resigning and becoming active,
// hiding or minimising it entering the background (no frames, and the wait
// for input sleeps), closing it (or another client destroying it while it is
// hidden) terminates the application. The display clock
// paces the frames (and the swap waits for the vertical blank where the
// surface has one) unless --pacing free; scripted input works as without a
// window. Game pads plugged in (before or while running) are the game-controller
// kit's controllers, read each frame; the machine's accelerometer and gyroscope,
// where the window system reports one, are the motion kit's sensors.
class SDLWindowBackend final : public UIKitBackend
{
public:
    // Null with the reason when no window can be opened (no display) or no
    // OpenGL ES surface can show it.
    static std::unique_ptr<SDLWindowBackend> Create(HeadlessConfiguration configuration, std::string& error);
    ~SDLWindowBackend() override;

    UIScreenConfiguration MainScreenConfiguration() const override { return m_Clock.MainScreenConfiguration(); }
    double MediaTime() const override { return m_Clock.MediaTime(); }
    bool WaitForRefresh(double deadline, double& refreshTime) override;
    void Wake() override;
    void DeliverEvents(uint64_t frame, UIApplication& application) override;
    bool OpenURL(const std::string& url) override;
    EAGLWindow* MainScreenWindow() override { return &m_Presented; }
    bool HasMouse() const override { return true; }

    // The window's own events without an application (a tool that presents
    // into the window without running one): its size and visibility follow,
    // the pads are read, other input is dropped. True until the window is
    // closed.
    bool HandleWindowEvents() { return HandleWindowEvents(nullptr); }

    SDL_Window* Window() const { return m_Window; }

private:
    SDLWindowBackend(HeadlessConfiguration configuration, SDL_Window* window, unsigned long handle);
    bool HandleWindowEvents(UIApplication* application);
    void HandleWindowChange(uint8_t change, UIApplication* application);
    void FollowWindowSize();
    void Touch(UITouchPhase phase, int32_t x, int32_t y, UIApplication& application);
    void ReportPointer(uint32_t buttonMask, float scrollX, float scrollY, UIApplication& application);
    void OpenSensors();
    void ReadGameInput();

    HeadlessBackend m_Clock;
    SDL_Window* m_Window;
    uint32_t m_WindowID;
    EAGLWindow m_Presented;
    uint32_t m_WakeEvent;
    std::atomic<bool> m_Hidden{false};
    bool m_Destroyed = false;
    bool m_Pressed = false;
    uint32_t m_Buttons = 0;
    // The pads plugged in, by their instance numbers, and their controllers.
    std::map<int32_t, _SDL_GameController*> m_Pads;
    GameInputBridge m_GameInput;
    _SDL_Sensor* m_Accelerometer = nullptr;
};
