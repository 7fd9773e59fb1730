/*
 * Combines human poses part by part through two shared walks: a loop over five transforms, and
 * ForEachPoseValue over the floats. Transforms compose as rotations and offsets, while muscles,
 * fingers and translation offsets take plain arithmetic. A weighted blend needs a fixed order:
 * HumanPoseClearForBlend, one HumanPoseBlendAccumulate per pose, then HumanPoseBlendNormalize,
 * since the summed rotations are not unit length in between. The two layer functions instead
 * change a finished pose in place, with the mask choosing the parts they touch.
 */
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vuzezuz
{
namespace
{
constexpr int kPoseTransformCount = 1 + kHumanGoalCount; // rootX, then the goals' x

Xform& PoseTransform(HumanPose& pose, int index)
{
    return index == 0 ? pose.rootX : pose.goals[index - 1].x;
}

const Xform& PoseTransform(const HumanPose& pose, int index)
{
    return index == 0 ? pose.rootX : pose.goals[index - 1].x;
}

// Index 0 gives bit 0 and indices 1 to 4 give bits 53 to 56, so the right-foot goal at index 2
// tests bit 54.
int PoseTransformMaskBit(int index)
{
    return index == 0 ? kMaskBitRoot : kMaskBitFirstGoal + index - 1;
}

// The float parts (muscles, fingers of each hand, tdof as floats) with their mask
// bits, visited together: operation(float& out, float a, float b, bool masked).
template <class Operation>
void ForEachPoseValue(HumanPose& out, const HumanPose& a, const HumanPose& b, const HumanPoseMask& mask,
                      Operation operation)
{
    for (int i = 0; i < kHumanMuscleCount; ++i)
        operation(out.muscles[i], a.muscles[i], b.muscles[i], mask.Test(kMaskBitFirstMuscle + i));
    const bool left = mask.Test(kMaskBitLeftFingers), right = mask.Test(kMaskBitRightFingers);
    for (int i = 0; i < kHandFingerValueCount; ++i)
    {
        operation(out.leftHand.fingers[i], a.leftHand.fingers[i], b.leftHand.fingers[i], left);
        operation(out.rightHand.fingers[i], a.rightHand.fingers[i], b.rightHand.fingers[i], right);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
    {
        const bool masked = mask.Test(kMaskBitFirstTDoF + k);
        for (int c = 0; c < 4; ++c)
            operation(out.tdof[k][c], a.tdof[k][c], b.tdof[k][c], masked);
    }
}

template <class Operation> void ForEachPoseValue(HumanPose& out, const HumanPose& a, const HumanPose& b, Operation operation)
{
    ForEachPoseValue(out, a, b, HumanPoseMaskFull(), operation);
}

bool IsFullMask(const HumanPoseMask& mask)
{
    const HumanPoseMask full = HumanPoseMaskFull();
    return std::equal(std::begin(mask.words), std::end(mask.words), std::begin(full.words));
}

// Mirroring across the x = 0 plane negates x in a position. A rotation keeps x and w and reverses
// y and z, because turns about axes lying in the plane change direction.
const float4 kMirrorTranslation{-1.0f, 1.0f, 1.0f, 0.0f};
const float4 kMirrorRotation{1.0f, -1.0f, -1.0f, 1.0f};
} // namespace

void HumanPoseReset(HumanPose& pose)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(pose, k) = XformIdentity();
    ForEachPoseValue(pose, pose, pose, [](float& out, float, float, bool) { out = 0.0f; });
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, uint32_t flags)
{
    if ((flags & kHumanPoseCopySkipTransforms) == 0)
    {
        for (int k = 0; k < kPoseTransformCount; ++k)
            PoseTransform(destination, k) = PoseTransform(source, k);
    }
    ForEachPoseValue(destination, source, source, [](float& out, float a, float, bool) { out = a; });
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFullMask(mask))
    {
        HumanPoseCopy(destination, source, 0);
        return;
    }
    // Parts left out are reset to identity or zero; the destination's former values do not survive
    // as they do in HumanPoseOverrideLayer.
    for (int k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(destination, k) =
            mask.Test(PoseTransformMaskBit(k)) ? PoseTransform(source, k) : XformIdentity();
    ForEachPoseValue(destination, source, source, mask,
                     [](float& out, float a, float, bool masked) { out = masked ? a : 0.0f; });
}

void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(out, k) = XformMul(PoseTransform(a, k), PoseTransform(b, k));
    ForEachPoseValue(out, a, b, [](float& result, float x, float y, bool) { result = x + y; });
}

void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        // Expresses a relative to b: the offset is turned back into b's frame and the rotation is
        // inverse(b) times a. With unit scales, HumanPoseAdd(b, result) gives a again; scale takes
        // no part and comes out as one.
        const Xform& from = PoseTransform(b, k);
        const Xform& to = PoseTransform(a, k);
        const float4 inverse = QuatConj(from.q);
        PoseTransform(out, k) = Xform{QuatRotate(inverse, to.t - from.t), QuatMul(inverse, to.q), {1, 1, 1, 1}};
    }
    ForEachPoseValue(out, a, b, [](float& result, float x, float y, bool) { result = x - y; });
}

void HumanPoseWeight(HumanPose& out, const HumanPose& a, float weight)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        // Multiplying all four quaternion components would leave the same rotation once
        // normalised, so the rotation goes through QuatWeight instead of a plain product.
        const Xform& x = PoseTransform(a, k);
        PoseTransform(out, k) = Xform{x.t * weight, QuatWeight(x.q, weight), {1, 1, 1, 1}};
    }
    ForEachPoseValue(out, a, a, [weight](float& result, float x, float, bool) { result = x * weight; });
}

