/*
 * Checks the avatar constant with its per-frame records, the reading and writing of bound values,
 * and the per-frame human steps. Small skeletons and value tables are built by hand, one function
 * under test is run, and the result is compared with numbers that can be worked out on paper.
 * Memory comes from a counting allocator, so several tests also prove that each block is given
 * back. Objects that depend on others are destroyed first: scratch and output before their avatar
 * constant, values and masks before their table. The step tests share one fixture, whose memory,
 * output and scratch carry state from one call to the next.
 */
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/avatar/AvatarSteps.h"
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace vuzezuz;

namespace
{
// Builds a single chain: node i gets parent i - 1, so node 0 has parent -1 and is the root. The
// caller destroys the skeleton, even when an avatar constant has been made from it.
Skeleton* MakeSkeleton(const std::vector<uint32_t>& ids, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(uint32_t(ids.size()), 0, allocator);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        skeleton->ids[i] = ids[i];
        skeleton->nodes[i].parentId = int32_t(i) - 1;
    }
    return skeleton;
}

// A value array of n positions, n quaternions, n floats and n ints.
ParameterValueArray* MakeValues(uint32_t n, memory::Allocator& allocator, ParameterTable*& table)
{
    // The table comes back through the reference parameter and the array as the return value. The
    // caller destroys both, array first.
    table = CreateParameterTable(kParameterPosition, 4 * n, allocator);
    const uint32_t types[4] = {kParameterPosition, kParameterQuaternion, kParameterFloat, kParameterInt};
    // Entries lie in one block per type, and the last field restarts at 0 in each block. With n =
    // 2 the second quaternion is t = 1, i = 1: entry 3, first field 4, index 1 within the
    // quaternions. The first field starts at 1, so it is unique and not zero.
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t i = 0; i < n; ++i)
            table->entries[t * n + i] = ParameterEntry{t * n + i + 1, 0, types[t], i};
    return CreateParameterValueArray(table, allocator);
}
} // namespace

TEST(AvatarConstantTest, TheDefaultAvatarHoldsNothingAndFreesOnlyItsRecord)
{
    CountingAllocator allocator;
    AvatarConstant* avatar =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, XformIdentity(), allocator);
    EXPECT_TRUE(avatar->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(avatar->m_AvatarSkeletonPose.IsNull());
    EXPECT_TRUE(avatar->m_SecondSkeletonPose.IsNull());
    EXPECT_TRUE(avatar->m_HumanData.IsNull());
    EXPECT_TRUE(avatar->m_RootChainSkeleton.IsNull());
    EXPECT_TRUE(avatar->m_RootChainPose.IsNull());
    // The counts are unsigned, so a sum of 0 means that each of the four arrays is empty.
    EXPECT_EQ(0u, avatar->m_NodeKeyArray.count + avatar->m_HumanToAvatarIndices.count +
                      avatar->m_AvatarToHumanIndices.count + avatar->m_RootChainIndices.count);
    EXPECT_EQ(-1, avatar->m_RootBoneIndex);
    ExpectNear4(float4{0, 0, 0, 1}, avatar->m_RootBoneX.q, 0.0f);
    EXPECT_FALSE(AvatarIsHuman(*avatar));
    // One allocation is the record itself. Empty index arrays must not allocate blocks of their
    // own.
    EXPECT_EQ(1u, allocator.Allocations());

    AvatarFrameOutput* output = CreateAvatarFrameOutput(*avatar, allocator);
    EXPECT_EQ(nullptr, output->humanPoseA);
    // The flag asks for an optimised hierarchy. With neither skeleton nor human there is nothing
    // to size a pose by, so the pose pointers stay null.
    AvatarScratch* scratch = CreateAvatarScratch(*avatar, true, allocator);
    EXPECT_EQ(nullptr, scratch->skeletonPose);
    EXPECT_EQ(nullptr, scratch->humanPoseA);
    DestroyAvatarScratch(scratch, allocator);
    DestroyAvatarFrameOutput(output, allocator);
    DestroyAvatarConstant(avatar, allocator);
    // Live blocks must be 0 even though most pointers were null: the destroy functions have to
    // accept records whose parts were not created.
    EXPECT_EQ(0u, allocator.LiveBlocks());
    EXPECT_EQ(0u, allocator.ForeignFrees());
}

