#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <string>
#include <string_view>

class InputManager;

enum InputAxisType : int32_t
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

// One virtual axis ("Horizontal", "Fire1", ...): a pair of keys or buttons, a
// pointer or scroll movement, or a joystick axis, smoothed once per frame into a
// value in [-1, 1] (movement axes are unbounded). Several axes may share a name;
// name queries combine them.
class InputAxis
{
public:
    static constexpr int32_t kSerializedVersion = 3;

    InputAxis() : InputAxis("") {}
    explicit InputAxis(const char* name);

    // Advances the value by one frame of deltaTime seconds from the manager's key
    // states, pointer and scroll movement and joystick positions.
    virtual void Update(const InputManager& input, float deltaTime);

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name);
    uint32_t GetNameHash() const { return m_NameHash; }
    // Current values, already negated for an inverted axis.
    float GetValue() const { return m_Value; }
    float GetRawValue() const { return m_RawValue; }
    void ResetValue() { m_Value = 0.0f; }

    // Stored form: the configuration; the current values are not stored.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = kNoKey;
    int32_t negativeButton = kNoKey;
    int32_t altPositiveButton = kNoKey;
    int32_t altNegativeButton = kNoKey;
    int32_t joyNum = 0; // 0: any joystick (the combined row), 1-11: that joystick
    int32_t type = kAxisKeyOrMouseButton;
    int32_t axis = 0; // which movement (type 1) or joystick axis (type 2)
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateJoystick(const InputManager& input);
    void UpdateMovement(const InputManager& input);
    void UpdateKeys(const InputManager& input, float deltaTime);

    EngineString m_Name;
    uint32_t m_NameHash;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
};

// The project-wide input state that game code reads: virtual axes, held and
// per-frame key and button states, pointer and scroll movement, joystick
// positions, text-input settings and the application's quit request. The platform
// layer writes raw input between frames; the player loop runs ProcessInput before
// the behaviours' updates and ResetInputAfterFrame at the end of the frame. Main
// thread only.
class InputManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, ClassID::InputManager)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int32_t kSerializedVersion = 2;
    static constexpr int32_t kJoystickRowCount = 12; // row 0 combines joysticks 1-11
    static constexpr int32_t kJoystickAxisCount = 28;

    InputManager(MemoryLabel label, ObjectCreationMode mode);
    ~InputManager() override;

    // The class's initialiser and cleanup: the key-name map.
    static void InitializeClass();
    static void CleanupClass();

    // Runs after loading: clears all input state.
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // One raw transition of a key or button. Pressing a held key or releasing a
    // key that is not held changes no per-frame state. Code 0 ("no key") and codes
    // outside 0-569 are ignored.
    void SetKeyState(int32_t key, bool down);
    // Held, or pressed this frame (a press and release between two frames still
    // counts for that frame).
    bool GetKey(int32_t key) const;
    bool GetKeyDown(int32_t key) const;
    bool GetKeyUp(int32_t key) const;
    // GetKey of some key is true.
    bool IsAnyKeyHeldOrDown() const { return m_HeldKeyCount != 0 || m_AnyKeyDownThisFrame; }

    // 0 outside the 12 × 28 grid; writes outside it are ignored.
    float GetJoystickPosition(int32_t joystick, int32_t axis) const;
    void SetJoystickPosition(int32_t joystick, int32_t axis, float value);

    // Pointer position in pixels with the origin at the bottom-left corner; the
    // deltas are this frame's movement.
    const Vector2f& GetPointerPosition() const { return m_PointerPosition; }
    void SetPointerPosition(const Vector2f& position) { m_PointerPosition = position; }
    const Vector2f& GetPointerDelta() const { return m_PointerDelta; }
    void SetPointerDelta(const Vector2f& delta) { m_PointerDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }

    // Name queries over every axis of that name; a name no axis has gives 0 / false.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;

    // Once per frame: combines the joysticks into row 0 (when a position was
    // written since the last combination) and updates every axis with the time
    // manager's delta time.
    void ProcessInput();
    // End of frame: clears the per-frame key states, the deltas and the frame text.
    void ResetInputAfterFrame();
    // Clears every axis value, key state, joystick position and delta; keeps the
    // pointer position.
    void ResetInput();

    // Replaces the axes with the default table.
    void MakeDefault();
    // Appends "Submit", "Submit" and "Cancel".
    void AddSubmitCancelAxes();

    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }
    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }

    // Typed text of this frame; emptied at the end of every frame.
    const std::string& GetFrameText() const { return m_FrameText; }
    void SetFrameText(const std::string& text) { m_FrameText = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPosition() const { return m_CompositionCursorPosition; }
    void SetCompositionCursorPosition(const Vector2f& position) { m_CompositionCursorPosition = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    // Set by the application's quit request; the shell quits after the frame.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool requested) { m_QuitRequested = requested; }
    // Whether the platform layer turns touches into pointer buttons.
    bool GetSimulatePointerWithTouches() const { return m_SimulatePointerWithTouches; }
    void SetSimulatePointerWithTouches(bool simulate) { m_SimulatePointerWithTouches = simulate; }

private:
    static constexpr int32_t kKeyWordCount = (kKeyCodeCount + 31) / 32;
    using KeyBits = dynamic_array<uint32_t>;

    static bool TestBit(const KeyBits& bits, int32_t key);
    void CombineJoysticks();
    void ClearPerFrameKeys();

    dynamic_array<InputAxis> m_Axes;
    KeyBits m_HeldKeys;
    KeyBits m_KeysDownThisFrame;
    KeyBits m_KeysUpThisFrame;
    // Kept with the bits, so that a frame without keys skips every key test.
    int32_t m_HeldKeyCount = 0;
    bool m_AnyKeyDownThisFrame = false;
    Vector2f m_PointerDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_PointerPosition;
    float m_JoystickPositions[kJoystickRowCount][kJoystickAxisCount];
    // Row 0 no longer combines the others: a position was written since.
    bool m_JoysticksChanged = true;
    std::string m_FrameText;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPosition;
    int32_t m_IMECompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_SimulatePointerWithTouches = true;
};

// The manager in manager-context slot 1, or null.
InputManager* GetInputManager();

// Registers the classes of this module with the class registry.
void RegisterRuntimeInputClasses();
