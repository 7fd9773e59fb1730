/*
 * Folds the touch events that arrive between two frame steps into one state per finger, then
 * publishes those states as the frame's list. The event handlers lead to ProcessTouches, which
 * finds or takes a slot in the live table, settles its phase and fills in its measurements.
 * UpdateTouchesForFrame ages slots without an event, copies the occupied ones to the reported
 * table, advances the frame counter and frees finished slots. The touch queries read the reported
 * table, so they describe the last completed step. InitTouchInput must come before the first
 * event, because it gives the slots their finger identifiers.
 */
#include "Runtime/iPhone/TouchInput.h"

#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/MouseEmulation.h"
#include "Runtime/iPhone/Sensors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct TouchSlot
{
    ReportedTouch reported;
    std::shared_ptr<UITouch> touch; // null: the slot is free
    // Input frame in which an event or the frame step last wrote the slot. A reset stores 0, which
    // is below the first frame number, so a fresh slot counts as not yet updated.
    uint32_t lastUpdateFrame;
    float lastTimestamp;
    int32_t pendingPhase; // 3 or 4 when the touch began and ended within one input frame
};

// The registered views are few (the keyboard's toolbars, an ad banner): a fixed
// list keeps the per-touch lookup free of allocation.
struct RegisteredView
{
    // Not owned and only compared by address, so a view should be unregistered before it is
    // destroyed; a later view at the same address would otherwise inherit the mode.
    UIView* view = nullptr;
    TouchViewMode mode = kTouchViewIgnored;
};
constexpr int32_t kMaxRegisteredViews = 16;

struct TouchState
{
    // Indexed by finger identifier, so entries are not moved and gaps can lie below liveCount. The
    // reported table is packed instead, and its copies hold their own references to the touches.
    std::array<TouchSlot, kMaxTouchSlots> live{};
    int32_t liveCount = 0;
    std::array<TouchSlot, kMaxTouchSlots> reported{};
    uint32_t reportedCount = 0;
    uint32_t frame = 1;
    std::array<RegisteredView, kMaxRegisteredViews> views{};
    UIView* rovedView = nullptr;
};

TouchState& Touches()
{
    static TouchState state;
    return state;
}

bool IsFinished(int32_t phase)
{
    return phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled;
}

// A null view finds nothing, because free entries are null too and are skipped.
const RegisteredView* FindRegisteredView(const UIView* view)
{
    for (const RegisteredView& entry : Touches().views)
        if (entry.view != nullptr && entry.view == view)
            return &entry;
    return nullptr;
}

// Clears what adds up over one input frame. Position, type and timestamps stay, since
// FillSlotFromTouch needs the old timestamp to work out the elapsed time.
void ResetSlotForEvent(TouchSlot& slot)
{
    ReportedTouch& r = slot.reported;
    r.deltaPosition[0] = r.deltaPosition[1] = 0.0f;
    r.deltaTime = 0.0f;
    r.tapCount = 0;
    slot.pendingPhase = 0;
    r.force = 1.0f;
    r.maximumPossibleForce = 1.0f;
    r.altitudeAngle = 0.0f;
    r.azimuthAngle = 0.0f;
}

// The slot this touch already has in this input frame, or -1. A touch that ended
// in this frame does not match, so its object showing up again takes a new slot.
int32_t FindOpenSlot(const UITouch* touch, uint32_t frame)
{
    TouchState& state = Touches();
    for (int32_t i = 0; i < state.liveCount; ++i)
    {
        const TouchSlot& slot = state.live[i];
        if (slot.touch.get() != touch)
            continue;
        // A slot last written in an earlier frame can still hold a postponed end. That touch is
        // over although its reported phase says began, so the same object must not continue it.
        if (slot.lastUpdateFrame < frame ? !IsFinished(slot.pendingPhase)
                                         : !IsFinished(slot.reported.phase) && !IsFinished(slot.pendingPhase))
            return i;
    }
    return -1;
}

// Takes the lowest free slot, which keeps identifiers small, and raises liveCount to cover it.
// Returns -1 when all slots are held.
int32_t TakeFreeSlot(const std::shared_ptr<UITouch>& touch)
{
    TouchState& state = Touches();
    for (int32_t i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = state.live[i];
        if (slot.touch)
            continue;
        slot.touch = touch;
        state.liveCount = std::max(state.liveCount, i + 1);
        return i;
    }
    return -1;
}

