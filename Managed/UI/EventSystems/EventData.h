#pragma once

// What one UI event carries from an input module through the dispatcher to its
// handlers. Modules keep their event data objects and reset them for each use.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/UI/Core/Pools.h"

namespace RovedEngine::UI
{
struct EventSystem;
struct BaseInputModule;
struct BaseRaycaster;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
void Describe(ri2var::ClassBuilder<MoveDirection>& c);

// One hit under a pointer, as a raycaster reports it.
struct RaycastResult
{
    GameObject* m_GameObject;
    BaseRaycaster* module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;

    GameObject* get_gameObject() { return m_GameObject; }
    void set_gameObject(GameObject* value) { m_GameObject = value; }
    bool get_isValid();
    void Clear();
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<RaycastResult>& c);
};

struct AbstractEventData : System::Object
{
    bool m_Used;

    void Reset() { m_Used = false; }
    void Use() { m_Used = true; }
    bool get_used() { return m_Used; }
    static void Describe(ri2var::ClassBuilder<AbstractEventData>& c);
};

struct BaseEventData : AbstractEventData
{
    EventSystem* m_EventSystem;

    void Ctor(EventSystem* eventSystem) { m_EventSystem = eventSystem; }
    BaseInputModule* get_currentInputModule();
    GameObject* get_selectedObject();
    void set_selectedObject(GameObject* value);
    static void Describe(ri2var::ClassBuilder<BaseEventData>& c);
};

struct AxisEventData : BaseEventData
{
    Vector2 m_MoveVector;
    MoveDirection m_MoveDir;

    void Ctor(EventSystem* eventSystem)
    {
        BaseEventData::Ctor(eventSystem);
        m_MoveDir = MoveDirection::None;
    }
    Vector2 get_moveVector() { return m_MoveVector; }
    void set_moveVector(Vector2 value) { m_MoveVector = value; }
    MoveDirection get_moveDir() { return m_MoveDir; }
    void set_moveDir(MoveDirection value) { m_MoveDir = value; }
    static void Describe(ri2var::ClassBuilder<AxisEventData>& c);
};

struct PointerEventData : BaseEventData
{
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };

    GameObject* m_PointerPress;
    List<GameObject*>* hovered;
    GameObject* pointerEnter;
    GameObject* lastPress;
    GameObject* rawPointerPress;
    GameObject* pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick;
    int32_t pointerId;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector3 worldPosition;
    Vector3 worldNormal;
    float clickTime;
    int32_t clickCount;
    Vector2 scrollDelta;
    bool useDragThreshold;
    bool dragging;
    InputButton button;

    void Ctor(EventSystem* eventSystem);
    bool IsPointerMoving() { return delta.x * delta.x + delta.y * delta.y > 0.0f; }
    bool IsScrolling() { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0.0f; }
    Camera* get_enterEventCamera();
    Camera* get_pressEventCamera();
    GameObject* get_pointerPress() { return m_PointerPress; }
    void set_pointerPress(GameObject* value);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<PointerEventData>& c);
};
void Describe(ri2var::ClassBuilder<PointerEventData::InputButton>& c);
void Describe(ri2var::ClassBuilder<PointerEventData::FramePressState>& c);
} // namespace RovedEngine::UI
