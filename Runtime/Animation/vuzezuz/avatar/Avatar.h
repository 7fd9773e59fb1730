#pragma once

#include "Runtime/Animation/vuzezuz/blob/BlobWalk.h"
#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/motion/MotionState.h"
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

// An avatar: which skeleton an animated object has, which of its nodes form a
// human body and which node carries root motion; and the records one animator
// keeps beside it (frame input, the memory carried between frames, frame output,
// scratch), plus the result record of one playable node.
namespace vuzezuz
{
struct alignas(16) AvatarConstant
{
    RelativePointer<Skeleton> m_AvatarSkeleton;
    RelativePointer<SkeletonPose> m_AvatarSkeletonPose; // rest pose: the value of every undriven node
    RelativePointer<SkeletonPose> m_SecondSkeletonPose; // stored unchanged
    BlobArray<uint32_t> m_NodeKeyArray;
    RelativePointer<HumanBodyData> m_HumanData;
    BlobArray<int32_t> m_HumanToAvatarIndices; // per human node: the avatar node with its ID, or -1
    BlobArray<int32_t> m_AvatarToHumanIndices; // per avatar node: the human node mapped onto it, or -1
    int32_t m_RootBoneIndex = -1;
    Xform m_RootBoneX;
    RelativePointer<Skeleton> m_RootChainSkeleton; // node 0 the avatar root, the last node the root bone
    RelativePointer<SkeletonPose> m_RootChainPose;
    BlobArray<int32_t> m_RootChainIndices; // per root-chain node: the avatar node with its ID, or -1
};

struct AvatarFrameInput
{
    float deltaTime = 0.0f;
    int32_t targetBodyPart = -1;
    float targetNormalizedEndTime = 1.0f;
    float feetPivotFactor = 1.0f;
    uint8_t stabilizeFeet = 0;
    uint8_t skipHumanPoseA = 0;
    uint8_t linearVelocityBlending = 0;
    uint8_t ikOnFeet = 0;
};

struct alignas(16) AvatarMotionState
{
    Xform m_AvatarX;
    Xform m_LeftFootX;
    Xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    float m_PivotWeight = 0.5f;
    uint8_t m_FirstEval = 1;
    uint8_t m_SkeletonPoseOutputReady = 0;
};

struct alignas(16) AvatarFrameOutput
{
    SkeletonPose* humanPoseA = nullptr; // human-space poses of the human skeleton
    SkeletonPose* humanPoseB = nullptr;
    SkeletonPose* humanPoseC = nullptr;
    Xform motionX; // the frame's body motion in avatar space
    uint8_t firstPass = 0;
    uint8_t ikPending = 0;
    uint8_t writePending = 0;
};

struct AvatarScratch
{
    ParameterValueArray* values = nullptr;
    ValueMask* mask = nullptr;
    SkeletonPose* skeletonPose = nullptr;
    SkeletonMatrixPose* matrixPose = nullptr;
    MotionState* motion = nullptr;
    HumanPose* humanPoseA = nullptr;
    HumanPose* humanPoseB = nullptr;
};

struct PoseOutputSet
{
    ParameterValueArray* values = nullptr;
    ValueMask* mask = nullptr;
    MotionState* motion = nullptr;
    HumanPose* humanPoseA = nullptr;
    HumanPose* humanPoseB = nullptr;
};

// The stored names "m_Skeleton" and "m_SkeletonPose" of an avatar constant.
void RegisterAvatarConstantRenames();

// Every pointer may be null. The constant owns only its three index arrays.
AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* restPose,
                                     const SkeletonPose* secondPose, const HumanBodyData* human,
                                     const Skeleton* rootChainSkeleton, int32_t rootBoneIndex, const Xform& rootBoneX,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
// A set human description with a non-empty human skeleton.
bool AvatarIsHuman(const AvatarConstant& constant);

AvatarFrameInput* CreateAvatarFrameInput(memory::Allocator& allocator);
void DestroyAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator);
AvatarMotionState* CreateAvatarMotionState(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarMotionState(AvatarMotionState* state, memory::Allocator& allocator);
AvatarFrameOutput* CreateAvatarFrameOutput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarFrameOutput(AvatarFrameOutput* output, memory::Allocator& allocator);

// hierarchyFlag: the animated hierarchy is optimised away (no matrix pose kept).
AvatarScratch* CreateAvatarScratch(const AvatarConstant& constant, bool hierarchyFlag, memory::Allocator& allocator);
void AttachAvatarScratchValues(AvatarScratch& scratch, bool motion, const ParameterTable* table,
                               memory::Allocator& allocator);
void DestroyAvatarScratch(AvatarScratch* scratch, memory::Allocator& allocator);

PoseOutputSet* CreatePoseOutputSet(const ParameterTable* table, uint32_t motionFlag, bool human,
                                   uint32_t noSecondPoseFlag, memory::Allocator& allocator);
void DestroyPoseOutputSet(PoseOutputSet* set, memory::Allocator& allocator);
void CopyPoseOutputSet(const PoseOutputSet& source, PoseOutputSet& destination, bool motion, bool human,
                       const HumanPoseMask& options);

// The reset of a motion state: zero, with every transform the identity.
void InitMotionState(MotionState& state);

// ---- Blob walks of the avatar memory ----
// Each walk drives the blob writer or the size counter alike (see BlobWalk.h).
template <class Walker> void WriteFloat4(Walker& walker, const float4& value)
{
    walker.AlignCursor(16);
    for (int i = 0; i < 4; ++i)
        walker.WriteValue(value[i]);
}
// A quaternion is laid out as any float4.
template <class Walker> void WriteQuaternion4(Walker& walker, const float4& value)
{
    WriteFloat4(walker, value);
}
template <class Walker> void WriteXformBlob(Walker& walker, const Xform& x)
{
    WriteFloat4(walker, x.t);
    WriteQuaternion4(walker, x.q);
    WriteFloat4(walker, x.s);
}
template <class Walker> void WriteAvatarMotionState(Walker& walker, const AvatarMotionState& state)
{
    WriteXformBlob(walker, state.m_AvatarX);
    WriteXformBlob(walker, state.m_LeftFootX);
    WriteXformBlob(walker, state.m_RightFootX);
    WriteFloat4(walker, state.m_Pivot);
    WalkScalar(walker, state.m_PivotWeight);
    walker.WriteValue(state.m_FirstEval);
    walker.WriteValue(state.m_SkeletonPoseOutputReady);
}
// The size walks, from the given size: an Xform adds 48 bytes at 16-byte
// alignment; the avatar memory three Xforms and a float4, then 4 + 1 + 1.
int64_t SizeXformBlob(int64_t size);
int64_t SizeAvatarMotionState(const AvatarMotionState& state);
// The avatar memory's blob (replacing what output held).
void WriteAvatarMotionStateBlob(const AvatarMotionState& state, dynamic_array<uint8_t>& output);
} // namespace vuzezuz
