/*
 * Builds the local pose of a human skeleton from muscle values. HumanPoseToSkeleton starts from
 * the default pose, applies muscles, measures the body in global space and stores the hips
 * relative to it, so that node 0 can carry the body transform itself. One local and global pose
 * pair passes through the steps: local is the result, and global is scratch that later steps
 * refill only along the chain they need. HumanTwistSolve is a separate pass over the local pose.
 * HumanMissingBoneUsed has to return null first, since the nodes it checks are then used as array
 * indices untested.
 */
#include "Runtime/Animation/vuzezuz/human/HumanSkeleton.h"

#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"

namespace vuzezuz
{
namespace
{
constexpr int32_t kBonesUsed[] = {kHumanHips,      kHumanLeftUpperLeg,  kHumanRightUpperLeg, kHumanLeftLowerLeg,
                                  kHumanRightLowerLeg, kHumanLeftFoot,  kHumanRightFoot,     kHumanSpine,
                                  kHumanHead,      kHumanLeftUpperArm,  kHumanRightUpperArm, kHumanLeftLowerArm,
                                  kHumanRightLowerArm, kHumanLeftHand,  kHumanRightHand};

struct TwistPair
{
    int32_t bone, child;
    float HumanBodyData::*share;
};
// The lower bone of each limb comes before the upper one. In the other order, twist passed from
// the upper arm into the forearm would be shared again and reach the hand.
constexpr TwistPair kTwistPairs[] = {
    {kHumanLeftLowerArm, kHumanLeftHand, &HumanBodyData::forearmTwistShare},
    {kHumanLeftUpperArm, kHumanLeftLowerArm, &HumanBodyData::upperArmTwistShare},
    {kHumanRightLowerArm, kHumanRightHand, &HumanBodyData::forearmTwistShare},
    {kHumanRightUpperArm, kHumanRightLowerArm, &HumanBodyData::upperArmTwistShare},
    {kHumanLeftLowerLeg, kHumanLeftFoot, &HumanBodyData::lowerLegTwistShare},
    {kHumanLeftUpperLeg, kHumanLeftLowerLeg, &HumanBodyData::upperLegTwistShare},
    {kHumanRightLowerLeg, kHumanRightFoot, &HumanBodyData::lowerLegTwistShare},
    {kHumanRightUpperLeg, kHumanRightLowerLeg, &HumanBodyData::upperLegTwistShare},
};

int32_t Node(const HumanBodyData& human, int bone)
{
    return human.boneNodes[bone];
}

bool Has(const HumanBodyData& human, int bone)
{
    return Node(human, bone) >= 0;
}

int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.nodes[uint32_t(node)].parentId;
}

// x placed in X's frame, its translation first scaled by the body scale.
Xform PlaceScaled(const Xform& frame, const Xform& x, float scale)
{
    return XformMul(frame, Xform{x.t * scale, x.q, x.s});
}

float4 XAxisOf(const float4& q)
{
    return {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y),
            0.0f};
}

// The rotation of the matrix with columns x, y, z.
float4 RotationFromColumns(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // Each branch yields the quaternion scaled by four times one of its components. The tests pick
    // a component whose term is at least 1, so normalising never divides by something near zero.
    // Identity columns give (0, 0, 0, 4), normalised to (0, 0, 0, 1).
    if (m00 >= 0.0f && m11 + m22 >= 0.0f)
        q = {m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22};
    else if (m00 >= 0.0f)
        q = {1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    else if (m11 >= m22)
        q = {m01 + m10, 1.0f - m00 + m11 - m22, m21 + m12, m02 - m20};
    else
        q = {m02 + m20, m21 + m12, 1.0f - m00 - m11 + m22, m10 - m01};
    return QuatNormalize(q);
}

void PlaceGoals(const HumanBodyData& human, const HumanPose& source, const Xform& x, HumanPose& work)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const Xform& goal = source.goals[g].x;
        Xform placed = PlaceScaled(x, goal, human.bodyScale);
        if (g == kGoalLeftFoot || g == kGoalRightFoot)
        {
            // The goal holds the ankle; the sole lies one foot length along the foot's axis.
            const BoneAxes* axes = SkeletonNodeAxes(skeleton, Node(human, g == kGoalLeftFoot ? kHumanLeftFoot : kHumanRightFoot));
            const float length = axes != nullptr ? axes->length : 0.0f;
            placed.t += QuatRotate(placed.q, x.s * goal.s * float4{-length, 0.0f, 0.0f, 0.0f});
        }
        work.goals[g].x = placed;
    }
}

