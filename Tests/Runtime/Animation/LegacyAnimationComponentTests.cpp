// The legacy Animation component: its states (one per listed legacy clip), the
// default clip played on awaking, blending by layers and weights, cross-fades and
// queues, culling by renderers, additive states, its stored form, the network
// records of its states and the update lists of the player loop.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using Texts = std::vector<std::string>;

namespace
{
class LegacyAnimationComponentTest : public LegacyAnimationTest
{
protected:
    // A clip that holds the root's position at the value (and the scale when given).
    AnimationClip& Pose(const char* name, const Vector3f& position, int32_t wrapMode = kWrapLoop,
                        const Vector3f* scale = nullptr)
    {
        AnimationClip& clip = MakeClip(name, wrapMode);
        clip.AddPositionCurve("", Vector(0.0f, 1.0f, position, position));
        if (scale != nullptr)
            clip.AddScaleCurve("", Vector(0.0f, 1.0f, *scale, *scale));
        return clip;
    }

    static void Play(AnimationState& state, float weight, int32_t layer = 0)
    {
        state.SetEnabled(true);
        state.SetWeight(weight);
        state.SetLayer(layer);
    }
};

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

// ---- Blending ----

TEST_F(LegacyAnimationComponentTest, AHigherLayerTakesSharedChannelsAndLowerLayersKeepTheirOwn)
{
    GameObject& root = MakeObject("Root");
    const Vector3f scale(2.0f, 2.0f, 2.0f);
    AnimationClip& lower = Pose("Lower", Vector3f(1.0f, 1.0f, 1.0f), kWrapLoop, &scale);
    AnimationClip& upper = Pose("Upper", Vector3f(5.0f, 5.0f, 5.0f));
    Animation& animation = AddAnimation(root, {&lower, &upper});
    Play(*animation.GetState("Lower"), 1.0f, 0);
    Play(*animation.GetState("Upper"), 1.0f, 1);
    animation.Sample();
    ExpectVector(Vector3f(5.0f, 5.0f, 5.0f), T(root).GetLocalPosition());
    ExpectVector(scale, T(root).GetLocalScale());
}

TEST_F(LegacyAnimationComponentTest, WeightsOfOneLayerAreNormalisedToAddUpToOne)
{
    const struct
    {
        float a;
        float b;
        float x;
    } cases[] = {{0.2f, 0.2f, 3.0f}, {0.6f, 0.6f, 3.0f}, {0.3f, 0.1f, 2.5f}};
    for (const auto& c : cases)
    {
        GameObject& root = MakeObject("Root");
        AnimationClip& a = Pose("A", Vector3f(2.0f, 0.0f, 0.0f));
        AnimationClip& b = Pose("B", Vector3f(4.0f, 0.0f, 0.0f));
        Animation& animation = AddAnimation(root, {&a, &b});
        Play(*animation.GetState("A"), c.a);
        Play(*animation.GetState("B"), c.b);
        animation.Sample();
        EXPECT_NEAR(c.x, T(root).GetLocalPosition().x, 1e-4f) << c.a << ", " << c.b;
    }
}

TEST_F(LegacyAnimationComponentTest, AnAdditiveStateAtItsFirstKeyChangesNothingAndAddsItsMotionLater)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& base = Pose("Base", Vector3f(1.0f, 0.0f, 0.0f));
    AnimationClip& nod = MakeClip("Nod", kWrapLoop);
    nod.AddPositionCurve("", Vector(0.0f, 1.0f, Vector3f(3.0f, 3.0f, 3.0f), Vector3f(4.0f, 3.0f, 3.0f)));
    Animation& animation = AddAnimation(root, {&base, &nod});
    Play(*animation.GetState("Base"), 1.0f);
    AnimationState& additive = *animation.GetState("Nod");
    Play(additive, 1.0f);
    additive.SetBlendMode(1);
    animation.Sample();
    ExpectVector(Vector3f(1.0f, 0.0f, 0.0f), T(root).GetLocalPosition());
    additive.SetTime(0.5);
    animation.Sample();
    ExpectVector(Vector3f(1.5f, 0.0f, 0.0f), T(root).GetLocalPosition());
}

// ---- Cross-fades and queues ----

