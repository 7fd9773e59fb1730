#pragma once

// The internal calls of RovedEngine.Screen and RovedEngine.Cursor: the screen's size,
// density, resolution and fullscreen requests, and the cursor's lock state.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine
{
namespace ScreenCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<
    "RovedEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)",
    void(int32_t, int32_t, bool, int32_t)>
    SetResolution;
inline constexpr InternalCall<"RovedEngine.Screen::get_width()", int32_t()> get_width;
inline constexpr InternalCall<"RovedEngine.Screen::get_height()", int32_t()> get_height;
inline constexpr InternalCall<"RovedEngine.Screen::get_dpi()", float()> get_dpi;
inline constexpr InternalCall<"RovedEngine.Screen::set_fullScreen(System.Boolean)", void(bool)> set_fullScreen;
} // namespace ScreenCalls

// The screen's size in pixels and density, and requests for its resolution and
// full-screen state.
struct Screen : System::Object
{
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
    {
        ScreenCalls::SetResolution(width, height, fullscreen, preferredRefreshRate);
    }
    static void SetResolution(int32_t width, int32_t height, bool fullscreen)
    {
        SetResolution(width, height, fullscreen, 0);
    }
    static int32_t get_width() { return ScreenCalls::get_width(); }
    static int32_t get_height() { return ScreenCalls::get_height(); }
    static float get_dpi() { return ScreenCalls::get_dpi(); }
    static void set_fullScreen(bool value) { ScreenCalls::set_fullScreen(value); }

    static void Describe(ri2var::ClassBuilder<Screen>& c);
};

namespace CursorCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Cursor::get_lockState()", int32_t()> get_lockState;
}
} // namespace RovedEngine
