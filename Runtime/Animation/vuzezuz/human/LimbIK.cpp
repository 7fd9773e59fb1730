/*
 * Solves two-bone limbs in three separate steps: LimbStretch lengthens the segments near full
 * reach, LimbSolveIK bends the middle joint and aims the top one at the goal, and LimbSolveHint
 * swings the middle around the top-end line. They take joint positions from global and put their
 * result in local. None leaves global fully current, so the limb's chain must be rebuilt before
 * LimbSolveHint reads it.
 */
#include "Runtime/Animation/vuzezuz/human/LimbIK.h"

#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/math/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vuzezuz
{
namespace
{
float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const float exponent = float(int32_t((bits >> 23) & 0xFF) - 127);
    const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, 4);
    // m runs from 0 to 1 and the cubic reaches about 1 at its end, so neighbouring octaves join
    // up; 8 has exponent 3 and m = 0, giving 3. The argument must be positive, as the sign bit is
    // ignored.
    const float m = mantissa - 1.0f;
    return exponent + m * (1.4379071f + m * (-0.6322882f + m * 0.19438113f));
}

float FastExp2(float y)
{
    const float whole = std::floor(y);
    const float f = y - whole;
    return std::ldexp(1.0f + f * (0.6822701f + f * 0.31772992f), int(whole));
}

float FastAcos(float c)
{
    return 0.5f * kPi - FastAsin(std::clamp(c, -1.0f, 1.0f));
}

float4 QuatAxisAngle(const float4& axis, float angle)
{
    float s, c;
    FastSinCos(0.5f * angle, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

// v without its component along the unit axis n.
float4 RejectFrom(const float4& v, const float4& n)
{
    return v - n * Dot3(v, n);
}

} // namespace

void TurnNodeGlobalRotation(const Skeleton& skeleton, int32_t node, const float4& r, SkeletonPose& local,
                            SkeletonPose& global)
{
    // r turns in global space. Only this node's entry changes; nodes below keep their old global
    // values until the chain is recomputed.
    global.values[uint32_t(node)].q = QuatNormalize(QuatMul(r, global.values[uint32_t(node)].q));
    SkeletonPoseComputeLocalRotationChain(skeleton, global, local, node, node);
}

float FastPower4(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    // For 0.5 the logarithm is -1, times 4 is -4, giving 0.0625. The floor of -127 bounds the
    // exponent for tiny inputs.
    return FastExp2(std::max(4.0f * FastLog2(x), -127.0f));
}

void LimbStretch(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float4& target, float stretch,
                 SkeletonPose& local, const SkeletonPose& global)
{
    const float4 a = global.values[uint32_t(top)].t;
    const float4 b = global.values[uint32_t(middle)].t;
    const float4 c = global.values[uint32_t(end)].t;
    const float length = Length3(b - a) + Length3(c - b);
    if (!(length > 0.0f) || !(stretch > 0.0f))
        return;
    const float ratio = Length3(target - a) / length;
    if (ratio <= 1.0f - stretch)
        return;
    // With stretch 0.1 the limb starts to lengthen at 0.9 of its reach: ratio 1.0 gives u = 0.5
    // and k = 1.025, and ratio 1.1 or more gives the full k = 1.1.
    const float u = std::clamp((ratio - (1.0f - stretch)) / (2.0f * stretch), 0.0f, 1.0f);
    const float k = 1.0f + stretch * u * u;
    local.values[uint32_t(middle)].t = local.values[uint32_t(middle)].t * k;
    local.values[uint32_t(end)].t = local.values[uint32_t(end)].t * k;
}

void LimbSolveIK(float weight, const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end,
                 const float4& goal, SkeletonPose& local, SkeletonPose& global)
{
    const float4 topEntry = local.values[uint32_t(top)].q;
    const float4 middleEntry = local.values[uint32_t(middle)].q;

    // The middle: keep the twist and most of the bend, then bend to the goal's distance.
    const float4 dof = SkeletonNodeToDoF(skeleton, local, middle) * float4{1.0f, 0.0f, 0.9f, 0.0f};
    SkeletonNodeFromDoF(skeleton, local, dof, middle);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, top);
    const float4 a = global.values[uint32_t(top)].t;
    const float4 b = global.values[uint32_t(middle)].t;
    const float4 c = global.values[uint32_t(end)].t;
    const float ab = Length3(b - a), bc = Length3(c - b);
    if (ab > 0.0f && bc > 0.0f)
    {
        // Law of cosines for the angle at the middle joint. For a goal out of reach the cosine
        // falls below -1, and FastAcos clamps it to a straight limb.
        const float sides = ab * ab + bc * bc;
        const float current = FastAcos((sides - Dot3(c - a, c - a)) / (2.0f * ab * bc));
        const float wanted = FastAcos((sides - Dot3(goal - a, goal - a)) / (2.0f * ab * bc));
        const float4 axis = Normalize3(Cross3(b - a, c - b));
        if (Length3(axis) > 0.0f)
            TurnNodeGlobalRotation(skeleton, middle, QuatAxisAngle(axis, current - wanted), local, global);
    }
    const float4 bent = local.values[uint32_t(middle)].q;
    local.values[uint32_t(middle)].q = QuatNormalize(Lerp(middleEntry, QuatAlign(middleEntry, bent), weight));
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);

    // The top: turn the end onto the goal.
    const float4 reached = global.values[uint32_t(end)].t;
    TurnNodeGlobalRotation(skeleton, top, QuatFromTo(reached - a, goal - a), local, global);
    const float4 turned = local.values[uint32_t(top)].q;
    // The entry rotation fades with the fourth power, so at weight 0.5 only 0.0625 of it is left
    // and the top aims almost fully.
    local.values[uint32_t(top)].q =
        QuatNormalize(Lerp(turned, QuatAlign(turned, topEntry), FastPower4(1.0f - weight)));
}

