#pragma once

// RovedEngine.Random: numbers from the engine's process-wide generator.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace RandomCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Random::Range(System.Single,System.Single)", float(float, float)> Range;
inline constexpr InternalCall<"RovedEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
                              int32_t(int32_t, int32_t)>
    RandomRangeInt;
} // namespace RandomCalls

struct Random : System::Object
{
    // Both bounds reachable.
    static float Range(float min, float max) { return RandomCalls::Range(min, max); }
    // From min up to but excluding max; min when they are equal.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t RandomRangeInt(int32_t min, int32_t max) { return RandomCalls::RandomRangeInt(min, max); }

    static void Describe(ri2var::ClassBuilder<Random>& c);
};
} // namespace RovedEngine