void ApplyBoneMuscles(const HumanBodyData& human, HumanPose& work, SkeletonPose& local)
{
    // Folding comes first because the muscles of a bone the human lacks turn nothing, and their
    // share of the motion would be lost. It rewrites the muscles, so it works on the copy in work
    // and not on the caller's pose.
    HumanFoldMissingBoneMuscles(human, work);
    HumanApplyMuscles(human, work, local);
}

// The hips in the body's frame: their global placement seen from the body.
void PlaceHips(const HumanBodyData& human, const Xform& body, const SkeletonPose& global, SkeletonPose& local)
{
    // Multiplies by the inverse of the body transform, taking its scale as one. Once node 0 holds
    // the root transform, the measured body frame lands on it.
    const uint32_t hips = uint32_t(Node(human, kHumanHips));
    const Xform& g = global.values[hips];
    const float4 inverse = QuatConj(body.q);
    local.values[hips] = Xform{QuatRotate(inverse, g.t - body.t), QuatMul(inverse, g.q), g.s};
}
} // namespace

const char* HumanMissingBoneUsed(const HumanBodyData& human)
{
    const Skeleton* skeleton = human.humanSkeleton.Get();
    if (skeleton == nullptr || human.defaultLocalPose.IsNull() ||
        human.defaultLocalPose->count != skeleton->nodeCount)
        return "skeleton";
    for (int32_t bone : kBonesUsed)
        if (Node(human, bone) < 0 || uint32_t(Node(human, bone)) >= skeleton->nodeCount)
            return HumanBoneName(bone);
    // PlaceHips writes the hips relative to the node that receives the root transform, so they
    // must hang directly under node 0.
    if (Parent(*skeleton, Node(human, kHumanHips)) != 0)
        return HumanBoneName(kHumanHips);
    for (const TwistPair& pair : kTwistPairs)
        for (int32_t bone : {pair.bone, pair.child})
            if (SkeletonNodeAxes(*skeleton, Node(human, bone)) == nullptr)
                return HumanBoneName(bone);
    return nullptr;
}

// ---- Pose to skeleton ----

void HumanPoseToSkeleton(const HumanBodyData& human, const HumanPose& base, const HumanPose* detail, const Xform& x,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    HumanPoseCopy(work, base, 0);
    work.rootX = PlaceScaled(x, base.rootX, human.bodyScale);
    PlaceGoals(human, detail != nullptr ? *detail : base, x, work);

    // Muscles set rotations only, so the bone offsets, and rotations no muscle touches, come from
    // the default pose.
    SkeletonPoseCopy(*human.defaultLocalPose, local);
    ApplyBoneMuscles(human, work, local);
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // This must run while global still matches local, before the detail muscles move the limbs and
    // with them the mass centre.
    PlaceHips(human, HumanComputeBodyX(human, global), global, local);

    if (detail != nullptr)
    {
        // The root and goals in work are already placed and must survive, so only muscles, fingers
        // and offsets are taken from the detail pose. The hips are not placed again.
        HumanPoseCopy(work, *detail, kHumanPoseCopySkipTransforms);
        ApplyBoneMuscles(human, work, local);
    }
    if (human.translationDoFPresent)
        HumanApplyTDoF(human, work, local, global);
    local.values[0] = work.rootX;
}

