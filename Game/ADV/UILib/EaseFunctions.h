#pragma once

// The easing table of the UI components: 41 curves (t, b, c, d) -> value that
// run from b at t = 0 to b + c at t = d, in single-precision floats, built once.
// Components keep an ease type as an index into the table; -1 means no easing.
// A duration of 0 or less has no time to ease over: every curve gives its end.

#include "External/ManagedRuntime/Delegates.h"

namespace Zurad
{
struct EaseFunction : System::MulticastDelegate
{
    float Invoke(float t, float b, float c, float d)
    {
        return ri2var::InvokeDelegate<float, float, float, float, float>(this, t, b, c, d);
    }
    static void Describe(ri2var::ClassBuilder<EaseFunction>& c);
};

struct EaseFunctions : System::Object
{
    static constexpr int32_t kCount = 41;
    static constexpr int32_t kNoEase = -1;

    // The curves in table order, as C++ functions.
    using Curve = float (*)(float t, float b, float c, float d);
    static const Curve kCurves[kCount];
    static inline ri2var::Array<EaseFunction*>* s_Table; // static storage: seen by the collector

    static ri2var::Array<EaseFunction*>* get_Table();
    // The curve of the index at (t, b, c, d); an index outside the table is linear.
    static float Evaluate(int32_t index, float t, float b, float c, float d);

    static float Linear(float t, float b, float c, float d);
    static float EaseInQuad(float t, float b, float c, float d);
    static float EaseOutQuad(float t, float b, float c, float d);
    static float EaseInOutQuad(float t, float b, float c, float d);
    static float EaseOutInQuad(float t, float b, float c, float d);
    static float EaseInCubic(float t, float b, float c, float d);
    static float EaseOutCubic(float t, float b, float c, float d);
    static float EaseInOutCubic(float t, float b, float c, float d);
    static float EaseOutInCubic(float t, float b, float c, float d);
    static float EaseInQuart(float t, float b, float c, float d);
    static float EaseOutQuart(float t, float b, float c, float d);
    static float EaseInOutQuart(float t, float b, float c, float d);
    static float EaseOutInQuart(float t, float b, float c, float d);
    static float EaseInQuint(float t, float b, float c, float d);
    static float EaseOutQuint(float t, float b, float c, float d);
    static float EaseInOutQuint(float t, float b, float c, float d);
    static float EaseOutInQuint(float t, float b, float c, float d);
    static float EaseInSine(float t, float b, float c, float d);
    static float EaseOutSine(float t, float b, float c, float d);
    static float EaseInOutSine(float t, float b, float c, float d);
    static float EaseOutInSine(float t, float b, float c, float d);
    static float EaseInExpo(float t, float b, float c, float d);
    static float EaseOutExpo(float t, float b, float c, float d);
    static float EaseInOutExpo(float t, float b, float c, float d);
    static float EaseOutInExpo(float t, float b, float c, float d);
    static float EaseInCirc(float t, float b, float c, float d);
    static float EaseOutCirc(float t, float b, float c, float d);
    static float EaseInOutCirc(float t, float b, float c, float d);
    static float EaseOutInCirc(float t, float b, float c, float d);
    static float EaseInElastic(float t, float b, float c, float d);
    static float EaseOutElastic(float t, float b, float c, float d);
    static float EaseInOutElastic(float t, float b, float c, float d);
    static float EaseOutInElastic(float t, float b, float c, float d);
    static float EaseInBack(float t, float b, float c, float d);
    static float EaseOutBack(float t, float b, float c, float d);
    static float EaseInOutBack(float t, float b, float c, float d);
    static float EaseOutInBack(float t, float b, float c, float d);
    static float EaseInBounce(float t, float b, float c, float d);
    static float EaseOutBounce(float t, float b, float c, float d);
    static float EaseInOutBounce(float t, float b, float c, float d);
    static float EaseOutInBounce(float t, float b, float c, float d);

    static void Describe(ri2var::ClassBuilder<EaseFunctions>& c);
};
} // namespace Zurad
