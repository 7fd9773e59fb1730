#include "Game/Tween/TweenerDefaults.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zurad
{
namespace TweenEaseCurves
{
// Single-precision constants, as every curve computes in floats.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kOvershoot = 1.70158f;
constexpr float kOvershootInOut = 2.5949094f;
constexpr float kWobblePeriod = 0.3f;
constexpr float kWobbleShift = 0.075f;

float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

float Linear(float start, float end, float t)
{
    return start + (end - start) * Clamp01(t);
}

float Spring(float start, float end, float t)
{
    float c = Clamp01(t);
    float s = (std::sin(c * kPi * (0.2f + 2.5f * c * c * c)) * std::pow(1.0f - c, 2.2f) + c) * (1.0f + 1.2f * (1.0f - c));
    return start + (end - start) * s;
}

float Pow2In(float start, float end, float t)
{
    return start + (end - start) * t * t;
}
float Pow2Out(float start, float end, float t)
{
    return start - (end - start) * t * (t - 2.0f);
}
float Pow2InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u;
    u -= 1.0f;
    return start - d / 2.0f * (u * (u - 2.0f) - 1.0f);
}

float Pow3In(float start, float end, float t)
{
    return start + (end - start) * t * t * t;
}
float Pow3Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * (u * u * u + 1.0f);
}
float Pow3InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u;
    u -= 2.0f;
    return start + d / 2.0f * (u * u * u + 2.0f);
}

float Pow4In(float start, float end, float t)
{
    return start + (end - start) * t * t * t * t;
}
float Pow4Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start - (end - start) * (u * u * u * u - 1.0f);
}
float Pow4InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u * u;
    u -= 2.0f;
    return start - d / 2.0f * (u * u * u * u - 2.0f);
}

float Pow5In(float start, float end, float t)
{
    return start + (end - start) * t * t * t * t * t;
}
float Pow5Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * (u * u * u * u * u + 1.0f);
}
float Pow5InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u * u * u;
    u -= 2.0f;
    return start + d / 2.0f * (u * u * u * u * u + 2.0f);
}

float SineIn(float start, float end, float t)
{
    float d = end - start;
    return start + d - d * std::cos(t * kHalfPi);
}
float SineOut(float start, float end, float t)
{
    return start + (end - start) * std::sin(t * kHalfPi);
}
float SineInOut(float start, float end, float t)
{
    return start - (end - start) / 2.0f * (std::cos(kPi * t) - 1.0f);
}

float ExpIn(float start, float end, float t)
{
    return start + (end - start) * std::exp2(10.0f * (t - 1.0f));
}
float ExpOut(float start, float end, float t)
{
    return start + (end - start) * (1.0f - std::exp2(-10.0f * t));
}
float ExpInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * std::exp2(10.0f * (u - 1.0f));
    return start + d / 2.0f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
}

float CircleIn(float start, float end, float t)
{
    return start - (end - start) * (std::sqrt(1.0f - t * t) - 1.0f);
}
float CircleOut(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * std::sqrt(1.0f - u * u);
}
float CircleInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start - d / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f);
    u -= 2.0f;
    return start + d / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f);
}

// The bounce shape: four parabolic hops of shrinking height.
float Bounce(float d, float t)
{
    if (t < 0.36363637f)
        return d * (7.5625f * t * t);
    if (t < 0.72727275f)
    {
        float u = t - 0.54545456f;
        return d * (7.5625f * u * u + 0.75f);
    }
    if (double(t) < 2.5 / 2.75)
    {
        float u = t - 0.8181818f;
        return d * (7.5625f * u * u + 0.9375f);
    }
    float u = t - 0.95454544f;
    return d * (7.5625f * u * u + 0.984375f);
}
float BounceIn(float start, float end, float t)
{
    float d = end - start;
    return start + d - Bounce(d, 1.0f - t);
}
float BounceOut(float start, float end, float t)
{
    return start + Bounce(end - start, t);
}
float BounceInOut(float start, float end, float t)
{
    float d = end - start;
    if (t < 0.5f)
        return start + (d - Bounce(d, 1.0f - 2.0f * t)) * 0.5f;
    return start + Bounce(d, 2.0f * t - 1.0f) * 0.5f + d * 0.5f;
}

float OvershootIn(float start, float end, float t)
{
    return start + (end - start) * t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
}
float OvershootOut(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * (u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f);
}
float OvershootInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * (u * u * ((kOvershootInOut + 1.0f) * u - kOvershootInOut));
    u -= 2.0f;
    return start + d / 2.0f * (u * u * ((kOvershootInOut + 1.0f) * u + kOvershootInOut) + 2.0f);
}