void LimbSolveHint(float weight, float threshold, const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end,
                   const float4& hint, SkeletonPose& local, SkeletonPose& global)
{
    const float4 a = global.values[uint32_t(top)].t;
    const float4 b = global.values[uint32_t(middle)].t;
    const float4 c = global.values[uint32_t(end)].t;
    const float lineLength = Length3(c - a);
    if (!(lineLength > 0.0f))
        return;
    const float4 n = (c - a) / lineLength;
    const float4 v = RejectFrom(hint - a, n);
    const float4 d = RejectFrom(b - a, n);
    // Rounding leaves a hint on the top-end line a tiny offset whose direction is
    // noise: offsets below a millionth of the line count as none.
    const float dLength = Length3(d), vLength = Length3(v);
    const float noise = lineLength * 1e-6f;
    if (!(dLength > noise) || !(vLength > noise))
        return;
    // A nearly straight limb has too little bend to give a reliable direction, so the hint is
    // ignored up to e and fades in up to 2e: dLength = 1.5e gives f = 0.5.
    const float e = threshold * (Length3(b - a) + Length3(c - b));
    if (dLength <= e)
        return;
    const float f = dLength > 2.0f * e ? 1.0f : 1.0f - (2.0f * e - dLength) / e;
    // d and v are both perpendicular to the top-end line, so the turn is about that line and the
    // end stays in place. Scaling only the vector part shrinks the angle.
    const float4 axis = Cross3(d, v) * (f * weight);
    const float4 q = QuatNormalize({axis.x, axis.y, axis.z, Dot3(d, v) + std::sqrt(Dot3(d, d) * Dot3(v, v))});
    global.values[uint32_t(top)].q = QuatNormalize(QuatMul(q, global.values[uint32_t(top)].q));
    SkeletonPoseComputeLocalChain(skeleton, global, local, top, top);
}
} // namespace vuzezuz