TEST(AvatarConstantTest, HumanNodesMapByIdAndAMissingOneIsMinusOne)
{
    HumanBodyFixture body;
    CountingAllocator& allocator = body.allocator;
    Skeleton* avatarSkeleton = MakeSkeleton({10, 20, 30}, allocator);
    // Human node 1 is not in the avatar; nodes 2 and 3 share ID 20.
    const uint32_t humanIds[] = {30, 99, 20, 20};
    // The remaining human nodes get IDs from 1004 upwards, which cannot match 10, 20 or 30, so
    // just the first four nodes can map.
    for (uint32_t i = 0; i < HumanBodyFixture::kNodeCount; ++i)
        body.skeleton->ids[i] = i < 4 ? humanIds[i] : 1000 + i;
    HumanBodyData* human = body.human;
    Skeleton* rootChain = MakeSkeleton({10, 20}, allocator);

    AvatarConstant* avatar =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, human, rootChain, 1, XformIdentity(), allocator);
    EXPECT_TRUE(AvatarIsHuman(*avatar));
    const std::vector<int32_t> toAvatar(avatar->m_HumanToAvatarIndices.begin(), avatar->m_HumanToAvatarIndices.end());
    const std::vector<int32_t> toHuman(avatar->m_AvatarToHumanIndices.begin(), avatar->m_AvatarToHumanIndices.end());
    // Human node 0 has ID 30, which is avatar node 2. Human nodes 2 and 3 both have ID 20, which
    // is avatar node 1. Everything else, including ID 99, stays -1.
    std::vector<int32_t> expected(HumanBodyFixture::kNodeCount, -1);
    expected[0] = 2;
    expected[2] = expected[3] = 1;
    EXPECT_EQ(expected, toAvatar);
    // The reverse map has one slot per avatar node: ID 10 has no human node, ID 20 is written by
    // human node 2 and then by 3, ID 30 belongs to human node 0.
    EXPECT_EQ((std::vector<int32_t>{-1, 3, 0}), toHuman) << "the later human node wins";
    EXPECT_EQ(0u, avatar->m_RootChainIndices.count) << "a human description suppresses the root-chain map";
    DestroyAvatarConstant(avatar, allocator);

    // The same skeletons serve again after the first avatar is gone, so destroying an avatar
    // constant must leave the skeletons it was given alone.
    AvatarConstant* generic =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, rootChain, 1, XformIdentity(), allocator);
    // Root-chain IDs 10 and 20 are found at avatar nodes 0 and 1. This map needs a root chain, a
    // root bone and no human; the next avatar drops the root bone and gets an empty map.
    EXPECT_EQ((std::vector<int32_t>{0, 1}),
              std::vector<int32_t>(generic->m_RootChainIndices.begin(), generic->m_RootChainIndices.end()));
    DestroyAvatarConstant(generic, allocator);

    AvatarConstant* noRootBone =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, rootChain, -1, XformIdentity(), allocator);
    EXPECT_EQ(0u, noRootBone->m_RootChainIndices.count) << "no root bone: no root-chain map";
    AvatarScratch* optimised = CreateAvatarScratch(*noRootBone, true, allocator);
    EXPECT_EQ(nullptr, optimised->skeletonPose) << "an optimised hierarchy without a human keeps no pose";
    EXPECT_EQ(nullptr, optimised->matrixPose);
    DestroyAvatarScratch(optimised, allocator);
    DestroyAvatarConstant(noRootBone, allocator);

    // A human description with no avatar skeleton to put it on.
    AvatarConstant* floating =
        CreateAvatarConstant(nullptr, nullptr, nullptr, human, nullptr, -1, XformIdentity(), allocator);
    // Being human depends on the human description alone, not on a skeleton to apply it to.
    EXPECT_TRUE(AvatarIsHuman(*floating));
    // The map still has one slot per human node, so code that indexes it by human node stays in
    // range and reads -1.
    EXPECT_EQ((std::vector<int32_t>(HumanBodyFixture::kNodeCount, -1)),
              std::vector<int32_t>(floating->m_HumanToAvatarIndices.begin(), floating->m_HumanToAvatarIndices.end()));
    // The output poses are sized by the avatar skeleton, so they stay null here although the
    // avatar is human. Checking AvatarIsHuman is therefore not enough before using them.
    AvatarFrameOutput* output = CreateAvatarFrameOutput(*floating, allocator);
    EXPECT_EQ(nullptr, output->humanPoseA);
    EXPECT_EQ(nullptr, output->humanPoseC);
    DestroyAvatarFrameOutput(output, allocator);
    DestroyAvatarConstant(floating, allocator);

    // The skeletons go last, since the avatar constants above were built on them.
    DestroySkeleton(rootChain, allocator);
    DestroySkeleton(avatarSkeleton, allocator);
}

TEST(AvatarConstantTest, TheMotionStateSizeWalkEqualsItsWriteWalk)
{
    AvatarMotionState state;
    EXPECT_FLOAT_EQ(0.5f, state.m_PivotWeight);
    EXPECT_EQ(1, state.m_FirstEval);
    dynamic_array<uint8_t> output;
    BlobWriter writer(output, 0, kBlobTargetNative);
    // The state is pushed as the block being written, and the write walk then fills it in. The pop
    // has to come before the output is measured.
    writer.Push(0, &state, 16);
    WriteAvatarMotionState(writer, state);
    writer.Pop();
    // The sum lists the fields in written order without tail padding: three transforms of 48
    // bytes, a vector of 16, a float of 4 and two single bytes, 166 in all. A field added to one
    // walk and not to the other breaks the next check.
    EXPECT_EQ(int64_t(48 + 48 + 48 + 16 + 4 + 1 + 1), SizeAvatarMotionState(state));
    EXPECT_EQ(size_t(SizeAvatarMotionState(state)), output.size());
    float pivotWeight = 0.0f;
    // The pivot weight follows 3 x 48 + 16 = 160 bytes, and the first-evaluation flag follows it
    // at 164. The bytes are copied out because the buffer is a plain byte array.
    std::memcpy(&pivotWeight, output.data() + 160, 4);
    EXPECT_FLOAT_EQ(0.5f, pivotWeight);
    EXPECT_EQ(1, output[164]);
}

