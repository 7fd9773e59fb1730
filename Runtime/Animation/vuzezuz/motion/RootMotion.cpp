/*
 * Turns the step between two normalized playback times into a motion delta, velocities and a
 * current transform. Times are first mapped into the clip by ComputeClipTimes, then seven-curve
 * groups are read either at a clip time or from the stored start and stop values. For root curves
 * the generic path next removes tilt and applies the offset and bake options, in that order.
 * ComputeMotionDelta then stitches the step together across loop ends, and SetMotionFromDelta
 * divides it by the elapsed time. The humanoid path here stores the transforms at the previous
 * time without options or deltas.
 */
#include "Runtime/Animation/vuzezuz/motion/RootMotion.h"

#include "Runtime/Animation/vuzezuz/math/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vuzezuz
{
namespace
{
// A transform from the seven curves from firstSlot on, each value read by
// globalIndex; missing curves give 0, and 1 for the rotation's w.
template <class Read> Xform XformFromSlots(const ClipConstant& constant, int firstSlot, Read read)
{
    // Slot order is translation x, y, z and then rotation x, y, z, w.
    float v[7];
    for (int i = 0; i < 7; ++i)
    {
        const int32_t index = constant.motionCurveIndex[firstSlot + i];
        v[i] = index == -1 ? (i == 6 ? 1.0f : 0.0f) : read(uint32_t(index));
    }
    // The four rotation curves are read independently, so their values need not form a unit
    // quaternion. With all four missing the result is (0, 0, 0, 1), the identity.
    return Xform{{v[0], v[1], v[2], 0.0f}, QuatNormalize({v[3], v[4], v[5], v[6]}), {1, 1, 1, 1}};
}

Xform XformAtClipTime(const ClipConstant& constant, ClipSampleCache& cache, int firstSlot, float clipTime)
{
    return XformFromSlots(constant, firstSlot,
                          [&](uint32_t index) { return EvaluateClipCurve(*constant.curveData, clipTime, cache, index); });
}

Xform XformAtBoundary(const ClipConstant& constant, int firstSlot, bool stop)
{
    return XformFromSlots(constant, firstSlot,
                          [&](uint32_t index)
                          {
                              // The index that selects a curve for sampling also selects its
                              // boundary values here, so no curve is evaluated and no cache is
                              // needed.
                              const StartStopValue& value = constant.startStopValues[index];
                              return stop ? value.stop : value.start;
                          });
}

// Whole cycles as a count; beyond what an int holds (or not a number) is no
// count a playback reaches, and is held at the limit.
int64_t CycleCount(float cycles)
{
    // The negated comparison also catches NaN, which then counts as 0. The float literal rounds to
    // 2147483648, so the largest magnitude passed on is 2147483520. The limits are symmetric, so
    // the absolute value later fits a uint32_t.
    if (!(std::fabs(cycles) < 2147483647.0f))
        return std::isnan(cycles) ? 0 : (cycles < 0.0f ? -2147483647 : 2147483647);
    return int64_t(cycles);
}
} // namespace

ClipTimes ComputeClipTimes(const ClipConstant& constant, const ClipInput& input)
{
    // The current time's sign decides the +1 of cyclic clips for both times.
    const bool negative = input.currentNormalized < 0.0f;
    ClipTimes times;
    times.previousTime = ComputeClipTimeAt(constant, input, input.previousNormalized, negative,
                                           times.previousNormalized, times.previousWhole);
    times.currentTime = ComputeClipTimeAt(constant, input, input.currentNormalized, negative, times.currentNormalized,
                                          times.currentWhole);
    return times;
}

float ComputeClipTimeAt(const ClipConstant& constant, const ClipInput& input, float normalizedTime, bool negative,
                        float& normalized, float& whole)
{
    // The clip's own cycle offset and the playable's add up before the mapping; normalized and
    // whole are filled in by the call.
    return ComputeClipTime(constant.cyclic != 0, normalized, whole, negative, normalizedTime, constant.startTime,
                           constant.stopTime, constant.cycleOffset + input.cycleOffset, input.speed)
        .clipTime;
}

Xform EvaluateMotionX(const ClipConstant& constant, ClipSampleCache& cache, float clipTime)
{
    return XformAtClipTime(constant, cache, kMotionCurveMotionT, clipTime);
}

Xform EvaluateRootX(const ClipConstant& constant, ClipSampleCache& cache, float clipTime)
{
    return XformAtClipTime(constant, cache, kMotionCurveRootT, clipTime);
}

Xform EvaluateGoalX(const ClipConstant& constant, ClipSampleCache& cache, int goal, float clipTime)
{
    // Goals take seven consecutive slots each, so goal 2 begins 14 slots after the first. An
    // out-of-range goal reads the nearest valid one instead of slots outside the goal block.
    return XformAtClipTime(constant, cache, kMotionCurveGoals + 7 * std::clamp(goal, 0, kHumanGoalCount - 1),
                           clipTime);
}

Xform GetMotionStartX(const ClipConstant& constant)
{
    return XformAtBoundary(constant, kMotionCurveMotionT, false);
}

Xform GetMotionStopX(const ClipConstant& constant)
{
    return XformAtBoundary(constant, kMotionCurveMotionT, true);
}

Xform GetRootStartX(const ClipConstant& constant)
{
    return XformAtBoundary(constant, kMotionCurveRootT, false);
}

Xform GetRootStopX(const ClipConstant& constant)
{
    return XformAtBoundary(constant, kMotionCurveRootT, true);
}

Xform GetGoalStopX(const ClipConstant& constant, int goal)
{
    return XformAtBoundary(constant, kMotionCurveGoals + 7 * std::clamp(goal, 0, kHumanGoalCount - 1), true);
}

float4 ReduceToVerticalTwist(const float4& rotation)
{
    const float4 up{0.0f, 1.0f, 0.0f, 0.0f};
    // The swing carries the rotated up axis back onto up. Applied after the rotation, it leaves up
    // fixed, so what remains is a turn about Y: a pure yaw survives unchanged and a pure 90 degree
    // pitch becomes the identity.
    const float4 swing = QuatFromTo(QuatRotate(rotation, up), up);
    const float4 twist = QuatMul(swing, rotation);
    // x and z should already be near zero here; clearing them drops the rounding residue before
    // normalising.
    return QuatNormalize({0.0f, twist.y, 0.0f, twist.w});
}

void ApplyRootMotionOptions(const ClipConstant& constant, Xform& start, Xform& stop, Xform& previous, Xform& current,
                            Xform* extra)
{
    // The offset and rotation are both worked out from the untouched start, because the first loop
    // overwrites it. With level 0.2, a start height of 1.0 and positionYFromStart, offset.y is
    // -0.8 and the start ends up at 0.2.
    float4 offset{0.0f, constant.level, 0.0f, 0.0f};
    if (constant.positionYFromStart)
        offset.y = constant.level - start.t.y;
    if (constant.positionXZFromStart)
    {
        offset.x = -start.t.x;
        offset.z = -start.t.z;
    }
    // A quaternion needs the half angle, and wrapping first keeps it small: 270 degrees becomes
    // -90, then a half angle of -45.
    const float half =
        std::clamp(WrapAngleToPi(constant.orientationOffsetY * kDegreesToRadians) * 0.5f, -kHalfAngleLimit,
                   kHalfAngleLimit);
    float sine, cosine;
    FastSinCos(half, sine, cosine);
    float4 rotation = QuatNormalize({0.0f, sine, 0.0f, cosine});
    // Undoing the start's rotation makes the start end up at exactly the orientation offset, with
    // the others relative to it.
    if (constant.rotationFromStart)
        rotation = QuatMul(rotation, QuatConj(start.q));

    Xform* const transforms[5] = {&start, &stop, &previous, &current, extra};
    for (Xform* x : transforms)
    {
        if (x == nullptr)
            continue;
        x->t += offset;
        x->q = QuatNormalize(QuatMul(rotation, x->q));
    }
    // Baking needs a second pass, since it copies from the start after its offsets were applied. A
    // baked axis is equal in all the transforms and so contributes no travel.
    for (Xform* x : transforms)
    {
        if (x == nullptr || x == &start)
            continue;
        if (constant.bakeRotation)
            x->q = start.q;
        if (constant.bakePositionY)
            x->t.y = start.t.y;
        if (constant.bakePositionXZ)
        {
            x->t.x = start.t.x;
            x->t.z = start.t.z;
        }
    }
}

Xform RepeatCycle(const Xform& cycle, int64_t n)
{
    // By squaring: rigid transforms compose associatively, so C^n takes log n steps.
    Xform result = XformIdentity();
    Xform power = cycle;
    for (; n > 0; n >>= 1)
    {
        // For n = 5, binary 101, the result takes C and then C^4. Powers of the same cycle
        // commute, so the order of the products does not matter.
        if ((n & 1) != 0)
            result = XformMulRT(result, power);
        power = XformMulRT(power, power);
    }
    return result;
}

Xform ComposeLoopDelta(const Xform& current, const Xform& previous, const Xform& start, const Xform& stop,
                       uint32_t boundaries)
{
    Xform reached = current;
    if (boundaries >= 1)
    {
        // Each boundary after the first adds one whole cycle: b - 1 cycles lie
        // between the old cycle's end and the new cycle's start.
        const Xform cycle = XformInvMulRT(start, stop);
        const Xform between = RepeatCycle(cycle, int64_t(boundaries) - 1);
        // With start 0, stop 2, previous 1.8 and current 0.3 along one axis, one boundary reaches
        // 2.3, a delta of 0.5. Three boundaries add two cycles and reach 6.3, a delta of 4.5.
        reached = XformMulRT(XformMulRT(stop, between), XformInvMulRT(start, current));
    }
    return XformInvMulRT(previous, reached);
}

Xform ComputeMotionDelta(const ClipConstant& constant, const ClipInput& input, const ClipTimes& times,
                         const Xform& start, const Xform& stop, const Xform& previous, const Xform& current,
                         bool fromRootCurves)
{
    // A clip that is not cyclic and whose normalized time did not change leaves this at its
    // default value.
    Xform delta;
    if (constant.cyclic)
    {
        const int64_t crossed = CycleCount(times.currentWhole - times.previousWhole);
        // Crossing a boundary against the sign of the speed swaps the roles of start and stop. At
        // speed 1, going from whole cycle 3 to 2 with start 0, stop 2, previous 0.1 and current
        // 1.9 reaches -0.1, a delta of -0.2. With no crossing the swap has no effect, as
        // ComposeLoopDelta then ignores both.
        const bool exchange = (crossed < 0) != std::signbit(input.speed);
        delta = ComposeLoopDelta(current, previous, exchange ? stop : start, exchange ? start : stop,
                                 uint32_t(std::llabs(crossed)));
    }
    else if (input.currentNormalized != input.previousNormalized)
    {
        delta = XformInvMulRT(previous, current);
    }
    float4 tangents = QuatHalfAngleTangents(delta.q);
    // The bake options concern root curves; a delta from motion curves keeps its full translation
    // and rotation.
    if (fromRootCurves)
    {
        if (constant.bakePositionY)
            delta.t.y = 0.0f;
        if (constant.bakePositionXZ)
            delta.t.x = delta.t.z = 0.0f;
        tangents.x = tangents.z = 0.0f;
        if (constant.bakeRotation)
            tangents.y = 0.0f;
    }
    // Tangents with w = 1 are an unnormalised quaternion, so zeroing one removes that axis. A 90
    // degree yaw has tangent y = 1 and normalises to (0, 0.7071, 0, 0.7071).
    delta.q = QuatNormalize({tangents.x, tangents.y, tangents.z, 1.0f});
    delta.s = float4{1, 1, 1, 1};
    return delta;
}

void SetMotionFromDelta(const ClipConstant& constant, const ClipInput& input, const Xform& delta, MotionState& state)
{
    // A step from 0.5 to 0.6 in a 2 second clip at speed 2 covers 0.1 * 2 / 2 = 0.1 seconds. It is
    // negative when normalized time runs backwards. It must be stored first, because the
    // velocities are rates over it and the next call gets it through the state.
    state.deltaTime = input.speed == 0.0f ? 0.0f
                                          : (input.currentNormalized - input.previousNormalized) *
                                                (constant.stopTime - constant.startTime) / std::fabs(input.speed);
    SetMotionVelocitiesFromDelta(state, delta);
}

void ExtractGenericRootMotion(const ClipConstant& constant, const ClipInput& input, MotionState& state,
                              ClipSampleCache& cache)
{
    // These resets come before the early return, so a clip without motion or root curves reports
    // no motion. The other fields, deltaTime included, are then left as they were.
    state.velocity = float4{};
    state.angularVelocity = float4{};
    state.currentX = XformIdentity();
    const bool motion = HasMotionCurves(constant);
    if (!motion && !HasRootCurves(constant))
        return;

    const ClipTimes times = ComputeClipTimes(constant, input);
    const int slot = motion ? kMotionCurveMotionT : kMotionCurveRootT;
    Xform start = XformAtBoundary(constant, slot, false);
    Xform stop = XformAtBoundary(constant, slot, true);
    Xform previous = XformAtClipTime(constant, cache, slot, times.previousTime);
    Xform current = XformAtClipTime(constant, cache, slot, times.currentTime);
    if (!motion)
    {
        // Tilt has to go before the options are applied, since rotationFromStart inverts the
        // start's rotation and would otherwise mix tilt into the others.
        for (Xform* x : {&start, &stop, &previous, &current})
            x->q = ReduceToVerticalTwist(x->q);
        ApplyRootMotionOptions(constant, start, stop, previous, current, nullptr);
    }
    state.currentX = current;
    state.startX = start;
    state.stopX = stop;
    const Xform delta = ComputeMotionDelta(constant, input, times, start, stop, previous, current, !motion);
    SetMotionFromDelta(constant, input, delta, state);
}

void CapturePreviousHumanMotion(const ClipConstant& constant, const ClipInput& input, MotionState& state,
                                ClipSampleCache& cache)
{
    // Both times are computed although one is used, because the previous time's mapping depends on
    // the sign of the current one.
    const ClipTimes times = ComputeClipTimes(constant, input);
    state.previousMotionX = EvaluateMotionX(constant, cache, times.previousTime);
    state.previousRootX = EvaluateRootX(constant, cache, times.previousTime);
    state.leftFootX = EvaluateGoalX(constant, cache, kGoalLeftFoot, times.previousTime);
    state.rightFootX = EvaluateGoalX(constant, cache, kGoalRightFoot, times.previousTime);
}
} // namespace vuzezuz
