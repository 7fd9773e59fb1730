/*
 * Bends a human pose so that it looks at a target and its feet and hands reach their goals.
 * HumanSolveIK drives the sequence: the look-at works outwards from the spine to the eyes, then
 * the limbs are placed, and last their end bones are rotated. Results go into the local pose,
 * while the measurements come from the global one, so chains of globals are recomputed between
 * steps. Bones are reached through the human's bone-to-node table, where a negative node marks an
 * absent bone.
 */
#include "Runtime/Animation/vuzezuz/human/HumanIK.h"

#include "Runtime/Animation/vuzezuz/human/HumanSkeleton.h"
#include "Runtime/Animation/vuzezuz/human/LimbIK.h"
#include "Runtime/Animation/vuzezuz/math/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vuzezuz
{
namespace
{
struct LimbChain
{
    int32_t top, middle, end;
};
// Rows follow the goal index, feet before hands, which is what lets SolveLimbPosition pick the leg
// or arm limit by comparing the index with kGoalLeftHand.
constexpr LimbChain kLimbChains[kHumanGoalCount] = {
    {kHumanLeftUpperLeg, kHumanLeftLowerLeg, kHumanLeftFoot},
    {kHumanRightUpperLeg, kHumanRightLowerLeg, kHumanRightFoot},
    {kHumanLeftUpperArm, kHumanLeftLowerArm, kHumanLeftHand},
    {kHumanRightUpperArm, kHumanRightLowerArm, kHumanRightHand},
};
// The line of sight runs along the negative of this axis: LookAtRotation subtracts it, and Clamp
// builds its forward vector from -y to match.
const float4 kLookAxis{0, 1, 0, 0};

int32_t Node(const HumanBodyData& human, int bone)
{
    return human.boneNodes[bone];
}

float Clamp01(float weight)
{
    return std::clamp(weight, 0.0f, 1.0f);
}

// Where the look-at measures from and which way it faces, from one node.
struct Viewpoint
{
    float4 eye, frame;
};

struct LookAt
{
    const HumanBodyData& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;
    float4 target;

    const Xform& Global(int bone) const { return global.values[uint32_t(Node(human, bone))]; }

    // Takes the eye midpoint from the rest pose, scaled and turned by the head, so an eye that is
    // already turned does not shift the viewpoint. With either eye absent the head's own origin is
    // used. The head's global transform must be current.
    Viewpoint FromHead() const
    {
        const Xform& head = Global(kHumanHead);
        float4 eye = head.t;
        if (Node(human, kHumanLeftEye) >= 0 && Node(human, kHumanRightEye) >= 0)
        {
            const Xform* rest = human.defaultLocalPose->values.Get();
            const float4 between =
                (rest[Node(human, kHumanLeftEye)].t + rest[Node(human, kHumanRightEye)].t) * 0.5f;
            eye += QuatRotate(head.q, head.s * between);
        }
        return {eye, QuatMul(head.q, SkeletonNodePostRotation(skeleton, Node(human, kHumanHead)))};
    }

    // Aims one bone using a view that the caller measured. Bones further down the chain keep their
    // old globals, so callers recompute the chain before reading them again.
    void Turn(int bone, const Viewpoint& view, float weight)
    {
        const int32_t node = Node(human, bone);
        const float4 q = LookAtRotation(global.values[uint32_t(node)].t, view.eye, view.frame, kLookAxis, target, weight);
        TurnNodeGlobalRotation(skeleton, node, q, local, global);
    }

    void ChainFromSpine(int bone)
    {
        SkeletonPoseComputeGlobalChain(skeleton, local, global, Node(human, bone), Node(human, kHumanSpine));
    }

    // Pulls the target into the cone about the head's forward line that the
    // clamp weight leaves open: (1 - weight) x 180 degrees either side, none at
    // weight 1. A target outside is turned back onto the cone's edge, about the
    // same axis, so it keeps its distance and side.
    void Clamp(float weight)
    {
        const Viewpoint view = FromHead();
        const float4 toTarget = target - view.eye;
        const float4 forward = QuatRotate(view.frame, float4{0, -Length3(toTarget), 0, 0});
        const float4 q = QuatFromTo(forward, toTarget);
        float sine, cosine;
        // The w of a rotation is the cosine of half its angle, so the cone is halved too. At
        // weight 0.5 the cone is 90 degrees either side and cosine is about 0.707; a target 120
        // degrees off has |w| = 0.5, which is smaller, and is pulled in to 90.
        FastSinCos((1.0f - weight) * kPi * 0.5f, sine, cosine);
        const float axisLength = Length3(q);
        // A zero axis gives no direction to turn about, and the division below would fail on it.
        if (std::fabs(q.w) >= cosine || axisLength <= 0.0f)
            return;
        // Brings the vector part to length sine, so that edge has unit length. A negative w
        // describes the same rotation about the opposite axis, hence the flipped sign.
        const float scale = (q.w < 0.0f ? -sine : sine) / axisLength;
        const float4 edge{q.x * scale, q.y * scale, q.z * scale, cosine};
        target = view.eye + QuatRotate(edge, forward);
    }

    // The spine and chest are aimed from the head's origin rather than from the eye midpoint. With
    // a chest, the spine takes half the weight and the chest then works at full weight on what is
    // left; without one, the spine takes it all.
    void Body(float weight)
    {
        const bool chest = Node(human, kHumanChest) >= 0;
        Viewpoint view = FromHead();
        Turn(kHumanSpine, {Global(kHumanHead).t, view.frame}, chest ? 0.5f * weight : weight);
        if (!chest)
            return;
        // The spine's turn has carried the head along, so the view has to be measured afresh
        // before the chest is aimed.
        ChainFromSpine(kHumanHead);
        view = FromHead();
        Turn(kHumanChest, {Global(kHumanHead).t, view.frame}, weight);
    }

    void Head(float weight)
    {
        ChainFromSpine(kHumanHead);
        if (Node(human, kHumanNeck) >= 0)
            Turn(kHumanNeck, FromHead(), 0.5f * weight);
        // The head's global transform is left from before the neck turned; the
        // passes converge on the target from there.
        for (int pass = 0; pass < 3; ++pass)
        {
            // The weight is squared because the turn is applied three times: at weight 0.5 each
            // pass uses 0.25, and at weight 1 each pass aims fully.
            Turn(kHumanHead, FromHead(), weight * weight);
            const int32_t head = Node(human, kHumanHead);
            // Only the head changes between passes, so a chain of that single node is enough for
            // the next FromHead.
            SkeletonPoseComputeGlobalChain(skeleton, local, global, head, head);
        }
    }

    void Eyes(float weight)
    {
        for (int bone : {kHumanLeftEye, kHumanRightEye})
        {
            const int32_t node = Node(human, bone);
            if (node < 0)
                continue;
            // The body and head may have moved since this eye's globals were computed.
            ChainFromSpine(bone);
            const Xform& eye = global.values[uint32_t(node)];
            // Each eye looks from its own position, so the two converge on a near target.
            Turn(bone, {eye.t, QuatMul(eye.q, SkeletonNodePostRotation(skeleton, node))}, weight);
        }
    }
};

void SolveLookAt(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const float4 w{Clamp01(pose.lookAtWeight.x), Clamp01(pose.lookAtWeight.y), Clamp01(pose.lookAtWeight.z),
                   Clamp01(pose.lookAtWeight.w)};
    LookAt lookAt{human, *human.humanSkeleton, local, global, pose.lookAtPosition};
    // The clamp goes first because it moves the shared target that the later stages aim at. On its
    // own it turns no bone.
    if (w.x > 0.0f)
        lookAt.Clamp(w.x);
    if (w.y > 0.0f)
        lookAt.Body(w.y);
    if (w.z > 0.0f)
        lookAt.Head(w.z);
    if (w.w > 0.0f)
        lookAt.Eyes(w.w);
}

void SolveLimbPosition(const HumanBodyData& human, const HumanGoal& goal, int index, SkeletonPose& local,
                       SkeletonPose& global)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    const int32_t top = Node(human, kLimbChains[index].top);
    const int32_t middle = Node(human, kLimbChains[index].middle);
    const int32_t end = Node(human, kLimbChains[index].end);
    if (goal.weightT > 0.0f)
    {
        const float w = Clamp01(goal.weightT);
        // The look-at may have turned the spine, so the limb is brought up to date all the way
        // from the hips.
        SkeletonPoseComputeGlobalChain(skeleton, local, global, end, Node(human, kHumanHips));
        const float4 reached = global.values[uint32_t(end)].t;
        const float limit = index < kGoalLeftHand ? human.legStretchLimit : human.armStretchLimit;
        // The stretch aims at a point blended between the reached position and the goal, and its
        // limit fades with the weight as well: a limit of 0.1 at weight 0.5 is passed as 0.05.
        LimbStretch(skeleton, top, middle, end, reached + (goal.x.t - reached) * w, w * limit, local, global);
        SkeletonPoseComputeGlobalChain(skeleton, local, global, end, top);
        // The solver gets the full goal together with the weight, not the blended point used for
        // the stretch.
        LimbSolveIK(w, skeleton, top, middle, end, goal.x.t, local, global);
    }
    // Independent of the position weight, so a hint can act on a limb that has no position goal.
    if (goal.hintWeight > 0.0f)
    {
        SkeletonPoseComputeGlobalChain(skeleton, local, global, end, top);
        LimbSolveHint(Clamp01(goal.hintWeight), 0.05f, skeleton, top, middle, end, goal.hintPosition, local, global);
    }
}

void SolveLimbRotation(const HumanBodyData& human, const HumanGoal& goal, int index, SkeletonPose& local,
                       SkeletonPose& global, SkeletonPose& scratch)
{
    // Written as a negated test so that a NaN weight also leaves here.
    if (!(goal.weightR > 0.0f))
        return;
    const Skeleton& skeleton = *human.humanSkeleton;
    const float w = Clamp01(goal.weightR);
    const int32_t end = Node(human, kLimbChains[index].end);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, Node(human, kHumanHips));
    const float4 post = SkeletonNodePostRotation(skeleton, end);
    // The goal rotation is compared in the frame that includes the post rotation; the last line
    // multiplies by its conjugate to get back to the node's own rotation.
    const float4 current = QuatMul(global.values[uint32_t(end)].q, post);
    // A quaternion and its negative are the same rotation, so the signs are matched before the
    // linear blend, which could otherwise go the long way round.
    const float4 wanted = QuatAlign(current, goal.x.q);
    const float4 turned = QuatNormalize(current + (wanted - current) * w);
    HumanSetGoalRotation(human, QuatNormalize(QuatMul(turned, QuatConj(post))), index, local, global, scratch);
}

