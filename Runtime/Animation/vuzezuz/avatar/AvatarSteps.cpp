/*
 * Carries a frame's root motion and human pose from the scratch records into the avatar skeleton's
 * pose. ComputeFeetPivot corrects the scratch motion from which ApplyRootMotionToAvatar advances
 * m_AvatarX, while the human steps turn the pose into a skeleton pose, solve its IK goals and
 * retarget it. The steps share AvatarMotionState as their memory between evaluations, and hand
 * work on through output humanPoseA and the goals of scratch humanPoseB. A step returns without
 * effect when a record it tests for is absent.
 */
#include "Runtime/Animation/vuzezuz/avatar/AvatarSteps.h"

#include "Runtime/Animation/vuzezuz/human/HumanIK.h"
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/human/HumanSkeleton.h"

#include <algorithm>
#include <cmath>

namespace vuzezuz
{
namespace
{
float SafeScale(float s)
{
    return std::fabs(s) < 1e-9f ? 1.0f : s;
}

// X^-1 applied to a point, scale components below 1e-9 taken as 1.
float4 InverseTransformPoint(const Xform& x, const float4& p)
{
    const float4 local = QuatRotate(QuatConj(x.q), p - x.t);
    return {local.x / SafeScale(x.s.x), local.y / SafeScale(x.s.y), local.z / SafeScale(x.s.z), 0.0f};
}

float4 TransformPoint(const Xform& x, const float4& p)
{
    return x.t + QuatRotate(x.q, x.s * p);
}

bool HumanStepsRun(const AvatarConstant& constant, const AvatarScratch& scratch, const AvatarFrameOutput& output)
{
    // Output poses B and C are not tested, so they must exist whenever humanPoseA does.
    return AvatarIsHuman(constant) && scratch.humanPoseB != nullptr && output.humanPoseA != nullptr;
}

// Rotations as vectors of per-axis angles (twice the half-angle arctangents).
float4 AngleVector(const float4& q)
{
    // A tangent of 1 gives atan(1) = 0.785, doubled to 1.571 radians. QuatFromAngleVector goes the
    // other way, and its normalisation is what lets w start as a plain 1.
    const float4 h = QuatHalfAngleTangents(q);
    return {2.0f * std::atan(h.x), 2.0f * std::atan(h.y), 2.0f * std::atan(h.z), 0.0f};
}

float4 QuatFromAngleVector(const float4& v)
{
    return QuatNormalize({HalfAngleTangent(v.x), HalfAngleTangent(v.y), HalfAngleTangent(v.z), 1.0f});
}

// The part of a step towards the goal that the frame allows: none below the dead
// zone, twice the speed above the fast threshold, never past the goal.
float4 LimitStep(const float4& step, float allowedSpeed, float deadZone, float fast, float dt)
{
    const float length = Length3(step);
    // A zero step would make needed 0 and the ratio below 0 / 0. The caller has to keep dt above 0
    // as well.
    if (!(length > 0.0f))
        return step;
    float speed = allowedSpeed <= deadZone ? 0.0f : allowedSpeed;
    if (speed > fast)
        speed *= 2.0f;
    const float needed = length / dt;
    // With a step of 0.5, dt 0.1, dead zone 0.1 and fast 1, needed is 5: an allowed speed of 0.05
    // gives no step, 0.8 gives 0.5 * 0.8 / 5 = 0.08, and 3 doubles to 6 and yields the whole 0.5.
    return step * (std::min(speed, needed) / needed);
}

void ClearIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.goals)
        goal.weightT = goal.weightR = goal.hintWeight = 0.0f;
    pose.lookAtWeight = float4{0, 0, 0, 0};
}

