/*
 * Converts between normalised muscle values and the local joint rotations of a human skeleton, and
 * holds the tables that name and index them. Going forward, a bone's muscles are gathered into
 * three degrees of freedom, scaled by the joint's limits, combined as half-angle tangents and
 * placed between the joint's fixed pre and post rotations; SkeletonNodeToDoF takes the way back.
 * HumanFoldMissingBoneMuscles has to run before HumanApplyMuscles to have an effect, because
 * applying skips absent bones along with their muscles.
 */
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"

#include "Runtime/Animation/vuzezuz/math/FastMath.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace vuzezuz
{
namespace
{
constexpr const char* kFingerNames[kHumanFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
constexpr const char* kPhalanxNames[kHumanPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
constexpr const char* kFingerDoFNames[kHumanFingerDoFCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                               "3 Stretched"};
// Offsets into one finger's group of values, in the order of kFingerDoFNames. Spread sits between
// the first two stretches, so a phalanx number is not an offset.
constexpr int kFingerStretched1 = 0, kFingerSpread = 1, kFingerStretched2 = 2, kFingerStretched3 = 3;

constexpr const char* kBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",          "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",  "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",       "RightEye",      "Jaw"};

// The position in this list is the muscle index that kBoneMuscles and the fold table use, so
// reordering it would break both. Index 21, for instance, is the left lower leg's stretch and
// stands in that bone's z slot.
constexpr const char* kMuscleNames[kHumanMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out",
    "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up",
    "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up",
    "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out",
    "Right Hand Down-Up", "Right Hand In-Out"};

// Muscles of each bone's x (twist), y and z degrees of freedom.
constexpr int32_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
    {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

// Paired by index with kTDoFReferenceBones: entry 5 is the left shoulder, with the chest as its
// reference.
constexpr int32_t kTDoFBones[kHumanTDoFCount] = {kHumanSpine,        kHumanChest,        kHumanNeck,
                                                 kHumanLeftUpperLeg, kHumanRightUpperLeg, kHumanLeftShoulder,
                                                 kHumanRightShoulder};
constexpr int32_t kTDoFReferenceBones[kHumanTDoFCount] = {kHumanHips,  kHumanSpine, kHumanChest, kHumanHips,
                                                          kHumanHips,  kHumanChest, kHumanChest};

// The length comes from the array's type, so the range check follows the table.
template <size_t N> const char* NameAt(const char* const (&names)[N], int index, const char* what)
{
    ROVED_CHECK(index >= 0 && size_t(index) < N, "", "There is no human %s %d", what, index);
    return names[index];
}

// A DoF value (-1..1 of the limits) as an angle in radians.
float DoFToAngle(float d, float minimum, float maximum)
{
    // Each side is scaled by its own limit, so 0 stays at rest however uneven the limits are: with
    // a minimum of -0.6, a value of -0.5 gives -0.3 radians. A zero limit locks that side, and a
    // limit of the wrong sign passes the value through as radians. Nothing is clamped, so 1.5 goes
    // half as far again as the limit.
    if (d < 0.0f)
        return minimum < 0.0f ? d * std::fabs(minimum) : (minimum > 0.0f ? d : 0.0f);
    return maximum > 0.0f ? d * maximum : (maximum < 0.0f ? d : 0.0f);
}

// Undoes DoFToAngle: -0.3 radians against a minimum of -0.6 gives -0.5. A side with a zero limit
// gives 0, which also avoids dividing by it.
float AngleToDoF(float a, float minimum, float maximum)
{
    if (a < 0.0f)
        return minimum < 0.0f ? -(a / minimum) : (minimum > 0.0f ? a : 0.0f);
    return maximum > 0.0f ? a / maximum : (maximum < 0.0f ? a : 0.0f);
}


// Turns about x first, then y, then z, all about fixed axes. A quarter turn about x alone gives
// (0.707, 0, 0, 0.707).
float4 EulerToQuaternion(const float4& angles)
{
    float sx, cx, sy, cy, sz, cz;
    FastSinCos(angles.x * 0.5f, sx, cx);
    FastSinCos(angles.y * 0.5f, sy, cy);
    FastSinCos(angles.z * 0.5f, sz, cz);
    return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

float4 QuaternionToEuler(const float4& p)
{
    const float x = p.x, y = p.y, z = p.z, w = p.w;
    const float sinePitch = 2.0f * (x * z - w * y);
    // Within about 0.12 degrees of a quarter turn about y, the x and z turns share one axis and
    // cannot be told apart. The combined turn is then given to x and z is left at 0: angles of 50,
    // 90 and 20 degrees come back as 30, 90 and 0.
    if (sinePitch * sinePitch >= 0.99999595f)
    {
        const float zx = 2.0f * z * x, zw = 2.0f * z * w, yw = 2.0f * y * w, xy = 2.0f * x * y;
        return {FastAtan2(2.0f * (zx * zw + yw * xy), yw * yw + zw * zw - zx * zx - xy * xy),
                FastAsin(2.0f * (w * y - x * z)), 0.0f, 0.0f};
    }
    return {FastAtan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z), FastAsin(2.0f * (w * y - x * z)),
            FastAtan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z), 0.0f};
}

float4 JointRotation(const BoneAxes& axes, const float4& dof)
{
    // Here the values are used directly as angles in radians; limits and signs play no part.
    if (axes.type == 3)
        return EulerToQuaternion(dof);
    float4 t;
    for (int i = 0; i < 3; ++i)
    {
        // Working in tangents of half angles lets the quaternion be written with w = 1 and
        // normalised at the end.
        t[i] = HalfAngleTangent(DoFToAngle(dof[i], axes.limitMin[i], axes.limitMax[i]));
        if (axes.sign[i] < 0.0f)
            t[i] = -t[i];
    }
    // The product of the swing (0, y, z, 1) and the twist (x, 0, 0, 1), so the twist acts first.
    if (axes.type == 1)
        return QuatNormalize({t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1.0f});
    // The same two factors in the opposite order, so the swing acts first; only the signs of the
    // cross terms change.
    if (axes.type == 2)
        return QuatNormalize({t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1.0f});
    return QuatNormalize({t.x, t.y, t.z, 1.0f});
}

float4 JointAngles(const BoneAxes& axes, const float4& p)
{
    if (axes.type == 3)
        return QuaternionToEuler(p);
    const float4 h = QuatHalfAngleTangents(p);
    const float squared = 1.0f + h.x * h.x;
    float4 t = h;
    // Solves the two equations of the type 1 product for y and z. Tangents (1, 0.5, 0) combine to
    // (1, 0.5, -0.5), and from there y = (0.5 + 0.5) / 2 = 0.5 and z = (-0.5 + 0.5) / 2 = 0. The
    // divisor is never below 1.
    if (axes.type == 1)
        t = {h.x, (h.y - h.z * h.x) / squared, (h.z + h.y * h.x) / squared, 0.0f};
    else if (axes.type == 2)
        t = {h.x, (h.y + h.z * h.x) / squared, (h.z - h.y * h.x) / squared, 0.0f};
    float4 angles;
    // The sign is taken off again before the angle is formed, mirroring the flip in JointRotation.
    for (int i = 0; i < 3; ++i)
        angles[i] = 2.0f * std::atan(axes.sign[i] < 0.0f ? -t[i] : t[i]);
    return angles;
}

void FoldMuscles(HumanPose& pose, int into, int from, float share)
{
    pose.muscles[into] += share * pose.muscles[from];
}
} // namespace

// ---- Names ----
const char* HumanFingerName(int index)
{
    return NameAt(kFingerNames, index, "finger");
}

const char* HumanPhalanxName(int index)
{
    return NameAt(kPhalanxNames, index, "phalanx");
}

const char* HumanFingerDoFName(int index)
{
    return NameAt(kFingerDoFNames, index, "finger degree of freedom");
}

const char* HumanBoneName(int index)
{
    return NameAt(kBoneNames, index, "bone");
}

const char* HumanMuscleName(int index)
{
    return NameAt(kMuscleNames, index, "muscle");
}

int32_t HumanTDoFBone(int index)
{
    // An index out of range answers -1 here, unlike the name lookups, which check it.
    return index >= 0 && index < kHumanTDoFCount ? kTDoFBones[index] : -1;
}

int32_t HumanTDoFReferenceBone(int index)
{
    return index >= 0 && index < kHumanTDoFCount ? kTDoFReferenceBones[index] : -1;
}

const int32_t* HumanBoneMuscles(int bone)
{
    // A bad index is clamped to the first or last bone. The row holds three muscle indices in x,
    // y, z order, with -1 where the bone has no muscle for that axis.
    return kBoneMuscles[std::clamp(bone, 0, kHumanBoneCount - 1)];
}

// ---- Poses ----
float HalfAngleTangent(float angle)
{
    // Wrapping first keeps the half angle within a quarter turn, and the limit then keeps it off
    // the point where the cosine reaches zero. An angle of 270 degrees wraps to -90, is halved to
    // -45 and gives a tangent of -1.
    const float half = std::clamp(WrapAngleToPi(angle) * 0.5f, -kHalfAngleLimit, kHalfAngleLimit);
    float sine, cosine;
    FastSinCos(half, sine, cosine);
    return sine / cosine;
}

void HumanPoseInit(HumanPose& pose)
{
    pose = HumanPose{};
}

void HandPoseInit(HandPose& hand)
{
    hand = HandPose{};
}

void HandPoseCopyFingers(const HandPose& source, HandPose& destination)
{
    // Copies the finger values and nothing else.
    std::copy(std::begin(source.fingers), std::end(source.fingers), std::begin(destination.fingers));
}

HumanPoseMask HumanPoseMaskFull()
{
    // Sets 66 bits: two full words and the lowest two of the third.
    return HumanPoseMask{{0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000003u}};
}

int HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskBitFirstGoal + kGoalLeftFoot) ? 1 : 0;
}

int HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskBitFirstGoal + kGoalRightFoot) ? 1 : 0;
}