// The twist angle of a node in degrees: the x part of its joint rotation.
float TwistDegrees(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const BoneAxes& axes = *SkeletonNodeAxes(skeleton, node);
    // Strips the joint's fixed frames, after which x / w is the tangent of half the twist. With x
    // = 0.5 and w = 0.866 the result is 60 degrees.
    const float4 p = QuatMul(QuatMul(QuatConj(axes.preQ), local.values[uint32_t(node)].q), axes.postQ);
    if (p.w == 0.0f)
        return 180.0f;
    return std::fabs(2.0f * std::atan(p.x / p.w) * 57.29578f);
}

// The local rotation at which the joint rotation between preQ and postQ is the identity, so twist
// and swing are both zero.
float4 RestRotation(const BoneAxes& axes)
{
    return QuatNormalize(QuatMul(axes.preQ, QuatConj(axes.postQ)));
}

// The node's local rotation with the twist of its joint rotation removed and the
// swing kept.
float4 WithoutTwist(const BoneAxes& axes, const float4& rotation)
{
    const float4 h = QuatHalfAngleTangents(QuatMul(QuatMul(QuatConj(axes.preQ), rotation), axes.postQ));
    const float squared = 1.0f + h.x * h.x;
    // Splits the rotation into a twist followed by a swing and keeps the swing, the same algebra
    // as a type 1 joint. The divisor is at least 1, so it cannot vanish.
    const float4 swing = QuatNormalize({0.0f, (h.y - h.z * h.x) / squared, (h.z + h.y * h.x) / squared, 1.0f});
    return QuatNormalize(QuatMul(QuatMul(axes.preQ, swing), QuatConj(axes.postQ)));
}
} // namespace

