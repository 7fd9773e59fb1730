/*
 * Scrolls a content rectangle inside a view rectangle, moved by dragging, the wheel, scrollbars or
 * leftover velocity. Input handlers work out a wanted anchored position, correct it with
 * CalculateOffset, and pass it through MoveContentTo. LateUpdate then adds spring-back and
 * inertia, and when something has changed it updates the scrollbars and raises the change event.
 * These steps share m_ViewBounds and m_ContentBounds, both in the view's local space, so
 * UpdateBounds has to run before they are read. A canvas rebuild calls UpdateCachedData before
 * layout and takes fresh bounds after it, while the SetLayout methods resize the view to make room
 * for auto-hiding bars.
 */
#include "Managed/UI/Controls/ScrollRect.h"

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

#include <limits>

namespace RovedEngine::UI
{
using namespace ri2var;

// Registers the enum under its runtime name; the slash marks a type nested in ScrollRect.
void Describe(ClassBuilder<ScrollRect::MovementType>& c)
{
    c.Name("RovedEngine.UI", "ScrollRect/MovementType");
}
void Describe(ClassBuilder<ScrollRect::ScrollbarVisibility>& c)
{
    c.Name("RovedEngine.UI", "ScrollRect/ScrollbarVisibility");
}
// The event is a class of its own deriving from the generic one, and is marked Serializable
// because m_OnValueChanged is a serialized field of this type.
void ScrollRect::PositionChangedEvent::Describe(ClassBuilder<PositionChangedEvent>& c)
{
    c.Name("RovedEngine.UI", "ScrollRect/PositionChangedEvent").Parent<PersistentEvent1<Vector2>>().Serializable();
}

namespace
{
using FloatListener = EventCallbackN<float>;
bool IsLeft(PointerEventData* eventData)
{
    return eventData->button == PointerEventData::InputButton::Left;
}
Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}
} // namespace

// ---- Construction and settings ----

void ScrollRect::Ctor()
{
    // The defaults are set before the base constructor runs, the order in which C# runs field
    // initialisers.
    m_Horizontal = true;
    m_Vertical = true;
    m_MovementType = MovementType::Elastic;
    // Passed to SmoothDamp as its smoothing time, so a larger value makes the spring-back slower.
    m_Elasticity = 0.1f;
    m_Inertia = true;
    // The fraction of speed left after one second of gliding: 1000 units per second falls to 135.
    m_DecelerationRate = 0.135f;
    m_ScrollSensitivity = 1.0f;
    m_OnValueChanged = New<PositionChangedEvent>();
    // A scratch array that GetBounds refills on each call, which spares an allocation every time
    // the bounds are measured.
    m_Corners = NewArray<Vector3>(4);
    UIBehaviour::Ctor();
}

// Adds or removes one listener and does nothing when either side is null, so callers need not
// check whether a bar is assigned. The delegates are kept in fields so that the instance removed
// is the same one that was added.
void ScrollRect::ListenTo(Scrollbar* scrollbar, FloatListener* listener, bool listen)
{
    if (scrollbar == nullptr || listener == nullptr)
        return;
    if (listen)
        scrollbar->get_onValueChanged()->AddListener(listener);
    else
        scrollbar->get_onValueChanged()->RemoveListener(listener);
}

void ScrollRect::set_viewport(RectTransform* value)
{
    m_Viewport = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    // The old bar is detached while the field still points to it; after the assignment it could no
    // longer be reached and would go on moving this content.
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, false);
    m_HorizontalScrollbar = value;
    if (m_HorizontalListener == nullptr)
        m_HorizontalListener = MakeDelegate<FloatListener, &ScrollRect::SetHorizontalNormalizedPosition>(this);
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, true);
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    ListenTo(m_VerticalScrollbar, m_VerticalListener, false);
    m_VerticalScrollbar = value;
    if (m_VerticalListener == nullptr)
        m_VerticalListener = MakeDelegate<FloatListener, &ScrollRect::SetVerticalNormalizedPosition>(this);
    ListenTo(m_VerticalScrollbar, m_VerticalListener, true);
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // The spacing is read directly during layout and is not among the values UpdateCachedData
    // gathers, so a layout mark is enough and no rebuild has to be queued.
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

RectTransform* ScrollRect::get_viewRect()
{
    // The result is cached and looked up again only once the cached object is no longer alive.
    if (!Alive(m_ViewRect))
    {
        // Without an assigned viewport the component's own rectangle serves as the view.
        m_ViewRect = m_Viewport != nullptr ? m_Viewport : GetComponent<RectTransform>().Get();
        if (m_ViewRect == nullptr)
            m_ViewRect = Cast<RectTransform>(get_transform().Get()); // the invalid cast it is
    }
    return m_ViewRect;
}

