/*
 * Translates mouse, touch, axis and button input into UI events. The event system calls
 * UpdateModule, ShouldActivateModule and Process; Process gathers pointer data, raycasts through
 * EventSystem::RaycastAll and sends the results with ExecuteEvents. The base layer handles
 * entering and leaving objects, the pointer layer keeps one PointerEventData per pointer id and
 * carries out press, drag and release, and the two concrete modules decide which devices feed it.
 * Pointer data lives across frames, so a press, the drag after it and the release share one
 * record, and their order matters.
 */
#include "Managed/UI/EventSystems/InputModules.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/EventSystem.h"

namespace RovedEngine::UI
{
using namespace ri2var;
using InputButton = PointerEventData::InputButton;
using FramePressState = PointerEventData::FramePressState;

namespace
{
// Values of Touch::get_phase at which a touch counts as pressed or released.
constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchEnded = 3;
constexpr int32_t kTouchCanceled = 4;
// Compared with the touch's kind, not with its phase, so its value has nothing to do with the
// three above.
constexpr int32_t kTouchIndirect = 1;
// In seconds of unscaled time, and exclusive: a press exactly this long after the previous one
// starts a new count.
constexpr float kMultiClickWindow = 0.3f;

// Squared so that lengths can be compared without a square root; the other side of the comparison
// must be squared as well.
float SquaredLength(Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}
Vector2 Minus(Vector2 a, Vector2 b)
{
    return Vector2{a.x - b.x, a.y - b.y};
}
// The engine's cursor lock state that means locked.
constexpr int32_t kCursorLocked = 1;

Vector2 MousePosition()
{
    const Vector3 position = Input::get_mousePosition();
    return Vector2{position.x, position.y};
}
// Axis values are floats, so they are tested for nearly zero, not for equality.
bool ApproximatelyZero(float value)
{
    return Mathf::Approximately(value, 0.0f);
}
} // namespace

// ---- BaseInputModule ----

void BaseInputModule::Ctor()
{
    // One list reused for the raycasts of this module; users empty it once they have taken the
    // first hit.
    m_RaycastResultCache = New<List<RaycastResult>>();
    UIBehaviour::Ctor();
}

// A concrete module has to override this; reaching this body raises an error that names the
// method.
void BaseInputModule::Process()
{
    RaiseMissingImplementation(this, MethodOf<&BaseInputModule::Process>());
}

// Lends out one shared instance, reset on each call. The next request changes it, so callers must
// not hold on to it.
BaseEventData* BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
        m_BaseEventData = New<BaseEventData>(m_EventSystem);
    CallVirtual<&AbstractEventData::Reset>(m_BaseEventData);
    return m_BaseEventData;
}

// Shared and reset like the base event data, then filled with the raw vector and the direction
// derived from it.
AxisEventData* BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
        m_AxisEventData = New<AxisEventData>(m_EventSystem);
    CallVirtual<&AbstractEventData::Reset>(m_AxisEventData);
    m_AxisEventData->m_MoveVector = Vector2{x, y};
    m_AxisEventData->m_MoveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

// The minimum for every module; the concrete modules ask this first and then look for input.
bool BaseInputModule::ShouldActivateModule()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

// The EventSystem has to sit on the same object. It is looked up before UpdateModules, which then
// adds this module to its list.
void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    m_EventSystem = GetComponent<EventSystem>();
    m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    // The event system may have been destroyed first, for example when the whole object goes away.
    if (Alive(m_EventSystem))
        m_EventSystem->UpdateModules();
    UIBehaviour::OnDisable();
}

// The list is sorted front to back, so the first hit whose object is still alive is the topmost
// one. With none, an empty result is returned.
RaycastResult BaseInputModule::FindFirstRaycast(List<RaycastResult>* candidates)
{
    for (RaycastResult& candidate : *candidates)
        if (Alive(candidate.m_GameObject))
            return candidate;
    return RaycastResult{};
}

