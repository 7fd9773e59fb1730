// Internal calls of RovedEngine.AnimationCurve: the managed curve owns one native
// curve record, whose address is its only field.

#include "Managed/Engine/Utilities/AnimationCurve.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"

#include <cstring>

namespace
{
// A curve made for a script clamps before its first and after its last key and
// carries the rotation order of the engine's Euler conversions.
constexpr int32_t kScriptCurveRotationOrder = 4;

::AnimationCurve& GetCurve(ScriptingObjectPtr self)
{
    return GetHandleRecordOrRaise<::AnimationCurve>(self);
}

// Keys that are not finite in time or value are dropped and the rest sorted by
// time: evaluation searches the keys by time and cannot place a NaN.
void SetKeysFromArray(::AnimationCurve& curve, ScriptingArrayPtr keys)
{
    const uintptr_t count = ScriptingArrayLength(keys);
    const auto* first =
        count != 0 ? static_cast<const ::Keyframe*>(ScriptingArrayElementPtr(keys, 0, sizeof(::Keyframe))) : nullptr;
    curve.Assign(first, first + count);
    curve.DropNonFiniteKeys();
    curve.ResetEvaluationCache();
    curve.SortKeysByTime();
    curve.ResetEvaluationCache();
}

void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    auto* curve = NewWithLabel<::AnimationCurve>(kMemScriptingNativeRuntime, kMemDynamicArray);
    curve->SetPreInfinity(kCurveWrapClamp);
    curve->SetPostInfinity(kCurveWrapClamp);
    curve->SetRotationOrder(kScriptCurveRotationOrder);
    ScriptingWrapperSetNativePtr(self, curve);
    if (keys != nullptr)
        SetKeysFromArray(*curve, keys);
}

void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    DeleteWithLabel(TakeHandleRecord<::AnimationCurve>(self), kMemScriptingNativeRuntime);
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return GetCurve(self).Evaluate(time);
}

int32_t AnimationCurve_get_length(ScriptingObjectPtr self)
{
    return GetCurve(self).GetKeyCount();
}

ScriptingArrayPtr AnimationCurve_GetKeys(ScriptingObjectPtr self)
{
    const ::AnimationCurve& curve = GetCurve(self);
    const int count = curve.GetKeyCount();
    ScriptingArrayPtr keys = ScriptingArrayNew(GetCoreScriptingClasses().keyframe, uintptr_t(count));
    if (count != 0)
        std::memcpy(ScriptingArrayElementPtr(keys, 0, sizeof(::Keyframe)), &curve.GetKey(0),
                    count * sizeof(::Keyframe));
    return keys;
}
} // namespace

void RegisterAnimationCurveInternalCalls()
{
    namespace Calls = RovedEngine::AnimationCurveCalls;
    RegisterInternalCall(Calls::Init, &AnimationCurve_Init);
    RegisterInternalCall(Calls::Cleanup, &AnimationCurve_Cleanup);
    RegisterInternalCall(Calls::Evaluate, &AnimationCurve_Evaluate);
    RegisterInternalCall(Calls::get_length, &AnimationCurve_get_length);
    RegisterInternalCall(Calls::GetKeys, &AnimationCurve_GetKeys);
}
