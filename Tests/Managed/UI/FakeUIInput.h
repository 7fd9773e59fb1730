#pragma once

// The input the UI tests drive frame by frame: the touches of the frame as the
// shell's touch table would hold them, and a one-button mouse with navigation
// axes, put in place of the engine's input calls while installed.

#include "Managed/Engine/Input.h"
#include "Managed/Engine/Screen.h"
#include "Runtime/PlatformServices/PlatformServices.h"

#include <cstring>
#include <vector>

namespace UITests
{
class FakeTouches : public IPlatformServices
{
public:
    std::vector<RovedEngine::Touch> touches;
    int32_t GetTouchCount() override { return int32_t(touches.size()); }
    bool GetTouchRecord(int32_t index, PlatformTouchRecord& record) override
    {
        if (index < 0 || index >= GetTouchCount())
            return false;
        std::memcpy(&record, &touches[size_t(index)], sizeof record);
        return true;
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
