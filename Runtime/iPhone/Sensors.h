#pragma once

#include <cstdint>
#include <vector>

// Motion sensors, game controllers and location. The motion manager offers the
// sensors the backend found (none headless or on a desktop without them): its
// accelerometer events arrive through OnAccelerometerData. There is no location
// service. Controllers are those the game-controller kit lists. Readings are turned into the interface orientation
// of the root view (its content orientation) before they are stored.

// The motion manager when missing, and on a device with an accelerometer and a
// player setting "accelerometerFrequency" above 0, its accelerometer updates
// at that many per second.
void StartSensors();
// Ends the updates and drops the manager.
void StopSensors();
// Every input step, before the touches: a new input frame, and the motion
// readings (none here: zeros and the identity attitude) stored.
void UpdateMotionSensors();
// At the end of every touch step: each controller's axes and buttons (joystick
// i + 1 for the kit's controller i), then the any-joystick buttons as the OR over
// all controllers. The first poll loads the game-controller framework below the
// device root; without it (a device lacking the framework) no controller is seen.
void PollGameControllers();
// The next poll loads the framework again (a host that changes the device root).
void ForgetGameControllerFramework();
// The motion manager's answers (false before StartSensors).
bool IsGyroscopeAvailable();
bool IsHeadingAvailable();
bool IsAccelerometerAvailable();

// ---- Motion readings into the engine ----
struct SensorVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
struct SensorQuaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};
// One accelerometer event of the current input frame; dt is the time since the
// previous event (0 for the first ever).
struct AccelerationEvent
{
    SensorVector acceleration;
    float deltaTime = 0.0f;
};
constexpr uint32_t kMaxAccelerationEvents = 120;

void ReportGyroRotationRate(float x, float y, float z);
void ReportMotionRotationRate(float x, float y, float z);
void ReportGravity(float x, float y, float z);
void ReportUserAcceleration(float x, float y, float z);
void ReportAttitude(float x, float y, float z, float w);
// An accelerometer event (any thread): queued for the current input frame.
void ReportAcceleration(float x, float y, float z, double timestamp);
// The motion queue's handler: the device's acceleration turned into the
// interface orientation, with the event's timestamp.
void OnAccelerometerData(float x, float y, float z, double timestamp);
void QueueAcceleration(const SensorVector& acceleration, double timestamp);
void ResetAccelerationQueue();

// What the engine keeps of them.
struct MotionSensorState
{
    SensorVector gyroRotationRate;
    SensorVector motionRotationRate;
    SensorVector gravity;
    SensorVector userAcceleration;
    SensorQuaternion attitude;
};
MotionSensorState GetMotionSensorState();
std::vector<AccelerationEvent> GetAccelerationEvents();
SensorVector GetLastAcceleration();

// ---- Orientation compensation (content orientation 1-4) ----
SensorVector CompensateSensorVector(const SensorVector& v, int32_t orientation);
SensorQuaternion CompensateAttitude(const SensorQuaternion& q, int32_t orientation);
float CompensateHeading(float heading, int32_t orientation);

// ---- Game controllers into the engine's input manager ----
void ReportJoystickAxis(int32_t joystick, int32_t axis, float value);
void ReportKeyState(int32_t key, bool down);
int32_t KeyCodeFromName(const char* name);
constexpr int32_t kAggregatedJoystickButtons = 17;
// Button N of joystick j, also counted into the any-joystick button N.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
// A button element: the button, and its axis of the same number at 0 or 1.
void ReportControllerButton(int32_t joystick, int32_t button, float value);
// The player setting "accelerometerFrequency" (updates per second; 0 without settings).
int32_t GetAccelerometerFrequency();
