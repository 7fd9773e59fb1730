#pragma once

#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"

// Two-bone limb inverse kinematics on a skeleton's local pose and a global pose
// kept in step with it: the elbow or knee bend for the distance to a goal, the
// turn of the top bone towards it, stretching a limb that cannot reach, and the
// swing of the bend plane towards a hint.
namespace vuzezuz
{
// Middle and end local translations lengthened by up to 1 + stretch when the
// target lies beyond (1 - stretch) of the limb's length.
void LimbStretch(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target,
                 float stretch, SkeletonPose& local, const SkeletonPose& global);
// With weight w the middle bone turns w of the way and the top bone 1 - (1 - w)^4.
// The globals from top to end must be current on entry.
void LimbSolveIK(float weight, const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end,
                 const float4& goal, SkeletonPose& local, SkeletonPose& global);
// Turns the top bone so that the middle joint swings towards the hint; a middle
// joint within threshold x the limb's length of the top-end line is left alone.
void LimbSolveHint(float weight, float threshold, const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end,
                   const float4& hint, SkeletonPose& local, SkeletonPose& global);
// The node's global rotation becomes r x itself; its local rotation follows.
void TurnNodeGlobalRotation(const Skeleton& skeleton, int32_t node, const float4& r, SkeletonPose& local,
                            SkeletonPose& global);
// x^4 through the fast base-2 logarithm and exponent.
float FastPower4(float x);
} // namespace vuzezuz
