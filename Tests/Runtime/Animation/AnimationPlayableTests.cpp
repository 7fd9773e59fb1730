#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

using namespace vuzezuz;

namespace
{
// Writes fixed floats (every value marked) wherever it is evaluated.
class FixedValuesPlayable : public AnimationPlayable
{
public:
    explicit FixedValuesPlayable(std::vector<float> values) : AnimationPlayable(0), m_Values(std::move(values)) {}
    void Evaluate(const AnimatorEvaluationContext&, const AnimationFrameInput&, AnimationOutput& output) override
    {
        for (uint32_t i = 0; i < output.set->values->m_FloatValues.count; ++i)
        {
            output.set->values->m_FloatValues[i] = m_Values[i];
            output.set->mask->m_FloatValues[i] = 1;
        }
        ++evaluations;
    }
    int evaluations = 0;

private:
    std::vector<float> m_Values;
};

// A plain playable of another kind, which animation traversal looks through.
class OtherPlayable : public Playable
{
public:
    OtherPlayable() : Playable(nullptr, nullptr, 0) {}
};

// Two float values with defaults 10 and 20, and an output for them.
struct TwoValues
{
    CountingAllocator allocator;
    ParameterTable* table;
    ParameterValueArray* defaults;
    PoseOutputSet* set;
    AnimatorEvaluationContext constant;
    AnimationFrameInput input;

    TwoValues()
    {
        table = CreateParameterTable(kParameterFloat, 2, allocator);
        defaults = CreateParameterValueArray(table, allocator);
        defaults->m_FloatValues[0] = 10.0f;
        defaults->m_FloatValues[1] = 20.0f;
        constant.valueTable = table;
        constant.defaultValues = defaults;
        set = CreatePoseOutputFor(constant, allocator);
    }
    ~TwoValues()
    {
        DestroyPoseOutputSet(set, allocator);
        DestroyParameterValueArray(defaults, allocator);
        DestroyParameterTable(table, allocator);
    }
    std::pair<float, float> Evaluate(AnimationPlayable& playable)
    {
        AnimationOutput output{set, false};
        ClearPoseOutput(constant, output);
        playable.Evaluate(constant, input, output);
        return {set->values->m_FloatValues[0], set->values->m_FloatValues[1]};
    }
};
} // namespace

TEST(AnimationMixerTest, OneInputPassesWholeOrHalfWayToTheDefaults)
{
    TwoValues values;
    auto* mixer = new AnimationMixerPlayable();
    auto* source = new FixedValuesPlayable({2.0f, 4.0f});
    ConnectAnimationPlayable(source, mixer, 0, -1);
    EXPECT_EQ((std::pair<float, float>{2.0f, 4.0f}), values.Evaluate(*mixer));
    mixer->SetInputWeight(0, 0.5f);
    EXPECT_EQ((std::pair<float, float>{6.0f, 12.0f}), values.Evaluate(*mixer));
    mixer->SetInputWeight(0, 0.0f);
    values.Evaluate(*mixer);
    EXPECT_EQ(0, values.set->mask->m_FloatValues[0]) << "no weighted input writes nothing";
    mixer->DestroyTree();
}

TEST(AnimationMixerTest, TraversalLooksThroughOtherPlayablesAlongTheirFirstInput)
{
    TwoValues values;
    auto* mixer = new AnimationMixerPlayable();
    auto* other = new OtherPlayable();
    auto* first = new FixedValuesPlayable({1.0f, 1.0f});
    auto* second = new FixedValuesPlayable({3.0f, 3.0f});
    ConnectPlayables(first, other, 0, -1);
    ConnectPlayables(second, other, 0, -1);
    ConnectAnimationPlayable(nullptr, mixer, 0, -1);
    mixer->ConnectInput(other, 0);
    EXPECT_EQ(first, FindAnimationInput(*mixer, 0));
    values.Evaluate(*mixer);
    EXPECT_EQ(1, first->evaluations);
    EXPECT_EQ(0, second->evaluations) << "behind input 1 of the other playable";
    mixer->DisconnectInput(0);
    other->DisconnectInput(0);
    other->DisconnectInput(1);
    delete other;
    first->DestroyTree();
    second->DestroyTree();
    mixer->DestroyTree();
}

TEST(AnimationMixerTest, OutsideConnectionsChangeTheGraphUntilTheNextPrepare)
{
    auto* mixer = new AnimationMixerPlayable();
    auto* inner = new AnimationMixerPlayable();
    ConnectAnimationPlayable(inner, mixer, 0, -1);
    EXPECT_FALSE(mixer->HasChanged()) << "the runtime's own rewiring";
    auto* leaf = new FixedValuesPlayable({0.0f, 0.0f});
    ConnectPlayables(leaf, inner, 0, -1);
    EXPECT_TRUE(mixer->HasChanged()) << "a connection below, made from outside";
    mixer->PrepareEvaluation(nullptr);
    EXPECT_FALSE(mixer->HasChanged());
    mixer->DestroyTree();
}

TEST(AnimationClipPlayableTest, OneUpdateIdAdvancesOnce)
{
    AnimationClipPlayable clip;
    FrameData frame;
    frame.frameID = 7;
    frame.previousTime = 1.0;
    frame.time = 1.5;
    clip.PrepareFrame(frame);
    clip.PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(0.5, clip.GetTime());
    EXPECT_EQ(int32_t(kStateMessageEnter), clip.GetMessageMask()) << "the first advancing frame enters";
    frame.frameID = 8;
    clip.PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(1.0, clip.GetTime());
    EXPECT_EQ(int32_t(kStateMessageUnset), clip.GetMessageMask());
}

TEST(AnimationLayerMixerTest, ASingleLayerComesOutWholeAndWeightsBlendSeveral)
{
    TwoValues values;
    auto* layers = new AnimationLayerMixerPlayable();
    ConnectAnimationPlayable(new FixedValuesPlayable({2.0f, 4.0f}), layers, 0, -1);
    layers->SetInputWeight(0, 0.3f);
    BindPlayableTree(*layers, values.constant);
    EXPECT_EQ((std::pair<float, float>{2.0f, 4.0f}), values.Evaluate(*layers));

    layers->Release();
    auto* upper = new FixedValuesPlayable({6.0f, 8.0f});
    ConnectAnimationPlayable(upper, layers, 0, -1);
    layers->SetInputWeight(0, 1.0f);
    layers->SetInputWeight(1, 0.5f);
    BindPlayableTree(*layers, values.constant);
    EXPECT_EQ((std::pair<float, float>{4.0f, 6.0f}), values.Evaluate(*layers)) << "override by half";
    layers->GetLayerSettings(1).additive = true;
    EXPECT_EQ((std::pair<float, float>{5.0f, 8.0f}), values.Evaluate(*layers)) << "half of the layer added";
    layers->SetInputWeight(1, 0.0f);
    values.Evaluate(*layers);
    EXPECT_EQ(2, upper->evaluations) << "a layer of weight 0 is not evaluated";
    ReleasePlayableTree(*layers);
    layers->DestroyTree();
}
