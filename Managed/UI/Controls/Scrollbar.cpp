/*
 * Turns drags, held presses and axis moves into a stored value and shows it by setting the
 * handle's anchors. The input handlers lead to Set, which clamps and stores the value, calls
 * PlaceVisuals and may notify listeners; get_value applies the steps on reading. RefreshReferences
 * has to run before PlaceVisuals, because a null m_ContainerRect means there is no handle to
 * place. isPointerDownAndNotDragging ties the pointer handlers to the PageRepeat coroutine: a
 * press raises it, and a release or the start of a drag lowers it.
 */
#include "Managed/UI/Controls/Scrollbar.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/AxisControl.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<Scrollbar::Direction>& c)
{
    c.Name("RovedEngine.UI", "Scrollbar/Direction");
}
void Scrollbar::ScrollEvent::Describe(ClassBuilder<ScrollEvent>& c)
{
    c.Name("RovedEngine.UI", "Scrollbar/ScrollEvent").Parent<PersistentEvent1<float>>().Serializable();
}

// ---- Properties ----

void Scrollbar::Ctor()
{
    // A new bar's handle covers a fifth of its container. The base constructor runs after the
    // bar's own fields are set.
    m_Size = 0.2f;
    m_OnValueChanged = New<ScrollEvent>();
    Selectable::Ctor();
}

// Gives 0 for the x axis and 1 for y, used both as a vector index and to pick width or height. The
// direction crosses over as a plain number, so AxisControl depends on the enum's numbering.
int32_t Scrollbar::AxisIndex()
{
    return AxisControl::AxisOf(int32_t(m_Direction));
}

bool Scrollbar::Reversed()
{
    return AxisControl::IsReversed(int32_t(m_Direction));
}

void Scrollbar::set_handleRect(RectTransform* value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, value))
        return;
    // The container is the new handle's parent, so it must be looked up again before PlaceVisuals
    // uses it.
    RefreshReferences();
    PlaceVisuals();
}

void Scrollbar::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        PlaceVisuals();
}

// The stored value is kept unstepped; the steps only show in what is read.
float Scrollbar::get_value()
{
    // Fewer than two steps means a continuous bar. The test also keeps a step count of 1 from
    // dividing by zero below.
    if (m_NumberOfSteps < 2)
        return m_Value;
    const float last = float(m_NumberOfSteps - 1);
    // With 5 steps, last is 4: a stored 0.3 becomes 1.2, rounds to 1 and reads as 0.25.
    return Mathf::Round(m_Value * last) / last;
}

void Scrollbar::set_size(float value)
{
    // The size is clamped before it is compared, so passing 1.5 to a bar already at 1 counts as no
    // change.
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        PlaceVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
        return;
    // Set returns early when the stored value equals the newly stepped one, so the handle is
    // placed again afterwards. For example, a stored 0.2 reads as 0 with 3 steps and as 0.2 with
    // 6: Set sees no change, yet the handle has to move.
    Set(m_Value, true);
    PlaceVisuals();
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // The old direction is saved first, because set_direction overwrites it and the layout change
    // needs both.
    const Direction old = m_Direction;
    set_direction(direction);
    if (includeRectLayouts)
        AxisControl::ApplyDirectionToLayout(this, int32_t(old), int32_t(direction));
}