RectTransform* ScrollRect::get_rectTransform()
{
    if (!Alive(m_CachedRect))
        m_CachedRect = GetComponent<RectTransform>();
    return m_CachedRect;
}

bool ScrollRect::hScrollingNeeded()
{
    // Outside play mode both axes report that they need scrolling, so auto-hiding bars stay
    // visible while editing.
    if (!Application::get_isPlaying())
        return true;
    // The 0.01 slack keeps rounding from showing a bar: content 200.005 wide in a view of 200 does
    // not count as overflowing.
    return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
}

bool ScrollRect::vScrollingNeeded()
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
}

// ---- Rebuild and layout ----

void ScrollRect::Rebuild(CanvasUpdatePhase phase)
{
    // The cached bar rectangles and expand flags must be ready before SetLayoutHorizontal and
    // SetLayoutVertical read them during the layout pass.
    if (phase == CanvasUpdatePhase::BeforeLayout)
        UpdateCachedData();
    if (phase == CanvasUpdatePhase::AfterLayout)
    {
        // Sizes are final only after layout. Storing them as the previous state here means the
        // next LateUpdate does not take the layout's own changes for scrolling, and the flag stops
        // EnsureLayoutHasRebuilt from forcing further updates.
        UpdateBounds();
        UpdateScrollbars(Vector2{0, 0});
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

// Gathers what the layout methods need about the bars: their rectangles, their thickness, and
// whether the view may be resized for them. It has to run again when a bar or its visibility
// changes, which is why those setters use SetDirtyCaching.
void ScrollRect::UpdateCachedData()
{
    Transform* own = get_rectTransform();
    m_HorizontalScrollbarRect =
        m_HorizontalScrollbar != nullptr ? m_HorizontalScrollbar->GetComponent<RectTransform>().Get() : nullptr;
    m_VerticalScrollbarRect =
        m_VerticalScrollbar != nullptr ? m_VerticalScrollbar->GetComponent<RectTransform>().Get() : nullptr;
    // Room can be made only if the view and the bars are direct children of this object, because
    // their anchors are set relative to it. A missing bar counts as a child. When the view is this
    // object's own rectangle the test fails, so that rectangle is not driven.
    const bool viewIsChild = get_viewRect()->get_parent() == own;
    const bool hIsChild = m_HorizontalScrollbarRect == nullptr || m_HorizontalScrollbarRect->get_parent() == own;
    const bool vIsChild = m_VerticalScrollbarRect == nullptr || m_VerticalScrollbarRect->get_parent() == own;
    const bool allChildren = viewIsChild && hIsChild && vIsChild;
    // Each flag also needs its own bar, so an axis without one reserves no space.
    m_HSliderExpand = allChildren && m_HorizontalScrollbarRect != nullptr &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allChildren && m_VerticalScrollbarRect != nullptr &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight = m_HorizontalScrollbarRect != nullptr ? m_HorizontalScrollbarRect->get_rect().height : 0;
    m_VSliderWidth = m_VerticalScrollbarRect != nullptr ? m_VerticalScrollbarRect->get_rect().width : 0;
}

// Measures both bounds without widening small content to the view as UpdateBounds does. The layout
// steps use it after each resize, so that the next overflow test sees the new size.
void ScrollRect::RecomputeBounds()
{
    Rect view = get_viewRect()->get_rect();
    // This form takes a centre and half sizes, hence the division by two; UpdateBounds reaches the
    // same box through set_size with full sizes.
    m_ViewBounds =
        Bounds{Vector3{view.get_center().x, view.get_center().y, 0}, Vector3{view.width / 2, view.height / 2, 0}};
    m_ContentBounds = GetBounds();
}

// Finds the view size by trial. It starts with the view filling its parent, then takes width for
// the vertical bar and height for the horizontal one if the content overflows. Each step relies on
// the bounds left by the step before, so their order matters.
void ScrollRect::SetLayoutHorizontal()
{
    // Drops the claims of the last pass; this pass adds again only those that still apply.
    m_DriveTracker.Clear();
    if (m_HSliderExpand || m_VSliderExpand)
    {
        RectTransform* view = get_viewRect();
        m_DriveTracker.Add(this, view, kDrivenView);
        view->set_anchorMin(Vector2{0, 0});
        view->set_anchorMax(Vector2{1, 1});
        view->set_sizeDelta(Vector2{0, 0});
        view->set_anchoredPosition(Vector2{0, 0});
        // The content's size may depend on the view's, so it is laid out again at the full size
        // before overflow is tested.
        LayoutRebuilder::RebuildLayoutImmediately(m_Content);
        RecomputeBounds();
    }
    if (m_VSliderExpand && vScrollingNeeded())
    {
        RectTransform* view = get_viewRect();
        // With anchors stretched from 0 to 1, sizeDelta is the difference from the parent's size.
        // A bar 20 wide with spacing 2 gives -22, so a parent 200 wide leaves a view of 178.
        view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y});
        LayoutRebuilder::RebuildLayoutImmediately(m_Content);
        RecomputeBounds();
    }
    if (m_HSliderExpand && hScrollingNeeded())
    {
        RectTransform* view = get_viewRect();
        view->set_sizeDelta(Vector2{view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
        // Only the view's height has changed here, so the bounds are measured again without
        // another layout of the content.
        RecomputeBounds();
    }
    // Vertical scrolling may become needed only once the horizontal bar took its room.
    if (m_VSliderExpand && vScrollingNeeded())
    {
        RectTransform* view = get_viewRect();
        Vector2 delta = view->get_sizeDelta();
        // A zero x shows that the first vertical test took no width, and a negative y that the
        // horizontal bar took height. Together they single out the case still to be handled and
        // keep the height already set.
        if (delta.x == 0 && delta.y < 0)
            view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), delta.y});
    }
}

