/*
 * Plays a curve-driven animation on a UI graphic in answer to UI events, with a fade of its alpha
 * as the concrete case. OnEvent filters by event mask and calls Play, which lets the derived class
 * prepare its range in StartAnimation and then hands over to the base CurveAnimation.
 * UpdateAnimation turns the curve's current value into an alpha between the prepared ends. The
 * range in currentFrom and currentTo is the state that links the two steps, so StartAnimation has
 * to run before the first update.
 */
#include "Game/ADV/UILib/UiCurveAnimation.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"

using namespace ri2var;

namespace Zurad
{
// Registers the enum under its name only.
void Describe(ClassBuilder<UiAnimationType>& c)
{
    c.Name("Zurad", "UiAnimationType");
}

// ---- UiCurveAnimation ----

void UiCurveAnimation::Ctor()
{
    CurveAnimation::Ctor();
    // A new component answers to this mask until scene data or the setter changes it.
    eventMask = kDefaultEventMask;
}

void UiCurveAnimation::Awake()
{
    // The graphic of the same object, unless the scene names another.
    if (!ToolKit::Exists(targetGraphic))
        targetGraphic = get_gameObject()->GetComponent<RovedEngine::UI::Graphic>().Get();
}

// HasEvent is called through virtual dispatch, so a derived class can decide for itself which
// events count. A play started by an event has no completion callback.
void UiCurveAnimation::OnEvent(int32_t mask)
{
    if (CallVirtual<&UiCurveAnimation::HasEvent>(this, mask))
        Play(nullptr);
}

// StartAnimation comes first because it sets the range and the starting look; run after the base
// Play, the first updates could still use the range of the previous play. CallVirtual reaches the
// derived version, such as the one in UiAlphaAnimation. The onComplete action may be null, as
// OnEvent passes it.
void UiCurveAnimation::Play(System::Action<>* onComplete)
{
    CallVirtual<&UiCurveAnimation::StartAnimation>(this);
    auto* onValue = MakeDelegate<System::Action<float>, &UiCurveAnimation::ApplyValue>(this);
    CurveAnimation::Play(onValue, onComplete);
}

// The class is abstract, and the entries marked as virtual are the ones a derived class replaces
// with RI2VAR_OVERRIDE. Play is registered with its signature to tell it from the base's Play,
// which takes two arguments.
void UiCurveAnimation::Describe(ClassBuilder<UiCurveAnimation>& c)
{
    using Self = UiCurveAnimation;
    using namespace RovedEngine::UI;
    c.Name("Zurad", "UiCurveAnimation")
        .Parent<CurveAnimation>()
        .Abstract()
        .Implements<IPointerEnterHandler>()
        .Implements<IPointerExitHandler>()
        .Implements<IPointerDownHandler>()
        .Implements<IPointerUpHandler>()
        .Implements<IPointerClickHandler>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<IBeginDragHandler>()
        .Implements<IDragHandler>()
        .Implements<IEndDragHandler>()
        .Implements<IDropHandler>()
        .Implements<IScrollHandler>()
        .Implements<IUpdateSelectedHandler>()
        .Implements<ISelectHandler>()
        .Implements<IDeselectHandler>()
        .Implements<IMoveHandler>()
        .Implements<ISubmitHandler>()
        .Implements<ICancelHandler>()
        .RI2VAR_FIELD(eventMask, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_eventMask")
        .RI2VAR_FIELD(animationType, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_animationType")
        .RI2VAR_FIELD(targetGraphic, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_targetGraphic")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(get_EventMask)
        .RI2VAR_METHOD(set_EventMask)
        .RI2VAR_METHOD(get_AnimationType)
        .RI2VAR_METHOD(set_AnimationType)
        .RI2VAR_METHOD(get_TargetGraphic)
        .RI2VAR_METHOD(set_TargetGraphic)
        .RI2VAR_VIRTUAL(StartAnimation)
        .RI2VAR_VIRTUAL(UpdateAnimation)
        .RI2VAR_VIRTUAL(HasEvent)
        .RI2VAR_VIRTUAL(OnEvent)
        .RI2VAR_OVERLOAD(Play, void(System::Action<>*))
        .RI2VAR_METHOD(ApplyValue)
        .RI2VAR_METHOD(OnPointerEnter)
        .RI2VAR_METHOD(OnPointerExit)
        .RI2VAR_METHOD(OnPointerDown)
        .RI2VAR_METHOD(OnPointerUp)
        .RI2VAR_METHOD(OnPointerClick)
        .RI2VAR_METHOD(OnInitializePotentialDrag)
        .RI2VAR_METHOD(OnBeginDrag)
        .RI2VAR_METHOD(OnDrag)
        .RI2VAR_METHOD(OnEndDrag)
        .RI2VAR_METHOD(OnDrop)
        .RI2VAR_METHOD(OnScroll)
        .RI2VAR_METHOD(OnUpdateSelected)
        .RI2VAR_METHOD(OnSelect)
        .RI2VAR_METHOD(OnDeselect)
        .RI2VAR_METHOD(OnMove)
        .RI2VAR_METHOD(OnSubmit)
        .RI2VAR_METHOD(OnCancel);
}

// ---- UiAlphaAnimation ----

RovedEngine::UI::Graphic& UiAlphaAnimation::Target()
{
    // An object without a UI graphic leaves the reference empty: its plays raise
    // NullReferenceException, which the event system logs.
    if (targetGraphic == nullptr)
        RaiseNullReference();
    return *targetGraphic;
}

// Changes a local copy of the colour and writes it back whole, so red, green and blue keep their
// values.
void UiAlphaAnimation::SetAlpha(float alpha)
{
    RovedEngine::Color color = Target().get_color();
    color.a = alpha;
    Target().set_color(color);
}

void UiAlphaAnimation::StartAnimation()
{
    // Read before the SetAlpha below overwrites it: the types that start or end at the current
    // value need the alpha as it was before this play.
    const float alpha = Target().get_color().a;
    switch (animationType)
    {
    case UiAnimationType::CurrentToEnd:
        currentFrom = alpha;
        currentTo = to;
        break;
    case UiAnimationType::StartToCurrent:
        currentFrom = from;
        currentTo = alpha;
        break;
    case UiAnimationType::StartToEnd:
        currentFrom = from;
        currentTo = to;
        break;
    case UiAnimationType::Relative:
        currentFrom = 0.0f;
        currentTo = by;
        break;
    // An unlisted type leaves the range of the previous play in place.
    default:
        break;
    }
    SetAlpha(currentFrom);
}

void UiAlphaAnimation::UpdateAnimation(float)
{
    // Linear between the two ends, with the curve value held to 0 to 1. From 0.2 to 0.8, a value
    // of 0.5 gives 0.2 + 0.6 * 0.5 = 0.5, and an overshoot of 1.3 counts as 1 and gives 0.8.
    const float value = currentFrom + (currentTo - currentFrom) * RovedEngine::Mathf::Clamp01(get_Value());
    SetAlpha(animationType == UiAnimationType::Relative ? Target().get_color().a + value : value);
}

// The settings from, to and by are serialized; currentFrom and currentTo are working values that
// StartAnimation derives from them and are not stored.
void UiAlphaAnimation::Describe(ClassBuilder<UiAlphaAnimation>& c)
{
    using Self = UiAlphaAnimation;
    c.Name("Zurad", "UiAlphaAnimation")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Animation/Alpha")
        .Parent<UiCurveAnimation>()
        .RI2VAR_FIELD(from, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_from")
        .RI2VAR_FIELD(to, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_to")
        .RI2VAR_FIELD(by, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_by")
        .RI2VAR_FIELD(currentFrom, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(currentTo, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_From)
        .RI2VAR_METHOD(set_From)
        .RI2VAR_METHOD(get_To)
        .RI2VAR_METHOD(set_To)
        .RI2VAR_METHOD(get_By)
        .RI2VAR_METHOD(set_By)
        .RI2VAR_OVERRIDE(StartAnimation)
        .RI2VAR_OVERRIDE(UpdateAnimation);
}
} // namespace Zurad
