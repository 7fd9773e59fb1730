#pragma once

// An on/off switch for the UI screens: its handle slides to one side of its
// parent and changes colour when the value flips, while two optional labels
// cross-fade. The change runs over a short time along a curve of the easing
// table, driven by a coroutine that reads the time since the scene was loaded.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Color.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/UI/Controls/Selectable.h"

namespace Zurad
{
using SlideToggleLabels = System::Collections::Generic::Dictionary<String*, RovedEngine::UI::Graphic*>;
using ColorPair = ri2var::Array<RovedEngine::Color>;

struct SlideToggle : RovedEngine::UI::Selectable
{
    struct SlideToggleEvent : RovedEngine::PersistentEvent1<bool>
    {
        void Ctor() { RovedEngine::PersistentEvent1<bool>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<SlideToggleEvent>& c);
    };

    // The label children are found by these object names and kept under them.
    static constexpr const char kOnLabelName[] = "OnLabel";
    static constexpr const char kOffLabelName[] = "OffLabel";
    static constexpr const char kAnimationName[] = "Animate";
    // The handle's gap to its parent's edge once it has arrived.
    static constexpr float kEdgeMargin = 3.0f;

    bool _animating;
    SlideToggleLabels* _labels;
    float _duration;
    ColorPair* _labelColors;  // [0] the on label when on, [1] when off
    ColorPair* _handleColors; // [0] on, [1] off
    int32_t _easeType;        // index into the easing table; -1 jumps
    RovedEngine::UI::Graphic* _handle;
    RovedEngine::RectTransform* _handleRect;
    SlideToggleEvent* _onValueChanged;
    bool _isOn;

    void Ctor();

    bool get_isOn() { return _isOn; }
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOn(bool value) { Set(value, true); }
    void Set(bool value, bool notify);
    bool get_IsAnimating() { return _animating; }
    float get_Duration() { return _duration; }
    void set_Duration(float value) { _duration = value; }
    int32_t get_EaseType() { return _easeType; }
    void set_EaseType(int32_t value) { _easeType = value; }
    RovedEngine::UI::Graphic* get_Handle() { return _handle; }
    void set_Handle(RovedEngine::UI::Graphic* value) { _handle = value; }
    ColorPair* get_LabelColors() { return _labelColors; }
    ColorPair* get_HandleColors() { return _handleColors; }
    SlideToggleEvent* get_onValueChanged() { return _onValueChanged; }

    // The two labels by their object names; a missing one stays null.
    SlideToggleLabels* get_Labels();
    void PlayEffect(bool instant);
    void InternalToggle();
    // The look at animation progress t (0 the previous value, 1 the current one).
    void UpdateVisual(float t);

    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    void OnSubmit(RovedEngine::UI::BaseEventData* eventData);
    void OnEnable();
    void Start() { UpdateVisual(1.0f); }
    void TransitionToState(SelectionState state, bool instant);

    // ---- Canvas rebuild target: nothing to rebuild ----
    void Rebuild(RovedEngine::UI::CanvasUpdatePhase) {}
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}

    static void Describe(ri2var::ClassBuilder<SlideToggle>& c);

private:
    RovedEngine::RectTransform* get_HandleRect();
    // Both labels, when both are known.
    bool TryGetLabels(RovedEngine::UI::Graphic*& onLabel, RovedEngine::UI::Graphic*& offLabel);
    ri2var::Coroutine Animate();
};
} // namespace Zurad
