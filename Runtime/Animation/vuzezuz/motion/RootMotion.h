#pragma once

#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/motion/MotionState.h"

// The motion a clip carries, extracted into its node's MotionState: a generic
// clip's from its motion curves ("MotionT.x" ... "MotionQ.w") or, failing those,
// its root curves; a humanoid clip's by the humanoid evaluation, which these
// functions supply with the transforms at the previous time.
namespace vuzezuz
{
// What the clip playable passes each evaluation.
struct ClipInput
{
    float currentNormalized = 0.0f;  // playable time / clip length; may leave [0, 1]
    float previousNormalized = 0.0f; // the same for the previous evaluation
    int32_t targetBodyPart = 0;      // 0, 1 the body; 2-5 the goals
    float targetNormalized = 1.0f;   // where the target is taken (1 = the clip's end)
    float speed = 1.0f;
    uint8_t mirror = 0;
    float cycleOffset = 0.0f; // added to the constant's
};

// The previous and current positions in the clip: normalized (after wrapping or
// clamping), whole cycles, and clip time.
struct ClipTimes
{
    float previousNormalized, currentNormalized;
    float previousWhole, currentWhole;
    float previousTime, currentTime;
};
ClipTimes ComputeClipTimes(const ClipConstant& constant, const ClipInput& input);
// One more normalized time mapped the same way; negative decides the +1 of
// cyclic clips.
float ComputeClipTimeAt(const ClipConstant& constant, const ClipInput& input, float normalizedTime, bool negative,
                        float& normalized, float& whole);

// Transforms from the 7 motion (slots 0-6), root (7-13) or goal curves at a clip
// time; a missing curve gives 0, or 1 for a rotation's w. Rotation normalised,
// scale 1.
Xform EvaluateMotionX(const ClipConstant& constant, ClipSampleCache& cache, float clipTime);
Xform EvaluateRootX(const ClipConstant& constant, ClipSampleCache& cache, float clipTime);
Xform EvaluateGoalX(const ClipConstant& constant, ClipSampleCache& cache, int goal, float clipTime);
// The same from each curve's value at the start or at the stop.
Xform GetMotionStartX(const ClipConstant& constant);
Xform GetMotionStopX(const ClipConstant& constant);
Xform GetRootStartX(const ClipConstant& constant);
Xform GetRootStopX(const ClipConstant& constant);
Xform GetGoalStopX(const ClipConstant& constant, int goal);

void ExtractGenericRootMotion(const ClipConstant& constant, const ClipInput& input, MotionState& state,
                              ClipSampleCache& cache);
// Humanoid clips: the motion, root and feet transforms at the previous time.
void CapturePreviousHumanMotion(const ClipConstant& constant, const ClipInput& input, MotionState& state,
                                ClipSampleCache& cache);
// The delta from previous to current across `boundaries` loop ends: the travel
// to the old cycle's end, the whole cycles between, and the new cycle's start.
Xform ComposeLoopDelta(const Xform& current, const Xform& previous, const Xform& start, const Xform& stop,
                       uint32_t boundaries);
// n whole cycles C (the identity for n <= 0).
Xform RepeatCycle(const Xform& cycle, int64_t n);

// ---- Steps shared with the humanoid evaluation ----
// The rotation reduced to its twist about the vertical axis.
float4 ReduceToVerticalTwist(const float4& rotation);
// The level, orientation and start offsets and the bake options applied to the
// four motion transforms of root curves (start first), and to an optional fifth.
void ApplyRootMotionOptions(const ClipConstant& constant, Xform& start, Xform& stop, Xform& previous, Xform& current,
                            Xform* extra);
// The delta from previous to current as motion: across loop ends for cyclic
// clips, reduced to the baked axes for root curves, its rotation rebuilt from
// half-angle tangents.
Xform ComputeMotionDelta(const ClipConstant& constant, const ClipInput& input, const ClipTimes& times,
                         const Xform& start, const Xform& stop, const Xform& previous, const Xform& current,
                         bool fromRootCurves);
// deltaTime, velocity and angular velocity from the delta.
void SetMotionFromDelta(const ClipConstant& constant, const ClipInput& input, const Xform& delta, MotionState& state);
} // namespace vuzezuz
