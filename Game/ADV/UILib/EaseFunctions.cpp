/*
 * Computes easing curves: each takes the elapsed time t, the start value b, the total change c and
 * the duration d, and returns the eased value at t. The curves are plain local functions; the
 * ZURAD_EASE macro wraps each in a public method that handles durations of 0 or less through
 * Guarded. Callers pick a curve by name, by index through Evaluate, or as a delegate from
 * get_Table. The index order is shared by kCurves and the delegate table, so both must change
 * together. Apart from the lazily built table there is no state.
 */
#include "Game/ADV/UILib/EaseFunctions.h"

#include <cmath>

using namespace ri2var;

namespace Zurad
{
namespace
{
// Overshoot strength of the Back curves. With this value InBack dips to about b - 0.1c, near 42%
// of the duration, before it rises.
constexpr float kS1 = 1.70158f;
// InOutBack covers only c / 2 in each half, so it needs a larger strength to overshoot by the same
// tenth of the full change; kS1 would give about half of that.
constexpr float kS2 = 1.70158f * 1.525f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Shared by the exponential and elastic curves, whose strength changes by a factor of 2^10 = 1024
// over a run of length 1.
float Pow2(float x)
{
    return std::exp2(x);
}

// An out-in curve: the out curve over the first half, the in curve over the second.
template <float (*Out)(float, float, float, float), float (*In)(float, float, float, float)>
float OutIn(float t, float b, float c, float d)
{
    // Doubling t lets each half run its curve over the full d while covering half the change. With
    // quadratic curves, b = 0, c = 10 and d = 2, t = 0.5 gives 3.75, t = 1 gives 5 and t = 1.5
    // gives 6.25. The second half starts at b + c / 2, where the first one arrives.
    if (t < d / 2.0f)
        return Out(t * 2.0f, b, c / 2.0f, d);
    return In(t * 2.0f - d, b + c / 2.0f, c / 2.0f, d);
}

// Every curve below runs with a positive duration (the table's entry points check it).
float InQuad(float t, float b, float c, float d)
{
    const float u = t / d;
    return c * u * u + b;
}
// The parabola has its peak at u = 2 - 1 = 1, so the motion comes to rest at the end; halfway
// through it has already covered 0.75c.
float OutQuad(float t, float b, float c, float d)
{
    const float u = t / d;
    return -c * u * (u - 2.0f) + b;
}
float InOutQuad(float t, float b, float c, float d)
{
    // u runs from 0 to 2, with the change of formula at 1. A quarter of the way in, u = 0.5 gives
    // 0.125c; at three quarters, u = 1.5 gives 0.875c, its mirror image.
    float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * u * u + b;
    return -c / 2.0f * ((u - 1.0f) * (u - 3.0f) - 1.0f) + b;
}
float InPower(float t, float b, float c, float d, int n)
{
    return c * std::pow(t / d, float(n)) + b;
}
// The base t / d - 1 runs from -1 to 0, so the sign of its power depends on n. An odd n gives -1
// to 0 and needs v + 1; an even n gives 1 to 0 and needs the negated v - 1. Halfway, n = 3 yields
// 0.875c and n = 4 yields 0.9375c.
float OutPower(float t, float b, float c, float d, int n)
{
    const float v = std::pow(t / d - 1.0f, float(n));
    return n % 2 == 1 ? c * (v + 1.0f) + b : -c * (v - 1.0f) + b;
}
// Has the same odd and even split as OutPower, applied to the second half only. Both forms give c
// / 2 at u = 1 and c at u = 2. At three quarters of the duration, n = 3 yields 0.9375c.
float InOutPower(float t, float b, float c, float d, int n)
{
    const float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * std::pow(u, float(n)) + b;
    const float v = std::pow(u - 2.0f, float(n));
    return n % 2 == 1 ? c / 2.0f * (v + 2.0f) + b : -c / 2.0f * (v - 2.0f) + b;
}
// These three wrappers fix the exponent at compile time, because Guarded and OutIn accept only
// functions of exactly four floats as template arguments.
template <int N> float InP(float t, float b, float c, float d)
{
    return InPower(t, b, c, d, N);
}
template <int N> float OutP(float t, float b, float c, float d)
{
    return OutPower(t, b, c, d, N);
}
template <int N> float InOutP(float t, float b, float c, float d)
{
    return InOutPower(t, b, c, d, N);
}
// Uses a quarter of a cosine wave, so the start is flat: halfway through, only about 0.293c is
// covered. OutSine takes the matching quarter of the sine and has covered about 0.707c by then.
float InSine(float t, float b, float c, float d)
{
    return -c * std::cos(t / d * kHalfPi) + c + b;
}
float OutSine(float t, float b, float c, float d)
{
    return c * std::sin(t / d * kHalfPi) + b;
}
// Half a cosine wave, from 1 down to -1, is flat at both ends and needs no separate halves.
float InOutSine(float t, float b, float c, float d)
{
    return -c / 2.0f * (std::cos(kPi * t / d) - 1.0f) + b;
}
float InExpo(float t, float b, float c, float d)
{
    // The formula only comes close to b here: 2^-10 is about 0.00098, from which 0.001 is
    // subtracted. The exact start is therefore returned directly.
    if (t == 0.0f)
        return b;
    return c * Pow2(10.0f * (t / d - 1.0f)) + b - c * 0.001f;
}
float OutExpo(float t, float b, float c, float d)
{
    // The factor 1.001 makes up for the 2^-10 that is still missing at the end, but overshoots
    // slightly, so the exact end is returned directly.
    if (t == d)
        return b + c;
    return c * 1.001f * (1.0f - Pow2(-10.0f * t / d)) + b;
}
// Both ends are returned exactly, since the scaled exponentials only approach them. In between,
// the first half grows towards the middle and the second half decays from it.
float InOutExpo(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    if (t == d)
        return b + c;
    const float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * Pow2(10.0f * (u - 1.0f)) + b - c * 0.0005f;
    return c / 2.0f * 1.0005f * (2.0f - Pow2(-10.0f * (u - 1.0f))) + b;
}
// Follows a quarter circle: at u = 0.6 the root is 0.8 and the result 0.2c. In the three circular
// curves t must stay within 0 and d, as the root of a negative number beyond that gives NaN.
float InCirc(float t, float b, float c, float d)
{
    const float u = t / d;
    return -c * (std::sqrt(1.0f - u * u) - 1.0f) + b;
}
float OutCirc(float t, float b, float c, float d)
{
    const float u = t / d - 1.0f;
    return c * std::sqrt(1.0f - u * u) + b;
}
float InOutCirc(float t, float b, float c, float d)
{
    const float u = t / (d / 2.0f);
    if (u < 1.0f)
        return -c / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f) + b;
    const float v = u - 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - v * v) + 1.0f) + b;
}
float InElastic(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    const float u = t / d;
    if (u == 1.0f)
        return b + c;
    const float p = d * 0.3f;
    // Shifting by a quarter period puts the sine at -1 when u reaches 1, so the swing, which grows
    // by 2^10 over the run, arrives at b + c.
    const float s = p / 4.0f;
    return b - c * Pow2(10.0f * (u - 1.0f)) * std::sin(((u - 1.0f) * d - s) * kTwoPi / p);
}
// Starts with the full swing and lets it die out around the end value. At t = 0.15d the sine is 1
// and the factor 2^-1.5, so the value peaks near 1.354c. About 0.0005c of swing would be left at u
// = 1, which is why the end is returned exactly.
float OutElastic(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    const float u = t / d;
    if (u == 1.0f)
        return b + c;
    const float p = d * 0.3f;
    const float s = p / 4.0f;
    return c * Pow2(-10.0f * u) * std::sin((u * d - s) * kTwoPi / p) + c + b;
}
float InOutElastic(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    const float u = t / (d / 2.0f);
    if (u == 2.0f)
        return b + c;
    // v * d covers twice the duration, from -d to d, so this period amounts to 0.225d of real
    // time. At v = 0 both halves give b + c / 2.
    const float p = d * 0.45f;
    const float s = p / 4.0f;
    const float v = u - 1.0f;
    if (u < 1.0f)
        return b - 0.5f * c * Pow2(10.0f * v) * std::sin((v * d - s) * kTwoPi / p);
    return c * Pow2(-10.0f * v) * std::sin((v * d - s) * kTwoPi / p) * 0.5f + c + b;
}
float InBack(float t, float b, float c, float d)
{
    const float u = t / d;
    return c * u * u * ((kS1 + 1.0f) * u - kS1) + b;
}
// Mirrors InBack: it passes the target by about 0.1c near 58% of the duration and then settles
// back.
float OutBack(float t, float b, float c, float d)
{
    const float u = t / d - 1.0f;
    return c * (u * u * ((kS1 + 1.0f) * u + kS1) + 1.0f) + b;
}
float InOutBack(float t, float b, float c, float d)
{
    const float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * (u * u * ((kS2 + 1.0f) * u - kS2)) + b;
    const float v = u - 2.0f;
    return c / 2.0f * (v * v * ((kS2 + 1.0f) * v + kS2) + 2.0f) + b;
}
// Four parabolas of equal steepness, each shifted to its own low point. They meet at the full
// value c, the moments of impact, and the rebounds fall back to 0.75c, 0.9375c and 0.984375c, so
// each is a quarter as deep as the one before.
float OutBounce(float t, float b, float c, float d)
{
    float u = t / d;
    if (u < 0.36363637f)
        return c * (7.5625f * u * u) + b;
    if (u < 0.72727275f)
    {
        u -= 0.54545456f;
        return c * (7.5625f * u * u + 0.75f) + b;
    }
    if (u < 0.90909094f)
    {
        u -= 0.8181818f;
        return c * (7.5625f * u * u + 0.9375f) + b;
    }
    u -= 0.95454544f;
    return c * (7.5625f * u * u + 0.984375f) + b;
}
// Plays OutBounce backwards and upside down. The inner call uses a start of 0 so that b is added
// just once; halfway through, c - 0.765625c leaves 0.234375c.
float InBounce(float t, float b, float c, float d)
{
    return c - OutBounce(d - t, 0.0f, c, d) + b;
}
// Each half runs a whole bounce from 0 and is then scaled by 0.5. Passing b to the inner calls
// would halve it as well, so it is added afterwards.
float InOutBounce(float t, float b, float c, float d)
{
    if (t < d / 2.0f)
        return InBounce(t * 2.0f, 0.0f, c, d) * 0.5f + b;
    return OutBounce(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}
float LinearCurve(float t, float b, float c, float d)
{
    return c * t / d + b;
}

// A curve of the table: a duration of 0 or less gives the end at once (the
// curves would divide by it).
template <float (*F)(float, float, float, float)> float Guarded(float t, float b, float c, float d)
{
    // Testing for d > 0 also sends a NaN duration to the end value, because that comparison is
    // false.
    return d > 0.0f ? F(t, b, c, d) : b + c;
}
} // namespace

