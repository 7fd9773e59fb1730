#include "Runtime/Animation/vuzezuz/motion/HumanClip.h"

#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vuzezuz
{
namespace
{
// The pose components from curve values read by global index.
template <class Read> void FillHumanPose(const ClipConstant& constant, Read read, HumanPose& out)
{
    const auto value = [&](int slot, float missing)
    {
        const int32_t index = constant.motionCurveIndex[slot];
        return index == -1 ? missing : read(uint32_t(index));
    };
    const auto transform = [&](int first, Xform& x)
    {
        x.t = float4{value(first, 0.0f), value(first + 1, 0.0f), value(first + 2, 0.0f), x.t.w};
        x.q = QuatNormalize({value(first + 3, 0.0f), value(first + 4, 0.0f), value(first + 5, 0.0f),
                             value(first + 6, 1.0f)});
    };
    transform(kMotionCurveRootT, out.rootX);
    out.rootX.s = float4{1, 1, 1, 1};
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        transform(kMotionCurveGoals + 7 * goal, out.goals[goal].x);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        out.muscles[i] = value(kMotionCurveBodyMuscles + i, 0.0f);
    for (int i = 0; i < kHandFingerValueCount; ++i)
    {
        out.leftHand.fingers[i] = value(kMotionCurveLeftFingers + i, 0.0f);
        out.rightHand.fingers[i] = value(kMotionCurveRightFingers + i, 0.0f);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
    {
        for (int axis = 0; axis < 3; ++axis)
            out.tdof[k][axis] = value(kMotionCurveTDoF + 3 * k + axis, 0.0f);
    }
}

// Where the target of target matching lies: the motion transform and body root
// at the target time, the feet placed by that root, and the selected goal.
struct HumanTarget
{
    Xform motion;
    Xform root;
    Xform feet[2];
    Xform goal;
    float normalized = 1.0f;
    float whole = 0.0f;
};

float LowerFootHeight(const Xform& root, const Xform& left, const Xform& right)
{
    return std::min(XformMulRT(root, left).t.y, XformMulRT(root, right).t.y);
}

// t.x negated, rotation (x, -y, -z, w): a transform seen in the mirror.
Xform MirrorX(const Xform& x)
{
    return Xform{{-x.t.x, x.t.y, x.t.z, x.t.w}, {x.q.x, -x.q.y, -x.q.z, x.q.w}, x.s};
}

// Goal transforms the way HumanPoseAdd moves pose goals: the weighted cycle
// difference applied in the goal's own frame.
Xform AddCycleShare(const Xform& x, const Xform& difference, float weight)
{
    return XformMul(x, Xform{difference.t * weight, QuatWeight(difference.q, weight), {1, 1, 1, 1}});
}

float FootSpeedScale(float v)
{
    return std::fabs(v) < 1e-9f ? 1.0f : v;
}

// Linear and angular speed of a foot moving from `from` to `to` over deltaTime.
std::pair<float, float> FootSpeeds(const Xform& from, const Xform& to, float deltaTime)
{
    const float4 moved = to.t - from.t;
    const float4 scaled{moved.x / FootSpeedScale(from.s.x), moved.y / FootSpeedScale(from.s.y),
                        moved.z / FootSpeedScale(from.s.z), 0.0f};
    const float4 tangents = QuatHalfAngleTangents(QuatMul(QuatConj(from.q), to.q));
    const float4 angles{2.0f * std::atan(tangents.x), 2.0f * std::atan(tangents.y), 2.0f * std::atan(tangents.z),
                        0.0f};
    const float time = std::fabs(deltaTime);
    return {Length3(scaled) / time, Length3(angles) / time};
}

HumanTarget FindTarget(const ClipConstant& constant, const ClipInput& input, ClipSampleCache& cache, bool motion,
                       const Xform& stopMotion, const Xform& stopRoot, const Xform (&stopFeet)[2], bool mirrored,
                       float currentWhole)
{
    HumanTarget target;
    const int part = input.targetBodyPart;
    int goal = std::clamp(part - 2, 0, kHumanGoalCount - 1);
    if (mirrored)
        goal ^= 1;
    if (input.targetNormalized == 1.0f)
    {
        // The clip's end: its stop transforms, without sampling a curve.
        target.motion = stopMotion;
        target.root = stopRoot;
        target.feet[0] = XformMulRT(stopRoot, stopFeet[0]);
        target.feet[1] = XformMulRT(stopRoot, stopFeet[1]);
        target.goal = GetGoalStopX(constant, goal);
        target.whole = currentWhole;
        return target;
    }
    const float time = ComputeClipTimeAt(constant, input, input.targetNormalized, input.targetNormalized < 0.0f,
                                         target.normalized, target.whole);
    target.root = EvaluateRootX(constant, cache, time);
    for (int foot = 0; foot < 2; ++foot)
        target.feet[foot] = XformMulRT(target.root, EvaluateGoalX(constant, cache, foot, time));
    if (motion)
        target.motion = EvaluateMotionX(constant, cache, time);
    else
        target.motion = Xform{target.root.t, ReduceToVerticalTwist(target.root.q), {1, 1, 1, 1}};
    if (part >= 2)
        target.goal = EvaluateGoalX(constant, cache, goal, time);
    return target;
}
} // namespace

void FillHumanPoseFromValues(const ClipConstant& constant, const float* values, HumanPose& out)
{
    FillHumanPose(constant, [values](uint32_t index) { return values[index]; }, out);
}

void FillHumanPoseFromStartValues(const ClipConstant& constant, const StartStopValue* values, HumanPose& out)
{
    FillHumanPose(constant, [values](uint32_t index) { return values[index].start; }, out);
}

void FillHumanPoseFromStopValues(const ClipConstant& constant, const StartStopValue* values, HumanPose& out)
{
    FillHumanPose(constant, [values](uint32_t index) { return values[index].stop; }, out);
}

void GetReferenceHumanPose(const ClipConstant& constant, HumanPose& out)
{
    if (constant.referenceValues.count != 0)
        FillHumanPoseFromValues(constant, constant.referenceValues.begin(), out);
    else
        FillHumanPoseFromStartValues(constant, constant.startStopValues.begin(), out);
}

void EvaluateHumanClip(const ClipConstant& constant, const ClipInput& input, const float* values, MotionState& state,
                       HumanPose& pose, ClipSampleCache& cache)
{
    const ClipTimes times = ComputeClipTimes(constant, input);
    const HumanPose& cycle = constant.cycleDeltaPose;
    const bool motion = HasMotionCurves(constant);
    const bool mirrored = (constant.mirror != 0) != (input.mirror != 0);

    // The root and feet at the clip's end, from the start ones and one cycle's difference.
    const Xform stopRoot = XformMulRT(constant.startRootX, XformInverseRT(cycle.rootX));
    const Xform stopFeet[2] = {XformMulRT(constant.leftFootStartX, XformInverseRT(cycle.goals[kGoalLeftFoot].x)),
                               XformMulRT(constant.rightFootStartX, XformInverseRT(cycle.goals[kGoalRightFoot].x))};
    // The previous root and feet that CapturePreviousHumanMotion took.
    Xform keptRoot = state.previousRootX;
    Xform keptFeet[2] = {state.leftFootX, state.rightFootX};

    FillHumanPoseFromValues(constant, values, pose);

    // The four motion transforms: from the motion curves, or from the body root
    // turned only about the vertical.
    Xform start, stop, previous, current;
    if (motion)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = state.previousMotionX;
        current = EvaluateMotionX(constant, cache, times.currentTime);
    }
    else
    {
        start = constant.startRootX;
        stop = stopRoot;
        previous = keptRoot;
        current = pose.rootX;
        for (Xform* x : {&start, &stop, &previous, &current})
            *x = Xform{x->t, ReduceToVerticalTwist(x->q), {1, 1, 1, 1}};
    }
    HumanTarget target = FindTarget(constant, input, cache, motion, stop, stopRoot, stopFeet, mirrored,
                                    times.currentWhole);
    if (!motion)
    {
        if (constant.heightFromFeet)
        {
            start.t.y = std::min(start.t.y, LowerFootHeight(constant.startRootX, constant.leftFootStartX,
                                                            constant.rightFootStartX));
            stop.t.y = std::min(stop.t.y, LowerFootHeight(stopRoot, stopFeet[0], stopFeet[1]));
            previous.t.y = std::min(previous.t.y, LowerFootHeight(keptRoot, keptFeet[0], keptFeet[1]));
            current.t.y = std::min(current.t.y, LowerFootHeight(pose.rootX, pose.goals[kGoalLeftFoot].x,
                                                                pose.goals[kGoalRightFoot].x));
            target.motion.t.y = std::min(target.motion.t.y, std::max(target.feet[0].t.y, target.feet[1].t.y));
        }
        ApplyRootMotionOptions(constant, start, stop, previous, current, &target.motion);
        state.pivotFactor = constant.bakePositionXZ ? 0.0f : 1.0f;
    }

    // Loop-pose blend: the pose, the kept previous root and feet and the target
    // receive the share of one cycle's difference their place in the cycle calls
    // for, so that the cycle's end meets its start.
    if (constant.cyclic && constant.loopPoseBlend)
    {
        HumanPose share;
        HumanPoseWeight(share, cycle, times.currentNormalized);
        HumanPoseAdd(pose, pose, share);
        keptRoot = AddCycleShare(keptRoot, cycle.rootX, times.previousNormalized);
        for (int foot = 0; foot < 2; ++foot)
            keptFeet[foot] = AddCycleShare(keptFeet[foot], cycle.goals[foot].x, times.previousNormalized);
        const int goal = std::clamp(input.targetBodyPart - 2, 0, kHumanGoalCount - 1) ^ (mirrored ? 1 : 0);
        target.root = AddCycleShare(target.root, cycle.rootX, target.normalized);
        target.goal = AddCycleShare(target.goal, cycle.goals[goal].x, target.normalized);
        const float cycles = target.whole - times.currentWhole;
        if (cycles != 0.0f && std::fabs(cycles) < 2147483647.0f)
        {
            // Whole cycles between the current and the target time, in the start's frame.
            const Xform whole = RepeatCycle(XformInvMulRT(start, stop), int64_t(std::fabs(cycles)));
            const Xform step = cycles > 0.0f ? whole : XformInverseRT(whole);
            target.motion = XformMulRT(XformMulRT(start, step), XformInvMulRT(start, target.motion));
        }
    }

    // The pose's root relative to the current motion transform; goals follow it.
    const Xform root = XformInvMulRT(current, pose.rootX);
    for (HumanGoal& goal : pose.goals)
        goal.x = XformMul(root, goal.x);
    pose.rootX = root;

    state.leftFootX = XformMulRT(XformInvMulRT(previous, keptRoot), keptFeet[0]);
    state.rightFootX = XformMulRT(XformInvMulRT(previous, keptRoot), keptFeet[1]);

    Xform delta = ComputeMotionDelta(constant, input, times, start, stop, previous, current, !motion);
    Xform targetMotion = XformInvMulRT(current, target.motion);
    Xform targetRoot = XformInvMulRT(target.motion, target.root);
    Xform targetGoal = target.goal;
    if (mirrored)
    {
        HumanPoseMirror(pose);
        delta = MirrorX(delta);
        std::swap(state.leftFootX, state.rightFootX);
        state.leftFootX = HumanMirrorGoalX(state.leftFootX, kGoalLeftFoot);
        state.rightFootX = HumanMirrorGoalX(state.rightFootX, kGoalRightFoot);
        targetMotion = MirrorX(targetMotion);
        targetRoot = MirrorX(targetRoot);
        targetGoal = MirrorX(targetGoal);
    }
    state.targetX = targetMotion;
    if (input.targetBodyPart >= 1)
        state.targetX = XformMulRT(state.targetX, targetRoot);
    if (input.targetBodyPart >= 2)
        state.targetX = XformMulRT(state.targetX, targetGoal);

    state.currentX = current;
    SetMotionFromDelta(constant, input, delta, state);

    if (state.deltaTime == 0.0f)
    {
        state.leftFootSpeed = state.leftFootAngularSpeed = state.rightFootSpeed = state.rightFootAngularSpeed = 0.0f;
        return;
    }
    const auto left = FootSpeeds(state.leftFootX, XformMulRT(delta, pose.goals[kGoalLeftFoot].x), state.deltaTime);
    const auto right = FootSpeeds(state.rightFootX, XformMulRT(delta, pose.goals[kGoalRightFoot].x), state.deltaTime);
    state.leftFootSpeed = left.first;
    state.leftFootAngularSpeed = left.second;
    state.rightFootSpeed = right.first;
    state.rightFootAngularSpeed = right.second;
}
} // namespace vuzezuz