bool IKActive(const HumanPose& pose)
{
    // The look-at counts only with all four weights above 0, whereas a single positive weight of
    // one goal is enough.
    const float4& w = pose.lookAtWeight;
    if (w.x > 0.0f && w.y > 0.0f && w.z > 0.0f && w.w > 0.0f)
        return true;
    for (const HumanGoal& goal : pose.goals)
        if (goal.weightT > 0.0f || goal.weightR > 0.0f || goal.hintWeight > 0.0f)
            return true;
    return false;
}
} // namespace

void ComputeFeetPivot(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarMotionState& memory,
                      AvatarFrameOutput& output, AvatarScratch& scratch)
{
    if (!AvatarIsHuman(constant) || scratch.motion == nullptr || scratch.humanPoseB == nullptr)
        return;
    MotionState& motion = *scratch.motion;
    Xform delta = GetMotionDeltaTransform(motion);
    const Xform& left = motion.leftFootX;
    const Xform& right = motion.rightFootX;
    const float4 leftGoal = scratch.humanPoseB->goals[kGoalLeftFoot].x.t;
    const float4 rightGoal = scratch.humanPoseB->goals[kGoalRightFoot].x.t;
    const float dt = motion.deltaTime;
    float leftSpeed = 0.0f, rightSpeed = 0.0f;
    if (dt != 0.0f)
    {
        // The goal, carried along by the frame's motion, is expressed in the space of the motion's
        // own foot transform; its distance from that origin over dt is the foot's speed.
        leftSpeed = Length3(InverseTransformPoint(left, TransformPoint(delta, leftGoal))) / dt;
        rightSpeed = Length3(InverseTransformPoint(right, TransformPoint(delta, rightGoal))) / dt;
    }
    // This frame's pivot is taken with the weight chosen by the previous evaluation, so the
    // correction has to come before m_PivotWeight and m_Pivot are replaced below.
    if (memory.m_FirstEval == 0)
    {
        const float4 pivot = left.t + (right.t - left.t) * memory.m_PivotWeight;
        const float4 error = memory.m_Pivot - pivot;
        const float o = input.feetPivotFactor * motion.pivotFactor;
        // The error's height is dropped. Writing the result back as velocity lets
        // ApplyRootMotionToAvatar, which reads its delta from the same motion, pick the correction
        // up.
        delta.t = delta.t + QuatRotate(delta.q, delta.s * float4{o * error.x, 0.0f, o * error.z, 0.0f});
        SetMotionVelocityFromDelta(motion, delta.t);
    }
    float m = 0.0f;
    if (leftSpeed + rightSpeed > 0.0f)
    {
        // Speeds of 3 left and 1 right give 0.75, hence m = 0.25 and, with a pivotFactor of 1, a
        // weight of 0.75: the pivot sits nearer the right, slower foot. Equal or zero speeds give
        // 0.5, the midpoint.
        m = std::max(leftSpeed / (leftSpeed + rightSpeed), 0.0f);
        m = m > 1.0f ? 0.5f : m - 0.5f;
    }
    memory.m_PivotWeight = m * motion.pivotFactor + 0.5f;
    memory.m_Pivot = leftGoal + (rightGoal - leftGoal) * memory.m_PivotWeight;
    Xform scaled = delta;
    scaled.t = scaled.t * constant.m_HumanData->bodyScale;
    output.motionX = XformMul(memory.m_AvatarX, scaled);
}

void ApplyRootMotionToAvatar(const AvatarConstant& constant, const AvatarFrameInput&, AvatarScratch& scratch,
                             AvatarMotionState& memory, AvatarFrameOutput&)
{
    if (scratch.motion == nullptr)
        return;
    Xform delta = GetMotionDeltaTransform(*scratch.motion);
    if (AvatarIsHuman(constant))
        delta.t = delta.t * constant.m_HumanData->bodyScale;
    // This accumulates, so a second call in the same frame would apply the motion twice.
    memory.m_AvatarX = XformMul(memory.m_AvatarX, delta);
}