// Squared lengths are compared: (0.5, 0.3) with dead zone 0.6 gives 0.34 < 0.36 and so None.
// Beyond it the larger component decides, and a tie goes to the vertical: (0.6, 0.6) is Up.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::abs(x) > std::abs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Finds the nearest object that is an ancestor of both, where an object counts as its own
// ancestor. For A/B/C and A/B/D it is B; for A/B and A/B/C it is B too. Null if either is missing
// or they share no root.
GameObject* BaseInputModule::FindCommonRoot(GameObject* g1, GameObject* g2)
{
    if (!Alive(g1) || !Alive(g2))
        return nullptr;
    // The outer walk climbs from g1, so the first match is the deepest shared level.
    for (Transform* t1 = g1->get_transform(); t1 != nullptr; t1 = t1->get_parent())
        for (Transform* t2 = g2->get_transform(); t2 != nullptr; t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

// Moves the hover from the object last entered to a new one. Objects below their common root get
// exit and enter events, while the shared ancestors hear nothing. Going from A/B/C to A/B/D sends
// exit to C and enter to D only. The hovered list mirrors the objects that have been entered and
// not yet left.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget)
{
    // With no old or no new target there is no common root to stop at, so everything recorded as
    // hovered is left. This also covers an entered object that was destroyed, whose parents can no
    // longer be reached from it.
    if (!Alive(newEnterTarget) || !Alive(currentPointerData->pointerEnter))
    {
        List<GameObject*>* hovered = currentPointerData->hovered;
        for (int32_t i = 0; i < hovered->get_Count(); ++i)
            ExecuteEvents::Execute(hovered->get_Item(i), currentPointerData, ExecuteEvents::get_pointerExitHandler());
        hovered->Clear();
        if (!Alive(newEnterTarget))
        {
            currentPointerData->pointerEnter = nullptr;
            return;
        }
    }
    // Staying on the same object is the usual case from frame to frame and sends nothing.
    if (currentPointerData->pointerEnter == newEnterTarget && Alive(newEnterTarget))
        return;
    GameObject* commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
    if (Alive(currentPointerData->pointerEnter))
    {
        // Without a common root the stop is null and the walk runs up to the top of the hierarchy.
        Transform* stop = Alive(commonRoot) ? commonRoot->get_transform() : nullptr;
        for (Transform* t = currentPointerData->pointerEnter->get_transform(); t != nullptr && t != stop;
             t = t->get_parent())
        {
            GameObject* exited = t->get_gameObject();
            ExecuteEvents::Execute(exited, currentPointerData, ExecuteEvents::get_pointerExitHandler());
            currentPointerData->hovered->Remove(exited);
        }
    }
    // Set before the enter events go out, so their handlers already see the new target.
    currentPointerData->pointerEnter = newEnterTarget;
    // Enters from the target upward, up to but excluding the common root, which is still hovered.
    if (Alive(newEnterTarget))
        for (Transform* t = newEnterTarget->get_transform(); t != nullptr && t->get_gameObject().Get() != commonRoot;
             t = t->get_parent())
        {
            GameObject* entered = t->get_gameObject();
            ExecuteEvents::Execute(entered, currentPointerData, ExecuteEvents::get_pointerEnterHandler());
            currentPointerData->hovered->Add(entered);
        }
}

// Event system, event data and raycast cache are marked as not serialized: they are runtime state,
// set up again by the constructor, OnEnable or first use.
void BaseInputModule::Describe(ClassBuilder<BaseInputModule>& c)
{
    using Self = BaseInputModule;
    c.Name("RovedEngine.UI", "BaseInputModule")
        .Parent<UIBehaviour>()
        .Abstract()
        .RI2VAR_FIELD(m_RaycastResultCache, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_AxisEventData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_EventSystem, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BaseEventData, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_eventSystem)
        .RI2VAR_VIRTUAL(Process)
        .RI2VAR_VIRTUAL(GetAxisEventData)
        .RI2VAR_VIRTUAL(GetBaseEventData)
        .RI2VAR_VIRTUAL(IsPointerOverGameObject)
        .RI2VAR_VIRTUAL(ShouldActivateModule)
        .RI2VAR_VIRTUAL(DeactivateModule)
        .RI2VAR_VIRTUAL(ActivateModule)
        .RI2VAR_VIRTUAL(UpdateModule)
        .RI2VAR_VIRTUAL(IsModuleSupported)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_METHOD(FindFirstRaycast)
        .RI2VAR_OVERLOAD(DetermineMoveDirection, MoveDirection(float, float))
        .RI2VAR_OVERLOAD(DetermineMoveDirection, MoveDirection(float, float, float))
        .RI2VAR_METHOD(FindCommonRoot)
        .RI2VAR_METHOD(HandlePointerExitAndEnter);
}

// ---- PointerInputModule: nested records ----

bool PointerInputModule::MouseButtonEventData::PressedThisFrame()
{
    // A button that went down and up within one frame counts as pressed here and as released
    // below, so both halves of a quick click are handled.
    return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame()
{
    return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
}

void PointerInputModule::MouseButtonEventData::Describe(ClassBuilder<MouseButtonEventData>& c)
{
    using Self = MouseButtonEventData;
    c.Name("RovedEngine.UI", "PointerInputModule/MouseButtonEventData")
        .RI2VAR_FIELD(buttonState)
        .RI2VAR_FIELD(buttonData)
        .RI2VAR_METHOD(PressedThisFrame)
        .RI2VAR_METHOD(ReleasedThisFrame);
}

void PointerInputModule::ButtonState::Describe(ClassBuilder<ButtonState>& c)
{
    using Self = ButtonState;
    c.Name("RovedEngine.UI", "PointerInputModule/ButtonState").RI2VAR_FIELD(button).RI2VAR_FIELD(eventData);
}

void PointerInputModule::MouseState::Ctor()
{
    // Starts empty; GetButtonState adds a button when it is first asked for.
    m_TrackedButtons = New<List<ButtonState*>>();
}

bool PointerInputModule::MouseState::AnyPressesThisFrame()
{
    for (ButtonState* state : *m_TrackedButtons)
        if (state->eventData->PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame()
{
    for (ButtonState* state : *m_TrackedButtons)
        if (state->eventData->ReleasedThisFrame())
            return true;
    return false;
}

// Does not return null: an unknown button gets a new entry with empty event data. Its buttonData
// stays unset until SetButtonState is called for it.
PointerInputModule::ButtonState* PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (ButtonState* state : *m_TrackedButtons)
        if (state->button == button)
            return state;
    auto* state = New<ButtonState>();
    state->button = button;
    state->eventData = New<MouseButtonEventData>();
    m_TrackedButtons->Add(state);
    return state;
}

// Overwrites the entry in place, so a ButtonState fetched earlier shows the values of the latest
// frame.
void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                                    PointerEventData* data)
{
    ButtonState* state = GetButtonState(button);
    state->eventData->buttonState = stateForMouseButton;
    state->eventData->buttonData = data;
}

void PointerInputModule::MouseState::Describe(ClassBuilder<MouseState>& c)
{
    using Self = MouseState;
    c.Name("RovedEngine.UI", "PointerInputModule/MouseState")
        .RI2VAR_FIELD(m_TrackedButtons, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AnyPressesThisFrame)
        .RI2VAR_METHOD(AnyReleasesThisFrame)
        .RI2VAR_METHOD(GetButtonState)
        .RI2VAR_METHOD(SetButtonState);
}

// ---- PointerInputModule ----

void PointerInputModule::Ctor()
{
    // Keyed by pointer id: touch ids and the fixed ids of the three mouse buttons share this
    // dictionary.
    m_PointerData = New<System::Collections::Generic::Dictionary<int32_t, PointerEventData*>>();
    m_MouseState = New<MouseState>();
    BaseInputModule::Ctor();
}

// Returns true only if a record was created by this call. False covers both a record that was
// found and one that is missing with create off; data, null in the second case, tells them apart.
bool PointerInputModule::GetPointerData(int32_t id, PointerEventData*& data, bool create)
{
    data = nullptr;
    if (m_PointerData->TryGetValue(id, data) || !create)
        return false;
    data = New<PointerEventData>(get_eventSystem());
    data->pointerId = id;
    m_PointerData->Add(id, data);
    return true;
}

// After this the id is unknown again, so a later touch that reuses it starts with a fresh record.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    m_PointerData->Remove(data->pointerId);
}

// Brings the record of a touch up to date for this frame: position, movement and the object under
// it.
PointerEventData* PointerInputModule::GetTouchPointerEventData(Touch* input, bool& pressed, bool& released)
{
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(input->get_touchId(), data, true);
    CallVirtual<&AbstractEventData::Reset>(data);
    // A touch seen for the first time counts as pressed in whatever phase it is, for example when
    // it began before this module was active.
    pressed = created || input->get_phase() == kTouchBegan;
    // Pressed and released may both be true in one frame; TouchPress then runs the whole press and
    // the release.
    released = input->get_phase() == kTouchCanceled || input->get_phase() == kTouchEnded;
    const Vector2 position = input->get_position();
    if (created)
        data->position = position;
    // Must come before the position is overwritten, as it is measured from the previous one. From
    // (10, 10) to (13, 14) the delta is (3, 4).
    data->delta = pressed ? Vector2{0, 0} : Minus(position, data->position);
    data->position = position;
    data->button = InputButton::Left;
    // The raycast reads the pointer's position, so it has to follow the update above.
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
    data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache->Clear();
    return data;
}

// Updates the left button's record and derives the other two from it, so that one raycast serves
// the three. The id argument is not used.
PointerInputModule::MouseState* PointerInputModule::GetMousePointerEventData(int32_t)
{
    PointerEventData* left = nullptr;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    CallVirtual<&AbstractEventData::Reset>(left);
    const Vector2 mouse = MousePosition();
    // A new record takes the current position first, so that its first delta is zero and not the
    // distance from the origin.
    if (created)
        left->position = mouse;
    if (CursorCalls::get_lockState() == kCursorLocked)
    {
        // A locked cursor points nowhere and does not move.
        left->position = Vector2{-1, -1};
        left->delta = Vector2{0, 0};
    }
    else
    {
        left->delta = Minus(mouse, left->position);
        left->position = mouse;
    }
    left->scrollDelta = Input::get_mouseScrollDelta();
    left->button = InputButton::Left;
    get_eventSystem()->RaycastAll(left, m_RaycastResultCache);
    left->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache->Clear();

    PointerEventData* right = nullptr;
    GetPointerData(kMouseRightId, right, true);
    // The right and middle records share position and hover with the left one, but keep their own
    // press and drag state. The button is set after the copy.
    CopyFromTo(left, right);
    right->button = InputButton::Right;
    PointerEventData* middle = nullptr;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->button = InputButton::Middle;

    // The numbers are the engine's mouse button indices: 0 left, 1 right, 2 middle.
    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

// Looks up without creating; null if the id has no record.
PointerEventData* PointerInputModule::GetLastPointerEventData(int32_t id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, data, false);
    return data;
}

// Tells whether the pointer has entered an object, as of the last processing. An unknown pointer
// gives false.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    PointerEventData* data = GetLastPointerEventData(pointerId);
    return data != nullptr && data->pointerEnter != nullptr;
}

FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    // The combined case comes first, or a click within one frame would be reported as a press
    // alone.
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

// Copies what the mouse buttons have in common. Press object, drag object and click count are left
// out because they differ by button.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    // Both sides are squared. With threshold 5 a move of (3, 4) gives 25 >= 25 and starts the
    // drag; (3, 3) gives 18 and does not.
    return SquaredLength(Minus(pressPos, currentPos)) >= threshold * threshold;
}

