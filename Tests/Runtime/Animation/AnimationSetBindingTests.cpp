// Merging the keys of a controller's clips into one value set: constancy across
// clips, the set's order and categories, the clips' offset tables, the value
// records, the parameters driven by curves, and clips too long for 16-bit offsets.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationSetBinder.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The binding index tells curves of one attribute apart: attribute 4 with index 12 is merged as an
// euler rotation.
CurveBindingKey TransformKey(uint32_t path, uint32_t attribute, uint8_t custom = 0)
{
    CurveBindingKey key;
    key.pathID = path;
    key.attributeID = attribute;
    key.classID = 4;
    key.customBindingIndex = custom;
    return key;
}

// The path is the same for all field keys, so two of them differ only by class, attribute,
// reference flag or binding index.
CurveBindingKey FieldKey(uint16_t classID, uint32_t attribute, bool reference = false, uint8_t custom = 0)
{
    CurveBindingKey key;
    key.pathID = 7;
    key.attributeID = attribute;
    key.classID = classID;
    key.isObjectReference = reference ? 1 : 0;
    key.customBindingIndex = custom;
    return key;
}

// A hand-made clip: its keys in stream order, the first `streamed` values
// animated, the rest constant.
struct ClipFixture
{
    std::vector<CurveBindingKey> keys;
    uint32_t streamed = 0;
    std::vector<float> constants;
    std::vector<int32_t> humanoid;

    // The source only points into this fixture's vectors. The fixture must stay alive and its
    // vectors unchanged for as long as the source is used.
    AnimationSetClipSource Source() const
    {
        AnimationSetClipSource source;
        source.clip = this;
        source.keys = keys.data();
        source.keyCount = uint32_t(keys.size());
        // The constants continue the numbering of the animated values: with 3 animated values, the
        // first constant has offset 3.
        source.constantStart = streamed;
        source.constants = constants.data();
        source.constantCount = uint32_t(constants.size());
        // Null, not an empty array, says that the clip has no humanoid curves.
        source.humanoidCurveIndex = humanoid.empty() ? nullptr : humanoid.data();
        return source;
    }
};

class AnimationSetBindingTest : public ::testing::Test
{
protected:
    // Overwrites m_Set, so a test that binds twice must destroy the first set itself. The sources
    // are kept in a member so that they outlive this call.
    AnimationSetBinding& Bind(const std::vector<const ClipFixture*>& clips,
                              const std::vector<uint32_t>& parameters = {})
    {
        m_Sources.clear();
        for (const ClipFixture* clip : clips)
            m_Sources.push_back(clip->Source());
        m_Set = CreateAnimationSetBinding(m_Sources.data(), uint32_t(m_Sources.size()), parameters.data(),
                                          uint32_t(parameters.size()), m_Allocator);
        return *m_Set;
    }
    void TearDown() override
    {
        DestroyAnimationSetBinding(m_Set, m_Allocator);
        // Checked after each test, so a block the set fails to return is reported by the test that
        // caused it.
        EXPECT_EQ(0u, m_Allocator.LiveBlocks());
    }

    CountingAllocator m_Allocator;
    std::vector<AnimationSetClipSource> m_Sources;
    AnimationSetBinding* m_Set = nullptr;
};
} // namespace

TEST_F(AnimationSetBindingTest, EqualConstantsStayConstantAndAnythingElseVaries)
{
    // Path 1: the same constant position in both clips; path 2: different
    // constants; path 3: animated in the second clip.
    ClipFixture first{{TransformKey(2, 1), TransformKey(3, 1), TransformKey(1, 1)}, 0, {4, 5, 6, 7, 8, 9, 1, 2, 3}};
    // Path 3 takes the 3 animated values, so the constants begin with path 1 at offset 3, equal to
    // the first clip's. Path 2 follows at 6 with (4, 5, 7) against (4, 5, 6), and one differing
    // component makes the whole position vary.
    ClipFixture second{{TransformKey(3, 1), TransformKey(1, 1), TransformKey(2, 1)}, 3, {1, 2, 3, 4, 5, 7}};
    AnimationSetBinding& set = Bind({&first, &second});
    ASSERT_EQ(3u, set.transformCount);
    // Paths 2 and 3 vary and are sorted to the front. Path 1 is constant and moves behind them,
    // although the second clip lists it before path 2.
    EXPECT_EQ(2u, set.varyingTransformCount);
    EXPECT_EQ(2u, set.transformKeys[0].pathID);
    EXPECT_EQ(3u, set.transformKeys[1].pathID);
    EXPECT_EQ(1u, set.transformKeys[2].pathID);
    ASSERT_EQ(3u, set.constantValueCount);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(set.constantValues, set.constantValues + 3));

    // Each clip's table points at where its own stream holds each position.
    ASSERT_EQ(3u, set.positionCount);
    const uint16_t* firstPositions = set.clips[0].offsets[kSetPositions];
    const uint16_t* secondPositions = set.clips[1].offsets[kSetPositions];
    // The index is the set's order, paths 2, 3, 1, and the entry is the clip's own offset. The
    // first clip stores them in just that order, while the second starts with path 3 and has path
    // 2 last.
    EXPECT_EQ((std::vector<uint16_t>{0, 3, 6}), std::vector<uint16_t>(firstPositions, firstPositions + 3));
    EXPECT_EQ((std::vector<uint16_t>{6, 0, 3}), std::vector<uint16_t>(secondPositions, secondPositions + 3));
    // Only up to the last varying value must be evaluated.
    EXPECT_EQ(6u, set.clips[0].evaluatedCount);
    // In this clip the varying path 2 lies last, at 6 to 8, so all 9 values are needed. In the
    // first clip both varying positions end at 6, and the constant behind them can be skipped.
    EXPECT_EQ(9u, set.clips[1].evaluatedCount);
}

