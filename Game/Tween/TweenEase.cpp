/*
 * Computes eased values between a start and an end for a progress t, normally 0 to 1, and gives
 * the runtime the names of the tween enumerations. EaseByNumber turns a stored number into one of
 * the curve functions through a table, so table order, names and enum values have to agree. Linear
 * and Spring clamp t; the other curves take it as it comes and run on outside the range. JoltCurve
 * stands apart: it returns a swing around zero instead of a value between two ends.
 */
#include "Game/Tween/Tweener.h"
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
// With this factor the overshoot curves pass their ends by about 10 percent of the distance.
constexpr float kOvershoot = 1.70158f;
// The factor above times 1.525, used by the curve that overshoots at both ends.
constexpr float kOvershootInOut = 2.5949094f;
constexpr float kWobblePeriod = 0.3f;
// A quarter of the period. It puts the sine at -1 where the wave is strongest, which cancels the
// full distance there and makes the curve meet its end.
constexpr float kWobbleShift = 0.075f;

float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

// The bounce shape: four parabolic hops of shrinking height.
float Bounce(float d, float t)
{
    // The factor 7.5625 is 2.75 squared, so the first hop reaches exactly d at t = 1 / 2.75. Each
    // later hop starts and ends at d and dips to 0.75, 0.9375 and 0.984375 of it, so the pieces
    // join without a jump.
    if (t < 0.36363637f)
        return d * (7.5625f * t * t);
    if (t < 0.72727275f)
    {
        float u = t - 0.54545456f;
        return d * (7.5625f * u * u + 0.75f);
    }
    // Compared in double against the unrounded quotient, unlike the two float bounds above. Both
    // neighbouring pieces give d here, so the choice at the border barely shows.
    if (double(t) < 2.5 / 2.75)
    {
        float u = t - 0.8181818f;
        return d * (7.5625f * u * u + 0.9375f);
    }
    float u = t - 0.95454544f;
    return d * (7.5625f * u * u + 0.984375f);
}
} // namespace TweenEaseCurves

// ---- The curves ----

float Tweener::EaseLinear(float start, float end, float t)
{
    return start + (end - start) * TweenEaseCurves::Clamp01(t);
}

// Swings past the end and settles on it: at t = 0.5 the factor s is already about 1.05. The clamp
// matters, as t above 1 would give pow a negative base with a fractional exponent, which is NaN.
float Tweener::EaseSpring(float start, float end, float t)
{
    float c = TweenEaseCurves::Clamp01(t);
    float s = (std::sin(c * TweenEaseCurves::kPi * (0.2f + 2.5f * c * c * c)) * std::pow(1.0f - c, 2.2f) + c) *
              (1.0f + 1.2f * (1.0f - c));
    return start + (end - start) * s;
}

float Tweener::EasePow2In(float start, float end, float t)
{
    return start + (end - start) * t * t;
}
// The product t * (t - 2) is negative between 0 and 1, hence the minus: t = 0.5 gives 0.75 of the
// way.
float Tweener::EasePow2Out(float start, float end, float t)
{
    return start - (end - start) * t * (t - 2.0f);
}
// The InOut curves double t and give each half of the distance to one branch. At t = 0.75, u is
// 1.5, then 0.5 after the shift, and the result is 0.875 of the way.
float Tweener::EasePow2InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u;
    u -= 1.0f;
    return start - d / 2.0f * (u * (u - 2.0f) - 1.0f);
}

float Tweener::EasePow3In(float start, float end, float t)
{
    return start + (end - start) * t * t * t;
}
// Shifting t to -1..0 makes the cubic flatten at the end: t = 0.5 gives 1 - 0.125 = 0.875.
float Tweener::EasePow3Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * (u * u * u + 1.0f);
}
float Tweener::EasePow3InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u;
    // Shifted by 2, so the second half runs u from -1 to 0 and ends flat at the full distance.
    u -= 2.0f;
    return start + d / 2.0f * (u * u * u + 2.0f);
}

float Tweener::EasePow4In(float start, float end, float t)
{
    return start + (end - start) * t * t * t * t;
}
// An even power loses the sign of u, so the term is subtracted here where the cubic and quintic
// add it. At t = 0.5 this gives 1 - 0.0625 = 0.9375.
float Tweener::EasePow4Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start - (end - start) * (u * u * u * u - 1.0f);
}
float Tweener::EasePow4InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u * u;
    u -= 2.0f;
    return start - d / 2.0f * (u * u * u * u - 2.0f);
}

float Tweener::EasePow5In(float start, float end, float t)
{
    return start + (end - start) * t * t * t * t * t;
}
// The odd power keeps u's sign, so the cubic's form serves again: t = 0.5 gives 0.96875.
float Tweener::EasePow5Out(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * (u * u * u * u * u + 1.0f);
}
float Tweener::EasePow5InOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * u * u * u * u * u;
    u -= 2.0f;
    return start + d / 2.0f * (u * u * u * u * u + 2.0f);
}

