#pragma once

#include "Runtime/Animation/vuzezuz/human/HumanPose.h"

// From a human pose in muscle space to the local pose of the human skeleton: the
// body placed by its centre of mass and its shoulder/hip frame, the bones turned
// by their muscles, translation offsets applied; and, after inverse kinematics,
// the twist of arms and legs shared between each bone and its child.
namespace vuzezuz
{
// The name of the first bone the conversion needs and the description lacks
// (hips, legs, feet, spine, head, arms, hands, or a joint frame on a twisting
// bone), else null. The conversion reads these without testing for them.
const char* HumanMissingBoneUsed(const HumanBodyData& human);

// Fills work (the base pose placed by X), local (the result) and global (scratch).
// With a detail pose the hips keep the placement of the base pose and the bones
// take the detail pose's muscles.
void HumanPoseToSkeleton(const HumanBodyData& human, const HumanPose& base, const HumanPose* detail, const Xform& x,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global);

float4 HumanBoneMassCenter(const HumanBodyData& human, const SkeletonPose& global, int bone);
float4 HumanComputeBodyRotation(const HumanBodyData& human, const SkeletonPose& global);
// Mass centre and body rotation, unit scale.
Xform HumanComputeBodyX(const HumanBodyData& human, const SkeletonPose& global);
// Moves the bones with translation offsets by them; global is scratch afterwards.
void HumanApplyTDoF(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);

// Keeps factor of the twist of bone in it and moves the rest into child, whose
// orientation stays as it was.
void HumanTwistBone(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& global, int32_t bone,
                    int32_t child, float factor);
// Every arm and leg pair, from the hands and feet up.
void HumanTwistSolve(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& global);
// Turns newRotation so that the node's bone axis points where oldRotation had it.
void KeepBoneDirection(const Skeleton& skeleton, const float4& oldRotation, float4& newRotation, int32_t node);
} // namespace vuzezuz
