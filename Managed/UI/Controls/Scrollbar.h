#pragma once

// A scroll bar: a value from 0 to 1, a handle that is a fraction (size) of its
// container, optional discrete steps, handle dragging, paging toward the pointer
// while it is held beside the handle, and moves along its axis.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"

namespace RovedEngine::UI
{
struct Scrollbar : Selectable
{
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    struct ScrollEvent : PersistentEvent1<float>
    {
        void Ctor() { PersistentEvent1<float>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<ScrollEvent>& c);
    };

    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    ScrollEvent* m_OnValueChanged;
    RectTransform* m_ContainerRect;
    Vector2 m_Offset;
    RectTransformDriveTracker m_Tracker;
    // The four anchor components, which the control places.
    static constexpr int32_t kDrivenAnchors = 0xF00;
    Coroutine* m_PointerDownRepeat;
    bool isPointerDownAndNotDragging;

    void Ctor();
    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    float get_value();
    void set_value(float value) { Set(value, true); }
    float get_size() { return m_Size; }
    void set_size(float value);
    int32_t get_numberOfSteps() { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    ScrollEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() { return m_NumberOfSteps > 1 ? 1.0f / float(m_NumberOfSteps - 1) : 0.1f; }
    void SetDirection(Direction direction, bool includeRectLayouts);
    void Set(float input) { Set(input, true); }
    void Set(float input, bool sendCallback);

    // ---- Handlers ----
    void OnBeginDrag(PointerEventData* eventData);
    void OnDrag(PointerEventData* eventData);
    void OnPointerDown(PointerEventData* eventData);
    void OnPointerUp(PointerEventData* eventData);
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

    // ---- Canvas rebuild target: nothing to rebuild ----
    void Rebuild(CanvasUpdatePhase) {}
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}

    static void Describe(ri2var::ClassBuilder<Scrollbar>& c);

private:
    int32_t AxisIndex();
    bool Reversed();
    void RefreshReferences();
    void PlaceVisuals();
    bool CanDrag(PointerEventData* eventData);
    void DragTo(PointerEventData* eventData);
    // One step toward the pointer each end of frame while it is held beside the handle.
    ri2var::Coroutine PageRepeat(PointerEventData* eventData);
};
void Describe(ri2var::ClassBuilder<Scrollbar::Direction>& c);
} // namespace RovedEngine::UI
