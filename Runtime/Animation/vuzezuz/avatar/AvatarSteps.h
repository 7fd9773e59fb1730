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
} // namespace vuzezuz
