#pragma once

#include "Runtime/Animation/vuzezuz/math/Quaternion.h"

// A transform: translation t (w carried along), rotation q, per-axis scale s.
namespace vuzezuz
{
struct alignas(16) Xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};
};

inline Xform XformIdentity() { return Xform{}; }

// a x b: b placed in a's frame, scales included; rotations are not renormalised.
inline Xform XformMul(const Xform& a, const Xform& b)
{
    return {a.t + QuatRotate(a.q, a.s * b.t), QuatMul(a.q, b.q), a.s * b.s};
}

// The rigid forms the motion code uses: scale (1, 1, 1, 1), translations and
// rotations only.
inline Xform XformMulRT(const Xform& a, const Xform& b)
{
    return {a.t + QuatRotate(a.q, b.t), QuatMul(a.q, b.q), float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

inline Xform XformInverseRT(const Xform& a)
{
    const float4 inverse = QuatConj(a.q);
    return {QuatRotate(inverse, -a.t), inverse, float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

// inverse(a) x b, rigid.
inline Xform XformInvMulRT(const Xform& a, const Xform& b) { return XformMulRT(XformInverseRT(a), b); }
} // namespace vuzezuz
