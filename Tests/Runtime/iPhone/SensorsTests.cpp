// Motion readings turned into the interface orientation, the accelerometer's
// events of an input frame, and the controllers' elements into the input manager.

#include "External/CoreMotion/CMMotionManager.h"
#include "External/GameController/GCController.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/Sensors.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/iPhone/InputTestFixtures.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedDeviceRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace
{
// Compares with an absolute tolerance, which suits the small values used here. The text in `what`
// names the vector, because a failure is reported at these lines and not at the caller's.
void ExpectVector(const SensorVector& expected, const SensorVector& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}
} // namespace

TEST(SensorCompensationTest, ReadingsTurnIntoTheContentOrientation)
{
    // The turn is about the axis out of the screen, so z never changes. Orientation 2 negates x
    // and y, 3 gives (-y, x) and 4 gives (y, -x). Headings gain 180, 90 and 270 degrees and wrap
    // at 360: 100 + 270 = 370 becomes 10.
    const struct
    {
        int32_t orientation;
        SensorVector turned; // of (1, 2, 3)
        float heading;       // of 100 degrees
    } cases[] = {
        {1, {1, 2, 3}, 100.0f},
        {2, {-1, -2, 3}, 280.0f},
        {3, {-2, 1, 3}, 190.0f},
        {4, {2, -1, 3}, 10.0f},
    };
    for (const auto& c : cases)
    {
        ExpectVector(c.turned, CompensateSensorVector({1, 2, 3}, c.orientation), "vector");
        EXPECT_NEAR(c.heading, CompensateHeading(100.0f, c.orientation), 1e-4f) << c.orientation;
    }
    // Landscape right: the device's x axis is the interface's y axis.
    ExpectVector({0, 1, 0}, CompensateSensorVector({1, 0, 0}, 3), "landscape right");

    // The identity attitude takes the compensation's own rotation; portrait keeps it.
    const SensorQuaternion identity;
    // A quarter turn has the sine and cosine of 45 degrees as its parts, 0.7071 each. Negating all
    // four parts of a quaternion describes the same rotation, but the signs checked here are the
    // ones callers receive.
    const SensorQuaternion right = CompensateAttitude(identity, 3);
    EXPECT_NEAR(0.70710677f, right.z, 1e-6f);
    EXPECT_NEAR(-0.70710677f, right.w, 1e-6f);
    const SensorQuaternion upsideDown = CompensateAttitude({0.5f, 0.5f, 0.5f, 0.5f}, 2);
    // (0.5, 0.5, 0.5, 0.5) x (0, 0, 1, 0)
    EXPECT_NEAR(0.5f, upsideDown.x, 1e-6f);
    // Multiplying (x, y, z, w) by (0, 0, 1, 0) gives (y, -x, w, -z). With four equal parts it is
    // the signs that show the order of the factors: exchanging them would make x negative and y
    // positive.
    EXPECT_NEAR(-0.5f, upsideDown.y, 1e-6f);
    EXPECT_NEAR(0.5f, upsideDown.z, 1e-6f);
    EXPECT_NEAR(-0.5f, upsideDown.w, 1e-6f);
    // Not of unit length on purpose: the squares add up to 0.95. Normalizing would turn 0.3 into
    // about 0.308, so the exact comparison shows that portrait returns its input untouched.
    const SensorQuaternion kept = CompensateAttitude({0.1f, 0.2f, 0.3f, 0.9f}, 1);
    EXPECT_EQ(0.3f, kept.z);
}

