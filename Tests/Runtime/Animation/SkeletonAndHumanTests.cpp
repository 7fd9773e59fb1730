#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/math/FastMath.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vuzezuz;

namespace
{
// A chain root -> child (-> grandchild), one joint frame on the last node.
struct Chain
{
    CountingAllocator allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit Chain(uint32_t nodes)
    {
        skeleton = CreateSkeleton(nodes, 1, allocator);
        for (uint32_t i = 0; i < nodes; ++i)
        {
            skeleton->nodes[i].parentId = int32_t(i) - 1;
            skeleton->ids[i] = 100 + i;
        }
        skeleton->nodes[nodes - 1].axesId = 0;
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
    }
    ~Chain()
    {
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(0u, allocator.LiveBlocks());
    }
    BoneAxes& Axes() { return skeleton->axes[0]; }
    int32_t Last() const { return int32_t(skeleton->nodeCount) - 1; }
};


} // namespace

TEST(SkeletonPoseTest, ACollapsedParentScaleLeavesTheChildUndivided)
{
    Chain chain(2);
    chain.global->values[0] = Xform{{1, 0, 0, 0}, {0, 0, 0, 1}, {0.0f, 2.0f, 1e-10f, 1}};
    chain.global->values[1] = Xform{{1, 4, 3, 0}, {0, 0, 0, 1}, {5, 6, 7, 1}};
    SkeletonPoseComputeLocalChain(*chain.skeleton, *chain.global, *chain.local, 1, 1);
    const Xform& child = chain.local->values[1];
    EXPECT_FLOAT_EQ(0.0f, child.t.x);
    EXPECT_FLOAT_EQ(2.0f, child.t.y) << "divided by the parent's 2";
    EXPECT_FLOAT_EQ(3.0f, child.t.z) << "undivided: the parent's scale is below 1e-9";
    EXPECT_FLOAT_EQ(5.0f, child.s.x);
    EXPECT_FLOAT_EQ(3.0f, child.s.y);
    EXPECT_TRUE(std::isfinite(child.s.z));

    SkeletonPoseComputeGlobalChain(*chain.skeleton, *chain.local, *chain.global, 1, 1);
    EXPECT_FLOAT_EQ(4.0f, chain.global->values[1].t.y) << "back to global space from the parent's global";
}

TEST(SkeletonPoseTest, AMirroredParentFlipsTheChildsRotationAxes)
{
    Chain chain(3);
    const float4 child = QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f});
    chain.local->values[2].q = child;
    chain.local->values[1].s = float4{-1, 1, 1, 1};
    const float4 parent = AxisAngle(0, 1, 0, 0.5f);
    chain.local->values[1].q = parent;
    const float4 global = SkeletonPoseGetGlobalRotation(*chain.skeleton, *chain.local, 2);
    const float4 expected = QuatMul(parent, float4{child.x, -child.y, -child.z, child.w});
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(expected[c], global[c]);
}

TEST(SkeletonPoseTest, ScatterSkipsNodesTheDestinationLacks)
{
    Chain chain(3);
    for (uint32_t i = 0; i < 3; ++i)
        chain.local->values[i].t.x = float(i + 1);
    // The destination's values between two guards, to see a write beside them.
    Xform block[5];
    SkeletonPose destination;
    destination.count = 3;
    destination.values = block + 1;
    const int32_t map[3] = {2, -1, 0};
    SkeletonPoseScatter(*chain.local, destination, 3, map);
    EXPECT_EQ(3.0f, block[1].t.x);
    EXPECT_EQ(0.0f, block[2].t.x);
    EXPECT_EQ(1.0f, block[3].t.x);
    EXPECT_EQ(0.0f, block[0].t.x) << "nothing written before the values";
    EXPECT_EQ(0.0f, block[4].t.x);
}

TEST(HumanDoFTest, MusclesAtTheirEndsGiveTheLimitsAndZeroTheRest)
{
    for (int32_t type : {1, 2})
    {
        SCOPED_TRACE(type);
        Chain chain(1);
        BoneAxes& axes = chain.Axes();
        axes.type = type;
        axes.limitMin = float4{-0.5f, -0.8f, -1.2f, 0};
        axes.limitMax = float4{0.7f, 0.9f, 1.1f, 0};
        struct Case
        {
            float4 dof;
            float4 rotation;
        };
        const Case cases[] = {{{1, 0, 0, 0}, AxisAngle(1, 0, 0, 0.7f)}, {{-1, 0, 0, 0}, AxisAngle(1, 0, 0, -0.5f)},
                              {{0, 1, 0, 0}, AxisAngle(0, 1, 0, 0.9f)}, {{0, 0, -1, 0}, AxisAngle(0, 0, 1, -1.2f)},
                              {{0, 0, 0, 0}, float4{0, 0, 0, 1}}};
        for (const Case& c : cases)
        {
            SkeletonNodeFromDoF(*chain.skeleton, *chain.local, c.dof, 0);
            ExpectSameRotation(c.rotation, chain.local->values[0].q, 2e-3f);
        }
        // With a joint frame, the rest is pre-rotation x conj(post-rotation).
        axes.preQ = AxisAngle(0, 0, 1, 0.4f);
        axes.postQ = AxisAngle(1, 0, 0, 0.3f);
        SkeletonNodeFromDoF(*chain.skeleton, *chain.local, float4{}, 0);
        ExpectSameRotation(QuatMul(axes.preQ, QuatConj(axes.postQ)), chain.local->values[0].q, 1e-6f);
    }
}