// Merges one event into the phase the frame will report. The first event of a frame replaces the
// phase; later ones may only strengthen it, so a began is not hidden by a move or an end that
// follows in the same frame.
void ApplyPhase(TouchSlot& slot, int32_t phase, const UITouch& touch, uint32_t frame)
{
    int32_t& current = slot.reported.phase;
    if (phase == UITouchPhaseBegan)
    {
        // Starting from the touch's own time makes the first deltaTime 0 instead of the gap since
        // the slot's previous user.
        slot.lastTimestamp = float(touch.Timestamp());
        ResetSlotForEvent(slot);
        current = UITouchPhaseBegan;
    }
    else if (slot.lastUpdateFrame != frame)
    {
        ResetSlotForEvent(slot);
        current = phase;
    }
    else if (phase == UITouchPhaseMoved)
    {
        if (current == UITouchPhaseStationary)
            current = UITouchPhaseMoved;
    }
    else if (IsFinished(phase))
    {
        // With began and ended both in frame 7, phase stays 0 and pendingPhase becomes 3. Frame 7
        // reports the began, frame 8 reports the ended, and the slot is then freed.
        if (current != UITouchPhaseBegan)
            current = phase;
        else
            slot.pendingPhase = phase;
    }
}

void FillSlotFromTouch(TouchSlot& slot, const UITouch& touch, uint32_t frame)
{
    TouchState& state = Touches();
    const RegisteredView* registered = FindRegisteredView(touch.View());
    const UIView* coordinateView =
        registered != nullptr && registered->mode == kTouchViewOwnCoordinates ? touch.View() : state.rovedView;
    ReportedTouch& r = slot.reported;
    r.type = touch.Type();

    const CGPoint location = touch.LocationInView(coordinateView);
    r.rawPosition[0] = float(location.x);
    r.rawPosition[1] = float(location.y);
    // Without a view there is nothing to scale by, so only the raw position is updated.
    if (coordinateView != nullptr)
    {
        float previous[2];
        ViewPointToScreen(location, *coordinateView, r.position);
        ViewPointToScreen(touch.PreviousLocationInView(coordinateView), *coordinateView, previous);
        // Added up rather than assigned: two moves of 5 and 3 pixels within one frame report a
        // delta of 8.
        r.deltaPosition[0] += r.position[0] - previous[0];
        r.deltaPosition[1] += r.position[1] - previous[1];
    }
    r.radius = float(touch.MajorRadius());
    r.radiusTolerance = float(touch.MajorRadiusTolerance());
    r.tapCount = touch.TapCount();

    const float timestamp = float(touch.Timestamp());
    // A timestamp that runs backwards adds nothing.
    r.deltaTime += std::max(0.0f, timestamp - slot.lastTimestamp);
    slot.lastTimestamp = timestamp;
    slot.lastUpdateFrame = frame;
    // Force is real for a stylus or on a screen that senses it; otherwise a
    // finger reports full pressure.
    if (r.type == UITouchTypeStylus || IsTouchPressureSupported())
    {
        r.force = float(touch.Force());
        r.maximumPossibleForce = float(touch.MaximumPossibleForce());
    }
    r.deltaTime = std::max(0.0f, r.deltaTime);
    slot.lastTimestamp = std::max(0.0f, slot.lastTimestamp);
}

bool Contains(const UITouchSet& touches, const UITouch* touch)
{
    for (const std::shared_ptr<UITouch>& candidate : touches)
        if (candidate.get() == touch)
            return true;
    return false;
}

