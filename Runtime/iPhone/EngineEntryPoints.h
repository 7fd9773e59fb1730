#pragma once

#include <cstdint>

class UIScreen;
// The boundary between the app shell and the engine. The shell calls these to
// bring the engine up, run frames, pause, resume and quit; the engine calls the
// shell back through the functions the shell installs. All on the main thread.

// What the engine calls in the shell.
struct ShellCallbacks
{
    // The graphics device exists; the shell prepares its rendering surfaces.
    void (*notifyGfxInited)() = nullptr;
    // The engine has quit after a script asked it to: the shell runs its quit
    // handler or exits with status 0.
    void (*notifyShellQuit)() = nullptr;
    // The engine is about to quit: the shell's own worker threads (its plug-ins'
    // loads) stop, since what they release goes through the engine's allocators,
    // which the quit takes down.
    void (*stopShellWorkers)() = nullptr;

    // The on-screen keyboard (absent entries: no keyboard). Open takes the type
    // index 0-7, autocorrection, multiline, secure, alert, text and placeholder.
    void (*keyboardOpen)(int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                         const char* placeholder) = nullptr;
    void (*keyboardMarkOpening)() = nullptr;
    void (*keyboardShow)() = nullptr;
    void (*keyboardHide)() = nullptr;
    void (*keyboardSetText)(const char* text) = nullptr;
    // The text, valid until the next keyboard call.
    const char* (*keyboardGetText)() = nullptr;
    bool (*keyboardIsActive)() = nullptr;
    bool (*keyboardIsDone)() = nullptr;
    bool (*keyboardWasCanceled)() = nullptr;
    void (*keyboardSetInputHidden)(bool hidden) = nullptr;

    // The shell has a connection for the screen (absent: no screen is listed).
    bool (*isDisplayAvailable)(UIScreen* screen) = nullptr;

    // A full-screen movie over the game view: the path or URL, the background
    // colour (RGBA, 0-1), the control and the scaling mode; and whether one plays.
    void (*playFullScreenMovie)(const char* path, const float colour[4], int32_t controlMode,
                                int32_t scalingMode) = nullptr;
    bool (*isFullScreenMoviePlaying)() = nullptr;

    // Release of the shell's ad objects that managed ad objects held.
    void (*destroyAdBanner)(void* banner) = nullptr;
    void (*destroyInterstitialAd)(void* ad) = nullptr;
};
const ShellCallbacks& GetShellCallbacks();
void SetShellCallbacks(const ShellCallbacks& callbacks);

// Runtime, command line and the platform layer's parts of the engine (its screen
// manager, player preferences and frame pumps). Once, before anything else.
void InitEngineRuntime(int argc, const char* const* argv);
// The managed runtime, then the engine without graphics from the bundle's "Data"
// folder. A failure prints its line and ends the process with status 1.
void InitEngineWithoutGraphics(const char* bundlePath);
// The graphics device, then the engine's graphics; failures end the process with
// status 1.
void InitEngineGraphics();
// The first scene; false when its level file gave it nothing to load.
bool LoadFirstLevel();
// One player-loop frame, then the quit a script may have asked for.
void RunEngineFrame();
// Cleans the engine up and shuts the runtime down; a second call does nothing.
void QuitEngine();
bool IsEngineQuit();

// "OnApplicationFocus" to the scripts (once the global managers exist).
void SetApplicationFocus(bool focus);
// Pauses (pause state 2) or resumes the player, sending "OnApplicationPause"
// unless a deferral is pending, and saves the player preferences.
void SetPlayerPaused(bool paused);
bool IsPlayerPaused();

// While the player runs: the sensors and the touches of this frame.
void UpdateInputForFrame();
// Shows the on-screen keyboard a script asked for since the last repaint.
void ShowPendingKeyboard();
// A script opened the keyboard: it is marked opening now and shown at the next
// repaint.
void RequestKeyboardShow();
// The engine's target frame rate for the display link: 30 for 0 or less, at
// most 60.
int32_t GetTargetFrameRateForDisplayLink();
int32_t DisplayLinkFramesPerSecond(int32_t targetFrameRate);
// The player setting "iosAppInBackgroundBehavior" (0 when no settings exist).
int32_t GetAppInBackgroundBehavior();
// The player setting "disableDepthAndStencilBuffers": the display surfaces are
// built without a depth and stencil buffer (0 when no settings exist).
int32_t GetDisableDepthAndStencilSetting();

// How the managed runtime is started; tests replace it to see a failed start.
using ScriptingRuntimeStarter = bool (*)(const char* configDirectory, const char* dataDirectory, int argc,
                                         const char* const* argv);
void SetScriptingRuntimeStarter(ScriptingRuntimeStarter starter);

// Flushes the console and ends the process at once with the status.
[[noreturn]] void ExitProcess(int status);