TEST(HumanDoFTest, AnglesWrapIntoAHalfTurnAndTheHalfTurnStaysFinite)
{
    Chain chain(1);
    BoneAxes& axes = chain.Axes();
    axes.limitMax = float4{1.5f * kPi, kPi, 0, 0};
    SkeletonNodeFromDoF(*chain.skeleton, *chain.local, float4{1, 0, 0, 0}, 0);
    ExpectSameRotation(AxisAngle(1, 0, 0, -0.5f * kPi), chain.local->values[0].q, 2e-3f);
    SkeletonNodeFromDoF(*chain.skeleton, *chain.local, float4{0, 1, 0, 0}, 0);
    const float4 q = chain.local->values[0].q;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(std::isfinite(q[c])) << "component " << c;
    EXPECT_NEAR(1.0f, std::fabs(q.y), 1e-3f) << "a half turn about y";
}

TEST(HumanDoFTest, ToDoFInvertsFromDoF)
{
    const float4 dofs[] = {{0.3f, -0.6f, 0.9f, 0}, {-1.0f, 0.5f, -0.2f, 0}, {0.8f, 0.8f, 0.8f, 0}, {0, 0, 0, 0}};
    for (int32_t type : {1, 2})
    {
        Chain chain(1);
        BoneAxes& axes = chain.Axes();
        axes.type = type;
        axes.preQ = AxisAngle(0, 1, 0, 0.3f);
        axes.postQ = QuatNormalize({0.2f, -0.1f, 0.4f, 0.9f});
        axes.sign = float4{1, -1, 1, 1};
        axes.limitMin = float4{-0.6f, -1.0f, -0.4f, 0};
        axes.limitMax = float4{0.9f, 0.5f, 1.3f, 0};
        for (const float4& dof : dofs)
        {
            SkeletonNodeFromDoF(*chain.skeleton, *chain.local, dof, 0);
            const float4 back = SkeletonNodeToDoF(*chain.skeleton, *chain.local, 0);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(dof[c], back[c], 0.002f) << "type " << type << ", component " << c;
        }
    }
}

TEST(HumanPoseTest, AnAbsentShoulderPassesItsMusclesToTheArm)
{
    HumanBodyData human{};
    std::fill(std::begin(human.boneNodes), std::end(human.boneNodes), 1);
    human.boneNodes[kHumanLeftShoulder] = -1;
    HumanPose pose;
    pose.muscles[34] = 1.0f; // "Left Shoulder Down-Up"
    pose.muscles[35] = 1.0f;
    pose.muscles[36] = 0.5f; // "Left Arm Down-Up"
    pose.muscles[43] = 1.0f; // the right shoulder is there: untouched
    HumanFoldMissingBoneMuscles(human, pose);
    EXPECT_STREQ("Left Arm Down-Up", HumanMuscleName(36));
    EXPECT_FLOAT_EQ(0.65f, pose.muscles[36]);
    EXPECT_FLOAT_EQ(0.28125f, pose.muscles[37]);
    EXPECT_EQ(0.0f, pose.muscles[34]);
    EXPECT_EQ(0.0f, pose.muscles[35]);
    EXPECT_EQ(1.0f, pose.muscles[43]);
}

TEST(HumanPoseTest, MirroringTwiceRestoresThePose)
{
    HumanPose pose;
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.muscles[i] = 0.01f * float(i + 1);
    for (int i = 0; i < kHandFingerValueCount; ++i)
    {
        pose.leftHand.fingers[i] = float(i);
        pose.rightHand.fingers[i] = -float(i);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        pose.tdof[k] = float4{float(k), 0.5f, -0.25f, 0};
    pose.rootX = Xform{{1, 2, 3, 0}, QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f}), {1, 1, 1, 1}};
    pose.goals[kGoalLeftFoot].x.q = QuatNormalize({0.3f, -0.2f, 0.1f, 0.8f});
    HumanPose twice = pose;
    HumanPoseMirror(twice);
    EXPECT_EQ(pose.muscles[43], twice.muscles[34]) << "left and right arms exchanged";
    EXPECT_EQ(-pose.rootX.t.x, twice.rootX.t.x);
    HumanPoseMirror(twice);
    EXPECT_EQ(0, std::memcmp(pose.muscles, twice.muscles, sizeof(pose.muscles)));
    EXPECT_EQ(0, std::memcmp(pose.leftHand.fingers, twice.leftHand.fingers, sizeof(pose.leftHand.fingers)));
    EXPECT_EQ(0, std::memcmp(pose.rightHand.fingers, twice.rightHand.fingers, sizeof(pose.rightHand.fingers)));
    EXPECT_EQ(0, std::memcmp(pose.tdof, twice.tdof, sizeof(pose.tdof)));
    EXPECT_EQ(0, std::memcmp(&pose.rootX, &twice.rootX, sizeof(Xform)));
    ExpectSameRotation(pose.goals[kGoalLeftFoot].x.q, twice.goals[kGoalLeftFoot].x.q, 1e-6f);
}

TEST(HumanPoseTest, BlendNormalizeFillsTheMissingWeightWithTheIdentity)
{
    HumanPose accumulator;
    HumanPoseClearForBlend(accumulator);
    HumanPose pose;
    pose.rootX.q = AxisAngle(0, 1, 0, 1.0f);
    HumanPoseBlendAccumulate(accumulator, pose, 0.3f);
    HumanPoseBlendNormalize(accumulator, 0.3f);
    ExpectSameRotation(QuatNormalize(pose.rootX.q * 0.3f + float4{0, 0, 0, 0.7f}), accumulator.rootX.q, 1e-6f);

    // With nothing accumulated the rotations are zero: they become the identity, not NaN.
    HumanPose empty;
    HumanPoseClearForBlend(empty);
    HumanPoseBlendNormalize(empty, 1.0f);
    ExpectSameRotation({0, 0, 0, 1}, empty.rootX.q, 0.0f);
}