float WobbleIn(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return start + d;
    return start - d * std::exp2(10.0f * (t - 1.0f)) * std::sin((t - 1.0f - kWobbleShift) * kTwoPi / kWobblePeriod);
}
float WobbleOut(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return start + d;
    return start + d + d * std::exp2(-10.0f * t) * std::sin((t - kWobbleShift) * kTwoPi / kWobblePeriod);
}
float WobbleInOut(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (2.0f * t == 2.0f)
        return start + d;
    float u = 2.0f * t - 1.0f;
    float wave = std::sin((u - kWobbleShift) * kTwoPi / kWobblePeriod);
    if (2.0f * t < 1.0f)
        return start - 0.5f * d * std::exp2(10.0f * u) * wave;
    return start + d + 0.5f * d * std::exp2(-10.0f * u) * wave;
}

// In the order of TweenEase.
constexpr std::array<TweenEaseProc, kEaseCount> kCurves{
    Linear,    Spring,    Pow2In,      Pow2Out,     Pow2InOut,  Pow3In,      Pow3Out,      Pow3InOut,
    Pow4In,    Pow4Out,   Pow4InOut,   Pow5In,      Pow5Out,    Pow5InOut,   SineIn,       SineOut,
    SineInOut, ExpIn,     ExpOut,      ExpInOut,    CircleIn,   CircleOut,   CircleInOut,  BounceIn,
    BounceOut, BounceInOut, OvershootIn, OvershootOut, OvershootInOut, WobbleIn, WobbleOut, WobbleInOut,
};

constexpr std::array<System::EnumMember, kEaseCount> kNames{{
    {u"Linear", 0},       {u"Spring", 1},       {u"Pow2In", 2},         {u"Pow2Out", 3},
    {u"Pow2InOut", 4},    {u"Pow3In", 5},       {u"Pow3Out", 6},        {u"Pow3InOut", 7},
    {u"Pow4In", 8},       {u"Pow4Out", 9},      {u"Pow4InOut", 10},     {u"Pow5In", 11},
    {u"Pow5Out", 12},     {u"Pow5InOut", 13},   {u"SineIn", 14},        {u"SineOut", 15},
    {u"SineInOut", 16},   {u"ExpIn", 17},       {u"ExpOut", 18},        {u"ExpInOut", 19},
    {u"CircleIn", 20},    {u"CircleOut", 21},   {u"CircleInOut", 22},   {u"BounceIn", 23},
    {u"BounceOut", 24},   {u"BounceInOut", 25}, {u"OvershootIn", 26},   {u"OvershootOut", 27},
    {u"OvershootInOut", 28}, {u"WobbleIn", 29}, {u"WobbleOut", 30},     {u"WobbleInOut", 31},
}};
} // namespace TweenEaseCurves

TweenEaseProc EaseByNumber(int32_t easeId)
{
    return uint32_t(easeId) < uint32_t(kEaseCount) ? TweenEaseCurves::kCurves[size_t(easeId)] : nullptr;
}

float JoltCurve(float amplitude, float t)
{
    if (t == 0.0f || t == 1.0f)
        return 0.0f;
    return amplitude * std::exp2(-10.0f * t) * std::sin(t * TweenEaseCurves::kTwoPi / TweenEaseCurves::kWobblePeriod);
}

std::span<const System::EnumMember> EnumMembers(TweenEase)
{
    return TweenEaseCurves::kNames;
}

void Describe(ri2var::ClassBuilder<TweenEase>& c)
{
    c.Name("Zurad", "TweenEase");
}

std::span<const System::EnumMember> EnumMembers(TweenRepeat)
{
    static constexpr System::EnumMember kMembers[] = {{u"None", 0}, {u"Restart", 1}, {u"BackAndForth", 2}};
    return kMembers;
}

void Describe(ri2var::ClassBuilder<TweenRepeat>& c)
{
    c.Name("Zurad", "TweenRepeat");
}

std::span<const System::EnumMember> EnumMembers(TweenColorSlot)
{
    static constexpr System::EnumMember kMembers[] = {
        {u"_Color", 0}, {u"_TintColor", 1}, {u"_SpecColor", 2}, {u"_EmissionColor", 3}};
    return kMembers;
}

void Describe(ri2var::ClassBuilder<TweenColorSlot>& c)
{
    c.Name("Zurad", "TweenColorSlot");
}
} // namespace Zurad
