#pragma once

// RovedEngine.Mathf: the float functions scripts use for every interpolation,
// easing and layout step. Results must match bit for bit across runs and devices,
// so each formula keeps its written order in single precision (the build forbids
// fused multiply-add) and the steps that are double precision stay double.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Math/FloatLimits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace RovedEngine
{
// The class library's hash and equality of System.Single, which every value type
// here builds on: the bit pattern as int32; NaN equals NaN and +0 equals -0.
inline int32_t SingleHash(float value)
{
    return std::bit_cast<int32_t>(value);
}
inline bool SingleEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

namespace MathfCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Mathf::NextPowerOfTwo(System.Int32)", int32_t(int32_t)>
    NextPowerOfTwo;
}

struct Mathf : System::Object
{
    // Taken from the float limits once, when the class is set up: the smallest normal
    // float where the device flushes denormals to zero, else the smallest denormal.
    static inline float Epsilon = FloatLimits::Epsilon();

    static float Sin(float f) { return float(std::sin(double(f))); }
    static float Cos(float f) { return float(std::cos(double(f))); }
    static float Asin(float f) { return float(std::asin(double(f))); }
    static float Acos(float f) { return float(std::acos(double(f))); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t MinIntArray(ri2var::Array<int32_t>* values);
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
    static int32_t MaxIntArray(ri2var::Array<int32_t>* values);
    static float Pow(float f, float p) { return float(std::pow(double(f), double(p))); }
    static float Log(float f, float p);
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static float Round(float f) { return float(RoundToEven(double(f))); }
    static int32_t CeilToInt(float f) { return SaturatingInt(std::ceil(double(f))); }
    static int32_t FloorToInt(float f) { return SaturatingInt(std::floor(double(f))); }
    static int32_t RoundToInt(float f) { return SaturatingInt(RoundToEven(double(f))); }
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        return value > max ? max : value;
    }
    static int32_t ClampInt(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        return value > max ? max : value;
    }
    static float Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        return value > 1.0f ? 1.0f : value;
    }
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static bool Approximately(float a, float b)
    {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // With no speed limit and the frame's delta time.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                 float deltaTime)
    {
        return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime);
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
    static float PingPong(float t, float length)
    {
        const float u = Repeat(t, length + length);
        return length - Abs(u - length);
    }
    static float InverseLerp(float a, float b, float value)
    {
        if (a == b)
            return 0.0f;
        return Clamp01((value - a) / (b - a));
    }
    static float DeltaAngle(float current, float target)
    {
        const float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    static int32_t NextPowerOfTwo(int32_t value) { return MathfCalls::NextPowerOfTwo(value); }

    // Ties to even on the double value: modf's fraction tells a tie exactly.
    static double RoundToEven(double x);
    // Toward zero, clamped to the int32 range; NaN gives 0.
    static int32_t SaturatingInt(double x);

    static void Describe(ri2var::ClassBuilder<Mathf>& c);
};

// SmoothDamp's body, inline so per-frame followers pay no call.
inline float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime)
{
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float maxChange = smoothTime * maxSpeed;
    if (change > maxChange)
        change = maxChange;
    if (change < -maxChange)
        change = -maxChange;
    const float clampedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    float output = clampedTarget + (change + temp) * k;
    // Passing the original target ends the follow exactly on it.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = (target - target) / deltaTime;
    }
    else
        velocity = (velocity - omega * temp) * k;
    return output;
}
} // namespace RovedEngine
