/*
 * Gives managed code a read-only view of the engine clock. Each getter on Time forwards to the
 * internal call of the same name and returns the result unchanged; nothing is cached or computed
 * here, so the getters share no state and need no order.
 */
#pragma once

// RovedEngine.Time: the frame clock as scripts read it.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine
{
namespace TimeCalls
{
using ri2var::InternalCall;
// The string names the managed method and the second argument gives its C++ signature; change the
// two together.
inline constexpr InternalCall<"RovedEngine.Time::get_time()", float()> get_time;
inline constexpr InternalCall<"RovedEngine.Time::get_timeSinceLevelLoad()", float()> get_timeSinceLevelLoad;
inline constexpr InternalCall<"RovedEngine.Time::get_deltaTime()", float()> get_deltaTime;
inline constexpr InternalCall<"RovedEngine.Time::get_unscaledTime()", float()> get_unscaledTime;
inline constexpr InternalCall<"RovedEngine.Time::get_unscaledDeltaTime()", float()> get_unscaledDeltaTime;
inline constexpr InternalCall<"RovedEngine.Time::get_timeScale()", float()> get_timeScale;
inline constexpr InternalCall<"RovedEngine.Time::get_frameCount()", int32_t()> get_frameCount;
inline constexpr InternalCall<"RovedEngine.Time::get_realtimeSinceStartup()", float()> get_realtimeSinceStartup;
} // namespace TimeCalls

// The engine clock, read-only.
struct Time : System::Object
{
    // A float has 24 significant bits, so at a value of 16384 neighbouring results are 1/512
    // apart. Subtracting two late readings is therefore coarser than using get_deltaTime.
    static float get_time() { return TimeCalls::get_time(); }
    static float get_timeSinceLevelLoad() { return TimeCalls::get_timeSinceLevelLoad(); }
    static float get_deltaTime() { return TimeCalls::get_deltaTime(); }
    static float get_unscaledTime() { return TimeCalls::get_unscaledTime(); }
    static float get_unscaledDeltaTime() { return TimeCalls::get_unscaledDeltaTime(); }
    static float get_timeScale() { return TimeCalls::get_timeScale(); }
    // A whole number, unlike the float getters around it.
    static int32_t get_frameCount() { return TimeCalls::get_frameCount(); }
    static float get_realtimeSinceStartup() { return TimeCalls::get_realtimeSinceStartup(); }

    static void Describe(ri2var::ClassBuilder<Time>& c);
};
} // namespace RovedEngine
