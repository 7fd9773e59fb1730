#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Runtime/iPhone/iPhonePlatformServices.h"

#include <cstdio>

// The shell's answers in a process that has no shell: the engine's tools and
// its own tests. Each is weak, so that the shell's definition replaces it in
// the player. What would show something records the request instead, as the
// other platform requests without a device do.

#define ROVED_ABSENT_SHELL extern "C" __attribute__((weak))

ROVED_ABSENT_SHELL void NotifyGfxInited() {}
ROVED_ABSENT_SHELL void NotifyShellQuit() {}
ROVED_ABSENT_SHELL void StopShellWorkers() {}
ROVED_ABSENT_SHELL void FreeDisplayDeviceBuffers() {}
ROVED_ABSENT_SHELL void RemakeDisplayDeviceBuffers() {}
// A trap needs no shell: a process without one stops the same way.
ROVED_ABSENT_SHELL void TrapProcess()
{
    std::fflush(nullptr);
    __builtin_trap();
}

// No shell, no display: nothing is shown and there is no context.
ROVED_ABSENT_SHELL int32_t RovedSelectedRenderingAPI()
{
    return 0;
}
ROVED_ABSENT_SHELL void NotifyPresent(const RovedFrameStats*) {}
ROVED_ABSENT_SHELL void InitMainDisplayRendering() {}
ROVED_ABSENT_SHELL RenderSurfaceBase* GetMainDisplayColorBuffer()
{
    return nullptr;
}
ROVED_ABSENT_SHELL RenderSurfaceBase* GetMainDisplayDepthBuffer()
{
    return nullptr;
}
ROVED_ABSENT_SHELL void StartDisplaysFrameRendering() {}
ROVED_ABSENT_SHELL void EndDisplaysFrameRendering() {}
ROVED_ABSENT_SHELL metal::Device* MetalDevice()
{
    return nullptr;
}
ROVED_ABSENT_SHELL metal::CommandQueue* GetMainMetalCommandQueue()
{
    return nullptr;
}
ROVED_ABSENT_SHELL NSBundle* MetalBundle()
{
    return nullptr;
}
ROVED_ABSENT_SHELL void BindMainDisplayRenderTarget() {}
ROVED_ABSENT_SHELL EAGLContext* GetCurrentContext()
{
    return nullptr;
}
ROVED_ABSENT_SHELL void SetCurrentContext(EAGLContext*) {}
// Without a shell the caller owns its contexts: nothing is made current or left.
ROVED_ABSENT_SHELL bool GLESContextIsValid()
{
    return true;
}
ROVED_ABSENT_SHELL bool GLESContextHandleInvalid(bool* needsReset)
{
    *needsReset = false;
    return true;
}
ROVED_ABSENT_SHELL bool GLESContextMakeCurrent()
{
    return true;
}
ROVED_ABSENT_SHELL void GLESContextClearCurrent() {}

ROVED_ABSENT_SHELL UIViewController* GetRootViewController()
{
    return nullptr;
}
ROVED_ABSENT_SHELL int32_t GetContentOrientation()
{
    return 1;
}
ROVED_ABSENT_SHELL void AttemptRotationToDeviceOrientation() {}

ROVED_ABSENT_SHELL void StartActivityIndicator()
{
    RecordPlatformRequest("StartActivityIndicator");
}
ROVED_ABSENT_SHELL void StopActivityIndicator()
{
    RecordPlatformRequest("StopActivityIndicator");
}

ROVED_ABSENT_SHELL void KeyboardOpen(int32_t, bool, bool, bool, bool, const char*, const char*) {}
ROVED_ABSENT_SHELL void KeyboardMarkOpening() {}
ROVED_ABSENT_SHELL void KeyboardShow() {}
ROVED_ABSENT_SHELL void KeyboardHide() {}
ROVED_ABSENT_SHELL void KeyboardSetText(const char*) {}
ROVED_ABSENT_SHELL const char* KeyboardGetText()
{
    return "";
}
ROVED_ABSENT_SHELL bool KeyboardIsActive()
{
    return false;
}
ROVED_ABSENT_SHELL bool KeyboardIsDone()
{
    return false;
}
ROVED_ABSENT_SHELL bool KeyboardWasCanceled()
{
    return false;
}
ROVED_ABSENT_SHELL void KeyboardSetInputHidden(bool) {}

ROVED_ABSENT_SHELL bool IsDisplayAvailable(UIScreen*)
{
    return false;
}
ROVED_ABSENT_SHELL void GetDisplayRenderingSize(UIScreen*, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
}

ROVED_ABSENT_SHELL void PlayFullScreenMovieInShell(const char*, const float*, int32_t, int32_t) {}
ROVED_ABSENT_SHELL bool IsFullScreenMoviePlaying()
{
    return false;
}

ROVED_ABSENT_SHELL void DestroyAdBanner(void*) {}
ROVED_ABSENT_SHELL void DestroyInterstitialAd(void*) {}
