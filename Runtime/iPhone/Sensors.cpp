/*
 * Feeds accelerometer events, motion readings and game-controller input into the engine. Each
 * input step advances a frame counter that decides which queued accelerations are still current,
 * and stores neutral motion readings. Accelerometer events come in through the handler
 * StartSensors registers, are turned to the interface orientation and wait in a queue guarded by a
 * mutex. Controllers are polled instead: each one's elements become per-joystick axes and keys,
 * and its buttons are also gathered into shared any-joystick buttons that are reported once all
 * controllers have been read.
 */
#include "Runtime/iPhone/Sensors.h"

#include "External/CoreMotion/CMMotionManager.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/GameController/GCController.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace
{
// Motion readings, written on the main thread.
MotionSensorState gMotion;

// The accelerometer's events of the current input frame: they arrive on the
// motion queue's thread.
struct AccelerationQueue
{
    // Guards the fields below, which the motion thread writes and the engine's getters read.
    std::mutex mutex;
    std::vector<AccelerationEvent> events;
    SensorVector last;
    // Stays negative until the first event, which therefore gets a delta of 0. It is kept across
    // frames, so the first event of a new frame still measures from the last one of an earlier
    // frame.
    double lastTimestamp = -1.0;
    // The input frame the events belong to; when it differs from gInputFrame the queue is stale.
    uint64_t lastFrame = 0;
};
AccelerationQueue gAcceleration;
// Counts the input steps; the queue restarts with each.
uint64_t gInputFrame = 0;

// The any-joystick buttons: per button N, the key code of "joystick button N"
// and whether some controller pressed it this frame.
struct AggregatedButton
{
    int32_t keyCode = 0;
    bool pressed = false;
};
// Filled by InitGameControllers, which must run before the key codes are used.
AggregatedButton gAggregatedButtons[kAggregatedJoystickButtons];
bool gControllersInitialized = false;
// The game-controller framework's controller class, null on a device without
// the framework: then no controller is polled.
const NSClassRecord* gControllerClass = nullptr;
constexpr const char kGameControllerBundlePath[] = "/System/Library/Frameworks/GameController.framework";
// Per controller 0-3: its pause button was pressed since the last poll.
bool gPauseFlags[4] = {};

void InitGameControllers()
{
    if (gControllersInitialized)
        return;
    // Set before the lookup, so a device without the framework is not searched again at every
    // poll.
    gControllersInitialized = true;
    if (std::unique_ptr<NSBundle> bundle = NSBundle::BundleWithPath(DeviceSystemPath(kGameControllerBundlePath)))
        gControllerClass = bundle->ClassNamed("GCController");
    char name[32];
    for (int32_t n = 0; n < kAggregatedJoystickButtons; ++n)
    {
        // The names run from "joystick button 0" to "joystick button 16". Looking the codes up
        // once saves doing it at each poll.
        std::snprintf(name, sizeof(name), "joystick button %d", n);
        gAggregatedButtons[n] = AggregatedButton{KeyCodeFromName(name), false};
    }
}

int32_t ContentOrientation()
{
    return GetContentOrientation();
}
} // namespace

// ---- Start and stop ----

namespace
{
// The motion manager, from the engine's start to the application's stop.
std::unique_ptr<CMMotionManager> gMotionManager;
} // namespace

// Gyroscope and device-motion updates are never begun: the shell keeps them
// off. A device without an accelerometer (or a frequency of 0) sends no
// accelerometer updates either.
void StartSensors()
{
    // An existing manager means the sensors were already started, so a repeated call changes
    // nothing.
    if (gMotionManager)
        return;
    gMotionManager = std::make_unique<CMMotionManager>();
    const int32_t frequency = GetAccelerometerFrequency();
    if (gMotionManager->isAccelerometerAvailable() && frequency > 0)
    {
        // The interval is in seconds: a frequency of 60 gives 1/60, about 0.0167. The check above
        // keeps 0 out of the division.
        gMotionManager->setAccelerometerUpdateInterval(1.0 / frequency);
        gMotionManager->startAccelerometerUpdates(
            [](const CMSensorReading& reading)
            { OnAccelerometerData(float(reading.x), float(reading.y), float(reading.z), reading.timestamp); });
    }
}

