/*
 * Plays a curve animation on a UI graphic when a UI event passes the component's mask, and
 * supplies a version that fades alpha. An event goes through OnEvent and HasEvent to Play, which
 * has the subclass fix its start and end values in StartAnimation and then starts the base
 * animation. The base calls back through ApplyCurveValue, which leads to the subclass's
 * UpdateAnimation. These steps are dispatched with CallVirtual because they are not C++ virtual
 * methods, and a direct call would reach the body in UiCurveAnimation.
 */
#include "Game/ADV/Screens/UiAnimations.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Mathf.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
// Repeats the names and values of UiAnimationType, so a change to the enum has to be made here
// too.
constexpr System::EnumMember kAnimationTypeMembers[] = {
    {u"CurrentToEnd", 0}, {u"StartToCurrent", 1}, {u"StartToEnd", 2}, {u"Relative", 3}};
// Has to match UiEventMask bit for bit. Each event has its own bit so that they combine:
// PointerClick and Submit together are 256 + 32768 = 33024.
constexpr System::EnumMember kEventMaskMembers[] = {
    {u"None", 0},
    {u"BeginDrag", 1 << 0},
    {u"Cancel", 1 << 1},
    {u"Deselect", 1 << 2},
    {u"Drag", 1 << 3},
    {u"Drop", 1 << 4},
    {u"EndDrag", 1 << 5},
    {u"InitializePotentialDrag", 1 << 6},
    {u"Move", 1 << 7},
    {u"PointerClick", 1 << 8},
    {u"PointerDown", 1 << 9},
    {u"PointerEnter", 1 << 10},
    {u"PointerExit", 1 << 11},
    {u"PointerUp", 1 << 12},
    {u"Scroll", 1 << 13},
    {u"Select", 1 << 14},
    {u"Submit", 1 << 15},
    {u"UpdateSelected", 1 << 16},
};
} // namespace

// The parameter only selects the overload; its value is not read.
std::span<const System::EnumMember> EnumMembers(UiAnimationType)
{
    return kAnimationTypeMembers;
}
void Describe(ClassBuilder<UiAnimationType>& c)
{
    c.Name("Zurad", "UiAnimationType");
}
std::span<const System::EnumMember> EnumMembers(UiEventMask)
{
    return kEventMaskMembers;
}
void Describe(ClassBuilder<UiEventMask>& c)
{
    c.Name("Zurad", "UiEventMask");
}

// ---- UiCurveAnimation ----

void UiCurveAnimation::Ctor()
{
    CurveAnimation::Ctor();
    _eventMask = UiEventMask::PointerClick;
}

void UiCurveAnimation::Awake()
{
    // A graphic set beforehand is kept. Without one, the object needs a Graphic of its own before
    // the animation can play.
    if (!ToolKit::Exists(_targetGraphic))
        _targetGraphic = GetComponent<RovedEngine::UI::Graphic>();
}

void UiCurveAnimation::Play(System::Action<>* onComplete)
{
    // The ends have to be fixed before the base starts, since the value callback interpolates
    // between them.
    CallVirtual<&UiCurveAnimation::StartAnimation>(this);
    // The callback may be null, which is what the Play without arguments passes.
    CurveAnimation::Play(MakeDelegate<System::Action<float>, &UiCurveAnimation::ApplyCurveValue>(this), onComplete);
}

void UiCurveAnimation::StartAnimation()
{
    // Takes the place of an abstract method: a subclass without its own StartAnimation fails here
    // on Play.
    RaiseMissingImplementation(this, MethodOf<&UiCurveAnimation::StartAnimation>());
}

void UiCurveAnimation::UpdateAnimation(float)
{
    RaiseMissingImplementation(this, MethodOf<&UiCurveAnimation::UpdateAnimation>());
}

void UiCurveAnimation::OnEvent(int32_t mask)
{
    // All bits of the argument have to be in the mask. With the mask at 256 a click (256) plays,
    // while a pointer enter (1024) does not.
    if (CallVirtual<&UiCurveAnimation::HasEvent>(this, mask))
        Play();
}