void EvaluateHumanPoseStep(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarScratch& scratch,
                           AvatarMotionState& memory, AvatarFrameOutput& output, bool singlePose)
{
    if (!HumanStepsRun(constant, scratch, output) || scratch.humanPoseA == nullptr)
        return;
    const HumanBodyData& human = *constant.m_HumanData;
    HumanPose& base = *scratch.humanPoseA;
    HumanPose& work = *scratch.humanPoseB;
    const Xform x = memory.m_AvatarX;
    // The detail pose is a copy because work, which it comes from, is passed to the same
    // HumanPoseToSkeleton call as a separate argument.
    HumanPose detail;
    HumanPoseInit(detail);
    if (singlePose)
        HumanPoseCopy(base, work, 0);
    else
        detail = work;
    HumanPoseToSkeleton(human, base, singlePose ? nullptr : &detail, x, work, *output.humanPoseA, *output.humanPoseB);
    // Clearing comes before the foot correction, which raises the foot goals to full weight; in
    // the other order those weights would be lost to EvaluateAvatarIKStep.
    ClearIKWeights(work);
    if (input.ikOnFeet != 0)
    {
        ApplyFootCorrection(1, constant, input, memory, output, scratch);
        ApplyFootCorrection(0, constant, input, memory, output, scratch);
    }
}

void ApplyFootCorrection(int foot, const AvatarConstant& constant, const AvatarFrameInput& input,
                         AvatarMotionState& memory, AvatarFrameOutput& output, AvatarScratch& scratch)
{
    if (!HumanStepsRun(constant, scratch, output) || scratch.motion == nullptr)
        return;
    const bool left = foot == 1;
    HumanGoal& goal = scratch.humanPoseB->goals[left ? kGoalLeftFoot : kGoalRightFoot];
    Xform& stood = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const MotionState& motion = *scratch.motion;
    const float footSpeed = left ? motion.leftFootSpeed : motion.rightFootSpeed;
    const float footTurnSpeed = left ? motion.leftFootAngularSpeed : motion.rightFootAngularSpeed;

    // Both values compare output.motionX with m_AvatarX as it stands now, so they depend on
    // whether ApplyRootMotionToAvatar has already advanced it.
    const float moved = Length3(output.motionX.t - memory.m_AvatarX.t);
    const float4 turned = AngleVector(QuatMul(QuatConj(memory.m_AvatarX.q), output.motionX.q));
    goal.weightT = goal.weightR = 1.0f;

    const float dt = input.deltaTime;
    if (input.stabilizeFeet && memory.m_FirstEval == 0 && dt > 0.0f)
    {
        // The step is worked out in the axes of the standing foot. When avatar and foot speed add
        // up to 0.1 or less, the foot does not move at all.
        const float4 step =
            LimitStep(QuatRotate(QuatConj(stood.q), goal.x.t - stood.t), moved / dt + footSpeed, 0.1f, 1.0f, dt);
        const float4 relative = QuatMul(QuatConj(stood.q), goal.x.q);
        const float4 angles = AngleVector(relative);
        const float4 turn = Length3(angles) > 0.0f
                                ? QuatFromAngleVector(LimitStep(angles, Length3(turned) / dt + footTurnSpeed,
                                                                0.17453292f, 1.7453293f, dt))
                                : relative;
        // stood refers into the motion memory, so the memory moves with the foot. The position is
        // updated before the rotation because the step is in the axes of the old one.
        stood.t = stood.t + QuatRotate(stood.q, stood.s * step);
        stood.q = QuatMul(stood.q, turn);
        goal.x = stood;
    }

    // A bodyScale of 1 and a footSideOffset of 0.05 give -0.05 for the left foot and 0.05 for the
    // right, along the goal's z axis. Leaving out y below keeps the foot's height.
    const float offset = (left ? -1.0f : 1.0f) * constant.m_HumanData->bodyScale * constant.m_HumanData->footSideOffset;
    const float4 side = QuatRotate(goal.x.q, float4{0, 0, offset, 0});
    goal.x.t += memory.m_AvatarX.s * float4{side.x, 0.0f, side.z, 0.0f};
}