TEST_F(LegacyAnimationComponentTest, AnInstantCrossFadeStopsTheLayerAndAFadedOneBlendsOver)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& a = Pose("A", Vector3f(0.0f, 0.0f, 0.0f));
    AnimationClip& b = Pose("B", Vector3f(4.0f, 0.0f, 0.0f));
    Animation& animation = AddAnimation(root, {&a, &b});
    animation.CrossFade("A", 0.0f, Animation::kStopSameLayer);
    animation.CrossFade("B", 0.001f, Animation::kStopSameLayer);
    EXPECT_FALSE(animation.GetState("A")->GetEnabled());
    EXPECT_EQ(0.0f, animation.GetState("A")->GetWeight());
    EXPECT_EQ(1.0f, animation.GetState("B")->GetWeight());

    animation.CrossFade("A", 0.5f, Animation::kStopSameLayer);
    const double start = m_Time->GetCurTime();
    animation.UpdateAnimation(start + 0.25);
    EXPECT_NEAR(0.5f, animation.GetState("A")->GetWeight(), 1e-3f);
    EXPECT_NEAR(2.0f, T(root).GetLocalPosition().x, 1e-2f);
    animation.UpdateAnimation(start + 0.75);
    EXPECT_FALSE(animation.GetState("B")->GetEnabled());
    // B's last sample at the weight just above the threshold still shows a trace.
    EXPECT_NEAR(0.0f, T(root).GetLocalPosition().x, 1e-3f);

    LogCapture capture;
    animation.CrossFade("Missing", 0.3f, Animation::kStopSameLayer);
    EXPECT_TRUE(capture.Contains("The animation state Missing could not be played because it couldn't be found!"));
}

TEST_F(LegacyAnimationComponentTest, AClipListedTwiceGivesTwoStatesOfOneNameAndTheFirstIsPlayed)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& walk = Pose("Walk", Vector3f(1.0f, 0.0f, 0.0f));
    Animation& animation = AddAnimation(root, {&walk, &walk});
    ASSERT_EQ(2, animation.GetStateCount());
    AnimationState* first = animation.GetStateAtIndex(0);
    AnimationState* second = animation.GetStateAtIndex(1);
    EXPECT_EQ(second->GetName(), "Walk");
    EXPECT_EQ(animation.GetState("Walk"), first);
    second->SetEnabled(true);
    second->SetWeight(1.0f);
    animation.CrossFade("Walk", 0.0f, Animation::kStopSameLayer);
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_EQ(1.0f, first->GetWeight());
    EXPECT_FALSE(second->GetEnabled()) << "the namesake is another state of the layer";
}

TEST_F(LegacyAnimationComponentTest, AwakingPlaysTheDefaultClipAndMissingOrForeignStatesAreReported)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& idle = Pose("Idle", Vector3f(1.0f, 0.0f, 0.0f));
    AnimationClip& modern = Pose("Modern", Vector3f(2.0f, 0.0f, 0.0f));
    modern.SetLegacy(false);
    AnimationClip& absent = Pose("Absent", Vector3f(3.0f, 0.0f, 0.0f));
    LogCapture capture;
    Animation& animation = AddAnimation(root, {&modern, &idle});
    animation.SetPlayAutomatically(true);
    animation.SetClip(&idle);
    // The clip that is not legacy gets no state; the other one does.
    ASSERT_EQ(1, animation.GetStateCount());
    EXPECT_EQ(1u, capture.CountContaining("The AnimationClip 'Modern' used by the Animation component"));
    animation.AwakeAfterLoad(1);
    EXPECT_TRUE(animation.GetState("Idle")->GetEnabled()) << "the default clip plays on awaking";

    // A default clip without a state is a plain log line; none is silent.
    animation.SetClip(&absent);
    capture.Clear();
    EXPECT_FALSE(animation.PlayDefault(Animation::kStopAll));
    EXPECT_EQ(1u, capture.CountContaining("Default clip could not be found in attached animations list."));
    animation.SetClip(nullptr);
    EXPECT_FALSE(animation.PlayDefault(Animation::kStopAll));
    EXPECT_EQ(1u, capture.Count());

    // Another component's state is refused by name and nothing is queued.
    GameObject& other = MakeObject("Other");
    Animation& otherAnimation = AddAnimation(other, {&absent});
    EXPECT_EQ(nullptr, animation.Queue(*otherAnimation.GetState("Absent"), false, Animation::kStopSameLayer, 0.0f));
    EXPECT_EQ(1u, capture.CountContaining(
                      "The animation state Absent could not be played because it is not attached to the animation "
                      "component!"));
    EXPECT_EQ(0, animation.GetQueueLength());
}

