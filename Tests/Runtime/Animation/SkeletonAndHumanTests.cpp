/*
 * Checks skeleton poses and human poses against values worked out by hand. The first tests build a
 * short chain of nodes, write a local pose and compare the global pose, matrices or index maps
 * computed from it. The joint tests turn muscle values into rotations through the limits of one
 * joint frame, and back again. The rest fill whole human poses and run them through mirroring,
 * weighted blending, differences, masks and layers. Many tests set only the fields they need and
 * count on a new pose being at rest.
 */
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
    // Declared first, since the constructor builds the skeleton and both poses from it and the
    // destructor hands them back to it.
    CountingAllocator allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    // Needs at least one node, because the last one is given the joint frame. Node i has parent i
    // - 1, so the root gets -1, and ID 100 + i.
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
        // Runs at the end of each test that uses a chain, so a block left behind by the pose or
        // skeleton functions fails that test too.
        EXPECT_EQ(0u, allocator.LiveBlocks());
    }
    BoneAxes& Axes() { return skeleton->axes[0]; }
    int32_t Last() const { return int32_t(skeleton->nodeCount) - 1; }
};


} // namespace

TEST(SkeletonPoseTest, ACollapsedParentScaleLeavesTheChildUndivided)
{
    Chain chain(2);
    // The three parent scales are three cases: exactly zero on x, an ordinary 2 on y, and a tiny
    // 1e-10 on z.
    chain.global->values[0] = Xform{{1, 0, 0, 0}, {0, 0, 0, 1}, {0.0f, 2.0f, 1e-10f, 1}};
    chain.global->values[1] = Xform{{1, 4, 3, 0}, {0, 0, 0, 1}, {5, 6, 7, 1}};
    SkeletonPoseComputeLocalChain(*chain.skeleton, *chain.global, *chain.local, 1, 1);
    const Xform& child = chain.local->values[1];
    // With a parent scale of exactly 0 the translation comes out as 0, while the child's own scale
    // below keeps its 5.
    EXPECT_FLOAT_EQ(0.0f, child.t.x);
    EXPECT_FLOAT_EQ(2.0f, child.t.y) << "divided by the parent's 2";
    EXPECT_FLOAT_EQ(3.0f, child.t.z) << "undivided: the parent's scale is below 1e-9";
    EXPECT_FLOAT_EQ(5.0f, child.s.x);
    // Plain division again: 6 / 2 = 3. For z only a finite result is asked for.
    EXPECT_FLOAT_EQ(3.0f, child.s.y);
    EXPECT_TRUE(std::isfinite(child.s.z));

    // The local pose still has the parent at rest with scale 1, so y = 2 * 2 = 4 shows that the
    // range 1 to 1 reads the parent's stored global transform and does not recompute it.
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
    // Mirroring along x keeps a rotation's x axis part and negates y and z, as a turn about x
    // looks the same from the mirrored side while turns about y and z reverse. The parent's own
    // rotation is then applied in front.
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
    // The pose borrows the stack block and owns nothing, so it is not passed to
    // DestroySkeletonPose. An index of -1 used without a check would land in block[0].
    destination.values = block + 1;
    // Source node 0 with value 1 goes to slot 2, node 2 with value 3 goes to slot 0, and -1 drops
    // node 1.
    const int32_t map[3] = {2, -1, 0};
    SkeletonPoseScatter(*chain.local, destination, 3, map);
    EXPECT_EQ(3.0f, block[1].t.x);
    EXPECT_EQ(0.0f, block[2].t.x);
    EXPECT_EQ(1.0f, block[3].t.x);
    EXPECT_EQ(0.0f, block[0].t.x) << "nothing written before the values";
    EXPECT_EQ(0.0f, block[4].t.x);
}

