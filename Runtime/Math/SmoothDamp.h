#pragma once

#include <algorithm>

// A critically damped follow of target: the spring's exact step approximated by
// a cubic in omega × deltaTime, the change limited to maxSpeed × smoothTime, and a
// step that would pass the target ending exactly on it with no velocity left.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    const float maxChange = smoothTime * maxSpeed;
    float change = current - target;
    if (change > maxChange)
        change = maxChange;
    if (change < -maxChange)
        change = -maxChange;
    const float temp = (velocity + omega * change) * deltaTime;
    const float output = (current - change) + (change + temp) * k;
    if ((target - current > 0.0f) == (output > target))
    {
        velocity = (target - target) / deltaTime;
        return target;
    }
    velocity = (velocity - omega * temp) * k;
    return output;
}