TEST(AvatarConstantTest, PoseOutputSetsHoldWhatTheirFlagsAsk)
{
    CountingAllocator allocator;
    PoseOutputSet* plain = CreatePoseOutputSet(nullptr, 0, false, 0, allocator);
    EXPECT_EQ(nullptr, plain->motion);
    EXPECT_EQ(nullptr, plain->humanPoseA);
    // A fourth argument of 1 leaves out humanPoseB. The copy test below passes 0 and gets both
    // poses.
    PoseOutputSet* human = CreatePoseOutputSet(nullptr, 0, true, 1, allocator);
    EXPECT_NE(nullptr, human->motion) << "a human set always carries motion";
    EXPECT_NE(nullptr, human->humanPoseA);
    EXPECT_EQ(nullptr, human->humanPoseB);
    DestroyPoseOutputSet(human, allocator);
    DestroyPoseOutputSet(plain, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(AvatarConstantTest, ACopiedPoseOutputSetTakesTheValuesAndTheOptionsPartsOfItsPoses)
{
    CountingAllocator allocator;
    ParameterTable* table = nullptr;
    // The array itself is not needed; MakeValues is called for the table, which both sets are
    // built from. It is still destroyed at the end, before the table.
    ParameterValueArray* unused = MakeValues(1, allocator, table);
    PoseOutputSet* source = CreatePoseOutputSet(table, 1, true, 0, allocator);
    PoseOutputSet* destination = CreatePoseOutputSet(table, 1, true, 0, allocator);
    source->values->m_FloatValues[0] = 2.5f;
    source->values->m_IntValues[0] = 9;
    source->mask->m_FloatValues[0] = 1;
    source->motion->velocity = float4{1, 2, 3, 0};
    source->motion->leftFootSpeed = 4.0f;
    for (HumanPose* pose : {source->humanPoseA, source->humanPoseB})
    {
        pose->rootX.t = float4{1, 0, 0, 0};
        pose->muscles[3] = 0.5f;
    }
    // A non-zero muscle in the destination tells the outcomes apart: 0.75 afterwards would mean it
    // was left alone, 0.5 that it was copied despite the mask, and 0 that it was reset to rest.
    destination->humanPoseB->muscles[3] = 0.75f;

    HumanPoseMask rootOnly;
    // With the root bit alone, rootX is copied and the muscles are not. The mask applies to the
    // human poses; values and motion are copied whatever it holds.
    rootOnly.Set(kMaskBitRoot, true);
    CopyPoseOutputSet(*source, *destination, true, true, rootOnly);
    EXPECT_EQ(2.5f, destination->values->m_FloatValues[0]);
    EXPECT_EQ(9, destination->values->m_IntValues[0]);
    EXPECT_EQ(1, destination->mask->m_FloatValues[0]);
    ExpectNear4({1, 2, 3, 0}, destination->motion->velocity, 0.0f);
    EXPECT_EQ(4.0f, destination->motion->leftFootSpeed);
    for (HumanPose* pose : {destination->humanPoseA, destination->humanPoseB})
    {
        EXPECT_EQ(1.0f, pose->rootX.t.x);
        EXPECT_EQ(0.0f, pose->muscles[3]) << "outside the options: rest";
    }

    // Both sets were created from the table, so they are destroyed before it.
    DestroyPoseOutputSet(destination, allocator);
    DestroyPoseOutputSet(source, allocator);
    DestroyParameterValueArray(unused, allocator);
    DestroyParameterTable(table, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(BoundValuesTest, EulerAnglesTurnIntoQuaternionsPerRotationOrder)
{
    struct Case
    {
        float4 degrees;
        uint32_t order;
        float4 expected;
    };
    // The sine and cosine of 45 degrees, which are the parts of a quaternion for a 90 degree turn.
    const float h = 0.70710678f;
    // Each case turns about one axis at most, so the expected result does not depend on the order.
    // These cases check the axes and the degree conversion; the composed rotation below checks the
    // order itself.
    const Case cases[] = {
        {{90, 0, 0, 0}, 0, {h, 0, 0, h}},
        {{0, 90, 0, 0}, 5, {0, h, 0, h}},
        {{0, 0, 90, 0}, 3, {0, 0, h, h}},
        {{0, 0, 0, 0}, 2, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
        ExpectNear4(c.expected, EulerToQuaternion(c.degrees, c.order), 2e-3f);
    // Order 0 composes z after y after x.
    const float4 composed =
        QuatMul(AxisAngle(0, 0, 1, 0.5f), QuatMul(AxisAngle(0, 1, 0, 0.3f), AxisAngle(1, 0, 0, 0.2f)));
    // AxisAngle takes radians and EulerToQuaternion takes degrees, so the same three angles are
    // scaled by 180 / pi.
    const float toDegrees = 57.29578f;
    ExpectNear4(composed, EulerToQuaternion({0.2f * toDegrees, 0.3f * toDegrees, 0.5f * toDegrees, 0}, 0), 2e-3f);
}

TEST(BoundValuesTest, ClipValuesReadCurvesDefaultsAndReferenceEntries)
{
    CountingAllocator allocator;
    ParameterTable* table = nullptr;
    // Each type has two slots. Slot 0 is driven by a curve and slot 1 falls back to its default,
    // so both paths are seen for positions, rotations, floats and ints.
    ParameterValueArray* defaults = MakeValues(2, allocator, table);
    ParameterValueArray* output = CreateParameterValueArray(table, allocator);
    ValueMask* mask = CreateValueMask(table, allocator);
    // Slot 0 must not come out as 111, because its reference index is valid. Slot 1 must come out
    // as 222, because its index is not.
    defaults->m_IntValues[0] = 111;
    defaults->m_IntValues[1] = 222;
    defaults->m_FloatValues[1] = 9.0f;

    // Curves: 0-2 a position, 3-5 Euler degrees, 6 a float, 7 and 8 object indices.
    float curves[9] = {1, 2, 3, 90, 0, 0, 4.5f, 2.9f, 7.0f};
    const ClipValueBuffer buffer{curves, 9};
    // An entry is the index of the first curve of a value, and -1 means no curve. A position uses
    // three curves in a row, so 0 covers curves 0 to 2.
    const int16_t positions[2] = {0, -1};
    const int16_t quaternions[2] = {-1, -1};
    // Slot 0 has no quaternion curves but has Euler curves from 3, so 90, 0, 0 degrees are turned
    // into a quaternion. Slot 1 has neither and takes the default.
    const int16_t eulers[2] = {3, -1};
    const uint8_t orders[2] = {0, 0};
    const int16_t floats[2] = {6, -1};
    // Int curves hold an index into the reference table, not the value. Curve 7 holds 2.9, which
    // is cut to entry 2; curve 8 holds 7, past the three entries.
    const int16_t ints[2] = {7, 8};
    // Three entries at a stride of 8 bytes.
    const int32_t referenceTable[6] = {10, 0, 20, 0, 30, 0};
    ClipCurveBindings bindings;
    bindings.positionCurves = positions;
    bindings.quaternionCurves = quaternions;
    bindings.eulerCurves = eulers;
    bindings.rotationOrders = orders;
    bindings.floatCurves = floats;
    bindings.intCurves = ints;
    // The table is addressed in bytes. Entry 2 at a stride of 8 starts at byte 16, which is
    // element 4 of the int array and holds 30.
    bindings.references = reinterpret_cast<const uint8_t*>(referenceTable);
    bindings.referenceCount = 3;

    // The 8 is the stride of the reference table. In the mask, a value read from a curve is marked
    // 1 and a defaulted one gets the last argument, here 2, so a caller can tell them apart.
    ReadClipValues(*defaults, nullptr, buffer, bindings, 8, *output, *mask, 2);
    ExpectNear4(float4{1, 2, 3, 0}, output->m_PositionValues[0], 0.0f);
    EXPECT_EQ(1, mask->m_PositionValues[0]);
    EXPECT_EQ(2, mask->m_PositionValues[1]);
    ExpectNear4(float4{0.7071f, 0, 0, 0.7071f}, output->m_QuaternionValues[0], 2e-3f);
    EXPECT_EQ(2, mask->m_QuaternionValues[1]) << "no quaternion and no Euler curves";
    EXPECT_FLOAT_EQ(4.5f, output->m_FloatValues[0]);
    // This is the default set above; the output array started without it, so it must have been
    // copied in.
    EXPECT_FLOAT_EQ(9.0f, output->m_FloatValues[1]);
    EXPECT_EQ(30, output->m_IntValues[0]) << "2.9 reads entry 2 at 2 x stride";
    EXPECT_EQ(1, mask->m_IntValues[0]);
    EXPECT_EQ(222, output->m_IntValues[1]) << "an index beyond the table takes the default";
    EXPECT_EQ(2, mask->m_IntValues[1]);

    DestroyValueMask(mask, allocator);
    DestroyParameterValueArray(output, allocator);
    DestroyParameterValueArray(defaults, allocator);
    DestroyParameterTable(table, allocator);
}

TEST(BoundValuesTest, BoundaryValuesComeFromEachCurvesStartAndStop)
{
    // Curves 0-2 a position, 3-5 Euler degrees, 6 a float; each runs linearly from
    // its start value at 0 s to its stop value at 1 s.
    CompiledClipFixture clip;
    const float starts[7] = {1, 3, 0, 90, 0, 0, 4};
    const float stops[7] = {2, 5, 1, 0, 90, 90, 8};
    for (int i = 0; i < 7; ++i)
    {
        // The keys are 1 s apart, so the difference in value is also the slope. Using it for both
        // tangents of both keys makes the curve a straight line.
        const float slope = stops[i] - starts[i];
        clip.curves.push_back(MakeCurve({{0.0f, starts[i], slope, slope}, {1.0f, stops[i], slope, slope}}));
        clip.names.push_back("curve" + std::to_string(i));
    }
    clip.Compile(ClipCompileSettings{});
    // The bindings below use the numbers 0 to 6 directly. If compiling had reordered the curves,
    // they would point at the wrong ones, so the test stops here.
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(i, clip.globalIndex[i]);
    // The later checks that the reference equals the start hold just for a clip without reference
    // values of its own.
    ASSERT_TRUE(clip.constant->referenceValues.empty());

    CountingAllocator& allocator = clip.allocator;
    ParameterTable* table = nullptr;
    ParameterValueArray* start = MakeValues(2, allocator, table);
    ParameterValueArray* stop = CreateParameterValueArray(table, allocator);
    ParameterValueArray* reference = CreateParameterValueArray(table, allocator);
    ValueMask* defined = CreateValueMask(table, allocator);
    // Every value counts as defined, and then one float is taken out again. Undefined values must
    // be skipped even when a curve is bound to them.
    SetValueMask(*defined, 1);
    defined->m_FloatValues[1] = 0; // driven, but not defined: kept
    // The value -7 lies outside the range of curve 6, which runs from 4 to 8, so a write to this
    // slot would show in any of the three arrays.
    for (ParameterValueArray* values : {start, stop, reference})
        values->m_FloatValues[1] = -7.0f;
    const int16_t positions[2] = {0, -1};
    const int16_t quaternions[2] = {-1, -1};
    const int16_t eulers[2] = {3, -1};
    const uint8_t orders[2] = {0, 0};
    // Both floats are bound to curve 6. The defined mask is then the one difference between them.
    const int16_t floats[2] = {6, 6};
    ClipCurveBindings bindings;
    bindings.positionCurves = positions;
    bindings.quaternionCurves = quaternions;
    bindings.eulerCurves = eulers;
    bindings.rotationOrders = orders;
    bindings.floatCurves = floats;

    ReadClipBoundaryValues(*clip.constant, bindings, *defined, *start, *stop, *reference);
    const float h = 0.70710678f;
    ExpectNear4({1, 3, 0, 0}, start->m_PositionValues[0], 1e-5f);
    ExpectNear4({2, 5, 1, 0}, stop->m_PositionValues[0], 1e-5f);
    // The start angles (90, 0, 0) give a plain turn about x. The stop angles (0, 90, 90) give (0,
    // 0, h, h) times (0, h, 0, h): x is -h x h = -0.5, and y, z and w are each 0.5.
    ExpectNear4({h, 0, 0, h}, start->m_QuaternionValues[0], 2e-3f);
    // 90 about z after 90 about y.
    ExpectNear4({-0.5f, 0.5f, 0.5f, 0.5f}, stop->m_QuaternionValues[0], 2e-3f);
    EXPECT_NEAR(4.0f, start->m_FloatValues[0], 1e-5f);
    EXPECT_NEAR(8.0f, stop->m_FloatValues[0], 1e-5f);
    // Without reference values the reference is the start.
    ExpectNear4(start->m_PositionValues[0], reference->m_PositionValues[0], 0.0f);
    ExpectNear4(start->m_QuaternionValues[0], reference->m_QuaternionValues[0], 0.0f);
    EXPECT_EQ(start->m_FloatValues[0], reference->m_FloatValues[0]);
    // Two reasons for leaving a value alone are checked in all three arrays: float 1 has a curve
    // but is not defined, while quaternion 1 is defined but has no curve.
    for (ParameterValueArray* values : {start, stop, reference})
    {
        EXPECT_EQ(-7.0f, values->m_FloatValues[1]);
        ExpectNear4({0, 0, 0, 1}, values->m_QuaternionValues[1], 0.0f); // no curve: untouched
    }

    DestroyValueMask(defined, allocator);
    for (ParameterValueArray* values : {reference, stop, start})
        DestroyParameterValueArray(values, allocator);
    DestroyParameterTable(table, allocator);
}

TEST(BoundValuesTest, PosesMoveThroughValuesAndAHumanMapLeavesItsNodes)
{
    CountingAllocator allocator;
    Skeleton* skeleton = MakeSkeleton({1, 2, 3}, allocator);
    SkeletonPose* rest = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // Each node rests at a different x, so a rest value cannot be mistaken for that of another
    // node.
    for (uint32_t i = 0; i < 3; ++i)
        rest->values[i].t = float4{float(i), 0, 0, 0};
    ParameterTable* table = nullptr;
    ParameterValueArray* values = MakeValues(3, allocator, table);
    // Node 1 has a bound position, node 2 a bound position and rotation.
    const TransformValueIndices indices[3] = {{-1, -1, -1}, {0, -1, -1}, {1, 1, -1}};
    values->m_PositionValues[0] = float4{5, 5, 5, 0};
    values->m_PositionValues[1] = float4{7, 7, 7, 0};

    // An entry of 0 or more means that the human pose drives this avatar node, and reading from
    // values must pass over it. Only node 2 is mapped here.
    const int32_t humanMap[3] = {-1, -1, 4};
    // Node 2 is given a translation that is neither its rest (2, 0, 0) nor its bound value (7, 7,
    // 7), so keeping it proves that the node was not written.
    pose->values[2].t = float4{-3, 0, 0, 0};
    ReadPoseFromValues(*skeleton, *rest, *values, indices, *pose, humanMap, 1);
    ExpectNear4(float4{5, 5, 5, 0}, pose->values[1].t, 0.0f);
    // The human pose drives node 2.
    ExpectNear4(float4{-3, 0, 0, 0}, pose->values[2].t, 0.0f);
    // Without a human map no node is held back, so node 2 now takes its bound position.
    ReadPoseFromValues(*skeleton, *rest, *values, indices, *pose, nullptr, 1);
    ExpectNear4(float4{7, 7, 7, 0}, pose->values[2].t, 0.0f);

    // The root chain: nothing for a = b; from the last node down to 0, root side first.
    const int32_t chainIndices[3] = {0, 1, 2};
    SkeletonPose* chainPose = CreateSkeletonPose(*skeleton, allocator);
    // The last two arguments are the node to start from and the node to stop at. When they are
    // equal the range is empty, and the new pose keeps its zero translation.
    ReadRootChainFromValues(*skeleton, *rest, *values, indices, chainIndices, *chainPose, 2, 2);
    ExpectNear4(float4{0, 0, 0, 0}, chainPose->values[2].t, 0.0f);
    // Walking up from node 2 to node 0 covers nodes 2 and 1. Node 1 reads position 0 and node 2
    // reads position 1, through their value indices.
    ReadRootChainFromValues(*skeleton, *rest, *values, indices, chainIndices, *chainPose, 2, 0);
    // The stop node is not read.
    ExpectNear4(float4{0, 0, 0, 0}, chainPose->values[0].t, 0.0f);
    ExpectNear4(float4{5, 5, 5, 0}, chainPose->values[1].t, 0.0f);
    ExpectNear4(float4{7, 7, 7, 0}, chainPose->values[2].t, 0.0f);

    chainPose->values[1].t = float4{8, 8, 8, 0};
    // The opposite direction over the same range: node 1 is bound to position 0, so its new
    // translation lands there.
    WriteRootChainToValues(*skeleton, *chainPose, indices, chainIndices, *values, 2, 0);
    ExpectNear4(float4{8, 8, 8, 0}, values->m_PositionValues[0], 0.0f);

    DestroySkeletonPose(chainPose, allocator);
    DestroyParameterValueArray(values, allocator);
    DestroyParameterTable(table, allocator);
    DestroySkeletonPose(pose, allocator);
    DestroySkeletonPose(rest, allocator);
    DestroySkeleton(skeleton, allocator);
}

TEST(BoundValuesTest, RebasingTheRootChainMakesTheRootBoneRelativeToTheMotionTransform)
{
    CountingAllocator allocator;
    // avatar root 0 -> 1 -> root bone 2, the root chain the same three nodes.
    Skeleton* skeleton = MakeSkeleton({10, 20, 30}, allocator);
    Skeleton* chain = MakeSkeleton({10, 20, 30}, allocator);
    SkeletonPose* rest = CreateSkeletonPose(*skeleton, allocator);
    rest->values[1].t = float4{0, 1, 0, 0};
    // The root-chain map is built because there is a root bone and no human. Rebasing needs it to
    // get from chain nodes to avatar nodes and their value indices.
    AvatarConstant* avatar =
        CreateAvatarConstant(skeleton, rest, nullptr, nullptr, chain, 2, XformIdentity(), allocator);
    SkeletonPose* local = CreateSkeletonPose(*chain, allocator);
    SkeletonPose* global = CreateSkeletonPose(*chain, allocator);
    ParameterTable* table = nullptr;
    ParameterValueArray* values = MakeValues(3, allocator, table);
    ParameterValueArray* start = CreateParameterValueArray(table, allocator);
    ParameterValueArray* stop = CreateParameterValueArray(table, allocator);
    // Node 1 is undriven (rest (0, 1, 0)); the root bone's position and rotation are bound.
    const TransformValueIndices indices[3] = {{-1, -1, -1}, {-1, -1, -1}, {0, 0, -1}};
    const float h = 0.70710678f;
    MotionState motion;
    motion.currentX = XformIdentity();
    motion.currentX.t = float4{5, 0, 0, 0};
    motion.currentX.q = float4{0, h, 0, h}; // 90 degrees about y
    motion.startX = XformIdentity();
    motion.startX.t = float4{1, 0, 0, 0};
    motion.stopX = XformIdentity();
    motion.stopX.t = float4{-1, 0, 0, 0};

    for (bool loopPose : {false, true})
    {
        // Rebasing changes the arrays in place, so each pass has to start again from the same
        // values.
        for (ParameterValueArray* v : {values, start, stop})
        {
            v->m_PositionValues[0] = float4{2, 0, 0, 0};
            v->m_QuaternionValues[0] = QuatIdentity();
        }
        // The bone must stay at (2, 1, 0) while its parent moves to (5, 1, 0). The offset (-3, 0,
        // 0), turned back by 90 degrees about y, becomes (0, 0, -3), which is the new local
        // position.
        RebaseRootChainValues(*avatar, indices, motion, *values, start, stop, *local, *global, loopPose);
        SCOPED_TRACE(loopPose ? "loop pose" : "no loop pose");
        // The bone stood at (2, 1, 0); under X, node 1 stands at (5, 1, 0) turned 90 degrees.
        ExpectNear4(float4{0, 0, -3, 0}, values->m_PositionValues[0], 1e-5f);
        // The bone had no rotation, so its local rotation must cancel the parent's 90 degrees: the
        // inverse turn, with y negated.
        ExpectNear4(float4{0, -h, 0, h}, values->m_QuaternionValues[0], 1e-5f);
        // Start and stop move only with the loop pose, on their own transforms.
        const float4 startExpected = loopPose ? float4{1, 0, 0, 0} : float4{2, 0, 0, 0};
        // With the loop pose, start and stop use their own transforms: 2 - 1 = 3 - 2 = 1 for the
        // start at x = 1, and 2 - (-1) = 3 for the stop at x = -1. Neither transform turns, so x
        // alone changes.
        const float4 stopExpected = loopPose ? float4{3, 0, 0, 0} : float4{2, 0, 0, 0};
        ExpectNear4(startExpected, start->m_PositionValues[0], 1e-5f);
        ExpectNear4(stopExpected, stop->m_PositionValues[0], 1e-5f);
    }

    // The avatar constant is destroyed before the rest pose and the two skeletons it was given,
    // which it does not free itself.
    for (ParameterValueArray* v : {stop, start, values})
        DestroyParameterValueArray(v, allocator);
    DestroyParameterTable(table, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
    DestroyAvatarConstant(avatar, allocator);
    DestroySkeletonPose(rest, allocator);
    DestroySkeleton(chain, allocator);
    DestroySkeleton(skeleton, allocator);
}

namespace
{
// A human avatar (the fixture's body, body scale 2) with its memory, output and scratch.
struct HumanAvatar
{
    // Members are initialised in the order they are declared. The body comes first because the
    // allocator, skeleton and human below are taken from it, and it is destroyed last, after the
    // destructor has returned everything to that allocator.
    HumanBodyFixture body;
    CountingAllocator& allocator = body.allocator;
    Skeleton* skeleton = body.skeleton;
    HumanBodyData* human = body.human;
    AvatarConstant* constant;
    AvatarMotionState memory;
    AvatarFrameInput input;
    // Must stay declared after the constant it is sized by and before the reference that is bound
    // to it.
    AvatarFrameOutput* outputRecord;
    AvatarFrameOutput& output;
    AvatarScratch* scratch;

    // Without a human the constant still has the same skeleton and pose, so differences between
    // the two kinds of avatar come from the human description alone.
    explicit HumanAvatar(bool withHuman)
        : constant(CreateAvatarConstant(skeleton, body.defaultPose, nullptr, withHuman ? human : nullptr, nullptr, -1,
                                        XformIdentity(), allocator)),
          outputRecord(CreateAvatarFrameOutput(*constant, allocator)), output(*outputRecord)
    {
        human->bodyScale = 2.0f;
        scratch = CreateAvatarScratch(*constant, true, allocator);
        AttachAvatarScratchValues(*scratch, true, nullptr, allocator);
        // A non-human scratch may have no human pose. One is added so that tests can fill in goals
        // and then show that the steps ignore them.
        if (scratch->humanPoseB == nullptr)
        {
            scratch->humanPoseB = memory::NewRecord<HumanPose>(allocator);
            HumanPoseInit(*scratch->humanPoseB);
        }
        // The goals and the feet recorded in the motion are the same points, so at first neither
        // foot has moved. The left foot is at (-1, 0, 0) and the right at (1, 0, 2).
        scratch->motion->pivotFactor = 1.0f;
        scratch->humanPoseB->goals[kGoalLeftFoot].x.t = float4{-1, 0, 0, 0};
        scratch->humanPoseB->goals[kGoalRightFoot].x.t = float4{1, 0, 2, 0};
        scratch->motion->leftFootX.t = float4{-1, 0, 0, 0};
        scratch->motion->rightFootX.t = float4{1, 0, 2, 0};
    }
    // Scratch and output go before the constant they were created from.
    ~HumanAvatar()
    {
        DestroyAvatarScratch(scratch, allocator);
        DestroyAvatarFrameOutput(outputRecord, allocator);
        DestroyAvatarConstant(constant, allocator);
    }
    HumanPose& PoseB() { return *scratch->humanPoseB; }
};
} // namespace

TEST(AvatarStepsTest, TheFeetPivotFollowsTheStillFoot)
{
    HumanAvatar avatar(true);
    ComputeFeetPivot(*avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
    // The pivot lies between the feet according to the weight. At 0.5 it is the midpoint of (-1,
    // 0, 0) and (1, 0, 2), which is (0, 0, 1).
    EXPECT_FLOAT_EQ(0.5f, avatar.memory.m_PivotWeight) << "delta time 0: no foot speed";
    ExpectNear4(float4{0, 0, 1, 0}, avatar.memory.m_Pivot, 1e-6f);

    // Only the left foot's goal moved since the last frame.
    avatar.scratch->motion->deltaTime = 0.1f;
    // The left goal is now 0.2 away from the foot recorded in the motion, while the right one
    // still matches it.
    avatar.scratch->humanPoseB->goals[kGoalLeftFoot].x.t = float4{-1, 0, 0.2f, 0};
    ComputeFeetPivot(*avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
    // The weight is the share of the right foot. The right foot is the still one, so the weight
    // goes fully to 1 and the pivot becomes the right foot's position.
    EXPECT_FLOAT_EQ(1.0f, avatar.memory.m_PivotWeight);
    ExpectNear4(float4{1, 0, 2, 0}, avatar.memory.m_Pivot, 1e-6f);
}

TEST(AvatarStepsTest, ANonHumanAvatarOnlyAccumulatesRootMotion)
{
    HumanAvatar avatar(false);
    avatar.scratch->motion->deltaTime = 0.1f;
    // The same foot movement that pushed the weight to 1 in the human test; here it must have no
    // effect.
    avatar.scratch->humanPoseB->goals[kGoalLeftFoot].x.t = float4{-1, 0, 0.2f, 0};
    avatar.scratch->motion->velocity = float4{1, 0, 0, 0}; // 0.1 over the frame
    ComputeFeetPivot(*avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
    EXPECT_FLOAT_EQ(0.5f, avatar.memory.m_PivotWeight) << "no pivot without a human";
    ExpectNear4(float4{0, 0, 0, 0}, avatar.memory.m_Pivot, 0.0f);
    // No body scale without a human.
    ApplyRootMotionToAvatar(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output);
    // Velocity 1 over 0.1 s gives 0.1. The fixture's body scale of 2 would have made it 0.2.
    ExpectNear4(float4{0.1f, 0, 0, 0}, avatar.memory.m_AvatarX.t, 1e-6f);
    // The transform is kept in the memory, so a second call adds another 0.1 to the first.
    ApplyRootMotionToAvatar(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output);
    ExpectNear4(float4{0.2f, 0, 0, 0}, avatar.memory.m_AvatarX.t, 1e-6f);
}

TEST(AvatarStepsTest, ANonHumanAvatarsHumanStepsChangeNothing)
{
    HumanAvatar avatar(false);
    // Foot IK, stabilising and a hand goal are all requested, so a step that looked at the input
    // before checking for a human would change something.
    avatar.input.ikOnFeet = 1;
    avatar.input.stabilizeFeet = 1;
    avatar.PoseB().goals[kGoalLeftHand].weightT = 1.0f;
    // Full copies taken before the steps, so that the comparison afterwards covers every field and
    // not just the expected ones.
    const AvatarMotionState memoryBefore = avatar.memory;
    const HumanPose poseBefore = avatar.PoseB();
    EvaluateHumanPoseStep(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output, true);
    ApplyFootCorrection(1, *avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
    EvaluateAvatarIKStep(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output, true);
    RetargetHumanToAvatarSkeleton(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output);
    EXPECT_EQ(0, std::memcmp(&memoryBefore, &avatar.memory, sizeof(AvatarMotionState)));
    EXPECT_EQ(0, std::memcmp(&poseBefore, &avatar.PoseB(), sizeof(HumanPose)));
}

TEST(AvatarStepsTest, FootGoalsMoveSidewaysAlongTheirOwnZWithoutTheVerticalPart)
{
    // A foot argument of 1 is the left foot and 0 the right. A new avatar for each keeps the first
    // correction out of the second.
    for (const int foot : {1, 0})
    {
        SCOPED_TRACE(foot);
        HumanAvatar avatar(true);
        avatar.human->footSideOffset = 0.1f;
        HumanGoal& goal = avatar.PoseB().goals[foot == 1 ? kGoalLeftFoot : kGoalRightFoot];
        goal.x.t = float4{0, 0, 0, 0};
        goal.x.q = AxisAngle(1, 0, 0, 0.5f); // its z axis tilts down
        ApplyFootCorrection(foot, *avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
        // Tilting by 0.5 about x turns the z axis to (0, -sin 0.5, cos 0.5), and dropping y leaves
        // cos 0.5. With body scale 2 and offset 0.1 that is about 0.1755, negative for the left
        // foot and positive for the right.
        const float side = (foot == 1 ? -1.0f : 1.0f) * 2.0f * 0.1f * std::cos(0.5f);
        ExpectNear4(float4{0, 0, side, 0}, goal.x.t, 1e-6f);
        // The correction also turns the goal on, setting both weights to 1 so that a later solve
        // follows it.
        EXPECT_EQ(1.0f, goal.weightT);
        EXPECT_EQ(1.0f, goal.weightR);
    }
}

TEST(AvatarStepsTest, AStabilisedFootStaysWhileTheAvatarStandsStill)
{
    HumanAvatar avatar(true);
    avatar.input.stabilizeFeet = 1;
    avatar.input.deltaTime = 0.1f;
    // A new memory starts with this flag at 1. It has to be cleared for the foot position stored
    // in the memory to count as last frame's.
    avatar.memory.m_FirstEval = 0;
    avatar.memory.m_LeftFootX.t = float4{-0.1f, 0, 0, 0};
    HumanGoal& goal = avatar.PoseB().goals[kGoalLeftFoot];
    // The goal has slid 0.05 along z while the avatar has no velocity, so the step must pull it
    // back to the remembered position.
    goal.x.t = float4{-0.1f, 0, 0.05f, 0};
    ApplyFootCorrection(1, *avatar.constant, avatar.input, avatar.memory, avatar.output, *avatar.scratch);
    ExpectNear4(float4{-0.1f, 0, 0, 0}, goal.x.t, 1e-6f);

    // On the first evaluation the goal is not held.
    HumanAvatar first(true);
    // Same input, but the memory keeps its first-evaluation flag, so there is no earlier foot to
    // hold to and the goal stays at z = 0.05.
    first.input = avatar.input;
    first.PoseB().goals[kGoalLeftFoot].x.t = float4{-0.1f, 0, 0.05f, 0};
    ApplyFootCorrection(1, *first.constant, first.input, first.memory, first.output, *first.scratch);
    ExpectNear4(float4{-0.1f, 0, 0.05f, 0}, first.PoseB().goals[kGoalLeftFoot].x.t, 1e-6f);
}

TEST(AvatarStepsTest, TheIKStepSolvesOnlyWhenAskedAndAlwaysRecordsTheFeetAndClears)
{
    struct Case
    {
        const char* name;
        float4 lookAt;
        float handWeight;
        bool solves;
    };
    // Look-at counts as asked for when all four weights are non-zero; a single zero, as in the
    // first case, switches it off. A hand weight is enough by itself.
    const Case cases[] = {{"three look-at weights", {1, 1, 1, 0}, 0.0f, false},
                          {"all four look-at weights", {0.5f, 1, 1, 1}, 0.0f, true},
                          {"a hand goal", {0, 0, 0, 0}, 1.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatar avatar(true);
        // The pose starts as an exact copy of the default pose, so any byte that differs
        // afterwards was written by the solver.
        SkeletonPoseCopy(*avatar.body.defaultPose, *avatar.output.humanPoseA);
        HumanPose& pose = avatar.PoseB();
        pose.lookAtWeight = c.lookAt;
        pose.lookAtPosition = float4{3, 1, -2, 0};
        pose.goals[kGoalLeftHand].weightT = c.handWeight;
        pose.goals[kGoalLeftHand].x.t = float4{-0.5f, 1.2f, 0.2f, 0};
        pose.goals[kGoalLeftFoot].x.t = float4{-0.2f, 0, 0.3f, 0};
        EvaluateAvatarIKStep(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output, false);
        bool changed = false;
        // The comparison starts at node 1 and leaves the root out.
        for (uint32_t n = 1; n < avatar.output.humanPoseA->count; ++n)
            changed |= std::memcmp(&avatar.output.humanPoseA->values[n], &avatar.body.defaultPose->values[n],
                                   sizeof(Xform)) != 0;
        EXPECT_EQ(c.solves, changed);
        // The foot position goes into the memory in every case, solved or not, ready to be used as
        // the previous position in the next frame.
        ExpectNear4(float4{-0.2f, 0, 0.3f, 0}, avatar.memory.m_LeftFootX.t, 0.0f);
        // Look-at and hand weights are cleared after use, so a goal must be set again for each
        // evaluation and cannot carry over into the next one.
        ExpectNear4(float4{0, 0, 0, 0}, pose.lookAtWeight, 0.0f);
        EXPECT_EQ(0.0f, pose.goals[kGoalLeftHand].weightT);
    }
}

TEST(AvatarStepsTest, RetargetingPlacesTheHipsUnderTheAvatarAndKeepsTheirGlobalPlacement)
{
    HumanAvatar avatar(true);
    SkeletonPose& local = *avatar.output.humanPoseA;
    SkeletonPoseCopy(*avatar.body.defaultPose, local);
    // The root of the human pose is moved and turned away from the avatar transform set below, so
    // simply replacing the root would carry the hips along with it.
    local.values[0].t = float4{0.5f, 0.9f, 0, 0};
    local.values[0].q = AxisAngle(0, 1, 0, 0.4f);
    local.values[HumanBodyFixture::kSpine].q = AxisAngle(1, 0, 0, 0.2f);
    avatar.memory.m_AvatarX.t = float4{2, 0, 1, 0};
    avatar.memory.m_AvatarX.q = AxisAngle(0, 1, 0, -0.3f);
    // The hips' global placement is taken before the call, as root times local hips, to compare
    // with the same product afterwards.
    const Xform hipsBefore = XformMul(local.values[0], local.values[HumanBodyFixture::kHips]);

    RetargetHumanToAvatarSkeleton(*avatar.constant, avatar.input, *avatar.scratch, avatar.memory, avatar.output);
    const SkeletonPose& result = *avatar.scratch->skeletonPose;
    // The root of the result is the avatar transform itself. For the hips to stay in place, their
    // local transform has to become the inverse of that root times the old global placement.
    ExpectNear4(avatar.memory.m_AvatarX.t, result.values[0].t, 0.0f);
    const Xform hipsAfter = XformMul(result.values[0], result.values[HumanBodyFixture::kHips]);
    ExpectNear4(hipsBefore.t, hipsAfter.t, 1e-5f);
    ExpectSameRotation(hipsBefore.q, hipsAfter.q, 1e-5f);
    // The spine keeps its local rotation exactly: the change of root is made up for at the hips
    // and needs no further correction there.
    ExpectSameRotation(local.values[HumanBodyFixture::kSpine].q, result.values[HumanBodyFixture::kSpine].q, 0.0f);
}