void EvaluateAvatarIKStep(const AvatarConstant& constant, const AvatarFrameInput&, AvatarScratch& scratch,
                          AvatarMotionState& memory, AvatarFrameOutput& output, bool firstPass)
{
    if (!HumanStepsRun(constant, scratch, output))
        return;
    const HumanBodyData& human = *constant.m_HumanData;
    HumanPose& pose = *scratch.humanPoseB;
    const bool active = IKActive(pose);
    // The root goes in first so that the global pose computed below is built on it.
    output.humanPoseA->values[0] = pose.rootX;
    if (active || firstPass)
    {
        SkeletonPoseComputeGlobal(*human.humanSkeleton, *output.humanPoseA, *output.humanPoseB);
        if (firstPass)
            for (int g = 0; g < kHumanGoalCount; ++g)
                pose.goals[g].hintPosition = HumanComputeHintPosition(human, *output.humanPoseB, g);
        if (active)
            HumanSolveIK(human, pose, *output.humanPoseA, *output.humanPoseB, *output.humanPoseC);
    }
    // The feet are recorded whether or not the solver ran, as ApplyFootCorrection starts from them
    // next time. After the clearing, a further pass solves only what has been given weight anew.
    memory.m_LeftFootX = pose.goals[kGoalLeftFoot].x;
    memory.m_RightFootX = pose.goals[kGoalRightFoot].x;
    ClearIKWeights(pose);
}

void RetargetHumanToAvatarSkeleton(const AvatarConstant& constant, const AvatarFrameInput&, AvatarScratch& scratch,
                                   AvatarMotionState& memory, AvatarFrameOutput& output)
{
    if (!HumanStepsRun(constant, scratch, output) || scratch.skeletonPose == nullptr ||
        constant.m_AvatarSkeletonPose.IsNull() || constant.m_HumanToAvatarIndices.count == 0)
        return;
    const HumanBodyData& human = *constant.m_HumanData;
    const Skeleton& humanSkeleton = *human.humanSkeleton;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    const int32_t* toAvatar = constant.m_HumanToAvatarIndices.begin();
    const int32_t host = toAvatar[0];
    const int32_t hips = human.boneNodes[kHumanHips];
    SkeletonPose& pose = *output.humanPoseB;
    SkeletonPose& avatar = *scratch.skeletonPose;

    // Working on a copy keeps humanPoseA as the IK step left it.
    SkeletonPoseCopy(*output.humanPoseA, pose);
    HumanTwistSolve(human, pose, *output.humanPoseC);
    SkeletonPoseCopy(*constant.m_AvatarSkeletonPose, avatar);
    avatar.values[0] = memory.m_AvatarX;
    // The hips go from the human root's space into the avatar's, through the
    // avatar node hosting that root.
    SkeletonPoseComputeGlobalChain(humanSkeleton, pose, pose, hips, hips);
    if (host >= 0)
    {
        // The root value is swapped for the host's global transform only after the hips have gone
        // global, so the local step below expresses them relative to the host. With plain
        // translations, hips at height 1.0 and a host at 0.2 give a local 0.8.
        SkeletonPoseComputeGlobalChain(avatarSkeleton, avatar, avatar, host, 0);
        pose.values[0] = avatar.values[uint32_t(host)];
        SkeletonPoseComputeLocalChain(avatarSkeleton, avatar, avatar, host, 0);
    }
    SkeletonPoseComputeLocalChain(humanSkeleton, pose, pose, hips, hips);
    // The scatter writes human node 0 onto the host, so it is given the host's local value and the
    // host ends up unchanged.
    if (host >= 0)
        pose.values[0] = avatar.values[uint32_t(host)];
    SkeletonPoseScatter(pose, avatar, constant.m_HumanToAvatarIndices.count, toAvatar);
}
} // namespace vuzezuz
