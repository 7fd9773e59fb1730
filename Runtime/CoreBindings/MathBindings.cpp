// Internal calls of the managed math value types: the quaternion conversions, the
// next power of two, layer names, the text form of Hash128 and the engine's random
// generator.

#include "Managed/Engine/BaseClasses/LayerMask.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Utilities/Random.h"

#include <cstring>
#include <string>

namespace
{
// ---- RovedEngine.Quaternion ----

// The conjugate: no normalisation, only the sign bits of x, y and z flipped.
void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* result)
{
    *result = Inverse(*rotation);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* result)
{
    Quaternionf q = *rotation;
    const float length = std::sqrt(Dot(q, q));
    // A degenerate quaternion reads as no rotation rather than as NaN angles.
    if (length < 0.00001f)
        q = Quaternionf{};
    else
        q = Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
    *result = QuaternionToEulerRad(q, kRotationOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result)
{
    *result = QuaternionFromEulerRad(*euler, kRotationOrderZXY);
}

// ---- RovedEngine.Mathf ----

// On 32 unsigned bits: 0 gives 0, and every value past 2^31 wraps to 0.
int32_t Mathf_NextPowerOfTwo(int32_t value)
{
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return int32_t(v + 1u);
}

// ---- RovedEngine.LayerMask ----

int32_t LayerMask_NameToLayer(ScriptingStringPtr name)
{
    const TagManager* tags = GetTagManager();
    if (tags == nullptr)
        return -1;
    // A null name is looked up as the empty name.
    const std::string text = ICallStringIsNull(&name) ? std::string() : ICallStringToUTF8(&name);
    return tags->StringToLayer(text);
}

// ---- RovedEngine.Hash128 ----

ScriptingStringPtr Hash128_Internal_Hash128ToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
{
    return ScriptingStringNew(
        Hash128FromWordsToString(int32_t(word0), int32_t(word1), int32_t(word2), int32_t(word3)).c_str());
}

void Hash128_INTERNAL_CALL_Parse(ScriptingStringPtr text, ::Hash128* result)
{
    *result = StringToHash128(ICallStringIsNull(&text) ? std::string() : ICallStringToUTF8(&text));
}

// ---- RovedEngine.Random ----

float Random_Range(float min, float max)
{
    return RandomRange(GetGlobalRandom(), min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(GetGlobalRandom(), min, max);
}
} // namespace

void RegisterMathInternalCalls()
{
    using namespace RovedEngine;
    RegisterInternalCall(QuaternionCalls::INTERNAL_CALL_Inverse, &Quaternion_INTERNAL_CALL_Inverse);
    RegisterInternalCall(QuaternionCalls::INTERNAL_CALL_Internal_ToEulerRad,
                         &Quaternion_INTERNAL_CALL_Internal_ToEulerRad);
    RegisterInternalCall(QuaternionCalls::INTERNAL_CALL_Internal_FromEulerRad,
                         &Quaternion_INTERNAL_CALL_Internal_FromEulerRad);
    RegisterInternalCall(MathfCalls::NextPowerOfTwo, &Mathf_NextPowerOfTwo);
    RegisterInternalCall(LayerMaskCalls::NameToLayer, &LayerMask_NameToLayer);
    RegisterInternalCall(Hash128Calls::Internal_Hash128ToString, &Hash128_Internal_Hash128ToString);
    RegisterInternalCall(Hash128Calls::INTERNAL_CALL_Parse, &Hash128_INTERNAL_CALL_Parse);
    RegisterInternalCall(RandomCalls::Range, &Random_Range);
    RegisterInternalCall(RandomCalls::RandomRangeInt, &Random_RandomRangeInt);
}