void UiCurveAnimation::Describe(ClassBuilder<UiCurveAnimation>& c)
{
    using Self = UiCurveAnimation;
    using namespace RovedEngine::UI;
    // Each interface listed here has its handler registered below, and a new event needs both as
    // well as a bit in UiEventMask. Play is registered by signature because its two overloads
    // share one name.
    c.Name("Zurad", "UiCurveAnimation")
        .Parent<CurveAnimation>()
        .Abstract()
        .Implements<IBeginDragHandler>()
        .Implements<ICancelHandler>()
        .Implements<IDeselectHandler>()
        .Implements<IDragHandler>()
        .Implements<IDropHandler>()
        .Implements<IEndDragHandler>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<IMoveHandler>()
        .Implements<IPointerClickHandler>()
        .Implements<IPointerDownHandler>()
        .Implements<IPointerEnterHandler>()
        .Implements<IPointerExitHandler>()
        .Implements<IPointerUpHandler>()
        .Implements<IScrollHandler>()
        .Implements<ISelectHandler>()
        .Implements<ISubmitHandler>()
        .Implements<IUpdateSelectedHandler>()
        .RI2VAR_FIELD(_eventMask, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_animationType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_targetGraphic, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(get_EventMask)
        .RI2VAR_METHOD(set_EventMask)
        .RI2VAR_METHOD(get_AnimationType)
        .RI2VAR_METHOD(set_AnimationType)
        .RI2VAR_METHOD(get_TargetGraphic)
        .RI2VAR_METHOD(set_TargetGraphic)
        .RI2VAR_OVERLOAD(Play, void())
        .RI2VAR_OVERLOAD(Play, void(System::Action<>*))
        .RI2VAR_VIRTUAL(StartAnimation, kMethodFamily)
        .RI2VAR_VIRTUAL(UpdateAnimation, kMethodFamily)
        .RI2VAR_VIRTUAL(HasEvent, kMethodFamily)
        .RI2VAR_VIRTUAL(OnEvent, kMethodFamily)
        .RI2VAR_VIRTUAL(OnBeginDrag)
        .RI2VAR_VIRTUAL(OnCancel)
        .RI2VAR_VIRTUAL(OnDeselect)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_VIRTUAL(OnDrop)
        .RI2VAR_VIRTUAL(OnEndDrag)
        .RI2VAR_VIRTUAL(OnInitializePotentialDrag)
        .RI2VAR_VIRTUAL(OnMove)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnPointerDown)
        .RI2VAR_VIRTUAL(OnPointerEnter)
        .RI2VAR_VIRTUAL(OnPointerExit)
        .RI2VAR_VIRTUAL(OnPointerUp)
        .RI2VAR_VIRTUAL(OnScroll)
        .RI2VAR_VIRTUAL(OnSelect)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_VIRTUAL(OnUpdateSelected)
        .RI2VAR_METHOD(ApplyCurveValue, kMethodPrivate);
}

// ---- UiAlphaAnimation ----

void UiAlphaAnimation::StartAnimation()
{
    Ref<RovedEngine::UI::Graphic> graphic = _targetGraphic;
    // Read before SetAlpha overwrites it below, since two of the types use the current alpha as
    // one of their ends.
    const float alpha = graphic->get_color().a;
    // With a current alpha of 0.4, _from 0 and _to 1, CurrentToEnd runs from 0.4 to 1,
    // StartToCurrent from 0 to 0.4 and StartToEnd from 0 to 1.
    switch (_animationType)
    {
    case UiAnimationType::CurrentToEnd:
        _currentFrom = alpha;
        _currentTo = _to;
        break;
    case UiAnimationType::StartToCurrent:
        _currentFrom = _from;
        _currentTo = alpha;
        break;
    case UiAnimationType::StartToEnd:
        _currentFrom = _from;
        _currentTo = _to;
        break;
    case UiAnimationType::Relative:
        _currentFrom = 0;
        _currentTo = _by;
        break;
    }
    // A relative animation therefore starts from transparent.
    SetAlpha(_currentFrom);
}

void UiAlphaAnimation::UpdateAnimation(float)
{
    // The value is taken from the base animation, not from the parameter. Clamping keeps it
    // between the two ends: from 0.2 to 1, a curve value of 0.5 gives 0.6 and one of 1.3 gives 1.
    const float value =
        _currentFrom + (_currentTo - _currentFrom) * RovedEngine::Mathf::Clamp01(CurveAnimation::get_Value());
    if (_animationType == UiAnimationType::Relative)
        SetAlpha(Ref<RovedEngine::UI::Graphic>(_targetGraphic)->get_color().a + value);
    else
        SetAlpha(value);
}

// Reads the colour, replaces the alpha and writes it back whole, so red, green and blue keep their
// values.
void UiAlphaAnimation::SetAlpha(float alpha)
{
    Ref<RovedEngine::UI::Graphic> graphic = _targetGraphic;
    RovedEngine::Color color = graphic->get_color();
    color.a = alpha;
    graphic->set_color(color);
}

// The two current ends are worked out again by every StartAnimation, so they are kept out of
// serialization, unlike the three settings.
void UiAlphaAnimation::Describe(ClassBuilder<UiAlphaAnimation>& c)
{
    using Self = UiAlphaAnimation;
    c.Name("Zurad", "UiAlphaAnimation")
        .Parent<UiCurveAnimation>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Animation/Alpha")
        .RI2VAR_FIELD(_from, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_to, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_by, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_currentFrom, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_currentTo, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_From)
        .RI2VAR_METHOD(set_From)
        .RI2VAR_METHOD(get_To)
        .RI2VAR_METHOD(set_To)
        .RI2VAR_METHOD(get_By)
        .RI2VAR_METHOD(set_By)
        .RI2VAR_OVERRIDE(StartAnimation, kMethodFamily)
        .RI2VAR_OVERRIDE(UpdateAnimation, kMethodFamily);
}
} // namespace Zurad
