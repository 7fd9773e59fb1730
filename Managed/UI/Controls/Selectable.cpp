/*
 * Runs the pointer, selection and navigation behaviour shared by interactive controls and shows
 * the resulting state as a tint, sprite or animation trigger. Event handlers change one of three
 * flags and call ReevaluateState, which derives the state from them; ApplyCurrentState swaps in
 * the disabled look where needed and passes it to TransitionToState. Calls a subclass may replace
 * go through Virtual(). Enabled controls stand in one static list, filled by OnEnable and emptied
 * by OnDisable, which FindSelectableInDirection searches for the best neighbour. The value types
 * at the top supply the Equals tests by which setters ignore unchanged values.
 */
#include "Managed/UI/Controls/Selectable.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/Image.h"

#include <limits>

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<Navigation::Mode>& c)
{
    c.Name("RovedEngine.UI", "Navigation/Mode");
}
void Describe(ClassBuilder<Selectable::SelectionState>& c)
{
    c.Name("RovedEngine.UI", "Selectable/SelectionState");
}
void Describe(ClassBuilder<Selectable::TransitionMode>& c)
{
    c.Name("RovedEngine.UI", "Selectable/TransitionMode");
}

namespace
{
// Uses the engine's equality operator instead of comparing raw pointers, so the checks below agree
// with how engine objects compare elsewhere.
bool SameObject(Object* a, Object* b)
{
    return Object::op_Equality(a, b);
}
bool SameColor(Color a, Color b)
{
    return Color::op_Equality(a, b);
}
// Maps 0 to 255 onto 0 to 1: 200 becomes about 0.784 and 128 about 0.502.
Color FromBytes(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return Color{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}
// Alpha is scaled along with the colour, and nothing is clamped: 0.8 with factor 2 gives 1.6.
Color Times(Color color, float factor)
{
    return Color{color.r * factor, color.g * factor, color.b * factor, color.a * factor};
}
} // namespace

// ---- Value types ----

bool Navigation::Equals(Navigation other)
{
    // The four targets are compared in every mode, so changing an explicit target counts as a
    // change even while the mode doesn't use it.
    return m_Mode == other.m_Mode && SameObject(m_SelectOnUp, other.m_SelectOnUp) &&
           SameObject(m_SelectOnDown, other.m_SelectOnDown) && SameObject(m_SelectOnLeft, other.m_SelectOnLeft) &&
           SameObject(m_SelectOnRight, other.m_SelectOnRight);
}

void Navigation::Describe(ClassBuilder<Navigation>& c)
{
    using Self = Navigation;
    // FormerlySerializedAs lets data saved under an older field name load into the renamed field;
    // dropping one would lose that value from old assets. Each attribute attaches to the field
    // listed just before it.
    c.Name("RovedEngine.UI", "Navigation")
        .Serializable()
        .RI2VAR_FIELD(m_Mode, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("mode")
        .RI2VAR_FIELD(m_SelectOnUp, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("selectOnUp")
        .RI2VAR_FIELD(m_SelectOnDown, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("selectOnDown")
        .RI2VAR_FIELD(m_SelectOnLeft, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("selectOnLeft")
        .RI2VAR_FIELD(m_SelectOnRight, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("selectOnRight")
        .RI2VAR_METHOD(get_mode)
        .RI2VAR_METHOD(set_mode)
        .RI2VAR_METHOD(get_selectOnUp)
        .RI2VAR_METHOD(set_selectOnUp)
        .RI2VAR_METHOD(get_selectOnDown)
        .RI2VAR_METHOD(set_selectOnDown)
        .RI2VAR_METHOD(get_selectOnLeft)
        .RI2VAR_METHOD(set_selectOnLeft)
        .RI2VAR_METHOD(get_selectOnRight)
        .RI2VAR_METHOD(set_selectOnRight)
        .RI2VAR_METHOD(get_defaultNavigation)
        .RI2VAR_METHOD(Equals);
}

ColorBlock ColorBlock::get_defaultColorBlock()
{
    // The values are positional: normal, highlighted, pressed, disabled, multiplier, fade
    // duration. Disabled shares the pressed grey and differs by its half alpha. A multiplier of 1
    // leaves the colours as they are.
    return ColorBlock{FromBytes(255, 255, 255, 255), FromBytes(245, 245, 245, 255), FromBytes(200, 200, 200, 255),
                      FromBytes(200, 200, 200, 128), 1.0f, 0.1f};
}

bool ColorBlock::Equals(ColorBlock other)
{
    // The multiplier and the fade duration are compared exactly, so the smallest difference makes
    // set_colors store the block and report a change.
    return SameColor(m_NormalColor, other.m_NormalColor) && SameColor(m_HighlightedColor, other.m_HighlightedColor) &&
           SameColor(m_PressedColor, other.m_PressedColor) && SameColor(m_DisabledColor, other.m_DisabledColor) &&
           m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
}

void ColorBlock::Describe(ClassBuilder<ColorBlock>& c)
{
    using Self = ColorBlock;
    // The highlighted colour answers to two older names, so data saved with a separate selected
    // colour loads into it. That fits the state machine, where a selected control is shown as
    // highlighted.
    c.Name("RovedEngine.UI", "ColorBlock")
        .Serializable()
        .RI2VAR_FIELD(m_NormalColor, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("normalColor")
        .RI2VAR_FIELD(m_HighlightedColor, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("highlightedColor")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_SelectedColor")
        .RI2VAR_FIELD(m_PressedColor, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("pressedColor")
        .RI2VAR_FIELD(m_DisabledColor, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("disabledColor")
        .RI2VAR_FIELD(m_ColorMultiplier, kFieldPrivate)
        .RI2VAR_FIELD(m_FadeDuration, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("fadeDuration")
        .RI2VAR_METHOD(get_normalColor)
        .RI2VAR_METHOD(set_normalColor)
        .RI2VAR_METHOD(get_highlightedColor)
        .RI2VAR_METHOD(set_highlightedColor)
        .RI2VAR_METHOD(get_pressedColor)
        .RI2VAR_METHOD(set_pressedColor)
        .RI2VAR_METHOD(get_disabledColor)
        .RI2VAR_METHOD(set_disabledColor)
        .RI2VAR_METHOD(get_colorMultiplier)
        .RI2VAR_METHOD(set_colorMultiplier)
        .RI2VAR_METHOD(get_fadeDuration)
        .RI2VAR_METHOD(set_fadeDuration)
        .RI2VAR_METHOD(get_defaultColorBlock)
        .RI2VAR_METHOD(Equals);
}

bool SpriteState::Equals(SpriteState other)
{
    // Three sprites suffice because the normal state has none: it clears the override instead.
    return SameObject(m_HighlightedSprite, other.m_HighlightedSprite) &&
           SameObject(m_PressedSprite, other.m_PressedSprite) && SameObject(m_DisabledSprite, other.m_DisabledSprite);
}

void SpriteState::Describe(ClassBuilder<SpriteState>& c)
{
    using Self = SpriteState;
    c.Name("RovedEngine.UI", "SpriteState")
        .Serializable()
        .RI2VAR_FIELD(m_HighlightedSprite, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_SelectedSprite")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("highlightedSprite")
        .RI2VAR_FIELD(m_PressedSprite, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("pressedSprite")
        .RI2VAR_FIELD(m_DisabledSprite, kFieldPrivate)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("disabledSprite")
        .RI2VAR_METHOD(get_highlightedSprite)
        .RI2VAR_METHOD(set_highlightedSprite)
        .RI2VAR_METHOD(get_pressedSprite)
        .RI2VAR_METHOD(set_pressedSprite)
        .RI2VAR_METHOD(get_disabledSprite)
        .RI2VAR_METHOD(set_disabledSprite)
        .RI2VAR_METHOD(Equals);
}

void AnimationTriggers::Ctor()
{
    // These names have to match trigger parameters in the control's animator controller. They are
    // defaults that serialized data or the setters may replace.
    m_NormalTrigger = StringNew("Normal");
    m_HighlightedTrigger = StringNew("Highlighted");
    m_PressedTrigger = StringNew("Pressed");
    m_DisabledTrigger = StringNew("Disabled");
}

void AnimationTriggers::Describe(ClassBuilder<AnimationTriggers>& c)
{
    using Self = AnimationTriggers;
    c.Name("RovedEngine.UI", "AnimationTriggers")
        .Serializable()
        .RI2VAR_FIELD(m_NormalTrigger, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("normalTrigger")
        .RI2VAR_FIELD(m_HighlightedTrigger, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_SelectedTrigger")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("highlightedTrigger")
        .RI2VAR_FIELD(m_PressedTrigger, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("pressedTrigger")
        .RI2VAR_FIELD(m_DisabledTrigger, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("disabledTrigger")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_normalTrigger)
        .RI2VAR_METHOD(set_normalTrigger)
        .RI2VAR_METHOD(get_highlightedTrigger)
        .RI2VAR_METHOD(set_highlightedTrigger)
        .RI2VAR_METHOD(get_pressedTrigger)
        .RI2VAR_METHOD(set_pressedTrigger)
        .RI2VAR_METHOD(get_disabledTrigger)
        .RI2VAR_METHOD(set_disabledTrigger);
}

// ---- Virtual dispatch ----

bool Selectable::Dispatch::IsInteractable()
{
    // Looks up the most derived version of the method through the runtime, so a subclass that
    // overrides it is the one asked. Code in this class that needs the override must go through
    // Virtual() and not call the method directly.
    return CallVirtual<&Selectable::IsInteractable>(self);
}
void Selectable::Dispatch::TransitionToState(SelectionState state, bool instant)
{
    CallVirtual<&Selectable::TransitionToState>(self, state, instant);
}
void Selectable::Dispatch::ClearStateInstantly()
{
    CallVirtual<&Selectable::ClearStateInstantly>(self);
}
// The four finders are dispatched so that a control can keep moves for itself; Scrollbar, for one,
// may answer null here.
Selectable* Selectable::Dispatch::FindSelectableOnLeft()
{
    return CallVirtual<&Selectable::FindSelectableOnLeft>(self);
}
Selectable* Selectable::Dispatch::FindSelectableOnRight()
{
    return CallVirtual<&Selectable::FindSelectableOnRight>(self);
}
Selectable* Selectable::Dispatch::FindSelectableOnUp()
{
    return CallVirtual<&Selectable::FindSelectableOnUp>(self);
}
Selectable* Selectable::Dispatch::FindSelectableOnDown()
{
    return CallVirtual<&Selectable::FindSelectableOnDown>(self);
}

// ---- Properties ----

void Selectable::Ctor()
{
    // Sets the defaults before the base constructor runs. Group permission starts as true, so the
    // first OnCanvasGroupChanged reports something only if a group denies. The list made here is a
    // reusable buffer for that walk.
    m_Navigation = Navigation::get_defaultNavigation();
    m_Transition = TransitionMode::ColorTint;
    m_Colors = ColorBlock::get_defaultColorBlock();
    m_AnimationTriggers = New<AnimationTriggers>();
    m_Interactable = true;
    m_GroupsAllowInteraction = true;
    m_CanvasGroupCache = New<List<CanvasGroup*>>();
    UIBehaviour::Ctor();
}

List<Selectable*>* Selectable::get_allSelectables()
{
    // Created on first use and shared by all controls. It is the live list, not a copy, so a
    // caller that changes it changes navigation.
    if (s_List == nullptr)
        s_List = New<List<Selectable*>>();
    return s_List;
}

void Selectable::set_navigation(Navigation value)
{
    // Equal values return early, which spares a needless OnPropertyChanged. The struct setters
    // below work the same way with their own Equals.
    if (m_Navigation.Equals(value))
        return;
    m_Navigation = value;
    OnPropertyChanged();
}

void Selectable::set_transition(TransitionMode value)
{
    // SetStruct stores the value and tells whether it differed, so the test is also the
    // assignment.
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnPropertyChanged();
}

void Selectable::set_colors(ColorBlock value)
{
    if (m_Colors.Equals(value))
        return;
    m_Colors = value;
    OnPropertyChanged();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (m_SpriteState.Equals(value))
        return;
    m_SpriteState = value;
    OnPropertyChanged();
}

void Selectable::set_animationTriggers(AnimationTriggers* value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnPropertyChanged();
}

void Selectable::set_targetGraphic(Graphic* value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
        OnPropertyChanged();
}

void Selectable::set_interactable(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value))
        return;
    EventSystem* eventSystem = EventSystem::get_current();
    // A control that stops being interactable gives up the selection, but only if it holds it:
    // another object's selection is left alone. By this point m_Interactable already has its new
    // value.
    if (!m_Interactable && Alive(eventSystem) &&
        SameObject(eventSystem->get_currentSelectedGameObject(), get_gameObject()))
        eventSystem->SetSelectedGameObject(nullptr);
    OnPropertyChanged();
}

Image* Selectable::get_image()
{
    // Null when the target graphic is some other kind of graphic, so callers have to check the
    // result.
    return As<Image>(m_TargetGraphic);
}

Animator* Selectable::get_animator()
{
    // Looked up on each call and not cached, so an Animator added or removed later is noticed.
    return GetComponent<Animator>();
}

// ---- State machine ----

bool Selectable::IsPressed()
{
    // Both flags are needed: dragging off a held control ends the pressed look, and coming back
    // while still holding restores it.
    return IsActive() && isPointerInside && isPointerDown;
}

bool Selectable::IsHighlighted(BaseEventData* eventData)
{
    // Pressed excludes highlighted, so the two states can't both be true.
    if (!IsActive() || IsPressed())
        return false;
    bool selected = hasSelection;
    if (auto* pointer = As<PointerEventData>(eventData))
    {
        GameObject* press = pointer->get_pointerPress();
        GameObject* self = get_gameObject();
        // A pointer event highlights in three cases: the press began here and has moved outside,
        // the pointer is inside after a press on this control, or it is inside with no press at
        // all. A pointer that comes in while holding another control therefore doesn't highlight
        // this one. Events of other kinds just ask whether the pointer is inside.
        selected = selected || (isPointerDown && !isPointerInside && SameObject(press, self)) ||
                   (!isPointerDown && isPointerInside && SameObject(press, self)) ||
                   (!isPointerDown && isPointerInside && SameObject(press, nullptr));
    }
    else
        selected = selected || isPointerInside;
    return selected;
}

void Selectable::UpdateState(BaseEventData* eventData)
{
    // The order sets the priority: pressed, then highlighted, then normal. Disabled is never
    // stored here; ApplyCurrentState puts it on top.
    if (IsPressed())
        m_CurrentState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentState = SelectionState::Highlighted;
    else
        m_CurrentState = SelectionState::Normal;
}

void Selectable::ReevaluateState(BaseEventData* eventData)
{
    // An inactive control shows nothing new, but the handlers have already stored their flag by
    // now, so it isn't lost.
    if (!IsActive())
        return;
    UpdateState(eventData);
    ApplyCurrentState(false);
}

// A disabled look leaves the stored state alone, so the pointer state returns with interactability.
void Selectable::ApplyCurrentState(bool instant)
{
    SelectionState state = m_CurrentState;
    // Asks the virtual version, so a subclass with its own rule for interactability gets the
    // disabled look as well.
    if (IsActive() && !Virtual().IsInteractable())
        state = SelectionState::Disabled;
    Virtual().TransitionToState(state, instant);
}

void Selectable::TransitionToState(SelectionState state, bool instant)
{
    // These starting values stand for whatever a case leaves unset. Normal sets no sprite, so a
    // null override goes to the image and its own sprite shows again.
    Color color{0, 0, 0, 1};
    Sprite* sprite = nullptr;
    System::String* trigger = StringNew("");
    switch (state)
    {
    case SelectionState::Normal:
        color = m_Colors.m_NormalColor;
        trigger = m_AnimationTriggers->m_NormalTrigger;
        break;
    case SelectionState::Highlighted:
        color = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = m_AnimationTriggers->m_HighlightedTrigger;
        break;
    case SelectionState::Pressed:
        color = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = m_AnimationTriggers->m_PressedTrigger;
        break;
    case SelectionState::Disabled:
        color = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = m_AnimationTriggers->m_DisabledTrigger;
        break;
    }
    // On an inactive object no fade, sprite or trigger is started.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    // The multiplier is applied here, to the chosen colour, so the stored block stays unscaled. Of
    // the three effects only the tint makes use of instant.
    case TransitionMode::ColorTint: TweenTargetColor(Times(color, m_Colors.m_ColorMultiplier), instant); break;
    case TransitionMode::SpriteSwap: SwapSprite(sprite); break;
    case TransitionMode::Animation: FireAnimationTrigger(trigger); break;
    case TransitionMode::None: break;
    }
}

void Selectable::ClearStateInstantly()
{
    // Lowers the flags without reevaluating, since this runs while the control is being disabled.
    // m_CurrentState isn't touched here; OnEnable sets it afresh.
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    // Goes to plain white at once and not to the normal colour, so a disabled component leaves no
    // tint from its colour block behind.
    case TransitionMode::ColorTint: TweenTargetColor(Color{1, 1, 1, 1}, true); break;
    case TransitionMode::SpriteSwap: SwapSprite(nullptr); break;
    case TransitionMode::Animation: FireAnimationTrigger(m_AnimationTriggers->m_NormalTrigger); break;
    case TransitionMode::None: break;
    }
}

void Selectable::TweenTargetColor(Color color, bool instant)
{
    if (!Alive(m_TargetGraphic))
        return;
    // A duration of 0 applies the colour without a fade, as OnEnable wants for the first look.
    m_TargetGraphic->CrossFadeColor(color, instant ? 0 : m_Colors.m_FadeDuration, true, true);
}

void Selectable::SwapSprite(Sprite* sprite)
{
    // With a target that isn't an Image the swap has no effect.
    if (Image* image = get_image(); Alive(image))
        image->set_overrideSprite(sprite);
}

void Selectable::FireAnimationTrigger(System::String* trigger)
{
    Animator* animator = get_animator();
    // Without an active animator, a controller and a trigger name there is nothing to drive, so
    // the state change passes without animation.
    if (!Alive(animator) || !animator->get_isActiveAndEnabled() ||
        !Alive(animator->get_runtimeAnimatorController()) || trigger == nullptr || trigger->get_Length() == 0)
        return;
    // A trigger stays set until a transition uses it up. If a quick press follows a highlight, the
    // unused highlight trigger could fire later and pull the animation back, so all four are reset
    // before the new one is set.
    animator->ResetTrigger(m_AnimationTriggers->m_NormalTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_PressedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_HighlightedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_DisabledTrigger);
    animator->SetTrigger(trigger);
}

// ---- Navigation ----

Selectable* Selectable::FindInMode(Selectable* explicitTarget, int32_t modeBit, Vector3 direction)
{
    // In explicit mode the given target is the whole answer, even when it is null; no search takes
    // its place.
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return explicitTarget;
    // The mode is read as bits, 1 for horizontal and 2 for vertical moves, so a mode with both set
    // searches both ways. The direction is turned by the control's own rotation, so left means the
    // control's left and not the screen's.
    if ((int32_t(m_Navigation.m_Mode) & modeBit) != 0)
        return FindSelectableInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), direction));
    return nullptr;
}

Selectable* Selectable::FindSelectableOnLeft()
{
    // Left and right share bit 1 and differ in the explicit target and the sign of x.
    return FindInMode(m_Navigation.m_SelectOnLeft, 1, Vector3{-1, 0, 0});
}
Selectable* Selectable::FindSelectableOnRight()
{
    return FindInMode(m_Navigation.m_SelectOnRight, 1, Vector3{1, 0, 0});
}
Selectable* Selectable::FindSelectableOnUp()
{
    // Up and down share bit 2 and move along y.
    return FindInMode(m_Navigation.m_SelectOnUp, 2, Vector3{0, 1, 0});
}
Selectable* Selectable::FindSelectableOnDown()
{
    return FindInMode(m_Navigation.m_SelectOnDown, 2, Vector3{0, -1, 0});
}

// The best score is dot / distance squared: it falls with distance and with the angle off the direction.
Selectable* Selectable::FindSelectableInDirection(Vector3 dir)
{
    dir = Vector3::Normalize(dir);
    Transform* transform = get_transform();
    // The edge point is worked out in the rect's own space, so the world direction is turned back
    // into it first. TransformPoint then brings the point back to world space, where the
    // candidates are measured.
    const Vector3 localDir = Quaternion::op_Multiply(Quaternion::Inverse(transform->get_rotation()), dir);
    const Vector3 pos =
        transform->TransformPoint(PointOnRectEdge(As<RectTransform>(transform), Vector2{localDir.x, localDir.y}));
    Selectable* best = nullptr;
    // Starting below any real score lets the first valid candidate win. The later comparison is
    // strict, so of two equal scores the one earlier in the list stays.
    float maxScore = -std::numeric_limits<float>::infinity();
    List<Selectable*>* all = get_allSelectables();
    for (int32_t i = 0; i < all->get_Count(); ++i)
    {
        Selectable* candidate = all->get_Item(i);
        // A control in mode None can't be reached by a search from others either, and one that
        // isn't interactable is passed over.
        if (candidate == this || !Alive(candidate) || !candidate->Virtual().IsInteractable() ||
            candidate->m_Navigation.m_Mode == Navigation::Mode::None)
            continue;
        Transform* other = candidate->get_transform();
        // A candidate without a rect is measured at its transform's origin.
        Vector3 centre{0, 0, 0};
        if (auto* rect = As<RectTransform>(other))
        {
            const Vector2 c = rect->get_rect().get_center();
            centre = Vector3{c.x, c.y, 0};
        }
        const Vector3 v = Vector3::op_Subtraction(other->TransformPoint(centre), pos);
        const float dot = Vector3::Dot(dir, v);
        // Drops candidates beside or behind the edge point. One lying exactly on it has a zero
        // offset and a dot of 0, so it is dropped as well and the division below never sees a zero
        // length.
        if (!(dot > 0))
            continue;
        // With 100 units straight ahead the score is 100 / 10000 = 0.01. A target 100 ahead and
        // 100 aside gets 100 / 20000 = 0.005, the same as one 200 straight ahead, so being off
        // line costs as much here as double the distance.
        const float score = dot / Vector3::SqrMagnitude(v);
        if (score > maxScore)
        {
            maxScore = score;
            best = candidate;
        }
    }
    return best;
}

Vector3 Selectable::PointOnRectEdge(RectTransform* rect, Vector2 dir)
{
    if (rect == nullptr)
        return Vector3{0, 0, 0};
    // A zero direction skips the scaling, which would divide by zero, and ends in the rect's
    // centre.
    if (!Vector2::op_Equality(dir, Vector2{0, 0}))
    {
        // Dividing by the larger component makes it 1 or -1, which puts the point on the border.
        // On a 100 by 40 rect centred at 0, the direction (0.6, 0.8) becomes (0.75, 1) and lands
        // at (37.5, 20), on the top edge.
        const float larger = Mathf::Max(Mathf::Abs(dir.x), Mathf::Abs(dir.y));
        dir = Vector2{dir.x / larger, dir.y / larger};
    }
    Rect r = rect->get_rect();
    const Vector2 centre = r.get_center();
    return Vector3{centre.x + r.width * dir.x * 0.5f, centre.y + r.height * dir.y * 0.5f, 0};
}

void Selectable::NavigateTo(AxisEventData* eventData, Selectable* target)
{
    // With no target, or an inactive one, the event is left as it is and the selection stays where
    // it was.
    if (Alive(target) && target->IsActive())
        eventData->set_selectedObject(target->get_gameObject());
}

// ---- Handlers ----

void Selectable::OnMove(AxisEventData* eventData)
{
    switch (eventData->get_moveDir())
    {
    // The finder is asked through Virtual(), so a control that hides a neighbour on this side
    // stops the move.
    case MoveDirection::Right: NavigateTo(eventData, Virtual().FindSelectableOnRight()); break;
    case MoveDirection::Up: NavigateTo(eventData, Virtual().FindSelectableOnUp()); break;
    case MoveDirection::Left: NavigateTo(eventData, Virtual().FindSelectableOnLeft()); break;
    case MoveDirection::Down: NavigateTo(eventData, Virtual().FindSelectableOnDown()); break;
    default: break;
    }
}

void Selectable::OnPointerDown(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    EventSystem* eventSystem = EventSystem::get_current();
    // Mode None also keeps a click from selecting the control, though it can still be pressed.
    if (Virtual().IsInteractable() && m_Navigation.m_Mode != Navigation::Mode::None && Alive(eventSystem))
        eventSystem->SetSelectedGameObject(get_gameObject(), eventData);
    // Raised even if the control isn't interactable; ApplyCurrentState then shows it as disabled,
    // and the flag is there if it becomes interactable while held.
    isPointerDown = true;
    ReevaluateState(eventData);
}

void Selectable::OnPointerUp(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    // The flag has to drop before the state is worked out, or the control would stay pressed. The
    // other handlers follow the same order.
    isPointerDown = false;
    ReevaluateState(eventData);
}

void Selectable::OnPointerEnter(PointerEventData* eventData)
{
    isPointerInside = true;
    ReevaluateState(eventData);
}

void Selectable::OnPointerExit(PointerEventData* eventData)
{
    // The control can stay highlighted after the pointer leaves, if it is selected or still held.
    isPointerInside = false;
    ReevaluateState(eventData);
}

void Selectable::OnSelect(BaseEventData* eventData)
{
    // Keeps the highlight independent of the pointer until OnDeselect, which is what shows
    // keyboard or gamepad focus.
    hasSelection = true;
    ReevaluateState(eventData);
}

void Selectable::OnDeselect(BaseEventData* eventData)
{
    hasSelection = false;
    ReevaluateState(eventData);
}

void Selectable::Select()
{
    EventSystem* eventSystem = EventSystem::get_current();
    // A call made while the event system is in the middle of changing the selection is ignored, so
    // select handlers can't start a second change inside the first.
    if (!Alive(eventSystem) || eventSystem->get_alreadySelecting())
        return;
    eventSystem->SetSelectedGameObject(get_gameObject());
}

// ---- Lifecycle ----

void Selectable::Awake()
{
    // Fills in a graphic from the same object only if none is assigned, so a chosen target is
    // kept.
    if (!Alive(m_TargetGraphic))
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    get_allSelectables()->Add(this);
    // The selection may have arrived before the control was enabled, so it is taken into account.
    // The look is applied instantly, so the control doesn't fade in from its previous appearance.
    m_CurrentState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    ApplyCurrentState(true);
}

void Selectable::OnDisable()
{
    // Leaves the list first, so searches no longer find the control while its look is being
    // cleared. The clearing is dispatched so that a subclass can add its own.
    get_allSelectables()->Remove(this);
    Virtual().ClearStateInstantly();
    UIBehaviour::OnDisable();
}

// Every group of the stopping level is asked; a non-interactable one below the first
// group that ignores its parents denies.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Transform* level = get_transform(); level != nullptr; level = level->get_parent())
    {
        // Each level refills the same list, which avoids allocating a new one per parent.
        level->GetComponentsIntoList<CanvasGroup>(m_CanvasGroupCache);
        bool stop = false;
        for (int32_t i = 0; i < m_CanvasGroupCache->get_Count(); ++i)
        {
            CanvasGroup* group = m_CanvasGroupCache->get_Item(i);
            if (!group->get_interactable())
            {
                // Once a group denies, no parent can change the answer, so the walk ends. This is
                // read before the ignore flag, so a non-interactable group that ignores its
                // parents still denies.
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    // Group changes arrive for other reasons too, so the look is refreshed only when the
    // permission itself has flipped.
    if (allow == m_GroupsAllowInteraction)
        return;
    m_GroupsAllowInteraction = allow;
    OnPropertyChanged();
}

void Selectable::Describe(ClassBuilder<Selectable>& c)
{
    using Self = Selectable;
    // Lists for the runtime what is serialized, virtual or overriding; a method that Dispatch
    // calls has to stay registered as virtual. Both IsPressed overloads are named by signature,
    // and the one taking event data is marked obsolete with false, so using it warns but still
    // compiles. The flags, the state and the group cache aren't serialized, as they describe the
    // running session.
    c.Name("RovedEngine.UI", "Selectable")
        .ClassAttribute<ComponentMenuAttribute>("UI/Selectable", 70)
        .Parent<UIBehaviour>()
        .Implements<IMoveHandler>()
        .Implements<IPointerDownHandler>()
        .Implements<IPointerUpHandler>()
        .Implements<IPointerEnterHandler>()
        .Implements<IPointerExitHandler>()
        .Implements<ISelectHandler>()
        .Implements<IDeselectHandler>()
        .RI2VAR_FIELD(m_Navigation, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("navigation")
        .RI2VAR_FIELD(m_Transition, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("transition")
        .RI2VAR_FIELD(m_Colors, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("colors")
        .RI2VAR_FIELD(m_SpriteState, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("spriteState")
        .RI2VAR_FIELD(m_AnimationTriggers, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("animationTriggers")
        .RI2VAR_FIELD(m_Interactable, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("Can the Selectable be interacted with?")
        .RI2VAR_FIELD(m_TargetGraphic, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_HighlightGraphic")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("highlightGraphic")
        .RI2VAR_FIELD(m_GroupsAllowInteraction, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CurrentState, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CanvasGroupCache, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isPointerInside, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(isPointerDown, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(hasSelection, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_List, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_allSelectables)
        .RI2VAR_METHOD(get_navigation)
        .RI2VAR_METHOD(set_navigation)
        .RI2VAR_METHOD(get_transition)
        .RI2VAR_METHOD(set_transition)
        .RI2VAR_METHOD(get_colors)
        .RI2VAR_METHOD(set_colors)
        .RI2VAR_METHOD(get_spriteState)
        .RI2VAR_METHOD(set_spriteState)
        .RI2VAR_METHOD(get_animationTriggers)
        .RI2VAR_METHOD(set_animationTriggers)
        .RI2VAR_METHOD(get_targetGraphic)
        .RI2VAR_METHOD(set_targetGraphic)
        .RI2VAR_METHOD(get_interactable)
        .RI2VAR_METHOD(set_interactable)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_METHOD(set_image)
        .RI2VAR_METHOD(get_animator)
        .RI2VAR_METHOD(get_currentSelectionState, kMethodFamily)
        .RI2VAR_VIRTUAL(IsInteractable)
        .RI2VAR_VIRTUAL(ClearStateInstantly, kMethodFamily)
        .RI2VAR_VIRTUAL(TransitionToState, kMethodFamily)
        .RI2VAR_VIRTUAL(FindSelectableOnLeft)
        .RI2VAR_VIRTUAL(FindSelectableOnRight)
        .RI2VAR_VIRTUAL(FindSelectableOnUp)
        .RI2VAR_VIRTUAL(FindSelectableOnDown)
        .RI2VAR_VIRTUAL(OnMove)
        .RI2VAR_VIRTUAL(OnPointerDown)
        .RI2VAR_VIRTUAL(OnPointerUp)
        .RI2VAR_VIRTUAL(OnPointerEnter)
        .RI2VAR_VIRTUAL(OnPointerExit)
        .RI2VAR_VIRTUAL(OnSelect)
        .RI2VAR_VIRTUAL(OnDeselect)
        .RI2VAR_VIRTUAL(Select)
        .RI2VAR_OVERRIDE(Awake, kMethodFamily)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnCanvasGroupChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .Method<Overload<Self, bool()>(&Self::IsPressed)>("IsPressed", kMethodFamily)
        .Method<Overload<Self, bool(BaseEventData*)>(&Self::IsPressed)>("IsPressed", kMethodFamily)
        .Attribute<System::ObsoleteAttribute>("Is Pressed no longer requires eventData", false)
        .RI2VAR_METHOD(IsHighlighted, kMethodFamily)
        .RI2VAR_METHOD(FindSelectableInDirection)
        .RI2VAR_METHOD(PointOnRectEdge, kMethodFamily)
        .RI2VAR_METHOD(UpdateState, kMethodFamily)
        .RI2VAR_METHOD(ReevaluateState, kMethodFamily);
}
} // namespace RovedEngine::UI
