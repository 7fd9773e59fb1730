#pragma once

// Input modules turn engine input into UI events. The base keeps the event data
// it reuses; the pointer module adds one pointer data per pointer, the mouse's
// three buttons, hover tracking and dragging; the standalone module reads the
// touches, the mouse and the navigation axes and buttons.

#include "Managed/Engine/Input/Input.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{

struct BaseInputModule : UIBehaviour
{
    List<RaycastResult>* m_RaycastResultCache;
    AxisEventData* m_AxisEventData;
    ri2var::Ref<EventSystem> m_EventSystem; // missing on a damaged game object
    BaseEventData* m_BaseEventData;

    void Ctor();
    EventSystem* get_eventSystem() { return m_EventSystem; }

    void Process();
    BaseEventData* GetBaseEventData();
    AxisEventData* GetAxisEventData(float x, float y, float moveDeadZone);
    bool IsPointerOverGameObject(int32_t) { return false; }
    bool ShouldActivateModule();
    void DeactivateModule() {}
    void ActivateModule() {}
    void UpdateModule() {}
    bool IsModuleSupported() { return true; }
    void OnEnable();
    void OnDisable();

    static RaycastResult FindFirstRaycast(List<RaycastResult>* candidates);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static GameObject* FindCommonRoot(GameObject* g1, GameObject* g2);
    void HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget);

    static void Describe(ri2var::ClassBuilder<BaseInputModule>& c);
};

struct PointerInputModule : BaseInputModule
{
    struct MouseButtonEventData : System::Object
    {
        PointerEventData::FramePressState buttonState;
        PointerEventData* buttonData;
        bool PressedThisFrame();
        bool ReleasedThisFrame();
        static void Describe(ri2var::ClassBuilder<MouseButtonEventData>& c);
    };
    struct ButtonState : System::Object
    {
        PointerEventData::InputButton button;
        MouseButtonEventData* eventData;
        static void Describe(ri2var::ClassBuilder<ButtonState>& c);
    };
    struct MouseState : System::Object
    {
        List<ButtonState*>* m_TrackedButtons;
        void Ctor();
        bool AnyPressesThisFrame();
        bool AnyReleasesThisFrame();
        ButtonState* GetButtonState(PointerEventData::InputButton button);
        void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                            PointerEventData* data);
        static void Describe(ri2var::ClassBuilder<MouseState>& c);
    };

    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    System::Collections::Generic::Dictionary<int32_t, PointerEventData*>* m_PointerData;
    MouseState* m_MouseState;

    void Ctor();
    bool GetPointerData(int32_t id, PointerEventData*& data, bool create);
    void RemovePointerData(PointerEventData* data);
    PointerEventData* GetTouchPointerEventData(Touch* input, bool& pressed, bool& released);
    MouseState* GetMousePointerEventData() { return GetMousePointerEventData(0); }
    MouseState* GetMousePointerEventData(int32_t id);
    PointerEventData* GetLastPointerEventData(int32_t id);
    bool IsPointerOverGameObject(int32_t pointerId);
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    static void CopyFromTo(PointerEventData* from, PointerEventData* to);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    void ProcessMove(PointerEventData* pointerEvent);
    void ProcessDrag(PointerEventData* pointerEvent);
    void ClearSelection();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<PointerInputModule>& c);

protected:
    // The press steps shared by touches and mouse buttons (a touch updates its hover
    // between them), and the release steps.
    void BeginPress(PointerEventData* pointerEvent, GameObject* currentOverGo);
    void FinishPress(PointerEventData* pointerEvent, GameObject* currentOverGo);
    void Release(PointerEventData* pointerEvent, GameObject* currentOverGo);
    void TouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
    // Every touch of the frame; whether there were any.
    bool ProcessTouches();
};

struct StandaloneInputModule : PointerInputModule
{
    float m_PrevActionTime;
    Vector2 m_LastMoveVector;
    int32_t m_ConsecutiveMoveCount;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    System::String* m_HorizontalAxis;
    System::String* m_VerticalAxis;
    System::String* m_SubmitButton;
    System::String* m_CancelButton;
    float m_InputActionsPerSecond;
    float m_RepeatDelay;
    bool m_ForceModuleActive;

    void Ctor();
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Older names: the force flag, and a mode that is always the mouse's (0) since
    // the module handles mouse and keys together.
    bool get_allowActivationOnMobileDevice() { return m_ForceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    int32_t get_inputMode() { return 0; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    // The names of the input axes and buttons the module reads.
    System::String* get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(System::String* value) { m_HorizontalAxis = value; }
    System::String* get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(System::String* value) { m_VerticalAxis = value; }
    System::String* get_submitButton() { return m_SubmitButton; }
    void set_submitButton(System::String* value) { m_SubmitButton = value; }
    System::String* get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(System::String* value) { m_CancelButton = value; }
    float get_repeatDelay() { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }

    void UpdateModule();
    bool IsModuleSupported();
    bool ShouldActivateModule();
    void ActivateModule();
    void DeactivateModule();
    void Process();

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    bool ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
    void ProcessMouseEvent() { ProcessMouseEvent(0); }
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(MouseButtonEventData* data);

    static void Describe(ri2var::ClassBuilder<StandaloneInputModule>& c);
};

// The touch-only module of older scenes: touches as the standalone module handles
// them, and without touch support the left mouse button as a fake touch. It
// sends no navigation and selects nothing when activated.
struct TouchInputModule : PointerInputModule
{
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_ForceModuleActive;

    void Ctor() { PointerInputModule::Ctor(); }
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    bool get_allowActivationOnStandalone() { return m_ForceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    void UpdateModule();
    bool IsModuleSupported();
    bool UseFakeInput();
    bool ShouldActivateModule();
    void Process();
    void DeactivateModule() { ClearSelection(); }
    void FakeTouches();
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<TouchInputModule>& c);
};
} // namespace RovedEngine::UI
