/*
 * Turns a number in a range into the position of a fill and a handle, and turns drags and move
 * keys back into that number. Value changes from setters, pointer and keys meet in Set(float,
 * bool), which limits the value, stores it, places the visuals and then tells listeners.
 * RefreshReferences caches the parent rectangles that PlaceVisuals and DragTo work with, so it has
 * to run before them whenever a rectangle is assigned or the slider is enabled. Animation is the
 * exception: it writes the value field directly, and OnDidApplyAnimationProperties catches up
 * afterwards.
 */
#include "Managed/UI/Controls/Slider.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/AxisControl.h"
#include "Managed/UI/Graphics/Image.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<Slider::Direction>& c)
{
    // A nested type is registered under its outer type's name, joined by a slash.
    c.Name("RovedEngine.UI", "Slider/Direction");
}
void Describe(ClassBuilder<Slider::Axis>& c)
{
    c.Name("RovedEngine.UI", "Slider/Axis");
}
void Slider::SliderEvent::Describe(ClassBuilder<SliderEvent>& c)
{
    c.Name("RovedEngine.UI", "Slider/SliderEvent").Parent<PersistentEvent1<float>>().Serializable();
}

// ---- Properties ----

void Slider::Ctor()
{
    // The slider's own defaults are written before the base constructor runs, the order C# uses
    // for field initialisers. The event has to exist from here on, because Set invokes it without
    // a null test.
    m_MaxValue = 1;
    m_OnValueChanged = New<SliderEvent>();
    Selectable::Ctor();
}

int32_t Slider::AxisIndex()
{
    // The result indexes a Vector2: 0 is x and 1 is y. The direction crosses to AxisControl as a
    // plain number, so the Direction values have to agree with what AxisControl expects.
    return AxisControl::AxisOf(int32_t(m_Direction));
}

bool Slider::Reversed()
{
    return AxisControl::IsReversed(int32_t(m_Direction));
}

void Slider::set_fillRect(RectTransform* value)
{
    if (!SetPropertyUtility::SetClass(m_FillRect, value))
        return;
    // The containers must be looked up first, because PlaceVisuals decides by them whether there
    // is a fill or handle to move.
    RefreshReferences();
    PlaceVisuals();
}

void Slider::set_handleRect(RectTransform* value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, value))
        return;
    RefreshReferences();
    PlaceVisuals();
}

void Slider::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        PlaceVisuals();
}

void Slider::set_minValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MinValue, value))
        return;
    // Limits the current value to the new range and tells listeners if that moved it.
    SetValue(m_Value, true);
    // Still needed when the value stays put, since Set then returns before placing anything. With
    // a range of 0 to 1 and a value of 0.5, raising the maximum to 2 keeps 0.5 but moves the
    // normalised position from 0.5 to 0.25.
    PlaceVisuals();
}

void Slider::set_maxValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MaxValue, value))
        return;
    SetValue(m_Value, true);
    PlaceVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        return;
    // Switching whole numbers on rounds the stored value for good: 2.6 becomes 3, and switching
    // the flag off again does not bring 2.6 back.
    SetValue(m_Value, true);
    PlaceVisuals();
}

