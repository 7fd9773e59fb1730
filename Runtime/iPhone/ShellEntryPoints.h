#pragma once

#include <cstdint>

class UIScreen;
class UIViewController;

// What the engine calls in the app shell: plain functions with C linkage that
// the shell defines (Classes/). Strings cross as NUL-terminated UTF-8; a string
// the shell answers stays valid until its next call of the same function.
//
// A process without the shell (the engine's tools and its own tests) links the
// answers of ShellEntryPointsAbsent.cpp instead: no keyboard, no movie, no
// screen connection, nothing shown. Those are weak definitions, so the shell's
// own always win where it is linked. Main thread, unless noted.
extern "C"
{

    // ---- Start-up, quit ----

    // The graphics device exists; the shell prepares its rendering surfaces.
    void NotifyGfxInited();
    // The engine has quit after a script asked it to: the shell runs its quit
    // handler or exits with status 0.
    void NotifyShellQuit();
    // The engine is about to quit: the shell's own worker threads (its plug-ins'
    // loads) stop, since what they release goes through the engine's allocators,
    // which the quit takes down.
    void StopShellWorkers();

    // ---- Views and orientation ----

    // The application delegate's root view controller (null before the interface
    // exists, and in a process without the shell).
    UIViewController* GetRootViewController();
    // The engine changed the orientations it allows: the interface rotates to one
    // of them when the device is held otherwise.
    void AttemptRotationToDeviceOrientation();

    // ---- The activity indicator of "RovedEngine.Handheld" ----

    // Shown over the game view with the player setting's style (none for a negative
    // style); a second start while one shows does nothing.
    void StartActivityIndicator();
    void StopActivityIndicator();

    // ---- The on-screen keyboard ----

    // Opens with the type index 0-7, autocorrection, multiline, secure, alert, the
    // text and the placeholder (both may be null).
    void KeyboardOpen(int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                      const char* placeholder);
    void KeyboardMarkOpening();
    void KeyboardShow();
    void KeyboardHide();
    void KeyboardSetText(const char* text);
    const char* KeyboardGetText();
    bool KeyboardIsActive();
    bool KeyboardIsDone();
    bool KeyboardWasCanceled();
    void KeyboardSetInputHidden(bool hidden);

    // ---- Displays ----

    // The shell has a connection for the screen.
    bool IsDisplayAvailable(UIScreen* screen);

    // ---- Full-screen movie ----

    // A movie over the game view: the path or URL, the background colour (RGBA,
    // 0-1), the control and the scaling mode; and whether one plays.
    void PlayFullScreenMovieInShell(const char* path, const float colour[4], int32_t controlMode, int32_t scalingMode);
    bool IsFullScreenMoviePlaying();

    // ---- Ads ----

    // Release of the shell's ad objects that managed ad objects held.
    void DestroyAdBanner(void* banner);
    void DestroyInterstitialAd(void* ad);
}
