#include "Runtime/iPhone/Sensors.h"

void StartSensors() {}

void StopSensors() {}

void UpdateMotionSensors() {}

void PollGameControllers() {}

bool IsGyroscopeAvailable()
{
    return false;
}

bool IsHeadingAvailable()
{
    return false;
}

bool IsAccelerometerAvailable()
{
    return false;
}
