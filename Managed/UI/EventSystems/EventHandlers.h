#pragma once

// The handler roles of UI events and their dispatch: a handler is any component
// of the target object that implements the role's interface; Execute calls every
// eligible one in component order and logs (never passes on) their exceptions.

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

struct ExecuteEvents : System::Object
{
    // The role's kind of event data, or ArgumentException naming both types.
    template <typename Data> static Data* ValidateEventData(BaseEventData* eventData)
    {
        if (eventData == nullptr)
            ri2var::RaiseNullReference();
        if (auto* data = ri2var::As<Data>(eventData))
            return data;
        RaiseWrongEventData(eventData, ri2var::ClassOf<Data>());
    }

    template <typename Role> static bool ShouldSendToComponent(Component* component)
    {
        return ri2var::IsInstance<Role>(component) && IsEligibleComponent(component);
    }
    // Appends every eligible handler of the role on the object.
    template <typename Role> static void GetEventList(GameObject* target, List<Component*>* results)
    {
        CollectHandlers(target, results, ri2var::ClassOf<Role>());
    }
    template <typename Role> static bool CanHandleEvent(GameObject* target)
    {
        return HasHandler(target, ri2var::ClassOf<Role>());
    }
    template <typename Role> static GameObject* GetEventHandler(GameObject* root)
    {
        return FindHandlerUpward(root, ri2var::ClassOf<Role>());
    }
    // Whether the target had at least one eligible handler.
    template <typename Role> static bool Execute(GameObject* target, BaseEventData* eventData)
    {
        return ExecuteRole(target, eventData, ri2var::ClassOf<Role>(), &CallRole<Role>);
    }
    // The first level from root upward that has a handler receives the event; its object.
    template <typename Role> static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData* eventData)
    {
        return ExecuteRoleHierarchy(root, eventData, ri2var::ClassOf<Role>(), &CallRole<Role>);
    }
    static void GetEventChain(GameObject* root, List<Transform*>* eventChain);

    static void Describe(ri2var::ClassBuilder<ExecuteEvents>& c);

private:
    using RoleCall = void (*)(System::Object* handler, BaseEventData* eventData);
    template <typename Role> static void CallRole(System::Object* handler, BaseEventData* eventData)
    {
        Role::Send(reinterpret_cast<Role*>(handler), eventData);
    }
    [[noreturn]] static void RaiseWrongEventData(BaseEventData* eventData, ri2var::Class* expected);
    static bool IsEligibleComponent(Component* component);
    static void CollectHandlers(GameObject* target, List<Component*>* results, ri2var::Class* role);
    static bool HasHandler(GameObject* target, ri2var::Class* role);
    static GameObject* FindHandlerUpward(GameObject* root, ri2var::Class* role);
    static bool ExecuteRole(GameObject* target, BaseEventData* eventData, ri2var::Class* role, RoleCall call);
    static GameObject* ExecuteRoleHierarchy(GameObject* root, BaseEventData* eventData, ri2var::Class* role,
                                            RoleCall call);
};
} // namespace RovedEngine::UI
