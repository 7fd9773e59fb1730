#pragma once

// The static input tests shared by the UI manager, the skip decision of the
// configuration and the screens: which clicks, keys and wheel turns count, and
// whether the device has a mouse and a keyboard at all.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace Zurad
{
struct UiInputHelper : System::Object
{
    static constexpr const char kWheelAxis[] = "Mouse ScrollWheel";
    static constexpr int32_t kReturnKey = 13;
    static constexpr int32_t kEscapeKey = 27;
    static constexpr int32_t kSpaceKey = 32;
    static constexpr int32_t kRightControlKey = 305;
    static constexpr int32_t kLeftControlKey = 306;

    static inline float s_WheelThreshold = 0.1f;

    static bool IsRightClick();
    static bool IsSkipKeyHeld();
    static bool IsWheelUp();
    static bool IsWheelDown();
    static bool IsEnterKeyDown();
    static bool IsSpaceKeyDown();
    // The desktop players and the editor, and a touch device with a mouse and a
    // keyboard beside its screen (the player's window): there the right button
    // is the mouse's own, where a touch screen makes it of a second finger.
    static bool HasMouseAndKeyboard();
    static void Describe(ri2var::ClassBuilder<UiInputHelper>& c);
};
} // namespace Zurad
