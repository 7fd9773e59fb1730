/*
 * Implements the array extremes, the logarithm, the rounding helpers and the short smoothing forms
 * of Mathf, and registers the class. RoundToEven and SaturatingInt are building blocks for the
 * header: RoundToInt chains them, while CeilToInt and FloorToInt use just the second. The short
 * smoothing forms fetch the frame time from the engine and pass it to the full forms; the caller
 * keeps velocity from one call to the next.
 */
#include "Managed/Engine/Math/Mathf.h"

#include "Managed/Engine/BaseClasses/Time.h"

using namespace ri2var;

namespace RovedEngine
{
int32_t Mathf::MinIntArray(Array<int32_t>* values)
{
    // A null array raises a null reference, whereas an empty one gives 0, which looks the same as
    // a real minimum of 0.
    if (values == nullptr)
        RaiseNullReference();
    if (values->Length() == 0)
        return 0;
    int32_t smallest = (*values)[0];
    for (uintptr_t index = 1; index < values->Length(); ++index)
    {
        if ((*values)[index] < smallest)
            smallest = (*values)[index];
    }
    return smallest;
}

int32_t Mathf::MaxIntArray(Array<int32_t>* values)
{
    if (values == nullptr)
        RaiseNullReference();
    if (values->Length() == 0)
        return 0;
    // Starting from the first element and not from 0 keeps negative arrays right: {-7, -3} gives
    // -3.
    int32_t largest = (*values)[0];
    for (uintptr_t index = 1; index < values->Length(); ++index)
    {
        if ((*values)[index] > largest)
            largest = (*values)[index];
    }
    return largest;
}

float Mathf::Log(float f, float p)
{
    // The division stays in double and is narrowed once at the end: Log(8, 2) is 2.079 / 0.693 =
    // 3. With f = 1 and p = 0.5 the quotient is 0 / -0.693, a negative zero.
    const double quotient = std::log(double(f)) / std::log(double(p));
    // A zero quotient (ln 1 over anything) is +0, never -0.
    return quotient == 0.0 ? 0.0f : float(quotient);
}

double Mathf::RoundToEven(double x)
{
    double integral;
    // The fraction keeps the sign of x: -2.5 splits into -2 and -0.5.
    const double fraction = std::modf(x, &integral);
    // Not through an integer: the integral part of a huge, infinite or NaN value has none.
    const bool integralIsOdd = std::fmod(integral, 2.0) != 0.0;
    if (x >= 0.0)
    {
        // A tie goes to the even neighbour: 2.5 stays at 2, 3.5 moves up to 4.
        if (fraction == 0.5)
            return integralIsOdd ? integral + 1.0 : integral;
        return std::floor(x + 0.5);
    }
    if (fraction == -0.5)
        return integralIsOdd ? integral - 1.0 : integral;
    // Mirrors the positive branch: -2.7 becomes -3.2 and then -3. NaN fails x >= 0, so it also
    // ends here and stays NaN.
    return std::ceil(x - 0.5);
}

int32_t Mathf::SaturatingInt(double x)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    // Double holds both int32 limits exactly, so these comparisons are precise; 3e9 gives
    // 2147483647.
    if (x <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (x >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(x);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime)
{
    // An infinite speed makes the allowed change infinite, so the full form's clamps never apply.
    // velocity is updated in place.
    return SmoothDamp(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(),
                      TimeCalls::get_deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime)
{
    // The full form heads for the nearest equivalent angle: from 350 to 10 the difference is 20,
    // so it aims at 370 and the result can pass 360.
    return SmoothDampAngle(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(),
                           TimeCalls::get_deltaTime());
}

void Mathf::Describe(ClassBuilder<Mathf>& c)
{
    using Self = Mathf;
    using SmoothDampFull = float(float, float, float&, float, float, float);
    using SmoothDampShort = float(float, float, float&, float);
    c.Name("RovedEngine", "Mathf")
        .Sealed()
        .RI2VAR_STATIC_FIELD(Epsilon)
        .RI2VAR_METHOD(Sin)
        .RI2VAR_METHOD(Cos)
        .RI2VAR_METHOD(Asin)
        .RI2VAR_METHOD(Acos)
        .RI2VAR_METHOD(Sqrt)
        .RI2VAR_METHOD(Abs)
        .RI2VAR_METHOD(Min)
        .RI2VAR_METHOD(MinInt)
        .RI2VAR_METHOD(MinIntArray)
        .RI2VAR_METHOD(Max)
        .RI2VAR_METHOD(MaxInt)
        .RI2VAR_METHOD(MaxIntArray)
        .RI2VAR_METHOD(Pow)
        .RI2VAR_METHOD(Log)
        .RI2VAR_METHOD(Ceil)
        .RI2VAR_METHOD(Floor)
        .RI2VAR_METHOD(Round)
        .RI2VAR_METHOD(CeilToInt)
        .RI2VAR_METHOD(FloorToInt)
        .RI2VAR_METHOD(RoundToInt)
        .RI2VAR_METHOD(Sign)
        .RI2VAR_METHOD(Clamp)
        .RI2VAR_METHOD(ClampInt)
        .RI2VAR_METHOD(Clamp01)
        .RI2VAR_METHOD(Lerp)
        .RI2VAR_METHOD(Approximately)
        .RI2VAR_OVERLOAD(SmoothDamp, SmoothDampFull)
        .RI2VAR_OVERLOAD(SmoothDamp, SmoothDampShort)
        .RI2VAR_OVERLOAD(SmoothDampAngle, SmoothDampFull)
        .RI2VAR_OVERLOAD(SmoothDampAngle, SmoothDampShort)
        .RI2VAR_METHOD(Repeat)
        .RI2VAR_METHOD(PingPong)
        .RI2VAR_METHOD(InverseLerp)
        .RI2VAR_METHOD(DeltaAngle)
        .RI2VAR_METHOD(NextPowerOfTwo);
}
} // namespace RovedEngine
