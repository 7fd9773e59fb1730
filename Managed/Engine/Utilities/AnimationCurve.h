#pragma once

// RovedEngine.AnimationCurve: a keyframed float curve whose keys live in a native
// curve record. The object owns the record from construction until its finalizer
// releases it; copies of the reference share it.

#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/Utilities/Keyframe.h"

namespace RovedEngine
{
struct AnimationCurve;
namespace AnimationCurveCalls
{
using ri2var::Array;
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AnimationCurve::Init(RovedEngine.Keyframe[])",
                              void(AnimationCurve*, Array<Keyframe>*)>
    Init;
inline constexpr InternalCall<"RovedEngine.AnimationCurve::Cleanup()", void(AnimationCurve*)> Cleanup;
inline constexpr InternalCall<"RovedEngine.AnimationCurve::Evaluate(System.Single)", float(AnimationCurve*, float)>
    Evaluate;
inline constexpr InternalCall<"RovedEngine.AnimationCurve::GetKeys()", Array<Keyframe>*(AnimationCurve*)> GetKeys;
inline constexpr InternalCall<"RovedEngine.AnimationCurve::get_length()", int32_t(AnimationCurve*)> get_length;
} // namespace AnimationCurveCalls

struct AnimationCurve : System::Object
{
    void* m_Ptr;

    // Keys not finite in time or value are dropped; the rest are sorted by time.
    void Ctor(ri2var::Array<Keyframe>* keys) { AnimationCurveCalls::Init(this, keys); }
    void Ctor() { Ctor(nullptr); }
    void Finalize();

    float Evaluate(float time) { return AnimationCurveCalls::Evaluate(this, time); }
    ri2var::Array<Keyframe>* GetKeys() { return AnimationCurveCalls::GetKeys(this); }
    ri2var::Array<Keyframe>* get_keys() { return GetKeys(); }
    int32_t get_length() { return AnimationCurveCalls::get_length(this); }

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve* Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    static void Describe(ri2var::ClassBuilder<AnimationCurve>& c);

private:
    void Cleanup() { AnimationCurveCalls::Cleanup(this); }
};
} // namespace RovedEngine
