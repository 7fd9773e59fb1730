/*
 * Runs one frame of UI input for the scene and keeps which object is selected. Input modules on
 * the same object call UpdateModules when they are enabled or disabled, which rebuilds the list
 * that Update walks. Update lets the listed modules refresh, picks the one that is to be active
 * and has it process input. The active module calls back into RaycastAll to learn what lies under
 * a pointer and into SetSelectedGameObject to move the selection, which sends deselect and select
 * events through ExecuteEvents. The static s_Current decides which instance runs: Update does
 * nothing on the others.
 */
#include "Managed/UI/EventSystems/EventSystem.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"

#include <algorithm>

namespace RovedEngine::UI
{
using namespace ri2var;

// The list and the defaults are set before the base constructor runs, so whatever that reaches
// finds them ready.
void EventSystem::Ctor()
{
    m_SystemInputModules = New<List<BaseInputModule*>>();
    m_SendNavigationEvents = true;
    m_DragThreshold = 5;
    UIBehaviour::Ctor();
}

// Rebuilds the module list from the components on this object, in component order. That order is
// also the priority in which Update picks a module.
void EventSystem::UpdateModules()
{
    PooledList<Component*> components;
    get_gameObject()->GetComponentsIntoList<Component>(components.get());
    m_SystemInputModules->Clear();
    for (Component* component : *components.get())
        if (auto* module = As<BaseInputModule>(component))
            m_SystemInputModules->Add(module);
    // Walks from the end so that RemoveAt shifts only entries already checked. Dead and inactive
    // modules drop out here.
    for (int32_t i = m_SystemInputModules->get_Count() - 1; i >= 0; --i)
    {
        BaseInputModule* module = m_SystemInputModules->get_Item(i);
        if (!Alive(module) || !CallVirtual<&UIBehaviour::IsActive>(module))
            m_SystemInputModules->RemoveAt(i);
    }
}

// Changes the selection and tells both objects. The same event data goes to the deselect and the
// select handlers.
void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer)
{
    // Handlers called below may try to select something themselves. The guard refuses such a
    // nested call with a log entry, as it would otherwise change m_CurrentSelected halfway through
    // this change.
    if (m_SelectionGuard)
    {
        Debug::LogError(Str("Attempting to select " + DescribeObject(selected) +
                            " while already selecting an object; the selection stays as it is."));
        return;
    }
    m_SelectionGuard = true;
    // Selecting the object that is already selected sends no events, but the guard must still be
    // released.
    if (Object::op_Equality(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    // Deselect is sent while m_CurrentSelected still names the old object, and select after it
    // names the new one, so each handler that reads the selection sees its own object there.
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_CurrentSelected = selected;
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

// Made on first use and then shared by the selections that come without event data.
BaseEventData* EventSystem::GetBaseEventDataCache()
{
    if (m_DummyData == nullptr)
        m_DummyData = New<BaseEventData>(this);
    return m_DummyData;
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    SetSelectedGameObject(selected, GetBaseEventDataCache());
}

int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Puts the larger value first: 5 against 2 gives -1, 2 against 5 gives 1.
    auto greaterFirst = [](auto a, auto b) { return a > b ? -1 : 1; };
    // Cameras and raycaster priorities matter only between hits of different raycasters; hits of
    // one raycaster go straight to the sorting layer.
    if (!Object::op_Equality(lhs.module, rhs.module))
    {
        Camera* lhsCamera = lhs.module->CallEventCamera();
        Camera* rhsCamera = rhs.module->CallEventCamera();
        // Camera depth decides only if both raycasters have a camera and the depths differ.
        // Otherwise the sort and then the render priorities are asked.
        if (lhsCamera != nullptr && rhsCamera != nullptr && lhsCamera->get_depth() != rhsCamera->get_depth())
            return greaterFirst(lhsCamera->get_depth(), rhsCamera->get_depth());
        const int32_t lhsSort = lhs.module->CallSortOrderPriority();
        const int32_t rhsSort = rhs.module->CallSortOrderPriority();
        if (lhsSort != rhsSort)
            return greaterFirst(lhsSort, rhsSort);
        const int32_t lhsRender = lhs.module->CallRenderOrderPriority();
        const int32_t rhsRender = rhs.module->CallRenderOrderPriority();
        if (lhsRender != rhsRender)
            return greaterFirst(lhsRender, rhsRender);
    }
    // The IDs tell only whether the layers differ; which one is in front comes from the layer
    // value looked up for each ID.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return greaterFirst(SortingLayer::GetLayerValueFromID(lhs.sortingLayer),
                            SortingLayer::GetLayerValueFromID(rhs.sortingLayer));
    if (lhs.sortingOrder != rhs.sortingOrder)
        return greaterFirst(lhs.sortingOrder, rhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return greaterFirst(lhs.depth, rhs.depth);
    // Unlike the keys above, the smaller value wins here: a hit at distance 2 comes before one at
    // 7.
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    // The last key; 0 is returned only when the indices are equal too.
    return lhs.index < rhs.index ? -1 : (lhs.index > rhs.index ? 1 : 0);
}

// Fills the caller's list with the hits of the live, active raycasters, frontmost first. Earlier
// content of the list is lost.
void EventSystem::RaycastAll(PointerEventData* eventData, List<RaycastResult>* raycastResults)
{
    raycastResults->Clear();
    List<BaseRaycaster*>* raycasters = RaycasterManager::GetRaycasters();
    for (int32_t i = 0; i < raycasters->get_Count(); ++i)
    {
        BaseRaycaster* raycaster = raycasters->get_Item(i);
        if (!Alive(raycaster) || !CallVirtual<&UIBehaviour::IsActive>(raycaster))
            continue;
        raycaster->CallRaycast(eventData, raycastResults);
    }
    // std::sort does not keep the order of equal elements, so the index comparison is what settles
    // hits that tie on the other keys.
    std::sort(raycastResults->begin(), raycastResults->end(),
              [](const RaycastResult& a, const RaycastResult& b) { return RaycastComparer(a, b) < 0; });
}

// Without an active module there is no pointer to ask about, so the answer is false.
bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (m_CurrentInputModule == nullptr)
        return false;
    return CallVirtual<&BaseInputModule::IsPointerOverGameObject>(m_CurrentInputModule, pointerId);
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // The first one enabled becomes current; one enabled later leaves it in place.
    if (s_Current == nullptr)
        s_Current = this;
}

void EventSystem::OnDisable()
{
    // The module is deactivated while this object still counts as current, so its cleanup, such as
    // clearing the selection, can still work through it.
    if (m_CurrentInputModule != nullptr)
    {
        CallVirtual<&BaseInputModule::DeactivateModule>(m_CurrentInputModule);
        m_CurrentInputModule = nullptr;
    }
    // Another instance may be the current one and must stay so.
    if (s_Current == this)
        s_Current = nullptr;
    UIBehaviour::OnDisable();
}

// Deactivates the old module, then activates the new one, and stores it last. During both calls
// get_currentInputModule still returns the old module.
void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule == module)
        return;
    if (m_CurrentInputModule != nullptr)
        CallVirtual<&BaseInputModule::DeactivateModule>(m_CurrentInputModule);
    if (module != nullptr)
        CallVirtual<&BaseInputModule::ActivateModule>(module);
    m_CurrentInputModule = module;
}

