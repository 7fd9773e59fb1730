#include "Runtime/Animation/vuzezuz/avatar/AvatarSteps.h"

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
} // namespace

void ComputeFeetPivot(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarMotionState& memory,
                      AvatarFrameOutput& output, AvatarScratch& scratch)
{
    if (!AvatarHasHuman(constant) || scratch.motion == nullptr || scratch.humanPoseB == nullptr)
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
        leftSpeed = Length3(InverseTransformPoint(left, TransformPoint(delta, leftGoal))) / dt;
        rightSpeed = Length3(InverseTransformPoint(right, TransformPoint(delta, rightGoal))) / dt;
    }
    if (memory.m_FirstEval == 0)
    {
        const float4 pivot = left.t + (right.t - left.t) * memory.m_PivotWeight;
        const float4 error = memory.m_Pivot - pivot;
        const float o = input.feetPivotFactor * motion.pivotFactor;
        delta.t = delta.t + QuatRotate(delta.q, delta.s * float4{o * error.x, 0.0f, o * error.z, 0.0f});
        SetMotionVelocityFromDelta(motion, delta.t);
    }
    float m = 0.0f;
    if (leftSpeed + rightSpeed > 0.0f)
    {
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
    if (AvatarHasHuman(constant))
        delta.t = delta.t * constant.m_HumanData->bodyScale;
    memory.m_AvatarX = XformMul(memory.m_AvatarX, delta);
}
} // namespace vuzezuz
