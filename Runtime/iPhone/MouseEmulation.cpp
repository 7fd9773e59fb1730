/*
 * Drives the input manager's mouse from the reported touches and then queues GUI pointer events
 * from the result. The frame step sets button keys first, then pointer position, delta and scroll,
 * and only then sends events, since these read the pointer back from the input manager. A single
 * static state carries the finger count, held buttons and last position from one frame to the
 * next, which is what lets presses, releases, drags and deltas be found.
 */
#include "Runtime/iPhone/MouseEmulation.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/iPhone/TouchInput.h"

#include <algorithm>
#include <limits>

namespace
{
struct MouseEmulationState
{
    int32_t previousActiveCount = 0;
    bool buttonHeldLastFrame[2] = {false, false};
    Vector2f lastPosition{0.0f, 0.0f};
};

MouseEmulationState& Emulation()
{
    static MouseEmulationState state;
    return state;
}

// Gives 0 when no finger is down; FillMouseEvent raises that to 1.
int32_t LargestTapCountOfActiveTouches()
{
    int32_t largest = 0;
    const int32_t active = CountActiveDirectTouches();
    ReportedTouch touch;
    for (int32_t i = 0; i < active; ++i)
        if (GetReportedTouch(uint32_t(i), touch))
            largest = std::max(largest, touch.tapCount);
    return largest;
}
} // namespace

void UpdateMouseEmulation(int32_t displayIndex)
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    MouseEmulationState& state = Emulation();

    bool held[3] = {false, false, false};
    int32_t active = 0;
    for (int32_t button = 0; button < 3; ++button)
    {
        active = CountActiveDirectTouches();
        held[button] = button < active;
        if (!input->GetSimulatePointerWithTouches())
            continue;
        // A button is released only if a finger held it last frame. Going from two fingers to one
        // keeps button 0 down and releases button 1, while button 2 is not touched, so a state set
        // elsewhere, such as by a hardware mouse, survives.
        if (held[button])
            input->SetKeyState(kFirstMouseButtonKey + button, true);
        else if (button < state.previousActiveCount)
            input->SetKeyState(kFirstMouseButtonKey + button, false);
    }
    state.previousActiveCount = active;

    // The average divides by every reported touch, indirect ones included, but
    // sums only the others: a remote touch pulls the pointer towards the origin.
    const uint32_t reportedCount = GetReportedTouchCount();
    Vector2f sum{0.0f, 0.0f};
    ReportedTouch touch;
    for (uint32_t i = 0; i < reportedCount; ++i)
    {
        if (!GetReportedTouch(i, touch) || touch.type == UITouchTypeIndirect)
            continue;
        sum.x += touch.position[0];
        sum.y += touch.position[1];
    }
    // With no touch reported the pointer stays where it was, so the release events of a lifted
    // finger still carry its last position. The check also avoids dividing by zero.
    if (reportedCount > 0)
    {
        const float scale = 1.0f / float(reportedCount);
        // Touches at (100, 200) and (300, 400) put the pointer at (200, 300).
        const Vector2f average{sum.x * scale, sum.y * scale};
        input->SetPointerPosition(average);
        input->SetPointerDelta(Vector2f{average.x - state.lastPosition.x, average.y - state.lastPosition.y});
        input->SetScrollDelta(Vector2f{0.0f, 0.0f});
        state.lastPosition = average;
    }

    SendMouseMoveAndButtonEvents(displayIndex, held[0], held[1], held[2]);
}

void FillMouseEvent(int32_t displayIndex, GUIEventRecord& event)
{
    // Replaces the whole record, so callers set their type and button after this call, not before.
    event = GUIEventRecord(displayIndex);
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    const ScreenManager* screen = GetScreenManager();
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    // Flips y from a bottom origin to a top one: on a screen 1000 high, a pointer y of 200 becomes
    // 800.
    event.position = Vector2f{input->GetPointerPosition().x, screenHeight - input->GetPointerPosition().y};
    event.delta = input->GetPointerDelta();
    event.pressure = 1.0f;
    event.clickCount = std::max(LargestTapCountOfActiveTouches(), 1);
}

void SendMouseButtonEvent(int32_t displayIndex, int32_t button, bool pressed)
{
    GUIEventManager& queue = GetGUIEventManager();
    GUIEventRecord event(displayIndex);
    FillMouseEvent(displayIndex, event);
    event.button = button;
    event.type = pressed ? kGUIEventPointerDown : kGUIEventPointerUp;
    queue.QueueEvent(event);
    if (pressed)
        return;
    // Built from a fresh record instead of FillMouseEvent, so it takes no pointer position. It is
    // queued after the real release, which must reach the element under the finger first.
    GUIEventRecord offScreen(displayIndex);
    offScreen.type = kGUIEventPointerUp;
    offScreen.button = 0;
    offScreen.clickCount = 0;
    offScreen.position = Vector2f{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    queue.QueueEvent(offScreen);
}

void SendMouseMoveAndButtonEvents(int32_t displayIndex, bool button0, bool button1, bool)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    MouseEmulationState& state = Emulation();
    const Vector2f& pointer = input->GetPointerDelta();
    const Vector2f& scroll = input->GetScrollDelta();
    // Compares squared lengths, so no root is needed. The limit matches a movement of about 0.001:
    // a delta of 0.01 passes, one of 0.0005 does not.
    if (Dot(pointer, pointer) + Dot(scroll, scroll) > 1e-6f)
    {
        GUIEventRecord move(displayIndex);
        FillMouseEvent(displayIndex, move);
        move.type = kGUIEventPointerMove;
        move.button = 0;
        // A drag needs the button down both now and last frame. In the frame of a press the event
        // is still a plain move, followed by the press below.
        if (button0 && state.buttonHeldLastFrame[0])
            move.type = kGUIEventPointerDrag;
        // Checked second, so with two fingers held the drag is reported for button 1.
        if (button1 && state.buttonHeldLastFrame[1])
        {
            move.type = kGUIEventPointerDrag;
            move.button = 1;
        }
        GetGUIEventManager().QueueEvent(move);
    }
    const bool held[2] = {button0, button1};
    for (int32_t button = 0; button < 2; ++button)
    {
        if (held[button] == state.buttonHeldLastFrame[button])
            continue;
        SendMouseButtonEvent(displayIndex, button, held[button]);
        // Recorded only after the event is queued; this makes each change send one press or one
        // release.
        state.buttonHeldLastFrame[button] = held[button];
    }
}

void ResetMouseEmulation()
{
    Emulation() = MouseEmulationState{};
}