// An input that leaves the stepped value alone still lands when the old stored
// value was not itself a step.
void Scrollbar::Set(float input, bool sendCallback)
{
    // This is the raw stored value, not the stepped one. With 5 steps, going from a stored 0.3 to
    // 0.26 reads 0.25 both times, but 0.3 differs from 0.25, so the callback still runs.
    const float old = m_Value;
    m_Value = Mathf::Clamp01(input);
    if (old == get_value())
        return;
    // The handle is placed before the callback, so listeners find the bar already showing the new
    // value.
    PlaceVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::RefreshReferences()
{
    // A dead handle, or one without a parent, leaves the container null; placing and dragging then
    // do nothing.
    Transform* parent = Alive(m_HandleRect) ? m_HandleRect->get_parent() : nullptr;
    m_ContainerRect = parent != nullptr ? parent->GetComponent<RectTransform>().Get() : nullptr;
}

void Scrollbar::PlaceVisuals()
{
    // Clearing comes before the null test, so a bar that has lost its handle also stops driving
    // the old rect.
    m_Tracker.Clear();
    if (m_ContainerRect == nullptr)
        return;
    m_Tracker.Add(this, m_HandleRect, kDrivenAnchors);
    // The axis across the bar keeps anchors 0 and 1, so the handle spans the container's full
    // thickness.
    Vector2 anchorMin{0, 0};
    Vector2 anchorMax{1, 1};
    const int32_t axis = AxisIndex();
    // The handle travels over what its own size leaves free. Value 0.25 with size 0.2 gives
    // movement 0.2: anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    const float movement = get_value() * (1 - m_Size);
    if (Reversed())
    {
        anchorMin.set_Item(axis, 1 - movement - m_Size);
        anchorMax.set_Item(axis, 1 - movement);
    }
    else
    {
        anchorMin.set_Item(axis, movement);
        anchorMax.set_Item(axis, movement + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

// ---- Pointer and keys ----

bool Scrollbar::CanDrag(PointerEventData* eventData)
{
    return IsActive() && Virtual().IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
}

void Scrollbar::DragTo(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left || m_ContainerRect == nullptr)
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->position,
                                                                  eventData->get_pressEventCamera(), local))
        return;
    Rect container = m_ContainerRect->get_rect();
    Rect handle = m_HandleRect->get_rect();
    Vector2 handleDelta = m_HandleRect->get_sizeDelta();
    // Subtracting the container's x and y measures from its lower left corner instead of its
    // pivot; m_Offset keeps the grabbed point of the handle under the pointer.
    Vector2 centre{local.x - m_Offset.x - container.x, local.y - m_Offset.y - container.y};
    // Half the anchored part of the handle, its size without sizeDelta, leads from its centre to
    // its near edge. In a 200 wide container with size 0.2 and no sizeDelta, a pointer at 60 gives
    // corner 40; of the remaining 160 that is 0.25, or 0.75 for RightToLeft.
    Vector2 corner{centre.x - (handle.width - handleDelta.x) * 0.5f, centre.y - (handle.height - handleDelta.y) * 0.5f};
    const float length = AxisIndex() == 0 ? container.width : container.height;
    const float remaining = length * (1 - m_Size);
    // A handle that fills the container has no room to travel, so the value stays and the
    // divisions below never see zero.
    if (remaining <= 0)
        return;
    switch (m_Direction)
    {
    case Direction::LeftToRight:
        Set(corner.x / remaining, true);
        break;
    case Direction::RightToLeft:
        Set(1 - corner.x / remaining, true);
        break;
    case Direction::BottomToTop:
        Set(corner.y / remaining, true);
        break;
    case Direction::TopToBottom:
        Set(1 - corner.y / remaining, true);
        break;
    }
}

void Scrollbar::OnBeginDrag(PointerEventData* eventData)
{
    // Paging ends before the drag is checked, so PageRepeat stops even if this drag is then
    // refused.
    isPointerDownAndNotDragging = false;
    if (!CanDrag(eventData) || m_ContainerRect == nullptr)
        return;
    // Without a hit on the handle the offset stays zero, and the next drag event centres the
    // handle on the pointer.
    m_Offset = Vector2{0, 0};
    Vector2 local{};
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                 eventData->get_pressEventCamera(), local))
    {
        Vector2 centre = m_HandleRect->get_rect().get_center();
        m_Offset = Vector2{local.x - centre.x, local.y - centre.y};
    }
}

void Scrollbar::OnDrag(PointerEventData* eventData)
{
    if (CanDrag(eventData) && m_ContainerRect != nullptr)
        DragTo(eventData);
}

void Scrollbar::OnPointerDown(PointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // The flag is raised before the coroutine starts, because the loop's first test reads it.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(PageRepeat(eventData));
}

void Scrollbar::OnPointerUp(PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData* eventData)
{
    // Dragging starts with the first movement, so small adjustments of the handle aren't
    // swallowed.
    eventData->useDragThreshold = false;
}

ri2var::Coroutine Scrollbar::PageRepeat(PointerEventData* eventData)
{
    while (isPointerDownAndNotDragging)
    {
        // The position is read again on each pass, so paging follows a moving pointer. Once the
        // handle is under it, the loop idles until the flag drops.
        Vector2 local{};
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                                eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                     eventData->get_pressEventCamera(), local))
        {
            // The point is in the handle's own space, so its sign tells the side. On a RightToLeft
            // bar the start lies at the right, hence the reversed test. At value 0.5 with size
            // 0.2, a page leads to 0.3 or 0.7.
            const float along = AxisIndex() == 0 ? local.x : local.y;
            const bool towardStart = Reversed() ? along >= 0 : along < 0;
            Set(towardStart ? get_value() - m_Size : get_value() + m_Size, true);
        }
        co_yield New<WaitForEndOfFrame>();
    }
    m_PointerDownRepeat = nullptr;
}

