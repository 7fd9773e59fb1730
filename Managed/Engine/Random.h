#pragma once

// The internal calls of RovedEngine.Random: ranges drawn from the engine's global
// generator.

#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine::RandomCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Random::Range(System.Single,System.Single)", float(float, float)>
    Range;
inline constexpr ri2var::InternalCall<"RovedEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
                                      int32_t(int32_t, int32_t)>
    RandomRangeInt;
} // namespace RovedEngine::RandomCalls
