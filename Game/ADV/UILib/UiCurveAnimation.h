#pragma once

// A curve animation of a property of the UI graphic on its object, played by the
// UI events its mask selects (the seventeen event handlers, one bit each in the
// order of the event system's handler roles: pointer enter 0, exit, down, up,
// click, initialize-potential-drag, begin drag, drag, end drag 8, drop, scroll,
// update-selected, select, deselect, move, submit, cancel 16), and the alpha
// animation that drives the graphic's colour alpha.

#include "Game/ADV/Data/EffectComponents.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventHandlers.h"

namespace Zurad
{
enum class UiAnimationType : int32_t
{
    CurrentToEnd = 0,
    StartToCurrent = 1,
    StartToEnd = 2,
    Relative = 3,
};
void Describe(ri2var::ClassBuilder<UiAnimationType>& c);

struct UiCurveAnimation : CurveAnimation
{
    static constexpr int32_t kDefaultEventMask = 256;

    int32_t eventMask;
    UiAnimationType animationType;
    RovedEngine::UI::Graphic* targetGraphic;

    void Ctor();
    void Awake();

    int32_t get_EventMask() { return eventMask; }
    void set_EventMask(int32_t value) { eventMask = value; }
    UiAnimationType get_AnimationType() { return animationType; }
    void set_AnimationType(UiAnimationType value) { animationType = value; }
    RovedEngine::UI::Graphic* get_TargetGraphic() { return targetGraphic; }
    void set_TargetGraphic(RovedEngine::UI::Graphic* value) { targetGraphic = value; }

    // ---- Virtual steps ----
    void StartAnimation() {}
    void UpdateAnimation(float) {}
    bool HasEvent(int32_t mask) { return (eventMask & mask) == mask; }
    void OnEvent(int32_t mask);

    void Play() { Play(nullptr); }
    void Play(System::Action<>* onComplete);

    // ---- The seventeen UI events ----
    void OnPointerEnter(RovedEngine::UI::PointerEventData*) { OnEventBit(0); }
    void OnPointerExit(RovedEngine::UI::PointerEventData*) { OnEventBit(1); }
    void OnPointerDown(RovedEngine::UI::PointerEventData*) { OnEventBit(2); }
    void OnPointerUp(RovedEngine::UI::PointerEventData*) { OnEventBit(3); }
    void OnPointerClick(RovedEngine::UI::PointerEventData*) { OnEventBit(4); }
    void OnInitializePotentialDrag(RovedEngine::UI::PointerEventData*) { OnEventBit(5); }
    void OnBeginDrag(RovedEngine::UI::PointerEventData*) { OnEventBit(6); }
    void OnDrag(RovedEngine::UI::PointerEventData*) { OnEventBit(7); }
    void OnEndDrag(RovedEngine::UI::PointerEventData*) { OnEventBit(8); }
    void OnDrop(RovedEngine::UI::PointerEventData*) { OnEventBit(9); }
    void OnScroll(RovedEngine::UI::PointerEventData*) { OnEventBit(10); }
    void OnUpdateSelected(RovedEngine::UI::BaseEventData*) { OnEventBit(11); }
    void OnSelect(RovedEngine::UI::BaseEventData*) { OnEventBit(12); }
    void OnDeselect(RovedEngine::UI::BaseEventData*) { OnEventBit(13); }
    void OnMove(RovedEngine::UI::AxisEventData*) { OnEventBit(14); }
    void OnSubmit(RovedEngine::UI::BaseEventData*) { OnEventBit(15); }
    void OnCancel(RovedEngine::UI::BaseEventData*) { OnEventBit(16); }

    static void Describe(ri2var::ClassBuilder<UiCurveAnimation>& c);

    // The per-value callback of a play: the subclass's update.
    void ApplyValue(float value) { ri2var::CallVirtual<&UiCurveAnimation::UpdateAnimation>(this, value); }

private:
    void OnEventBit(int32_t bit) { ri2var::CallVirtual<&UiCurveAnimation::OnEvent>(this, int32_t(1) << bit); }
};

struct UiAlphaAnimation : UiCurveAnimation
{
    float from;
    float to;
    float by;
    float currentFrom;
    float currentTo;

    float get_From() { return from; }
    void set_From(float value) { from = value; }
    float get_To() { return to; }
    void set_To(float value) { to = value; }
    float get_By() { return by; }
    void set_By(float value) { by = value; }

    void StartAnimation();
    void UpdateAnimation(float value);
    static void Describe(ri2var::ClassBuilder<UiAlphaAnimation>& c);

private:
    RovedEngine::UI::Graphic& Target();
    void SetAlpha(float alpha);
};
} // namespace Zurad
