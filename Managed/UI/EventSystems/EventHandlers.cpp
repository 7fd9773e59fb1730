#include "Managed/UI/EventSystems/EventHandlers.h"

#include "Managed/Engine/BaseClasses/Behaviour.h"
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

// ---- Event functions and shared lists ----

void ExecuteEvents::EnsureShared()
{
    if (s_CancelHandler != nullptr)
        return;
    // The role functions are described with this class.
    ClassOf<ExecuteEvents>();
    s_PointerEnterHandler = MakeDelegate<EventFunction<IPointerEnterHandler>, &IPointerEnterHandler::Send>();
    s_PointerExitHandler = MakeDelegate<EventFunction<IPointerExitHandler>, &IPointerExitHandler::Send>();
    s_PointerDownHandler = MakeDelegate<EventFunction<IPointerDownHandler>, &IPointerDownHandler::Send>();
    s_PointerUpHandler = MakeDelegate<EventFunction<IPointerUpHandler>, &IPointerUpHandler::Send>();
    s_PointerClickHandler = MakeDelegate<EventFunction<IPointerClickHandler>, &IPointerClickHandler::Send>();
    s_InitializePotentialDragHandler =
        MakeDelegate<EventFunction<IInitializePotentialDragHandler>, &IInitializePotentialDragHandler::Send>();
    s_BeginDragHandler = MakeDelegate<EventFunction<IBeginDragHandler>, &IBeginDragHandler::Send>();
    s_DragHandler = MakeDelegate<EventFunction<IDragHandler>, &IDragHandler::Send>();
    s_EndDragHandler = MakeDelegate<EventFunction<IEndDragHandler>, &IEndDragHandler::Send>();
    s_DropHandler = MakeDelegate<EventFunction<IDropHandler>, &IDropHandler::Send>();
    s_ScrollHandler = MakeDelegate<EventFunction<IScrollHandler>, &IScrollHandler::Send>();
    s_UpdateSelectedHandler = MakeDelegate<EventFunction<IUpdateSelectedHandler>, &IUpdateSelectedHandler::Send>();
    s_SelectHandler = MakeDelegate<EventFunction<ISelectHandler>, &ISelectHandler::Send>();
    s_DeselectHandler = MakeDelegate<EventFunction<IDeselectHandler>, &IDeselectHandler::Send>();
    s_MoveHandler = MakeDelegate<EventFunction<IMoveHandler>, &IMoveHandler::Send>();
    s_SubmitHandler = MakeDelegate<EventFunction<ISubmitHandler>, &ISubmitHandler::Send>();
    auto* clear = MakeDelegate<EventCallbackN<List<IEventSystemHandler*>*>, &ExecuteEvents::ClearHandlerList>();
    s_HandlerListPool = New<ObjectPool<List<IEventSystemHandler*>>>(nullptr, clear);
    s_InternalTransformList = New<List<Transform*>>(kInternalTransformListCapacity);
    // Last: it marks the whole set as made.
    s_CancelHandler = MakeDelegate<EventFunction<ICancelHandler>, &ICancelHandler::Send>();
}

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

void ExecuteEvents::CollectHandlers(GameObject* target, List<IEventSystemHandler*>* results, Class* role)
{
    if (results == nullptr)
        Throw<System::ArgumentException>("The handler list must not be null.");
    if (!Alive(target) || !target->get_activeInHierarchy())
        return;
    PooledList<Component*> components;
    target->GetComponentsIntoList<Component>(components.get());
    for (Component* component : *components.get())
        if (ObjectIsInstanceOf(component, role) && IsEligibleComponent(component))
            results->Add(reinterpret_cast<IEventSystemHandler*>(component));
}

