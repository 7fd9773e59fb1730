#pragma once

// Motion sensors, game controllers and location: this platform has none of
// them. The calls exist so that the input step and the hardware report ask as
// they would on a device, and get "not available".

void StartSensors();
void StopSensors();
// Every input step, before the touches: nothing to read.
void UpdateMotionSensors();
// At the end of every touch step: no controllers, so no joystick input.
void PollGameControllers();
bool IsGyroscopeAvailable();
bool IsHeadingAvailable();
bool IsAccelerometerAvailable();
