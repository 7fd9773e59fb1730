#pragma once

#include <cstdarg>
#include <cstdint>

// The boundary between the app shell and the engine. The shell calls these to
// bring the engine up, run frames, pause, resume and quit; the engine calls the
// shell back through ShellEntryPoints.h. All on the main thread.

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
// The player setting "iosShowActivityIndicatorOnLoading" (-1, no indicator, when
// no settings exist).
int32_t GetActivityIndicatorStyleSetting();
// The anti-aliasing of the current quality level, 0-4 (0 without quality
// settings); whether the active colour space is linear.
int32_t GetQualityAntiAliasing();
bool IsLinearColorSpace();
// Before the interface turns: the graphics device finishes its work (OpenGL ES
// finishes, a threaded device waits for its worker).
void FinishRenderingForReorientation();
// The engine renders its cameras into the main display only: true for index 0.
bool ShouldRenderDisplay(int32_t displayIndex);
// The console output hook of the shell (Classes/Shell/): the engine's console text
// goes through it as well as to standard output; null removes it.
void InstallLogOutputHook(bool (*hook)(int level, const char* format, va_list args));

// How the managed runtime is started; tests replace it to see a failed start.
using ScriptingRuntimeStarter = bool (*)(const char* configDirectory, const char* dataDirectory, int argc,
                                         const char* const* argv);
void SetScriptingRuntimeStarter(ScriptingRuntimeStarter starter);
// What the Metal device asks of the shell (its main display's surface, queue,
// buffers, frame start and end, present) becomes the shell's entry points;
// done when the engine makes the Metal device.
void InstallMetalShellFunctions();

// Flushes the console and ends the process at once with the status.
[[noreturn]] void ExitProcess(int status);