float Slider::get_value()
{
    // Rounds on reading as well, because m_Value can be written without passing through Set, as an
    // animation does.
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

void Slider::set_value(float value)
{
    SetValue(value, true);
}

void Slider::Set(float input)
{
    SetValue(input, true);
}

void Slider::SetValue(float value, bool sendCallback)
{
    // The overload is spelled out because Set has two signatures. Going through the virtual call
    // lets a derived slider that overrides the two-argument Set see these changes too.
    CallVirtual<Overload<Slider, void(float, bool)>(&Slider::Set)>(this, value, sendCallback);
}

float Slider::get_normalizedValue()
{
    // An empty range has no meaningful fraction, so the slider reports its start instead of
    // dividing by a difference near zero.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, Value());
}

void Slider::set_normalizedValue(float value)
{
    // Maps the fraction back to the range and hands it to the virtual setter, so limiting,
    // rounding and the event still apply. For a range of 10 to 20, 0.3 becomes 13.
    CallVirtual<&Slider::set_value>(this, Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::get_stepSize()
{
    // A tenth of the range per key move, so 0 to 5 gives steps of 0.5. Whole numbers step by 1,
    // since a smaller step could be rounded away.
    return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f;
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Read before set_direction overwrites it, as the layout change needs both the old and the new
    // direction.
    const Direction old = m_Direction;
    set_direction(direction);
    if (includeRectLayouts)
        AxisControl::ApplyDirectionToLayout(this, int32_t(old), int32_t(direction));
}

// ---- Value and visuals ----

float Slider::ClampToRange(float input)
{
    // For a whole-number range of 0 to 10, 12.4 is cut to 10 and 3.7 becomes 4.
    const float clamped = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
}

void Slider::Set(float input, bool sendCallback)
{
    const float value = ClampToRange(input);
    // Compares after limiting, so pushing past an end that is already reached sends no event. It
    // also stops a listener that sets the same value again from looping.
    if (m_Value == value)
        return;
    // Stored before the visuals are placed, because they read it back through get_normalizedValue.
    // The event comes last, so listeners find both value and visuals up to date and receive the
    // limited value, not the raw input.
    m_Value = value;
    PlaceVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(value);
}

void Slider::RefreshReferences()
{
    if (Alive(m_FillRect))
    {
        m_FillTransform = m_FillRect;
        m_FillImage = m_FillRect->GetComponent<Image>();
        if (Transform* parent = m_FillTransform->get_parent(); parent != nullptr)
            m_FillContainerRect = parent->GetComponent<RectTransform>();
    }
    else
    {
        // A null container tells PlaceVisuals to leave the fill alone.
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Alive(m_HandleRect))
    {
        m_HandleTransform = m_HandleRect;
        if (Transform* parent = m_HandleTransform->get_parent(); parent != nullptr)
            m_HandleContainerRect = parent->GetComponent<RectTransform>();
    }
    else
        m_HandleContainerRect = nullptr;
}

void Slider::PlaceVisuals()
{
    // Drops earlier claims first, so a rectangle that has been swapped out does not stay marked as
    // driven by this slider.
    m_Tracker.Clear();
    const float normalized = get_normalizedValue();
    const int32_t axis = AxisIndex();
    if (m_FillContainerRect != nullptr)
    {
        m_Tracker.Add(this, m_FillRect, kDrivenAnchors);
        // Start from a full stretch over the container; only the slider's axis is then narrowed.
        // At 0.25 along x the fill ends at anchorMax (0.25, 1), and when reversed it starts at
        // anchorMin (0.75, 0). A Filled image keeps the full stretch and shows the value through
        // its fill amount instead.
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        if (m_FillImage != nullptr && m_FillImage->get_type() == Image::Type::Filled)
            m_FillImage->set_fillAmount(normalized);
        else if (Reversed())
            anchorMin.set_Item(axis, 1 - normalized);
        else
            anchorMax.set_Item(axis, normalized);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect != nullptr)
    {
        m_Tracker.Add(this, m_HandleRect, kDrivenAnchors);
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        const float at = Reversed() ? 1 - normalized : normalized;
        // Both anchors get the same place along the axis, so the handle moves without stretching,
        // while it still spans the container across it.
        anchorMin.set_Item(axis, at);
        anchorMax.set_Item(axis, at);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

// ---- Pointer and keys ----

bool Slider::CanDrag(PointerEventData* eventData)
{
    return IsActive() && Virtual().IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
}

void Slider::DragTo(PointerEventData* eventData, Camera* camera)
{
    // The handle's container is preferred; a slider without a handle is dragged over the fill's
    // container.
    RectTransform* container = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    if (!Alive(container))
        return;
    const int32_t axis = AxisIndex();
    Rect area = container->get_rect();
    // Guards the division below, and written this way it also turns away a NaN size.
    if (!(area.get_size().get_Item(axis) > 0))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData->position, camera, local))
        return;
    // The local point is measured from the pivot, so subtracting the area's corner gives the
    // distance from its low edge. With a width of 200, area.x of -100, local.x of -50 and no
    // offset, that is 50, so t is 0.25, or 0.75 once reversed.
    Vector2 fromCorner{local.x - area.x - m_Offset.x, local.y - area.y - m_Offset.y};
    const float t = Mathf::Clamp01(fromCorner.get_Item(axis) / area.get_size().get_Item(axis));
    set_normalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each accepted press, so the grab point of an earlier drag cannot shift this one.
    m_Offset = Vector2{0, 0};
    if (m_HandleContainerRect != nullptr &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           eventData->get_enterEventCamera()))
    {
        Vector2 local{};
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                     eventData->get_pressEventCamera(), local))
            m_Offset = local;
    }
    else
        DragTo(eventData, eventData->get_pressEventCamera());
}

void Slider::OnDrag(PointerEventData* eventData)
{
    // Asked again on each drag event, because the slider may have been disabled since the press.
    if (CanDrag(eventData))
        DragTo(eventData, eventData->get_pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData* eventData)
{
    // Lets a drag begin with the first small movement, which fine adjustment needs.
    eventData->useDragThreshold = false;
}

void Slider::OnMove(AxisEventData* eventData)
{
    float wanted = 0;
    // The order matters: ValueForMove is reached only for a usable slider, and wanted counts only
    // when it returns true. Otherwise the move goes to the base class, which can pass the
    // selection to a neighbour.
    if (!IsActive() || !Virtual().IsInteractable() ||
        !AxisControl::ValueForMove(this, int32_t(m_Direction), eventData->get_moveDir(), Value(), get_stepSize(),
                                   wanted))
    {
        Selectable::OnMove(eventData);
        return;
    }
    CallVirtual<Overload<Slider, void(float)>(&Slider::Set)>(this, wanted);
}

Selectable* Slider::FindSelectableOnLeft()
{
    // Left and right ask about axis 0, up and down about axis 1. When AxisControl hides the
    // neighbour the answer is null; otherwise the base class searches as usual.
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 0) ? nullptr : Selectable::FindSelectableOnLeft();
}
Selectable* Slider::FindSelectableOnRight()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 0) ? nullptr : Selectable::FindSelectableOnRight();
}
Selectable* Slider::FindSelectableOnUp()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 1) ? nullptr : Selectable::FindSelectableOnUp();
}
Selectable* Slider::FindSelectableOnDown()
{
    return AxisControl::HidesNeighbour(this, int32_t(m_Direction), 1) ? nullptr : Selectable::FindSelectableOnDown();
}