TEST(SensorAccelerationTest, AFramesEventsStopAtOneHundredAndTwentyWhileTheLastReadingFollowsEveryOne)
{
    // Motion state and queue are global, so both are brought to a fresh start before anything is
    // reported.
    UpdateMotionSensors();
    ResetAccelerationQueue();
    // The motion queue's thread reports them.
    std::thread(
        []
        {
            // Reports 125 readings against a limit of 120. Using the index as x and 0.01 seconds
            // as the step makes it possible to tell which readings were kept.
            for (uint32_t i = 0; i < kMaxAccelerationEvents + 5; ++i)
                ReportAcceleration(float(i), 0.0f, -1.0f, 10.0 + 0.01 * i);
        })
        .join();
    const std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(kMaxAccelerationEvents, events.size());
    EXPECT_EQ(0.0f, events.front().acceleration.x);
    // The first event's time step is left unchecked, since it depends on whatever was reported
    // before this test.
    EXPECT_NEAR(0.01f, events[1].deltaTime, 1e-5f);
    // The queue keeps the earliest readings, 0 to 119, and drops the later ones; it does not push
    // out old ones to make room.
    EXPECT_EQ(float(kMaxAccelerationEvents - 1), events.back().acceleration.x);
    // Reading 124 found no place in the queue but still became the last acceleration.
    EXPECT_EQ(float(kMaxAccelerationEvents + 4), GetLastAcceleration().x);

    // The next input frame starts a new queue; the time since the last event carries over.
    UpdateMotionSensors();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    // Half a second after reading 124, which was dropped. A step of 0.5 shows that dropped
    // readings move the clock too; measured from the last one kept, 119, it would be 0.55.
    ReportAcceleration(0.0f, 1.0f, 0.0f, 10.0 + 0.01 * (kMaxAccelerationEvents + 4) + 0.5);
    ASSERT_EQ(1u, GetAccelerationEvents().size());
    EXPECT_NEAR(0.5f, GetAccelerationEvents()[0].deltaTime, 1e-4f);
    ExpectVector({0, 1, 0}, GetLastAcceleration(), "last");

    // Without a motion manager the step stores no motion: zeros and, in portrait,
    // the identity attitude.
    const MotionSensorState motion = GetMotionSensorState();
    ExpectVector({0, 0, 0}, motion.gravity, "gravity");
    EXPECT_EQ(1.0f, motion.attitude.w);
    ResetAccelerationQueue();
}

TEST(SensorMotionManagerTest, AccelerometerUpdatesRunOnlyOnADeviceWithOneAndAFrequencyAboveZero)
{
    EnsureSerializeTestSetup();
    PlayerSettings* settings = CreateTestObject<PlayerSettings>(ClassID::PlayerSettings);
    SetManagerBySlot(kPlayerSettingsSlot, settings);
    // A destructor does the cleaning up so that it also happens when ASSERT_EQ leaves the test
    // early. The sensors stop first, and the slot is cleared before the settings are deleted, so
    // nothing can find them through the slot afterwards.
    struct Restore
    {
        PlayerSettings* settings;
        ~Restore()
        {
            StopSensors();
            CMMotionHardware::Reset();
            ResetAccelerationQueue();
            SetManagerBySlot(kPlayerSettingsSlot, nullptr);
            DeleteObject(settings);
        }
    } restore{settings};
    // Being available and sending updates are separate: in the second case the accelerometer is
    // reported as available, yet a frequency of 0 brings no events.
    const struct
    {
        bool accelerometer, gyro;
        int32_t frequency;
        bool updates;
    } cases[] = {
        {true, false, 100, true},
        {true, true, 0, false},
        {false, true, 100, false}, // a desktop's window, or headless: no sensor
    };
    for (const auto& c : cases)
    {
        CMMotionHardware::Reset();
        CMMotionHardware::SetAccelerometerPresent(c.accelerometer);
        CMMotionHardware::SetGyroPresent(c.gyro);
        // Has to be set before StartSensors, which starts the updates according to it.
        settings->m_AccelerometerFrequency = c.frequency;
        // The hardware is already present here, but availability is only known once StartSensors
        // has run.
        EXPECT_FALSE(IsAccelerometerAvailable()) << "before the engine starts";
        StartSensors();
        EXPECT_EQ(c.accelerometer, IsAccelerometerAvailable());
        EXPECT_EQ(c.gyro, IsGyroscopeAvailable());
        UpdateMotionSensors();
        // Removes the event left by the previous case, which is still queued when that case ends.
        ResetAccelerationQueue();
        CMMotionHardware::ReportAccelerometer({0.0, 0.0, -1.0, 20.0});
        // The reading arrives on another thread, so the loop waits up to five seconds for it.
        // Where no update is expected the deadline is already reached and the loop is skipped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.updates ? 5 : 0);
        while (GetAccelerationEvents().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Leaves time for a second, unwanted delivery to show up. In the cases without updates it
        // is the only wait before the count is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // One event per reading, however many update intervals pass.
        const std::vector<AccelerationEvent> events = GetAccelerationEvents();
        ASSERT_EQ(c.updates ? 1u : 0u, events.size()) << c.frequency;
        if (c.updates)
            EXPECT_EQ(-1.0f, events[0].acceleration.z);
        StopSensors();
        EXPECT_FALSE(IsAccelerometerAvailable()) << "after the application stops";
        // The queue is not emptied after stopping, so the earlier event still counts: 1 means that
        // this second reading did not arrive.
        CMMotionHardware::ReportAccelerometer({0.0, 0.0, -0.5, 21.0});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(c.updates ? 1u : 0u, GetAccelerationEvents().size()) << "no updates once stopped";
    }
}

namespace
{
// Controllers are polled on a device whose root holds the game-controller framework.
class ControllerInputTest : public InputManagerFixture
{
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        // The answer to whether the framework exists is remembered between polls. Forgetting it
        // here makes the first poll look below m_Root, and forgetting it in TearDown keeps that
        // answer from the next test.
        ForgetGameControllerFramework();
    }
    void TearDown() override
    {
        ForgetGameControllerFramework();
        InputManagerFixture::TearDown();
    }
    // Constructed before SetUp and destroyed after TearDown, so the root is in place for the whole
    // test.
    ScopedDeviceRoot m_Root{"GameController"};
};
} // namespace