void ScrollRect::SetLayoutVertical()
{
    // The bars are placed first, using the bounds left by SetLayoutHorizontal; the bounds are then
    // measured again for the final view.
    UpdateScrollbarLayout();
    RecomputeBounds();
}

// Stretches each bar along its side of the parent and shortens it where the other bar is shown, so
// the two do not overlap in the corner. Each block depends on the other axis's expand flag,
// because that is the bar whose room must be left free.
void ScrollRect::UpdateScrollbarLayout()
{
    if (m_VSliderExpand && m_HorizontalScrollbar != nullptr)
    {
        RectTransform* bar = m_HorizontalScrollbarRect;
        m_DriveTracker.Add(this, bar, kDrivenHorizontalBar);
        bar->set_anchorMin(Vector2{0, bar->get_anchorMin().y});
        bar->set_anchorMax(Vector2{1, bar->get_anchorMax().y});
        bar->set_anchoredPosition(Vector2{0, bar->get_anchoredPosition().y});
        const float width = vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0;
        bar->set_sizeDelta(Vector2{width, bar->get_sizeDelta().y});
    }
    if (m_HSliderExpand && m_VerticalScrollbar != nullptr)
    {
        RectTransform* bar = m_VerticalScrollbarRect;
        m_DriveTracker.Add(this, bar, kDrivenVerticalBar);
        bar->set_anchorMin(Vector2{bar->get_anchorMin().x, 0});
        bar->set_anchorMax(Vector2{bar->get_anchorMax().x, 1});
        bar->set_anchoredPosition(Vector2{bar->get_anchoredPosition().x, 0});
        const float height = hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
        bar->set_sizeDelta(Vector2{bar->get_sizeDelta().x, height});
    }
}

// Makes sure a layout has taken place before positions are read or set, for instance in the first
// frame after enabling. During a running layout pass it does nothing, since forcing an update
// there would start a second one inside the first.
void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRunningLayoutPass())
        Canvas::ForceCanvasUpdate();
}

// Asks for a new layout only. Use SetDirtyCaching when a value read by UpdateCachedData has
// changed.
void ScrollRect::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    // Queuing this object leads to Rebuild, whose phase before layout refreshes the cached bar
    // data; the layout mark alone would not do that.
    CanvasUpdateRegistry::QueueLayoutRebuild(As<ICanvasRebuildTarget>(this));
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- Lifecycle ----

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    // The setters may have created the delegates already, and those are kept so that a later
    // removal finds the same instance.
    if (m_HorizontalListener == nullptr)
        m_HorizontalListener = MakeDelegate<FloatListener, &ScrollRect::SetHorizontalNormalizedPosition>(this);
    if (m_VerticalListener == nullptr)
        m_VerticalListener = MakeDelegate<FloatListener, &ScrollRect::SetVerticalNormalizedPosition>(this);
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, true);
    ListenTo(m_VerticalScrollbar, m_VerticalListener, true);
    CanvasUpdateRegistry::QueueLayoutRebuild(As<ICanvasRebuildTarget>(this));
}

