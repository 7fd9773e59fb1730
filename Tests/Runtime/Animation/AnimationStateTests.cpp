// Animation states: wrapping, fades and the automatic fade-out, clip ranges and
// mixing transforms; and the events they fire to scripts.

#include "Managed/Engine/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using LegacyAnimationTests::Received;
using Texts = std::vector<std::string>;

namespace
{
// Holds a single state at a time: MakeState replaces m_State, which destroys the state of the
// earlier call, so a reference from that call must not be used after the next one. m_Base links
// the two helpers, as MakeState stores the clock's time there and Advance adds its seconds to it.
class AnimationStateTest : public LegacyAnimationTest
{
protected:
    // A state over a clip of the range [0, length], set up at global time 0.
    AnimationState& MakeState(int32_t wrapMode, float length = 2.0f)
    {
        AnimationClip& clip = MakeClip("Clip");
        // The curve matters for its key times, which give the clip the range [0, length]. Without
        // a curve the clip would span [0, 1] whatever length says.
        clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, length, 0.0f, 1.0f));
        // The same time goes into Setup and into m_Base, so Advance(state, 1.6) takes the state
        // 1.6 seconds past its set-up. Advance hands the time over directly and leaves m_Time
        // where it is.
        m_Base = m_Time->GetCurTime();
        m_State = std::make_unique<AnimationState>();
        m_State->Setup("Clip", &clip, wrapMode, false, m_Base);
        m_State->SetEnabled(true);
        return *m_State;
    }
    // Advances the state to the given seconds after its set-up.
    bool Advance(AnimationState& state, double seconds) { return state.AdvanceTime(nullptr, m_Base + seconds); }

    std::unique_ptr<AnimationState> m_State;
    double m_Base = 0.0;
};

// The object reference keeps its default; a test that needs one sets objectReferenceParameter on
// the returned event.
AnimationEvent MakeEvent(float time, const char* function, int32_t intParameter = 0, const char* text = "")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.intParameter = intParameter;
    event.stringParameter = text;
    return event;
}
} // namespace

// ---- Wrapping and fades ----

TEST(AnimationWrapTime, EachModeMapsTimesIntoTheRange)
{
    const ClipRange range{0.0f, 2.0f};
    // Over a range of length 2, Loop takes off whole cycles: 5.0 - 2 * 2.0 = 1.0 and -0.5 + 2.0 =
    // 1.5, and the end itself maps to the start. PingPong repeats after 4, so 3.0 is 1.0 on the
    // way back while 2.0 stays at the far end. Once and ClampForever clamp; Default and the
    // unknown mode 3 give the time back unchanged.
    const struct
    {
        int32_t mode;
        float time;
        float wrapped;
    } cases[] = {
        {kWrapLoop, 2.0f, 0.0f},      {kWrapLoop, -0.5f, 1.5f},        {kWrapLoop, 5.0f, 1.0f},
        {kWrapPingPong, 3.0f, 1.0f},  {kWrapPingPong, 4.0f, 0.0f},     {kWrapPingPong, 2.0f, 2.0f},
        {kWrapOnce, 5.0f, 2.0f},      {kWrapClampForever, -1.0f, 0.0f}, {kWrapDefault, 5.0f, 5.0f},
        {3, 7.0f, 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.wrapped, WrapTime(range, c.mode, c.time)) << c.mode << " at " << c.time;
}

// The result of Advance tells whether the update stopped the state: false at 1.6 and 1.8, true at
// 5.0, when the fade has run out.
TEST_F(AnimationStateTest, OncePlaysOnWhileTheWrappedTimeHoldsAndFadesOutBeforeTheEnd)
{
    AnimationState& state = MakeState(kWrapOnce);
    state.SetWeight(1.0f);
    state.SetAutoFadeLength(0.3f);
    // The fade of 0.3 s has to end with the range at 2.0, so it is due at 1.7, and 1.6 still lies
    // before it.
    EXPECT_FALSE(Advance(state, 1.6));
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(1.0f, state.GetWeight());
    EXPECT_FALSE(Advance(state, 1.8));
    EXPECT_TRUE(state.IsFading());
    // The weight is counted from 1.7 and not from the update that began the fade: at 1.8 a third
    // of the fade has passed, which leaves about 0.667. Counting from the update would still give
    // 1.0 here.
    EXPECT_NEAR(1.0f - 0.1f / 0.3f, state.GetWeight(), 1e-4f);
    // The fade stops the state once it reaches 0; time went on past the range.
    EXPECT_TRUE(Advance(state, 5.0));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0f, state.GetWeight());

    // Without a fade-out length the state stops at once; its last sample shows the end.
    AnimationState& again = MakeState(kWrapOnce);
    again.SetWeight(1.0f);
    Advance(again, 1.0);
    EXPECT_TRUE(Advance(again, 5.0));
    // BeginStopSample turns the stopped state on again at the end of its range with a tiny weight,
    // so that a last pose can be sampled. EndStopSample has to follow it, to disable the state and
    // set the weight back to 0.
    again.BeginStopSample();
    EXPECT_EQ(2.0f, again.GetWrappedTime());
    EXPECT_TRUE(again.GetEnabled());
    // Comparing the bits pins one exact float; EXPECT_FLOAT_EQ would also accept its close
    // neighbours.
    EXPECT_EQ(0x38D1ECC8u, std::bit_cast<uint32_t>(again.GetWeight())) << "just above the weight states are skipped at";
    again.EndStopSample();
    EXPECT_FALSE(again.GetEnabled());
    EXPECT_EQ(0.0f, again.GetWeight());
    // ClampForever holds the end while its time goes on.
    AnimationState& held = MakeState(kWrapClampForever);
    Advance(held, 5.0);
    EXPECT_EQ(2.0f, held.GetWrappedTime());
    EXPECT_EQ(5.0, held.GetTime());
    EXPECT_TRUE(held.GetEnabled());
}