// Defines one public method per use. OutIn arguments stand in an extra pair of parentheses, since
// the preprocessor would otherwise split them at their comma.
#define ZURAD_EASE(name, curve)                                                                                        \
    float EaseFunctions::name(float t, float b, float c, float d)                                                      \
    {                                                                                                                  \
        return Guarded<curve>(t, b, c, d);                                                                             \
    }
ZURAD_EASE(Linear, LinearCurve)
ZURAD_EASE(EaseInQuad, InQuad)
ZURAD_EASE(EaseOutQuad, OutQuad)
ZURAD_EASE(EaseInOutQuad, InOutQuad)
ZURAD_EASE(EaseOutInQuad, (OutIn<OutQuad, InQuad>))
ZURAD_EASE(EaseInCubic, InP<3>)
ZURAD_EASE(EaseOutCubic, OutP<3>)
ZURAD_EASE(EaseInOutCubic, InOutP<3>)
ZURAD_EASE(EaseOutInCubic, (OutIn<OutP<3>, InP<3>>))
ZURAD_EASE(EaseInQuart, InP<4>)
ZURAD_EASE(EaseOutQuart, OutP<4>)
ZURAD_EASE(EaseInOutQuart, InOutP<4>)
ZURAD_EASE(EaseOutInQuart, (OutIn<OutP<4>, InP<4>>))
ZURAD_EASE(EaseInQuint, InP<5>)
ZURAD_EASE(EaseOutQuint, OutP<5>)
ZURAD_EASE(EaseInOutQuint, InOutP<5>)
ZURAD_EASE(EaseOutInQuint, (OutIn<OutP<5>, InP<5>>))
ZURAD_EASE(EaseInSine, InSine)
ZURAD_EASE(EaseOutSine, OutSine)
ZURAD_EASE(EaseInOutSine, InOutSine)
ZURAD_EASE(EaseOutInSine, (OutIn<OutSine, InSine>))
ZURAD_EASE(EaseInExpo, InExpo)
ZURAD_EASE(EaseOutExpo, OutExpo)
ZURAD_EASE(EaseInOutExpo, InOutExpo)
ZURAD_EASE(EaseOutInExpo, (OutIn<OutExpo, InExpo>))
ZURAD_EASE(EaseInCirc, InCirc)
ZURAD_EASE(EaseOutCirc, OutCirc)
ZURAD_EASE(EaseInOutCirc, InOutCirc)
ZURAD_EASE(EaseOutInCirc, (OutIn<OutCirc, InCirc>))
ZURAD_EASE(EaseInElastic, InElastic)
ZURAD_EASE(EaseOutElastic, OutElastic)
ZURAD_EASE(EaseInOutElastic, InOutElastic)
ZURAD_EASE(EaseOutInElastic, (OutIn<OutElastic, InElastic>))
ZURAD_EASE(EaseInBack, InBack)
ZURAD_EASE(EaseOutBack, OutBack)
ZURAD_EASE(EaseInOutBack, InOutBack)
ZURAD_EASE(EaseOutInBack, (OutIn<OutBack, InBack>))
ZURAD_EASE(EaseInBounce, InBounce)
ZURAD_EASE(EaseOutBounce, OutBounce)
ZURAD_EASE(EaseInOutBounce, InOutBounce)
ZURAD_EASE(EaseOutInBounce, (OutIn<OutBounce, InBounce>))
#undef ZURAD_EASE