void ProcessTouches(const UITouchSet& changed, const UITouchSet& all)
{
    TouchState& state = Touches();
    const uint32_t frame = state.frame;
    for (const std::shared_ptr<UITouch>& touch : changed)
    {
        const RegisteredView* registered = FindRegisteredView(touch->View());
        // Ignored touches get no slot, so they cannot use up the table.
        if (registered != nullptr && registered->mode == kTouchViewIgnored)
            continue;
        int32_t index = FindOpenSlot(touch.get(), frame);
        if (index < 0)
        {
            index = TakeFreeSlot(touch);
            if (index < 0)
            {
                ErrorString("Out of free touches!");
                continue;
            }
        }
        TouchSlot& slot = state.live[index];
        // The phase goes first: it compares lastUpdateFrame with the current frame and clears the
        // deltas, while the fill stamps that frame and adds to the deltas.
        ApplyPhase(slot, touch->Phase(), *touch, frame);
        FillSlotFromTouch(slot, *touch, frame);
    }

    for (int32_t i = 0; i < state.liveCount; ++i)
    {
        TouchSlot& slot = state.live[i];
        // A slot whose touch is missing from the event's full set would otherwise stay down for
        // good. Finished slots are left out so that their real end is kept.
        if (!slot.touch || IsFinished(slot.reported.phase) || IsFinished(slot.pendingPhase) ||
            Contains(all, slot.touch.get()))
            continue;
        slot.reported.phase = UITouchPhaseCancelled;
        ErrorString("Stale touch detected!");
    }
}
} // namespace

void SetRovedView(UIView* view)
{
    // The pointer is not owned and later touches use it, so the view must stay alive until another
    // one or null is set.
    Touches().rovedView = view;
}

UIView* GetRovedView()
{
    return Touches().rovedView;
}

// The four handlers share one path because the phase is read from each touch, not taken from the
// callback that delivered it.
void HandleTouchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    ProcessTouches(touches, event.AllTouches());
}

void HandleTouchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    ProcessTouches(touches, event.AllTouches());
}

void HandleTouchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    ProcessTouches(touches, event.AllTouches());
}

void HandleTouchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    ProcessTouches(touches, event.AllTouches());
}

void InitTouchInput()
{
    Touches().frame = 1;
    ResetTouchSlots();
    ResetAccelerationQueue();
}

namespace
{
// Scripts read the reported list from the input module.
void HandOverReportedTouches(const TouchState& state)
{
    // The records are copied as raw bytes. The check covers size and count but not field order, so
    // a change to one struct's layout must be made in the other.
    static_assert(sizeof(ReportedTouch) == sizeof(FrameTouchRecord) && kMaxTouchSlots == kMaxFrameTouches);
    static std::array<FrameTouchRecord, kMaxTouchSlots> records;
    for (uint32_t i = 0; i < state.reportedCount; ++i)
        std::memcpy(&records[i], &state.reported[i].reported, sizeof(FrameTouchRecord));
    SetFrameTouches(records.data(), int32_t(state.reportedCount));
}
} // namespace

// Drops every touch without reporting an end, and publishes an empty list at once. It also writes
// the finger identifiers, which taking or freeing a slot leaves alone.
void ResetTouchSlots()
{
    TouchState& state = Touches();
    state.liveCount = 0;
    state.reportedCount = 0;
    for (int32_t i = 0; i < kMaxTouchSlots; ++i)
    {
        for (auto* table : {&state.live, &state.reported})
        {
            TouchSlot& slot = (*table)[i];
            slot.reported.fingerId = i;
            slot.touch.reset();
            slot.lastUpdateFrame = 0;
            slot.reported.phase = UITouchPhaseCancelled;
            slot.pendingPhase = 0;
        }
    }
    HandOverReportedTouches(state);
}

void ShutdownInput()
{
    ResetTouchSlots();
    ResetAccelerationQueue();
    StopOrientationNotifications();
}

void StopOrientationNotifications()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

