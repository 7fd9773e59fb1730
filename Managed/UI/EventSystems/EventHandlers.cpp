#include "Managed/UI/EventSystems/EventHandlers.h"

#include "Managed/Engine/Behaviour.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void IEventSystemHandler::Describe(ClassBuilder<IEventSystemHandler>& c)
{
    c.Name("RovedEngine.UI", "IEventSystemHandler").Interface();
}

#define ROVED_UI_HANDLER_ROLE(Role, MethodName)                                                                   \
    void Role::MethodName(EventData* eventData)                                                                   \
    {                                                                                                                  \
        CallVirtual<&Role::MethodName>(this, eventData);                                                          \
    }                                                                                                                  \
    void Role::Send(Role* handler, BaseEventData* eventData)                                                 \
    {                                                                                                                  \
        handler->MethodName(ExecuteEvents::ValidateEventData<EventData>(eventData));                                   \
    }                                                                                                                  \
    void Role::Describe(ClassBuilder<Role>& c)                                                               \
    {                                                                                                                  \
        using Self = Role;                                                                                        \
        c.Name("RovedEngine.UI", #Role).Interface().Implements<IEventSystemHandler>().RI2VAR_METHOD(MethodName);  \
    }
ROVED_UI_HANDLER_ROLE(IPointerEnterHandler, OnPointerEnter)
ROVED_UI_HANDLER_ROLE(IPointerExitHandler, OnPointerExit)
ROVED_UI_HANDLER_ROLE(IPointerDownHandler, OnPointerDown)
ROVED_UI_HANDLER_ROLE(IPointerUpHandler, OnPointerUp)
ROVED_UI_HANDLER_ROLE(IPointerClickHandler, OnPointerClick)
ROVED_UI_HANDLER_ROLE(IInitializePotentialDragHandler, OnInitializePotentialDrag)
ROVED_UI_HANDLER_ROLE(IBeginDragHandler, OnBeginDrag)
ROVED_UI_HANDLER_ROLE(IDragHandler, OnDrag)
ROVED_UI_HANDLER_ROLE(IEndDragHandler, OnEndDrag)
ROVED_UI_HANDLER_ROLE(IDropHandler, OnDrop)
ROVED_UI_HANDLER_ROLE(IScrollHandler, OnScroll)
ROVED_UI_HANDLER_ROLE(IUpdateSelectedHandler, OnUpdateSelected)
ROVED_UI_HANDLER_ROLE(ISelectHandler, OnSelect)
ROVED_UI_HANDLER_ROLE(IDeselectHandler, OnDeselect)
ROVED_UI_HANDLER_ROLE(IMoveHandler, OnMove)
ROVED_UI_HANDLER_ROLE(ISubmitHandler, OnSubmit)
ROVED_UI_HANDLER_ROLE(ICancelHandler, OnCancel)
#undef ROVED_UI_HANDLER_ROLE

// ---- Dispatch ----

void ExecuteEvents::RaiseWrongEventData(BaseEventData* eventData, Class* expected)
{
    const std::string message = "The event data is a " + ClassGetFullName(ObjectGetClass(eventData)) +
                                " where the handler takes a " + ClassGetFullName(expected) + ".";
    Throw<System::ArgumentException>(message.c_str());
}

bool ExecuteEvents::IsEligibleComponent(Component* component)
{
    if (auto* behaviour = As<Behaviour>(component))
        return behaviour->get_isActiveAndEnabled();
    return true;
}

void ExecuteEvents::CollectHandlers(GameObject* target, List<Component*>* results, Class* role)
{
    if (results == nullptr)
        Throw<System::ArgumentException>("The handler list must not be null.");
    if (!Alive(target) || !target->get_activeInHierarchy())
        return;
    PooledList<Component*> components;
    target->GetComponentsIntoList<Component>(components.get());
    for (Component* component : *components.get())
        if (ObjectIsInstanceOf(component, role) && IsEligibleComponent(component))
            results->Add(component);
}

bool ExecuteEvents::HasHandler(GameObject* target, Class* role)
{
    PooledList<Component*> handlers;
    CollectHandlers(target, handlers.get(), role);
    return handlers->get_Count() > 0;
}

GameObject* ExecuteEvents::FindHandlerUpward(GameObject* root, Class* role)
{
    if (!Alive(root))
        return nullptr;
    for (Transform* level = root->get_transform(); level != nullptr; level = level->get_parent())
    {
        GameObject* gameObject = level->get_gameObject();
        if (HasHandler(gameObject, role))
            return gameObject;
    }
    return nullptr;
}

bool ExecuteEvents::ExecuteRole(GameObject* target, BaseEventData* eventData, Class* role, RoleCall call)
{
    PooledList<Component*> handlers;
    CollectHandlers(target, handlers.get(), role);
    for (int32_t i = 0; i < handlers->get_Count(); ++i)
    {
        System::Object* handler = handlers->get_Item(i);
        if (!ObjectIsInstanceOf(handler, role))
        {
            Debug::LogError(Str("A handler of " + ClassGetFullName(role) + " was expected; a " +
                                ClassGetFullName(ObjectGetClass(handler)) + " came."));
            continue;
        }
        try
        {
            call(handler, eventData);
        }
        catch (const Ri2VarExceptionWrapper& error)
        {
            Debug::LogException(error.GetException());
        }
    }
    return handlers->get_Count() > 0;
}

void ExecuteEvents::GetEventChain(GameObject* root, List<Transform*>* eventChain)
{
    eventChain->Clear();
    if (!Alive(root))
        return;
    for (Transform* level = root->get_transform(); level != nullptr; level = level->get_parent())
        eventChain->Add(level);
}

GameObject* ExecuteEvents::ExecuteRoleHierarchy(GameObject* root, BaseEventData* eventData, Class* role,
                                                RoleCall call)
{
    PooledList<Transform*> chain;
    GetEventChain(root, chain.get());
    for (Transform* level : *chain.get())
    {
        GameObject* gameObject = level->get_gameObject();
        if (ExecuteRole(gameObject, eventData, role, call))
            return gameObject;
    }
    return nullptr;
}

void ExecuteEvents::Describe(ClassBuilder<ExecuteEvents>& c)
{
    c.Name("RovedEngine.UI", "ExecuteEvents").Sealed();
}
} // namespace RovedEngine::UI