void ScrollRect::OnDisable()
{
    // Taken out of the queue first, so that a pending rebuild does not reach a disabled component.
    CanvasUpdateRegistry::UnqueueRebuild(As<ICanvasRebuildTarget>(this));
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, false);
    ListenTo(m_VerticalScrollbar, m_VerticalListener, false);
    // The next enable starts with a fresh layout, gives up its hold on the driven rectangles until
    // then, and does not resume an old glide.
    m_HasRebuiltLayout = false;
    m_DriveTracker.Clear();
    m_Velocity = Vector2{0, 0};
    // Marks the layout directly, because SetDirty tests IsActive and would do nothing if the
    // component already counts as inactive.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Without content the component counts as inactive. The drag and wheel handlers rely on this test
// when they use m_Content with no null check of their own.
bool ScrollRect::IsActive()
{
    return UIBehaviour::IsActive() && m_Content != nullptr;
}

// ---- Dragging and the wheel ----

void ScrollRect::OnInitializePotentialDrag(PointerEventData* eventData)
{
    // A press stops a gliding content at once, even if no drag follows.
    if (IsLeft(eventData))
        m_Velocity = Vector2{0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData* eventData)
{
    if (!IsLeft(eventData) || !CallVirtual<&UIBehaviour::IsActive>(this))
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2{0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData->position, eventData->get_pressEventCamera(), m_PointerStartLocalCursor);
    // The content and cursor positions are both recorded at the start, and OnDrag works from this
    // pair rather than from the last frame. Rubber-band corrections therefore do not add up during
    // a drag.
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData* eventData)
{
    if (IsLeft(eventData))
        m_Dragging = false;
}

void ScrollRect::OnDrag(PointerEventData* eventData)
{
    if (!IsLeft(eventData) || !CallVirtual<&UIBehaviour::IsActive>(this))
        return;
    Vector2 cursor{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position,
                                                                  eventData->get_pressEventCamera(), cursor))
        return;
    UpdateBounds();
    // Start position plus cursor travel: content starting at 10, with the cursor going from 40 to
    // 65, is wanted at 35.
    Vector2 position{m_ContentStartPosition.x + cursor.x - m_PointerStartLocalCursor.x,
                     m_ContentStartPosition.y + cursor.y - m_PointerStartLocalCursor.y};
    Vector2 current = m_Content->get_anchoredPosition();
    // The bounds describe the content where it is now, so the offset is asked for the step from
    // the current position and not from the drag's start. Adding it puts the content exactly on
    // the edge.
    Vector2 offset = CalculateOffset(Vector2{position.x - current.x, position.y - current.y});
    position = Vector2{position.x + offset.x, position.y + offset.y};
    // Lets the content out past the edge again by a damped amount. Pulled 100 too far right in a
    // view 200 wide, offset.x is -100; the content is first set to the edge, then RubberDelta
    // returns about -43.1 and subtracting it leaves the content 43.1 past the edge.
    if (m_MovementType == MovementType::Elastic)
    {
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, m_ViewBounds.get_size().y);
    }
    MoveContentTo(position);
}

void ScrollRect::OnScroll(PointerEventData* data)
{
    if (!CallVirtual<&UIBehaviour::IsActive>(this))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Y is flipped so that a positive wheel step lowers the content and shows what lies above.
    Vector2 delta{data->scrollDelta.x, -data->scrollDelta.y};
    // With one axis enabled, the stronger wheel direction drives it. In a vertical list a delta of
    // (3, -1) becomes (0, 3), so sideways wheel movement scrolls too.
    if (m_Vertical && !m_Horizontal)
    {
        if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 current = m_Content->get_anchoredPosition();
    Vector2 position{current.x + delta.x * m_ScrollSensitivity, current.y + delta.y * m_ScrollSensitivity};
    // Only Clamped stops at the edge here. Elastic content may overshoot, and LateUpdate springs
    // it back.
    if (m_MovementType == MovementType::Clamped)
    {
        Vector2 offset = CalculateOffset(Vector2{position.x - current.x, position.y - current.y});
        position = Vector2{position.x + offset.x, position.y + offset.y};
    }
    MoveContentTo(position);
    UpdateBounds();
}

void ScrollRect::MoveContentTo(Vector2 position)
{
    // Goes through virtual dispatch so that an override in a derived class sees moves from
    // dragging, the wheel and inertia alike.
    CallVirtual<&ScrollRect::SetContentAnchoredPosition>(this, position);
}

// Puts back the current value on a disabled axis, so callers can compute both axes without
// checking. An unchanged position is not written, and a written one refreshes the bounds for the
// code that follows.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (Vector2::op_Equality(position, current))
        return;
    m_Content->set_anchoredPosition(position);
    UpdateBounds();
}