// ---- Degrees of freedom ----
void SkeletonNodeFromDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& dof, int32_t node)
{
    Xform& x = local.values[uint32_t(node)];
    const BoneAxes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // Without axes the values are taken as half-angle tangents, with no limits or signs;
        // SkeletonNodeToDoF reads such a node back the same way.
        x.q = QuatNormalize({dof.x, dof.y, dof.z, 1.0f});
        return;
    }
    // Only the rotation is written; the node's translation and scale stay as they were.
    x.q = QuatNormalize(QuatMul(QuatMul(axes->preQ, JointRotation(*axes, dof)), QuatConj(axes->postQ)));
}

float4 SkeletonNodeToDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const float4 q = local.values[uint32_t(node)].q;
    const BoneAxes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
        return QuatHalfAngleTangents(q);
    // Moves the conjugates of the fixed rotations to the other side, which leaves the joint
    // rotation that JointRotation builds.
    const float4 p = QuatNormalize(QuatMul(QuatMul(QuatConj(axes->preQ), q), axes->postQ));
    const float4 angles = JointAngles(*axes, p);
    float4 dof;
    for (int i = 0; i < 3; ++i)
        dof[i] = AngleToDoF(angles[i], axes->limitMin[i], axes->limitMax[i]);
    return dof;
}