TEST_F(AnimationSetBindingTest, ARotationAndAnEulerCurveOfOnePathMergeIntoOneRotation)
{
    ClipFixture quaternion{{TransformKey(5, 2)}, 4};
    // The position fills offsets 0 to 2, which puts the euler curve at 3.
    ClipFixture euler{{TransformKey(5, 1), TransformKey(5, 4, 12)}, 6};
    AnimationSetBinding& set = Bind({&quaternion, &euler});
    // Both clips share one rotation slot but fill different tables for it. The table a clip does
    // not use holds kSetNoOffset, which is how the form of its curve is told.
    ASSERT_EQ(1u, set.rotationCount);
    EXPECT_EQ(2u, set.transformCount);
    EXPECT_EQ(0, set.clips[0].offsets[kSetRotations][0]);
    EXPECT_EQ(kSetNoOffset, set.clips[0].offsets[kSetEulerRotations][0]);
    EXPECT_EQ(kSetNoOffset, set.clips[1].offsets[kSetRotations][0]);
    EXPECT_EQ(3, set.clips[1].offsets[kSetEulerRotations][0]);
    // This table holds an order and not a place in the stream, where the curve is at 3.
    EXPECT_EQ(2, set.clips[1].offsets[kSetEulerOrders][0]);
    EXPECT_EQ(kSetNoOffset, set.clips[0].offsets[kSetPositions][0]);
}

TEST_F(AnimationSetBindingTest, TransformsComeFirstReferencesFollowFloatsAndEachValueIsDescribed)
{
    const uint32_t speed = AnimationNameHash("Speed");
    const uint32_t gravity = AnimationNameHash("GravityWeight");
    // In the stream the reference is at 0, the field at 1, speed at 2, the scale at 3 to 5, and
    // the last three keys at 6, 7 and 8, which makes 9 values.
    ClipFixture clip{{FieldKey(23, 40, true), FieldKey(23, 30), FieldKey(95, speed), TransformKey(9, 3),
                      FieldKey(95, 60, false, 8), FieldKey(95, gravity), TransformKey(8, 77)},
                     9};
    AnimationSetBinding& set = Bind({&clip}, {AnimationNameHash("Unused"), speed});
    // The muscle curve (class 95, binding 8) takes no float; the transform of an
    // unknown attribute is listed but takes no index either.
    ASSERT_EQ(3u, set.floatCount);
    ASSERT_EQ(1u, set.referenceCount);
    EXPECT_EQ(2u, set.transformCount);
    EXPECT_EQ(23, set.floatKeys[0].classID);
    EXPECT_EQ(95, set.floatKeys[1].classID);
    EXPECT_EQ(40u, set.referenceKeys[0].attributeID);
    EXPECT_EQ(1u, set.scaleCount);
    EXPECT_EQ(0, set.clips[0].offsets[kSetReferences][0]);
    EXPECT_EQ(1, set.clips[0].offsets[kSetFloats][0]);

    // The records run through the three floats, then the reference, then the scale. A field is
    // identified by its attribute and a transform by its path, hence 30, 40 and 9.
    ASSERT_EQ(5u, set.valueCount);
    EXPECT_EQ(30u, set.values[0].id);
    EXPECT_EQ(uint32_t(kSetFloat), set.values[0].type);
    EXPECT_EQ(40u, set.values[3].id);
    EXPECT_EQ(uint32_t(kSetReference), set.values[3].type);
    EXPECT_EQ(9u, set.values[4].id);
    EXPECT_EQ(uint32_t(kSetScale), set.values[4].type);

    ASSERT_EQ(2u, set.parameterCount);
    // A parameter that no curve drives maps to -1, so the map must be checked before it is used as
    // an index.
    EXPECT_EQ(-1, set.parameterMap[0]);
    EXPECT_EQ(speed, set.floatKeys[size_t(set.parameterMap[1])].attributeID);
    // Must stop the test on failure, because a negative index cast to size_t would read far
    // outside the keys.
    ASSERT_GE(set.gravityWeightIndex, 0);
    EXPECT_EQ(gravity, set.floatKeys[size_t(set.gravityWeightIndex)].attributeID);
    EXPECT_FALSE(set.hasRootMotionCurves);
}