void PointerInputModule::ProcessMove(PointerEventData* pointerEvent)
{
    // The object may be null when nothing is hit, which leaves everything hovered.
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->pointerCurrentRaycast.m_GameObject);
}

// Starts a drag once the pointer has gone far enough from where it was pressed, and then sends a
// drag event for each frame with movement. pointerDrag is chosen in FinishPress.
void PointerInputModule::ProcessDrag(PointerEventData* pointerEvent)
{
    // A drag begins only on a frame with movement.
    if (!pointerEvent->IsPointerMoving())
        return;
    // Measured from the press position, not from the last frame, so a slow movement also reaches
    // the threshold in the end.
    if (pointerEvent->pointerDrag != nullptr && !pointerEvent->dragging &&
        ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position,
                        float(get_eventSystem()->get_pixelDragThreshold()), pointerEvent->useDragThreshold))
    {
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::get_beginDragHandler());
        pointerEvent->dragging = true;
    }
    if (!pointerEvent->dragging || pointerEvent->pointerDrag == nullptr)
        return;
    // The drag belongs to another object than the press, such as a scrolling list around a button.
    // The pressed object gets its pointer up now and loses the click, so that letting go after a
    // scroll does not activate it. If both are the same object, the press stays and a release on
    // it can still click.
    if (pointerEvent->get_pointerPress() != pointerEvent->pointerDrag)
    {
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::get_dragHandler());
}