// A tool writing a scene deletes its objects in any order and installs no clip
// change notification: a clip deleted before the animation that plays it must
// leave the state without a dangling clip (the state's end reads it).
TEST_F(AnimationStateTest, AClipDeletedFirstLeavesItsStatesWithoutItEvenWithoutTheNotification)
{
    AnimationState& state = MakeState(kWrapLoop);
    AnimationClip* clip = state.GetClip();
    // A failed ASSERT leaves the test at once, so it stands before the notification is removed and
    // cannot leave it uninstalled.
    ASSERT_NE(clip, nullptr);
    // With the notification in place, that could be what clears the clip pointer. Without it the
    // state has to lose the clip through the deletion itself.
    RemoveClipChangeNotification();
    DeleteObject(clip);
    InstallClipChangeNotification();
    EXPECT_EQ(state.GetClip(), nullptr);
    // Destroys the state here, after its clip, because the state's end is the step that would read
    // a dangling pointer.
    m_State.reset();
}

TEST_F(AnimationStateTest, FadesOfNoLengthAreInstantAndARunningFasterFadeIsKept)
{
    AnimationState& state = MakeState(kWrapLoop);
    state.FadeWeightTo(false, 1.0f, 0.0f);
    // The speed is in weight per second. At 100000 a change of 1 takes 10 microseconds, so the
    // step of 0.01 s below completes it.
    EXPECT_EQ(100000.0f, state.GetFadeSpeed());
    Advance(state, 0.01);
    EXPECT_EQ(1.0f, state.GetWeight());
    EXPECT_FALSE(state.IsFading());
    // A fade towards the current weight becomes instant too.
    state.FadeWeightTo(false, 1.0f, 2.0f);
    EXPECT_EQ(100000.0f, state.GetFadeSpeed());

    // The weight has to go back to 0 first: at a weight of 1 the next fade to 1 would be instant
    // again.
    state.SetWeight(0.0f);
    state.FadeWeightTo(false, 1.0f, 0.5f);
    state.FadeWeightTo(false, 1.0f, 4.0f);
    // The first fade runs at 1 / 0.5 = 2 per second, the second asks for 1 / 4 = 0.25. The slower
    // request does not replace the running fade, so the weight still arrives after 0.5 s.
    EXPECT_FLOAT_EQ(2.0f, state.GetFadeSpeed());
}

