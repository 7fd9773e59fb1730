#pragma once

// An on/off control that flips on a left click or a submit, fades its check
// graphic and raises its value; a toggle group keeps its members exclusive.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/Controls/Selectable.h"

namespace RovedEngine::UI
{
struct ToggleGroup;

struct Toggle : Selectable
{
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };
    struct ToggleEvent : PersistentEvent1<bool>
    {
        void Ctor() { PersistentEvent1<bool>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<ToggleEvent>& c);
    };

    ToggleTransition toggleTransition;
    Graphic* graphic;
    ToggleGroup* m_Group;
    ToggleEvent* onValueChanged;
    bool m_IsOn;

    static constexpr float kFadeDuration = 0.1f;

    void Ctor();
    ToggleGroup* get_group() { return m_Group; }
    void set_group(ToggleGroup* value);
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void Set(bool value) { Set(value, true); }
    void Set(bool value, bool sendCallback);
    void PlayEffect(bool instant);
    void OnPointerClick(PointerEventData* eventData);
    void OnSubmit(BaseEventData* eventData);
    void OnEnable();
    void OnDisable();
    void Start() { PlayEffect(true); }
    void OnDidApplyAnimationProperties();

    // ---- Canvas rebuild target: nothing to rebuild ----
    void Rebuild(CanvasUpdatePhase) {}
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}

    static void Describe(ri2var::ClassBuilder<Toggle>& c);

private:
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void ToggleValue();
};
void Describe(ri2var::ClassBuilder<Toggle::ToggleTransition>& c);

struct ToggleGroup : UIBehaviour
{
    bool m_AllowSwitchOff;
    List<Toggle*>* m_Toggles;

    void Ctor();
    bool get_allowSwitchOff() { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void AddMember(Toggle* toggle);
    void RemoveMember(Toggle* toggle);
    void OnMemberTurnedOn(Toggle* toggle);
    bool AnyMemberOn();
    // The members that are on, in list order, each looked at only when the
    // enumeration reaches it.
    ri2var::Coroutine MembersOn();
    void TurnAllOff();

    static void Describe(ri2var::ClassBuilder<ToggleGroup>& c);

private:
    void EnsureMember(Toggle* toggle);
};
} // namespace RovedEngine::UI
