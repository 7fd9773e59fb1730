#pragma once

#include <cstdint>

// Scripts and GUI code written for a mouse keep working on a touch screen: once
// per frame, after the touch step, the fingers down become mouse buttons (one
// finger button 0, two fingers button 1, three button 2), their average position
// the mouse position, and the GUI event queue gets the matching move, drag, down
// and up events. Main thread only.
void UpdateMouseEmulation(int32_t displayIndex);

// Back to no buttons and the origin (tests).
void ResetMouseEmulation();