bool ExecuteEvents::HasHandler(GameObject* target, Class* role)
{
    EnsureShared();
    List<IEventSystemHandler*>* handlers = s_HandlerListPool->Get();
    CollectHandlers(target, handlers, role);
    const bool found = handlers->get_Count() > 0;
    s_HandlerListPool->Release(handlers);
    return found;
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

bool ExecuteEvents::ExecuteRole(GameObject* target, BaseEventData* eventData, Class* role,
                                System::MulticastDelegate* functor)
{
    EnsureShared();
    List<IEventSystemHandler*>* handlers = s_HandlerListPool->Get();
    CollectHandlers(target, handlers, role);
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
            InvokeDelegate<void, System::Object*, BaseEventData*>(functor, handler, eventData);
        }
        catch (const Ri2VarExceptionWrapper& error)
        {
            Debug::LogException(error.GetException());
        }
    }
    const int32_t count = handlers->get_Count();
    s_HandlerListPool->Release(handlers);
    return count > 0;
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
                                                System::MulticastDelegate* functor)
{
    EnsureShared();
    List<Transform*>* chain = s_InternalTransformList;
    GetEventChain(root, chain);
    // Read by index: a level without handlers ran nothing, so the shared list is
    // unchanged when the loop goes on; the level that ran handlers is returned at once.
    for (int32_t i = 0; i < chain->get_Count(); ++i)
    {
        Transform* level = chain->get_Item(i);
        if (ExecuteRole(level->get_gameObject(), eventData, role, functor))
            return level->get_gameObject();
    }
    return nullptr;
}

void ExecuteEvents::Describe(ClassBuilder<ExecuteEvents>& c)
{
    using Self = ExecuteEvents;
    c.Name("RovedEngine.UI", "ExecuteEvents")
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_PointerEnterHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_PointerExitHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_PointerDownHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_PointerUpHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_PointerClickHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_InitializePotentialDragHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_BeginDragHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DragHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_EndDragHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DropHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_ScrollHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_UpdateSelectedHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_SelectHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DeselectHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_MoveHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_SubmitHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_CancelHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_HandlerListPool, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_InternalTransformList, kFieldPrivate)
        // The role functions the event functions are bound to.
        .Method<&IPointerEnterHandler::Send>("Execute", kMethodPrivate)
        .Method<&IPointerExitHandler::Send>("Execute", kMethodPrivate)
        .Method<&IPointerDownHandler::Send>("Execute", kMethodPrivate)
        .Method<&IPointerUpHandler::Send>("Execute", kMethodPrivate)
        .Method<&IPointerClickHandler::Send>("Execute", kMethodPrivate)
        .Method<&IInitializePotentialDragHandler::Send>("Execute", kMethodPrivate)
        .Method<&IBeginDragHandler::Send>("Execute", kMethodPrivate)
        .Method<&IDragHandler::Send>("Execute", kMethodPrivate)
        .Method<&IEndDragHandler::Send>("Execute", kMethodPrivate)
        .Method<&IDropHandler::Send>("Execute", kMethodPrivate)
        .Method<&IScrollHandler::Send>("Execute", kMethodPrivate)
        .Method<&IUpdateSelectedHandler::Send>("Execute", kMethodPrivate)
        .Method<&ISelectHandler::Send>("Execute", kMethodPrivate)
        .Method<&IDeselectHandler::Send>("Execute", kMethodPrivate)
        .Method<&IMoveHandler::Send>("Execute", kMethodPrivate)
        .Method<&ISubmitHandler::Send>("Execute", kMethodPrivate)
        .Method<&ICancelHandler::Send>("Execute", kMethodPrivate)
        .RI2VAR_METHOD(ClearHandlerList, kMethodPrivate)
        .RI2VAR_METHOD(get_pointerEnterHandler)
        .RI2VAR_METHOD(get_pointerExitHandler)
        .RI2VAR_METHOD(get_pointerDownHandler)
        .RI2VAR_METHOD(get_pointerUpHandler)
        .RI2VAR_METHOD(get_pointerClickHandler)
        .RI2VAR_METHOD(get_initializePotentialDragHandler)
        .RI2VAR_METHOD(get_beginDragHandler)
        .RI2VAR_METHOD(get_dragHandler)
        .RI2VAR_METHOD(get_endDragHandler)
        .RI2VAR_METHOD(get_dropHandler)
        .RI2VAR_METHOD(get_scrollHandler)
        .RI2VAR_METHOD(get_updateSelectedHandler)
        .RI2VAR_METHOD(get_selectHandler)
        .RI2VAR_METHOD(get_deselectHandler)
        .RI2VAR_METHOD(get_moveHandler)
        .RI2VAR_METHOD(get_submitHandler)
        .RI2VAR_METHOD(get_cancelHandler)
        .RI2VAR_METHOD(GetEventChain);
}
} // namespace RovedEngine::UI