TEST_F(ControllerInputTest, TwoControllersPressingAAreEachDownAndAnalogTriggersReportZeroOrOne)
{
    EXPECT_EQ(StringToKey("joystick button 3"), KeyCodeFromName("joystick button 3"));
    // 0 stands for "no key", so a misspelt name in these tests would not match a real button.
    EXPECT_EQ(0, KeyCodeFromName("no such key"));
    const int32_t first = KeyCodeFromName("joystick 1 button 14");
    const int32_t second = KeyCodeFromName("joystick 2 button 14");
    const int32_t any = KeyCodeFromName("joystick button 14");

    GCController& extended = GCController::Connect();
    // A new controller comes with the standard gamepad. It is exchanged for the extended one here,
    // so that the two controllers go through different profiles.
    extended.gamepad.reset();
    extended.extendedGamepad.emplace();
    // Joystick numbers follow the order of connecting: the extended controller is joystick 1 and
    // this one is joystick 2.
    GCController& standard = GCController::Connect();
    extended.extendedGamepad->buttonA.value = 1.0f;
    extended.extendedGamepad->leftThumbstick.yAxis = 0.5f;
    extended.extendedGamepad->leftTrigger.value = 0.4f;
    standard.gamepad->buttonA.value = 1.0f;
    standard.gamepad->dpad.xAxis = -1.0f;
    // Changed element values reach the input manager only through a poll; until then the keys and
    // axes keep their old state.
    PollGameControllers();
    EXPECT_TRUE(m_Input->GetKey(first));
    EXPECT_TRUE(m_Input->GetKey(second));
    EXPECT_TRUE(m_Input->GetKey(any));
    EXPECT_EQ(-0.5f, m_Input->GetJoystickPosition(1, 1)) << "up on the stick is down the axis";
    EXPECT_EQ(1.0f, m_Input->GetJoystickPosition(1, 10)) << "a half-pressed trigger is pressed";
    EXPECT_EQ(-1.0f, m_Input->GetJoystickPosition(2, 0));

    // One lets go: the any-joystick button stays down for the other.
    standard.gamepad->buttonA.value = 0.0f;
    // Ends the input frame before the next poll, as the engine's loop would, so that each poll
    // below stands for a frame of its own.
    m_Input->ResetInputAfterFrame();
    PollGameControllers();
    EXPECT_FALSE(m_Input->GetKey(second));
    // The button without a joystick number combines all controllers. If each one simply wrote its
    // own state, the second controller's release would wrongly clear it.
    EXPECT_TRUE(m_Input->GetKey(any));
    extended.extendedGamepad->buttonA.value = 0.0f;
    extended.extendedGamepad->leftTrigger.value = 0.0f;
    m_Input->ResetInputAfterFrame();
    PollGameControllers();
    EXPECT_FALSE(m_Input->GetKey(any));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(1, 10));

    // A pause press holds button 0 of its joystick for exactly one frame.
    const int32_t pause = KeyCodeFromName("joystick 1 button 0");
    // No release is ever reported for a pause press. The following poll has to let the button go
    // by itself, which the second check confirms.
    extended.PressPause();
    m_Input->ResetInputAfterFrame();
    PollGameControllers();
    EXPECT_TRUE(m_Input->GetKeyDown(pause));
    m_Input->ResetInputAfterFrame();
    PollGameControllers();
    EXPECT_FALSE(m_Input->GetKey(pause));

    LogCapture log;
    // Button numbers start at 0, so the count itself is the first one out of range. It is logged
    // instead of being stored.
    ReportAggregatedJoystickButton(1, kAggregatedJoystickButtons, true);
    EXPECT_TRUE(log.Contains("buttonNum < BTN_COUNT"));
    // Connected controllers are not owned by the fixture, so they are removed by hand. The poll
    // that follows runs with none connected.
    GCController::Disconnect(standard);
    GCController::Disconnect(extended);
    m_Input->ResetInputAfterFrame();
    PollGameControllers();
}

