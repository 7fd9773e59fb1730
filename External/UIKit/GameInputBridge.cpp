/*
 * Mirrors the window system's pads as connected controllers, in a list that pairs each pad number
 * with its controller. PadAdded and PadRemoved keep the list in step with the plugs, and Update,
 * called once a frame, walks it and overwrites the values of every extended gamepad. The only
 * state carried between frames is whether start was held.
 */
#include "External/UIKit/GameInputBridge.h"

#include "External/GameController/GCController.h"

#include <algorithm>

namespace
{
float Stick(int16_t value)
{
    // The negative end reaches one step further than the divisor: -32768 / 32767 is about
    // -1.00003, which the clamp brings back to -1.
    return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
}

float Trigger(int16_t value)
{
    return std::clamp(float(value) / 32767.0f, 0.0f, 1.0f);
}

float Pressed(bool down)
{
    return down ? 1.0f : 0.0f;
}
} // namespace

GameInputBridge::~GameInputBridge()
{
    for (const Pad& pad : m_Pads)
        GCController::Disconnect(*pad.controller);
}

void GameInputBridge::PadAdded(int32_t pad)
{
    // A pad announced twice keeps its first controller.
    if (ControllerOf(pad) != nullptr)
        return;
    // A window system's pad has sticks and triggers: the extended profile.
    GCController& controller = GCController::Connect();
    controller.gamepad.reset();
    // Update dereferences this profile without a check, so it must exist before the pad enters the
    // list.
    controller.extendedGamepad.emplace();
    m_Pads.push_back(Pad{pad, &controller, false});
}

void GameInputBridge::PadRemoved(int32_t pad)
{
    const auto found = std::find_if(m_Pads.begin(), m_Pads.end(), [&](const Pad& p) { return p.id == pad; });
    if (found == m_Pads.end())
        return;
    GCController::Disconnect(*found->controller);
    m_Pads.erase(found);
}

GCController* GameInputBridge::ControllerOf(int32_t pad) const
{
    const auto found = std::find_if(m_Pads.begin(), m_Pads.end(), [&](const Pad& p) { return p.id == pad; });
    return found != m_Pads.end() ? found->controller : nullptr;
}

void GameInputBridge::Update(const GamePadState& state)
{
    for (Pad& pad : m_Pads)
    {
        GCExtendedGamepad& g = *pad.controller->extendedGamepad;
        auto button = [&](GamePadButton b) { return Pressed(state.Button(pad.id, b)); };
        g.leftThumbstick.xAxis = Stick(state.Axis(pad.id, GamePadAxis::LeftX));
        // The pad's y grows downwards and the controller's upwards: a stick pushed fully down
        // reads 32767 and becomes -1.
        g.leftThumbstick.yAxis = -Stick(state.Axis(pad.id, GamePadAxis::LeftY));
        g.rightThumbstick.xAxis = Stick(state.Axis(pad.id, GamePadAxis::RightX));
        g.rightThumbstick.yAxis = -Stick(state.Axis(pad.id, GamePadAxis::RightY));
        g.leftTrigger.value = Trigger(state.Axis(pad.id, GamePadAxis::LeftTrigger));
        g.rightTrigger.value = Trigger(state.Axis(pad.id, GamePadAxis::RightTrigger));
        g.dpad.up.value = button(GamePadButton::DpadUp);
        g.dpad.down.value = button(GamePadButton::DpadDown);
        g.dpad.left.value = button(GamePadButton::DpadLeft);
        g.dpad.right.value = button(GamePadButton::DpadRight);
        // Opposite directions held together cancel out to 0.
        g.dpad.xAxis = g.dpad.right.value - g.dpad.left.value;
        g.dpad.yAxis = g.dpad.up.value - g.dpad.down.value;
        g.buttonA.value = button(GamePadButton::A);
        g.buttonB.value = button(GamePadButton::B);
        g.buttonX.value = button(GamePadButton::X);
        g.buttonY.value = button(GamePadButton::Y);
        g.leftShoulder.value = button(GamePadButton::LeftShoulder);
        g.rightShoulder.value = button(GamePadButton::RightShoulder);
        const bool start = state.Button(pad.id, GamePadButton::Start);
        // Only the change from released to held counts, so a button held for ten frames pauses
        // once.
        if (start && !pad.startHeld)
            pad.controller->PressPause();
        pad.startHeld = start;
    }
}