const EaseFunctions::Curve EaseFunctions::kCurves[kCount] = {
    &Linear,         &EaseInQuad,      &EaseOutQuad,       &EaseInOutQuad,     &EaseOutInQuad,    &EaseInCubic,
    &EaseOutCubic,   &EaseInOutCubic,  &EaseOutInCubic,    &EaseInQuart,       &EaseOutQuart,     &EaseInOutQuart,
    &EaseOutInQuart, &EaseInQuint,     &EaseOutQuint,      &EaseInOutQuint,    &EaseOutInQuint,   &EaseInSine,
    &EaseOutSine,    &EaseInOutSine,   &EaseOutInSine,     &EaseInExpo,        &EaseOutExpo,      &EaseInOutExpo,
    &EaseOutInExpo,  &EaseInCirc,      &EaseOutCirc,       &EaseInOutCirc,     &EaseOutInCirc,    &EaseInElastic,
    &EaseOutElastic, &EaseInOutElastic, &EaseOutInElastic, &EaseInBack,        &EaseOutBack,      &EaseInOutBack,
    &EaseOutInBack,  &EaseInBounce,    &EaseOutBounce,     &EaseInOutBounce,   &EaseOutInBounce,
};

// Builds the delegates on the first call and returns the same array afterwards, so a caller that
// replaces an entry changes it for everyone. After Linear at 0, each family takes four places in
// the order In, Out, InOut, OutIn: EaseOutElastic, for example, is 30 here and in kCurves.
ri2var::Array<EaseFunction*>* EaseFunctions::get_Table()
{
    if (s_Table != nullptr)
        return s_Table;
    // Stored in the static before it is filled, so the array is already reachable for the
    // collector while the delegates are being allocated.
    s_Table = NewArray<EaseFunction*>(kCount);
    EaseFunction** entries = s_Table->Data();
    entries[0] = MakeDelegate<EaseFunction, &EaseFunctions::Linear>();
    entries[1] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInQuad>();
    entries[2] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutQuad>();
    entries[3] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutQuad>();
    entries[4] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInQuad>();
    entries[5] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInCubic>();
    entries[6] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutCubic>();
    entries[7] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutCubic>();
    entries[8] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInCubic>();
    entries[9] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInQuart>();
    entries[10] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutQuart>();
    entries[11] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutQuart>();
    entries[12] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInQuart>();
    entries[13] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInQuint>();
    entries[14] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutQuint>();
    entries[15] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutQuint>();
    entries[16] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInQuint>();
    entries[17] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInSine>();
    entries[18] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutSine>();
    entries[19] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutSine>();
    entries[20] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInSine>();
    entries[21] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInExpo>();
    entries[22] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutExpo>();
    entries[23] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutExpo>();
    entries[24] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInExpo>();
    entries[25] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInCirc>();
    entries[26] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutCirc>();
    entries[27] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutCirc>();
    entries[28] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInCirc>();
    entries[29] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInElastic>();
    entries[30] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutElastic>();
    entries[31] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutElastic>();
    entries[32] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInElastic>();
    entries[33] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInBack>();
    entries[34] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutBack>();
    entries[35] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutBack>();
    entries[36] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInBack>();
    entries[37] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInBounce>();
    entries[38] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutBounce>();
    entries[39] = MakeDelegate<EaseFunction, &EaseFunctions::EaseInOutBounce>();
    entries[40] = MakeDelegate<EaseFunction, &EaseFunctions::EaseOutInBounce>();
    return s_Table;
}

