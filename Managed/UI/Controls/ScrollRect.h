/*
 * Declares the scroll view's state and the members that work on it. Many settings are stored by
 * inline setters that do nothing more, while the four normalized-position writers meet in
 * SetNormalizedPosition, where axis 0 is horizontal and axis 1 vertical. The drag start, the
 * velocity, and the current and previous bounds are fields, so they last from one event or
 * LateUpdate to the next. A change of the rect's size goes to SetDirty. As a layout element the
 * view answers with constants, so the content's measurements don't show in them.
 */
#pragma once

// The scroll view: a content rect moved inside a view rect by dragging, the wheel,
// scroll bars or code, freely, elastically or clamped at the ends, coasting with
// decaying inertia after a drag; its bars may hide themselves and let the view
// take their room.

#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
struct Scrollbar;

struct ScrollRect : UIBehaviour
{
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class ScrollbarVisibility : int32_t
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };
    // Carries the whole scroll position, one Vector2 for both axes, to its listeners. The type
    // adds no state to its base; its own Describe registers it apart from the generic event.
    struct PositionChangedEvent : PersistentEvent1<Vector2>
    {
        void Ctor() { PersistentEvent1<Vector2>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<PositionChangedEvent>& c);
    };

    RectTransform* m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    MovementType m_MovementType;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    RectTransform* m_Viewport;
    Scrollbar* m_HorizontalScrollbar;
    Scrollbar* m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility;
    ScrollbarVisibility m_VerticalScrollbarVisibility;
    float m_HorizontalScrollbarSpacing;
    float m_VerticalScrollbarSpacing;
    PositionChangedEvent* m_OnValueChanged;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    RectTransform* m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    // StopMovement sets this to zero and leaves the content's position and m_Dragging as they are,
    // so a drag in progress isn't ended by it.
    Vector2 m_Velocity;
    bool m_Dragging;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout;
    bool m_HSliderExpand;
    bool m_VSliderExpand;
    float m_HSliderHeight;
    float m_VSliderWidth;
    RectTransform* m_CachedRect;
    RectTransform* m_HorizontalScrollbarRect;
    RectTransform* m_VerticalScrollbarRect;
    RectTransformDriveTracker m_DriveTracker;
    // What the scroll view drives: the expanded view (anchors, anchored position and
    // size delta on both axes) and each scrollbar's rect along its own axis.
    static constexpr int32_t kDrivenView = 0x3F06;
    // The two bar masks share no bit, and joined they give kDrivenView: 0x1502 | 0x2A04 = 0x3F06.
    // A mask that is changed must still match what is set on that rect.
    static constexpr int32_t kDrivenHorizontalBar = 0x1502;
    static constexpr int32_t kDrivenVerticalBar = 0x2A04;
    ri2var::Array<Vector3>* m_Corners;
    EventCallbackN<float>* m_HorizontalListener;
    EventCallbackN<float>* m_VerticalListener;

    void Ctor();

    // ---- Settings ----
    RectTransform* get_content() { return m_Content; }
    // Stores the rect and nothing else: SetDirty isn't called here, so nothing is recomputed
    // during the call.
    void set_content(RectTransform* value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() { return m_MovementType; }
    // Content that already lies past an end isn't moved by this call; the new mode counts from the
    // next time it is read.
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() { return m_Elasticity; }
    // No range is enforced here, nor in the deceleration and sensitivity setters below; zero and
    // negative values are stored as passed.
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() { return m_Inertia; }
    // Turning inertia off leaves m_Velocity at its last value; StopMovement is the call that
    // clears it.
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    RectTransform* get_viewport() { return m_Viewport; }
    void set_viewport(RectTransform* value);
    Scrollbar* get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Scrollbar* value);
    Scrollbar* get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Scrollbar* value);
    ScrollbarVisibility get_horizontalScrollbarVisibility() { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalScrollbarVisibility() { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float get_horizontalScrollbarSpacing() { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    PositionChangedEvent* get_onValueChanged() { return m_OnValueChanged; }
    // Swaps the whole event object, so listeners registered on the former one don't move over to
    // the new one.
    void set_onValueChanged(PositionChangedEvent* value) { m_OnValueChanged = value; }
    Vector2 get_velocity() { return m_Velocity; }
    // Replaces both components at once. To change one axis, read the velocity first and pass the
    // other component back.
    void set_velocity(Vector2 value) { m_Velocity = value; }
    RectTransform* get_viewRect();

    // ---- Positions ----
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    // The value goes on unclamped with its axis index, so 0.25 becomes SetNormalizedPosition(0.25,
    // 0).
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // Makes the same call as the property setter; a change of behaviour for both belongs in
    // SetNormalizedPosition.
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void SetNormalizedPosition(float value, int32_t axis);

    // ---- Rebuild target ----
    void Rebuild(CanvasUpdatePhase phase);
    // The two end-of-rebuild notices have to exist for a rebuild target, but this view does its
    // work in Rebuild.
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}

    // ---- Lifecycle ----
    void OnEnable();
    void OnDisable();
    bool IsActive();
    void LateUpdate();
    // Being resized can change how much of the content fits, so it is handled as a change that
    // makes the layout stale.
    void OnRectTransformDimensionsChange() { SetDirty(); }

    // ---- Virtual members (the game's scroll views replace some) ----
    void StopMovement() { m_Velocity = Vector2{0, 0}; }
    void OnScroll(PointerEventData* data);
    void OnInitializePotentialDrag(PointerEventData* eventData);
    void OnBeginDrag(PointerEventData* eventData);
    void OnEndDrag(PointerEventData* eventData);
    void OnDrag(PointerEventData* eventData);
    void SetContentAnchoredPosition(Vector2 position);

    // ---- Layout ----
    void CalculateLayoutInputHorizontal() {}
    // Both input steps are empty because the answers below are constants and need no measuring
    // beforehand.
    void CalculateLayoutInputVertical() {}
    // The same -1 comes back on both axes whatever the content holds, so a parent layout learns
    // nothing here about the content's size.
    float get_minWidth() { return -1; }
    float get_preferredWidth() { return -1; }
    float get_flexibleWidth() { return -1; }
    float get_minHeight() { return -1; }
    float get_preferredHeight() { return -1; }
    float get_flexibleHeight() { return -1; }
    int32_t get_layoutPriority() { return -1; }
    void SetLayoutHorizontal();
    void SetLayoutVertical();

    static void Describe(ri2var::ClassBuilder<ScrollRect>& c);

private:
    RectTransform* get_rectTransform();
    bool hScrollingNeeded();
    bool vScrollingNeeded();
    void UpdateCachedData();
    void EnsureLayoutHasRebuilt();
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarLayout();
    void UpdateScrollbarVisibility();
    void UpdatePrevData();
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);
    // Static, so the result rests on the two arguments and not on the state of a particular view.
    static float RubberDelta(float overStretching, float viewSize);
    void SetDirty();
    void SetDirtyCaching();
    void MoveContentTo(Vector2 position);
    void ListenTo(Scrollbar* scrollbar, EventCallbackN<float>* listener, bool listen);
    void RecomputeBounds();
};
void Describe(ri2var::ClassBuilder<ScrollRect::MovementType>& c);
void Describe(ri2var::ClassBuilder<ScrollRect::ScrollbarVisibility>& c);
} // namespace RovedEngine::UI