Xform HumanMirrorGoalX(const Xform& goal, int goalIndex)
{
    // The half turn re-bases the mirrored rotation onto the other side's frame.
    const float4 rebase = goalIndex < kGoalLeftHand ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
    // The re-basing is multiplied on the right and so acts in the goal's own frame: about y for
    // the feet, about z for the hands. Mirroring twice cancels it and returns the first rotation.
    return Xform{goal.t * kMirrorTranslation, QuatNormalize(QuatMul(goal.q * kMirrorRotation, rebase)), goal.s};
}

void HumanPoseMirror(HumanPose& pose)
{
    // Left-right, twist, tilt, turn and the eyes' in-out change sign.
    static constexpr float kMuscleSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    // Muscles 0 to 17 have no partner on the other side, so they stay in place and at most change
    // sign.
    for (int i = 0; i < 18; ++i)
        pose.muscles[i] *= kMuscleSigns[i];
    // The sided muscles trade places with their signs kept: 34-42 with 43-51, then 18-25 with
    // 26-33, so muscle 20 swaps with muscle 28.
    std::swap_ranges(pose.muscles + 34, pose.muscles + 43, pose.muscles + 43);
    std::swap_ranges(pose.muscles + 18, pose.muscles + 26, pose.muscles + 26);

    std::swap(pose.goals[kGoalLeftFoot].x, pose.goals[kGoalRightFoot].x);
    std::swap(pose.goals[kGoalLeftHand].x, pose.goals[kGoalRightHand].x);
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.goals[g].x = HumanMirrorGoalX(pose.goals[g].x, g);

    pose.rootX.t = pose.rootX.t * kMirrorTranslation;
    pose.rootX.q = pose.rootX.q * kMirrorRotation;
    std::swap(pose.leftHand.fingers, pose.rightHand.fingers);
    for (float4& offset : pose.tdof)
        offset = offset * kMirrorTranslation;
    std::swap(pose.tdof[3], pose.tdof[4]);
    std::swap(pose.tdof[5], pose.tdof[6]);
}

void HumanPoseClearForBlend(HumanPose& pose)
{
    // The zero quaternion is a sum with nothing in it yet; starting from identity would pull every
    // blended rotation toward no turn.
    for (int k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(pose, k) = Xform{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    ForEachPoseValue(pose, pose, pose, [](float& out, float, float, bool) { out = 0.0f; });
}

void HumanPoseBlendAccumulate(HumanPose& accumulator, const HumanPose& pose, float weight)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        Xform& sum = PoseTransform(accumulator, k);
        const Xform& x = PoseTransform(pose, k);
        sum.t += x.t * weight;
        // q and -q are the same rotation, so each is first brought to the sign of the running sum;
        // opposite signs would cancel instead of add.
        sum.q += QuatAlign(sum.q, x.q) * weight;
    }
    ForEachPoseValue(accumulator, accumulator, pose,
                     [weight](float& out, float sum, float x, bool) { out = sum + x * weight; });
}

void HumanPoseBlendNormalize(HumanPose& accumulator, float totalWeight)
{
    // A total of 0.7 adds 0.3 of identity, and a total of 1 or more adds none. An accumulator that
    // received nothing becomes identity instead of dividing by zero. Translations and floats stay
    // as summed, so their shortfall already counts as zero.
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        Xform& x = PoseTransform(accumulator, k);
        x.q = QuatNormalize(x.q + float4{0.0f, 0.0f, 0.0f, missing});
    }
}

void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        if (!mask.Test(PoseTransformMaskBit(k)))
            PoseTransform(pose, k) = XformIdentity();
    }
    ForEachPoseValue(pose, pose, pose, mask, [](float& out, float, float, bool masked) {
        if (!masked)
            out = 0.0f;
    });
}

void HumanPoseOverrideLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    // From weight 1 up the layer is copied outright, so the result is exact and does not
    // overshoot.
    const bool whole = weight >= 1.0f;
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        if (!mask.Test(PoseTransformMaskBit(k)))
            continue;
        Xform& d = PoseTransform(destination, k);
        const Xform& l = PoseTransform(layer, k);
        if (whole)
        {
            d = l;
            continue;
        }
        d.t = d.t + (l.t - d.t) * weight;
        d.s = d.s + (l.s - d.s) * weight;
        d.q = QuatNormalize(d.q + (QuatAlign(d.q, l.q) - d.q) * weight);
    }
    ForEachPoseValue(destination, destination, layer, mask, [weight, whole](float& out, float d, float l, bool masked) {
        // At weight 0.25, d = 0.2 and l = 0.6 give 0.15 + 0.15 = 0.3.
        if (masked)
            out = whole ? l : (1.0f - weight) * d + weight * l;
    });
}

void HumanPoseAdditiveLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    for (int k = 0; k < kPoseTransformCount; ++k)
    {
        if (!mask.Test(PoseTransformMaskBit(k)))
            continue;
        Xform& d = PoseTransform(destination, k);
        const Xform& l = PoseTransform(layer, k);
        // The offset lies in the destination's frame and must be turned by its rotation before the
        // next line changes that rotation. Weights above 1 are not capped here, so they amplify
        // the layer.
        d.t += QuatRotate(d.q, l.t * weight * d.s);
        d.q = QuatMul(d.q, QuatWeight(l.q, weight));
    }
    ForEachPoseValue(destination, destination, layer, mask, [weight](float& out, float d, float l, bool masked) {
        if (masked)
            out = d + weight * l;
    });
}
} // namespace vuzezuz