// Calls the native table directly, without building the delegates. An index below 0 or from kCount
// upwards falls back to Linear instead of reading outside the table.
float EaseFunctions::Evaluate(int32_t index, float t, float b, float c, float d)
{
    return (index >= 0 && index < kCount ? kCurves[index] : &Linear)(t, b, c, d);
}

// Registers the delegate type itself; managed code calls a curve taken from the table through
// Invoke.
void EaseFunction::Describe(ClassBuilder<EaseFunction>& c)
{
    c.Name("Zurad", "EaseFunction").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&EaseFunction::Invoke>("Invoke");
}

// Only the guarded public methods are registered, so managed callers cannot reach the bare curves
// that divide by d.
void EaseFunctions::Describe(ClassBuilder<EaseFunctions>& c)
{
    using Self = EaseFunctions;
    c.Name("Zurad", "EaseFunctions")
        .RI2VAR_STATIC_FIELD(s_Table, kFieldPrivate)
        .RI2VAR_METHOD(get_Table)
        .RI2VAR_METHOD(Evaluate)
        .RI2VAR_METHOD(Linear)
        .RI2VAR_METHOD(EaseInQuad)
        .RI2VAR_METHOD(EaseOutQuad)
        .RI2VAR_METHOD(EaseInOutQuad)
        .RI2VAR_METHOD(EaseOutInQuad)
        .RI2VAR_METHOD(EaseInCubic)
        .RI2VAR_METHOD(EaseOutCubic)
        .RI2VAR_METHOD(EaseInOutCubic)
        .RI2VAR_METHOD(EaseOutInCubic)
        .RI2VAR_METHOD(EaseInQuart)
        .RI2VAR_METHOD(EaseOutQuart)
        .RI2VAR_METHOD(EaseInOutQuart)
        .RI2VAR_METHOD(EaseOutInQuart)
        .RI2VAR_METHOD(EaseInQuint)
        .RI2VAR_METHOD(EaseOutQuint)
        .RI2VAR_METHOD(EaseInOutQuint)
        .RI2VAR_METHOD(EaseOutInQuint)
        .RI2VAR_METHOD(EaseInSine)
        .RI2VAR_METHOD(EaseOutSine)
        .RI2VAR_METHOD(EaseInOutSine)
        .RI2VAR_METHOD(EaseOutInSine)
        .RI2VAR_METHOD(EaseInExpo)
        .RI2VAR_METHOD(EaseOutExpo)
        .RI2VAR_METHOD(EaseInOutExpo)
        .RI2VAR_METHOD(EaseOutInExpo)
        .RI2VAR_METHOD(EaseInCirc)
        .RI2VAR_METHOD(EaseOutCirc)
        .RI2VAR_METHOD(EaseInOutCirc)
        .RI2VAR_METHOD(EaseOutInCirc)
        .RI2VAR_METHOD(EaseInElastic)
        .RI2VAR_METHOD(EaseOutElastic)
        .RI2VAR_METHOD(EaseInOutElastic)
        .RI2VAR_METHOD(EaseOutInElastic)
        .RI2VAR_METHOD(EaseInBack)
        .RI2VAR_METHOD(EaseOutBack)
        .RI2VAR_METHOD(EaseInOutBack)
        .RI2VAR_METHOD(EaseOutInBack)
        .RI2VAR_METHOD(EaseInBounce)
        .RI2VAR_METHOD(EaseOutBounce)
        .RI2VAR_METHOD(EaseInOutBounce)
        .RI2VAR_METHOD(EaseOutInBounce);
}
} // namespace Zurad