void EventSystem::Update()
{
    if (s_Current != this)
        return;
    // Inactive modules are updated too: they compare successive mouse positions in
    // ShouldActivateModule and need fresh ones.
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
        if (BaseInputModule* module = m_SystemInputModules->get_Item(i); Alive(module))
            CallVirtual<&BaseInputModule::UpdateModule>(module);

    // A module that starts wanting activation takes over now and processes from the next frame.
    bool changed = false;
    // The first supported module that wants activation wins, even over a current one further down.
    // With modules A and B in that order and B active, A takes over as soon as it asks. The loop
    // also stops when the winner is already current.
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
    {
        BaseInputModule* module = m_SystemInputModules->get_Item(i);
        if (CallVirtual<&BaseInputModule::IsModuleSupported>(module) &&
            CallVirtual<&BaseInputModule::ShouldActivateModule>(module))
        {
            if (m_CurrentInputModule != module)
            {
                ChangeEventModule(module);
                changed = true;
            }
            break;
        }
    }
    // Nobody asked and nothing is active, so the first supported module becomes the default.
    if (m_CurrentInputModule == nullptr)
        for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
        {
            BaseInputModule* module = m_SystemInputModules->get_Item(i);
            if (CallVirtual<&BaseInputModule::IsModuleSupported>(module))
            {
                ChangeEventModule(module);
                changed = true;
                break;
            }
        }
    // A module activated in this frame skips Process, so it does not act at once on the input that
    // activated it.
    if (!changed && m_CurrentInputModule != nullptr)
        CallVirtual<&BaseInputModule::Process>(m_CurrentInputModule);
}

System::String* EventSystem::ToString()
{
    std::string text = "Selected: " + DescribeObject(m_CurrentSelected) + "\n\n\n";
    text += m_CurrentInputModule != nullptr ? Utf8(CallVirtual<&System::Object::ToString>(m_CurrentInputModule))
                                            : "No module";
    return Str(text);
}

// Registers the type with the runtime. FormerlySerializedAs names the older key of
// m_FirstSelected, so renaming either string would cut off data saved under it.
void EventSystem::Describe(ClassBuilder<EventSystem>& c)
{
    using Self = EventSystem;
    c.Name("RovedEngine.UI", "EventSystem")
        .ClassAttribute<ComponentMenuAttribute>("Event/Event System")
        .Parent<UIBehaviour>()
        .RI2VAR_FIELD(m_SystemInputModules, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CurrentInputModule, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FirstSelected, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Selected")
        .RI2VAR_FIELD(m_SendNavigationEvents, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_DragThreshold, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CurrentSelected, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SelectionGuard, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DummyData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_Current, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_current)
        .RI2VAR_METHOD(set_current)
        .RI2VAR_METHOD(get_sendNavigationEvents)
        .RI2VAR_METHOD(set_sendNavigationEvents)
        .RI2VAR_METHOD(get_pixelDragThreshold)
        .RI2VAR_METHOD(set_pixelDragThreshold)
        .RI2VAR_METHOD(get_firstSelectedGameObject)
        .RI2VAR_METHOD(set_firstSelectedGameObject)
        .RI2VAR_METHOD(get_currentInputModule)
        .RI2VAR_METHOD(get_currentSelectedGameObject)
        .RI2VAR_METHOD(get_lastSelectedGameObject)
        .Attribute<System::ObsoleteAttribute>("lastSelectedGameObject is no longer supported")
        .RI2VAR_METHOD(get_alreadySelecting)
        .RI2VAR_METHOD(UpdateModules)
        .RI2VAR_OVERLOAD(SetSelectedGameObject, void(GameObject*, BaseEventData*))
        .RI2VAR_OVERLOAD(SetSelectedGameObject, void(GameObject*))
        .RI2VAR_METHOD(RaycastAll)
        .RI2VAR_OVERLOAD(IsPointerOverGameObject, bool(int32_t))
        .RI2VAR_OVERLOAD(IsPointerOverGameObject, bool())
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_METHOD(Update, kMethodFamily)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine::UI