TEST_F(LegacyAnimationComponentTest, AQueuedStateWaitsForTheEndOfOnceAndNeverStartsAfterLoop)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& looping = Pose("Loop", Vector3f(1.0f, 0.0f, 0.0f), kWrapLoop);
    AnimationClip& once = Pose("Once", Vector3f(2.0f, 0.0f, 0.0f), kWrapOnce);
    AnimationClip& next = Pose("Next", Vector3f(3.0f, 0.0f, 0.0f), kWrapLoop);
    Animation& animation = AddAnimation(root, {&looping, &once, &next});
    const double start = m_Time->GetCurTime();

    animation.CrossFade("Loop", 0.0f, Animation::kStopSameLayer);
    AnimationState* clone = animation.Queue(*animation.GetState("Next"), false, Animation::kStopSameLayer, 0.0f);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Next - Queued Clone", clone->GetName());
    animation.UpdateAnimation(start + 10.0);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_EQ(1, animation.GetQueueLength());

    // A new cross-fade in the layer clears its queue (the clone goes with the next update).
    animation.CrossFade("Loop", 0.0f, Animation::kStopSameLayer);
    EXPECT_EQ(0, animation.GetQueueLength());

    GameObject& other = MakeObject("Other");
    Animation& finite = AddAnimation(other, {&once, &next});
    finite.CrossFade("Once", 0.0f, Animation::kStopSameLayer);
    AnimationState* second = finite.Queue(*finite.GetState("Next"), false, Animation::kStopSameLayer, 0.25f);
    finite.UpdateAnimation(start + 0.5);
    EXPECT_FALSE(second->GetEnabled());
    finite.UpdateAnimation(start + 0.8);
    EXPECT_TRUE(second->GetEnabled());
    EXPECT_EQ(0, finite.GetQueueLength());
}

// ---- Culling ----

TEST_F(LegacyAnimationComponentTest, CullingByRenderersSamplesNothingWhileInvisibleAndCatchesUpWhenSeen)
{
    GameObject& root = MakeObject("Root");
    GameObject& body = MakeObject("Body", &T(root));
    TestRenderer& renderer = AddRenderer(body);
    AnimationClip& move = Pose("Move", Vector3f(7.0f, 0.0f, 0.0f));
    Animation& animation = AddAnimation(root, {&move});
    animation.SetCullingType(Animation::kCullingBasedOnRenderers);
    animation.CrossFade("Move", 0.0f, Animation::kStopSameLayer);
    EXPECT_FALSE(GetAnimationUpdateLists()->Contains(animation));
    UpdateLegacyAnimations();
    ExpectVector(Vector3f(0.0f, 0.0f, 0.0f), T(root).GetLocalPosition());

    renderer.BecameVisible();
    Object::FireEventCallbacks(&renderer, 0);
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_TRUE(GetAnimationUpdateLists()->Contains(animation));
    ExpectVector(Vector3f(7.0f, 0.0f, 0.0f), T(root).GetLocalPosition());

    renderer.BecameInvisible();
    Object::FireEventCallbacks(&renderer, 1);
    EXPECT_FALSE(GetAnimationUpdateLists()->Contains(animation));
}

TEST_F(LegacyAnimationComponentTest, ThePerFrameListRunsFromThePlayerLoopHookWithTheCurrentTime)
{
    GameObject& root = MakeObject("Root");
    AnimationClip& rise = MakeClip("Rise", kWrapOnce);
    rise.AddPositionCurve("", Vector(0.0f, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 10.0f, 0.0f)));
    Animation& animation = AddAnimation(root, {&rise});
    animation.CrossFade("Rise", 0.0f, Animation::kStopSameLayer);
    EXPECT_TRUE(GetAnimationUpdateLists()->Contains(animation));
    RunFrame(0.1);
    RunFrame(0.1);
    UpdateLegacyAnimations();
    EXPECT_GT(T(root).GetLocalPosition().y, 0.0f);
    EXPECT_LT(T(root).GetLocalPosition().y, 10.0f);
    animation.SetEnabled(false);
    EXPECT_FALSE(GetAnimationUpdateLists()->Contains(animation));
}

// ---- Stored form ----

namespace
{
// The fields of an Animation as version 2 stored them.
struct StoredAnimationVersion2
{
    uint8_t enabled = 1;
    bool animateOnlyIfVisible = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Align();
    }
};
} // namespace

TEST_F(LegacyAnimationComponentTest, StoredCullingTypesAboveOneAndTheOldVisibleFlagReadAsCullingByRenderers)
{
    GameObject& root = MakeObject("Root");
    Animation& stored = AddAnimation(root, {});
    for (int32_t culling : {2, 3})
    {
        stored.SetCullingType(culling);
        std::vector<uint8_t> bytes = WriteBytes(stored);
        GameObject& other = MakeObject("Other");
        Animation& read = AddAnimation(other, {});
        ASSERT_TRUE(ReadBytes(bytes, read));
        EXPECT_EQ(Animation::kCullingBasedOnRenderers, read.GetCullingType()) << culling;
    }

    StoredAnimationVersion2 old;
    std::vector<uint8_t> bytes = WriteBytes(old);
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &old, int32_t(sizeof(old)));
    describe.BeginField("Base", "Animation", &old, 0);
    old.Transfer(describe);
    describe.EndField();
    GameObject& converted = MakeObject("Converted");
    Animation& target = AddAnimation(converted, {});
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    ASSERT_NE(ConvertingReadTransfer::kFieldAbsent, transfer.BeginField("Base", "Animation", nullptr, true));
    target.Transfer(transfer);
    transfer.EndField();
    EXPECT_EQ(Animation::kCullingBasedOnRenderers, target.GetCullingType());
}

