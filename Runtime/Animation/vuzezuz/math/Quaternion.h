#pragma once

#include "Runtime/Animation/vuzezuz/math/Float4.h"

#include <cmath>

// Quaternions (x, y, z, w) as float4. Products are Hamilton products: a x b
// applies b first, then a.
namespace vuzezuz
{
inline float4 QuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

inline float4 QuatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline float4 QuatConj(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Divides by the length. A zero quaternion has no direction: it becomes the
// identity rather than four NaNs that would spread through every later product.
inline float4 QuatNormalize(const float4& q)
{
    const float lengthSquared = Dot4(q, q);
    if (!(lengthSquared > 0.0f))
        return lengthSquared == 0.0f ? QuatIdentity() : q;
    return q / std::sqrt(lengthSquared);
}

// q x (v, 0) x conj(q); the result's w is 0.
inline float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 rotated = QuatMul(QuatMul(q, float4{v.x, v.y, v.z, 0.0f}), QuatConj(q));
    return {rotated.x, rotated.y, rotated.z, 0.0f};
}

// b negated when its dot product with a has the sign bit set (the same rotation
// on a's side of the sphere).
inline float4 QuatAlign(const float4& a, const float4& b) { return std::signbit(Dot4(a, b)) ? -b : b; }

// The weighted rotation W(q, w) = normalise(w x, w y, w z, q.w).
inline float4 QuatWeight(const float4& q, float weight)
{
    return QuatNormalize({q.x * weight, q.y * weight, q.z * weight, q.w});
}

// (x, y, z) / w: the tangents of the half angles, dividing by 1e-6 instead when
// |w| is below it so that a half turn stays finite.
inline float4 QuatHalfAngleTangents(const float4& q)
{
    const float divisor = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return {q.x / divisor, q.y / divisor, q.z / divisor, 0.0f};
}

// The shortest rotation taking direction a onto direction b (normalised);
// the identity when either has no length.
inline float4 QuatFromTo(const float4& a, const float4& b)
{
    const float4 axis = Cross3(a, b);
    return QuatNormalize({axis.x, axis.y, axis.z, Dot3(a, b) + std::sqrt(Dot3(a, a) * Dot3(b, b))});
}
} // namespace vuzezuz
