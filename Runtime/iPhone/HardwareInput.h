#pragma once

#include <cstdint>

// An external keyboard and mouse, as the device has them beside its touch
// screen. The mouse's primary button is a finger (the touch layer's, and so
// mouse button 0 by the mouse emulation); its secondary and middle buttons are
// mouse buttons 1 and 2; its wheel is the frame's scroll delta (the "Mouse
// ScrollWheel" axis); the keyboard's keys are the engine's key codes. Main
// thread only; nothing is allocated per key or per frame.

// A key, by its USB HID usage (page 7), went down or came up. Keys without an
// engine key code are ignored.
void HandleHardwareKey(int32_t hidUsage, bool down);
// The mouse's other buttons held now (UIEventButtonMask bits) and the wheel's
// turn in steps since the last report (towards the top and the right positive).
void HandleHardwarePointer(uint32_t buttonMask, float scrollX, float scrollY);
// The frame's input step, after the touches (whose mouse emulation stills the
// wheel): the wheel's turn since the last frame becomes the frame's scroll delta.
void UpdateHardwareInputForFrame();
// No buttons held and no turn pending (engine start, tests).
void ResetHardwareInput();

// The engine key code of a USB HID usage; 0 (no key) for usages without one.
int32_t KeyCodeForHIDUsage(int32_t hidUsage);