// Leaves the hovered objects, forgets the pointers and deselects.
void PointerInputModule::ClearSelection()
{
    BaseEventData* baseEventData = CallVirtual<&BaseInputModule::GetBaseEventData>(this);
    // Exit events need the records, so this has to happen before they are cleared.
    m_PointerData->ForEach(
        [&](int32_t, PointerEventData* data) { HandlePointerExitAndEnter(data, nullptr); });
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

// A press away from the selected object deselects it. The test uses the nearest select handler
// from the pressed object upward, so pressing a label inside the selected button keeps the
// selection, while pressing empty space gives null and clears it.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent)
{
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!Object::op_Equality(selectHandler, get_eventSystem()->get_currentSelectedGameObject()))
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

System::String* PointerInputModule::ToString()
{
    std::string text = "<" + ClassGetFullName(ObjectGetClass(this)) + ">";
    m_PointerData->ForEach([&](int32_t id, PointerEventData* data) {
        if (data != nullptr)
            text += "\n<pointer " + std::to_string(id) + ">\n" + Utf8(data->ToString());
    });
    return Str(text);
}

// GetMousePointerEventData is registered twice, once for each signature. The modules call the one
// with the id through CallVirtual, so overriding that one takes effect.
void PointerInputModule::Describe(ClassBuilder<PointerInputModule>& c)
{
    using Self = PointerInputModule;
    c.Name("RovedEngine.UI", "PointerInputModule")
        .Parent<BaseInputModule>()
        .Abstract()
        .RI2VAR_FIELD(m_PointerData, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MouseState, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetPointerData, kMethodFamily)
        .RI2VAR_METHOD(RemovePointerData, kMethodFamily)
        .RI2VAR_METHOD(GetTouchPointerEventData, kMethodFamily)
        .Virtual<Overload<Self, MouseState*()>(&Self::GetMousePointerEventData)>("GetMousePointerEventData",
                                                                                 kMethodFamily)
        .Virtual<Overload<Self, MouseState*(int32_t)>(&Self::GetMousePointerEventData)>("GetMousePointerEventData",
                                                                                        kMethodFamily)
        .RI2VAR_METHOD(GetLastPointerEventData, kMethodFamily)
        .RI2VAR_OVERRIDE(IsPointerOverGameObject)
        .RI2VAR_METHOD(StateForMouseButton, kMethodFamily)
        .RI2VAR_METHOD(CopyFromTo, kMethodFamily)
        .RI2VAR_METHOD(ShouldStartDrag)
        .RI2VAR_VIRTUAL(ProcessMove, kMethodFamily)
        .RI2VAR_VIRTUAL(ProcessDrag, kMethodFamily)
        .RI2VAR_METHOD(ClearSelection, kMethodFamily)
        .RI2VAR_METHOD(DeselectIfSelectionChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- StandaloneInputModule ----

void StandaloneInputModule::Ctor()
{
    // The names must exist as axes or buttons in the input settings. The defaults allow 10 moves
    // per second after an initial delay of half a second.
    m_HorizontalAxis = Str("Horizontal");
    m_VerticalAxis = Str("Vertical");
    m_SubmitButton = Str("Submit");
    m_CancelButton = Str("Cancel");
    m_InputActionsPerSecond = 10;
    m_RepeatDelay = 0.5f;
    PointerInputModule::Ctor();
}

// Keeps two successive positions, so that ShouldActivateModule can tell whether the mouse moved.
void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

// The force flag makes the module usable even where neither mouse nor touch is reported.
bool StandaloneInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || Input::get_mousePresent() || Input::get_touchSupported();
}

// Any one of the signals below is enough: the force flag, a submit or cancel press, a deflected
// axis, mouse movement, a left click or a touch.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    bool activate = m_ForceModuleActive;
    activate |= Input::GetButtonDown(m_SubmitButton);
    activate |= Input::GetButtonDown(m_CancelButton);
    activate |= !ApproximatelyZero(Input::GetAxisRaw(m_HorizontalAxis));
    activate |= !ApproximatelyZero(Input::GetAxisRaw(m_VerticalAxis));
    activate |= SquaredLength(Minus(m_MousePosition, m_LastMousePosition)) > 0.0f;
    activate |= Input::GetMouseButtonDown(0);
    activate |= Input::get_touchCount() > 0;
    return activate;
}

// Starts with equal mouse positions, so the time spent inactive does not look like movement, and
// gives keyboard or gamepad navigation something to start from.
void StandaloneInputModule::ActivateModule()
{
    BaseInputModule::ActivateModule();
    m_MousePosition = MousePosition();
    m_LastMousePosition = m_MousePosition;
    // An existing selection is sent again, which does nothing if it is unchanged. The configured
    // first object is used only when nothing is selected.
    GameObject* toSelect = get_eventSystem()->get_currentSelectedGameObject();
    if (toSelect == nullptr)
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, CallVirtual<&BaseInputModule::GetBaseEventData>(this));
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    // Nothing stays hovered or selected on behalf of a module that no longer processes input.
    ClearSelection();
}

