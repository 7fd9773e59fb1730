/*
 * Implements an on/off switch whose handle slides between two edges while handle and label colours
 * blend. Clicks and submits go through InternalToggle to Set, which stores the value, restarts the
 * slide coroutine and then notifies the listeners without waiting for the slide to end.
 * UpdateVisual does the drawing for a progress t from 0 (look of the previous value) to 1 (look of
 * the current one), and it reads _isOn, so the value must be stored first. Enabling the component
 * skips the slide and draws the end state.
 */
#include "Game/ADV/UILib/SlideToggle.h"

#include "Game/ADV/UILib/EaseFunctions.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/Material.h"
#include "Managed/Engine/Time.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"

#include <algorithm>

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::Time;
using RovedEngine::UI::Alive;
using RovedEngine::UI::Graphic;

namespace
{
// The same string serves as the key in the label dictionary and as the name of the child object
// that get_Labels looks for.
String* OnLabelKey()
{
    return Key<SlideToggle::kOnLabelName>();
}
String* OffLabelKey()
{
    return Key<SlideToggle::kOffLabelName>();
}
constexpr char kColorProperty[] = "_Color";
// Index 0 holds the colour of the on state and index 1 that of the off state; UpdateVisual relies
// on this order.
ColorPair* MakePair(Color first, Color second)
{
    ColorPair* pair = NewArray<Color>(2);
    pair->Data()[0] = first;
    pair->Data()[1] = second;
    return pair;
}
// The alpha the graphic's material tints with; a material without a colour tints with white.
float MaterialAlpha(Graphic* graphic)
{
    RovedEngine::Material* material = graphic->get_material();
    if (!Alive(material) || !material->HasProperty(Key<kColorProperty>()))
        return 1.0f;
    return material->GetColor(Key<kColorProperty>()).a;
}
Color WithAlpha(Color color, float alpha)
{
    color.a = alpha;
    return color;
}
} // namespace

void SlideToggle::SlideToggleEvent::Describe(ClassBuilder<SlideToggleEvent>& c)
{
    c.Name("Zurad", "SlideToggle/SlideToggleEvent").Parent<RovedEngine::PersistentEvent1<bool>>().Serializable();
}

void SlideToggle::Ctor()
{
    _labels = New<SlideToggleLabels>();
    // Both keys exist from the start with a null graphic, so finding a key does not prove there is
    // a label. That is why TryGetLabels also tests for null.
    _labels->set_Item(OnLabelKey(), nullptr);
    _labels->set_Item(OffLabelKey(), nullptr);
    _duration = 0.2f;
    _labelColors = MakePair(Color{0.863f, 0.863f, 0.863f, 1.0f}, Color{0.392f, 0.392f, 0.392f, 1.0f});
    _handleColors = MakePair(Color{0.188f, 0.729f, 0.172f, 1.0f}, Color{0.78f, 0.38f, 0.333f, 1.0f});
    _onValueChanged = New<SlideToggleEvent>();
    Selectable::Ctor();
}

// ---- Value ----

void SlideToggle::Set(bool value, bool notify)
{
    // Setting the present value again neither animates nor notifies, which also ends the chain
    // when a listener writes the same value back.
    if (_isOn == value)
        return;
    // Must come before the effect and the event: UpdateVisual takes its direction from _isOn, and
    // listeners that read the switch should see the new value.
    _isOn = value;
    PlayEffect(_easeType == EaseFunctions::kNoEase);
    if (notify)
        _onValueChanged->Invoke(_isOn);
}

void SlideToggle::InternalToggle()
{
    // Guards user input. Set has no such test, so code that calls it can change the value of a
    // switch that is inactive or not interactable.
    if (!IsActive() || !Virtual().IsInteractable())
        return;
    Set(!_isOn, true);
}