void StopSensors()
{
    // Updates are ended while the manager still exists; calling this without a start, or twice,
    // does nothing.
    if (gMotionManager)
        gMotionManager->stopAccelerometerUpdates();
    gMotionManager.reset();
}

bool IsGyroscopeAvailable()
{
    return gMotionManager && gMotionManager->isGyroAvailable();
}

// No location service here: nothing reports a heading.
bool IsHeadingAvailable()
{
    return false;
}

bool IsAccelerometerAvailable()
{
    return gMotionManager && gMotionManager->isAccelerometerAvailable();
}

int32_t GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->m_AccelerometerFrequency : 0;
}

// ---- Orientation compensation ----

SensorVector CompensateSensorVector(const SensorVector& v, int32_t orientation)
{
    // Rotates about the z axis, which points out of the screen, so z never changes. For the vector
    // (1, 0, 0), orientation 2 gives (-1, 0, 0), 3 gives (0, 1, 0) and 4 gives (0, -1, 0).
    // Portrait and unknown values pass through.
    switch (orientation)
    {
    case 2:
        return {-v.x, -v.y, v.z};
    case 3:
        return {-v.y, v.x, v.z};
    case 4:
        return {v.y, -v.x, v.z};
    default:
        return v;
    }
}

SensorQuaternion CompensateAttitude(const SensorQuaternion& q, int32_t orientation)
{
    // The sine and cosine of 45 degrees, the half angle of a quarter turn about z.
    constexpr float h = 0.70710677f;
    SensorQuaternion r;
    switch (orientation)
    {
    case 2:
        r = {0.0f, 0.0f, 1.0f, 0.0f};
        break;
    case 3:
        // A quaternion and its negation describe the same rotation, so the negative w here is
        // still a plain quarter turn. The identity attitude comes out as (0, 0, h, -h).
        r = {0.0f, 0.0f, h, -h};
        break;
    case 4:
        r = {0.0f, 0.0f, -h, -h};
        break;
    default:
        return q;
    }
    // The Hamilton product q x r.
    return {q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y, q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x,
            q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
}

float CompensateHeading(float heading, int32_t orientation)
{
    const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    // The added 360 keeps the sum from going negative, since fmod keeps the sign of its first
    // argument. A heading of 30 in orientation 3 gives 30 + 360 - 270 = 120, and 350 in portrait
    // gives 710, which wraps to 350.
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

// ---- Motion ----

void UpdateMotionSensors()
{
    // Advancing the counter is what retires the previous frame's accelerations: the queue itself
    // is cleared later, when the next event arrives.
    ++gInputFrame;
    // Gyro and device-motion updates never run: no gyro data and no device
    // motion.
    const int32_t o = ContentOrientation();
    const SensorVector none;
    // Turning a zero vector leaves it zero, so one result serves all four vector readings.
    const SensorVector rate = CompensateSensorVector(none, o);
    ReportGyroRotationRate(rate.x, rate.y, rate.z);
    ReportMotionRotationRate(rate.x, rate.y, rate.z);
    ReportUserAcceleration(rate.x, rate.y, rate.z);
    ReportGravity(rate.x, rate.y, rate.z);
    // The identity attitude does change with the orientation, so the stored one is not always the
    // identity.
    const SensorQuaternion attitude = CompensateAttitude(SensorQuaternion{}, o);
    ReportAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void ReportGyroRotationRate(float x, float y, float z)
{
    gMotion.gyroRotationRate = {x, y, z};
}

void ReportMotionRotationRate(float x, float y, float z)
{
    gMotion.motionRotationRate = {x, y, z};
}

void ReportGravity(float x, float y, float z)
{
    gMotion.gravity = {x, y, z};
}

void ReportUserAcceleration(float x, float y, float z)
{
    gMotion.userAcceleration = {x, y, z};
}

void ReportAttitude(float x, float y, float z, float w)
{
    gMotion.attitude = {x, y, z, w};
}

MotionSensorState GetMotionSensorState()
{
    return gMotion;
}

// ---- Acceleration ----

void OnAccelerometerData(float x, float y, float z, double timestamp)
{
    // The orientation is read when the event arrives, so events of one frame can be turned
    // differently if the interface rotates in between.
    const SensorVector turned = CompensateSensorVector({x, y, z}, ContentOrientation());
    ReportAcceleration(turned.x, turned.y, turned.z, timestamp);
}

void ReportAcceleration(float x, float y, float z, double timestamp)
{
    QueueAcceleration({x, y, z}, timestamp);
}

void QueueAcceleration(const SensorVector& acceleration, double timestamp)
{
    std::lock_guard<std::mutex> lock(gAcceleration.mutex);
    // The first event of a new input frame drops those of the earlier one.
    if (gAcceleration.lastFrame != gInputFrame)
    {
        gAcceleration.events.clear();
        gAcceleration.last = SensorVector{};
    }
    // Once 120 events are queued, further ones are not stored, but they still update the last
    // value and timestamp below. The next stored delta thus counts from the latest event, not from
    // the latest stored one.
    if (gAcceleration.events.size() < kMaxAccelerationEvents)
    {
        const float dt = gAcceleration.lastTimestamp > 0.0 ? float(timestamp - gAcceleration.lastTimestamp) : 0.0f;
        gAcceleration.events.push_back(AccelerationEvent{acceleration, dt});
    }
    gAcceleration.last = acceleration;
    gAcceleration.lastTimestamp = timestamp;
    gAcceleration.lastFrame = gInputFrame;
}

void ResetAccelerationQueue()
{
    std::lock_guard<std::mutex> lock(gAcceleration.mutex);
    // The last timestamp stays, so the next event's delta still spans the reset.
    gAcceleration.events.clear();
    gAcceleration.last = SensorVector{};
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    std::lock_guard<std::mutex> lock(gAcceleration.mutex);
    // If no event came during this input frame, the queue still holds older ones, and an empty
    // list is returned instead.
    return gAcceleration.lastFrame == gInputFrame ? gAcceleration.events : std::vector<AccelerationEvent>{};
}

SensorVector GetLastAcceleration()
{
    std::lock_guard<std::mutex> lock(gAcceleration.mutex);
    // Unlike the event list, this is not tied to the current frame: without new events the earlier
    // value stays.
    return gAcceleration.last;
}

// ---- Game controllers ----

namespace
{
int32_t ControllerIndex(const GCController& controller)
{
    const std::vector<GCController*>& all = GCController::Controllers();
    return int32_t(std::find(all.begin(), all.end(), &controller) - all.begin());
}

void OnControllerPaused(GCController& controller)
{
    const int32_t index = ControllerIndex(controller);
    if (index >= 0 && index < 4)
        gPauseFlags[index] = !gPauseFlags[index];
}

// Dpad up, right, down, left; A, B, Y, X; the shoulders.
void ReportCommonButtons(int32_t j, const GCControllerDirectionPad& dpad, const GCControllerButtonInput& a,
                         const GCControllerButtonInput& b, const GCControllerButtonInput& y,
                         const GCControllerButtonInput& x, const GCControllerButtonInput& leftShoulder,
                         const GCControllerButtonInput& rightShoulder)
{
    // Each element sets both a button and the axis of the same number, so pressing up on the dpad
    // drives button 4 and axis 4.
    ReportControllerButton(j, 4, dpad.up.value);
    ReportControllerButton(j, 5, dpad.right.value);
    ReportControllerButton(j, 6, dpad.down.value);
    ReportControllerButton(j, 7, dpad.left.value);
    ReportControllerButton(j, 14, a.value);
    ReportControllerButton(j, 13, b.value);
    ReportControllerButton(j, 12, y.value);
    ReportControllerButton(j, 15, x.value);
    ReportControllerButton(j, 8, leftShoulder.value);
    ReportControllerButton(j, 9, rightShoulder.value);
}

void PollController(GCController& controller, int32_t i)
{
    // Joysticks count from 1: the kit's controller 0 is joystick 1.
    const int32_t j = i + 1;
    // Installed on the first poll that sees the controller; a handler already present is kept.
    if (!controller.controllerPausedHandler)
        controller.controllerPausedHandler = &OnControllerPaused;
    // The extended profile is preferred, and the plain one is read only without it, as both write
    // the same axes and buttons.
    if (controller.extendedGamepad)
    {
        const GCExtendedGamepad& pad = *controller.extendedGamepad;
        ReportJoystickAxis(j, 0, pad.leftThumbstick.xAxis);
        // The kit's y axis is positive upwards and the engine's axis is fed the opposite sign: a
        // stick pushed fully up reports -1.
        ReportJoystickAxis(j, 1, -pad.leftThumbstick.yAxis);
        ReportJoystickAxis(j, 2, pad.rightThumbstick.xAxis);
        ReportJoystickAxis(j, 3, -pad.rightThumbstick.yAxis);
        ReportCommonButtons(j, pad.dpad, pad.buttonA, pad.buttonB, pad.buttonY, pad.buttonX, pad.leftShoulder,
                            pad.rightShoulder);
        ReportControllerButton(j, 10, pad.leftTrigger.value);
        ReportControllerButton(j, 11, pad.rightTrigger.value);
    }
    else if (controller.gamepad)
    {
        const GCGamepad& pad = *controller.gamepad;
        // This profile has no thumbsticks, so the dpad also stands in for the left stick on axes 0
        // and 1.
        ReportJoystickAxis(j, 0, pad.dpad.xAxis);
        ReportJoystickAxis(j, 1, -pad.dpad.yAxis);
        ReportCommonButtons(j, pad.dpad, pad.buttonA, pad.buttonB, pad.buttonY, pad.buttonX, pad.leftShoulder,
                            pad.rightShoulder);
    }
    if (controller.motion)
    {
        const GCMotion& motion = *controller.motion;
        for (int32_t k = 0; k < 3; ++k)
        {
            // Gravity fills axes 15-17, user acceleration 18-20, rotation rate 21-23 and the
            // attitude 24-27.
            ReportJoystickAxis(j, 15 + k, motion.gravity[k]);
            ReportJoystickAxis(j, 18 + k, motion.userAcceleration[k]);
            ReportJoystickAxis(j, 21 + k, motion.rotationRate[k]);
        }
        for (int32_t k = 0; k < 4; ++k)
            ReportJoystickAxis(j, 24 + k, motion.attitude[k]);
    }
    // A pause press is a button press of one frame.
    const bool paused = i < 4 && gPauseFlags[i];
    // The flag is cleared right after it is reported, so the next poll releases button 0 again.
    // Controllers beyond the fourth have no flag and always report it released.
    ReportAggregatedJoystickButton(j, 0, paused);
    if (i < 4)
        gPauseFlags[i] = false;
}
} // namespace

void PollGameControllers()
{
    InitGameControllers();
    // Cleared before the controllers are read, because ReportAggregatedJoystickButton only ever
    // sets these flags.
    for (AggregatedButton& button : gAggregatedButtons)
        button.pressed = false;
    if (gControllerClass != nullptr)
    {
        // A copy, so the loop's indices stay valid if the kit's own list changes meanwhile.
        const std::vector<GCController*> controllers = GCController::Controllers();
        for (size_t i = 0; i < controllers.size(); ++i)
            PollController(*controllers[i], int32_t(i));
    }
    // Reported once after the loop, so a controller that does not press a button cannot undo
    // another's press. Without the framework, each of these keys is reported as up.
    for (const AggregatedButton& button : gAggregatedButtons)
        ReportKeyState(button.keyCode, button.pressed);
}

void ForgetGameControllerFramework()
{
    gControllersInitialized = false;
    // Has to be cleared too, since InitGameControllers assigns it only when it finds the bundle.
    gControllerClass = nullptr;
}

void ReportJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManager())
        input->SetJoystickPosition(joystick, axis, value);
}

void ReportKeyState(int32_t key, bool down)
{
    if (InputManager* input = GetInputManager())
        input->SetKeyState(key, down);
}

int32_t KeyCodeFromName(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}

void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    ROVED_CHECK_VOID(button >= 0 && button < kAggregatedJoystickButtons, "buttonNum < BTN_COUNT");
    // Fills the key codes if this is called before the first poll; otherwise that later set-up
    // would overwrite the pressed flag set below.
    InitGameControllers();
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    ReportKeyState(KeyCodeFromName(name), pressed);
    // An OR, so the button stays pressed when a later joystick reports it up.
    gAggregatedButtons[button].pressed |= pressed;
}

void ReportControllerButton(int32_t joystick, int32_t button, float value)
{
    // Any nonzero value counts as fully pressed: a trigger at 0.3 gives a pressed button and an
    // axis of 1, so partial pressure is not passed on.
    ReportAggregatedJoystickButton(joystick, button, value != 0.0f);
    ReportJoystickAxis(joystick, button, value == 0.0f ? 0.0f : 1.0f);
}
