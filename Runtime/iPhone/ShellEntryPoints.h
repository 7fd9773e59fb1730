#pragma once

#include <cstdint>

class EAGLContext;
class NSBundle;
class UIScreen;
namespace metal
{
class CommandQueue;
class Device;
} // namespace metal
class UIViewController;
struct RenderSurfaceBase;

// The frame's statistics the graphics device hands the shell with each present:
// 24 integers, as the device counted them. The shell does not read them; it
// forwards them with the present request.
struct RovedFrameStats
{
    uint64_t drawCalls;
    uint64_t triangles;
    uint64_t vertices;
    uint64_t indices;
    uint64_t instances;
    uint64_t batches;
    uint64_t batchedDrawCalls;
    uint64_t batchedPrimitives;
    uint64_t batchedVertices;
    int32_t setPassCalls;
    int32_t renderTargetChanges;
    uint64_t dynamicBatchingTicks;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t antialiasing;
    uint64_t screenMemoryEstimate;
    int32_t uploadCount[2];
    int32_t uploadBytes[2];
    int32_t furtherCounters[4];
};

// What the engine calls in the app shell: plain functions with C linkage that
// the shell defines (Classes/Shell/). Strings cross as NUL-terminated UTF-8; a string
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
    // The graphics device is about to be made or destroyed: the displays free
    // the Metal buffers whoever made them (the shell itself before a device
    // exists, then the device: a client's handles name records behind it).
    void FreeDisplayDeviceBuffers();
    // The graphics device now exists: the displays' Metal buffers are made again,
    // by it, over the same textures.
    void RemakeDisplayDeviceBuffers();
    // Stops the process at once with a trap instruction (the end of the engine's
    // native unhandled-exception path). What was written is flushed first.
    [[noreturn]] void TrapProcess();

    // ---- Rendering (the graphics device's thread) ----

    // The rendering API the shell chose at launch (2 OpenGL ES 2, 3 OpenGL ES 3,
    // 4 Metal; 0 before the choice, when none could be created, and without a
    // shell). Any thread once chosen.
    int32_t RovedSelectedRenderingAPI();

    // The device presents its frame: the shell shows it on every display unless
    // it suppresses the present (the extra frames after start-up and a surface
    // rebuild) or the app is inactive.
    void NotifyPresent(const RovedFrameStats* stats);
    // The main display's surface and its context come up.
    void InitMainDisplayRendering();
    // The engine's handles of the main display's colour and depth buffers (null
    // before its surface exists).
    RenderSurfaceBase* GetMainDisplayColorBuffer();
    RenderSurfaceBase* GetMainDisplayDepthBuffer();
    // The frame start and end of every display with a surface.
    void StartDisplaysFrameRendering();
    void EndDisplaysFrameRendering();
    // The app's Metal device, made when Metal was selected (null otherwise), and
    // the command queue of the main display's Metal surface (null before it exists).
    metal::Device* MetalDevice();
    metal::CommandQueue* GetMainMetalCommandQueue();
    // The Metal framework's bundle the device came from (null without Metal, and
    // for the host's stand-in, which has none).
    NSBundle* MetalBundle();
    // The main display's engine buffers become the real device's render target.
    void BindMainDisplayRenderTarget();
    // The OpenGL ES context current on the calling thread, and making one current.
    EAGLContext* GetCurrentContext();
    void SetCurrentContext(EAGLContext* context);
    // The OpenGL ES device's context queries and hand-over (the device's thread,
    // or the thread taking the device over): the context is always valid and
    // never reported lost here (the out flag false, the answer true); making the
    // main display's context current answers true.
    bool GLESContextIsValid();
    bool GLESContextHandleInvalid(bool* needsReset);
    bool GLESContextMakeCurrent();
    void GLESContextClearCurrent();

    // ---- Views and orientation ----

    // The application delegate's root view controller (null before the interface
    // exists, and in a process without the shell).
    UIViewController* GetRootViewController();
    // The interface orientation (1-4) the game view's content is drawn in; 1
    // (portrait) before the view exists.
    int32_t GetContentOrientation();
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
    // The size the screen's surface renders at (made on the first request; 0 x 0
    // for a screen without a connection).
    void GetDisplayRenderingSize(UIScreen* screen, int32_t* width, int32_t* height);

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
