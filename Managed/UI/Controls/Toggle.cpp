/*
 * Runs on/off controls and the groups that keep them exclusive. A click or submit reaches
 * Toggle::Set, which stores the new state, lets the group react, plays the fade and then raises
 * the event. The group answers by calling Set on its other members, so the two types call each
 * other, and the early return for an unchanged value ends that exchange. A toggle is in its
 * group's list while enabled, but keeps its reference to the group while disabled.
 */
#include "Managed/UI/Controls/Toggle.h"

#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Core/UIText.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<Toggle::ToggleTransition>& c)
{
    c.Name("RovedEngine.UI", "Toggle/ToggleTransition");
}

void Toggle::ToggleEvent::Describe(ClassBuilder<ToggleEvent>& c)
{
    c.Name("RovedEngine.UI", "Toggle/ToggleEvent").Parent<PersistentEvent1<bool>>().Serializable();
}

// ---- Toggle ----

void Toggle::Ctor()
{
    toggleTransition = ToggleTransition::Fade;
    onValueChanged = New<ToggleEvent>();
    Selectable::Ctor();
}

void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// With setMemberValue false the list membership changes but m_Group stays. OnDisable uses this to
// leave the list without forgetting the group, and OnEnable to enter it again.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ToggleGroup* oldGroup = m_Group;
    if (Alive(m_Group))
        m_Group->RemoveMember(this);
    if (setMemberValue)
        m_Group = newGroup;
    // An inactive toggle only remembers the group; OnEnable adds it later. Adding has to come
    // before OnMemberTurnedOn below, which throws for a toggle that is not in the list.
    if (Alive(newGroup) && IsActive())
        newGroup->AddMember(this);
    // Joining a group while on turns its other members off.
    if (Alive(newGroup) && !Object::op_Equality(newGroup, oldGroup) && m_IsOn && IsActive())
        newGroup->OnMemberTurnedOn(this);
}

void Toggle::Set(bool value, bool sendCallback)
{
    // Also stops the recursion: when a group turns its members off, those already off return here
    // without an event.
    if (m_IsOn == value)
        return;
    // Stored before the group is told, because members being turned off ask AnyMemberOn. Say A is
    // on and B is set on: B is already on when A gets Set(false), so A may stay off. A's event
    // with false comes first, then B's with true.
    m_IsOn = value;
    if (Alive(m_Group) && IsActive())
    {
        if (m_IsOn)
            m_Group->OnMemberTurnedOn(this);
        else if (!m_Group->AnyMemberOn() && !m_Group->get_allowSwitchOff())
        {
            // The last member on may not turn off: it stays on, and says so.
            m_IsOn = true;
            // The remaining members are already off at this point, so their Set returns at once.
            // The code below still runs, so with sendCallback the event carries true although the
            // caller asked for false.
            m_Group->OnMemberTurnedOn(this);
        }
    }
    // Comes after the group's decision, so the graphic fades to the final state and not to the
    // requested one.
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (!Alive(graphic))
        return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeDuration, true);
}

void Toggle::ToggleValue()
{
    // IsInteractable goes through Virtual so that a subclass's override decides.
    if (!IsActive() || !Virtual().IsInteractable())
        return;
    Set(!m_IsOn, true);
}

void Toggle::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    ToggleValue();
}