// ---- Motion ----

// A frame without time moves nothing and leaves the velocity alone: dividing the
// frame's movement by it would make the velocity, and then the content, NaN.
void ScrollRect::LateUpdate()
{
    if (m_Content == nullptr)
        return;
    EnsureLayoutHasRebuilt();
    UpdateScrollbarVisibility();
    UpdateBounds();
    const float dt = Time::get_unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2{0, 0});
    // Runs only when there is something to do: the content lies past an edge or still has speed.
    // During a drag the pointer alone decides the position.
    if (!m_Dragging &&
        (!Vector2::op_Equality(offset, Vector2{0, 0}) || !Vector2::op_Equality(m_Velocity, Vector2{0, 0})))
    {
        Vector2 current = m_Content->get_anchoredPosition();
        Vector2 position = current;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Each axis is handled separately, so one can spring back while the other still
            // glides.
            float speed = m_Velocity.get_Item(axis);
            if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0)
            {
                // SmoothDamp moves towards the position that removes the offset and updates speed
                // as it goes. Storing that speed lets the next frame carry on the same curve.
                position.set_Item(axis, Mathf::SmoothDamp(current.get_Item(axis),
                                                          current.get_Item(axis) + offset.get_Item(axis), speed,
                                                          m_Elasticity, std::numeric_limits<float>::infinity(), dt));
                // Speeds below one unit per second are cut to zero, so the motion ends instead of
                // fading out endlessly.
                if (Mathf::Abs(speed) < 1)
                    speed = 0;
                m_Velocity.set_Item(axis, speed);
            }
            else if (m_Inertia)
            {
                // Raising the rate to the frame time makes the decay independent of the frame
                // rate: two frames of 0.01 seconds slow the content as much as one of 0.02.
                speed *= Mathf::Pow(m_DecelerationRate, dt);
                if (Mathf::Abs(speed) < 1)
                    speed = 0;
                m_Velocity.set_Item(axis, speed);
                position.set_Item(axis, position.get_Item(axis) + speed * dt);
            }
            else
                m_Velocity.set_Item(axis, 0);
        }
        // When both axes have come to rest, the position computed in the loop is dropped and the
        // content stays where it is.
        if (!Vector2::op_Equality(m_Velocity, Vector2{0, 0}))
        {
            if (m_MovementType == MovementType::Clamped)
            {
                // Corrects the whole step of this frame, so a fast glide ends on the edge and not
                // beyond it.
                offset = CalculateOffset(Vector2{position.x - current.x, position.y - current.y});
                position = Vector2{position.x + offset.x, position.y + offset.y};
            }
            MoveContentTo(position);
        }
    }
    if (m_Dragging && m_Inertia && dt > 0)
    {
        Vector2 current = m_Content->get_anchoredPosition();
        // Derives speed from the distance covered since the stored position, which is why this
        // comes before UpdatePrevData below. The result is the velocity the content keeps when the
        // drag ends.
        Vector2 fresh{(current.x - m_PrevPosition.x) / dt, (current.y - m_PrevPosition.y) / dt};
        // Blends the new speed in to smooth jerky pointer movement. A frame of 0.02 seconds gives
        // it a weight of 0.2, and from 0.1 seconds on it replaces the old speed completely.
        const float t = Mathf::Clamp01(dt * 10);
        m_Velocity = Vector2{Mathf::Lerp(m_Velocity.x, fresh.x, t), Mathf::Lerp(m_Velocity.y, fresh.y, t)};
    }
    // A resize of the view or content also counts as a change, because it alters the bars and the
    // normalized position even if the content has not moved.
    if (Bounds::op_Inequality(m_ViewBounds, m_PrevViewBounds) ||
        Bounds::op_Inequality(m_ContentBounds, m_PrevContentBounds) ||
        !Vector2::op_Equality(m_Content->get_anchoredPosition(), m_PrevPosition))
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        UpdatePrevData();
    }
}

