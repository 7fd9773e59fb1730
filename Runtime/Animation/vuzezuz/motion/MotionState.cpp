#include "Runtime/Animation/vuzezuz/motion/MotionState.h"

#include "Runtime/Animation/vuzezuz/math/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vuzezuz
{
namespace
{
bool HasRootScope(const MotionBlendScope& scope)
{
    return scope.generic || (scope.humanoid && scope.mask.Test(kMaskBitRoot));
}

// The selected transforms of destination and source: operation(Xform& d, const Xform& s).
template <class Operation>
void ForEachScopedTransform(MotionState& destination, const MotionState& source, const MotionBlendScope& scope,
                            Operation operation)
{
    if (scope.generic)
    {
        operation(destination.currentX, source.currentX);
        operation(destination.startX, source.startX);
        operation(destination.stopX, source.stopX);
    }
    if (!scope.humanoid)
        return;
    if (scope.mask.Test(kMaskBitRoot))
    {
        operation(destination.previousRootX, source.previousRootX);
        operation(destination.targetX, source.targetX);
    }
    if (scope.mask.Test(kMaskBitFirstGoal + kGoalLeftFoot))
        operation(destination.leftFootX, source.leftFootX);
    if (scope.mask.Test(kMaskBitFirstGoal + kGoalRightFoot))
        operation(destination.rightFootX, source.rightFootX);
}

template <class Operation> void ForEachBlendTransform(MotionState& state, Operation operation)
{
    for (Xform* x : {&state.currentX, &state.startX, &state.stopX, &state.previousRootX, &state.leftFootX,
                     &state.rightFootX, &state.targetX})
        operation(*x);
}

void TakeLargerFeetSpeeds(MotionState& destination, const MotionState& source)
{
    destination.leftFootSpeed = std::max(destination.leftFootSpeed, source.leftFootSpeed);
    destination.leftFootAngularSpeed = std::max(destination.leftFootAngularSpeed, source.leftFootAngularSpeed);
    destination.rightFootSpeed = std::max(destination.rightFootSpeed, source.rightFootSpeed);
    destination.rightFootAngularSpeed = std::max(destination.rightFootAngularSpeed, source.rightFootAngularSpeed);
}
} // namespace

void ResetMotionState(MotionState& state)
{
    state.deltaTime = 0.0f;
    state.velocity = float4{};
    state.angularVelocity = float4{};
    ForEachBlendTransform(state, [](Xform& x) { x = XformIdentity(); });
    state.gravityWeight = 0.0f;
    state.pivotFactor = 0.0f;
}

void ClearMotionStateForBlend(MotionState& state)
{
    state.velocity = float4{};
    state.angularVelocity = float4{};
    ForEachBlendTransform(state, [](Xform& x) { x = Xform{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}; });
    state.gravityWeight = 0.0f;
    state.pivotFactor = 0.0f;
    state.leftFootSpeed = state.leftFootAngularSpeed = state.rightFootSpeed = state.rightFootAngularSpeed = 0.0f;
}

void CopyMotionState(MotionState& destination, const MotionState& source, const MotionBlendScope& scope)
{
    if (HasRootScope(scope))
    {
        destination.velocity = source.velocity;
        destination.angularVelocity = source.angularVelocity;
        destination.gravityWeight = source.gravityWeight;
    }
    ForEachScopedTransform(destination, source, scope, [](Xform& d, const Xform& s) { d = s; });
    if (scope.humanoid)
    {
        destination.pivotFactor = source.pivotFactor;
        destination.leftFootSpeed = source.leftFootSpeed;
        destination.leftFootAngularSpeed = source.leftFootAngularSpeed;
        destination.rightFootSpeed = source.rightFootSpeed;
        destination.rightFootAngularSpeed = source.rightFootAngularSpeed;
    }
}

void AddWeightedMotionState(MotionState& accumulator, const MotionState& source, const MotionBlendScope& scope,
                            float weight)
{
    if (HasRootScope(scope))
    {
        accumulator.velocity += source.velocity * weight;
        accumulator.angularVelocity += source.angularVelocity * weight;
        accumulator.gravityWeight += source.gravityWeight * weight;
    }
    ForEachScopedTransform(accumulator, source, scope,
                           [weight](Xform& sum, const Xform& x)
                           {
                               sum.t += x.t * weight;
                               sum.q += QuatAlign(sum.q, x.q) * weight;
                           });
    if (scope.humanoid)
    {
        accumulator.pivotFactor += source.pivotFactor * weight;
        TakeLargerFeetSpeeds(accumulator, source);
    }
}

void CompleteMotionStateBlend(MotionState& accumulator, const MotionBlendScope& scope, float totalWeight)
{
    if (HasRootScope(scope) && totalWeight > 0.0f)
        accumulator.gravityWeight /= totalWeight;
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    ForEachScopedTransform(accumulator, accumulator, scope,
                           [missing](Xform& x, const Xform&) { x.q = QuatNormalize(x.q + float4{0, 0, 0, missing}); });
    if (scope.humanoid && totalWeight > 0.0f)
        accumulator.pivotFactor /= totalWeight;
}

void LerpMotionState(MotionState& destination, const MotionState& source, const MotionBlendScope& scope, float weight)
{
    if (!(weight < 1.0f))
    {
        CopyMotionState(destination, source, scope);
        return;
    }
    if (HasRootScope(scope))
    {
        destination.velocity = Lerp(destination.velocity, source.velocity, weight);
        destination.angularVelocity = Lerp(destination.angularVelocity, source.angularVelocity, weight);
        destination.gravityWeight += weight * (source.gravityWeight - destination.gravityWeight);
    }
    ForEachScopedTransform(destination, source, scope,
                           [weight](Xform& d, const Xform& s)
                           {
                               d.t = Lerp(d.t, s.t, weight);
                               d.s = Lerp(d.s, s.s, weight);
                               d.q = QuatNormalize(Lerp(d.q, QuatAlign(d.q, s.q), weight));
                           });
    if (scope.humanoid)
    {
        destination.pivotFactor += weight * (source.pivotFactor - destination.pivotFactor);
        TakeLargerFeetSpeeds(destination, source);
    }
}

float4 GetMotionDeltaPosition(const MotionState& state)
{
    return state.velocity * state.deltaTime;
}

float4 GetMotionDeltaRotation(const MotionState& state)
{
    const float4 v = state.angularVelocity * state.deltaTime;
    const float angle = Length3(v);
    if (!(angle > 0.0f))
        return QuatIdentity();
    float sine, cosine;
    FastSinCos(0.5f * angle, sine, cosine);
    const float scale = sine / angle;
    return {v.x * scale, v.y * scale, v.z * scale, cosine};
}

Xform GetMotionDeltaTransform(const MotionState& state)
{
    return Xform{GetMotionDeltaPosition(state), GetMotionDeltaRotation(state), {1, 1, 1, 1}};
}

void SetMotionVelocityFromDelta(MotionState& state, const float4& deltaPosition)
{
    state.velocity = state.deltaTime != 0.0f ? deltaPosition / state.deltaTime : float4{};
}

void SetMotionAngularVelocityFromDelta(MotionState& state, const float4& deltaRotation)
{
    if (state.deltaTime == 0.0f)
    {
        state.angularVelocity = float4{};
        return;
    }
    const float4 q = QuatNormalize(deltaRotation);
    const float n = Length3(q);
    if (!(n > 0.0f))
    {
        state.angularVelocity = float4{};
        return;
    }
    const float angle = 2.0f * FastAsin(n);
    const float scale = angle / n / state.deltaTime;
    state.angularVelocity = float4{q.x * scale, q.y * scale, q.z * scale, 0.0f};
}

void SetMotionVelocitiesFromDelta(MotionState& state, const Xform& delta)
{
    SetMotionVelocityFromDelta(state, delta.t);
    SetMotionAngularVelocityFromDelta(state, delta.q);
}
} // namespace vuzezuz