void UpdateTouchesForFrame()
{
    TouchState& state = Touches();
    const uint32_t frame = state.frame;
    for (int32_t i = 0; i < state.liveCount; ++i)
    {
        TouchSlot& slot = state.live[i];
        // Slots that had an event this frame already hold their phase. The others become
        // stationary, or deliver the end postponed from the frame before.
        if (!slot.touch || IsFinished(slot.reported.phase) || slot.lastUpdateFrame == frame)
            continue;
        if (IsFinished(slot.pendingPhase))
        {
            slot.reported.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
        {
            slot.reported.phase = UITouchPhaseStationary;
        }
        slot.reported.deltaPosition[0] = slot.reported.deltaPosition[1] = 0.0f;
        slot.lastUpdateFrame = frame;
    }

    uint32_t count = 0;
    for (int32_t i = 0; i < state.liveCount; ++i)
        if (state.live[i].touch)
            state.reported[count++] = state.live[i];
    // Reported copies past the count drop the touches they still hold.
    for (uint32_t i = count; i < state.reportedCount; ++i)
        state.reported[i].touch.reset();
    state.reportedCount = count;
    HandOverReportedTouches(state);
    // Advanced after the copy and before new events, so the next event on a held touch counts as
    // the first of its frame.
    ++state.frame;

    // Finished slots are freed only after they were copied, so an end is reported exactly once.
    for (int32_t i = 0; i < state.liveCount; ++i)
    {
        TouchSlot& slot = state.live[i];
        if (!slot.touch || IsFinished(slot.reported.phase))
            slot.touch.reset();
    }
    // Only the tail is trimmed. With slots 0 and 2 held, liveCount stays 3; once slot 2 is freed
    // it drops to 1.
    while (state.liveCount > 0 && !state.live[state.liveCount - 1].touch)
        --state.liveCount;

    UpdateMouseEmulation(0);
    PollGameControllers();
}

uint32_t GetReportedTouchCount()
{
    return Touches().reportedCount;
}

// The index is a place in the packed list, not a finger identifier: with fingers 0 and 2 down,
// index 1 gives finger 2. On false the output is left unchanged.
bool GetReportedTouch(uint32_t index, ReportedTouch& touch)
{
    TouchState& state = Touches();
    if (index >= state.reportedCount)
        return false;
    std::memcpy(&touch, &state.reported[index].reported, sizeof touch);
    return true;
}

int32_t CountActiveDirectTouches()
{
    TouchState& state = Touches();
    int32_t count = 0;
    for (uint32_t i = 0; i < state.reportedCount; ++i)
    {
        const TouchSlot& slot = state.reported[i];
        if (slot.touch && !IsFinished(slot.reported.phase) && slot.reported.type != UITouchTypeIndirect)
            ++count;
    }
    return count;
}

bool IsMultipleTouchEnabled()
{
    UIView* view = GetRovedView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

bool IsMousePresent()
{
    const UIKitBackend* backend = NSRunLoop::Main().Backend();
    return backend != nullptr && backend->HasMouse();
}

bool DetectStylusDevice()
{
    unsigned major = 0, minor = 0;
    // Parts that cannot be read stay 0, so "9" counts as 9.0 and fails, while "9.1" and "10.0"
    // pass.
    std::sscanf(GetSystemVersion(), "%u.%u", &major, &minor);
    const bool osAtLeast91 = major > 9 || (major == 9 && minor >= 1);
    return osAtLeast91 && IsStylusCapableDevice();
}

bool IsTouchPressureSupported()
{
    // The first call fixes the answer, so the game view has to be set before it for the screen's
    // force sensing to count.
    static const bool supported = []
    {
        const UIView* view = GetRovedView();
        const bool forceTouch =
            view != nullptr && view->TraitCollection().forceTouchCapability == UIForceTouchCapabilityAvailable;
        return forceTouch || DetectStylusDevice();
    }();
    return supported;
}

void RegisterTouchView(UIView* view, TouchViewMode mode)
{
    // Removing the old entry first keeps one entry per view and lets the new mode win. If the list
    // is full, the view ends up unregistered.
    UnregisterTouchView(view);
    for (RegisteredView& entry : Touches().views)
    {
        if (entry.view != nullptr)
            continue;
        entry = RegisteredView{view, mode};
        return;
    }
    ErrorString("Too many views registered with the touch layer");
}

void UnregisterTouchView(UIView* view)
{
    for (RegisteredView& entry : Touches().views)
        if (entry.view == view)
            entry = RegisteredView{};
}

void ViewPointToScreen(CGPoint point, const UIView& view, float out[2])
{
    ScreenManager* screen = GetScreenManager();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const CGRect bounds = view.Bounds();
    // A view without area maps everything to the origin rather than to infinity.
    if (bounds.size.width <= 0 || bounds.size.height <= 0)
    {
        out[0] = out[1] = 0.0f;
        return;
    }
    // A point (100, 200) in a 400 by 800 view on an 800 by 1600 screen gives x = 800 * 0.25 = 200
    // and y = 1600 * (1 - 0.25) = 1200. Without a screen manager both come out as 0.
    out[0] = width * (float(point.x) / float(bounds.size.width));
    out[1] = height * (1.0f - float(point.y) / float(bounds.size.height));
}