// Stores the state that LateUpdate compares against. It also runs after layout, where content may
// be missing, hence the fallback to zero.
void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = m_Content != nullptr ? m_Content->get_anchoredPosition() : Vector2{0, 0};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    const Vector3 content = m_ContentBounds.get_size();
    const Vector3 view = m_ViewBounds.get_size();
    if (m_HorizontalScrollbar != nullptr)
    {
        // The handle shows the visible share of the content and shrinks while it is overstretched:
        // a view of 100 over content of 400 gives 0.25, and 0.2 with an offset of 20. Empty
        // content gives a full handle and avoids a division by zero.
        m_HorizontalScrollbar->set_size(content.x > 0 ? Mathf::Clamp01((view.x - Mathf::Abs(offset.x)) / content.x)
                                                      : 1);
        m_HorizontalScrollbar->Set(get_horizontalNormalizedPosition(), true);
    }
    if (m_VerticalScrollbar != nullptr)
    {
        m_VerticalScrollbar->set_size(content.y > 0 ? Mathf::Clamp01((view.y - Mathf::Abs(offset.y)) / content.y) : 1);
        m_VerticalScrollbar->Set(get_verticalNormalizedPosition(), true);
    }
}

void ScrollRect::UpdateScrollbarVisibility()
{
    // Permanent bars are left alone, and SetActive is called only when the state really differs.
    if (m_VerticalScrollbar != nullptr && m_VerticalScrollbarVisibility != ScrollbarVisibility::Permanent &&
        m_VerticalScrollbar->get_gameObject()->get_activeSelf() != vScrollingNeeded())
        m_VerticalScrollbar->get_gameObject()->SetActive(vScrollingNeeded());
    if (m_HorizontalScrollbar != nullptr && m_HorizontalScrollbarVisibility != ScrollbarVisibility::Permanent &&
        m_HorizontalScrollbar->get_gameObject()->get_activeSelf() != hScrollingNeeded())
        m_HorizontalScrollbar->get_gameObject()->SetActive(hScrollingNeeded());
}

// ---- Positions ----

Vector2 ScrollRect::get_normalizedPosition()
{
    return Vector2{get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()};
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    // The second call measures the bounds again, so it works from the result of the first.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Returns how far the view has moved across the hidden part of the content: 0 at the left edge, 1
// at the right. For a view from 0 to 100 and content from -50 to 250, this is 50 / 200 = 0.25. The
// result is not clamped, so overstretched content gives values outside 0 to 1.
float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    const float content = m_ContentBounds.get_size().x;
    const float view = m_ViewBounds.get_size().x;
    // Nothing is hidden when the content fits, and equal sizes would divide by zero, so the answer
    // is one of the two ends.
    if (content <= view)
        return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
    return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (content - view);
}

// Same calculation on the y axis, where 0 is the bottom of the content and 1 the top.
float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    const float content = m_ContentBounds.get_size().y;
    const float view = m_ViewBounds.get_size().y;
    if (content <= view)
        return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
    return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (content - view);
}

// The inverse of the normalized getters, with axis 0 for x and 1 for y. It writes the anchored
// position directly instead of going through MoveContentTo, so it also moves an axis on which
// scrolling is turned off.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    if (m_Content == nullptr)
        return;
    // The length that can be scrolled. With 200 hidden and a value of 0.25, the content's lower
    // edge belongs 50 below the view's.
    const float hidden = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    const float wantedMin = m_ViewBounds.get_min().get_Item(axis) - value * hidden;
    // Moved through its anchored position, which follows the local position one for one.
    const float move = wantedMin - m_ContentBounds.get_min().get_Item(axis);
    // Tiny differences are ignored, so setting a value that was just read does not stop a glide
    // through rounding alone.
    if (Mathf::Abs(move) > 0.0001f)
    {
        Vector2 anchored = m_Content->get_anchoredPosition();
        anchored.set_Item(axis, anchored.get_Item(axis) + move);
        m_Content->set_anchoredPosition(anchored);
        // Ends the motion on this axis, as a glide would otherwise carry the content away from the
        // position just set.
        m_Velocity.set_Item(axis, 0);
        UpdateBounds();
    }
}

// ---- Bounds ----

