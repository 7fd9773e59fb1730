#pragma once

#include "Runtime/Animation/vuzezuz/human/HumanPose.h"

// The algebra of human poses in muscle space that clips, mixers and layer mixers
// combine them with. Only rootX, the goals' x, the muscles, both hands' fingers
// and tdof take part; look-at, goal weights and hints, handX and the further hand
// values keep whatever the destination held. Destination and sources are
// distinct records except for the in-place mirror.
namespace vuzezuz
{
constexpr uint32_t kHumanPoseCopySkipTransforms = 1; // HumanPoseCopy: leave rootX and goal x alone

void HumanPoseReset(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, uint32_t flags);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& out, const HumanPose& a, float weight);
void HumanPoseMirror(HumanPose& pose);
// The accumulator's start: zero sums, rotations (0, 0, 0, 0).
void HumanPoseClearForBlend(HumanPose& pose);
void HumanPoseBlendAccumulate(HumanPose& accumulator, const HumanPose& pose, float weight);
// Fills the weight missing to 1 with the identity rotation and normalises.
void HumanPoseBlendNormalize(HumanPose& accumulator, float totalWeight);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseOverrideLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight);
void HumanPoseAdditiveLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight);

// Mirrors one foot or hand goal transform the way HumanPoseMirror mirrors goals
// (the caller exchanges left and right).
Xform HumanMirrorGoalX(const Xform& goal, int goalIndex);
} // namespace vuzezuz
