#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/math/Xform.h"
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"

#include <cstdint>

// A humanoid pose in normalised muscle space, independent of any character's
// proportions and joint frames: a body transform, 52 body muscles, 20 finger
// muscles per hand, four IK goals, a look-at target and seven translation offsets.
// The conversions between a node's rotation and its degree-of-freedom values
// (through the node's BoneAxes) turn muscles into bone rotations.
namespace vuzezuz
{
constexpr int kHumanBoneCount = 24;
constexpr int kHumanMuscleCount = 52;
constexpr int kHumanFingerCount = 5;
constexpr int kHumanPhalanxCount = 3;
constexpr int kHumanFingerDoFCount = 4;
constexpr int kHandFingerValueCount = kHumanFingerCount * kHumanFingerDoFCount;
constexpr int kHandBoneCount = kHumanFingerCount * kHumanPhalanxCount;
constexpr int kHumanGoalCount = 4;
constexpr int kHumanTDoFCount = 7;

enum HumanBone : int32_t
{
    kHumanHips = 0,
    kHumanLeftUpperLeg,
    kHumanRightUpperLeg,
    kHumanLeftLowerLeg,
    kHumanRightLowerLeg,
    kHumanLeftFoot,
    kHumanRightFoot,
    kHumanSpine,
    kHumanChest,
    kHumanNeck,
    kHumanHead,
    kHumanLeftShoulder,
    kHumanRightShoulder,
    kHumanLeftUpperArm,
    kHumanRightUpperArm,
    kHumanLeftLowerArm,
    kHumanRightLowerArm,
    kHumanLeftHand,
    kHumanRightHand,
    kHumanLeftToes,
    kHumanRightToes,
    kHumanLeftEye,
    kHumanRightEye,
    kHumanJaw,
};

enum HumanGoalIndex : int32_t
{
    kGoalLeftFoot = 0,
    kGoalRightFoot,
    kGoalLeftHand,
    kGoalRightHand,
};

struct HumanGoal
{
    Xform x;
    float weightT = 0.0f;
    float weightR = 0.0f;
    float4 hintPosition{0, 0, 0, 0};
    float hintWeight = 0.0f;
};

struct HandPose
{
    Xform handX;
    float fingers[kHandFingerValueCount] = {}; // finger-major, in the order of HumanFingerDoFName
    float furtherValues[4] = {};               // the hand's own, never read by the pose operations
};

struct alignas(16) HumanPose
{
    Xform rootX;
    float4 lookAtPosition{0, 0, 0, 0};
    float4 lookAtWeight{0, 0, 0, 0}; // clamp, body, head, eyes
    HumanGoal goals[kHumanGoalCount];
    HandPose leftHand;
    HandPose rightHand;
    float muscles[kHumanMuscleCount] = {};
    float4 tdof[kHumanTDoFCount] = {};
};

// 66 bits: 0 rootX; 1-52 muscles 0-51; 53-56 the goals' x; 57 left-hand fingers;
// 58 right-hand fingers; 59-65 tdof 0-6.
struct HumanPoseMask
{
    uint32_t words[3] = {0, 0, 0};

    bool Test(int bit) const { return (words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void Set(int bit, bool on)
    {
        const uint32_t flag = 1u << (bit % 32);
        words[bit / 32] = on ? words[bit / 32] | flag : words[bit / 32] & ~flag;
    }
};

constexpr int kMaskBitRoot = 0;
constexpr int kMaskBitFirstMuscle = 1;
constexpr int kMaskBitFirstGoal = 53;
constexpr int kMaskBitLeftFingers = 57;
constexpr int kMaskBitRightFingers = 58;
constexpr int kMaskBitFirstTDoF = 59;

// The human description of an avatar (a constant blob).
struct HumanBodyData
{
    Xform referenceX;
    RelativePointer<Skeleton> humanSkeleton;
    RelativePointer<SkeletonPose> defaultLocalPose;
    RelativePointer<int32_t> leftHandBones;  // 15 human-skeleton nodes, finger-major, -1 = absent
    RelativePointer<int32_t> rightHandBones; // the same for the right hand
    int32_t boneNodes[kHumanBoneCount];      // human-skeleton node per human bone, -1 = absent
    float boneMasses[kHumanBoneCount];
    float bodyScale;
    float upperArmTwistShare;
    float forearmTwistShare;
    float upperLegTwistShare;
    float lowerLegTwistShare;
    float armStretchLimit;
    float legStretchLimit;
    float footSideOffset;
    uint8_t leftHandPresent;
    uint8_t rightHandPresent;
    uint8_t translationDoFPresent;
};

// ---- Names ----
const char* HumanFingerName(int index);
const char* HumanPhalanxName(int index);
const char* HumanFingerDoFName(int index);
const char* HumanBoneName(int index);
const char* HumanMuscleName(int index);
// The human bone of a translation offset 0-6, else -1.
int32_t HumanTDoFBone(int index);
// The bone a translation offset is expressed in.
int32_t HumanTDoFReferenceBone(int index);
// The body muscles of a bone's x (twist), y and z degrees of freedom, -1 = none.
const int32_t* HumanBoneMuscles(int bone);

// tan(angle / 2) by the polynomial, the angle wrapped into a half turn each way
// and the half angle kept just inside a quarter turn.
float HalfAngleTangent(float angle);

// ---- Poses ----
void HumanPoseInit(HumanPose& pose);
void HandPoseInit(HandPose& hand);
void HandPoseCopyFingers(const HandPose& source, HandPose& destination);
HumanPoseMask HumanPoseMaskFull();
int HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
int HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);

// ---- Degrees of freedom ----
// Sets the node's local rotation from DoF (x, y, z) through its joint frame.
void SkeletonNodeFromDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& dof, int32_t node);
// The node's DoF from its local rotation (the inverse of SkeletonNodeFromDoF).
float4 SkeletonNodeToDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// ---- Muscles ----
// Bones 1-23; nothing for a bone the human lacks.
void HumanApplyBoneMuscles(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, int bone);
// handBones: the hand description's 15 nodes.
void HandApplyFingerMuscles(const int32_t* handBones, const Skeleton& humanSkeleton, const HandPose& hand,
                            SkeletonPose& local);
void HumanApplyMuscles(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local);
// Moves the muscles of absent neck, chest and shoulders into their neighbours.
void HumanFoldMissingBoneMuscles(const HumanBodyData& human, HumanPose& pose);
} // namespace vuzezuz
