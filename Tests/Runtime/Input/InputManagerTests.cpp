/*
 * Drives the input manager as the player loop does: a test writes device state, ProcessInput turns
 * it into axis values, the test reads them, and ResetInputAfterFrame drops what belongs to one
 * frame. The fixture puts an input manager and a time manager with a fixed delta time into the
 * global slots, so ramps can be computed by hand. The later tests store axes in the current and an
 * older layout, load them into a fresh manager and check which fields are read, converted or kept
 * from the defaults.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Hash/StringHash.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// ---- Fixture ----

namespace
{
// Indices of the default axes.
constexpr size_t kKeyHorizontal = 0;
// Rows 9 and 10 of the default table below: the second axes named "Horizontal" and "Vertical".
// Tests that need one of them go by index, since a query by name combines both axes of that name.
constexpr size_t kJoystickHorizontal = 9;
constexpr size_t kJoystickVertical = 10;

// An input manager in slot 1 and a freshly reset time manager in slot 7, whose
// delta time stays at the nominal 0.02 s: every frame advances the axes by 0.02 s.
class InputManagerTest : public testing::Test
{
protected:
    // With the key axes' sensitivity and gravity of 3, one frame moves a value by 3 × 0.02 = 0.06,
    // the step behind most expected numbers below.
    static constexpr float kDeltaTime = 0.02f;

    // The classes are registered before objects are created by class id, and the manager context
    // is saved before the two slots are overwritten.
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        InputManager::InitializeClass();
        m_SavedContext = GetManagerContext();
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The reset brings the delta time to its nominal value. The assertion after it stops the
        // test if that value ever changes, as the expected ramps would all be wrong.
        m_Time->ResetTime(true);
        ASSERT_EQ(kDeltaTime, m_Time->GetDeltaTime());
        SetManagerBySlot(kInputManagerSlot, m_Input);
        SetManagerBySlot(kTimeManagerSlot, m_Time);
    }
    // The saved context goes back last, so the slots do not keep pointing at the two deleted
    // managers when the next test begins.
    void TearDown() override
    {
        DeleteObject(m_Input);
        DeleteObject(m_Time);
        GetManagerContext() = m_SavedContext;
    }

    void Press(const char* key) { m_Input->SetKeyState(StringToKey(key), true); }
    void Release(const char* key) { m_Input->SetKeyState(StringToKey(key), false); }
    // One frame as the player loop runs it; the test reads between the two steps.
    void BeginFrame() { m_Input->ProcessInput(); }
    void EndFrame() { m_Input->ResetInputAfterFrame(); }
    // For frames whose values in between do not matter. A test that reads per-frame state has to
    // call the two steps itself and read before EndFrame.
    void Frame()
    {
        BeginFrame();
        EndFrame();
    }
    const InputAxis& Axis(size_t index) const { return m_Input->GetAxes()[index]; }

    ManagerContext m_SavedContext{};
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
};

// The three answers the manager gives for a key. Held lasts over frames, while down and up report
// a change within the current frame; after a quick tap all three are true at once.
struct KeyState
{
    bool held;
    bool down;
    bool up;
};

KeyState StateOf(const InputManager& input, int32_t key)
{
    return KeyState{input.GetKey(key), input.GetKeyDown(key), input.GetKeyUp(key)};
}

// Compares one key with its expected state. It also expects the any-key query to match the held
// flag, so it can be used only while no other key is pressed.
void ExpectState(const InputManager& input, int32_t key, KeyState expected, const char* when)
{
    const KeyState actual = StateOf(input, key);
    EXPECT_EQ(expected.held, actual.held) << when;
    EXPECT_EQ(expected.down, actual.down) << when;
    EXPECT_EQ(expected.up, actual.up) << when;
    // The tests of single keys: that key is the only one that can count.
    EXPECT_EQ(expected.held, input.IsAnyKeyHeldOrDown()) << when;
}
} // namespace

// ---- Starting state and defaults ----

TEST_F(InputManagerTest, IsTheRegisteredGlobalManagerOfSlotOneWithItsStartingState)
{
    EXPECT_EQ(ClassID::InputManager, m_Input->GetDynamicClassID());
    EXPECT_STREQ("InputManager", m_Input->GetName());
    EXPECT_TRUE(m_Input->IsDerivedFrom(ClassID::GlobalGameManager));
    EXPECT_EQ(m_Input, GetInputManager());
    EXPECT_EQ(18u, m_Input->GetAxes().size());
    EXPECT_TRUE(m_Input->GetSimulatePointerWithTouches());
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_EQ(0, m_Input->GetIMECompositionMode());
    EXPECT_EQ(Vector2f{}, m_Input->GetPointerPosition());
}

TEST_F(InputManagerTest, DefaultAxesAreTheConfiguredTable)
{
    // One row per axis, with buttons given by name and "" for none. Type 0 is driven by keys, 1 by
    // pointer and scroll movement, 2 by a joystick. The gravity and sensitivity of 1000 make an
    // axis act as a button: one frame's step would be 1000 × 0.02 = 20, so the limit of 1 is
    // reached at once.
    struct Row
    {
        const char* name;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int32_t type;
        int32_t axis;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
    };
    const Row expected[] = {
        {"Horizontal", "right", "left", "d", "a", 0, 0, 3, 0.001f, 3, true, false},
        {"Vertical", "up", "down", "w", "s", 0, 0, 3, 0.001f, 3, true, false},
        {"Fire1", "left ctrl", "", "mouse 0", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", "left alt", "", "mouse 1", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", "left shift", "", "mouse 2", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Jump", "space", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Mouse X", "", "", "", "", 1, 0, 0, 0, 0.1f, false, false},
        {"Mouse Y", "", "", "", "", 1, 1, 0, 0, 0.1f, false, false},
        {"Mouse ScrollWheel", "", "", "", "", 1, 2, 0, 0, 0.1f, false, false},
        {"Horizontal", "", "", "", "", 2, 0, 0, 0.19f, 1, false, false},
        {"Vertical", "", "", "", "", 2, 1, 0, 0.19f, 1, false, true},
        {"Fire1", "joystick button 0", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", "joystick button 1", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", "joystick button 2", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Jump", "joystick button 3", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Submit", "return", "", "joystick button 0", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Submit", "enter", "", "space", "", 0, 0, 1000, 0.001f, 1000, false, false},
        {"Cancel", "escape", "", "joystick button 1", "", 0, 0, 1000, 0.001f, 1000, false, false},
    };
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(std::size(expected), m_Input->GetAxes().size());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const Row& row = expected[i];
        const InputAxis& axis = Axis(i);
        SCOPED_TRACE(testing::Message() << "axis " << i << " " << row.name);
        EXPECT_EQ(row.name, axis.GetName().str());
        // Key codes are turned back into names for the comparison, so an unassigned button has to
        // come out as the empty string.
        EXPECT_EQ(row.positive, KeyToString(axis.positiveButton));
        EXPECT_EQ(row.negative, KeyToString(axis.negativeButton));
        EXPECT_EQ(row.altPositive, KeyToString(axis.altPositiveButton));
        EXPECT_EQ(row.altNegative, KeyToString(axis.altNegativeButton));
        EXPECT_EQ(row.type, axis.type);
        EXPECT_EQ(row.axis, axis.axis);
        EXPECT_EQ(row.gravity, axis.gravity);
        EXPECT_EQ(row.dead, axis.dead);
        EXPECT_EQ(row.sensitivity, axis.sensitivity);
        EXPECT_EQ(row.snap, axis.snap);
        EXPECT_EQ(row.invert, axis.invert);
        EXPECT_EQ(0, axis.joyNum);
        EXPECT_EQ("", axis.descriptiveName.str());
    }
}

// ---- Keys ----

TEST_F(InputManagerTest, KeyTransitionsSetPerFrameStatesOnlyOnChange)
{
    const int32_t space = StringToKey("space");
    ExpectState(*m_Input, space, {false, false, false}, "initially");

    m_Input->SetKeyState(space, true);
    ExpectState(*m_Input, space, {true, true, false}, "pressed");
    EndFrame();
    m_Input->SetKeyState(space, true); // already held: no new press
    ExpectState(*m_Input, space, {true, false, false}, "held into the next frame");
    m_Input->SetKeyState(space, false);
    ExpectState(*m_Input, space, {false, false, true}, "released");
    EndFrame();
    m_Input->SetKeyState(space, false); // not held: no new release
    ExpectState(*m_Input, space, {false, false, false}, "after the release frame");

    // Pressed and released between two frames: the next frame sees all three.
    m_Input->SetKeyState(space, true);
    // The release does not take back the press of the same frame: held stays true until EndFrame,
    // so a tap shorter than a frame is still seen by code that asks only for held keys.
    m_Input->SetKeyState(space, false);
    ExpectState(*m_Input, space, {true, true, true}, "tapped between frames");
    EndFrame();
    ExpectState(*m_Input, space, {false, false, false}, "frame after the tap");

    // Any key: held until the last of two is released.
    Press("a");
    // Two keys are held although three presses arrive. Neither the repeated press of "a" nor the
    // repeated release of "b" below may count, or the any-key answer would be wrong after the last
    // release or the next press.
    Press("b");
    Press("a");
    // Ends the frame of the presses. Without it both keys would still count as pressed in this
    // frame, and the query could not turn false right after the releases.
    EndFrame();
    Release("a");
    EXPECT_TRUE(m_Input->IsAnyKeyHeldOrDown());
    Release("b");
    Release("b");
    EXPECT_FALSE(m_Input->IsAnyKeyHeldOrDown());
    Press("a");
    EXPECT_TRUE(m_Input->IsAnyKeyHeldOrDown());
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableAndTheNoKeyCodeChangeNothing)
{
    for (int32_t key : {kNoKey, -1, -32, 570, 575, 576, 608, 100000, INT_MAX, INT_MIN})
    {
        m_Input->SetKeyState(key, true);
        EXPECT_FALSE(m_Input->GetKey(key)) << key;
        EXPECT_FALSE(m_Input->GetKeyDown(key)) << key;
    }
    // Looks through the whole table, since a rejected code that wrapped around or was cut short
    // could have set the state of some valid key.
    for (int32_t key = 0; key < kKeyCodeCount; ++key)
        ASSERT_FALSE(m_Input->GetKey(key) || m_Input->GetKeyUp(key)) << key;

    // Unassigned buttons are code 0: a held key 0 would fire every axis.
    BeginFrame();
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
    EXPECT_EQ(0.0f, m_Input->GetAxis("Horizontal"));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("Jump"));
}

// ---- Key axes ----

TEST_F(InputManagerTest, HorizontalRampsUpToOneThenFallsByGravityToExactlyZero)
{
    Press("right");
    float expected = 0.0f;
    // The value rises by 0.06 a frame: 0.96 after 16 frames, then limited to 1 in the 17th. The
    // other eight frames check that it stays there.
    for (int frame = 0; frame < 25; ++frame) // 0.5 s
    {
        BeginFrame();
        expected = std::min(expected + 3.0f * kDeltaTime, 1.0f);
        EXPECT_NEAR(expected, Axis(kKeyHorizontal).GetValue(), 1e-5f) << frame;
        // The raw value skips the ramp and follows the key from the first frame on.
        EXPECT_EQ(1.0f, Axis(kKeyHorizontal).GetRawValue()) << frame;
        EndFrame();
    }
    // Two axes answer to this name. The joystick axis rests at 0, so the key axis supplies the
    // result.
    EXPECT_EQ(1.0f, m_Input->GetAxis("Horizontal"));

    Release("right");
    float previous = 1.0f;
    int frames = 0;
    // The bound of 100 frames ends the loop even if the value never reaches 0; the frame count
    // below then fails.
    while (Axis(kKeyHorizontal).GetValue() > 0.0f && frames < 100)
    {
        BeginFrame();
        const float value = Axis(kKeyHorizontal).GetValue();
        EXPECT_GE(value, 0.0f);
        // The last step is shorter than the others. After 16 frames 1 - 0.96 = 0.04 is left, less
        // than a step of 0.06, and the value has to stop at 0 instead of going to -0.02. Only the
        // full steps are compared.
        if (value > 0.0f)
        {
            EXPECT_NEAR(previous - 3.0f * kDeltaTime, value, 1e-5f);
        }
        EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetRawValue());
        previous = value;
        EndFrame();
        ++frames;
    }
    EXPECT_EQ(17, frames); // 1 / 0.06 rounded up
    EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetValue());
    // Gravity pulls towards 0 and must not carry a resting axis past it.
    Frame();
    EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetValue()); // rests at 0
}

TEST_F(InputManagerTest, SnapJumpsToZeroWhenTheOppositeDirectionIsPressed)
{
    Press("d"); // the alternative positive key
    // Ten frames of 0.06 give 0.6, far enough from 0 that a jump is plainly different from one
    // ordinary step.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    ASSERT_NEAR(0.6f, Axis(kKeyHorizontal).GetValue(), 1e-5f);

    Release("d");
    Press("left");
    // With snap the first frame only drops the value from 0.6 to 0, where an ordinary step would
    // have given 0.54. The ramp in the new direction starts one frame later with -0.06, while the
    // raw value is -1 at once.
    BeginFrame();
    EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetValue());
    EXPECT_EQ(-1.0f, Axis(kKeyHorizontal).GetRawValue());
    EndFrame();
    BeginFrame();
    EXPECT_NEAR(-0.06f, Axis(kKeyHorizontal).GetValue(), 1e-6f);
    EXPECT_EQ(-1.0f, m_Input->GetAxisRaw("Horizontal"));
}

TEST_F(InputManagerTest, WithoutSnapTheOppositeKeyAddsGravityWhileCrossingZero)
{
    InputAxis& axis = m_Input->GetAxes()[kKeyHorizontal];
    // The axis is changed in place through the reference that GetAxes returns. With snap left on,
    // the value would jump to 0 instead of being pulled back in steps.
    axis.snap = false;
    Press("right");
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    ASSERT_NEAR(0.3f, axis.GetValue(), 1e-5f);

    Release("right");
    // "a" is the alternative negative key, so this also covers turning round through a different
    // key pair than the one that raised the value.
    Press("a");
    BeginFrame(); // 0.3 - 0.06 is still positive: gravity pulls another 0.06
    EXPECT_NEAR(0.18f, axis.GetValue(), 1e-5f);
}

TEST_F(InputManagerTest, BothDirectionsHeldKeepTheValueWithRawZero)
{
    Press("right");
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    // Five frames bring the value to about 0.3. The exact comparison in the loop shows that
    // opposite keys neither add a step nor let gravity act, although the raw value is 0 just as
    // with no key held.
    const float before = Axis(kKeyHorizontal).GetValue();
    Press("left");
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginFrame();
        EXPECT_EQ(before, Axis(kKeyHorizontal).GetValue());
        EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetRawValue());
        EndFrame();
    }
}

// ---- Joystick axes ----

TEST_F(InputManagerTest, JoystickDeadZoneRescalesTheRestOfTheRange)
{
    // Beyond the dead zone of 0.19 the rest of the range is stretched to 0 to 1: (0.595 - 0.19) /
    // 0.81 = 0.5. The sign is kept and the result is limited to 1, so -1.2 gives -1 and 3 gives 1.
    struct Case
    {
        float reading;
        float value;
    };
    const Case cases[] = {
        {0.19f, 0.0f}, // on the edge: outside the strict dead zone, rescaled to 0
        {0.595f, 0.5f}, {-0.595f, -0.5f}, {0.1f, 0.0f}, {-0.18f, 0.0f}, {1.0f, 1.0f}, {-1.2f, -1.0f}, {3.0f, 1.0f},
    };
    for (const Case& test : cases)
    {
        // The reading goes to joystick 1, while the axis has joystick number 0 and so reads the
        // combined row 0. ProcessInput has to rebuild that row before it updates the axis.
        m_Input->SetJoystickPosition(1, 0, test.reading);
        BeginFrame();
        EXPECT_NEAR(test.value, Axis(kJoystickHorizontal).GetValue(), 1e-6f) << test.reading;
        // The raw value is the reading itself, with neither dead zone nor limit: 3.0 stays 3.0 and
        // 0.1 stays 0.1.
        EXPECT_EQ(test.reading, Axis(kJoystickHorizontal).GetRawValue()) << test.reading;
        EndFrame();
    }
}

TEST_F(InputManagerTest, InvertedJoystickAxisReportsNegatedValuesEveryFrame)
{
    m_Input->SetJoystickPosition(2, 1, 0.5f);
    // Several frames with an unchanged reading: if the negated result were negated again in the
    // next frame, the sign would alternate.
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginFrame();
        EXPECT_NEAR(-(0.5f - 0.19f) / 0.81f, Axis(kJoystickVertical).GetValue(), 1e-6f) << frame;
        EXPECT_EQ(-0.5f, Axis(kJoystickVertical).GetRawValue()) << frame;
        EndFrame();
    }
    // (0.5 - 0.19) / 0.81 is about 0.383. The key axis of the same name rests at 0, so the
    // joystick axis supplies the answer.
    EXPECT_NEAR(-0.383f, m_Input->GetAxis("Vertical"), 1e-3f);
}

TEST_F(InputManagerTest, InvertedKeyAxisKeepsRampingAcrossFrames)
{
    InputAxis& axis = m_Input->GetAxes()[kKeyHorizontal];
    // The ramp has to go on from the value before negation. If the stored -0.06 were taken as the
    // starting point, the next step of +0.06 would bring it back to 0 and the axis would never get
    // anywhere.
    axis.invert = true;
    Press("right");
    for (int frame = 1; frame <= 3; ++frame)
    {
        BeginFrame();
        EXPECT_NEAR(-0.06f * float(frame), axis.GetValue(), 1e-5f) << frame;
        EXPECT_EQ(-1.0f, axis.GetRawValue()) << frame;
        EndFrame();
    }
}

TEST_F(InputManagerTest, DeadZoneOfOneGivesFiniteValues)
{
    InputAxis& axis = m_Input->GetAxes()[kJoystickHorizontal];
    // The rescaling divides by 1 - dead, which is 0 here. A reading of 1 would give 0 / 0 and one
    // of 1.5 would give 0.5 / 0, so readings at or beyond the edge are expected as full
    // deflection, and 0.99 still lies inside the zone.
    axis.dead = 1.0f;
    const std::pair<float, float> cases[] = {{1.0f, 1.0f}, {-1.0f, -1.0f}, {0.99f, 0.0f}, {1.5f, 1.0f}};
    for (const auto& [reading, value] : cases)
    {
        m_Input->SetJoystickPosition(1, 0, reading);
        BeginFrame();
        EXPECT_TRUE(std::isfinite(axis.GetValue())) << reading;
        EXPECT_EQ(value, axis.GetValue()) << reading;
        EndFrame();
    }
}

TEST_F(InputManagerTest, RowZeroTakesTheLargestMagnitudeEarliestJoystickFirst)
{
    // Joysticks 3 and 5 tie at a magnitude of 0.8, and the lower row wins with its sign, giving
    // -0.8. Each column is combined on its own: in column 2 joystick 11 with -0.5 beats joystick 4
    // with 0.25.
    m_Input->SetJoystickPosition(3, 0, -0.8f);
    m_Input->SetJoystickPosition(5, 0, 0.8f);
    m_Input->SetJoystickPosition(4, 2, 0.25f);
    m_Input->SetJoystickPosition(11, 2, -0.5f);
    m_Input->SetJoystickPosition(0, 5, 0.7f); // row 0 is rebuilt every frame
    BeginFrame();
    EXPECT_EQ(-0.8f, m_Input->GetJoystickPosition(0, 0));
    EXPECT_EQ(-0.5f, m_Input->GetJoystickPosition(0, 2));
    // No joystick has a reading in column 5, so the value written straight into row 0 is gone
    // after the rebuild.
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(0, 5));
    EXPECT_EQ(0.8f, m_Input->GetJoystickPosition(5, 0));
    EndFrame();

    // Later frames keep the combination; a write to any row (row 0 too) makes a new one.
    for (int frame = 0; frame < 2; ++frame)
        Frame();
    EXPECT_EQ(-0.8f, m_Input->GetJoystickPosition(0, 0));
    // This write changes what row 0 holds until the next frame, which rebuilds it from the
    // joysticks and brings back -0.8.
    m_Input->SetJoystickPosition(0, 0, 0.3f);
    BeginFrame();
    EXPECT_EQ(-0.8f, m_Input->GetJoystickPosition(0, 0));
    EndFrame();
    // Centring joystick 3 ends the tie, so the combination changes sign to joystick 5's 0.8. The
    // raw value of the axis shows that it read the row after the rebuild.
    m_Input->SetJoystickPosition(3, 0, 0.0f);
    BeginFrame();
    EXPECT_EQ(0.8f, m_Input->GetJoystickPosition(0, 0));
    EXPECT_EQ(0.8f, Axis(kJoystickHorizontal).GetRawValue());
    EndFrame();

    // An axis bound to one joystick reads only that joystick's row.
    InputAxis& axis = m_Input->GetAxes()[kJoystickHorizontal];
    // Number 0 selects the combined row; any number from 1 up selects the row of that joystick.
    axis.joyNum = 5;
    BeginFrame();
    EXPECT_EQ(0.8f, axis.GetRawValue());
    EndFrame();

    m_Input->ResetInput();
    // A reset leaves raw values alone, so a frame has to run before the axis can show that its
    // joystick's row was cleared.
    BeginFrame();
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(0, 0));
    EXPECT_EQ(0.0f, axis.GetRawValue());
}

TEST_F(InputManagerTest, JoystickPositionsOutsideTheGridReadZeroAndIgnoreWrites)
{
    // Valid rows are 0 to 11 and valid columns 0 to 27. Both have to be checked, not just a
    // combined index: with 28 columns, {3, -1} would give 83, the last cell of row 2, and {0, 28}
    // would give 28, the first cell of row 1.
    const std::pair<int32_t, int32_t> outside[] = {{12, 0}, {-1, 0}, {0, 28}, {3, -1}, {INT_MAX, INT_MIN}};
    for (const auto& [joystick, axis] : outside)
    {
        m_Input->SetJoystickPosition(joystick, axis, 0.9f);
        EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(joystick, axis)) << joystick << "," << axis;
    }
    // A read outside the grid would return 0 even if the write had landed in a neighbouring cell,
    // so each cell is checked.
    for (int32_t row = 0; row < InputManager::kJoystickRowCount; ++row)
    {
        for (int32_t column = 0; column < InputManager::kJoystickAxisCount; ++column)
            ASSERT_EQ(0.0f, m_Input->GetJoystickPosition(row, column)) << row << "," << column;
    }
    // The last valid cell, to show that the bounds do not cut off the final row or column.
    m_Input->SetJoystickPosition(11, 27, 0.9f);
    EXPECT_EQ(0.9f, m_Input->GetJoystickPosition(11, 27));
}

// ---- Pointer and scroll ----

TEST_F(InputManagerTest, MovementAxesScaleThePointerAndScrollDeltas)
{
    // With a sensitivity of 0.1 the pointer's x gives 20 × 0.1 = 2 and its y gives -1. The
    // scroll's two parts differ, so the checks can tell which one an axis reads: axis 2 takes the
    // vertical 2, axis 3 the horizontal 4.
    m_Input->SetPointerDelta({20.0f, -10.0f});
    m_Input->SetScrollDelta({4.0f, 2.0f});
    InputAxis scrollX("Scroll X");
    scrollX.type = kAxisMouseMovement;
    scrollX.axis = 3;
    scrollX.sensitivity = 1.0f;
    InputAxis otherAxis = scrollX;
    // The copy needs a name of its own; under a shared one a query would combine the two axes and
    // could return the other's value.
    otherAxis.SetName("Other");
    otherAxis.axis = -4; // any other axis reads the vertical scroll
    m_Input->GetAxes().push_back(scrollX);
    m_Input->GetAxes().push_back(otherAxis);

    BeginFrame();
    EXPECT_FLOAT_EQ(2.0f, m_Input->GetAxis("Mouse X"));
    EXPECT_FLOAT_EQ(2.0f, m_Input->GetAxisRaw("Mouse X")); // the value, not the delta
    EXPECT_FLOAT_EQ(-1.0f, m_Input->GetAxis("Mouse Y"));
    EXPECT_FLOAT_EQ(0.2f, m_Input->GetAxis("Mouse ScrollWheel"));
    EXPECT_FLOAT_EQ(4.0f, m_Input->GetAxis("Scroll X"));
    EXPECT_FLOAT_EQ(2.0f, m_Input->GetAxis("Other"));
    // The axis itself keeps the unscaled delta as its raw value. The query by name returns the
    // scaled value for movement axes, which is why it gave 2 above.
    EXPECT_FLOAT_EQ(20.0f, Axis(6).GetRawValue());

    EndFrame(); // deltas are per frame
    EXPECT_EQ(Vector2f{}, m_Input->GetPointerDelta());
    EXPECT_EQ(Vector2f{}, m_Input->GetScrollDelta());
    // Movement axes take the delta afresh in each frame and have no ramp, so without movement the
    // value is 0 at once.
    BeginFrame();
    EXPECT_EQ(0.0f, m_Input->GetAxis("Mouse X"));
}

// ---- Queries by name ----

TEST_F(InputManagerTest, NameQueriesCombineAxesOfOneName)
{
    // The joystick axis leads while the key axis is smaller...
    m_Input->SetJoystickPosition(1, 0, -0.595f);
    // After one frame the key axis is at 0.06 and the joystick axis at -0.5, and the larger
    // magnitude wins whatever its sign. Raw values are compared separately, 1 against -0.595, so
    // in the same frame the two queries answer from different axes.
    Press("right");
    BeginFrame();
    EXPECT_NEAR(-0.5f, m_Input->GetAxis("Horizontal"), 1e-6f);
    EXPECT_EQ(1.0f, m_Input->GetAxisRaw("Horizontal")); // the key axis's raw value
    EndFrame();

    // ... and on equal magnitudes the earlier (key) axis wins.
    m_Input->SetJoystickPosition(1, 0, -1.0f);
    // A full ramp takes 17 frames, so after 20 more the key axis stands at exactly 1. The joystick
    // axis is at -1, which makes the tie exact.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    BeginFrame();
    ASSERT_EQ(-1.0f, Axis(kJoystickHorizontal).GetValue());
    EXPECT_EQ(1.0f, m_Input->GetAxis("Horizontal"));

    // Names are matched with their case, and an unknown or empty name gives 0 or false without a
    // log message, so scripts may ask each frame without filling the log.
    LogCapture log;
    EXPECT_EQ(0.0f, m_Input->GetAxis("horizontal"));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("Nothing"));
    EXPECT_FALSE(m_Input->GetButtonDown(""));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(InputManagerTest, ButtonDownAsksTheKeysOfKeyAxesPressedThisFrame)
{
    m_Input->SetKeyState(kFirstMouseButtonKey, true); // "mouse 0": Fire1's alternative
    // No ProcessInput has run: button queries look at the key states directly and do not depend on
    // the axis values.
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire2"));
    EndFrame();
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1")); // still held, no longer pressed this frame

    // One key may serve several axes: this one is also the positive button of the second "Fire1"
    // axis, so both names answer.
    Press("joystick button 0"); // the first "Submit" axis has return / joystick button 0
    EXPECT_TRUE(m_Input->GetButtonDown("Submit"));
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));

    // Axes of other types are not asked, whatever their keys.
    InputAxis& mouseX = m_Input->GetAxes()[6];
    mouseX.positiveButton = StringToKey("joystick button 0");
    EXPECT_FALSE(m_Input->GetButtonDown("Mouse X"));
}

// ---- Resets ----

TEST_F(InputManagerTest, FullResetClearsStateButKeepsPointerPositionAndRawValues)
{
    Press("right");
    m_Input->SetJoystickPosition(2, 1, 0.5f);
    m_Input->SetPointerPosition({100.0f, 50.0f});
    m_Input->SetPointerDelta({3.0f, 4.0f});
    m_Input->SetScrollDelta({1.0f, 1.0f});
    // A frame runs before the reset, so there are axis values, raw values and a combined joystick
    // row for it to clear or keep.
    BeginFrame();
    ASSERT_NE(0.0f, Axis(kKeyHorizontal).GetValue());

    // The check after loading performs the full reset. Values go to 0 but raw values stay until
    // the next ProcessInput, so the two disagree in between.
    m_Input->CheckConsistency(); // after loading
    EXPECT_EQ(0.0f, Axis(kKeyHorizontal).GetValue());
    EXPECT_EQ(1.0f, Axis(kKeyHorizontal).GetRawValue());
    EXPECT_EQ(0.0f, Axis(kJoystickVertical).GetValue());
    EXPECT_FALSE(m_Input->GetKey(StringToKey("right")));
    EXPECT_FALSE(m_Input->GetKeyDown(StringToKey("right")));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(2, 1));
    // The combined row is cleared by the reset itself, without waiting for the next frame to
    // rebuild it.
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(0, 1));
    EXPECT_EQ(Vector2f{}, m_Input->GetPointerDelta());
    EXPECT_EQ(Vector2f{}, m_Input->GetScrollDelta());
    // The position tells where the pointer is now and is not a change within a frame, so it
    // survives while the deltas are cleared.
    EXPECT_EQ((Vector2f{100.0f, 50.0f}), m_Input->GetPointerPosition());
    EXPECT_FALSE(m_Input->IsAnyKeyHeldOrDown());

    // Keys work as before the reset.
    Press("right");
    BeginFrame();
    // The ramp starts again from 0 with one step of 3 × 0.02. The key held before the reset had
    // been forgotten, so this counts as a new press.
    EXPECT_NEAR(0.06f, Axis(kKeyHorizontal).GetValue(), 1e-6f);
}

TEST_F(InputManagerTest, EndOfFrameKeepsHeldKeysPointerJoysticksAndValues)
{
    // "w" is the alternative positive key of the "Vertical" axis at index 1, whose value is
    // compared below.
    Press("w");
    m_Input->SetPointerPosition({5.0f, 6.0f});
    m_Input->SetJoystickPosition(1, 0, 0.595f);
    m_Input->SetFrameText("ab");
    BeginFrame();
    const float vertical = Axis(1).GetValue();
    EndFrame();
    EXPECT_TRUE(m_Input->GetKey(StringToKey("w")));
    EXPECT_EQ((Vector2f{5.0f, 6.0f}), m_Input->GetPointerPosition());
    EXPECT_EQ(0.595f, m_Input->GetJoystickPosition(1, 0));
    // Compared exactly: ending a frame must not move an axis, as only ProcessInput advances the
    // ramps. Only the frame's text, deltas and key changes are dropped.
    EXPECT_EQ(vertical, Axis(1).GetValue());
    EXPECT_EQ("", m_Input->GetFrameText());
}

TEST_F(InputManagerTest, ResetToDefaultsRestoresTheTableAndEmptiesTheComposition)
{
    // The list is replaced by one axis that the defaults do not have, so a reset that merely
    // appended or overwrote single rows would show in the count or the last query.
    m_Input->GetAxes().clear();
    m_Input->GetAxes().push_back(InputAxis("Custom"));
    m_Input->SetCompositionString("かな");
    m_Input->ResetToDefaults();
    EXPECT_EQ(18u, m_Input->GetAxes().size());
    EXPECT_EQ("Horizontal", Axis(0).GetName().str());
    EXPECT_EQ("", m_Input->GetCompositionString());
    EXPECT_EQ(0.0f, m_Input->GetAxis("Custom"));
}

// ---- Stored axes ----

namespace
{
// One axis as data of InputManager version 1 stored it: without the negative
// descriptive name, the alternative buttons and the joystick number.
struct OldInputAxis
{
    // The fields are declared in the order of the Transfer calls below. The tests fill this struct
    // with brace lists, so moving a member would silently shift their values.
    std::string name;
    std::string descriptiveName;
    std::string negativeButton;
    std::string positiveButton;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
    int32_t type = 0;
    int32_t axis = 0;

    // The type name of the current axis, so that the stored type tree names the same element type
    // as the current layout.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // One below the current axis version of 3. The calls that follow fix the order in which
        // the fields are stored.
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Transfer(negativeButton, "negativeButton");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity");
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        // The two flags take one byte each, so padding follows to put the next integer on a
        // multiple of four bytes.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(axis, "axis");
    }
};

// Stands in for the input manager when old data is written. It has a class id of its own for being
// created, but WriteAndLoad stores it under the id of InputManager.
class OldInputManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(OldInputManager, GlobalGameManager, 312)
    ROVED_DECLARE_TRANSFER()
public:
    OldInputManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    // A member and not a constant, so one class can write the same old axes as version 1 or as
    // version 2.
    int16_t version = 1;
    std::vector<OldInputAxis> axes;
};

// The field name matches the current manager's "m_Axes"; the converting reader can then find the
// list even though its elements are laid out differently.
template <class TransferFunction> void OldInputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(version);
    transfer.Transfer(axes, "m_Axes");
}
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(OldInputManager, "OldInputManager", false)
ROVED_IMPLEMENT_TRANSFER(OldInputManager)

namespace
{
class StoredInputManagerTest : public InputManagerTest
{
protected:
    // The class registry outlasts a single test, so the old manager's class is registered only if
    // an earlier test has not done so. Registration has to be run before an object of the class
    // can be created.
    void SetUp() override
    {
        EnsureSerializeTestSetup();
        InputManagerTest::SetUp();
        if (Object::GetRTTIByClassID(OldInputManager::kClassID) == nullptr)
        {
            RegisterClassCallback(OldInputManager::kClassID, &OldInputManager::RegisterClass, nullptr, nullptr,
                                  nullptr);
            RunClassRegistrations();
        }
    }
    void TearDown() override
    {
        // Objects made by a test are deleted while the base fixture's managers still exist; the
        // base then deletes those and restores the context.
        for (Object* object : m_Made)
            DeleteObject(object);
        InputManagerTest::TearDown();
    }

    // Keeps the object in m_Made, which owns it until TearDown, so a test must not delete it. The
    // reference stays valid until the test ends.
    template <class T> T& Make(int32_t classID)
    {
        T* object = CreateTestObject<T>(classID);
        m_Made.push_back(object);
        return *object;
    }

    // Writes the object into "globalgamemanagers" as the input manager and reads it
    // back the way the global managers load (reset, read, checked); converted
    // tells whether the read went through the converting reader.
    InputManager& WriteAndLoad(Object& stored, bool bigEndian, bool& converted, uint32_t formatVersion = 17)
    {
        SerializedFileWriteSettings settings;
        settings.bigEndian = bigEndian;
        settings.formatVersion = formatVersion;
        SerializedFileWriter writer(settings);
        // The class id given here is the one stored, whatever the object's own class, so an
        // OldInputManager can be read back as an InputManager. The object gets the id 1 that the
        // read below asks for.
        writer.AddObject(1, stored, ClassID::InputManager);
        const std::string path = m_Folder / "globalgamemanagers";
        EXPECT_TRUE(writer.WriteFile(path));
        SerializedFilePtr file(SerializedFile::Create());
        EXPECT_EQ(SerializedFile::kInitializeSucceeded,
                  file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0));
        auto& loaded = Make<InputManager>(ClassID::InputManager);
        // The defaults are set before the read, so a field that the data lacks keeps the value
        // from the default axis at the same index.
        loaded.ResetToDefaults();
        const TypeTree* tree = nullptr;
        converted = false;
        file->ReadObject(1, 0, true, &tree, &converted, loaded);
        loaded.CheckConsistency();
        return loaded;
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(StoredInputManagerTest, TypeTreeListsTheAxisFieldsInStoredOrder)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, tree, 0);
    EXPECT_EQ(InputManager::kSerializedVersion, tree.Root().GetNode().m_Version);
    const TypeTreeIterator axes = FindTypeTreeNodeByPath(tree.Root(), "m_Axes");
    ASSERT_TRUE(axes);
    EXPECT_STREQ("vector", axes.GetType());
    EXPECT_EQ(0x800u, axes.GetNode().m_MetaFlag & 0x800u);
    const TypeTreeIterator element = FindTypeTreeNodeByPath(axes, "Array.data");
    ASSERT_TRUE(element);
    EXPECT_STREQ("InputAxis", element.GetType());
    // The axis type carries a version of its own, separate from the manager's version checked at
    // the root.
    EXPECT_EQ(3, element.GetNode().m_Version);

    // The axis's own flags, outside the list that passes its flags down.
    InputAxis one;
    TypeTree axisTree = StructTypeTree(one, "InputAxis");
    const TypeTreeIterator axis = axisTree.Root();
    // This order is also the byte order of the stored fields, so changing it changes the data
    // format.
    EXPECT_EQ("m_Name descriptiveName descriptiveNegativeName negativeButton positiveButton altNegativeButton "
              "altPositiveButton gravity dead sensitivity snap invert type axis joyNum",
              TypeTreeChildNames(axis));

    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags; // of 0x800 (not editable) and 0x4000 (aligned after)
    };
    const Field fields[] = {
        {"m_Name", "string", 0},
        {"descriptiveNegativeName", "string", 0},
        {"negativeButton", "string", 0x800},
        {"positiveButton", "string", 0x800},
        {"altNegativeButton", "string", 0x800},
        {"altPositiveButton", "string", 0x800},
        {"gravity", "float", 0},
        {"dead", "float", 0},
        {"sensitivity", "float", 0x800},
        {"snap", "bool", 0},
        {"invert", "bool", 0x4000},
        {"type", "int", 0x800},
        {"axis", "int", 0},
        {"joyNum", "int", 0},
    };
    for (const Field& field : fields)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(axis, field.name);
        ASSERT_TRUE(node) << field.name;
        EXPECT_STREQ(field.type, node.GetType()) << field.name;
        // The mask keeps just the two flags of the table: 0x800 | 0x4000 = 0x4800. Other flags may
        // be set without failing the test.
        EXPECT_EQ(field.flags, node.GetNode().m_MetaFlag & 0x4800u) << field.name;
    }
}

TEST_F(StoredInputManagerTest, AnAxisIsStoredAsItsFieldsWithButtonsByName)
{
    InputAxis axis("Ab");
    axis.positiveButton = StringToKey("x");
    axis.altNegativeButton = StringToKey("mouse 1");
    axis.gravity = 3.0f;
    axis.sensitivity = 0.5f;
    axis.snap = true;
    axis.type = kAxisMouseMovement;
    axis.axis = 2;
    axis.joyNum = 4;

    std::vector<uint8_t> expected;
    // The expected bytes are built lowest byte first, independently of the machine: the value 4
    // becomes 4, 0, 0, 0.
    const auto put32 = [&](uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            expected.push_back(uint8_t(value >> shift));
    };
    const auto putFloat = [&](float value)
    {
        // The float is copied as its bit pattern, because converting it to an integer would store
        // 3 instead of the encoding of 3.0.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        put32(bits);
    };
    // A string is a four-byte length, its characters and zeros up to the next multiple of four.
    // "Ab" takes 4 + 2 + 2 = 8 bytes, "mouse 1" takes 4 + 7 + 1 = 12, and an empty string only its
    // length.
    const auto putString = [&](const std::string& text)
    {
        put32(uint32_t(text.size()));
        expected.insert(expected.end(), text.begin(), text.end());
        while (expected.size() % 4 != 0)
            expected.push_back(0);
    };
    putString("Ab");
    putString("");
    putString("");
    putString("");        // negativeButton: no key
    putString("x");       // positiveButton
    putString("mouse 1"); // altNegativeButton
    putString("");        // altPositiveButton
    putFloat(3.0f);
    // The dead zone was not set above, so this is the starting value of a new axis.
    putFloat(0.001f);
    putFloat(0.5f);
    expected.insert(expected.end(), {1, 0, 0, 0}); // snap, invert, padding
    // The type, axis and joystick number set above; kAxisMouseMovement is stored as 1.
    put32(1);
    put32(2);
    put32(4);
    EXPECT_EQ(expected, WriteStructBytes(axis));
}

TEST_F(StoredInputManagerTest, AxesSurviveWriteAndReadInBothByteOrders)
{
    // Cuts the defaults down to "Horizontal", "Vertical" and "Fire1". The loaded manager starts
    // with all 18, so a count of 3 shows that the read replaced its list.
    m_Input->GetAxes().resize(3);
    InputAxis& steer = m_Input->GetAxes()[0];
    steer.SetName("Steer");
    steer.descriptiveNegativeName = "links";
    steer.positiveButton = StringToKey("joystick 3 button 7");
    steer.negativeButton = StringToKey("left");
    // The loading manager has "d" here by default, so the read must let a stored empty name
    // overwrite it with no key.
    steer.altPositiveButton = kNoKey;
    steer.sensitivity = 2.5f;
    steer.joyNum = 3;
    steer.invert = true;

    // Format 16 keys types by class, so the current layout takes the plain or the
    // swapped read; format 17 keys them by ordinal, which always converts.
    const struct
    {
        uint32_t formatVersion;
        bool bigEndian;
        bool converted;
    } cases[] = {{16, false, false}, {16, true, false}, {17, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.formatVersion << (c.bigEndian ? " big-endian" : ""));
        bool converted = !c.converted;
        InputManager& loaded = WriteAndLoad(*m_Input, c.bigEndian, converted, c.formatVersion);
        EXPECT_EQ(c.converted, converted);
        ASSERT_EQ(3u, loaded.GetAxes().size()); // the current version appends nothing
        const InputAxis& read = loaded.GetAxes()[0];
        EXPECT_EQ("Steer", read.GetName().str());
        // The hash is not among the stored fields, so it has to be computed anew from the name
        // that was read.
        EXPECT_EQ(HashStringFNV("Steer"), read.GetNameHash());
        EXPECT_EQ("links", read.descriptiveNegativeName.str());
        EXPECT_EQ(397, read.positiveButton); // 350 + 20 × (3 - 1) + 7
        EXPECT_EQ(StringToKey("left"), read.negativeButton);
        EXPECT_EQ(kNoKey, read.altPositiveButton);
        // Left unchanged in the first axis before writing, so it returns as the default "a".
        EXPECT_EQ(StringToKey("a"), read.altNegativeButton);
        EXPECT_EQ(2.5f, read.sensitivity);
        EXPECT_EQ(3, read.joyNum);
        EXPECT_TRUE(read.invert);
        EXPECT_TRUE(read.snap);
        EXPECT_EQ("Fire1", loaded.GetAxes()[2].GetName().str());
        EXPECT_EQ(StringToKey("mouse 0"), loaded.GetAxes()[2].altPositiveButton);
    }
}

TEST_F(StoredInputManagerTest, OlderLayoutsReadThroughTheConvertingReader)
{
    // Version 1 lacks the submit and cancel axes, which the read appends; data of
    // the current version in another layout keeps its count.
    const struct
    {
        int16_t version;
        size_t count;
    } cases[] = {{1, 18}, {2, 15}};
    for (const auto& c : cases)
    {
        auto& old = Make<OldInputManager>(OldInputManager::kClassID);
        old.version = c.version;
        // Axes 2 to 13 keep the struct's starting values and have empty names; only the first two
        // and the last are filled in, which is enough to check both ends of the list.
        old.axes.resize(15);
        // The second string is the descriptive name, so "right" is plain text here and not a key.
        // The empty third string is the negative button and the fourth the positive one.
        old.axes[0] = {"Steer", "right", "", "joystick 3 button 7", 3.0f, 0.001f, 4.0f, true, false, 0, 0};
        old.axes[1] = {"Odd", "", "no such key", "up", 0.0f, 0.5f, 1.0f, false, true, 0, 0};
        old.axes[14] = {"Jump", "", "", "space", 1000.0f, 0.001f, 1000.0f, false, false, 0, 0};

        bool converted = false;
        InputManager& loaded = WriteAndLoad(old, false, converted);
        EXPECT_TRUE(converted) << c.version;
        // Version 1 gives 15 + 3 = 18 axes. For version 2 the count stays 15, though its axes are
        // read through the same conversion.
        ASSERT_EQ(c.count, loaded.GetAxes().size()) << c.version;
        const InputAxis& steer = loaded.GetAxes()[0];
        EXPECT_EQ(397, steer.positiveButton);
        EXPECT_EQ(kNoKey, steer.negativeButton);
        EXPECT_EQ(StringToKey("d"), steer.altPositiveButton); // not stored: kept
        EXPECT_EQ(4.0f, steer.sensitivity);
        EXPECT_EQ(kNoKey, loaded.GetAxes()[1].negativeButton); // an unknown name is no key
        EXPECT_TRUE(loaded.GetAxes()[1].invert);
        EXPECT_EQ("Jump", loaded.GetAxes()[14].GetName().str());
        if (c.count == 18)
        {
            EXPECT_EQ("Submit", loaded.GetAxes()[15].GetName().str());
            EXPECT_EQ("Submit", loaded.GetAxes()[16].GetName().str());
            EXPECT_EQ("Cancel", loaded.GetAxes()[17].GetName().str());
            EXPECT_EQ(StringToKey("escape"), loaded.GetAxes()[17].positiveButton);
        }

        // The read axes answer under their stored names.
        SetManagerBySlot(kInputManagerSlot, &loaded);
        // Key 397 is "joystick 3 button 7", the stored positive button of "Steer".
        loaded.SetKeyState(397, true);
        loaded.SetKeyState(StringToKey("return"), true);
        loaded.ProcessInput();
        // One frame with the stored sensitivity of 4 gives 4 × 0.02 = 0.08. The default
        // sensitivity of 3 would have given 0.06.
        EXPECT_NEAR(0.08f, loaded.GetAxis("Steer"), 1e-6f) << c.version;
        // "Submit" exists only among the axes appended for version 1, so with 15 axes the held
        // return key finds no axis of that name.
        EXPECT_EQ(c.count == 18, loaded.GetButtonDown("Submit")) << c.version;
        // The fixture's own manager returns to the slot, so the next round starts from the same
        // state as the first.
        SetManagerBySlot(kInputManagerSlot, m_Input);
    }
}