// ---- Body placement ----

float4 HumanBoneMassCenter(const HumanBodyData& human, const SkeletonPose& global, int bone)
{
    const auto p = [&](int b) { return global.values[uint32_t(Node(human, b))].t; };
    const auto mid = [&](int a, int b) { return (p(a) + p(b)) * 0.5f; };
    switch (bone)
    {
    case kHumanHips:
        return (p(kHumanLeftUpperLeg) + p(kHumanRightUpperLeg) + p(kHumanSpine)) * 0.33333334f;
    case kHumanLeftUpperLeg:
    case kHumanRightUpperLeg:
    case kHumanLeftLowerLeg:
    case kHumanRightLowerLeg:
        // Bones alternate left and right, so bone + 2 is the next joint on the same side: 1 (left
        // upper leg) averages with 3 (left lower leg).
        return mid(bone, bone + 2);
    case kHumanSpine:
        // Without a chest the spine's part reaches up to the arms; the weights 0.1 + 0.45 + 0.45
        // still sum to 1.
        return Has(human, kHumanChest)
                   ? mid(kHumanSpine, kHumanChest)
                   : p(kHumanSpine) * 0.1f + (p(kHumanLeftUpperArm) + p(kHumanRightUpperArm)) * 0.45f;
    case kHumanChest:
        if (Has(human, kHumanNeck) && Has(human, kHumanLeftShoulder) && Has(human, kHumanRightShoulder))
            return (p(kHumanChest) + p(kHumanNeck) + p(kHumanLeftShoulder) + p(kHumanRightShoulder)) * 0.25f;
        return (p(kHumanChest) + p(kHumanLeftUpperArm) + p(kHumanRightUpperArm)) * 0.33333334f;
    case kHumanNeck:
        return mid(kHumanNeck, kHumanHead);
    case kHumanLeftShoulder:
    case kHumanRightShoulder:
    case kHumanLeftUpperArm:
    case kHumanRightUpperArm:
        return mid(bone, bone + 2);
    case kHumanLeftLowerArm:
        // Spans the upper arm to the hand, unlike the right side: body placements
        // recorded with this centre depend on it.
        return mid(kHumanLeftUpperArm, kHumanLeftHand);
    case kHumanRightLowerArm:
        return mid(kHumanRightLowerArm, kHumanRightHand);
    default: // feet, head, hands, toes, eyes, jaw
        return p(bone);
    }
}

float4 HumanComputeBodyRotation(const HumanBodyData& human, const SkeletonPose& global)
{
    const auto p = [&](int b) { return global.values[uint32_t(Node(human, b))].t; };
    const float4 up = Normalize3((p(kHumanLeftUpperArm) + p(kHumanRightUpperArm)) * 0.5f -
                                     (p(kHumanLeftUpperLeg) + p(kHumanRightUpperLeg)) * 0.5f);
    const float4 right = Normalize3(p(kHumanRightUpperLeg) - p(kHumanLeftUpperLeg) + p(kHumanRightUpperArm) -
                                        p(kHumanLeftUpperArm));
    // The measured up is kept and x is rebuilt from it: up x (right x up) is right without its
    // part along up, so a slanted shoulder or hip line does not tilt the frame.
    const float4 z = Cross3(right, up);
    const float4 x = Cross3(up, z);
    // The result is relative to the reference: a measured frame equal to referenceX.q gives the
    // identity.
    return QuatNormalize(QuatMul(RotationFromColumns(x, up, z), QuatConj(human.referenceX.q)));
}