void Scrollbar::OnMove(AxisEventData* eventData)
{
    // wanted counts only when ValueForMove returns true; otherwise the move goes to the base
    // class, which looks for a neighbour to select.
    float wanted = 0;
    if (!IsActive() || !Virtual().IsInteractable() ||
        !AxisControl::ValueForMove(this, int32_t(m_Direction), eventData->get_moveDir(), get_value(), get_stepSize(),
                                   wanted))
    {
        Selectable::OnMove(eventData);
        return;
    }
    Set(wanted, true);
}

Selectable* Scrollbar::FindSelectableOnLeft()
{
    // A null answer makes the base OnMove leave the selection where it is. Left and right ask
    // about axis 0, up and down about axis 1.
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 0) ? nullptr : Selectable::FindSelectableOnLeft();
}
Selectable* Scrollbar::FindSelectableOnRight()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 0) ? nullptr : Selectable::FindSelectableOnRight();
}
Selectable* Scrollbar::FindSelectableOnUp()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 1) ? nullptr : Selectable::FindSelectableOnUp();
}
Selectable* Scrollbar::FindSelectableOnDown()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 1) ? nullptr : Selectable::FindSelectableOnDown();
}

// ---- Lifecycle ----

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    RefreshReferences();
    // Enabling must not look like a user's change, so no callback is sent. Set may also return
    // early, which is why the handle is placed explicitly after it.
    Set(m_Value, false);
    PlaceVisuals();
}

void Scrollbar::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive bar skips placing; OnEnable catches up on it.
    if (IsActive())
        PlaceVisuals();
}

void Scrollbar::Describe(ClassBuilder<Scrollbar>& c)
{
    using Self = Scrollbar;
    // An attribute belongs to the field named just before it, so their order matters. The fields
    // marked as not serialized are rebuilt or reset at run time, and the two Set overloads need
    // their signatures spelled out to be told apart.
    c.Name("RovedEngine.UI", "Scrollbar")
        .ClassAttribute<ComponentMenuAttribute>("UI/Scrollbar", 34)
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<Selectable>()
        .Implements<IBeginDragHandler>()
        .Implements<IDragHandler>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_HandleRect, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Direction, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Value, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Size, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_NumberOfSteps, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_OnValueChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ContainerRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Offset, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Tracker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PointerDownRepeat, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isPointerDownAndNotDragging, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_handleRect)
        .RI2VAR_METHOD(set_handleRect)
        .RI2VAR_METHOD(get_direction)
        .RI2VAR_METHOD(set_direction)
        .RI2VAR_METHOD(get_value)
        .RI2VAR_METHOD(set_value)
        .RI2VAR_METHOD(get_size)
        .RI2VAR_METHOD(set_size)
        .RI2VAR_METHOD(get_numberOfSteps)
        .RI2VAR_METHOD(set_numberOfSteps)
        .RI2VAR_METHOD(get_onValueChanged)
        .RI2VAR_METHOD(set_onValueChanged)
        .RI2VAR_METHOD(get_stepSize)
        .RI2VAR_METHOD(SetDirection)
        .RI2VAR_OVERLOAD(Set, void(float))
        .RI2VAR_OVERLOAD(Set, void(float, bool))
        .RI2VAR_VIRTUAL(OnBeginDrag)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_OVERRIDE(OnPointerDown)
        .RI2VAR_OVERRIDE(OnPointerUp)
        .RI2VAR_VIRTUAL(OnInitializePotentialDrag)
        .RI2VAR_OVERRIDE(OnMove)
        .RI2VAR_OVERRIDE(FindSelectableOnLeft)
        .RI2VAR_OVERRIDE(FindSelectableOnRight)
        .RI2VAR_OVERRIDE(FindSelectableOnUp)
        .RI2VAR_OVERRIDE(FindSelectableOnDown)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_METHOD(PageRepeat, kMethodPrivate)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone);
}
} // namespace RovedEngine::UI