TEST(SkeletonPoseTest, NodesAreFoundByTheFirstIdAndMapBothWays)
{
    Chain chain(3); // IDs 100, 101, 102
    // The IDs are now 100, 101, 101, so 102 no longer exists and its search must give -1.
    chain.skeleton->ids[2] = 101;
    EXPECT_EQ(1, SkeletonFindNode(*chain.skeleton, 101)) << "the first of two equal IDs";
    EXPECT_EQ(0, SkeletonFindNode(*chain.skeleton, 100));
    EXPECT_EQ(-1, SkeletonFindNode(*chain.skeleton, 102));

    Chain other(2); // IDs 100, 101
    other.skeleton->ids[0] = 101;
    other.skeleton->ids[1] = 555;
    // Filled with 7, which is no valid index here, to show that misses are written as -1 and not
    // just left alone.
    int32_t forward[2] = {7, 7};
    SkeletonBuildIndexMap(forward, *other.skeleton, *chain.skeleton);
    EXPECT_EQ(1, forward[0]);
    EXPECT_EQ(-1, forward[1]);
    int32_t reverse[3] = {7, 7, 7};
    // The reverse map inverts the forward map and does not search by ID: node 2 of the chain also
    // has ID 101, but the forward map chose node 1, so node 2 gets -1.
    SkeletonBuildReverseIndexMap(reverse, forward, *other.skeleton, *chain.skeleton);
    EXPECT_EQ(-1, reverse[0]);
    EXPECT_EQ(0, reverse[1]);
    EXPECT_EQ(-1, reverse[2]);
}