Xform HumanComputeBodyX(const HumanBodyData& human, const SkeletonPose& global)
{
    float4 sum{0, 0, 0, 0};
    float mass = 0.0f;
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // Absent bones are left out of both sums, so the rest still form a true average: mass 2 at
        // height 1.0 and mass 1 at 0.4 give 2.4 / 3 = 0.8.
        if (!Has(human, bone))
            continue;
        sum += HumanBoneMassCenter(human, global, bone) * human.boneMasses[bone];
        mass += human.boneMasses[bone];
    }
    Xform body;
    // A description without masses has no centre: its origin stands in.
    body.t = mass > 0.0f ? sum / mass : float4{0, 0, 0, 0};
    body.t.w = 0.0f;
    body.q = HumanComputeBodyRotation(human, global);
    return body;
}

void HumanApplyTDoF(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    for (int k = 0; k < kHumanTDoFCount; ++k)
    {
        const int32_t bone = HumanTDoFBone(k);
        if (bone < 0 || !Has(human, bone) || !Has(human, HumanTDoFReferenceBone(k)))
            continue;
        const int32_t a = Node(human, bone);
        const int32_t r = Node(human, HumanTDoFReferenceBone(k));
        // Only the placement below the reference bone's parent matters, so that parent stands at
        // identity and the chain is rebuilt from local. Global may be out of date here, since
        // detail muscles can have changed local after it was computed.
        if (Parent(skeleton, r) != -1)
            global.values[uint32_t(Parent(skeleton, r))] = XformIdentity();
        global.values[uint32_t(r)] = local.values[uint32_t(r)];
        SkeletonPoseComputeGlobalChain(skeleton, local, global, a, r);
        const Xform& reference = global.values[uint32_t(r)];
        const float4 frame = QuatNormalize(QuatMul(reference.q, SkeletonNodePostRotation(skeleton, r)));
        global.values[uint32_t(a)].t += QuatRotate(frame, reference.s * pose.tdof[k] * human.bodyScale);
        SkeletonPoseComputeLocalChain(skeleton, global, local, a, a);
    }
}

// ---- Twist ----

void HumanTwistBone(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& global, int32_t bone,
                    int32_t child, float factor)
{
    const Skeleton& skeleton = *human.humanSkeleton;
    const int32_t b = Node(human, bone), c = Node(human, child);
    if (Parent(skeleton, b) != -1)
        global.values[uint32_t(Parent(skeleton, b))].q = QuatIdentity();
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, c, b);
    const float4 childRotation = global.values[uint32_t(c)].q;
    const float4 oldRotation = local.values[uint32_t(b)].q;

    float4 dof = SkeletonNodeToDoF(skeleton, local, b);
    // With factor 0.5 a twist of 0.6 leaves 0.3 in the bone, and the child's correction below
    // takes up the rest.
    dof.x *= factor;
    SkeletonNodeFromDoF(skeleton, local, dof, b);
    // Rebuilding from the scaled values can swing the bone as well as untwist it; turning it back
    // keeps the child's joint in place.
    KeepBoneDirection(skeleton, oldRotation, local.values[uint32_t(b)].q, b);

    SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, c, b);
    // Nodes between the two follow the bone, and the child alone gets its saved orientation back;
    // its local rotation then absorbs the removed twist.
    global.values[uint32_t(c)].q = childRotation;
    SkeletonPoseComputeLocalRotationChain(skeleton, global, local, c, c);
}

void HumanTwistSolve(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& global)
{
    for (const TwistPair& pair : kTwistPairs)
        HumanTwistBone(human, local, global, pair.bone, pair.child, human.*pair.share);
}

void KeepBoneDirection(const Skeleton& skeleton, const float4& oldRotation, float4& newRotation, int32_t node)
{
    const BoneAxes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 now = XAxisOf(QuatNormalize(QuatMul(newRotation, axes->postQ)));
    const float4 before = XAxisOf(QuatNormalize(QuatMul(oldRotation, axes->postQ)));
    // The correction is multiplied on the left because both axes are measured in the parent's
    // space.
    newRotation = QuatNormalize(QuatMul(QuatFromTo(now, before), newRotation));
}
} // namespace vuzezuz
