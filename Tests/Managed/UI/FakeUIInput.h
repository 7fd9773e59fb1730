#pragma once

// The input the UI tests drive frame by frame: the touches of the frame as the
// platform layer would hand them over, and a one-button mouse with navigation
// axes, put in place of the engine's input calls while installed.

#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Input/Input.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/PlatformServices/PlatformServices.h"

#include <vector>

namespace UITests
{
// Hands the frame's touches to the input module as the platform layer does; they
// stay until the next Set, and the list is emptied when the fake goes.
class FakeTouches
{
public:
    FakeTouches() = default;
    FakeTouches(const FakeTouches&) = delete;
    FakeTouches& operator=(const FakeTouches&) = delete;
    ~FakeTouches() { SetFrameTouches(nullptr, 0); }

    void Set(const std::vector<RovedEngine::Touch>& touches) { Set(touches.data(), touches.size()); }
    void Set(const RovedEngine::Touch* touches, size_t count)
    {
        static_assert(sizeof(RovedEngine::Touch) == sizeof(FrameTouchRecord));
        SetFrameTouches(reinterpret_cast<const FrameTouchRecord*>(touches), int32_t(count));
    }
};

struct FakeMouse
{
    bool present = false;
    RovedEngine::Vector3 position{0, 0, 0};
    bool down = false; // went down this frame
    bool up = false;   // went up this frame
    bool held = false;
    float horizontal = 0;
    bool horizontalDown = false;
    bool touchSupported = true;
    bool cursorLocked = false;
};

// The mouse the installed calls answer from.
FakeMouse& Mouse();
// Puts the fake mouse, axes and touch support in place of the engine's; Remove
// leaves the calls unresolved again, so the next call finds the engine's own.
void InstallFakeMouse();
// A device without touch support (until RemoveFakeMouse).
void FakeNoTouchSupport();
void RemoveFakeMouse();
} // namespace UITests