TEST_F(AnimationStateTest, AnUnknownWrapModeLogsAndAdvancesLikeDefault)
{
    AnimationState& state = MakeState(3);
    // Created after MakeState, so the message has to come from the update and not from Setup.
    LogCapture capture;
    Advance(state, 0.5);
    EXPECT_TRUE(capture.Contains("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(0.5f, state.GetWrappedTime());
}

TEST_F(AnimationStateTest, EnablingAfterAPauseDoesNotPlayThePausedInterval)
{
    AnimationState& state = MakeState(kWrapLoop);
    Advance(state, 0.5);
    state.SetEnabled(false);
    RunFrame(0.1);
    RunFrame(0.2);
    const double resumed = m_Time->GetCurTime();
    // Makes sure the frames moved the clock, as otherwise there would be no paused interval to
    // leave out.
    ASSERT_GT(resumed, m_Base);
    state.SetEnabled(true);
    state.AdvanceTime(nullptr, resumed + 0.25);
    // This is 0.5 s from before the pause plus 0.25 s after it. SetEnabled(true) starts counting
    // anew from the clock's current time, which is why it is called after the frames have run.
    EXPECT_FLOAT_EQ(0.75f, state.GetWrappedTime());
}

TEST_F(AnimationStateTest, AClipLastsToItsRangeEndUntilCompiledThenFromItsStartToItsStop)
{
    for (const bool legacy : {true, false})
    {
        SCOPED_TRACE(legacy ? "legacy" : "compiled");
        AnimationClip& clip = MakeClip(legacy ? "Legacy" : "Compiled");
        clip.SetLegacy(legacy);
        clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "speed", Line(0.5f, 2.0f, 0.0f, 1.0f));
        // Before GetClipConstant is called, both clips last to their range end at 2.0, although
        // the curve starts at 0.5.
        EXPECT_FLOAT_EQ(2.0f, GetClipDuration(clip));
        // The next line depends on this call: for the clip that is not legacy it builds the
        // constant, and from then on the duration is 2.0 - 0.5 = 1.5. A legacy clip gets no
        // constant and stays at 2.0. Moving this check above the first duration check would change
        // that one's result.
        EXPECT_EQ(legacy, clip.GetClipConstant() == nullptr);
        EXPECT_FLOAT_EQ(legacy ? 2.0f : 1.5f, GetClipDuration(clip));
    }
}

TEST_F(AnimationStateTest, AScriptsHandleOnAStateThatIsGoneRaisesANullReference)
{
    AnimationClip& clip = MakeClip("Walk", kWrapLoop);
    // Allocated by hand and kept out of m_State, because the test deletes it halfway while still
    // holding the wrapper.
    auto* state = new AnimationState();
    state->Setup("Walk", &clip, kWrapLoop, false, m_Time->GetCurTime());
    auto* wrapper = reinterpret_cast<RovedEngine::AnimationState*>(state->GetOrCreateWrapper());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, reinterpret_cast<RovedEngine::AnimationState*>(state->GetOrCreateWrapper())) << "one wrapper";
    EXPECT_EQ("Walk", ri2var::StringToUTF8(wrapper->get_name()));
    // Deleting the state clears the wrapper's m_Ptr. The wrapper outlives the state, and a later
    // call through it raises a managed exception instead of reading freed memory.
    delete state;
    EXPECT_EQ(wrapper->m_Ptr, nullptr);
    EXPECT_NE(ManagedExceptionOf([&] { wrapper->get_name(); }).find("NullReferenceException"), std::string::npos);
}

TEST_F(AnimationStateTest, AClipWithoutCurvesSpansOneSecondAndMixingFollowsTheHierarchy)
{
    AnimationClip& empty = MakeClip("Empty");
    const ClipRange range = GetClipRange(empty);
    EXPECT_EQ(0.0f, range.start);
    EXPECT_EQ(1.0f, range.end);

    GameObject& root = MakeObject("Root");
    GameObject& arm = MakeObject("Arm", &T(root));
    GameObject& hand = MakeObject("Hand", &T(arm));
    AnimationState state;
    // With no mixing transform added, the hand already counts as mixed. Adding the first one turns
    // this into a selection, which is why the root is left out below.
    EXPECT_TRUE(state.IsTransformMixed(T(hand)));
    // Passing true takes in the descendants as well: the arm and the hand below it are mixed, the
    // root above it is not.
    state.AddMixingTransform(T(arm), true);
    EXPECT_TRUE(state.IsTransformMixed(T(hand)));
    EXPECT_TRUE(state.IsTransformMixed(T(arm)));
    EXPECT_FALSE(state.IsTransformMixed(T(root)));
    AnimationState single;
    single.AddMixingTransform(T(arm), false);
    // Passing false added the arm alone, so its child stays out.
    EXPECT_FALSE(single.IsTransformMixed(T(hand)));
}