TEST_F(ControllerInputTest, WithoutTheFrameworkBelowTheDeviceRootNoControllerIsPolled)
{
    const int32_t first = KeyCodeFromName("joystick 1 button 14");
    const int32_t any = KeyCodeFromName("joystick button 14");
    GCController& controller = GCController::Connect();
    controller.gamepad->buttonA.value = 1.0f;
    // The second case has a root with another framework in it, which shows that the game
    // controller framework itself is looked for and not just any root.
    const struct
    {
        const char* name;
        bool withRoot;
        bool withFramework;
        bool seen;
    } cases[] = {
        {"framework there", true, true, true},
        {"root without the framework", true, false, false},
        {"no device root", false, false, false},
    };
    for (const auto& c : cases)
    {
        // Lives for one case only, so a root made for one case is gone before the next begins.
        std::optional<ScopedDeviceRoot> root;
        if (c.withRoot)
            c.withFramework ? root.emplace(std::initializer_list<const char*>{"GameController"})
                            : root.emplace(std::initializer_list<const char*>{"GameKit"});
        else
            SetDeviceRootFolder(std::string());
        // The previous case ended with its answer remembered. Without this call the second case
        // would still act on the framework found in the first.
        ForgetGameControllerFramework();
        // Keys stay down until reported up: start each case with both up.
        m_Input->SetKeyState(first, false);
        m_Input->SetKeyState(any, false);
        m_Input->ResetInputAfterFrame();
        PollGameControllers();
        EXPECT_EQ(c.seen, m_Input->GetKey(first)) << c.name;
        EXPECT_EQ(c.seen, m_Input->GetKey(any)) << c.name;
        // The framework is looked for once: adding it later changes nothing until forgotten.
        root.emplace(std::initializer_list<const char*>{"GameController"});
        // Button A is still held on the controller, so with a fresh lookup this poll would press
        // the key in the second and third cases as well.
        m_Input->ResetInputAfterFrame();
        PollGameControllers();
        EXPECT_EQ(c.seen, m_Input->GetKey(first)) << c.name << ", framework added later";
    }
    GCController::Disconnect(controller);
}
