#include "Runtime/iPhone/Sensors.h"

void StartSensors() {}

void StopSensors() {}

void UpdateMotionSensors() {}

void PollGameControllers() {}

bool IsGyroAvailable()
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
