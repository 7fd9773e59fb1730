#pragma once

// The handler roles of UI events and their dispatch: a handler is any component
// of the target object that implements the role's interface; Execute calls every
// eligible one in component order and logs (never passes on) their exceptions.

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/UI/Core/Pools.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace RovedEngine::UI
{
struct IEventSystemHandler : System::Object
{
    static void Describe(ri2var::ClassBuilder<IEventSystemHandler>& c);
};

// One role: its interface, its method and the kind of event data it takes.
#define ROVED_UI_HANDLER_ROLE(Interface, MethodName, Data)                                                           \
    struct Interface : IEventSystemHandler                                                                             \
    {                                                                                                                  \
        using EventData = Data;                                                                                        \
        void MethodName(Data* eventData);                                                                              \
        /* The role's event function: the data checked for its kind, then the method. */                             \
        static void Send(Interface* handler, BaseEventData* eventData);                                                \
        static void Describe(ri2var::ClassBuilder<Interface>& c);                                                      \
    };
ROVED_UI_HANDLER_ROLE(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ROVED_UI_HANDLER_ROLE(IPointerExitHandler, OnPointerExit, PointerEventData)
ROVED_UI_HANDLER_ROLE(IPointerDownHandler, OnPointerDown, PointerEventData)
ROVED_UI_HANDLER_ROLE(IPointerUpHandler, OnPointerUp, PointerEventData)
ROVED_UI_HANDLER_ROLE(IPointerClickHandler, OnPointerClick, PointerEventData)
ROVED_UI_HANDLER_ROLE(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ROVED_UI_HANDLER_ROLE(IBeginDragHandler, OnBeginDrag, PointerEventData)
ROVED_UI_HANDLER_ROLE(IDragHandler, OnDrag, PointerEventData)
ROVED_UI_HANDLER_ROLE(IEndDragHandler, OnEndDrag, PointerEventData)
ROVED_UI_HANDLER_ROLE(IDropHandler, OnDrop, PointerEventData)
ROVED_UI_HANDLER_ROLE(IScrollHandler, OnScroll, PointerEventData)
ROVED_UI_HANDLER_ROLE(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ROVED_UI_HANDLER_ROLE(ISelectHandler, OnSelect, BaseEventData)
ROVED_UI_HANDLER_ROLE(IDeselectHandler, OnDeselect, BaseEventData)
ROVED_UI_HANDLER_ROLE(IMoveHandler, OnMove, AxisEventData)
ROVED_UI_HANDLER_ROLE(ISubmitHandler, OnSubmit, BaseEventData)
ROVED_UI_HANDLER_ROLE(ICancelHandler, OnCancel, BaseEventData)
#undef ROVED_UI_HANDLER_ROLE

// ---- Dispatch ----

struct ExecuteEvents : System::Object
{
    // A role's event function: calls the role's method on the handler with the event
    // data checked for the role's kind.
    template <typename T> struct EventFunction : System::MulticastDelegate
    {
        void Invoke(T* handler, BaseEventData* eventData)
        {
            ri2var::InvokeDelegate<void, T*, BaseEventData*>(this, handler, eventData);
        }
        static void Describe(ri2var::ClassBuilder<EventFunction>& c)
        {
            c.Name("RovedEngine.UI", "ExecuteEvents/EventFunction`1")
                .template Parent<System::MulticastDelegate>()
                .Sealed()
                .template GenericInstance<T*>()
                .template Method<&EventFunction::Invoke>("Invoke");
        }
    };

    // The 17 event functions in role order, and the dispatcher's shared lists, all
    // made once by EnsureShared. Static storage: seen by the collector.
    static inline EventFunction<IPointerEnterHandler>* s_PointerEnterHandler;
    static inline EventFunction<IPointerExitHandler>* s_PointerExitHandler;
    static inline EventFunction<IPointerDownHandler>* s_PointerDownHandler;
    static inline EventFunction<IPointerUpHandler>* s_PointerUpHandler;
    static inline EventFunction<IPointerClickHandler>* s_PointerClickHandler;
    static inline EventFunction<IInitializePotentialDragHandler>* s_InitializePotentialDragHandler;
    static inline EventFunction<IBeginDragHandler>* s_BeginDragHandler;
    static inline EventFunction<IDragHandler>* s_DragHandler;
    static inline EventFunction<IEndDragHandler>* s_EndDragHandler;
    static inline EventFunction<IDropHandler>* s_DropHandler;
    static inline EventFunction<IScrollHandler>* s_ScrollHandler;
    static inline EventFunction<IUpdateSelectedHandler>* s_UpdateSelectedHandler;
    static inline EventFunction<ISelectHandler>* s_SelectHandler;
    static inline EventFunction<IDeselectHandler>* s_DeselectHandler;
    static inline EventFunction<IMoveHandler>* s_MoveHandler;
    static inline EventFunction<ISubmitHandler>* s_SubmitHandler;
    static inline EventFunction<ICancelHandler>* s_CancelHandler;
    // Handler lists lent to each Execute; a released list comes back empty.
    static inline ObjectPool<List<IEventSystemHandler*>>* s_HandlerListPool;
    // The levels of one ExecuteHierarchy, reused by every call.
    static inline List<Transform*>* s_InternalTransformList;
    static constexpr int32_t kInternalTransformListCapacity = 30;

    static EventFunction<IPointerEnterHandler>* get_pointerEnterHandler() { return Shared(s_PointerEnterHandler); }
    static EventFunction<IPointerExitHandler>* get_pointerExitHandler() { return Shared(s_PointerExitHandler); }
    static EventFunction<IPointerDownHandler>* get_pointerDownHandler() { return Shared(s_PointerDownHandler); }
    static EventFunction<IPointerUpHandler>* get_pointerUpHandler() { return Shared(s_PointerUpHandler); }
    static EventFunction<IPointerClickHandler>* get_pointerClickHandler() { return Shared(s_PointerClickHandler); }
    static EventFunction<IInitializePotentialDragHandler>* get_initializePotentialDragHandler()
    {
        return Shared(s_InitializePotentialDragHandler);
    }
    static EventFunction<IBeginDragHandler>* get_beginDragHandler() { return Shared(s_BeginDragHandler); }
    static EventFunction<IDragHandler>* get_dragHandler() { return Shared(s_DragHandler); }
    static EventFunction<IEndDragHandler>* get_endDragHandler() { return Shared(s_EndDragHandler); }
    static EventFunction<IDropHandler>* get_dropHandler() { return Shared(s_DropHandler); }
    static EventFunction<IScrollHandler>* get_scrollHandler() { return Shared(s_ScrollHandler); }
    static EventFunction<IUpdateSelectedHandler>* get_updateSelectedHandler()
    {
        return Shared(s_UpdateSelectedHandler);
    }
    static EventFunction<ISelectHandler>* get_selectHandler() { return Shared(s_SelectHandler); }
    static EventFunction<IDeselectHandler>* get_deselectHandler() { return Shared(s_DeselectHandler); }
    static EventFunction<IMoveHandler>* get_moveHandler() { return Shared(s_MoveHandler); }
    static EventFunction<ISubmitHandler>* get_submitHandler() { return Shared(s_SubmitHandler); }
    static EventFunction<ICancelHandler>* get_cancelHandler() { return Shared(s_CancelHandler); }

    // The role's kind of event data, or ArgumentException naming both types.
    template <typename Data> static Data* ValidateEventData(BaseEventData* eventData)
    {
        if (eventData == nullptr)
            ri2var::RaiseNullReference();
        if (auto* data = ri2var::As<Data>(eventData))
            return data;
        RaiseWrongEventData(eventData, ri2var::ClassOf<Data>());
    }

    template <typename T> static bool ShouldSendToComponent(Component* component)
    {
        return ri2var::IsInstance<T>(component) && IsEligibleComponent(component);
    }
    // Appends every eligible handler of the role on the object.
    template <typename T> static void GetEventList(GameObject* target, List<IEventSystemHandler*>* results)
    {
        CollectHandlers(target, results, ri2var::ClassOf<T>());
    }
    template <typename T> static bool CanHandleEvent(GameObject* target)
    {
        return HasHandler(target, ri2var::ClassOf<T>());
    }
    template <typename T> static GameObject* GetEventHandler(GameObject* root)
    {
        return FindHandlerUpward(root, ri2var::ClassOf<T>());
    }
    // Whether the target had at least one eligible handler.
    template <typename T> static bool Execute(GameObject* target, BaseEventData* eventData, EventFunction<T>* functor)
    {
        return ExecuteRole(target, eventData, ri2var::ClassOf<T>(), functor);
    }
    // The first level from root upward that has a handler receives the event; its object.
    template <typename T>
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventFunction<T>* functor)
    {
        return ExecuteRoleHierarchy(root, eventData, ri2var::ClassOf<T>(), functor);
    }
    static void GetEventChain(GameObject* root, List<Transform*>* eventChain);

    static void Describe(ri2var::ClassBuilder<ExecuteEvents>& c);

private:
    template <typename F> static F* Shared(F*& field)
    {
        EnsureShared();
        return field;
    }
    static void EnsureShared();
    static void ClearHandlerList(List<IEventSystemHandler*>* list) { list->Clear(); }
    [[noreturn]] static void RaiseWrongEventData(BaseEventData* eventData, ri2var::Class* expected);
    static bool IsEligibleComponent(Component* component);
    static void CollectHandlers(GameObject* target, List<IEventSystemHandler*>* results, ri2var::Class* role);
    static bool HasHandler(GameObject* target, ri2var::Class* role);
    static GameObject* FindHandlerUpward(GameObject* root, ri2var::Class* role);
    // The functor is the role's EventFunction; its Invoke takes the handler as its role.
    static bool ExecuteRole(GameObject* target, BaseEventData* eventData, ri2var::Class* role,
                            System::MulticastDelegate* functor);
    static GameObject* ExecuteRoleHierarchy(GameObject* root, BaseEventData* eventData, ri2var::Class* role,
                                            System::MulticastDelegate* functor);
};
} // namespace RovedEngine::UI