TEST_F(AnimationSetBindingTest, HumanoidCurvesExtendTheEvaluatedValuesAndRootCurvesRaiseTheFlag)
{
    ClipFixture body{{TransformKey(1, 1)}, 3};
    body.humanoid.assign(155, -1);
    // An entry of -1 means no curve, and any other is an offset into the clip's values. Offset 11
    // requires 12 evaluated values, well past the 3 of the transform.
    body.humanoid[20] = 11;
    ClipFixture root = body;
    // One curve at this place in the table is enough to raise the flag for the whole set, even
    // though the other clip has none there.
    root.humanoid[3] = 0;
    AnimationSetBinding& set = Bind({&body});
    EXPECT_EQ(12u, set.clips[0].evaluatedCount);
    EXPECT_FALSE(set.hasRootMotionCurves);
    // Needed before binding again, as Bind replaces the pointer without freeing. The reference
    // taken above is dead from here on.
    DestroyAnimationSetBinding(m_Set, m_Allocator);
    EXPECT_TRUE(Bind({&body, &root}).hasRootMotionCurves);
}

TEST_F(AnimationSetBindingTest, AClipTooLongForSixteenBitOffsetsIsRefusedWithALog)
{
    ClipFixture huge;
    // Rounds up to one position more than fits: 21846 positions of 3 floats are 65538 values.
    // Paths start at 100 to stay apart from path 1 of the small clip.
    for (uint32_t i = 0; i < kSetMaxClipValues / 3 + 1; ++i)
        huge.keys.push_back(TransformKey(i + 100, 1));
    huge.streamed = uint32_t(huge.keys.size()) * 3;
    ClipFixture small{{TransformKey(1, 1), FieldKey(23, 30)}, 4};
    LogCapture capture;
    AnimationSetBinding& set = Bind({&huge, &small});
    EXPECT_EQ(1u, capture.CountContaining("refuses a clip of 65538 values"));
    // Nothing of the refused clip is merged, and it maps nothing.
    EXPECT_EQ(1u, set.transformCount);
    // The refused clip keeps its place in the list, so the small clip is still at index 1 and
    // callers' clip indices stay valid.
    EXPECT_EQ(0u, set.clips[0].evaluatedCount);
    EXPECT_EQ(kSetNoOffset, set.clips[0].offsets[kSetPositions][0]);
    EXPECT_EQ(0, set.clips[1].offsets[kSetPositions][0]);
    EXPECT_EQ(3, set.clips[1].offsets[kSetFloats][0]);
}

// The 92 muscles are 52 for the body and 20 for each hand, and the 54 bones are 24 and 15 for each
// hand. The right hand's muscles therefore begin at 52 + 20 = 72.
TEST(HumanNameLists, BodyNamesComeFirstThenEachHandsFingersLeftBeforeRight)
{
    BuildHumanNameLists();
    const std::vector<std::string>& muscles = GetMuscleNames();
    const std::vector<std::string>& bones = GetBoneNames();
    ASSERT_EQ(92u, muscles.size());
    ASSERT_EQ(54u, bones.size());
    EXPECT_EQ("Left Thumb 1 Stretched", muscles[52]);
    EXPECT_EQ("Left Index Spread", muscles[57]);
    EXPECT_EQ("Left Little 3 Stretched", muscles[71]);
    EXPECT_EQ("Right Thumb 1 Stretched", muscles[72]);
    EXPECT_EQ("Left Thumb Proximal", bones[24]);
    // Each finger has three bones, so the left index starts at 24 + 3 = 27 and its middle bone is
    // 28.
    EXPECT_EQ("Left Index Intermediate", bones[28]);
    EXPECT_EQ("Right Little Distal", bones[53]);
    for (size_t i = 0; i < 52; ++i)
        EXPECT_EQ(vuzezuz::HumanMuscleName(int(i)), muscles[i]);
    FreeHumanNameLists();
    // Asks for the list anew, because the reference taken earlier should not be relied on once the
    // lists are freed.
    EXPECT_TRUE(GetMuscleNames().empty());
}