void Toggle::OnSubmit(BaseEventData*)
{
    ToggleValue();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Old and new group are the same here, so a toggle that is enabled while on joins the list
    // without turning the other members off.
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

// An animated value goes through the group rules, the effect and the event.
void Toggle::OnDidApplyAnimationProperties()
{
    if (Alive(graphic))
    {
        // The renderer's alpha still tells which state was last displayed, while the animation has
        // written m_IsOn directly.
        const bool shown = !Mathf::Approximately(graphic->get_canvasRenderer()->GetColor().a, 0);
        if (m_IsOn != shown)
        {
            // Puts the displayed state back so that Set sees a change. If the animation wrote true
            // while alpha is 0, shown is false, m_IsOn becomes false and Set(true, true) runs in
            // full; without this step Set would return at its first test.
            m_IsOn = shown;
            Set(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void Toggle::Describe(ClassBuilder<Toggle>& c)
{
    using Self = Toggle;
    // An Attribute entry applies to the field named before it. The former name given for m_IsOn
    // lets data saved under that name still load. Both Set overloads are registered under one
    // name, so Overload has to select each by its signature.
    c.Name("RovedEngine.UI", "Toggle")
        .ClassAttribute<ComponentMenuAttribute>("UI/Toggle", 31)
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<Selectable>()
        .Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(toggleTransition)
        .RI2VAR_FIELD(graphic)
        .RI2VAR_FIELD(m_Group, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(onValueChanged)
        .RI2VAR_FIELD(m_IsOn, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_IsActive")
        .Attribute<InspectorTooltipAttribute>("Is the toggle currently on or off?")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_group)
        .RI2VAR_METHOD(set_group)
        .RI2VAR_METHOD(get_isOn)
        .RI2VAR_METHOD(set_isOn)
        .Method<Overload<Self, void(bool)>(&Self::Set)>("Set", kMethodFamily)
        .Method<Overload<Self, void(bool, bool)>(&Self::Set)>("Set", kMethodPrivate)
        .RI2VAR_METHOD(PlayEffect, kMethodPrivate)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_METHOD(Start, kMethodFamily)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone);
}

// ---- ToggleGroup ----

void ToggleGroup::Ctor()
{
    m_Toggles = New<List<Toggle*>>();
    UIBehaviour::Ctor();
}

void ToggleGroup::AddMember(Toggle* toggle)
{
    // Keeps one entry per toggle, since set_group and OnEnable can both add the same one.
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

void ToggleGroup::RemoveMember(Toggle* toggle)
{
    if (m_Toggles->Contains(toggle))
        m_Toggles->Remove(toggle);
}

void ToggleGroup::EnsureMember(Toggle* toggle)
{
    // The null test comes first, so null is reported as a non-member just like a stranger.
    if (toggle == nullptr || !m_Toggles->Contains(toggle))
        Throw<System::ArgumentException>(
            ("Toggle " + DescribeObject(toggle) + " is not part of ToggleGroup " + DescribeObject(this)).c_str());
}

// The others turn off first, each raising its own event.
void ToggleGroup::OnMemberTurnedOn(Toggle* toggle)
{
    EnsureMember(toggle);
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
    {
        Toggle* member = m_Toggles->get_Item(i);
        // The callback is on, so listeners of the other members hear of the change. The toggle
        // passed in is already on, which lets these members go off even where switching off is not
        // allowed.
        if (!Object::op_Equality(member, toggle))
            member->Set(false, true);
    }
}

bool ToggleGroup::AnyMemberOn()
{
    // Members that are no longer alive are passed over, so their last m_IsOn cannot count as on.
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
        if (Toggle* member = m_Toggles->get_Item(i); Alive(member) && member->m_IsOn)
            return true;
    return false;
}

ri2var::Coroutine ToggleGroup::MembersOn()
{
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
        if (Toggle* member = m_Toggles->get_Item(i); Alive(member) && member->m_IsOn)
            co_yield member;
}

void ToggleGroup::TurnAllOff()
{
    const bool allowSwitchOff = m_AllowSwitchOff;
    // Without this the last member on would find no other on and turn itself back on inside Set.
    // With A alone on, A's Set(false) now leaves the group with none on.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
        m_Toggles->get_Item(i)->Set(false, true);
    // The former rule returns but is not applied again, so the group stays all off until a member
    // is turned on.
    m_AllowSwitchOff = allowSwitchOff;
}

void ToggleGroup::Describe(ClassBuilder<ToggleGroup>& c)
{
    using Self = ToggleGroup;
    // The member list is not serialized; toggles fill it again as they are enabled.
    c.Name("RovedEngine.UI", "ToggleGroup")
        .ClassAttribute<ComponentMenuAttribute>("UI/Toggle Group", 32)
        .ClassAttribute<SingleInstanceComponentAttribute>()
        .Parent<UIBehaviour>()
        .RI2VAR_FIELD(m_AllowSwitchOff, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Toggles, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_allowSwitchOff)
        .RI2VAR_METHOD(set_allowSwitchOff)
        .RI2VAR_METHOD(AddMember)
        .RI2VAR_METHOD(RemoveMember)
        .RI2VAR_METHOD(OnMemberTurnedOn)
        .RI2VAR_METHOD(AnyMemberOn)
        .RI2VAR_METHOD(MembersOn)
        .RI2VAR_METHOD(TurnAllOff)
        .RI2VAR_METHOD(EnsureMember, kMethodPrivate);
}
} // namespace RovedEngine::UI