// A quarter cosine wave: the cosine is 1 at t = 0, where the two d terms cancel, and falls to 0 at
// t = 1.
float Tweener::EaseSineIn(float start, float end, float t)
{
    float d = end - start;
    return start + d - d * std::cos(t * TweenEaseCurves::kHalfPi);
}
float Tweener::EaseSineOut(float start, float end, float t)
{
    return start + (end - start) * std::sin(t * TweenEaseCurves::kHalfPi);
}
float Tweener::EaseSineInOut(float start, float end, float t)
{
    return start - (end - start) / 2.0f * (std::cos(TweenEaseCurves::kPi * t) - 1.0f);
}

// The exponential never reaches zero, so t = 0 gives start plus 1/1024 of the distance, not start
// itself. From 0 to 1024 the first value is 1.
float Tweener::EaseExpIn(float start, float end, float t)
{
    return start + (end - start) * std::exp2(10.0f * (t - 1.0f));
}
// The mirror case: t = 1 stops 1/1024 of the distance short of the end.
float Tweener::EaseExpOut(float start, float end, float t)
{
    return start + (end - start) * (1.0f - std::exp2(-10.0f * t));
}
float Tweener::EaseExpInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start + d / 2.0f * std::exp2(10.0f * (u - 1.0f));
    return start + d / 2.0f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
}

// Follows a quarter circle: t = 0.6 gives 1 - 0.8 = 0.2 of the way. Past t = 1 the root's argument
// is negative and the result is NaN.
float Tweener::EaseCircleIn(float start, float end, float t)
{
    return start - (end - start) * (std::sqrt(1.0f - t * t) - 1.0f);
}
float Tweener::EaseCircleOut(float start, float end, float t)
{
    float u = t - 1.0f;
    return start + (end - start) * std::sqrt(1.0f - u * u);
}
float Tweener::EaseCircleInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start - d / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f);
    u -= 2.0f;
    return start + d / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f);
}

// The bounce run backwards: time and distance are both mirrored, so the small hops come first.
float Tweener::EaseBounceIn(float start, float end, float t)
{
    float d = end - start;
    return start + d - TweenEaseCurves::Bounce(d, 1.0f - t);
}
float Tweener::EaseBounceOut(float start, float end, float t)
{
    return start + TweenEaseCurves::Bounce(end - start, t);
}
// Each half plays a whole bounce at half height, the first one mirrored, and they meet at half the
// distance.
float Tweener::EaseBounceInOut(float start, float end, float t)
{
    float d = end - start;
    if (t < 0.5f)
        return start + (d - TweenEaseCurves::Bounce(d, 1.0f - 2.0f * t)) * 0.5f;
    return start + TweenEaseCurves::Bounce(d, 2.0f * t - 1.0f) * 0.5f + d * 0.5f;
}

// The bracket is negative for small t, so the value first moves away from end, then passes start
// again and speeds towards end.
float Tweener::EaseOvershootIn(float start, float end, float t)
{
    return start + (end - start) * t * t * ((TweenEaseCurves::kOvershoot + 1.0f) * t - TweenEaseCurves::kOvershoot);
}
float Tweener::EaseOvershootOut(float start, float end, float t)
{
    float u = t - 1.0f;
    return start +
           (end - start) * (u * u * ((TweenEaseCurves::kOvershoot + 1.0f) * u + TweenEaseCurves::kOvershoot) + 1.0f);
}
float Tweener::EaseOvershootInOut(float start, float end, float t)
{
    float d = end - start;
    float u = 2.0f * t;
    if (u < 1.0f)
        return start +
               d / 2.0f * (u * u * ((TweenEaseCurves::kOvershootInOut + 1.0f) * u - TweenEaseCurves::kOvershootInOut));
    u -= 2.0f;
    return start +
           d / 2.0f *
               (u * u * ((TweenEaseCurves::kOvershootInOut + 1.0f) * u + TweenEaseCurves::kOvershootInOut) + 2.0f);
}

// A sine wave growing by powers of two. The ends are returned directly because the formula would
// be off by about 1/2048 of the distance at t = 0.
float Tweener::EaseWobbleIn(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return start + d;
    return start - d * std::exp2(10.0f * (t - 1.0f)) *
                       std::sin((t - 1.0f - TweenEaseCurves::kWobbleShift) * TweenEaseCurves::kTwoPi /
                                TweenEaseCurves::kWobblePeriod);
}
// The wave fades instead of growing, so here t = 1 is the end the formula would miss slightly.
float Tweener::EaseWobbleOut(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return start + d;
    return start + d +
           d * std::exp2(-10.0f * t) *
               std::sin((t - TweenEaseCurves::kWobbleShift) * TweenEaseCurves::kTwoPi / TweenEaseCurves::kWobblePeriod);
}
float Tweener::EaseWobbleInOut(float start, float end, float t)
{
    float d = end - start;
    if (t == 0.0f)
        return start;
    if (2.0f * t == 2.0f)
        return start + d;
    // Runs from -1 to 1, so the wave is strongest in the middle. At t = 0.5 the sine is -1 and
    // both branches give half the distance.
    float u = 2.0f * t - 1.0f;
    float wave =
        std::sin((u - TweenEaseCurves::kWobbleShift) * TweenEaseCurves::kTwoPi / TweenEaseCurves::kWobblePeriod);
    if (2.0f * t < 1.0f)
        return start - 0.5f * d * std::exp2(10.0f * u) * wave;
    return start + d + 0.5f * d * std::exp2(-10.0f * u) * wave;
}

