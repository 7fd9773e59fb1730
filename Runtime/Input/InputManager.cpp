/*
 * Turns raw key, pointer, scroll and joystick writes into per-frame key states and smoothed named
 * axes, and answers queries by axis name. SetKeyState and SetJoystickPosition record raw input;
 * ProcessInput then combines the joysticks and has each InputAxis read the manager back through
 * its const getters. ResetInputAfterFrame must come after the frame's readers, because GetKey and
 * GetButtonDown depend on bits it clears. The axis list comes from the default tables or from
 * stored data, where buttons are kept by key name.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Hash/StringHash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(InputManager, "InputManager", false)

// ---- InputAxis ----

InputAxis::InputAxis(const char* name) : m_Name(name), m_NameHash(HashStringFNV(name)) {}

void InputAxis::SetName(const char* name)
{
    m_Name = name;
    m_NameHash = HashStringFNV(m_Name.c_str());
}

// m_RawValue needs no un-negating first, because each of the three updaters writes it afresh,
// while UpdateKeys builds on the previous m_Value. An inverted key axis showing -0.4 is advanced
// as 0.4 and, if that reaches 0.5, stored as -0.5.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is reported negated for an inverted axis; work on the
    // un-negated one.
    if (invert)
        m_Value = -m_Value;

    switch (type)
    {
    case kAxisJoystick:
        UpdateJoystick(input);
        break;
    case kAxisMouseMovement:
        UpdateMovement(input);
        break;
    case kAxisKeyOrMouseButton:
        UpdateKeys(input, deltaTime);
        break;
    default:
        break;
    }

    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

// Scales the reading, clamps it to [-1, 1] and stretches what lies beyond the dead zone over the
// whole range, so the value leaves 0 without a jump. With sensitivity 1 and dead 0.19, a reading
// of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5, and 0.1 gives 0.
void InputAxis::UpdateJoystick(const InputManager& input)
{
    const float raw = input.GetJoystickPosition(joyNum, axis);
    m_RawValue = raw;
    const float v = sensitivity * raw;
    if (v > 1.0f)
        m_Value = 1.0f;
    else if (v < -1.0f)
        m_Value = -1.0f;
    else if (-dead < v && v < dead)
        m_Value = 0.0f;
    else if (1.0f - dead <= 0.0f)
        // Only a dead zone of 1 or more gets here, with a reading of exactly ±1: the
        // rescaled range is empty, so report the full deflection the reading is.
        m_Value = v > 0.0f ? 1.0f : -1.0f;
    else if (v > 0.0f)
        m_Value = (v - dead) / (1.0f - dead);
    else
        m_Value = -((-v - dead) / (1.0f - dead));
}

// Neither clamped nor multiplied by the frame time: the deltas are already one frame's movement. A
// pointer delta of 25 with sensitivity 0.1 gives 2.5.
void InputAxis::UpdateMovement(const InputManager& input)
{
    float movement;
    switch (axis)
    {
    case 0:
        movement = input.GetPointerDelta().x;
        break;
    case 1:
        movement = input.GetPointerDelta().y;
        break;
    case 3:
        movement = input.GetScrollDelta().x;
        break;
    // The default scroll wheel axis has number 2 and lands here, as does any number not listed
    // above.
    default:
        movement = input.GetScrollDelta().y;
        break;
    }
    m_RawValue = movement;
    m_Value = sensitivity * movement;
}

void InputAxis::UpdateKeys(const InputManager& input, float deltaTime)
{
    const bool anyKey = input.IsAnyKeyHeldOrDown();
    const bool positive = anyKey && (input.GetKey(positiveButton) || input.GetKey(altPositiveButton));
    const bool negative = anyKey && (input.GetKey(negativeButton) || input.GetKey(altNegativeButton));
    m_RawValue = 0.0f;

    // Opposite keys freeze the value where it is, with no fall towards 0, and the raw value stays
    // 0.
    if (positive && negative)
        return;

    if (positive)
    {
        // Snapping uses up this frame; the climb from 0 starts with the next update.
        if (snap && m_Value < 0.0f)
            m_Value = 0.0f;
        else
        {
            m_Value += deltaTime * sensitivity;
            // While the value is still on the far side of 0, gravity helps the key. Without snap,
            // at sensitivity 3, gravity 3 and 0.1 s, -0.8 becomes -0.5 and then -0.2; from -0.1
            // the first step already reaches 0.2, so gravity is not added.
            if (m_Value < 0.0f)
                m_Value += deltaTime * gravity;
        }
        // The default button axes rely on this clamp: sensitivity 1000 at 0.016 s adds 16, so they
        // reach 1 in one frame.
        m_Value = std::min(m_Value, 1.0f);
        m_RawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && m_Value > 0.0f)
            m_Value = 0.0f;
        else
        {
            m_Value -= deltaTime * sensitivity;
            if (m_Value > 0.0f)
                m_Value -= deltaTime * gravity;
        }
        m_Value = std::max(m_Value, -1.0f);
        m_RawValue = -1.0f;
    }
    else if (gravity != 0.0f)
    {
        // Falls back towards 0 without overshooting it.
        if (m_Value > 0.0f)
        {
            m_Value -= gravity * deltaTime;
            if (m_Value < 0.0f)
                m_Value = 0.0f;
        }
        else if (m_Value < 0.0f)
        {
            m_Value += gravity * deltaTime;
            if (m_Value > 0.0f)
                m_Value = 0.0f;
        }
    }
}

// ---- Stored form ----

namespace
{
// Buttons, the sensitivity, the axis kind and the axis list are not edited per
// object.
constexpr uint32_t kNotEditableFlags = 0x800;

// Buttons are stored by key name. A read that does not find the field keeps the
// key; a name that is not in the table reads as no key.
template <class TransferFunction> void TransferKeyName(TransferFunction& transfer, int32_t& key, const char* name)
{
    // Key 0 has an empty name and StringToKey turns an empty name back into no key, so an
    // unassigned button survives the round trip.
    std::string keyName = KeyToString(key);
    if (TransferReportingPresence(transfer, keyName, name, kNotEditableFlags))
    {
        if constexpr (TransferFunction::kIsReading)
            key = StringToKey(keyName);
    }
}
} // namespace

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSerializedVersion);
    if (TransferReportingPresence(transfer, m_Name, "m_Name", 0))
    {
        // The hash is not stored. ForEachAxisNamed rejects an axis on its hash before comparing
        // names, so a stale one would hide the axis from name queries.
        if constexpr (TransferFunction::kIsReading)
            m_NameHash = HashStringFNV(m_Name.c_str());
    }
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kNotEditableFlags);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kNotEditableFlags);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
ROVED_INSTANTIATE_TRANSFER(InputAxis)

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    // The version is checked before the list is read but the append waits until after it, so the
    // added axes land behind the stored ones.
    bool storedBeforeSubmitAndCancel = false;
    if constexpr (TransferFunction::kIsConvertingRead)
        storedBeforeSubmitAndCancel = transfer.StoredVersionAtMost(1);
    transfer.Transfer(m_Axes, "m_Axes", kNotEditableFlags);
    // Data from before the submit and cancel axes existed gets them.
    if (storedBeforeSubmitAndCancel)
        AddSubmitCancelAxes();
}
ROVED_IMPLEMENT_TRANSFER(InputManager)

// ---- InputManager ----

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(kMemInput), m_HeldKeys(kKeyWordCount, 0u, kMemDefault),
      m_KeysDownThisFrame(kKeyWordCount, 0u, kMemDefault), m_KeysUpThisFrame(kKeyWordCount, 0u, kMemDefault)
{
    // The array has no initialiser of its own; without this the first combination would read
    // indeterminate values.
    std::memset(m_JoystickPositions, 0, sizeof(m_JoystickPositions));
    MakeDefault();
}

InputManager::~InputManager() = default;

void InputManager::InitializeClass()
{
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    FreeKeyNameMap();
}

void InputManager::CheckConsistency()
{
    ResetInput();
}

// Restores the axes and empties the composition string. Held keys, joystick positions and the
// pointer stay as they are; clearing key and joystick state is left to ResetInput.
void InputManager::ResetToDefaults()
{
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

// ---- Keys and joysticks ----

bool InputManager::TestBit(const KeyBits& bits, int32_t key)
{
    if (!IsValidKeyCode(key))
        return false;
    // Key 97 sits in word 3, bit 1, as 97 = 3 * 32 + 1.
    return (bits[key / 32] & (1u << (key % 32))) != 0;
}

// Records transitions as well as the held state. A press and release within one frame leave the
// key's down and up bits set and its held bit clear, so GetKey stays true until ClearPerFrameKeys
// runs.
void InputManager::SetKeyState(int32_t key, bool down)
{
    // Axes test their unassigned buttons (code 0) like any other key, so key 0
    // must never become held; other codes outside the table have no bits at all.
    if (key == kNoKey || !IsValidKeyCode(key))
        return;
    const size_t word = size_t(key / 32);
    const uint32_t bit = 1u << (key % 32);
    const bool wasHeld = (m_HeldKeys[word] & bit) != 0;
    if (down)
    {
        // Counting only real transitions keeps m_HeldKeyCount equal to the number of held bits. If
        // a repeated press counted twice, one release would leave the count at 1 and
        // IsAnyKeyHeldOrDown true with nothing held.
        if (!wasHeld)
        {
            m_KeysDownThisFrame[word] |= bit;
            m_AnyKeyDownThisFrame = true;
            ++m_HeldKeyCount;
        }
        m_HeldKeys[word] |= bit;
    }
    else
    {
        if (wasHeld)
        {
            m_KeysUpThisFrame[word] |= bit;
            --m_HeldKeyCount;
        }
        m_HeldKeys[word] &= ~bit;
    }
}

bool InputManager::GetKey(int32_t key) const
{
    return TestBit(m_HeldKeys, key) || TestBit(m_KeysDownThisFrame, key);
}

bool InputManager::GetKeyDown(int32_t key) const
{
    return TestBit(m_KeysDownThisFrame, key);
}

bool InputManager::GetKeyUp(int32_t key) const
{
    return TestBit(m_KeysUpThisFrame, key);
}

float InputManager::GetJoystickPosition(int32_t joystick, int32_t axis) const
{
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and fails the
    // comparison.
    if (uint32_t(joystick) >= uint32_t(kJoystickRowCount) || uint32_t(axis) >= uint32_t(kJoystickAxisCount))
        return 0.0f;
    return m_JoystickPositions[joystick][axis];
}

void InputManager::SetJoystickPosition(int32_t joystick, int32_t axis, float value)
{
    if (uint32_t(joystick) >= uint32_t(kJoystickRowCount) || uint32_t(axis) >= uint32_t(kJoystickAxisCount))
        return;
    m_JoystickPositions[joystick][axis] = value;
    m_JoysticksChanged = true;
}

// ---- Axes and buttons ----

namespace
{
// Calls visit(axis) for every axis named name, comparing the cached hash first.
template <typename Visitor>
void ForEachAxisNamed(const dynamic_array<InputAxis>& axes, std::string_view name, Visitor&& visit)
{
    const uint32_t hash = HashStringFNV(name);
    for (const InputAxis& axis : axes)
    {
        if (axis.GetNameHash() == hash && axis.GetName().view() == name)
            visit(axis);
    }
}

// The earliest reading of largest magnitude wins.
void KeepLarger(float& best, float candidate)
{
    if (std::fabs(candidate) > std::fabs(best))
        best = candidate;
}
} // namespace

// Axes that share a name do not add up. With one "Horizontal" axis at 0.3 and another at -0.8 the
// result is -0.8; a tie between 0.5 and -0.5 goes to whichever comes first in m_Axes.
float InputManager::GetAxis(std::string_view name) const
{
    float result = 0.0f;
    ForEachAxisNamed(m_Axes, name, [&](const InputAxis& axis) { KeepLarger(result, axis.GetValue()); });
    return result;
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    // Movement and joystick axes report their scaled value: their raw reading is
    // not on the -1..1 scale that key axes use.
    float result = 0.0f;
    ForEachAxisNamed(m_Axes, name,
                     [&](const InputAxis& axis) {
                         KeepLarger(result, axis.type == kAxisKeyOrMouseButton ? axis.GetRawValue() : axis.GetValue());
                     });
    return result;
}

// Tests key bits, not axis values, so the answer does not depend on whether ProcessInput has run
// yet this frame. A press of a negative button counts too.
bool InputManager::GetButtonDown(std::string_view name) const
{
    bool down = false;
    ForEachAxisNamed(m_Axes, name,
                     [&](const InputAxis& axis)
                     {
                         if (axis.type != kAxisKeyOrMouseButton)
                             return;
                         down = down || GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
                                GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton);
                     });
    return down;
}

// ---- Per-frame input ----

void InputManager::CombineJoysticks()
{
    float* combined = m_JoystickPositions[0];
    // Without this an old deflection would outlast the joystick's return to rest, since only a
    // larger magnitude replaces what is in row 0.
    std::fill(combined, combined + kJoystickAxisCount, 0.0f);
    // On equal magnitudes the lower-numbered joystick keeps the value.
    for (int32_t row = 1; row < kJoystickRowCount; ++row)
    {
        for (int32_t column = 0; column < kJoystickAxisCount; ++column)
        {
            const float value = m_JoystickPositions[row][column];
            // The sign is kept: joystick 1 at 0.3 and joystick 4 at -0.8 combine to -0.8.
            if (std::fabs(value) > std::fabs(combined[column]))
                combined[column] = value;
        }
    }
}

// Joysticks are combined before the axes update, because an axis with joyNum 0 reads row 0.
void InputManager::ProcessInput()
{
    // Combining takes longer than the rest of a frame's input, and joysticks
    // rarely move: only a write makes it necessary.
    if (m_JoysticksChanged)
    {
        CombineJoysticks();
        m_JoysticksChanged = false;
    }
    const TimeManager* time = GetTimeManager();
    // Without a time manager key axes stop ramping, though their raw values still follow the keys.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// The flag must go with the down bits it summarises; left set, it would make IsAnyKeyHeldOrDown
// true with no key behind it.
void InputManager::ClearPerFrameKeys()
{
    std::fill(m_KeysDownThisFrame.begin(), m_KeysDownThisFrame.end(), 0u);
    std::fill(m_KeysUpThisFrame.begin(), m_KeysUpThisFrame.end(), 0u);
    m_AnyKeyDownThisFrame = false;
}

void InputManager::ResetInputAfterFrame()
{
    ClearPerFrameKeys();
    m_PointerDelta = Vector2f();
    m_ScrollDelta = Vector2f();
    m_FrameText.clear();
}

// Bits and count are zeroed together. A key still physically down now counts as released, and its
// later release finds no held bit, so it neither sets an up bit nor takes the count below 0.
void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    std::fill(m_HeldKeys.begin(), m_HeldKeys.end(), 0u);
    m_HeldKeyCount = 0;
    ClearPerFrameKeys();
    std::memset(m_JoystickPositions, 0, sizeof(m_JoystickPositions));
    m_JoysticksChanged = true;
    m_PointerDelta = Vector2f();
    m_ScrollDelta = Vector2f();
}

// ---- Default axes ----

namespace
{
// One row of the axis tables, filled by position, so the field order must match the columns. An
// empty key name means no key; types 0, 1 and 2 are key, movement and joystick axes. The joystick
// number has no column, so it stays 0, the combined row.
struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    int32_t type;
    int32_t axis;
    bool invert;
};

// clang-format off
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal",        "right",             "left", "d",                 "a", 3.0f,    0.001f, 3.0f,    true,  0, 0, false},
    {"Vertical",          "up",                "down", "w",                 "s", 3.0f,    0.001f, 3.0f,    true,  0, 0, false},
    {"Fire1",             "left ctrl",         "",     "mouse 0",           "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Fire2",             "left alt",          "",     "mouse 1",           "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Fire3",             "left shift",        "",     "mouse 2",           "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Jump",              "space",             "",     "",                  "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Mouse X",           "",                  "",     "",                  "",  0.0f,    0.0f,   0.1f,    false, 1, 0, false},
    {"Mouse Y",           "",                  "",     "",                  "",  0.0f,    0.0f,   0.1f,    false, 1, 1, false},
    {"Mouse ScrollWheel", "",                  "",     "",                  "",  0.0f,    0.0f,   0.1f,    false, 1, 2, false},
    {"Horizontal",        "",                  "",     "",                  "",  0.0f,    0.19f,  1.0f,    false, 2, 0, false},
    {"Vertical",          "",                  "",     "",                  "",  0.0f,    0.19f,  1.0f,    false, 2, 1, true},
    {"Fire1",             "joystick button 0", "",     "",                  "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Fire2",             "joystick button 1", "",     "",                  "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Fire3",             "joystick button 2", "",     "",                  "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Jump",              "joystick button 3", "",     "",                  "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
};
// A separate table, so that Transfer can append these rows alone to older data. The two "Submit"
// rows together give that name four keys.
const DefaultAxis kSubmitCancelAxes[] = {
    {"Submit",            "return",            "",     "joystick button 0", "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Submit",            "enter",             "",     "space",             "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
    {"Cancel",            "escape",            "",     "joystick button 1", "",  1000.0f, 0.001f, 1000.0f, false, 0, 0, false},
};
// clang-format on

InputAxis MakeAxis(const DefaultAxis& row)
{
    InputAxis axis(row.name);
    axis.positiveButton = StringToKey(row.positive);
    axis.negativeButton = StringToKey(row.negative);
    axis.altPositiveButton = StringToKey(row.altPositive);
    axis.altNegativeButton = StringToKey(row.altNegative);
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.type = row.type;
    axis.axis = row.axis;
    axis.invert = row.invert;
    return axis;
}
} // namespace

// Order matters where names repeat: on equal magnitudes the name queries keep the earlier axis, so
// the keyboard "Horizontal" wins over the joystick one.
void InputManager::MakeDefault()
{
    m_Axes.clear();
    for (const DefaultAxis& row : kDefaultAxes)
        m_Axes.push_back(MakeAxis(row));
    AddSubmitCancelAxes();
}

// Does not look for existing entries, so calling it again without clearing the list duplicates the
// three axes.
void InputManager::AddSubmitCancelAxes()
{
    for (const DefaultAxis& row : kSubmitCancelAxes)
        m_Axes.push_back(MakeAxis(row));
}

// ---- Registration ----

// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInputInternalCallsAdded =
    (AddModuleInternalCalls(&RegisterInputInternalCalls), AddModuleInternalCalls(&RegisterTimeInternalCalls),
     AddModuleInternalCalls(&RegisterHandheldInternalCalls),
     AddModuleInternalCalls(&RegisterTouchScreenKeyboardInternalCalls), true);

// The cast is unchecked: the slot must hold an InputManager or be empty, in which case null passes
// through.
InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GetManagerBySlot(kInputManagerSlot));
}

// The key-name map lives between the two class callbacks. Key lookups outside that span still
// work, by scanning the name table.
void RegisterRuntimeInputClasses()
{
    RegisterClassCallback(InputManager::kClassID, &InputManager::RegisterClass, &InputManager::InitializeClass, nullptr,
                          &InputManager::CleanupClass);
}