void HumanSolveIK(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    const float4& w = pose.lookAtWeight;
    if (w.x > 0.0f || w.y > 0.0f || w.z > 0.0f || w.w > 0.0f)
        SolveLookAt(human, pose, local, global);
    for (int g = 0; g < kHumanGoalCount; ++g)
        SolveLimbPosition(human, pose.goals[g], g, local, global);
    // Runs after all positions and hints, since those still turn the parents that an end bone's
    // local rotation is derived from.
    for (int g = 0; g < kHumanGoalCount; ++g)
        SolveLimbRotation(human, pose.goals[g], g, local, global, scratch);
}

float4 LookAtRotation(const float4& bonePosition, const float4& eyePosition, const float4& frame, const float4& axis,
                      const float4& target, float weight)
{
    const float4 toTarget = target - bonePosition;
    // The vector from the bone to the point now being looked at, taken at the target's distance
    // from the eye. Turning it onto toTarget lines up the directions from the bone, not from the
    // eye, which is why Head repeats its turn.
    const float4 aim = eyePosition - QuatRotate(frame, axis * Length3(target - eyePosition)) - bonePosition;
    return QuatWeight(QuatFromTo(aim, toTarget), weight);
}

void HumanSetGoalRotation(const HumanBodyData& human, const float4& target, int goal, SkeletonPose& local,
                          SkeletonPose& global, SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    const int32_t end = Node(human, kLimbChains[goal].end);
    // The end bone must have a parent, and that parent's global rotation must be current. The
    // global pose is only read here, so it lags behind the local one on return.
    const float4 parent = global.values[uint32_t(skeleton.nodes[uint32_t(end)].parentId)].q;
    local.values[uint32_t(end)].q = QuatNormalize(QuatMul(QuatConj(parent), target));
    HumanTransferEndTwist(human, local, scratch, kLimbChains[goal].middle, kLimbChains[goal].end, 1, 0.05f);
}

