#pragma once

// The scene's UI input loop: the current selection, the choice of the active input
// module among those on its object (one frame late), and the raycast of every
// registered raycaster sorted with one fixed order.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
struct EventSystem : UIBehaviour
{
    List<BaseInputModule*>* m_SystemInputModules;
    BaseInputModule* m_CurrentInputModule;
    GameObject* m_FirstSelected;
    bool m_SendNavigationEvents;
    int32_t m_DragThreshold;
    GameObject* m_CurrentSelected;
    bool m_SelectionGuard;
    BaseEventData* m_DummyData;

    static inline EventSystem* s_Current; // static storage: seen by the collector

    void Ctor();
    static EventSystem* get_current() { return s_Current; }
    static void set_current(EventSystem* value) { s_Current = value; }

    bool get_sendNavigationEvents() { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    GameObject* get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(GameObject* value) { m_FirstSelected = value; }
    BaseInputModule* get_currentInputModule() { return m_CurrentInputModule; }
    GameObject* get_currentSelectedGameObject() { return m_CurrentSelected; }
    // No longer kept: always null.
    GameObject* get_lastSelectedGameObject() { return nullptr; }
    bool get_alreadySelecting() { return m_SelectionGuard; }

    void UpdateModules();
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer);
    void SetSelectedGameObject(GameObject* selected);
    void RaycastAll(PointerEventData* eventData, List<RaycastResult>* raycastResults);
    bool IsPointerOverGameObject(int32_t pointerId);
    bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }

    void OnEnable();
    void OnDisable();
    void Update();
    System::String* ToString();

    // Negative puts lhs first: camera depth, sort and render priorities across
    // raycasters, then sorting layer, sorting order, depth, distance and index.
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

    static void Describe(ri2var::ClassBuilder<EventSystem>& c);

private:
    void ChangeEventModule(BaseInputModule* module);
    BaseEventData* GetBaseEventDataCache();
};
} // namespace RovedEngine::UI
