/*
 * Declares the state and surface of a slider: serialized-style fields for range, direction and
 * value, cached companions of the fill and handle rects, and the event raised with a float. Public
 * setters, pointer handlers and lifecycle handlers sit in front of a few private helpers that turn
 * direction into an axis, clamp input and place the visuals. Reads inside the class can go through
 * Value, which respects a subclass's get_value. As a canvas rebuild target the control has empty
 * bodies, so a queued slider passes through the rebuild phases unchanged.
 */
#pragma once

// A draggable value between a minimum and a maximum, optionally whole numbers,
// shown by a fill and a handle that it places through their anchors; pointer
// presses and drags inside it and moves along its axis change the value.

#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"

namespace RovedEngine::UI
{
struct Image;

struct Slider : Selectable
{
    // One setting carries both the axis and the sense along it: the first two run horizontally,
    // the last two vertically. No Axis is stored beside it, so the two cannot disagree.
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    struct SliderEvent : PersistentEvent1<float>
    {
        // Ctor is an ordinary function, not a C++ constructor, so the base one runs only because
        // it is called here.
        void Ctor() { PersistentEvent1<float>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<SliderEvent>& c);
    };

    RectTransform* m_FillRect;
    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    SliderEvent* m_OnValueChanged;
    Image* m_FillImage;
    Transform* m_FillTransform;
    RectTransform* m_FillContainerRect;
    Transform* m_HandleTransform;
    RectTransform* m_HandleContainerRect;
    Vector2 m_Offset;
    RectTransformDriveTracker m_Tracker;
    // The four anchor components, which the control places.
    static constexpr int32_t kDrivenAnchors = 0xF00;

    void Ctor();
    RectTransform* get_fillRect() { return m_FillRect; }
    void set_fillRect(RectTransform* value);
    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_normalizedValue();
    void set_normalizedValue(float value);
    SliderEvent* get_onValueChanged() { return m_OnValueChanged; }
    // Swaps the whole event object; listeners held by the former one do not move to the new one.
    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }
    float get_stepSize();
    void SetDirection(Direction direction, bool includeRectLayouts);

    // ---- Virtual members (a subclass may replace them) ----
    float get_value();
    void set_value(float value);
    void Set(float input, bool sendCallback);
    void Set(float input);

    // ---- Handlers ----
    void OnPointerDown(PointerEventData* eventData);
    void OnDrag(PointerEventData* eventData);
    void OnInitializePotentialDrag(PointerEventData* eventData);
    void OnMove(AxisEventData* eventData);
    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();

    // ---- Lifecycle ----
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnDidApplyAnimationProperties();

    // ---- Canvas rebuild target: nothing to rebuild ----
    void Rebuild(CanvasUpdatePhase) {}
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}

    static void Describe(ri2var::ClassBuilder<Slider>& c);

private:
    int32_t AxisIndex();
    bool Reversed();
    float ClampToRange(float input);
    void RefreshReferences();
    void PlaceVisuals();
    bool CanDrag(PointerEventData* eventData);
    void DragTo(PointerEventData* eventData, Camera* camera);
    // get_value is not virtual in C++, so a plain call would bind to Slider's own version.
    // CallVirtual picks the override of the object's actual class.
    float Value() { return ri2var::CallVirtual<&Slider::get_value>(this); }
    void SetValue(float value, bool sendCallback);
};
void Describe(ri2var::ClassBuilder<Slider::Direction>& c);
void Describe(ri2var::ClassBuilder<Slider::Axis>& c);
} // namespace RovedEngine::UI
