#pragma once

#include <cstdint>
#include <vector>

class GCController;

// The elements of a plugged-in pad as the window system names them.
enum class GamePadButton
{
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Start,
};
enum class GamePadAxis
{
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
};

// What the window system reads of a pad now, by the pad's own number. Sticks
// run from -32768 to 32767 with y growing downwards, triggers from 0 (released)
// to 32767.
class GamePadState
{
public:
    virtual ~GamePadState() = default;
    virtual int16_t Axis(int32_t pad, GamePadAxis axis) const = 0;
    virtual bool Button(int32_t pad, GamePadButton button) const = 0;
};

// The window system's pads as the game-controller kit's controllers: a pad
// plugged in is a controller connected (after those before it), one pulled
// out is disconnected, and each frame's Update copies every pad's state into
// its controller's extended gamepad (y up, values 0-1 or -1-1). The pad's
// start button is the controller's pause button: each press runs its pause
// handler once.
class GameInputBridge
{
public:
    GameInputBridge() = default;
    // The controllers of pads still plugged in are disconnected.
    ~GameInputBridge();
    GameInputBridge(const GameInputBridge&) = delete;
    GameInputBridge& operator=(const GameInputBridge&) = delete;

    void PadAdded(int32_t pad);
    void PadRemoved(int32_t pad);
    void Update(const GamePadState& state);
    // The controller of a pad plugged in, or null.
    GCController* ControllerOf(int32_t pad) const;

private:
    struct Pad
    {
        int32_t id;
        GCController* controller;
        bool startHeld;
    };
    std::vector<Pad> m_Pads;
};