// Navigation comes before pointers. The update event is sent even with navigation switched off.
void StandaloneInputModule::Process()
{
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents())
    {
        // An event marked as used stops the steps after it: a text field that consumes the update
        // event keeps its keys from also moving the selection or submitting.
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // While any touch exists the mouse is not processed.
    if (!ProcessTouchEvents() && Input::get_mousePresent())
        ProcessMouseEvent();
}

// Gives the selected object a chance to act each frame and reports whether it used the event.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    GameObject* selected = get_eventSystem()->get_currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    BaseEventData* data = CallVirtual<&BaseInputModule::GetBaseEventData>(this);
    ExecuteEvents::Execute(selected, data, ExecuteEvents::get_updateSelectedHandler());
    return data->get_used();
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move{Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis)};
    auto snap = [](float value) { return value < 0 ? -1.0f : (value > 0 ? 1.0f : 0.0f); };
    if (Input::GetButtonDown(m_HorizontalAxis))
        move.x = snap(move.x);
    if (Input::GetButtonDown(m_VerticalAxis))
        move.y = snap(move.y);
    return move;
}

// Sends move events at a limited rate while a direction is held, and reports whether the event was
// used. With the defaults, a key held from time 0 moves at once, again just after 0.5 and then
// about every 0.1 seconds.
bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float now = Time::get_unscaledTime();
    const Vector2 move = GetRawMoveVector();
    // Letting go ends the series, so the next move does not count as a repeat.
    if (ApproximatelyZero(move.x) && ApproximatelyZero(move.y))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = Input::GetButtonDown(m_HorizontalAxis) || Input::GetButtonDown(m_VerticalAxis);
    // A positive dot product means less than 90 degrees between this move and the last one: right
    // then up-right is similar, right then up or left is not.
    const bool similarDir = move.x * m_LastMoveVector.x + move.y * m_LastMoveVector.y > 0;
    // A key press in this frame passes without waiting; only a held direction is limited.
    if (!allow)
    {
        // The first repeat waits the repeat delay, the later ones the repeat rate.
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = now > m_PrevActionTime + m_RepeatDelay;
        else
            allow = now > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
    }
    if (!allow)
        return false;
    // The 0.6 is the dead zone: a stick deflected less than that gives the direction None and
    // sends nothing.
    AxisEventData* axisEventData = CallVirtual<&BaseInputModule::GetAxisEventData>(this, move.x, move.y, 0.6f);
    if (axisEventData->m_MoveDir != MoveDirection::None)
    {
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData,
                               ExecuteEvents::get_moveHandler());
        // A change of direction restarts the count, so after the increment it is 1 and the longer
        // repeat delay applies again.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        // Time and vector are stored only for moves that were sent, since the next wait and
        // comparison refer to these.
        m_PrevActionTime = now;
        m_LastMoveVector = move;
    }
    else
        m_ConsecutiveMoveCount = 0;
    return axisEventData->get_used();
}

