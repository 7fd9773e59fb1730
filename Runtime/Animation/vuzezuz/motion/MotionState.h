#pragma once

#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/math/Xform.h"

// The motion one animation node extracted from its clips in an evaluation, and
// the operations the mixers combine such states with.
namespace vuzezuz
{
struct alignas(16) MotionState
{
    float deltaTime = 0.0f; // playback time the evaluation covered; 0 when the speed is 0
    float4 velocity{0, 0, 0, 0};
    float4 angularVelocity{0, 0, 0, 0}; // rotation vector (axis x angle) / deltaTime
    Xform previousMotionX;              // humanoid: motion transform at the previous time
    Xform currentX;                     // motion transform at the current time
    Xform startX;                       // generic: at normalized time 0
    Xform stopX;                        // generic: at normalized time 1
    Xform previousRootX;                // humanoid: body root at the previous time
    Xform leftFootX;
    Xform rightFootX;
    Xform targetX; // humanoid: the target body part at the target time
    float gravityWeight = 0.0f;
    float pivotFactor = 0.0f; // humanoid: 1 when horizontal motion comes out of the body, 0 when it stays
    float leftFootSpeed = 0.0f;
    float leftFootAngularSpeed = 0.0f;
    float rightFootSpeed = 0.0f;
    float rightFootAngularSpeed = 0.0f;
};

// What an operation touches: the generic group, and with the humanoid flag the
// root (mask bit 0) and feet (bits 53, 54) of the humanoid group.
struct MotionBlendScope
{
    bool generic;
    bool humanoid;
    HumanPoseMask mask;
};

void ResetMotionState(MotionState& state);
void ClearMotionStateForBlend(MotionState& state);
void CopyMotionState(MotionState& destination, const MotionState& source, const MotionBlendScope& scope);
void AddWeightedMotionState(MotionState& accumulator, const MotionState& source, const MotionBlendScope& scope,
                            float weight);
// Fills the weight missing to 1 with the identity rotation and normalises;
// velocities and translations stay weighted sums.
void CompleteMotionStateBlend(MotionState& accumulator, const MotionBlendScope& scope, float totalWeight);
// Copies when the weight is 1 or more (or not a number).
void LerpMotionState(MotionState& destination, const MotionState& source, const MotionBlendScope& scope, float weight);

float4 GetMotionDeltaPosition(const MotionState& state);
float4 GetMotionDeltaRotation(const MotionState& state);
Xform GetMotionDeltaTransform(const MotionState& state);
void SetMotionVelocityFromDelta(MotionState& state, const float4& deltaPosition);
void SetMotionAngularVelocityFromDelta(MotionState& state, const float4& deltaRotation);
void SetMotionVelocitiesFromDelta(MotionState& state, const Xform& delta);
} // namespace vuzezuz
