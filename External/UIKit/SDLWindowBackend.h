#pragma once

#include "External/UIKit/HeadlessBackend.h"

#include <memory>
#include <string>

struct SDL_Window;

// A backend with a window of the main screen's size in points: the left mouse
// button is one finger (touch 1), losing and regaining the window's focus is
// resigning and becoming active, closing the window terminates the
// application. The display clock, pacing and scripted input are the headless
// backend's, so --frames and --input work as without a window. Frames are not
// drawn into the window yet.
class SDLWindowBackend final : public UIKitBackend
{
public:
    // Null with the reason when no window can be opened (no display).
    static std::unique_ptr<SDLWindowBackend> Create(HeadlessConfiguration configuration, std::string& error);
    ~SDLWindowBackend() override;

    UIScreenConfiguration MainScreenConfiguration() const override { return m_Clock.MainScreenConfiguration(); }
    double MediaTime() const override { return m_Clock.MediaTime(); }
    bool WaitForRefresh(double deadline, double& refreshTime) override;
    void Wake() override { m_Clock.Wake(); }
    void DeliverEvents(uint64_t frame, UIApplication& application) override;
    bool OpenURL(const std::string& url) override;

    SDL_Window* Window() const { return m_Window; }

private:
    SDLWindowBackend(HeadlessConfiguration configuration, SDL_Window* window);

    HeadlessBackend m_Clock;
    SDL_Window* m_Window;
    bool m_Pressed = false;
};
