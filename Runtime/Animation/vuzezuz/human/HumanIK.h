#pragma once

#include "Runtime/Animation/vuzezuz/human/HumanPose.h"

// Inverse kinematics on a human skeleton: the look-at that turns spine, chest,
// neck, head and eyes towards a target, and the four limb goals (feet, hands)
// with their positions, rotations and knee/elbow hints.
namespace vuzezuz
{
// Look-at, then the limb positions and hints, then the limb rotations. The global
// pose must be current for the local pose on entry; scratch is a third pose of
// the human skeleton.
void HumanSolveIK(const HumanBodyData& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);
// The rotation turning a bone at bonePosition so that the axis of frame, seen
// from eyePosition, points at target; weight scales its vector part.
float4 LookAtRotation(const float4& bonePosition, const float4& eyePosition, const float4& frame, const float4& axis,
                      const float4& target, float weight);
// Gives the goal's end bone the global rotation target; the middle bone takes
// over the twist this puts into it.
void HumanSetGoalRotation(const HumanBodyData& human, const float4& target, int goal, SkeletonPose& local,
                          SkeletonPose& global, SkeletonPose& scratch);
// Moves the twist of the end bone into the middle bone, the end keeping its
// global orientation; at most iterations passes, stopping below threshold degrees.
void HumanTransferEndTwist(const HumanBodyData& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone,
                           int32_t endBone, int iterations, float thresholdDegrees);
// Feet: the knee, moved back a quarter of the body scale along the foot's y axis;
// hands: the elbow.
float4 HumanComputeHintPosition(const HumanBodyData& human, const SkeletonPose& global, int goal);
// The fixed rotation between a goal's stored rotation and its end bone's frame.
float4 HumanGoalAxisRotation(int goal);
} // namespace vuzezuz