// Submit and cancel share one event data object and may both go out in one frame.
bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (get_eventSystem()->get_currentSelectedGameObject() == nullptr)
        return false;
    BaseEventData* data = CallVirtual<&BaseInputModule::GetBaseEventData>(this);
    if (Input::GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data,
                               ExecuteEvents::get_submitHandler());
    // The selection is read again, because a submit handler may have changed it.
    if (Input::GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data,
                               ExecuteEvents::get_cancelHandler());
    return data->get_used();
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    // The shared touch loop is in the pointer layer, where TouchInputModule uses it too.
    return ProcessTouches();
}

// Indirect touches are skipped; a released touch forgets its pointer data.
bool PointerInputModule::ProcessTouches()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Touch is a local copy that lasts for this pass; what has to survive the frame is kept in
        // the pointer data.
        Touch touch = Input::GetTouch(i);
        if (touch.get_kind() == kTouchIndirect)
            continue;
        bool pressed = false;
        bool released = false;
        PointerEventData* pointer = GetTouchPointerEventData(&touch, pressed, released);
        // Press and release come first, so that the move and drag below work with the press object
        // set in this frame.
        TouchPress(pointer, pressed, released);
        if (released)
            RemovePointerData(pointer);
        else
        {
            CallVirtual<&PointerInputModule::ProcessMove>(this, pointer);
            CallVirtual<&PointerInputModule::ProcessDrag>(this, pointer);
        }
    }
    // Skipped indirect touches count as well, so they also keep the mouse from being processed.
    return count > 0;
}

// Resets what is left of the last press. Position and raycast are remembered as the starting point
// for the drag threshold and for handlers that ask where the press began.
void PointerInputModule::BeginPress(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    pointerEvent->eligibleForClick = true;
    pointerEvent->delta = Vector2{0, 0};
    pointerEvent->dragging = false;
    pointerEvent->useDragThreshold = true;
    pointerEvent->pressPosition = pointerEvent->position;
    pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
    // Before the pointer down event, so a handler that selects itself on the press is not
    // deselected afterwards.
    DeselectIfSelectionChanged(currentOverGo, pointerEvent);
}

// Decides which object owns the press, counts clicks and prepares a possible drag.
void PointerInputModule::FinishPress(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    GameObject* newPressed =
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
    // An object that handles clicks but not pointer down must still own the press, because Release
    // compares it with the click handler.
    if (newPressed == nullptr)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A run of presses on one object less than the multi-click window apart counts up.
    const float now = Time::get_unscaledTime();
    if (newPressed == pointerEvent->lastPress)
    {
        // Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2 and then 1, as the last gap
        // of 0.4 is too long.
        pointerEvent->clickCount = now - pointerEvent->clickTime < kMultiClickWindow ? pointerEvent->clickCount + 1 : 1;
        pointerEvent->clickTime = now;
    }
    else
        pointerEvent->clickCount = 1;
    pointerEvent->set_pointerPress(newPressed);
    // The object actually hit, which may be a child of the one that took the press.
    pointerEvent->rawPointerPress = currentOverGo;
    pointerEvent->clickTime = now;
    // The nearest drag handler upward, which may differ from the pressed object. It is told now
    // that a drag could follow, while begin drag waits for ProcessDrag.
    pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (pointerEvent->pointerDrag != nullptr)
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent,
                               ExecuteEvents::get_initializePotentialDragHandler());
}

void StandaloneInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    TouchPress(pointerEvent, pressed, released);
}

// A touch enters on its press and leaves along the hierarchy on its release.
void PointerInputModule::TouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    GameObject* currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    if (pressed)
    {
        // Deselection comes first, then enter, and pointer down last, so a pressed object has been
        // entered before it hears of the press.
        BeginPress(pointerEvent, currentOverGo);
        if (pointerEvent->pointerEnter != currentOverGo)
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->pointerEnter = currentOverGo;
        }
        FinishPress(pointerEvent, currentOverGo);
    }
    if (released)
    {
        // Up, click, drop and end drag go out before the exit event, as a finger that lifts no
        // longer hovers over anything.
        Release(pointerEvent, currentOverGo);
        ExecuteEvents::ExecuteHierarchy(pointerEvent->pointerEnter, pointerEvent,
                                        ExecuteEvents::get_pointerExitHandler());
        pointerEvent->pointerEnter = nullptr;
    }
}

// Ends a press. The order of events is pointer up, then either click or drop, then end drag.
void PointerInputModule::Release(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs press and release to lead to the same handler: pressing one button and letting
    // go over another clicks neither. The drop goes to what lies under the pointer, and only if a
    // drag is under way and no click was sent.
    if (pointerEvent->get_pointerPress() == clickHandler && pointerEvent->eligibleForClick)
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent,
                               ExecuteEvents::get_pointerClickHandler());
    else if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());
    pointerEvent->eligibleForClick = false;
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->rawPointerPress = nullptr;
    // After the drop, so the target can still find out what is being dragged; the drag state is
    // cleared only below.
    if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::get_endDragHandler());
    pointerEvent->dragging = false;
    pointerEvent->pointerDrag = nullptr;
}

