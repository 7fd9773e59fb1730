#pragma once

#include "Runtime/Animation/vuzezuz/motion/RootMotion.h"

// A clip played on a humanoid: its curve values fill a HumanPose in muscle space
// and the body's motion is extracted into the node's MotionState, with the feet,
// the target of target matching and the feet speeds. The playable calls
// CapturePreviousHumanMotion, then EvaluateClip, then EvaluateHumanClip.
namespace vuzezuz
{
// From values indexed by global curve index (a ClipValueBuffer's, or the
// constant's reference values). Look-at, hand transforms, goal weights and hints
// are left as they are; a missing curve reads 0, and 1 for a rotation's w.
void FillHumanPoseFromValues(const ClipConstant& constant, const float* values, HumanPose& out);
// The same from the start (or stop) value of each start/stop pair.
void FillHumanPoseFromStartValues(const ClipConstant& constant, const StartStopValue* values, HumanPose& out);
void FillHumanPoseFromStopValues(const ClipConstant& constant, const StartStopValue* values, HumanPose& out);
// The reference values when the constant has them, else the start values.
void GetReferenceHumanPose(const ClipConstant& constant, HumanPose& out);

void EvaluateHumanClip(const ClipConstant& constant, const ClipInput& input, const float* values, MotionState& state,
                       HumanPose& pose, ClipSampleCache& cache);
} // namespace vuzezuz