void ScrollRect::UpdateBounds()
{
    // Takes the view's rectangle in its own local space, the space into which GetBounds converts
    // the content.
    Rect view = get_viewRect()->get_rect();
    m_ViewBounds = Bounds{};
    m_ViewBounds.set_center(Vector3{view.get_center().x, view.get_center().y, 0});
    m_ViewBounds.set_size(Vector3{view.width, view.height, 0});
    m_ContentBounds = GetBounds();
    if (m_Content == nullptr)
        return;
    Vector3 size = m_ContentBounds.get_size();
    Vector3 centre = m_ContentBounds.get_center();
    // A positive component means the content is smaller than the view on that axis. Its bounds are
    // then widened to the view's size, so that small content does not look like a gap to
    // CalculateOffset.
    const Vector3 excess = Vector3::op_Subtraction(m_ViewBounds.get_size(), size);
    Vector2 pivot = m_Content->get_pivot();
    if (excess.x > 0)
    {
        // Shifts the centre so that growth leaves the pivot's side in place. Content 120 wide in a
        // view of 200 has an excess of 80; with pivot 0 the centre moves right by 40 and the left
        // edge stays put, while pivot 0.5 grows both sides equally.
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0)
    {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(centre);
}

// Measures the content in the view's local space, so the two bounds can be compared even when the
// content is scaled or rotated. Without content it returns empty bounds.
Bounds ScrollRect::GetBounds()
{
    if (m_Content == nullptr)
        return Bounds{};
    constexpr float kMax = std::numeric_limits<float>::max();
    // Starting from the opposite extremes lets the first corner replace both values.
    Vector3 min{kMax, kMax, kMax};
    Vector3 max{-kMax, -kMax, -kMax};
    Matrix4x4 toView = get_viewRect()->get_worldToLocalMatrix();
    m_Content->FillWorldCorners(m_Corners);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toView.MultiplyPoint3x4(m_Corners->Data()[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    // Begins as a point at the lowest corner and is stretched to reach the highest.
    Bounds bounds{min, Vector3{0, 0, 0}};
    bounds.Encapsulate(max);
    return bounds;
}

// Returns the correction that closes a gap between content and view edge after a move by delta, or
// zero if there is none. It expects bounds from UpdateBounds: there the content is at least as
// large as the view, so a gap can open on one side only.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset{0, 0};
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 contentMin = XY(m_ContentBounds.get_min());
    Vector2 contentMax = XY(m_ContentBounds.get_max());
    Vector2 viewMin = XY(m_ViewBounds.get_min());
    Vector2 viewMax = XY(m_ViewBounds.get_max());
    if (m_Horizontal)
    {
        // With a view from 0 to 100 and content from 0 to 300, a delta of 20 opens a gap on the
        // left and gives -20; a delta of -230 puts the right edge at 70 and gives 30.
        contentMin.x += delta.x;
        contentMax.x += delta.x;
        if (contentMin.x > viewMin.x)
            offset.x = viewMin.x - contentMin.x;
        else if (contentMax.x < viewMax.x)
            offset.x = viewMax.x - contentMax.x;
    }
    if (m_Vertical)
    {
        contentMin.y += delta.y;
        contentMax.y += delta.y;
        if (contentMax.y < viewMax.y)
            offset.y = viewMax.y - contentMax.y;
        else if (contentMin.y > viewMin.y)
            offset.y = viewMin.y - contentMin.y;
    }
    return offset;
}

// Turns a distance past the edge into a shorter one with the same sign. Resistance grows with the
// distance, and the result approaches viewSize without reaching it: 100 in a view of 200 gives
// about 43.1, and 400 gives about 104.8.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    return (1 - 1 / (Mathf::Abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

void ScrollRect::Describe(ClassBuilder<ScrollRect>& c)
{
    using Self = ScrollRect;
    // Settings are private fields marked SerializeField, while caches, bounds and drag state are
    // marked as not serialized and have to be filled at run time. UpdateCachedData and the
    // rectangle getters refill the caches, and OnEnable creates the listeners. IsActive and
    // SetContentAnchoredPosition are registered as override and virtual, matching the CallVirtual
    // calls above.
    c.Name("RovedEngine.UI", "ScrollRect")
        .ClassAttribute<ComponentMenuAttribute>("UI/Scroll Rect")
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<UIBehaviour>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<IBeginDragHandler>()
        .Implements<IEndDragHandler>()
        .Implements<IDragHandler>()
        .Implements<IScrollHandler>()
        .Implements<ICanvasRebuildTarget>()
        .Implements<ILayoutElement>()
        .Implements<ILayoutGroup>()
        .RI2VAR_FIELD(m_Content, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Horizontal, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Vertical, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MovementType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Elasticity, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Inertia, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_DecelerationRate, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ScrollSensitivity, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Viewport, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_HorizontalScrollbar, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalScrollbar, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_HorizontalScrollbarVisibility, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalScrollbarVisibility, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_HorizontalScrollbarSpacing, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalScrollbarSpacing, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_OnValueChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_PointerStartLocalCursor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ContentStartPosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ViewRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ContentBounds, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ViewBounds, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Velocity, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Dragging, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PrevPosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PrevContentBounds, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PrevViewBounds, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HasRebuiltLayout, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HSliderExpand, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_VSliderExpand, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HSliderHeight, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_VSliderWidth, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CachedRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HorizontalScrollbarRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_VerticalScrollbarRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DriveTracker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Corners, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HorizontalListener, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_VerticalListener, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_content)
        .RI2VAR_METHOD(set_content)
        .RI2VAR_METHOD(get_horizontal)
        .RI2VAR_METHOD(set_horizontal)
        .RI2VAR_METHOD(get_vertical)
        .RI2VAR_METHOD(set_vertical)
        .RI2VAR_METHOD(get_movementType)
        .RI2VAR_METHOD(set_movementType)
        .RI2VAR_METHOD(get_elasticity)
        .RI2VAR_METHOD(set_elasticity)
        .RI2VAR_METHOD(get_inertia)
        .RI2VAR_METHOD(set_inertia)
        .RI2VAR_METHOD(get_decelerationRate)
        .RI2VAR_METHOD(set_decelerationRate)
        .RI2VAR_METHOD(get_scrollSensitivity)
        .RI2VAR_METHOD(set_scrollSensitivity)
        .RI2VAR_METHOD(get_viewport)
        .RI2VAR_METHOD(set_viewport)
        .RI2VAR_METHOD(get_horizontalScrollbar)
        .RI2VAR_METHOD(set_horizontalScrollbar)
        .RI2VAR_METHOD(get_verticalScrollbar)
        .RI2VAR_METHOD(set_verticalScrollbar)
        .RI2VAR_METHOD(get_horizontalScrollbarVisibility)
        .RI2VAR_METHOD(set_horizontalScrollbarVisibility)
        .RI2VAR_METHOD(get_verticalScrollbarVisibility)
        .RI2VAR_METHOD(set_verticalScrollbarVisibility)
        .RI2VAR_METHOD(get_horizontalScrollbarSpacing)
        .RI2VAR_METHOD(set_horizontalScrollbarSpacing)
        .RI2VAR_METHOD(get_verticalScrollbarSpacing)
        .RI2VAR_METHOD(set_verticalScrollbarSpacing)
        .RI2VAR_METHOD(get_onValueChanged)
        .RI2VAR_METHOD(set_onValueChanged)
        .RI2VAR_METHOD(get_velocity)
        .RI2VAR_METHOD(set_velocity)
        .RI2VAR_METHOD(get_viewRect, kMethodFamily)
        .RI2VAR_METHOD(get_normalizedPosition)
        .RI2VAR_METHOD(set_normalizedPosition)
        .RI2VAR_METHOD(get_horizontalNormalizedPosition)
        .RI2VAR_METHOD(set_horizontalNormalizedPosition)
        .RI2VAR_METHOD(get_verticalNormalizedPosition)
        .RI2VAR_METHOD(set_verticalNormalizedPosition)
        .RI2VAR_METHOD(SetHorizontalNormalizedPosition, kMethodPrivate)
        .RI2VAR_METHOD(SetVerticalNormalizedPosition, kMethodPrivate)
        .RI2VAR_METHOD(SetNormalizedPosition, kMethodPrivate)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(IsActive)
        .RI2VAR_VIRTUAL(StopMovement)
        .RI2VAR_VIRTUAL(OnScroll)
        .RI2VAR_VIRTUAL(OnInitializePotentialDrag)
        .RI2VAR_VIRTUAL(OnBeginDrag)
        .RI2VAR_VIRTUAL(OnEndDrag)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_VIRTUAL(SetContentAnchoredPosition, kMethodFamily)
        .RI2VAR_METHOD(LateUpdate, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_VIRTUAL(CalculateLayoutInputHorizontal)
        .RI2VAR_VIRTUAL(CalculateLayoutInputVertical)
        .RI2VAR_VIRTUAL(get_minWidth)
        .RI2VAR_VIRTUAL(get_preferredWidth)
        .RI2VAR_VIRTUAL(get_flexibleWidth)
        .RI2VAR_VIRTUAL(get_minHeight)
        .RI2VAR_VIRTUAL(get_preferredHeight)
        .RI2VAR_VIRTUAL(get_flexibleHeight)
        .RI2VAR_VIRTUAL(get_layoutPriority)
        .RI2VAR_VIRTUAL(SetLayoutHorizontal)
        .RI2VAR_VIRTUAL(SetLayoutVertical);
}
} // namespace RovedEngine::UI