// ---- Lifecycle ----

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // The cached references are registered as not serialized, so they are rebuilt on each enable
    // before anything uses them.
    RefreshReferences();
    // Brings a stored value back into range without telling listeners. Set does nothing more when
    // the value already fits, hence the separate PlaceVisuals.
    SetValue(m_Value, false);
    PlaceVisuals();
}

void Slider::OnDisable()
{
    // Releases the driven anchors while the slider is disabled; OnEnable claims them again through
    // PlaceVisuals.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive slider is skipped, as OnEnable places the visuals anyway.
    if (IsActive())
        PlaceVisuals();
}

// The animation wrote the value field: the visuals follow, and listeners hear of a
// change the visuals show.
void Slider::OnDidApplyAnimationProperties()
{
    m_Value = ClampToRange(m_Value);
    // The previous value is already overwritten, so the old position is read back from the visuals
    // below. Without a fill or handle this starting figure stands, equals the new one, and no
    // event is sent.
    float old = get_normalizedValue();
    const int32_t axis = AxisIndex();
    if (m_FillContainerRect != nullptr)
    {
        if (m_FillImage != nullptr && m_FillImage->get_type() == Image::Type::Filled)
            old = m_FillImage->get_fillAmount();
        else
            old = Reversed() ? 1 - m_FillRect->get_anchorMin().get_Item(axis) : m_FillRect->get_anchorMax().get_Item(axis);
    }
    else if (m_HandleContainerRect != nullptr)
    {
        // Undoes the placing done by PlaceVisuals: a reversed handle at anchor 0.75 stood for
        // 0.25.
        const float anchor = m_HandleRect->get_anchorMin().get_Item(axis);
        old = Reversed() ? 1 - anchor : anchor;
    }
    // Must follow the reads above, since it overwrites the anchors that still show the old
    // position.
    PlaceVisuals();
    if (old != get_normalizedValue())
        m_OnValueChanged->Invoke(m_Value);
}

void Slider::Describe(ClassBuilder<Slider>& c)
{
    using Self = Slider;
    // Registers the slider with the runtime type system. The two-argument Set is registered as
    // virtual, which is what lets the call in SetValue reach an override. Fields flagged
    // kFieldNotSerialized are working state, while the SerializeField ones are the saved settings.
    c.Name("RovedEngine.UI", "Slider")
        .ClassAttribute<ComponentMenuAttribute>("UI/Slider", 33)
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<Selectable>()
        .Implements<IDragHandler>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_FillRect, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_HandleRect, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Direction, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MinValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MaxValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_WholeNumbers, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Value, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_OnValueChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillImage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FillTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FillContainerRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HandleTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HandleContainerRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Offset, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Tracker, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_fillRect)
        .RI2VAR_METHOD(set_fillRect)
        .RI2VAR_METHOD(get_handleRect)
        .RI2VAR_METHOD(set_handleRect)
        .RI2VAR_METHOD(get_direction)
        .RI2VAR_METHOD(set_direction)
        .RI2VAR_METHOD(get_minValue)
        .RI2VAR_METHOD(set_minValue)
        .RI2VAR_METHOD(get_maxValue)
        .RI2VAR_METHOD(set_maxValue)
        .RI2VAR_METHOD(get_wholeNumbers)
        .RI2VAR_METHOD(set_wholeNumbers)
        .RI2VAR_METHOD(get_normalizedValue)
        .RI2VAR_METHOD(set_normalizedValue)
        .RI2VAR_METHOD(get_onValueChanged)
        .RI2VAR_METHOD(set_onValueChanged)
        .RI2VAR_METHOD(get_stepSize)
        .RI2VAR_METHOD(SetDirection)
        .RI2VAR_VIRTUAL(get_value)
        .RI2VAR_VIRTUAL(set_value)
        .Virtual<Overload<Self, void(float, bool)>(&Self::Set)>("Set", kMethodFamily)
        .Method<Overload<Self, void(float)>(&Self::Set)>("Set", kMethodFamily)
        .RI2VAR_OVERRIDE(OnPointerDown)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_VIRTUAL(OnInitializePotentialDrag)
        .RI2VAR_OVERRIDE(OnMove)
        .RI2VAR_OVERRIDE(FindSelectableOnLeft)
        .RI2VAR_OVERRIDE(FindSelectableOnRight)
        .RI2VAR_OVERRIDE(FindSelectableOnUp)
        .RI2VAR_OVERRIDE(FindSelectableOnDown)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone);
}
} // namespace RovedEngine::UI
