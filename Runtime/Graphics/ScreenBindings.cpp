// Internal calls of RovedEngine.Screen and RovedEngine.Cursor: thin forwards to the
// screen manager. Outside the screen manager's lifetime they answer zero and
// change nothing.

#include "Managed/Engine/Graphics/Screen.h"
#include "Runtime/Graphics/GraphicsBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
void Screen_SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->RequestResolution(width, height, fullscreen, preferredRefreshRate);
}

int32_t Screen_get_width()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_get_dpi()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Requests a switch only when the value differs from what is already wished for:
// the pending request, or else the current state.
void Screen_set_fullScreen(bool value)
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    const int32_t pending = screen->GetRequestedFullscreen();
    const bool wished = pending != ScreenManager::kNoRequest ? pending == 1 : screen->IsFullscreen();
    if (value != wished)
        screen->SetRequestedFullscreen(value ? 1 : 0);
}

int32_t Cursor_get_lockState()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetCursorLockState() : 0;
}
} // namespace

void RegisterScreenInternalCalls()
{
    RegisterInternalCall(RovedEngine::ScreenCalls::SetResolution, &Screen_SetResolution);
    RegisterInternalCall(RovedEngine::ScreenCalls::get_width, &Screen_get_width);
    RegisterInternalCall(RovedEngine::ScreenCalls::get_height, &Screen_get_height);
    RegisterInternalCall(RovedEngine::ScreenCalls::get_dpi, &Screen_get_dpi);
    RegisterInternalCall(RovedEngine::ScreenCalls::set_fullScreen, &Screen_set_fullScreen);
    RegisterInternalCall(RovedEngine::CursorCalls::get_lockState, &Cursor_get_lockState);
}