TEST_F(LegacyAnimationComponentTest, AStoredClipReadsBackWithItsCurvesAndSortedEvents)
{
    AnimationClip& clip = MakeClip("Stored", kWrapPingPong);
    clip.AddPositionCurve("Arm", Vector(0.0f, 2.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)));
    clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    AnimationEvent late;
    late.time = 1.5f;
    late.functionName = "Late";
    AnimationEvent early;
    early.time = 0.5f;
    early.functionName = "Early";
    clip.AddEvent(late);
    clip.AddEvent(early);
    std::vector<uint8_t> bytes = WriteBytes(clip);
    AnimationClip& read = MakeClip("Read");
    ASSERT_TRUE(ReadBytes(bytes, read));
    EXPECT_EQ(kWrapPingPong, read.GetWrapMode());
    ASSERT_EQ(1u, read.GetPositionCurves().size());
    EXPECT_EQ("Arm", read.GetPositionCurves()[0].path);
    ExpectVector(Vector3f(0.5f, 1.0f, 1.5f), read.GetPositionCurves()[0].curve.Evaluate(1.0f));
    ASSERT_EQ(2u, read.GetEvents().size());
    EXPECT_EQ("Early", read.GetEvents()[0].functionName);
    EXPECT_EQ(2.0f, GetClipRange(read).end);

    // A count larger than the bytes left fails the read instead of allocating it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
    AnimationClip& damaged = MakeClip("Damaged");
    EXPECT_FALSE(ReadBytes(cut, damaged));
}

// ---- Network records ----

TEST_F(LegacyAnimationComponentTest, NetworkRecordsCarryEachStateInTwelveBytesAndIgnoreNonFiniteValues)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(nullptr, provider);
    GameObject& root = MakeObject("Root");
    AnimationClip& a = Pose("A", Vector3f(1.0f, 0.0f, 0.0f));
    AnimationClip& b = Pose("B", Vector3f(2.0f, 0.0f, 0.0f));
    Animation& animation = AddAnimation(root, {&a, &b});
    EXPECT_EQ(2, provider->GetNetworkStateCount(animation));
    AnimationState& first = *animation.GetState("A");
    first.SetEnabled(true);
    first.SetWeight(0.75f);
    first.SetTime(0.5);

    uint8_t buffer[3 * kAnimationNetworkRecordSize] = {};
    provider->WriteStates(animation, buffer, 3);
    float weight = 0.0f;
    float time = 0.0f;
    std::memcpy(&weight, buffer + 4, 4);
    std::memcpy(&time, buffer + 8, 4);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(0.75f, weight);
    EXPECT_EQ(0.5f, time);
    EXPECT_EQ(0, buffer[kAnimationNetworkRecordSize]);

    // Apply the first record to the second state, and a poisoned one to the first.
    uint8_t records[2 * kAnimationNetworkRecordSize];
    std::memcpy(records + kAnimationNetworkRecordSize, buffer, kAnimationNetworkRecordSize);
    std::memcpy(records, buffer, kAnimationNetworkRecordSize);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(records + 4, &notANumber, 4);
    records[0] = 0;
    provider->ReadStates(animation, records, 2);
    EXPECT_TRUE(first.GetEnabled());
    EXPECT_EQ(0.75f, first.GetWeight());
    AnimationState& second = *animation.GetState("B");
    EXPECT_TRUE(second.GetEnabled());
    EXPECT_EQ(0.75f, second.GetWeight());
    EXPECT_FLOAT_EQ(0.5f, second.GetWrappedTime());
}

// ---- Events from playback ----

TEST_F(LegacyAnimationComponentTest, AnEventAtTheEndOfAOnceClipReachesTheScriptWithItsState)
{
    GameObject& root = MakeObject("Moon");
    AddScript<LegacyAnimationTests::EventScript>(root);
    AnimationClip& rise = Pose("Rise", Vector3f(0.0f, 1.0f, 0.0f), kWrapOnce);
    AnimationEvent risen;
    risen.time = 1.0f;
    risen.functionName = "TakeEvent";
    rise.AddEvent(risen);
    Animation& animation = AddAnimation(root, {&rise});
    animation.CrossFade("Rise", 0.0f, Animation::kStopSameLayer);
    const double start = m_Time->GetCurTime();
    animation.UpdateAnimation(start + 0.5);
    EXPECT_TRUE(LegacyAnimationTests::Received().empty());
    animation.UpdateAnimation(start + 1.25);
    EXPECT_EQ(LegacyAnimationTests::Received(), (Texts{"TakeEvent:TakeEvent/1/Rise"}));
}