TEST(SkeletonPoseTest, GlobalPosesAndMatricesPlaceEachNodeInItsParent)
{
    Chain chain(3);
    const float half = std::sqrt(0.5f);
    // The root turned a quarter about z and scaled by 2; one unit along x, then
    // one along y.
    chain.local->values[0] = Xform{{1, 0, 0, 0}, {0, 0, half, half}, {2, 2, 2, 1}};
    chain.local->values[1].t = float4{1, 0, 0, 0};
    chain.local->values[2].t = float4{0, 1, 0, 0};
    SkeletonPoseComputeGlobal(*chain.skeleton, *chain.local, *chain.global);
    // The offset (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and added to the root's (1,
    // 0, 0).
    ExpectNear4({1, 2, 0, 0}, chain.global->values[1].t, 1e-6f);
    // The offset (0, 1, 0) is scaled to (0, 2, 0), turned to (-2, 0, 0) and added to node 1's (1,
    // 2, 0). Scale and turn come from the root through node 1, which adds none of its own.
    ExpectNear4({-1, 2, 0, 0}, chain.global->values[2].t, 1e-6f);
    ExpectNear4({2, 2, 2, 1}, chain.global->values[2].s, 0.0f);
    ExpectNear4({0, 0, half, half}, chain.global->values[2].q, 1e-6f);

    CountingAllocator allocator;
    SkeletonMatrixPose* local = CreateSkeletonMatrixPose(*chain.skeleton, allocator);
    SkeletonMatrixPose* global = CreateSkeletonMatrixPose(*chain.skeleton, allocator);
    SkeletonPoseToMatrices(*chain.local, *local);
    // The first three columns are the turned axes times the scale: x becomes (0, 2, 0) and y
    // becomes (-2, 0, 0). The fourth holds the translation, with 0 and not 1 in its last
    // component.
    ExpectNear4({0, 2, 0, 0}, local->values[0].c0, 1e-6f);
    ExpectNear4({-2, 0, 0, 0}, local->values[0].c1, 1e-6f);
    ExpectNear4({0, 0, 2, 0}, local->values[0].c2, 1e-6f);
    ExpectNear4({1, 0, 0, 0}, local->values[0].c3, 0.0f);
    SkeletonMatrixPoseComputeGlobal(*chain.skeleton, *local, *global);
    // The matrix path has to end at the same place as the transform path above.
    ExpectNear4({-1, 2, 0, 0}, global->values[2].c3, 1e-6f);
    ExpectNear4({0, 2, 0, 0}, global->values[2].c0, 1e-6f);
    DestroySkeletonMatrixPose(global, allocator);
    DestroySkeletonMatrixPose(local, allocator);

    // One node: copied and nothing more; no nodes: no values, nothing copied.
    Chain single(1);
    single.local->values[0].t = float4{5, 0, 0, 0};
    SkeletonPoseComputeGlobal(*single.skeleton, *single.local, *single.global);
    EXPECT_EQ(5.0f, single.global->values[0].t.x);
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    SkeletonPose* none = CreateSkeletonPose(*empty, allocator);
    EXPECT_EQ(0u, none->count);
    EXPECT_TRUE(none->values.IsNull());
    // An empty pose on either side makes the copy do nothing, so the 5 written earlier must
    // survive both calls.
    SkeletonPoseCopy(*none, *single.global);
    SkeletonPoseCopy(*single.local, *none);
    EXPECT_EQ(5.0f, single.global->values[0].t.x);
    DestroySkeletonPose(none, allocator);
    DestroySkeleton(empty, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(HumanDoFTest, MusclesAtTheirEndsGiveTheLimitsAndZeroTheRest)
{
    // Each case moves one axis at a time, where both types must give the same plain rotation about
    // that axis.
    for (int32_t type : {1, 2})
    {
        SCOPED_TRACE(type);
        Chain chain(1);
        BoneAxes& axes = chain.Axes();
        axes.type = type;
        // The limits are lopsided on purpose: zero must give the rest rotation, not the middle of
        // the range, which on x would be (-0.5 + 0.7) / 2 = 0.1. Positive values scale by limitMax
        // and negative ones by limitMin, so -1 on x gives -0.5.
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
    // A muscle value of 1 gives the full limit. On x that is 1.5 pi, the same turn as -0.5 pi; on
    // y it is pi, where the tangent of half the angle has no finite value.
    axes.limitMax = float4{1.5f * kPi, kPi, 0, 0};
    SkeletonNodeFromDoF(*chain.skeleton, *chain.local, float4{1, 0, 0, 0}, 0);
    ExpectSameRotation(AxisAngle(1, 0, 0, -0.5f * kPi), chain.local->values[0].q, 2e-3f);
    SkeletonNodeFromDoF(*chain.skeleton, *chain.local, float4{0, 1, 0, 0}, 0);
    const float4 q = chain.local->values[0].q;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(std::isfinite(q[c])) << "component " << c;
    // Takes the absolute value because q and -q are the same rotation, so either sign of y is
    // right.
    EXPECT_NEAR(1.0f, std::fabs(q.y), 1e-3f) << "a half turn about y";
}

TEST(HumanDoFTest, ToDoFInvertsFromDoF)
{
    // The values mix signs, so both limits are used, and include the end -1 and the rest position.
    const float4 dofs[] = {{0.3f, -0.6f, 0.9f, 0}, {-1.0f, 0.5f, -0.2f, 0}, {0.8f, 0.8f, 0.8f, 0}, {0, 0, 0, 0}};
    for (int32_t type : {1, 2})
    {
        Chain chain(1);
        BoneAxes& axes = chain.Axes();
        axes.type = type;
        axes.preQ = AxisAngle(0, 1, 0, 0.3f);
        axes.postQ = QuatNormalize({0.2f, -0.1f, 0.4f, 0.9f});
        // The flipped sign on y, together with both joint frames, has to be undone on the way
        // back. On x, 0.3 becomes 0.3 * 0.9 = 0.27 and must be divided by the same 0.9 again.
        axes.sign = float4{1, -1, 1, 1};
        axes.limitMin = float4{-0.6f, -1.0f, -0.4f, 0};
        axes.limitMax = float4{0.9f, 0.5f, 1.3f, 0};
        for (const float4& dof : dofs)
        {
            SkeletonNodeFromDoF(*chain.skeleton, *chain.local, dof, 0);
            const float4 back = SkeletonNodeToDoF(*chain.skeleton, *chain.local, 0);
            // Only three components carry muscle values, so the fourth is not compared.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(dof[c], back[c], 0.002f) << "type " << type << ", component " << c;
        }
    }
}

TEST(HumanDoFTest, ANodeWithoutAxesTakesTheTangentsAndEulerJointsAreOnlyProjectedBack)
{
    Chain chain(2); // node 0 has no joint frame, node 1 has one
    SkeletonNodeFromDoF(*chain.skeleton, *chain.local, {0.5f, 0, 0.5f, 0}, 0);
    // Without a joint frame the values are used directly as (0.5, 0, 0.5, 1) and normalised: the
    // length is sqrt(1.5) = 1.2247, so 0.5 / 1.2247 = 0.408 and 1 / 1.2247 = 0.816. Dividing by w
    // on the way back returns 0.5.
    ExpectNear4({0.4082483f, 0, 0.4082483f, 0.8164966f}, chain.local->values[0].q, 1e-6f);
    ExpectNear4({0.5f, 0, 0.5f, 0}, SkeletonNodeToDoF(*chain.skeleton, *chain.local, 0), 1e-6f);

    BoneAxes& axes = chain.Axes();
    // For type 3 the two directions are not inverses. Going in, the values are angles and the
    // limits do not scale them; coming back, the angle is divided by the size of its limit, so pi
    // / 2 returns as pi / 4. The sign is kept: -pi / 4 against the lower limit -2 gives -pi / 8,
    // not +pi / 8.
    axes.type = 3;
    axes.limitMin = float4{-2, -2, -2, 0};
    axes.limitMax = float4{2, 2, 2, 0};
    const float half = std::sqrt(0.5f);
    const struct
    {
        float4 angles;
        float4 rotation;
        float4 back; // the angle over its limit
    } cases[] = {
        {{0, 0, kPi / 2, 0}, {0, 0, half, half}, {0, 0, kPi / 4, 0}},
        {{kPi / 2, 0, 0, 0}, {half, 0, 0, half}, {kPi / 4, 0, 0, 0}},
        // A negative angle over its (negative) lower limit.
        {{0, -kPi / 4, 0, 0}, {0, -0.3826834f, 0, 0.9238795f}, {0, -kPi / 8, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SkeletonNodeFromDoF(*chain.skeleton, *chain.local, c.angles, 1);
        ExpectNear4(c.rotation, chain.local->values[1].q, 1e-3f);
        ExpectNear4(c.back, SkeletonNodeToDoF(*chain.skeleton, *chain.local, 1), 2e-3f);
    }
}

TEST(HumanPoseTest, TranslationOffsetsBelongToTheirBonesAndFrames)
{
    const int32_t bones[] = {kHumanSpine, kHumanChest, kHumanNeck, kHumanLeftUpperLeg, kHumanRightUpperLeg,
                             kHumanLeftShoulder, kHumanRightShoulder};
    const int32_t frames[] = {kHumanHips, kHumanSpine, kHumanChest, kHumanHips, kHumanHips, kHumanChest, kHumanChest};
    // Both tables must have an entry for every index below kHumanTDoFCount and follow its order,
    // as k picks the bone and its reference frame together.
    for (int k = 0; k < kHumanTDoFCount; ++k)
    {
        EXPECT_EQ(bones[k], HumanTDoFBone(k)) << k;
        EXPECT_EQ(frames[k], HumanTDoFReferenceBone(k)) << k;
    }
    // Indices just outside the seven entries on either side must give -1 and not read beyond a
    // table.
    EXPECT_EQ(-1, HumanTDoFBone(7));
    EXPECT_EQ(-1, HumanTDoFBone(-1));
    // This 7 is a bone index, a different numbering from the offset index above.
    EXPECT_STREQ("Spine", HumanBoneName(7));
    EXPECT_STREQ("Jaw", HumanBoneName(23));
}

TEST(HumanPoseTest, AnAbsentShoulderPassesItsMusclesToTheArm)
{
    HumanBodyData human{};
    // Any node index from 0 up marks a bone as present, so after this only the left shoulder, set
    // to -1, is missing.
    std::fill(std::begin(human.boneNodes), std::end(human.boneNodes), 1);
    human.boneNodes[kHumanLeftShoulder] = -1;
    HumanPose pose;
    pose.muscles[34] = 1.0f; // "Left Shoulder Down-Up"
    pose.muscles[35] = 1.0f;
    pose.muscles[36] = 0.5f; // "Left Arm Down-Up"
    pose.muscles[43] = 1.0f; // the right shoulder is there: untouched
    HumanFoldMissingBoneMuscles(human, pose);
    EXPECT_STREQ("Left Arm Down-Up", HumanMuscleName(36));
    // The shoulder's full value raises the arm muscle by 0.15, from 0.5 to 0.65. The next muscle
    // starts at 0 and gets 0.28125, so each pair has its own factor.
    EXPECT_FLOAT_EQ(0.65f, pose.muscles[36]);
    EXPECT_FLOAT_EQ(0.28125f, pose.muscles[37]);
    // The shoulder's muscles are cleared once passed on, so their motion is not held in two
    // places.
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
        // Left and right get opposite values, which makes a missing exchange of the hands visible.
        pose.leftHand.fingers[i] = float(i);
        pose.rightHand.fingers[i] = -float(i);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        pose.tdof[k] = float4{float(k), 0.5f, -0.25f, 0};
    pose.rootX = Xform{{1, 2, 3, 0}, QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f}), {1, 1, 1, 1}};
    pose.goals[kGoalLeftFoot].x.q = QuatNormalize({0.3f, -0.2f, 0.1f, 0.8f});
    HumanPose twice = pose;
    HumanPoseMirror(twice);
    // After one mirroring slot 34 holds 0.44, the value that slot 43 had.
    EXPECT_EQ(pose.muscles[43], twice.muscles[34]) << "left and right arms exchanged";
    EXPECT_EQ(-pose.rootX.t.x, twice.rootX.t.x);
    HumanPoseMirror(twice);
    // Compares bytes, so two mirrorings have to restore the exact bits; even a zero that came back
    // as -0 would fail.
    EXPECT_EQ(0, std::memcmp(pose.muscles, twice.muscles, sizeof(pose.muscles)));
    EXPECT_EQ(0, std::memcmp(pose.leftHand.fingers, twice.leftHand.fingers, sizeof(pose.leftHand.fingers)));
    EXPECT_EQ(0, std::memcmp(pose.rightHand.fingers, twice.rightHand.fingers, sizeof(pose.rightHand.fingers)));
    EXPECT_EQ(0, std::memcmp(pose.tdof, twice.tdof, sizeof(pose.tdof)));
    EXPECT_EQ(0, std::memcmp(&pose.rootX, &twice.rootX, sizeof(Xform)));
    // The goal is compared as a rotation with a tolerance, so here small rounding is accepted.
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
    // The accumulated weight is 0.3, so the missing 0.7 counts as the identity: 0.3 * q plus (0,
    // 0, 0, 0.7), then normalised.
    ExpectSameRotation(QuatNormalize(pose.rootX.q * 0.3f + float4{0, 0, 0, 0.7f}), accumulator.rootX.q, 1e-6f);

    // With nothing accumulated the rotations are zero: they become the identity, not NaN.
    HumanPose empty;
    HumanPoseClearForBlend(empty);
    // A total of 1 leaves no missing weight to fill, so the identity has to come from the handling
    // of a zero-length rotation.
    HumanPoseBlendNormalize(empty, 1.0f);
    ExpectSameRotation({0, 0, 0, 1}, empty.rootX.q, 0.0f);
}

namespace
{
// A pose whose every blended part differs from rest, and a weight field that no
// blend may touch.
HumanPose PoseWithEveryPartSet()
{
    HumanPose pose;
    pose.rootX = Xform{{1, 2, 3, 0}, AxisAngle(0, 1, 0, 0.5f), {1, 1, 1, 1}};
    // Each goal gets its own position and angle, so goals that change places are noticed.
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.goals[g].x = Xform{{float(g + 4), 0, 0, 0}, AxisAngle(1, 0, 0, 0.1f * float(g + 1)), {1, 1, 1, 1}};
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.muscles[i] = 0.01f * float(i + 1);
    for (int i = 0; i < kHandFingerValueCount; ++i)
    {
        pose.leftHand.fingers[i] = 0.5f;
        pose.rightHand.fingers[i] = -0.5f;
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        pose.tdof[k] = float4{float(k + 1), 1, 1, 0};
    // Serves as a marker: the copy and reset tests look at goal weights to see that they stay as
    // they were.
    pose.goals[kGoalLeftFoot].weightT = 0.25f;
    return pose;
}

void ExpectIdentity(const Xform& x, const char* what)
{
    // Names the checked part in a failure message, since several callers run this in a loop. Scale
    // is not compared.
    SCOPED_TRACE(what);
    ExpectNear4({0, 0, 0, 0}, x.t, 1e-6f);
    ExpectSameRotation({0, 0, 0, 1}, x.q, 1e-6f);
}
} // namespace

TEST(HumanPoseBlendTest, AMaskedCopyTakesTheMaskedPartsAndRestsTheOthers)
{
    const HumanPose source = PoseWithEveryPartSet();
    HumanPoseMask mask;
    // Bits are counted from the first one of their group, so kMaskBitFirstMuscle + 5 is muscle 5.
    // Its neighbour 4 stays unset, which would reveal a mask read one place off.
    for (int bit : {kMaskBitRoot, kMaskBitFirstMuscle + 5, kMaskBitFirstGoal + kGoalRightFoot, kMaskBitRightFingers,
                    kMaskBitFirstTDoF + 2})
        mask.Set(bit, true);
    HumanPose destination;
    // Differs from the source's 0.25, so a copied weight would be seen.
    destination.goals[kGoalLeftFoot].weightT = 0.75f;
    HumanPoseCopyMasked(destination, source, mask);
    EXPECT_EQ(0, std::memcmp(&source.rootX, &destination.rootX, sizeof(Xform)));
    EXPECT_EQ(0.0f, destination.muscles[4]);
    EXPECT_EQ(source.muscles[5], destination.muscles[5]);
    ExpectIdentity(destination.goals[kGoalLeftFoot].x, "unmasked goal");
    EXPECT_EQ(0, std::memcmp(&source.goals[kGoalRightFoot].x, &destination.goals[kGoalRightFoot].x, sizeof(Xform)));
    EXPECT_EQ(0.0f, destination.leftHand.fingers[0]);
    EXPECT_EQ(-0.5f, destination.rightHand.fingers[19]);
    ExpectNear4({0, 0, 0, 0}, destination.tdof[1], 0.0f);
    // Offset 2 was filled as (2 + 1, 1, 1), while the unset offset 1 above stays at zero.
    ExpectNear4({3, 1, 1, 0}, destination.tdof[2], 0.0f);
    EXPECT_EQ(0.75f, destination.goals[kGoalLeftFoot].weightT) << "goal weights are never blended";

    // The full mask copies every part, and still no weight.
    HumanPoseCopyMasked(destination, source, HumanPoseMaskFull());
    HumanPose copied;
    copied.goals[kGoalLeftFoot].weightT = 0.75f;
    // The plain copy serves as the reference: a masked copy with all bits set has to match it part
    // by part. Both targets started with a weight of 0.75.
    HumanPoseCopy(copied, source, 0);
    EXPECT_EQ(0, std::memcmp(&copied.rootX, &destination.rootX, sizeof(Xform)));
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        EXPECT_EQ(0, std::memcmp(&copied.goals[g].x, &destination.goals[g].x, sizeof(Xform))) << g;
        EXPECT_EQ(copied.goals[g].weightT, destination.goals[g].weightT) << g;
    }
    EXPECT_EQ(0, std::memcmp(copied.muscles, destination.muscles, sizeof(copied.muscles)));
    EXPECT_EQ(0, std::memcmp(copied.leftHand.fingers, destination.leftHand.fingers, sizeof(copied.leftHand.fingers)));
    EXPECT_EQ(0, std::memcmp(copied.rightHand.fingers, destination.rightHand.fingers,
                             sizeof(copied.rightHand.fingers)));
    EXPECT_EQ(0, std::memcmp(copied.tdof, destination.tdof, sizeof(copied.tdof)));
}

TEST(HumanPoseBlendTest, TheDifferenceAddedBackGivesThePoseAndItselfGivesRest)
{
    const HumanPose a = PoseWithEveryPartSet();
    HumanPose b;
    b.rootX = Xform{{-1, 0, 2, 0}, AxisAngle(0, 0, 1, 1.2f), {1, 1, 1, 1}};
    b.goals[kGoalRightHand].x = Xform{{0, 3, 0, 0}, AxisAngle(0, 1, 0, -0.4f), {1, 1, 1, 1}};
    b.muscles[7] = 0.3f;
    HumanPose difference, sum;
    // The order matters because rotations do not commute: the difference is taken from b to a, so
    // it must be added onto b. For muscle 7 that is 0.08 - 0.3 = -0.22, and 0.3 - 0.22 = 0.08
    // again.
    HumanPoseSub(difference, a, b);
    HumanPoseAdd(sum, b, difference);
    // Index 0 is the root and k stands for goal k - 1, so the loop includes kHumanGoalCount
    // itself.
    for (int k = 0; k <= kHumanGoalCount; ++k)
    {
        const Xform& expected = k == 0 ? a.rootX : a.goals[k - 1].x;
        const Xform& actual = k == 0 ? sum.rootX : sum.goals[k - 1].x;
        ExpectNear4(expected.t, actual.t, 1e-5f);
        ExpectSameRotation(expected.q, actual.q, 1e-6f);
    }
    EXPECT_FLOAT_EQ(a.muscles[7], sum.muscles[7]);

    HumanPoseSub(difference, a, a);
    ExpectIdentity(difference.rootX, "root");
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectIdentity(difference.goals[g].x, "goal");
    for (float muscle : difference.muscles)
        EXPECT_EQ(0.0f, muscle);
}

TEST(HumanPoseBlendTest, WeightingScalesTranslationsValuesAndHalfAngleTangents)
{
    HumanPose pose = PoseWithEveryPartSet();
    const float half = std::sqrt(0.5f);
    pose.rootX.q = {0, half, 0, half}; // a quarter turn about y
    pose.rootX.s = {2, 2, 2, 1};
    HumanPose weighted;
    // Halving the tangent is not halving the angle: the quarter turn has a half-angle tangent of
    // 1, and 0.5 gives a turn of about 53 degrees, not 45.
    HumanPoseWeight(weighted, pose, 0.5f);
    ExpectNear4({0.5f, 1, 1.5f, 0}, weighted.rootX.t, 1e-6f);
    // tan(angle / 2) halves: (0, 0.5, 0, 1) normalised.
    ExpectNear4({0, 0.4472136f, 0, 0.8944272f}, weighted.rootX.q, 1e-6f);
    // Scale is not weighted: the 2 put in above comes out as 1.
    ExpectNear4({1, 1, 1, 1}, weighted.rootX.s, 0.0f);
    EXPECT_FLOAT_EQ(0.5f * pose.muscles[10], weighted.muscles[10]);
    EXPECT_FLOAT_EQ(0.25f, weighted.leftHand.fingers[3]);
    // Offset 3 was filled as (4, 1, 1), and half of that is expected.
    ExpectNear4({2, 0.5f, 0.5f, 0}, weighted.tdof[3], 1e-6f);
}

TEST(HumanPoseBlendTest, LayersBlendOnlyTheirMaskedPartsAndNothingWithoutWeight)
{
    const float half = std::sqrt(0.5f);
    HumanPose layer;
    layer.rootX = Xform{{0, 0, 2, 0}, {0, 0, 0, 2}, {1, 1, 1, 1}}; // an unnormalised rotation
    layer.muscles[0] = 1.0f;
    layer.muscles[1] = 1.0f;
    HumanPoseMask mask;
    mask.Set(kMaskBitRoot, true);
    mask.Set(kMaskBitFirstMuscle + 0, true);
    // Layering changes its destination in place, so every case starts from a fresh pose.
    const auto base = [half]
    {
        HumanPose pose;
        pose.rootX = Xform{{1, 0, 0, 0}, {0, half, 0, half}, {1, 1, 1, 1}};
        pose.muscles[0] = 0.2f;
        pose.muscles[1] = 0.2f;
        return pose;
    };

    // A quarter override mixes linearly: the muscle is 0.75 * 0.2 + 0.25 * 1 = 0.4 and the root is
    // 0.75 * (1, 0, 0) + 0.25 * (0, 0, 2). The additive case keeps the base whole: 0.2 + 0.5 * 1 =
    // 0.7, and half of the layer's +z offset turns into one unit of +x, giving 2. A weight of NaN
    // must act like 0, so a test for it has to fail on NaN and not let it through.
    const struct
    {
        bool additive;
        float weight;
        float muscle0;
        float4 rootT;
        float4 rootQ;
    } cases[] = {
        {false, 0.0f, 0.2f, {1, 0, 0, 0}, {0, half, 0, half}},
        {false, NAN, 0.2f, {1, 0, 0, 0}, {0, half, 0, half}},
        {false, 0.25f, 0.4f, {0.75f, 0, 0.5f, 0}, QuatNormalize({0, 0.75f * half, 0, 0.75f * half + 0.5f})},
        // A whole override copies the layer's rotation as it is, unnormalised.
        {false, 1.0f, 1.0f, {0, 0, 2, 0}, {0, 0, 0, 2}},
        // Additive: the layer's translation is taken in the destination's frame,
        // where +z of a quarter turn about y is +x.
        {true, 0.5f, 0.7f, {2, 0, 0, 0}, {0, half, 0, half}},
        {true, 0.0f, 0.2f, {1, 0, 0, 0}, {0, half, 0, half}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.additive ? "additive " : "override ") << c.weight);
        HumanPose destination = base();
        if (c.additive)
            HumanPoseAdditiveLayer(destination, layer, mask, c.weight);
        else
            HumanPoseOverrideLayer(destination, layer, mask, c.weight);
        EXPECT_FLOAT_EQ(c.muscle0, destination.muscles[0]);
        // The layer holds 1 here as well, but this muscle's bit is not set, so the base value
        // stays in every case.
        EXPECT_FLOAT_EQ(0.2f, destination.muscles[1]) << "unmasked";
        ExpectNear4(c.rootT, destination.rootX.t, 1e-6f);
        ExpectNear4(c.rootQ, destination.rootX.q, 1e-6f);
    }

    HumanPose masked = base();
    // Nothing is blended here: parts in the mask keep their values and the others go back to rest,
    // so muscle 1 drops from 0.2 to 0.
    HumanPoseApplyMask(masked, mask);
    EXPECT_FLOAT_EQ(0.2f, masked.muscles[0]);
    EXPECT_EQ(0.0f, masked.muscles[1]);
    ExpectNear4({1, 0, 0, 0}, masked.rootX.t, 0.0f);
}

TEST(HumanPoseBlendTest, AResetRestsTheBlendedPartsAndKeepsWeightsAndLookAt)
{
    HumanPose pose = PoseWithEveryPartSet();
    // These fields get values other than zero so that a reset which cleared the whole pose would
    // be noticed.
    pose.goals[kGoalRightHand].hintWeight = 0.25f;
    pose.lookAtWeight = float4{0.1f, 0.2f, 0.3f, 0.4f};
    pose.leftHand.furtherValues[2] = 0.5f;
    // Unlike HumanPoseClearForBlend, which leaves zero rotations ready for summing, this must
    // leave identity rotations.
    HumanPoseReset(pose);
    ExpectIdentity(pose.rootX, "root");
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectIdentity(pose.goals[g].x, "goal");
    for (float muscle : pose.muscles)
        EXPECT_EQ(0.0f, muscle);
    for (int i = 0; i < kHandFingerValueCount; ++i)
    {
        EXPECT_EQ(0.0f, pose.leftHand.fingers[i]);
        EXPECT_EQ(0.0f, pose.rightHand.fingers[i]);
    }
    for (const float4& offset : pose.tdof)
        ExpectNear4({0, 0, 0, 0}, offset, 0.0f);
    EXPECT_EQ(0.25f, pose.goals[kGoalRightHand].hintWeight) << "weights and hints are not blended parts";
    ExpectNear4({0.1f, 0.2f, 0.3f, 0.4f}, pose.lookAtWeight, 0.0f);
    EXPECT_EQ(0.5f, pose.leftHand.furtherValues[2]);
}