// ---- Muscles ----
void HumanApplyBoneMuscles(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, int bone)
{
    // Bone 0, the hips, is left alone, as its row holds no muscles. An absent bone is skipped, and
    // so are its muscle values.
    if (bone < 1 || bone >= kHumanBoneCount || human.boneNodes[bone] == -1)
        return;
    float4 dof;
    for (int i = 0; i < 3; ++i)
    {
        const int32_t muscle = kBoneMuscles[bone][i];
        // An axis without a muscle is held at 0, not left as it was: the left lower leg takes x
        // from muscle 22 and z from 21, and its y is 0.
        dof[i] = muscle == -1 ? 0.0f : pose.muscles[muscle];
    }
    SkeletonNodeFromDoF(*human.humanSkeleton, local, dof, human.boneNodes[bone]);
}

void HandApplyFingerMuscles(const int32_t* handBones, const Skeleton& humanSkeleton, const HandPose& hand,
                            SkeletonPose& local)
{
    for (int finger = 0; finger < kHumanFingerCount; ++finger)
    {
        const float* values = hand.fingers + finger * kHumanFingerDoFCount;
        // The first phalanx alone can spread, about y; all three stretch about z, and none twists.
        const float4 phalanges[kHumanPhalanxCount] = {{0.0f, values[kFingerSpread], values[kFingerStretched1], 0.0f},
                                                       {0.0f, 0.0f, values[kFingerStretched2], 0.0f},
                                                       {0.0f, 0.0f, values[kFingerStretched3], 0.0f}};
        for (int phalanx = 0; phalanx < kHumanPhalanxCount; ++phalanx)
        {
            // The hand's nodes are laid out finger by finger, so with three phalanges the index
            // finger's distal one is at 1 * 3 + 2 = 5. An absent phalanx is skipped without
            // affecting the others.
            const int32_t node = handBones[finger * kHumanPhalanxCount + phalanx];
            if (node != -1)
                SkeletonNodeFromDoF(humanSkeleton, local, phalanges[phalanx], node);
        }
    }
}

