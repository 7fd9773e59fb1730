/*
 * Turns UI events into calls of callbacks kept as data. ExecuteEvents finds the component through
 * the roles listed in Describe, the matching On... method passes its id to Execute, and Execute
 * invokes the callbacks of the entries with that id. The entry list is created on demand by
 * get_triggers.
 */
#include "Managed/UI/EventSystems/EventTrigger.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<EventTriggerType>& c)
{
    c.Name("RovedEngine.UI", "EventTriggerType");
}

void EventTrigger::TriggerEvent::Describe(ClassBuilder<TriggerEvent>& c)
{
    c.Name("RovedEngine.UI", "EventTrigger/TriggerEvent").Parent<PersistentEvent1<BaseEventData*>>().Serializable();
}

// A new entry has a callback object from the start, so listeners can be added to it without a
// check.
void EventTrigger::Entry::Ctor()
{
    eventID = EventTriggerType::PointerClick;
    callback = New<TriggerEvent>();
}

void EventTrigger::Entry::Describe(ClassBuilder<Entry>& c)
{
    using Self = Entry;
    c.Name("RovedEngine.UI", "EventTrigger/Entry")
        .Serializable()
        .RI2VAR_FIELD(eventID)
        .RI2VAR_FIELD(callback)
        .Constructor<&Self::Ctor>();
}

// Does not return null: a missing list is created and stored, so entries that a caller adds to the
// result are kept.
List<EventTrigger::Entry*>* EventTrigger::get_triggers()
{
    if (m_Triggers == nullptr)
        m_Triggers = New<List<Entry*>>();
    return m_Triggers;
}

// Entries added by a callback during the walk wait for the next event.
void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    // Going through the getter covers a component without a list: it gets an empty one and the
    // loop does nothing.
    List<Entry*>* entries = get_triggers();
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Entry* entry = entries->get_Item(i);
        // Several entries may share an id and run in list order. An entry without a callback is
        // skipped.
        if (entry->eventID == id && entry->callback != nullptr)
            entry->callback->Invoke(eventData);
    }
}

// The Implements lines are what makes the component eligible for a role; dropping one would
// silence that event even though its method remains. The older names get_delegates and
// set_delegates lead to the same two methods as the triggers pair, and the field also accepts data
// saved as "delegates".
void EventTrigger::Describe(ClassBuilder<EventTrigger>& c)
{
    using Self = EventTrigger;
    c.Name("RovedEngine.UI", "EventTrigger")
        .ClassAttribute<ComponentMenuAttribute>("Event/Event Trigger")
        .Parent<MonoBehaviour>()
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
        .RI2VAR_FIELD(m_Triggers, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("delegates")
        .RI2VAR_METHOD(get_triggers)
        .RI2VAR_METHOD(set_triggers)
        .Method<&Self::get_triggers>("get_delegates")
        .Attribute<System::ObsoleteAttribute>("Please use triggers instead (RovedUpgradable) -> triggers")
        .Method<&Self::set_triggers>("set_delegates")
        .Attribute<System::ObsoleteAttribute>("Please use triggers instead (RovedUpgradable) -> triggers")
        .RI2VAR_VIRTUAL(OnPointerEnter)
        .RI2VAR_VIRTUAL(OnPointerExit)
        .RI2VAR_VIRTUAL(OnPointerDown)
        .RI2VAR_VIRTUAL(OnPointerUp)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnInitializePotentialDrag)
        .RI2VAR_VIRTUAL(OnBeginDrag)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_VIRTUAL(OnEndDrag)
        .RI2VAR_VIRTUAL(OnDrop)
        .RI2VAR_VIRTUAL(OnScroll)
        .RI2VAR_VIRTUAL(OnUpdateSelected)
        .RI2VAR_VIRTUAL(OnSelect)
        .RI2VAR_VIRTUAL(OnDeselect)
        .RI2VAR_VIRTUAL(OnMove)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_VIRTUAL(OnCancel)
        .RI2VAR_METHOD(Execute, kMethodPrivate);
}
} // namespace RovedEngine::UI
