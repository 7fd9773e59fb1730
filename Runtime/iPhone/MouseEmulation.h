#pragma once

#include <cstdint>

// Scripts and GUI code written for a mouse keep working on a touch screen: once
// per frame, after the touch step, the fingers down become mouse buttons (one
// finger button 0, two fingers button 1, three button 2), their average position
// the mouse position, and the GUI event queue gets the matching move, drag, down
// and up events. Main thread only.
void UpdateMouseEmulation(int32_t displayIndex);

struct GUIEventRecord;
// A pointer event of the display at the input manager's pointer (y from the top
// of the screen) and delta, pressure 1, and the largest tap count of the fingers
// down (at least 1).
void FillMouseEvent(int32_t displayIndex, GUIEventRecord& event);
// A press or a release of the button; a release is followed by a second release
// far off-screen, so that nothing stays under a lifted finger.
void SendMouseButtonEvent(int32_t displayIndex, int32_t button, bool pressed);
// A move (a drag when a button stays held) when the pointer or scroll moved, then
// a press or release for buttons 0 and 1 whose held state changed since the last
// call. Button 2 drives only its key; it queues no event.
void SendMouseMoveAndButtonEvents(int32_t displayIndex, bool button0, bool button1, bool button2);

// Back to no buttons and the origin (tests).
void ResetMouseEmulation();
