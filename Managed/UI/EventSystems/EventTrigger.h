/*
 * Declares a component that implements the handler roles by funnelling them into one private
 * Execute. Each On... method only adds its EventTriggerType, and Execute compares that id with the
 * ones in the entries.
 */
#pragma once

// A handler of every role whose entries, configured in data or added by code,
// call persistent callbacks with the event data. The ids are the roles' indices
// in handler order (pointer enter 0 ... cancel 16); a new entry reacts to 4, the click.

#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
// The numbers are part of saved data, since an Entry stores its id as a serialized field. A new
// role needs a new number; renumbering would make stored entries react to other events.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    InitializePotentialDrag = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    Drop = 9,
    Scroll = 10,
    UpdateSelected = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};
void Describe(ri2var::ClassBuilder<EventTriggerType>& c);

struct EventTrigger : MonoBehaviour
{
    // A concrete type for the generic one-argument event, so that it can be registered under its
    // own name and serialized.
    struct TriggerEvent : PersistentEvent1<BaseEventData*>
    {
        void Ctor() { PersistentEvent1<BaseEventData*>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<TriggerEvent>& c);
    };
    // Pairs one event kind with the callbacks to run for it.
    struct Entry : System::Object
    {
        EventTriggerType eventID;
        // May be null; Execute then passes over the entry.
        TriggerEvent* callback;

        void Ctor();
        static void Describe(ri2var::ClassBuilder<Entry>& c);
    };

    // Null until get_triggers is first called or a list is set or loaded.
    List<Entry*>* m_Triggers;

    List<Entry*>* get_triggers();
    // Stores the given list itself, not a copy. After null, the next get_triggers starts an empty
    // list.
    void set_triggers(List<Entry*>* value) { m_Triggers = value; }

    // This and the following methods differ only in the id. The specific event data is passed on
    // as BaseEventData, so a callback that needs pointer or axis details has to cast it back.
    void OnPointerEnter(PointerEventData* eventData) { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData* eventData) { Execute(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(PointerEventData* eventData) { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData* eventData) { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData* eventData) { Execute(EventTriggerType::PointerClick, eventData); }
    void OnInitializePotentialDrag(PointerEventData* eventData)
    {
        Execute(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData* eventData) { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(PointerEventData* eventData) { Execute(EventTriggerType::Drag, eventData); }
    void OnEndDrag(PointerEventData* eventData) { Execute(EventTriggerType::EndDrag, eventData); }
    void OnDrop(PointerEventData* eventData) { Execute(EventTriggerType::Drop, eventData); }
    void OnScroll(PointerEventData* eventData) { Execute(EventTriggerType::Scroll, eventData); }
    void OnUpdateSelected(BaseEventData* eventData) { Execute(EventTriggerType::UpdateSelected, eventData); }
    void OnSelect(BaseEventData* eventData) { Execute(EventTriggerType::Select, eventData); }
    void OnDeselect(BaseEventData* eventData) { Execute(EventTriggerType::Deselect, eventData); }
    void OnMove(AxisEventData* eventData) { Execute(EventTriggerType::Move, eventData); }
    void OnSubmit(BaseEventData* eventData) { Execute(EventTriggerType::Submit, eventData); }
    void OnCancel(BaseEventData* eventData) { Execute(EventTriggerType::Cancel, eventData); }

    static void Describe(ri2var::ClassBuilder<EventTrigger>& c);

private:
    void Execute(EventTriggerType id, BaseEventData* eventData);
};
} // namespace RovedEngine::UI
