/*
 * Answers the engine's mouse, axis and cursor queries from one shared FakeMouse record. Installing
 * resets the record and points the cells of the engine calls at small functions here; scrolling
 * aside, these read the record anew on each call, so a test changes the input by writing to
 * Mouse() between frames. Removing sets the cells back to null.
 */
#include "Tests/Managed/UI/FakeUIInput.h"

#include "External/ManagedRuntime/Runtime.h"

#include <string_view>

namespace UITests
{
namespace
{
bool MousePresent()
{
    return Mouse().present;
}
bool MouseDown(int32_t button)
{
    // Only button 0 exists; a query for button 1 or 2 is false whatever the record holds.
    return button == 0 && Mouse().down;
}
bool MouseUp(int32_t button)
{
    return button == 0 && Mouse().up;
}
bool MouseHeld(int32_t button)
{
    return button == 0 && Mouse().held;
}
void MousePosition(RovedEngine::Vector3* position)
{
    *position = Mouse().position;
}
void NoScroll(RovedEngine::Vector2* delta)
{
    *delta = RovedEngine::Vector2{0, 0};
}
// Compared in place: the modules ask every frame, and a frame of the tests may
// be counted for heap blocks.
bool IsHorizontal(const System::String* name)
{
    // A null name matches nothing, and the comparison is exact, so another axis or button name
    // reads as idle.
    return name != nullptr && std::u16string_view(name->Chars(), size_t(name->get_Length())) == u"Horizontal";
}
float AxisRaw(System::String* name)
{
    return IsHorizontal(name) ? Mouse().horizontal : 0.0f;
}
bool ButtonDown(System::String* name)
{
    return IsHorizontal(name) && Mouse().horizontalDown;
}
bool TouchSupported()
{
    return Mouse().touchSupported;
}
int32_t CursorLockState()
{
    return Mouse().cursorLocked ? 1 : 0;
}
} // namespace

FakeMouse& Mouse()
{
    // Built on first use and kept for the whole run, so its state outlasts a test unless it is
    // reset.
    static FakeMouse mouse;
    return mouse;
}

void InstallFakeMouse()
{
    namespace Calls = RovedEngine::InputCalls;
    Mouse() = FakeMouse{};
    Calls::get_mousePresent.cell = &MousePresent;
    Calls::GetMouseButtonDown.cell = &MouseDown;
    Calls::GetMouseButtonUp.cell = &MouseUp;
    Calls::GetMouseButton.cell = &MouseHeld;
    Calls::INTERNAL_get_mousePosition.cell = &MousePosition;
    Calls::INTERNAL_get_mouseScrollDelta.cell = &NoScroll;
    Calls::GetAxisRaw.cell = &AxisRaw;
    Calls::GetButtonDown.cell = &ButtonDown;
    RovedEngine::CursorCalls::get_lockState.cell = &CursorLockState;
}

// Call it after InstallFakeMouse, whose reset would turn the flag back to true.
void FakeNoTouchSupport()
{
    Mouse().touchSupported = false;
    RovedEngine::InputCalls::get_touchSupported.cell = &TouchSupported;
}

void RemoveFakeMouse()
{
    namespace Calls = RovedEngine::InputCalls;
    Calls::get_mousePresent.cell = nullptr;
    Calls::GetMouseButtonDown.cell = nullptr;
    Calls::GetMouseButtonUp.cell = nullptr;
    Calls::GetMouseButton.cell = nullptr;
    Calls::INTERNAL_get_mousePosition.cell = nullptr;
    Calls::INTERNAL_get_mouseScrollDelta.cell = nullptr;
    Calls::GetAxisRaw.cell = nullptr;
    Calls::GetButtonDown.cell = nullptr;
    Calls::get_touchSupported.cell = nullptr;
    RovedEngine::CursorCalls::get_lockState.cell = nullptr;
}
} // namespace UITests