// ---- Events ----

TEST_F(AnimationStateTest, HandlersReceiveTheArgumentTheirParameterAsksFor)
{
    GameObject& object = MakeObject("Receiver");
    // Two behaviours of the same class sit on one object, so an event is handled, or fails, once
    // for each. The counts of 2 and the doubled texts below come from this.
    AddScript<LegacyAnimationTests::EventScript>(object);
    AddScript<LegacyAnimationTests::EventScript>(object);
    Animation& animation = AddAnimation(object, {});
    LogCapture capture;

    AnimationEvent twoParameters = MakeEvent(0.0f, "TakeTwo");
    // True comes back although no handler ran; the failure shows up in the log, once per
    // behaviour.
    EXPECT_TRUE(DispatchAnimationEvent(twoParameters, animation, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(2u, capture.CountContaining("Failed to call AnimationEvent TakeTwo of class EventScript.\nThe function "
                                          "must have either 0 or 1 parameters"));

    AnimationEvent mode = MakeEvent(0.0f, "TakeMode", 4);
    AnimationEvent text = MakeEvent(0.0f, "TakeString", 0, "moon");
    AnimationEvent none = MakeEvent(0.0f, "Mark");
    AnimationEvent wrongObject = MakeEvent(0.0f, "TakeTransform");
    // The reference leads to an AnimationClip, which the handler's parameter does not accept, so
    // the call is logged as failed for both behaviours.
    wrongObject.objectReferenceParameter = PPtr<Object>(MakeClip("NotATransform").GetInstanceID());
    Received().clear();
    // An event reaches both behaviours before the next one is dispatched, which gives the paired
    // order below.
    for (AnimationEvent* event : {&mode, &text, &none})
        DispatchAnimationEvent(*event, animation, nullptr, nullptr, nullptr);
    EXPECT_EQ(Received(), (Texts{"TakeMode:4", "TakeMode:4", "TakeString:moon", "TakeString:moon", "Mark", "Mark"}));
    DispatchAnimationEvent(wrongObject, animation, nullptr, nullptr, nullptr);
    EXPECT_EQ(2u, capture.CountContaining("Failed to call AnimationEvent TakeTransform"));

    // On an inactive object even the event that worked above reaches no handler, and the result
    // turns false.
    object.SetActive(false);
    Received().clear();
    EXPECT_FALSE(DispatchAnimationEvent(none, animation, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Received().empty());
}

TEST_F(AnimationStateTest, AThrowingHandlerIsLoggedAndAHandlerCannotDestroyAtOnce)
{
    GameObject& object = MakeObject("Receiver");
    AddScript<LegacyAnimationTests::EventScript>(object);
    AddScript<LegacyAnimationTests::EventScript>(object);
    Animation& animation = AddAnimation(object, {});
    LogCapture capture;
    // The exception of the first behaviour does not keep the event from the second.
    AnimationEvent fail = MakeEvent(0.0f, "Fail");
    AnimationEvent destroy = MakeEvent(0.0f, "DestroyNow");
    EXPECT_TRUE(DispatchAnimationEvent(fail, animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(Received(), (Texts{"Fail", "Fail"}));
    EXPECT_EQ(2u, capture.CountContaining("the handler failed"));

    Received().clear();
    DispatchAnimationEvent(destroy, animation, nullptr, nullptr, nullptr);
    // The second entry shows that the event still reached the other behaviour after the first
    // one's destroy call had been refused.
    EXPECT_EQ(Received(), (Texts{"DestroyNow", "DestroyNow"}));
    EXPECT_EQ(2u, capture.CountContaining("Destroying components immediately is not permitted during physics "
                                          "trigger/contact, animation event callbacks or OnValidate."));
    EXPECT_FALSE(GetDisallowImmediateDestroy()) << "the setting before the dispatch is back";
}

TEST_F(AnimationStateTest, LoopFiresItsEndEventOncePerCycleAndAJumpOnlyTheEdges)
{
    GameObject& object = MakeObject("Receiver");
    AddScript<LegacyAnimationTests::EventScript>(object);
    AnimationClip& clip = MakeClip("Walk", kWrapLoop);
    clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    // The event lies on the range end, which Loop maps to the start: time 1.0 wraps to 0.0.
    clip.AddEvent(MakeEvent(1.0f, "Mark"));
    Animation& animation = AddAnimation(object, {&clip});
    AnimationState& state = *animation.GetState("Walk");
    const double start = m_Time->GetCurTime();
    state.SetEnabled(true);
    // The steps land on 1.0 and 2.0 exactly and then go on. An event counted both at the end of
    // one cycle and at the start of the next would fire four times instead of twice.
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5})
        state.AdvanceTime(&animation, start + t);
    EXPECT_EQ(Received(), (Texts{"Mark", "Mark"}));

    AnimationClip& steps = MakeClip("Steps", kWrapLoop);
    steps.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    steps.AddEvent(MakeEvent(0.25f, "TakeString", 0, "left"));
    steps.AddEvent(MakeEvent(0.75f, "TakeString", 0, "right"));
    GameObject& walker = MakeObject("Walker");
    AddScript<LegacyAnimationTests::EventScript>(walker);
    Animation& walking = AddAnimation(walker, {&steps});
    AnimationState& step = *walking.GetState("Steps");
    step.SetEnabled(true);
    Received().clear();
    step.AdvanceTime(&walking, start + 0.5);
    // The jump from 0.5 to 3.6 fires what is left of the first cycle (right at 0.75) and the part
    // of the last cycle up to 0.6 (left at 0.25). The whole cycles between 1.0 and 3.0 fire
    // nothing. The first "left" comes from the step before.
    step.AdvanceTime(&walking, start + 3.6);
    EXPECT_EQ(Received(), (Texts{"TakeString:left", "TakeString:right", "TakeString:left"}));
}

TEST_F(AnimationStateTest, AHandlerSettingTheTimeEndsTheUpdatesEventsAndTheNextUpdateResumesThere)
{
    GameObject& object = MakeObject("Receiver");
    AddScript<LegacyAnimationTests::EventScript>(object);
    AnimationClip& clip = MakeClip("Walk", kWrapLoop);
    clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    clip.AddEvent(MakeEvent(0.2f, "Restart"));
    clip.AddEvent(MakeEvent(0.4f, "Mark"));
    clip.AddEvent(MakeEvent(0.45f, "TakeInt", 7));
    Animation& animation = AddAnimation(object, {&clip});
    AnimationState& state = *animation.GetState("Walk");
    const double start = m_Time->GetCurTime();
    state.SetEnabled(true);
    // Set before the update, because the Restart handler needs the state and the new time while
    // the update is running.
    LegacyAnimationTests::PendingRestart() = {&state, 0.4};
    // From 0 to 0.5 the update passes all three events. Restart at 0.2 moves the time to 0.4,
    // after which the events at 0.4 and 0.45 no longer fire in this update.
    state.AdvanceTime(&animation, start + 0.5);
    EXPECT_EQ(Received(), (Texts{"Restart"})) << "the later events wait for the next update";
    EXPECT_NEAR(state.GetTime(), 0.4, 1e-6);
    // Resynchronised from 0.4: the event lying exactly there fires, then the next.
    state.AdvanceTime(&animation, start + 0.6);
    // After the time was set by hand, the start of the interval counts too, which lets Mark at 0.4
    // fire. In plain playback the start is left out, since the update before has already fired an
    // event lying there.
    EXPECT_EQ(Received(), (Texts{"Restart", "Mark", "TakeInt:7"}));
}

TEST_F(AnimationStateTest, PlayedIntervalsFireAcrossLoopsWithTheEndInclusive)
{
    GameObject& object = MakeObject("Receiver");
    AddScript<LegacyAnimationTests::EventScript>(object);
    Animation& animation = AddAnimation(object, {});
    AnimationClip& looping = MakeClip("Loop", kWrapLoop);
    looping.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    looping.AddEvent(MakeEvent(0.25f, "TakeEvent"));
    // The event at 0.25 is passed at 1.25 and 2.25, hence two calls. Unlike a jump in AdvanceTime,
    // this fires the events of the whole cycle from 1.0 to 2.0 as well.
    FireClipEvents(looping, animation, nullptr, nullptr, false, 0.5f, 2.5f);
    EXPECT_EQ(Received(), (Texts{"TakeEvent:TakeEvent/0/none", "TakeEvent:TakeEvent/0/none"}));

    AnimationClip& once = MakeClip("Once", kWrapOnce);
    once.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
    once.AddEvent(MakeEvent(0.2f, "TakeString", 0, "from"));
    once.AddEvent(MakeEvent(0.6f, "TakeString", 0, "to"));
    // An event at "to" fires and one at "from" does not, so intervals laid end to end fire an
    // event on their border once. An interval of no length fires nothing, even though 0.4 to 0.4
    // has an inclusive end.
    const struct
    {
        float from;
        float to;
        bool reverse;
        Texts fired;
    } cases[] = {
        {0.2f, 0.6f, false, {"TakeString:to"}},
        {0.6f, 0.2f, false, {"TakeString:from"}},
        {0.2f, 0.6f, true, {}},
        {0.4f, 0.4f, false, {}},
    };
    for (const auto& c : cases)
    {
        Received().clear();
        FireClipEvents(once, animation, nullptr, nullptr, c.reverse, c.from, c.to);
        EXPECT_EQ(Received(), c.fired) << c.from << " to " << c.to;
    }
}

TEST_F(AnimationStateTest, AnEnumeratorHandlerRunsAsACoroutineOfItsBehaviour)
{
    GameObject& object = MakeObject("Receiver");
    AddScript<LegacyAnimationTests::EventScript>(object);
    Animation& animation = AddAnimation(object, {});
    LogCapture capture;

    // Started as a coroutine, its first step runs at once and the rest a frame later;
    // a handler that returns no enumerator is simply called.
    AnimationEvent rising = MakeEvent(0.0f, "Rising");
    AnimationEvent none = MakeEvent(0.0f, "NoRoutine");
    DispatchAnimationEvent(rising, animation, nullptr, nullptr, nullptr);
    DispatchAnimationEvent(none, animation, nullptr, nullptr, nullptr);
    // "Rising:begin" stands before "NoRoutine", so the first step ran inside the dispatch and did
    // not wait for a frame.
    EXPECT_EQ(Received(), (Texts{"Rising:begin", "NoRoutine"}));
    RunFrame();
    EXPECT_EQ(Received(), (Texts{"Rising:begin", "NoRoutine", "Rising:end"}));
    // A handler without an enumerator is no error: neither call leaves a failure in the log.
    EXPECT_EQ(0u, capture.CountContaining("Failed to call AnimationEvent"));
}

TEST_F(AnimationStateTest, PingPongFiresAnEventAtTheBounceOncePerBounce)
{
    // Steps that land on the bounces exactly and steps that jump over them.
    const struct
    {
        const char* name;
        std::vector<double> times;
    } cases[] = {
        {"on the bounces", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}},
        {"over the bounces", {0.4, 0.9, 1.3, 2.2, 2.7, 3.1, 3.6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The object, clip and state are new for each case, so both start from time 0. Only
        // Received() is shared, and it is cleared before the steps.
        GameObject& object = MakeObject("Receiver");
        AddScript<LegacyAnimationTests::EventScript>(object);
        AnimationClip& clip = MakeClip("Swing", kWrapPingPong);
        clip.AddFloatCurve("", AnimatedFieldsComponent::kClassID, "m_Speed", Line(0.0f, 1.0f, 0.0f, 1.0f));
        // Added in descending time, but no step passes both events, so the expected order follows
        // the path of the playback.
        clip.AddEvent(MakeEvent(1.0f, "TakeString", 0, "far"));
        clip.AddEvent(MakeEvent(0.5f, "TakeString", 0, "middle"));
        Animation& animation = AddAnimation(object, {&clip});
        AnimationState& state = *animation.GetState("Swing");
        const double start = m_Time->GetCurTime();
        state.SetEnabled(true);
        Received().clear();
        // With a range of 1 the far end is met at 1.0 and 3.0, the middle at 0.5, 1.5, 2.5 and
        // 3.5. In the second case the step from 1.3 to 2.2 passes the middle and then turns at the
        // start, while those from 0.9 to 1.3 and from 2.7 to 3.1 turn at the far end.
        for (double t : c.times)
            state.AdvanceTime(&animation, start + t);
        // Out to the far end and back twice: the middle is passed four times.
        EXPECT_EQ(Received(), (Texts{"TakeString:middle", "TakeString:far", "TakeString:middle", "TakeString:middle",
                                     "TakeString:far", "TakeString:middle"}));
    }
}
