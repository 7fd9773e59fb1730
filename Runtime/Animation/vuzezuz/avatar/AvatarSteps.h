#pragma once

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"

// The avatar-level steps after a graph evaluation: the pivot between the feet
// about which a human body's motion turns, and the accumulation of the frame's
// root motion into the avatar's transform (the one step a non-human avatar runs).
namespace vuzezuz
{
// Human avatars only: the feet speeds, the pivot correction of the motion and the
// new pivot, and the frame's output motion.
void ComputeFeetPivot(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarMotionState& memory,
                      AvatarFrameOutput& output, AvatarScratch& scratch);
// m_AvatarX = m_AvatarX x the scratch motion's delta (its translation scaled by the
// body scale of a human avatar).
void ApplyRootMotionToAvatar(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarScratch& scratch,
                             AvatarMotionState& memory, AvatarFrameOutput& output);

// Human avatars only. The frame's human pose into the human skeleton's local pose
// (output humanPoseA); singlePose: pose A is the pose, with no detail pose from B.
// With an evaluation count, each foot's goal is corrected (left, then right).
void EvaluateHumanPoseStep(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarScratch& scratch,
                           AvatarMotionState& memory, AvatarFrameOutput& output, bool singlePose);
// foot: 1 the left, 0 the right. Takes the goal at full weight, holds it where the
// foot stood as far as the frame's motion allows (with feet stabilisation) and
// moves it sideways by the foot offset.
void ApplyFootCorrection(int foot, const AvatarConstant& constant, const AvatarFrameInput& input,
                         AvatarMotionState& memory, AvatarFrameOutput& output, AvatarScratch& scratch);
// Runs the IK solver when pose B asks for it; records the feet; clears B's IK
// weights. With firstPass the goals' hints are taken from the current skeleton.
void EvaluateAvatarIKStep(const AvatarConstant& constant, const AvatarFrameInput& input, AvatarScratch& scratch,
                          AvatarMotionState& memory, AvatarFrameOutput& output, bool firstPass);
// The human skeleton's pose into the avatar skeleton's (scratch skeletonPose),
// the hips placed under the avatar node hosting the human root.
void RetargetHumanToAvatarSkeleton(const AvatarConstant& constant, const AvatarFrameInput& input,
                                   AvatarScratch& scratch, AvatarMotionState& memory, AvatarFrameOutput& output);
} // namespace vuzezuz