void HumanTransferEndTwist(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone,
                           int32_t endBone, int iterations, float thresholdDegrees)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    const int32_t m = Node(human, middleBone), e = Node(human, endBone);
    const int32_t parent = skeleton.nodes[uint32_t(m)].parentId;
    // The middle's parent is set to identity, so the scratch rotations are relative to that parent
    // and the real global pose is not needed.
    if (parent >= 0)
        scratch.values[uint32_t(parent)].q = QuatIdentity();
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, e, m);
    const float4 endGlobal = scratch.values[uint32_t(e)].q;
    const float4 middleBefore = local.values[uint32_t(m)].q;
    const BoneAxes& middleAxes = *SkeletonNodeAxes(skeleton, m);
    const BoneAxes& endAxes = *SkeletonNodeAxes(skeleton, e);

    float previous = 0.0f;
    for (int i = 0; i < iterations; ++i)
    {
        const float twist = TwistDegrees(skeleton, local, e);
        // Growth is tolerated on the second pass, because the first one restarted both bones from
        // rest; from the third on, a larger twist than before ends the loop.
        if (twist < thresholdDegrees || (i > 1 && twist > previous))
            break;
        previous = twist;
        if (i == 0)
        {
            // The first pass discards both rotations and rebuilds them: the middle is turned below
            // by whatever brings the end back to endGlobal, so it picks up the twist.
            local.values[uint32_t(m)].q = RestRotation(middleAxes);
            local.values[uint32_t(e)].q = RestRotation(endAxes);
        }
        else
        {
            local.values[uint32_t(e)].q = WithoutTwist(endAxes, local.values[uint32_t(e)].q);
        }
        // After the first pass only the end's local rotation has changed, so its single node is
        // enough.
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, e, i == 0 ? m : e);
        float4& middle = local.values[uint32_t(m)].q;
        middle = QuatNormalize(QuatMul(QuatMul(endGlobal, QuatConj(scratch.values[uint32_t(e)].q)), middle));
        KeepBoneDirection(skeleton, middleBefore, middle, m);
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, e, m);
        // Puts the wanted orientation back and solves the end's local rotation from it, so the end
        // keeps endGlobal whatever rotation the middle was left with.
        scratch.values[uint32_t(e)].q = endGlobal;
        SkeletonPoseComputeLocalRotationChain(skeleton, scratch, local, e, e);
    }
}

float4 HumanComputeHintPosition(const HumanBodyData& human, const SkeletonPose& global, int goal)
{
    const float4 joint = global.values[uint32_t(Node(human, kLimbChains[goal].middle))].t;
    if (goal >= kGoalLeftHand)
        return joint;
    const int32_t foot = Node(human, kLimbChains[goal].end);
    const float4 frame = QuatMul(global.values[uint32_t(foot)].q, SkeletonNodePostRotation(*human.humanSkeleton, foot));
    // With a body scale of 0.8 the offset is 0.2.
    return joint - QuatRotate(frame, float4{0, 1, 0, 0}) * (0.25f * human.bodyScale);
}

float4 HumanGoalAxisRotation(int goal)
{
    // The stored goal rotations were made with this rounding of the half-root-two.
    const float half = std::bit_cast<float>(0x3F3504F7u);
    static const float4 kRotations[kHumanGoalCount] = {
        {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {half, 0, half, 0}, {0, half, 0, half}};
    // An index out of range takes the nearest goal's entry instead of reading past the table.
    return kRotations[std::clamp(goal, 0, kHumanGoalCount - 1)];
}
} // namespace vuzezuz