void HumanApplyMuscles(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local)
{
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        HumanApplyBoneMuscles(human, pose, local, bone);
    // A hand needs both its flag and its bone table; otherwise its finger values are not used.
    if (human.leftHandPresent && !human.leftHandBones.IsNull())
        HandApplyFingerMuscles(human.leftHandBones.Get(), *human.humanSkeleton, pose.leftHand, local);
    if (human.rightHandPresent && !human.rightHandBones.IsNull())
        HandApplyFingerMuscles(human.rightHandBones.Get(), *human.humanSkeleton, pose.rightHand, local);
}

void HumanFoldMissingBoneMuscles(const HumanBodyData& human, HumanPose& pose)
{
    // Into the neighbour, then cleared: (into, from, share) per missing bone.
    struct Fold
    {
        int32_t bone;
        int into[3], from[3];
        float share[3];
        // The number of slots in use. The shoulder rows fill their third slot with zeros, and
        // muscle 0 belongs to the spine, so running over that slot would clear it.
        int count;
    };
    // No muscle is both a source and a destination, so the order of the rows does not matter. The
    // neck goes into the head and the chest into the spine in full, while a shoulder passes on
    // only part: a left shoulder down-up of 1 adds 0.15 to the left arm's.
    static constexpr Fold kFolds[] = {
        {kHumanNeck, {9, 10, 11}, {6, 7, 8}, {1.0f, 1.0f, 1.0f}, 3},
        {kHumanChest, {0, 1, 2}, {3, 4, 5}, {1.0f, 1.0f, 1.0f}, 3},
        {kHumanLeftShoulder, {36, 37, 0}, {34, 35, 0}, {0.15f, 0.28125f, 0.0f}, 2},
        {kHumanRightShoulder, {45, 46, 0}, {43, 44, 0}, {0.15f, 0.28125f, 0.0f}, 2},
    };
    for (const Fold& fold : kFolds)
    {
        if (human.boneNodes[fold.bone] != -1)
            continue;
        for (int i = 0; i < fold.count; ++i)
        {
            FoldMuscles(pose, fold.into[i], fold.from[i], fold.share[i]);
            // Clearing the source means a second call on the same pose adds nothing more.
            pose.muscles[fold.from[i]] = 0.0f;
        }
    }
}
} // namespace vuzezuz
