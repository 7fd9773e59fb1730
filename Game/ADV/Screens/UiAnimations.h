#pragma once

// Curve animations of a UI graphic played by UI events: the component answers
// every event interface of the UI event system and plays when the event's bit is
// in its mask; subclasses choose the property and how its start and end are found.

#include "Game/ADV/Presentation/EffectComponents.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventHandlers.h"

namespace Zurad
{
enum class UiAnimationType : int32_t
{
    // From the current value to the end value.
    CurrentToEnd = 0,
    // From the start value to the current value.
    StartToCurrent = 1,
    StartToEnd = 2,
    // From 0 towards an amount added to the current value.
    Relative = 3,
};
std::span<const System::EnumMember> EnumMembers(UiAnimationType);
void Describe(ri2var::ClassBuilder<UiAnimationType>& c);

// The event bits, one per event interface in the order of the interfaces' names;
// the default mask is the click's.
enum class UiEventMask : int32_t
{
    None = 0,
    BeginDrag = 1 << 0,
    Cancel = 1 << 1,
    Deselect = 1 << 2,
    Drag = 1 << 3,
    Drop = 1 << 4,
    EndDrag = 1 << 5,
    InitializePotentialDrag = 1 << 6,
    Move = 1 << 7,
    PointerClick = 1 << 8,
    PointerDown = 1 << 9,
    PointerEnter = 1 << 10,
    PointerExit = 1 << 11,
    PointerUp = 1 << 12,
    Scroll = 1 << 13,
    Select = 1 << 14,
    Submit = 1 << 15,
    UpdateSelected = 1 << 16,
};
std::span<const System::EnumMember> EnumMembers(UiEventMask);
void Describe(ri2var::ClassBuilder<UiEventMask>& c);
constexpr UiEventMask operator|(UiEventMask a, UiEventMask b)
{
    return UiEventMask(int32_t(a) | int32_t(b));
}

// ---- UiCurveAnimation ----

struct UiCurveAnimation : CurveAnimation
{
    UiEventMask _eventMask;
    UiAnimationType _animationType;
    RovedEngine::UI::Graphic* _targetGraphic;

    void Ctor();
    // An unset target is the graphic of the same object.
    void Awake();

    UiEventMask get_EventMask() { return _eventMask; }
    void set_EventMask(UiEventMask mask) { _eventMask = mask; }
    UiAnimationType get_AnimationType() { return _animationType; }
    void set_AnimationType(UiAnimationType type) { _animationType = type; }
    RovedEngine::UI::Graphic* get_TargetGraphic() { return _targetGraphic; }
    void set_TargetGraphic(RovedEngine::UI::Graphic* graphic) { _targetGraphic = graphic; }

    // Restarts a running play; the start and end values are taken now.
    void Play() { Play(nullptr); }
    void Play(System::Action<>* onComplete);

    // ---- Virtual steps ----
    // Subclasses: take the start and end values; apply one curve value.
    void StartAnimation();
    void UpdateAnimation(float value);
    bool HasEvent(int32_t mask) { return (int32_t(_eventMask) & mask) == mask; }
    void OnEvent(int32_t mask);

    // ---- UI events (the event data is not used) ----
    void OnBeginDrag(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::BeginDrag); }
    void OnCancel(RovedEngine::UI::BaseEventData*) { OnUiEvent(UiEventMask::Cancel); }
    void OnDeselect(RovedEngine::UI::BaseEventData*) { OnUiEvent(UiEventMask::Deselect); }
    void OnDrag(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::Drag); }
    void OnDrop(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::Drop); }
    void OnEndDrag(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::EndDrag); }
    void OnInitializePotentialDrag(RovedEngine::UI::PointerEventData*)
    {
        OnUiEvent(UiEventMask::InitializePotentialDrag);
    }
    void OnMove(RovedEngine::UI::AxisEventData*) { OnUiEvent(UiEventMask::Move); }
    void OnPointerClick(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::PointerClick); }
    void OnPointerDown(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::PointerDown); }
    void OnPointerEnter(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::PointerEnter); }
    void OnPointerExit(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::PointerExit); }
    void OnPointerUp(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::PointerUp); }
    void OnScroll(RovedEngine::UI::PointerEventData*) { OnUiEvent(UiEventMask::Scroll); }
    void OnSelect(RovedEngine::UI::BaseEventData*) { OnUiEvent(UiEventMask::Select); }
    void OnSubmit(RovedEngine::UI::BaseEventData*) { OnUiEvent(UiEventMask::Submit); }
    void OnUpdateSelected(RovedEngine::UI::BaseEventData*) { OnUiEvent(UiEventMask::UpdateSelected); }

    static void Describe(ri2var::ClassBuilder<UiCurveAnimation>& c);

private:
    void OnUiEvent(UiEventMask bit) { ri2var::CallVirtual<&UiCurveAnimation::OnEvent>(this, int32_t(bit)); }
    // The base's value callback: the subclass's apply step.
    void ApplyCurveValue(float value) { ri2var::CallVirtual<&UiCurveAnimation::UpdateAnimation>(this, value); }
};

// ---- UiAlphaAnimation ----

// Animates the alpha of the target graphic's colour.
struct UiAlphaAnimation : UiCurveAnimation
{
    float _from;
    float _to;
    float _by;
    float _currentFrom;
    float _currentTo;

    void Ctor() { UiCurveAnimation::Ctor(); }
    float get_From() { return _from; }
    void set_From(float value) { _from = value; }
    float get_To() { return _to; }
    void set_To(float value) { _to = value; }
    float get_By() { return _by; }
    void set_By(float value) { _by = value; }

    void StartAnimation();
    void UpdateAnimation(float value);

    static void Describe(ri2var::ClassBuilder<UiAlphaAnimation>& c);

private:
    void SetAlpha(float alpha);
};
} // namespace Zurad
