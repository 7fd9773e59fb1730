#pragma once

#include <cmath>

// The fixed polynomial approximations the animation runtime evaluates its
// trigonometry with; they fix the numbers poses and motions come out with.
namespace vuzezuz
{
constexpr float kPi = 3.14159265f;
constexpr float kHalfAngleLimit = 1.5707954f; // just below pi/2: tangents stay finite
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kDegreesToRadians = 0.017453292f;

// Into [-pi, pi], keeping the sign: 3 pi / 2 becomes -pi / 2, pi becomes -pi.
inline float WrapAngleToPi(float a)
{
    const float shifted = std::fabs(a) + kPi;
    const float wrapped = shifted - std::trunc(shifted / (2.0f * kPi)) * (2.0f * kPi) - kPi;
    return std::copysign(1.0f, a) * wrapped;
}

// The nearest integer, by adding and removing 2^23 with x's sign.
inline float RoundToNearestInteger(float x)
{
    const float big = std::copysign(8388608.0f, x);
    return (x + big) - big;
}

// sin(2 pi v) for v in [-0.25, 0.25].
inline float SinTurnPolynomial(float v)
{
    const float v2 = v * v;
    return v * (6.2831855f + v2 * (-41.283184f + 76.03546f * v2));
}

// Sine and cosine of an angle in radians through the polynomial.
inline void FastSinCos(float angle, float& sine, float& cosine)
{
    const float turns = angle * kInverseTwoPi;
    cosine = SinTurnPolynomial(0.25f - std::fabs(turns - RoundToNearestInteger(turns)));
    const float shifted = turns - 0.25f;
    sine = SinTurnPolynomial(0.25f - std::fabs(shifted - RoundToNearestInteger(shifted)));
}

// asin(v), |v| taken at most 1.
inline float FastAsin(float v)
{
    const float k = std::fmin(std::fabs(v), 1.0f);
    const float value = 1.57046f - std::sqrt(1.0f - k) * (1.57046f - 0.202755f * k + 0.0472596f * k * k);
    return std::copysign(value, v);
}

// atan2(y, x) from atan(r) ~ r (0.97056276 - 0.18951416 r^2) on min/max with the
// quadrant corrections; 0 at the origin.
inline float FastAtan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float largest = std::fmax(ax, ay);
    if (!(largest > 0.0f))
        return 0.0f;
    const float r = std::fmin(ax, ay) / largest;
    float angle = r * (0.97056276f - 0.18951416f * r * r);
    if (ay > ax)
        angle = 0.5f * kPi - angle;
    if (x < 0.0f)
        angle = kPi - angle;
    return y < 0.0f ? -angle : angle;
}
} // namespace vuzezuz
