#pragma once

#include "Runtime/Graphics/ScreenManager.h"

// The screen as the engine sees it on the device: the shell reports the game
// view's pixel size and content orientation, the player settings and scripts
// request an orientation and a resolution, and the shell applies those requests
// between frames. It does not drive the display itself.
class ScreenManagerIPhone final : public ScreenManager
{
public:
    ScreenManagerIPhone() = default;

    void RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    // The shell applies a requested size between frames; nothing to do now.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer runs, -1 while it is disabled.
    int32_t GetSleepTimeout() const override;
    // -1 disables the idle timer; any other value enables it.
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void SetRequestedOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // The orientation follows the shell's reports only.
    void SetScreenOrientation(int32_t orientation) override;
    // Updates the mask, then lets the view controller re-read it.
    void SetAllowedOrientation(int32_t bit, bool allowed) override;
};

// Installs the factory that makes this screen manager.
void InstallScreenManagerIPhone();

// Entries for the shell. The state they keep exists before and after the screen
// manager (the shell may report a size first).

// The view's pixel size and content orientation (0 not known yet); returns the
// orientation kept after correcting it to the view's shape.
int32_t UpdateScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation);
// The size a script requested when positive, else the screen size.
void GetRequestedRenderingSize(int32_t& width, int32_t& height);
// Orientations 1-4 allowed by the screen manager's mask.
bool IsOrientationAllowed(int32_t orientation);
// The requested orientation; automatic rotation answers the current one.
int32_t GetRequestedOrientation();
bool IsAutorotationRequested();
// The main display's back buffers changed size: the screen takes it, and
// cameras of automatic aspect recompute their aspect.
void SetScreenSizeFromBackBuffer(int32_t width, int32_t height);
// The screen's dots per inch by the device's generation; 0 for a device no
// table knows (as a desktop machine).
float GetScreenDPI();

// Back to the start-up values (tests).
void ResetScreenStateIPhone();