void SlideToggle::OnPointerClick(RovedEngine::UI::PointerEventData* eventData)
{
    if (eventData->button != RovedEngine::UI::PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void SlideToggle::OnSubmit(RovedEngine::UI::BaseEventData*)
{
    InternalToggle();
}

void SlideToggle::OnEnable()
{
    // The base class goes first, so the switch counts as enabled before its look is drawn.
    Selectable::OnEnable();
    _animating = false; // a disable stopped any animation: the look snaps to the value
    UpdateVisual(1.0f);
}

// ---- Look ----

void SlideToggle::PlayEffect(bool instant)
{
    // Without a handle the labels are not recoloured either; the value itself has already changed.
    if (!Alive(_handle))
        return;
    if (instant)
        UpdateVisual(1.0f);
    // Stopping the running slide first keeps two coroutines from moving the same handle in one
    // frame. Stop and start use the same key, because a stop by name finds coroutines that were
    // started by that name. The new slide begins at t = 0 and not at the handle's present place.
    StopCoroutine(Key<kAnimationName>());
    StartCoroutineByName(Key<kAnimationName>());
}

// Succeeds when both labels are known. On false one of the two outputs may still have been filled,
// so callers should use neither.
bool SlideToggle::TryGetLabels(Graphic*& onLabel, Graphic*& offLabel)
{
    return _labels->TryGetValue(OnLabelKey(), onLabel) && _labels->TryGetValue(OffLabelKey(), offLabel) &&
           onLabel != nullptr && offLabel != nullptr;
}

SlideToggleLabels* SlideToggle::get_Labels()
{
    Graphic* onLabel = nullptr;
    Graphic* offLabel = nullptr;
    if (TryGetLabels(onLabel, offLabel))
        return _labels;
    // The search runs while a label is missing and includes inactive children. If several graphics
    // share a label's name, the last one found wins. With no such child the search repeats on the
    // next call.
    for (Graphic* graphic : *GetComponentsInChildren<Graphic>(true))
    {
        String* name = graphic->get_gameObject()->get_name();
        if (TextEquals(name, OnLabelKey()))
            _labels->set_Item(OnLabelKey(), graphic);
        else if (TextEquals(name, OffLabelKey()))
            _labels->set_Item(OffLabelKey(), graphic);
    }
    return _labels;
}

RovedEngine::RectTransform* SlideToggle::get_HandleRect()
{
    // The cached rect counts while it belongs to the current handle's object, so replacing _handle
    // leads to a new lookup. _handle is used unchecked and must be alive, as UpdateVisual ensures.
    if (Alive(_handleRect) && RovedEngine::Object::op_Equality(_handleRect->get_gameObject(), _handle->get_gameObject()))
        return _handleRect;
    try
    {
        _handleRect = _handle->GetComponent<RovedEngine::RectTransform>().Get();
    }
    catch (...)
    {
        _handleRect = nullptr; // a handle without a rectangle is not slid
    }
    return _handleRect;
}

void SlideToggle::UpdateVisual(float t)
{
    // A switch that is not interactable is left as drawn, so the disabled alpha set in
    // TransitionToState is not overwritten.
    if (!Alive(_handle) || !get_interactable())
        return;
    // The easing function wants elapsed time, so the progress is scaled back: with a duration of
    // 0.2 and t = 0.5 it is asked for the value at 0.1 on a curve from 0 to 1. Without easing t
    // stays linear.
    if (_easeType != EaseFunctions::kNoEase)
        t = EaseFunctions::Evaluate(_easeType, _duration * t, 0.0f, 1.0f, _duration);

    if (RovedEngine::RectTransform* rect = get_HandleRect(); Alive(rect))
    {
        const float width = rect->get_rect().get_width();
        // The on state measures from edge 0 (left) and the off state from edge 1 (right). The
        // handle travels one handle width: with a width of 40 it starts at 40 plus the margin, is
        // at 30 plus the margin for t = 0.25, and rests at the margin.
        rect->AttachToParentEdge(_isOn ? 0 : 1, (1.0f - t) * width + kEdgeMargin, width);
    }
    // i is the previous value's colour, 1 - i the current one's.
    const int32_t i = _isOn ? 1 : 0;
    // When turning on, i is 1, so the blend runs from entry 1 (off) to entry 0 (on); turning off
    // runs the other way.
    _handle->set_color(Color::Lerp(_handleColors->Data()[i], _handleColors->Data()[1 - i], t));

    // Called for its effect and not its result: it fills the dictionary from the children before
    // TryGetLabels reads it.
    get_Labels();
    Graphic* onLabel = nullptr;
    Graphic* offLabel = nullptr;
    if (!TryGetLabels(onLabel, offLabel))
        return;
    onLabel->set_color(Color::Lerp(_labelColors->Data()[i], _labelColors->Data()[1 - i], t));
    // The indices are swapped against the line above, so the labels cross over. At t = 1 the label
    // of the current value has entry 0 and the other label has entry 1.
    offLabel->set_color(Color::Lerp(_labelColors->Data()[1 - i], _labelColors->Data()[i], t));
}

Coroutine SlideToggle::Animate()
{
    if (!Alive(_handle) || !IsActive())
        co_return;
    // Progress comes from the time passed and not from a frame count, so the slide takes _duration
    // at any frame rate. With a duration of 0.2, 0.05 after the start gives t = 0.25.
    const float start = Time::get_timeSinceLevelLoad();
    _animating = true;
    for (;;)
    {
        // No time to run over (a duration of zero or less) is the end at once;
        // the last frame stops at the end rather than past it.
        const float t = _duration > 0.0f ? std::min((Time::get_timeSinceLevelLoad() - start) / _duration, 1.0f) : 1.0f;
        if (_easeType == EaseFunctions::kNoEase || t >= 1.0f)
            break;
        UpdateVisual(t);
        // Waits for the next frame before the progress is measured again.
        co_yield nullptr;
    }
    // Draws the exact end state, since the loop leaves before drawing t = 1 and the last frame
    // shown may have been at 0.9.
    UpdateVisual(1.0f);
    _animating = false;
}

// The handle keeps its colour but takes the alpha of the disabled state, and
// gets the normal alpha back once the switch is usable again.
void SlideToggle::TransitionToState(SelectionState state, bool instant)
{
    // The base transition runs first, so the handle colour read below already includes whatever it
    // changed.
    Selectable::TransitionToState(state, instant);
    if (!Alive(_handle))
        return;
    const RovedEngine::UI::ColorBlock colors = get_colors();
    const Color current = _handle->get_color();
    if (state == SelectionState::Disabled)
    {
        // Swaps the alpha and keeps red, green and blue, so a disabled switch still shows whether
        // it is on or off.
        _handle->set_color(WithAlpha(current, colors.m_DisabledColor.a));
        return;
    }
    if (MaterialAlpha(_handle) != colors.m_DisabledColor.a)
        _handle->set_color(WithAlpha(current, colors.m_NormalColor.a));
}

void SlideToggle::Describe(ClassBuilder<SlideToggle>& c)
{
    using Self = SlideToggle;
    using namespace RovedEngine::UI;
    // The interfaces and the virtual methods belong together: OnPointerClick serves the click
    // handler, OnSubmit the submit handler, and Rebuild with the two done methods the canvas
    // rebuild target. Dropping one of these entries would leave its interface without a method to
    // call.
    c.Name("Zurad", "SlideToggle")
        .Parent<Selectable>()
        .Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(_animating, kFieldPrivate)
        .RI2VAR_FIELD(_labels, kFieldPrivate)
        .RI2VAR_FIELD(_duration, kFieldPrivate)
        .RI2VAR_FIELD(_labelColors, kFieldPrivate)
        .RI2VAR_FIELD(_handleColors, kFieldPrivate)
        .RI2VAR_FIELD(_easeType, kFieldPrivate)
        .RI2VAR_FIELD(_handle, kFieldPrivate)
        .RI2VAR_FIELD(_handleRect, kFieldPrivate)
        .RI2VAR_FIELD(_onValueChanged, kFieldPrivate)
        .RI2VAR_FIELD(_isOn, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_isOn)
        .RI2VAR_METHOD(set_isOn)
        .RI2VAR_METHOD(SetIsOn)
        .RI2VAR_METHOD(Set)
        .RI2VAR_METHOD(get_Labels)
        .RI2VAR_METHOD(PlayEffect)
        .RI2VAR_METHOD(InternalToggle)
        .RI2VAR_METHOD(UpdateVisual)
        .RI2VAR_METHOD(Animate, kMethodPrivate)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_METHOD(Start, kMethodFamily)
        .RI2VAR_OVERRIDE(TransitionToState, kMethodFamily)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone);
}
} // namespace Zurad