namespace TweenEaseCurves
{
// In the order of TweenEase.
constexpr std::array<TweenEaseProc, kEaseCount> kCurves{
    Tweener::EaseLinear,         Tweener::EaseSpring,      Tweener::EasePow2In,      Tweener::EasePow2Out,
    Tweener::EasePow2InOut,      Tweener::EasePow3In,      Tweener::EasePow3Out,     Tweener::EasePow3InOut,
    Tweener::EasePow4In,         Tweener::EasePow4Out,     Tweener::EasePow4InOut,   Tweener::EasePow5In,
    Tweener::EasePow5Out,        Tweener::EasePow5InOut,   Tweener::EaseSineIn,      Tweener::EaseSineOut,
    Tweener::EaseSineInOut,      Tweener::EaseExpIn,       Tweener::EaseExpOut,      Tweener::EaseExpInOut,
    Tweener::EaseCircleIn,       Tweener::EaseCircleOut,   Tweener::EaseCircleInOut, Tweener::EaseBounceIn,
    Tweener::EaseBounceOut,      Tweener::EaseBounceInOut, Tweener::EaseOvershootIn, Tweener::EaseOvershootOut,
    Tweener::EaseOvershootInOut, Tweener::EaseWobbleIn,    Tweener::EaseWobbleOut,   Tweener::EaseWobbleInOut,
};

// The numbers are positions in kCurves, so a new curve goes into both tables at the same place:
// Pow3In is 5 here and sixth there. Too few entries would still compile and leave null or empty
// ones at the end.
constexpr std::array<System::EnumMember, kEaseCount> kNames{{
    {u"Linear", 0},       {u"Spring", 1},       {u"Pow2In", 2},        {u"Pow2Out", 3},         {u"Pow2InOut", 4},
    {u"Pow3In", 5},       {u"Pow3Out", 6},      {u"Pow3InOut", 7},     {u"Pow4In", 8},          {u"Pow4Out", 9},
    {u"Pow4InOut", 10},   {u"Pow5In", 11},      {u"Pow5Out", 12},      {u"Pow5InOut", 13},      {u"SineIn", 14},
    {u"SineOut", 15},     {u"SineInOut", 16},   {u"ExpIn", 17},        {u"ExpOut", 18},         {u"ExpInOut", 19},
    {u"CircleIn", 20},    {u"CircleOut", 21},   {u"CircleInOut", 22},  {u"BounceIn", 23},       {u"BounceOut", 24},
    {u"BounceInOut", 25}, {u"OvershootIn", 26}, {u"OvershootOut", 27}, {u"OvershootInOut", 28}, {u"WobbleIn", 29},
    {u"WobbleOut", 30},   {u"WobbleInOut", 31},
}};
} // namespace TweenEaseCurves

// Returns null for a number outside the table, so callers must test the result. The unsigned cast
// turns a negative number into a huge one, letting one comparison cover both bounds.
TweenEaseProc EaseByNumber(int32_t easeId)
{
    return uint32_t(easeId) < uint32_t(kEaseCount) ? TweenEaseCurves::kCurves[size_t(easeId)] : nullptr;
}

// A fading swing around zero. Without the quarter-period shift the sine starts at 0; its first
// peak, near t = 0.075, is about 0.59 of the amplitude. The ends return zero outright, as the wave
// has not quite died out at t = 1.
float Tweener::JoltCurve(float amplitude, float t)
{
    if (t == 0.0f || t == 1.0f)
        return 0.0f;
    return amplitude * std::exp2(-10.0f * t) * std::sin(t * TweenEaseCurves::kTwoPi / TweenEaseCurves::kWobblePeriod);
}

// The argument's value is unused; its type picks the overload for the enumeration.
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
    // Static because the returned span only points at the array, which must outlive the call.
    static constexpr System::EnumMember kMembers[] = {{u"None", 0}, {u"Restart", 1}, {u"BackAndForth", 2}};
    return kMembers;
}

void Describe(ri2var::ClassBuilder<TweenRepeat>& c)
{
    c.Name("Zurad", "TweenRepeat");
}

std::span<const System::EnumMember> EnumMembers(TweenColorSlot)
{
    // The member names carry a leading underscore, unlike those of the other two enumerations.
    static constexpr System::EnumMember kMembers[] = {
        {u"_Color", 0}, {u"_TintColor", 1}, {u"_SpecColor", 2}, {u"_EmissionColor", 3}};
    return kMembers;
}

void Describe(ri2var::ClassBuilder<TweenColorSlot>& c)
{
    c.Name("Zurad", "TweenColorSlot");
}
} // namespace Zurad
