/*
 * Answers yes-or-no questions about the current frame's input by polling the engine. The click and
 * key tests first ask whether the device has a mouse and keyboard, while the wheel tests read the
 * scroll axis directly.
 */
#include "Game/ADV/Data/UiInputHelper.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Input.h"

using namespace ri2var;

namespace Zurad
{
bool UiInputHelper::HasMouseAndKeyboard()
{
    // Desktop and editor pass without asking for a mouse; elsewhere a present mouse vouches for
    // the keyboard too, which is not tested separately.
    return ToolKit::IsDesktopPlatformOrEditor() || RovedEngine::Input::get_mousePresent();
}

bool UiInputHelper::IsRightClick()
{
    return HasMouseAndKeyboard() && RovedEngine::Input::GetMouseButtonDown(1);
}

bool UiInputHelper::IsSkipKeyHeld()
{
    return HasMouseAndKeyboard() &&
           (RovedEngine::Input::GetKey(kLeftControlKey) || RovedEngine::Input::GetKey(kRightControlKey));
}

bool UiInputHelper::IsWheelUp()
{
    // The threshold itself counts: 0.1 is up, -0.1 is down, 0.05 is neither. It must stay above
    // zero, or a resting wheel would pass both tests.
    return RovedEngine::Input::GetAxis(Key<kWheelAxis>()) >= s_WheelThreshold;
}

bool UiInputHelper::IsWheelDown()
{
    return RovedEngine::Input::GetAxis(Key<kWheelAxis>()) <= -s_WheelThreshold;
}

bool UiInputHelper::IsEnterKeyDown()
{
    return HasMouseAndKeyboard() && RovedEngine::Input::GetKeyDown(kReturnKey);
}

bool UiInputHelper::IsSpaceKeyDown()
{
    return HasMouseAndKeyboard() && RovedEngine::Input::GetKeyDown(kSpaceKey);
}

void UiInputHelper::Describe(ClassBuilder<UiInputHelper>& c)
{
    using Self = UiInputHelper;
    c.Name("Zurad", "UiInputHelper")
        .RI2VAR_METHOD(IsRightClick)
        .RI2VAR_METHOD(IsSkipKeyHeld)
        .RI2VAR_METHOD(IsWheelUp)
        .RI2VAR_METHOD(IsWheelDown)
        .RI2VAR_METHOD(IsEnterKeyDown)
        .RI2VAR_METHOD(IsSpaceKeyDown)
        .RI2VAR_METHOD(HasMouseAndKeyboard);
}
} // namespace Zurad