// Handles the left button in full, then the other two. Hover is updated for the left button only,
// since the others receive their entered object from its record.
void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    MouseState* mouseData = CallVirtual<Overload<PointerInputModule, MouseState*(int32_t)>(
        &PointerInputModule::GetMousePointerEventData)>(this, id);
    MouseButtonEventData* left = mouseData->GetButtonState(InputButton::Left)->eventData;
    ProcessMousePress(left);
    CallVirtual<&PointerInputModule::ProcessMove>(this, left->buttonData);
    CallVirtual<&PointerInputModule::ProcessDrag>(this, left->buttonData);
    for (InputButton button : {InputButton::Right, InputButton::Middle})
    {
        MouseButtonEventData* data = mouseData->GetButtonState(button)->eventData;
        ProcessMousePress(data);
        CallVirtual<&PointerInputModule::ProcessDrag>(this, data->buttonData);
    }
    // Without scrolling in this frame no handler is looked up.
    if (!ApproximatelyZero(SquaredLength(left->buttonData->scrollDelta)))
    {
        GameObject* scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left->buttonData->pointerCurrentRaycast.m_GameObject);
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left->buttonData, ExecuteEvents::get_scrollHandler());
    }
}

// Both parts may run in one call for a button that went down and up within the frame.
void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* data)
{
    PointerEventData* pointerEvent = data->buttonData;
    GameObject* currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    if (data->PressedThisFrame())
    {
        BeginPress(pointerEvent, currentOverGo);
        FinishPress(pointerEvent, currentOverGo);
    }
    if (data->ReleasedThisFrame())
    {
        Release(pointerEvent, currentOverGo);
        // Leaving to null first empties the hovered list, so the second call enters the new object
        // with all its parents and not just the part below a common root.
        if (currentOverGo != pointerEvent->pointerEnter)
        {
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

// The input names, rate, delay and force flag are serialized settings; timing and mouse positions
// are runtime state. The allowActivationOnMobileDevice pair stays registered as obsolete for
// existing callers.
void StandaloneInputModule::Describe(ClassBuilder<StandaloneInputModule>& c)
{
    using Self = StandaloneInputModule;
    c.Name("RovedEngine.UI", "StandaloneInputModule")
        .ClassAttribute<ComponentMenuAttribute>("Event/Standalone Input Module")
        .Parent<PointerInputModule>()
        .RI2VAR_FIELD(m_PrevActionTime, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LastMoveVector, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ConsecutiveMoveCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LastMousePosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MousePosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HorizontalAxis, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalAxis, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_SubmitButton, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CancelButton, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_InputActionsPerSecond, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_RepeatDelay, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ForceModuleActive, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_AllowActivationOnMobileDevice")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_forceModuleActive)
        .RI2VAR_METHOD(set_forceModuleActive)
        .RI2VAR_METHOD(get_allowActivationOnMobileDevice)
        .Attribute<System::ObsoleteAttribute>("allowActivationOnMobileDevice has been deprecated. Use "
                                              "forceModuleActive instead (RovedUpgradable) -> forceModuleActive")
        .RI2VAR_METHOD(set_allowActivationOnMobileDevice)
        .Attribute<System::ObsoleteAttribute>("allowActivationOnMobileDevice has been deprecated. Use "
                                              "forceModuleActive instead (RovedUpgradable) -> forceModuleActive")
        .RI2VAR_METHOD(get_inputMode)
        .Attribute<System::ObsoleteAttribute>(
            "Mode is no longer needed on input module as it handles both mouse and keyboard "
            "simultaneously.")
        .RI2VAR_METHOD(get_inputActionsPerSecond)
        .RI2VAR_METHOD(set_inputActionsPerSecond)
        .RI2VAR_METHOD(get_horizontalAxis)
        .RI2VAR_METHOD(set_horizontalAxis)
        .RI2VAR_METHOD(get_verticalAxis)
        .RI2VAR_METHOD(set_verticalAxis)
        .RI2VAR_METHOD(get_submitButton)
        .RI2VAR_METHOD(set_submitButton)
        .RI2VAR_METHOD(get_cancelButton)
        .RI2VAR_METHOD(set_cancelButton)
        .RI2VAR_METHOD(get_repeatDelay)
        .RI2VAR_METHOD(set_repeatDelay)
        .RI2VAR_OVERRIDE(UpdateModule)
        .RI2VAR_OVERRIDE(IsModuleSupported)
        .RI2VAR_OVERRIDE(ShouldActivateModule)
        .RI2VAR_OVERRIDE(ActivateModule)
        .RI2VAR_OVERRIDE(DeactivateModule)
        .RI2VAR_OVERRIDE(Process)
        .RI2VAR_METHOD(SendUpdateEventToSelectedObject, kMethodFamily)
        .RI2VAR_METHOD(SendMoveEventToSelectedObject, kMethodFamily)
        .RI2VAR_METHOD(SendSubmitEventToSelectedObject, kMethodFamily)
        .RI2VAR_METHOD(GetRawMoveVector, kMethodPrivate)
        .RI2VAR_METHOD(ProcessTouchEvents, kMethodPrivate)
        .RI2VAR_METHOD(ProcessTouchPress, kMethodPrivate)
        .RI2VAR_OVERLOAD(ProcessMouseEvent, void())
        .RI2VAR_OVERLOAD(ProcessMouseEvent, void(int32_t))
        .RI2VAR_METHOD(ProcessMousePress, kMethodFamily);
}

// ---- TouchInputModule ----

void TouchInputModule::UpdateModule()
{
    // Only needed for faked touches, where mouse movement can activate the module.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool TouchInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || Input::get_touchSupported();
}

// Without touch support the mouse takes the finger's place. This is asked afresh on each use and
// not stored.
bool TouchInputModule::UseFakeInput()
{
    return !Input::get_touchSupported();
}

// The force flag settles it at once. Otherwise a faked finger shows itself by a click or mouse
// movement, a real one by being present.
bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    if (m_ForceModuleActive)
        return true;
    if (UseFakeInput())
    {
        const bool pressed = Input::GetMouseButtonDown(0);
        const bool moved = SquaredLength(Minus(m_MousePosition, m_LastMousePosition)) > 0.0f;
        return pressed || moved;
    }
    return Input::get_touchCount() > 0;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouches();
}

// The left mouse button stands for a finger: pressed it enters, released it leaves.
void TouchInputModule::FakeTouches()
{
    // The 0 is the id argument, not a button; the left button is picked from the result below.
    MouseState* state = CallVirtual<Overload<PointerInputModule, MouseState*(int32_t)>(
        &PointerInputModule::GetMousePointerEventData)>(this, 0);
    MouseButtonEventData* left = state->GetButtonState(InputButton::Left)->eventData;
    // The finger is only now touching down, so the mouse's way to this point is not part of its
    // movement.
    if (left->PressedThisFrame())
        left->buttonData->delta = Vector2{0, 0};
    TouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    // A finger that is not down cannot hover, so move and drag are handled only while the button
    // is held.
    if (Input::GetMouseButton(0))
    {
        CallVirtual<&PointerInputModule::ProcessMove>(this, left->buttonData);
        CallVirtual<&PointerInputModule::ProcessDrag>(this, left->buttonData);
    }
}

System::String* TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Input: faked touches (mouse)" : "Input: touches";
    if (UseFakeInput())
    {
        // The record is missing until the mouse has been processed once; then only the first line
        // is shown.
        if (PointerEventData* data = GetLastPointerEventData(kMouseLeftId); data != nullptr)
            text += "\n" + Utf8(data->ToString());
    }
    else
        m_PointerData->ForEach([&](int32_t id, PointerEventData* data) {
            if (data != nullptr)
                text += "\n<pointer " + std::to_string(id) + ">\n" + Utf8(data->ToString());
        });
    return Str(text);
}

// The class as a whole is marked obsolete but stays registered, so existing scenes and scripts can
// still use it. The older key of the force flag keeps its saved value readable.
void TouchInputModule::Describe(ClassBuilder<TouchInputModule>& c)
{
    using Self = TouchInputModule;
    c.Name("RovedEngine.UI", "TouchInputModule")
        .ClassAttribute<ComponentMenuAttribute>("Event/Touch Input Module")
        .ClassAttribute<System::ObsoleteAttribute>(
            "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.")
        .Parent<PointerInputModule>()
        .RI2VAR_FIELD(m_LastMousePosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MousePosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ForceModuleActive, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_AllowActivationOnStandalone")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_forceModuleActive)
        .RI2VAR_METHOD(set_forceModuleActive)
        .RI2VAR_METHOD(get_allowActivationOnStandalone)
        .Attribute<System::ObsoleteAttribute>("allowActivationOnStandalone has been deprecated. Use forceModuleActive "
                                              "instead (RovedUpgradable) -> forceModuleActive")
        .RI2VAR_METHOD(set_allowActivationOnStandalone)
        .Attribute<System::ObsoleteAttribute>("allowActivationOnStandalone has been deprecated. Use forceModuleActive "
                                              "instead (RovedUpgradable) -> forceModuleActive")
        .RI2VAR_OVERRIDE(UpdateModule)
        .RI2VAR_OVERRIDE(IsModuleSupported)
        .RI2VAR_METHOD(UseFakeInput, kMethodPrivate)
        .RI2VAR_OVERRIDE(ShouldActivateModule)
        .RI2VAR_OVERRIDE(Process)
        .RI2VAR_OVERRIDE(DeactivateModule)
        .RI2VAR_METHOD(FakeTouches, kMethodPrivate)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine::UI

