#pragma once

#include <cstdint>

enum UIPressPhase : int32_t
{
    UIPressPhaseBegan = 0,
    UIPressPhaseChanged = 1,
    UIPressPhaseStationary = 2,
    UIPressPhaseEnded = 3,
    UIPressPhaseCancelled = 4,
};

// A key of an external keyboard: its USB HID usage (page 7), the same on every
// layout (the key in the place of the US "A" is 4 whatever it types).
struct UIKey
{
    int32_t keyCode = 0;
};

// A key going down or coming up.
struct UIPress
{
    UIPressPhase phase = UIPressPhaseBegan;
    UIKey key;
    double timestamp = 0;
};
