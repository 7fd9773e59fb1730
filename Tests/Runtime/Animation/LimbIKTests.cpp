#include "Runtime/Animation/vuzezuz/human/LimbIK.h"
#include "Runtime/Animation/vuzezuz/math/FastMath.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vuzezuz;

namespace
{
constexpr int32_t kTop = 1, kMiddle = 2, kEnd = 3;

// root -> top -> middle -> end, bones of length 1 along x (no joint frames); the
// middle bent by the given angle about z.
struct Limb
{
    CountingAllocator allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit Limb(float bend)
    {
        skeleton = CreateSkeleton(4, 0, allocator);
        for (int32_t i = 0; i < 4; ++i)
            skeleton->nodes[i].parentId = i - 1;
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        local->values[kMiddle].t = float4{1, 0, 0, 0};
        local->values[kEnd].t = float4{1, 0, 0, 0};
        local->values[kMiddle].q = AxisAngle(0, 0, 1, bend);
        Update();
    }
    ~Limb()
    {
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
    }
    void Update() { SkeletonPoseComputeGlobal(*skeleton, *local, *global); }
    float4 Q(int32_t node) const { return local->values[node].q; }
};
} // namespace

TEST(LimbIKTest, HalfWeightTurnsTheTopMostOfTheWayAndTheMiddleHalf)
{
    EXPECT_NEAR(0.0625f, FastPower4(0.5f), 1e-3f);
    // A straight limb turned 60 degrees: only the top bone moves.
    const float4 goal{1.0f, std::sqrt(3.0f), 0, 0};
    Limb straight(0.0f);
    LimbSolveIK(0.5f, *straight.skeleton, kTop, kMiddle, kEnd, goal, *straight.local, *straight.global);
    const float4 full = AxisAngle(0, 0, 1, kPi / 3.0f);
    const float4 expected = QuatNormalize(full + (float4{0, 0, 0, 1} - full) * 0.0625f);
    ExpectSameRotation(expected, straight.Q(kTop), 2e-3f);

    // A bent limb: the middle at weight 0.5 is half way to its weight-1 result.
    const float4 target{1.2f, 0.9f, 0, 0};
    Limb whole(0.8f), half(0.8f);
    const float4 entry = half.Q(kMiddle);
    LimbSolveIK(1.0f, *whole.skeleton, kTop, kMiddle, kEnd, target, *whole.local, *whole.global);
    whole.Update();
    ExpectNear4(target, whole.global->values[kEnd].t, 2e-3f);
    LimbSolveIK(0.5f, *half.skeleton, kTop, kMiddle, kEnd, target, *half.local, *half.global);
    ExpectSameRotation(QuatNormalize(entry + (QuatAlign(entry, whole.Q(kMiddle)) - entry) * 0.5f), half.Q(kMiddle),
                       1e-5f);
}

TEST(LimbIKTest, AHintOnTheTopEndLineDoesNothing)
{
    Limb limb(0.8f);
    const float4 before = limb.Q(kTop);
    const float4 end = limb.global->values[kEnd].t;
    LimbSolveHint(1.0f, 0.05f, *limb.skeleton, kTop, kMiddle, kEnd, end * 0.5f, *limb.local, *limb.global);
    ExpectNear4(before, limb.Q(kTop), 0.0f);
    // A hint off the bend's plane swings the middle joint towards it.
    LimbSolveHint(1.0f, 0.05f, *limb.skeleton, kTop, kMiddle, kEnd, float4{0.5f, 0, 1, 0}, *limb.local,
                  *limb.global);
    limb.Update();
    EXPECT_GT(limb.global->values[kMiddle].t.z, 0.2f);
    ExpectNear4(end, limb.global->values[kEnd].t, 1e-4f);
}

TEST(LimbIKTest, AGoalOutOfReachStretchesOnlyWithinItsLimit)
{
    Limb limb(0.0f);
    LimbStretch(*limb.skeleton, kTop, kMiddle, kEnd, float4{3, 0, 0, 0}, 0.0f, *limb.local, *limb.global);
    EXPECT_FLOAT_EQ(1.0f, limb.local->values[kMiddle].t.x);
    LimbStretch(*limb.skeleton, kTop, kMiddle, kEnd, float4{3, 0, 0, 0}, 0.1f, *limb.local, *limb.global);
    EXPECT_FLOAT_EQ(1.1f, limb.local->values[kMiddle].t.x);
    EXPECT_FLOAT_EQ(1.1f, limb.local->values[kEnd].t.x);
}

TEST(LimbIKTest, TheHintFadesInBetweenOnceAndTwiceTheDeadDistance)
{
    // With both bones of length 1 bent by b, the middle joint lies sin(b / 2) off the
    // top-end line; the dead distance is 0.05 x the limb's length 2 = 0.1. A hint
    // straight up (+z) turns the top about the axis (-cos(b/2), -sin(b/2), 0) by
    // twice the arctangent of the fade f.
    const struct
    {
        float offLine; // sin(b / 2)
        float fade;
    } cases[] = {{0.05f, 0.0f}, {0.15f, 0.5f}, {0.18f, 0.8f}, {0.5f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offLine);
        const float halfBend = std::asin(c.offLine);
        Limb limb(2.0f * halfBend);
        LimbSolveHint(1.0f, 0.05f, *limb.skeleton, kTop, kMiddle, kEnd, float4{0, 0, 1, 0}, *limb.local,
                      *limb.global);
        const float4 expected =
            QuatNormalize({-c.fade * std::cos(halfBend), -c.fade * std::sin(halfBend), 0, 1});
        ExpectSameRotation(expected, limb.Q(kTop), 1e-5f);
    }
}
