/*
 * Drives a text-described animator controller one 1/60 s frame at a time and checks what it plays:
 * transitions, triggers, layers, blend trees, event windows, controller memory and error messages.
 * A shared fixture makes clips whose curve value equals the clip time, hands them with the
 * description to a controller and wraps that in a run; tests step the run, then read the
 * playable's memory or a one-line text of the frame. Start must come before any stepping or
 * reading, and teardown releases run, controller and clips in that order. The exit time test calls
 * the transition evaluation directly and needs no fixture.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/Animation/ControllerRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace vuzezuz;

namespace
{
// At this step a 0.25 s cross-fade takes 15 frames and the one-second clips take 60; the frame
// numbers expected below rest on it.
constexpr double kStep = 1.0 / 60.0;

// A looping clip whose one curve "Quad/x" rises from 0 to its length.
ClipText RampClip(const char* name, float length)
{
    ClipText clip;
    clip.name = name;
    clip.settings.cyclic = true;
    clip.settings.stopTime = length;
    AnimationCurve curve;
    Keyframe first(0.0f, 0.0f), last(length, length);
    // Slope 1 at both keys makes the curve a straight line, so the sampled value is the clip time
    // itself: Bob at 1.5 s gives 1.5. Blended values can then be worked out by hand from weights
    // and times.
    first.outSlope = last.inSlope = 1.0f;
    curve.AddKey(first);
    curve.AddKey(last);
    // Names and curves are parallel lists, so each name needs its curve pushed at the same
    // position.
    clip.curveNames.push_back("Quad/x");
    clip.curves.push_back(curve);
    return clip;
}

// A described controller over clips A, B, C and D (1 s each, Bob 2 s), run frame by
// frame at 1/60 s.
class ControllerTest : public testing::Test
{
protected:
    // Leaves m_Frame alone; a test that starts over and compares frame numbers sets it to 0
    // itself.
    void Start(const std::string& description)
    {
        RegisterControllerRunClasses();
        // The order matters: tests fetch Bob as clips[4] and Spin as clips[5], so new clips belong
        // at the end.
        m_Clips = std::make_unique<ClipObjects>(std::vector<ClipText>{
            RampClip("A", 1), RampClip("B", 1), RampClip("C", 1), RampClip("D", 1), RampClip("Bob", 2),
            RampClip("Spin", 1)});
        m_Controller = static_cast<DescribedAnimatorController*>(Object::CreateByClassID(
            ClassID::DescribedAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        // The message for an invalid controller quotes this name, and BadDescriptionsBuildNothing
        // looks for it.
        m_Controller->SetName("Test Controller");
        m_Controller->SetAnimationClips(std::vector<PPtr<AnimationClip>>(m_Clips->clips.begin(), m_Clips->clips.end()));
        m_Controller->SetDescription(description);
        // Comes last because the run plays the controller as described so far. A bad description
        // still gives a run, whose IsValid() is false.
        m_Run = std::make_unique<ControllerRun>(*m_Controller);
    }
    // Undoes Start in reverse, as the run uses the controller and the controller points to the
    // clips. Table-driven tests also call it at the top of each pass, before the first Start too,
    // which is why a null controller is skipped.
    void TearDown() override
    {
        m_Run.reset();
        if (m_Controller != nullptr)
            DeleteObject(m_Controller);
        m_Clips.reset();
    }
    void Step(int frames = 1)
    {
        // The frame number goes up before the call, so the first frame is 1 and m_Frame afterwards
        // names the frame just played.
        for (int i = 0; i < frames; ++i)
            m_Run->Frame(++m_Frame, kStep);
    }
    AnimatorControllerPlayable& Playable() { return m_Run->Playable(); }
    // Tests fetch this anew for each check instead of keeping the reference, because compacting or
    // loading a recording can replace the controller memory.
    const StateMachineMemory& Layer(int32_t layer = 0) { return *Playable().GetLayerStateMachineMemory(layer); }
    std::string Name(int32_t index, int32_t layer = 0)
    {
        const auto& names = m_Controller->GetBuilt()->stateNames[size_t(layer)];
        // Turns a negative or too large state index into "none", so that a failed expectation
        // prints a readable text. The layer index is not checked.
        return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : "none";
    }
    std::string Current(int32_t layer = 0) { return Name(Layer(layer).m_CurrentStateIndex, layer); }
    std::string Next(int32_t layer = 0)
    {
        // The next state index counts only while a transition runs; otherwise the answer is "none"
        // whatever the index holds.
        return Layer(layer).m_InTransition != 0 ? Name(Layer(layer).m_NextStateIndex, layer) : "none";
    }
    // The status is checked as well, so a trigger name the controller doesn't know fails here and
    // not in some later state check.
    void Trigger(const char* name) { EXPECT_EQ(kParameterDone, Playable().SetTrigger(HashControllerName(name))); }
    bool TriggerSet(const char* name)
    {
        // A trigger is read through the bool getter. The status is ignored, so a caller has to
        // pass a name the description declares.
        bool value = false;
        Playable().GetBool(HashControllerName(name), value);
        return value;
    }

    std::unique_ptr<ClipObjects> m_Clips;
    DescribedAnimatorController* m_Controller = nullptr;
    std::unique_ptr<ControllerRun> m_Run;
    int32_t m_Frame = 0;
};

// Bob (2 s) leaves only on the trigger, Spin (1 s) only by its exit time of 2, that is after two
// loops. Both fades last 0.25 s, or 15 frames.
const char* const kBobAndSpin = "parameter trigger Spin\n"
                                "state Bob clip Bob default\n"
                                "state Spin clip Spin\n"
                                "transition Bob -> Spin duration 0.25 when Spin\n"
                                "transition Spin -> Bob exit 2 duration 0.25\n";
} // namespace

// Exit times and the tested span t0 to t count in loops of the state. The parameter table and
// values stay empty, since no case has a condition.
TEST(StateMachineTest, ExitTimesFireOncePerLoopOrOnceBeyondOne)
{
    TransitionConstant transition;
    transition.hasExitTime = 1;
    ParameterTable table;
    ParameterValueArray values;
    // An exit below 1 comes round in every loop: 0.75 is crossed at 1.75 between 1.70 and 1.80,
    // leaving 0.05. A span over the loop boundary still counts in full, 1.10 - 0.75 = 0.35. An
    // exit of 1.5 is met once, so 2.40 to 2.60 does not pass although it spans 2.5.
    const struct
    {
        float exit, t0, t;
        bool passes;
        float overshoot;
    } cases[] = {
        {0.75f, 0.70f, 0.80f, true, 0.05f}, {0.75f, 1.70f, 1.80f, true, 0.05f}, {0.75f, 0.80f, 0.90f, false, 0},
        {0.75f, 0.70f, 1.10f, true, 0.35f}, {1.5f, 1.40f, 1.60f, true, 0.10f},  {1.5f, 2.40f, 2.60f, false, 0},
    };
    for (const auto& c : cases)
    {
        transition.exitTime = c.exit;
        const TransitionTest test = EvaluateTransition(transition, table, values, c.t0, c.t);
        EXPECT_EQ(c.passes, test.passes) << c.exit << " from " << c.t0 << " to " << c.t;
        if (c.passes)
            EXPECT_NEAR(c.overshoot, test.overshoot, 1e-5f);
    }
    // With the exit time off and no conditions nothing can pass, even over a span of five loops.
    transition.hasExitTime = 0;
    EXPECT_FALSE(EvaluateTransition(transition, table, values, 0.0f, 5.0f).passes)
        << "neither exit time nor conditions";
}

TEST_F(ControllerTest, TheTriggeredCrossFadeRunsFrameByFrame)
{
    Start(kBobAndSpin);
    ASSERT_TRUE(m_Run->IsValid());
    // The trigger is set after frame 59, so frame 60 is the first that can take it.
    Step(59);
    Trigger("Spin");
    Step();
    EXPECT_EQ("Spin", Next()) << "frame 60 takes the trigger";
    EXPECT_FALSE(TriggerSet("Spin")) << "consumed";
    Step();
    // Bob is at 61/60 s of 2 s, 0.508. Spin entered at 0 in frame 60 and has moved one step,
    // 0.017, and the weight is (1/60)/0.25 = 0.067. The value blends the two clip times: 0.933 *
    // 1.017 + 0.067 * 0.017 = 0.950.
    EXPECT_EQ("f61 Base Bob 0.508 -> Spin 0.017 w 0.067 Quad/x 0.950", m_Run->Describe(m_Frame));
    // Frame 74 is step 14 of the 15 in the fade, so Bob is still current; frame 75 completes it.
    Step(13);
    EXPECT_EQ("Bob", Current());
    Step();
    EXPECT_EQ("Spin", Current()) << "0.25 s after the trigger";
    EXPECT_EQ("none", Next());
    // Sixty steps of 1/60 s sum to just below 2 in float: the exit point is
    // crossed in frame 181, whose overshoot the transition starts with.
    Step(105);
    EXPECT_EQ("f180 Base Spin 2.000 Quad/x 1.000", m_Run->Describe(m_Frame));
    Step();
    // Spin's two loops have wrapped to 0.017 s, and Bob starts with the overshoot of 0.017 s,
    // which is 0.008 of its 2 s. Both clips give 0.017, so the blend does too.
    EXPECT_EQ("f181 Base Spin 2.017 -> Bob 0.008 w 0.067 Quad/x 0.017", m_Run->Describe(m_Frame));
    // Frame 195 brings the fade to fifteen steps, which a rounded sum leaves short of 1. It takes
    // frame 196 to end it, one frame more than the triggered fade needed.
    Step(14);
    EXPECT_EQ("Bob", Next()) << "the progress sums to just below 1";
    Step();
    EXPECT_EQ("Bob", Current());
    EXPECT_EQ("none", Next());
}

// The trigger before frame 150 starts a fade that ends in frame 165, so the checks split there:
// Bob has a window up to and including 165 and none after it.
TEST_F(ControllerTest, EventWindowsChainFrameByFrameAndEndWithTheTransition)
{
    Start(kBobAndSpin);
    AnimationClip* bob = m_Clips->clips[4];
    AnimationClip* spin = m_Clips->clips[5];
    // Both clips need an event, as a clip without one yields no window to look at.
    for (AnimationClip* clip : {bob, spin})
    {
        AnimationEvent event;
        event.functionName = "OnStep";
        clip->AddEvent(event);
    }
    std::vector<EventWindow> windows;
    // Returns an empty optional when the clip has no window this frame, so absence can be tested
    // as well as the times.
    const auto windowOf = [&](AnimationClip* clip) {
        for (const EventWindow& window : windows)
            if (window.clip == clip)
                return std::optional<EventWindow>(window);
        return std::optional<EventWindow>();
    };
    std::optional<EventWindow> lastBob;
    for (int frame = 1; frame <= 180; ++frame)
    {
        SCOPED_TRACE(frame);
        if (frame == 150)
            Trigger("Spin");
        Step();
        // Emptied each frame so that windowOf can't find a window left from an earlier one.
        windows.clear();
        Playable().CollectEvents(windows, 1.0f);
        const std::optional<EventWindow> b = windowOf(bob);
        const std::optional<EventWindow> s = windowOf(spin);
        if (frame == 1)
        {
            ASSERT_TRUE(b.has_value());
            EXPECT_LT(b->previousTime, 0.0f) << "entered: an event at the start fires";
            EXPECT_GT(b->previousTime, -0.00001f);
            EXPECT_NEAR(float(kStep), b->time, 1e-6f);
            EXPECT_EQ(1.0f, b->weight);
            EXPECT_EQ(bob->GetInstanceID(), b->clipInstanceID);
        }
        else if (frame < 166)
        {
            // A fatal check, which also covers the reads of b further down: frame 165 dereferences
            // it again without asking.
            ASSERT_TRUE(b.has_value());
            ASSERT_TRUE(lastBob.has_value());
            // Each window starts where the last ended; the one over the loop
            // boundary runs on past the clip's end.
            const float start = lastBob->time >= 2.0f ? lastBob->time - 2.0f : lastBob->time;
            // Frame 121 ends at 2.017, past the 2 s clip, so frame 122 has to start at 0.017. The
            // tolerance takes up the rounding of the summed steps.
            EXPECT_NEAR(start, b->previousTime, 1e-5f);
            EXPECT_GT(b->time, b->previousTime);
            if (frame == 121)
                EXPECT_GT(b->time, 2.0f);
        }
        if (frame == 150)
        {
            ASSERT_TRUE(s.has_value());
            EXPECT_LT(s->previousTime, 0.0f) << "the next state is entered: its event at 0 fires";
            EXPECT_GE(s->time, 0.0f);
        }
        // 165 frames are 2.75 s, which is 0.75 s into Bob's second loop.
        if (frame == 165)
            EXPECT_NEAR(0.75f, b->time, 1e-5f) << "the exited state's window ends with the 0.25 s transition";
        if (frame > 165)
            EXPECT_FALSE(b.has_value()) << "Bob no longer plays";
        lastBob = b;
    }
}

// The event walk passes over trees whose last bind found no events: an event
// added to a playing clip must still be found from the next frame on.
TEST_F(ControllerTest, AnEventAddedToAPlayingClipIsCollectedFromTheNextFrame)
{
    Start(kBobAndSpin);
    AnimationClip* bob = m_Clips->clips[4];
    std::vector<EventWindow> windows;
    // These frames play, and the collection below walks the tree, while the clip has no event yet;
    // the event added later has to undo that result.
    Step(10);
    Playable().CollectEvents(windows, 1.0f);
    EXPECT_TRUE(windows.empty());
    AnimationEvent event;
    event.functionName = "OnStep";
    bob->AddEvent(event);
    Step();
    Playable().CollectEvents(windows, 1.0f);
    ASSERT_EQ(1u, windows.size());
    EXPECT_EQ(bob, windows[0].clip);
    EXPECT_EQ(1.0f, windows[0].weight);
}

TEST_F(ControllerTest, ACompactedMemoryRunsOnAsBeforeAndARecordedOneIsPlayedBack)
{
    Start(kBobAndSpin);
    // A plain run records every frame, the trigger at frame 60.
    std::vector<std::string> plain;
    // Plays the frames in one fixed pattern, calling the hook before the trigger and the step, and
    // returns one line per frame so that two runs can be compared whole.
    const auto run = [&](int frames, const std::function<void(int)>& before) {
        std::vector<std::string> lines;
        for (int frame = 1; frame <= frames; ++frame)
        {
            before(frame);
            if (frame == 60)
                Trigger("Spin");
            Step();
            lines.push_back(m_Run->Describe(m_Frame));
        }
        return lines;
    };
    plain = run(90, [](int) {});

    // Compacted at frame 30, in the middle of nothing; and again (no-op) at 70, mid-transition.
    m_Run = std::make_unique<ControllerRun>(*m_Controller);
    // Each line starts with the frame number, so both runs must count from 1 for the comparison to
    // hold.
    m_Frame = 0;
    const ControllerMemory* graph = nullptr;
    const std::vector<std::string> compacted = run(90, [&](int frame) {
        if (frame == 30)
        {
            graph = Playable().GetMemory();
            Playable().CompactControllerMemory();
            // A new address shows that the first compaction moved the memory; the block then
            // measures just what the blob size function gives.
            EXPECT_NE(graph, Playable().GetMemory());
            EXPECT_EQ(uint64_t(SizeControllerMemoryBlob(*Playable().GetMemory())), Playable().GetMemoryBlockSize());
        }
        if (frame == 70)
        {
            // Frame 70 lies inside the fade from frame 60 to 75, so a wrong copy of transition
            // data would show in the lines that follow.
            graph = Playable().GetMemory();
            Playable().CompactControllerMemory();
            EXPECT_EQ(graph, Playable().GetMemory()) << "already one block";
        }
    });
    EXPECT_EQ(plain, compacted);

    // A memory recorded at frame 70 loads into the block in place, and playback
    // holds it: plain updates no longer advance the state machines.
    m_Run = std::make_unique<ControllerRun>(*m_Controller);
    m_Frame = 0;
    CountingAllocator recordings;
    dynamic_array<uint8_t> recorded;
    run(70, [](int) {});
    // Recorded after frame 70, with Bob current and Spin next. The later checks look for just this
    // pair.
    WriteControllerMemoryBlob(*Playable().GetMemory(), recorded);
    // The byte array is copied to float4 storage to give the blob the alignment it is read with.
    // The division rounds down, so the extra element holds the remaining bytes.
    std::vector<float4> aligned(recorded.size() / sizeof(float4) + 1);
    std::memcpy(aligned.data(), recorded.data(), recorded.size());
    const auto& source = *reinterpret_cast<const ControllerMemory*>(aligned.data());
    // Frame 90 is past the end of the fade, so the live state is Spin and the load has something
    // visible to turn back.
    Step(20);
    EXPECT_EQ("Spin", Current());
    Playable().LoadRecordedControllerMemory(source, recordings);
    EXPECT_EQ(1u, recordings.Allocations()) << "the graph memory is no block: a new one is made";
    EXPECT_EQ(uint64_t(recorded.size()), Playable().GetMemoryBlockSize());
    EXPECT_EQ(1, Playable().GetMemory()->m_InPlayback);
    EXPECT_EQ("Bob", Current());
    EXPECT_EQ("Spin", Next());
    const ControllerMemory* block = Playable().GetMemory();
    // Five live frames from frame 70 would complete the fade and make Spin current; that Bob stays
    // shows the recording is held.
    Step(5);
    EXPECT_EQ("Bob", Current()) << "played back, not advanced";
    EXPECT_EQ("Spin", Next());
    Playable().LoadRecordedControllerMemory(source, recordings);
    EXPECT_EQ(1u, recordings.Allocations()) << "the same size fits the block";
    EXPECT_EQ(block, Playable().GetMemory());
    // The run has to go before the local allocator does, because its block is returned there.
    // TearDown would be too late, as it runs after the test body's locals are gone.
    m_Run.reset();
    EXPECT_EQ(0u, recordings.LiveBlocks()) << "the block goes back to the allocator it came from";
}

TEST_F(ControllerTest, ATransitionToSelfWaitsForARunningTransition)
{
    // The fade to B lasts 1 s so that it is still running when Again is set a second time.
    Start("parameter trigger Go\nparameter trigger Again\n"
          "state A clip A\nstate B clip B\n"
          "transition A -> B duration 1 interrupt 1 when Go\n"
          "transition A -> A duration 0.5 when Again\n");
    Step();
    Trigger("Again");
    Step(3);
    EXPECT_EQ("A", Current());
    EXPECT_EQ("none", Next()) << "to itself while idle: ignored";
    EXPECT_TRUE(TriggerSet("Again")) << "a trigger no taken transition tested stays set";
    // Cleared so that the leftover trigger can't interrupt the fade to B as soon as it starts.
    Playable().ResetTrigger(HashControllerName("Again"));
    Trigger("Go");
    Step(3);
    EXPECT_EQ("B", Next());
    Trigger("Again");
    Step();
    EXPECT_EQ("A", Next()) << "taken while the transition to B runs";
    EXPECT_NE(0, Layer().m_InInterruptedTransition);
}

// Both layers wait for the same trigger. It must be used up only after every layer has had its
// turn, or the upper one would miss it.
TEST_F(ControllerTest, ATriggerStaysSetForEveryStateMachineOfTheFrame)
{
    Start("parameter trigger Go\n"
          "state A clip A\nstate B clip B\ntransition A -> B duration 0.5 when Go\n"
          "layer Upper\nstate C clip C\nstate D clip D\ntransition C -> D duration 0.5 when Go\n");
    Step();
    Trigger("Go");
    Step();
    EXPECT_EQ("B", Next(0));
    EXPECT_EQ("D", Next(1)) << "the second layer still saw the trigger";
    EXPECT_FALSE(TriggerSet("Go"));
}

// While A fades to B, the trigger X makes up to three transitions possible: A to C, B to D and any
// to D. The next state that results tells which list was looked at first.
TEST_F(ControllerTest, InterruptionSourcesPickTheListsInOrder)
{
    const struct
    {
        int source;
        bool anyState;
        const char* expected;
    } cases[] = {{0, true, "B"}, {3, true, "D"}, {3, false, "C"}, {4, false, "D"}, {2, false, "D"}};
    // Source 0 keeps B, so not even any-state interrupts. Source 3 gives C from A's own list, but
    // D once any-state is present, which therefore goes first. Source 4 looks at B's list before
    // A's, and source 2 takes D from B's list.
    for (const auto& c : cases)
    {
        TearDown();
        // The frame number appears in the failure message below, so it restarts with each case.
        m_Frame = 0;
        std::string text = "parameter trigger Go\nparameter trigger X\nparameter bool Never\n"
                           "state A clip A\nstate B clip B\nstate C clip C\nstate D clip D\n"
                           "transition A -> B duration 1 interrupt " +
                           std::to_string(c.source) +
                           " when Go\n"
                           "transition A -> C duration 1 when X\n"
                           "transition B -> D duration 1 when X\n"
                           "transition A -> A exit 0.5 duration 1 self when Never\n";
        if (c.anyState)
            text += "transition any -> D duration 1 when X\n";
        Start(text);
        Step();
        Trigger("Go");
        Step();
        // A passes its exit point at 0.5 while its transition runs; the failed test
        // must not push the transition's progress.
        for (int i = 0; i < 40; ++i)
        {
            // The 40 steps take A to about 0.7, past its exit at 0.5, and the 1 s fade to about
            // 0.67, so there is still a fade for X to interrupt. Each step must add 1/60 and no
            // exit overshoot.
            const float before = Layer().m_TransitionTime;
            Step();
            ASSERT_NEAR(float(kStep), Layer().m_TransitionTime - before, 1e-5f) << "frame " << m_Frame;
        }
        Trigger("X");
        Step();
        EXPECT_EQ(c.expected, Next()) << "interruption source " << c.source << (c.anyState ? " with any-state" : "");
    }
}

TEST_F(ControllerTest, CrossFadesAndJumpsByGotoState)
{
    Start("state A clip A\nstate B clip B\nlayer Upper\nstate C clip C\n");
    Step(10);
    EXPECT_TRUE(Playable().GotoState(0, HashControllerName("B"), 0.0f, 0.0f, 0.0f));
    // The request is carried out by the next frame, not by the call, so each one is followed by a
    // step before the state is read.
    Step();
    EXPECT_EQ("B", Current()) << "a 0 s cross-fade ends in its frame";
    EXPECT_EQ("none", Next());
    const float time = Layer().m_CurrentStatePreviousTime;
    EXPECT_TRUE(Playable().GotoState(-1, HashControllerName("B"), -std::numeric_limits<float>::infinity(), 0.2f, 0));
    Step();
    EXPECT_EQ("none", Next()) << "to the current state at -infinity: nothing";
    // The ignored request must not hold up the current state either: its time still moves on.
    EXPECT_GT(Layer().m_CurrentStatePreviousTime, time);
    EXPECT_TRUE(Playable().GotoState(-1, HashControllerName("A"), 0.5f, 0.25f, 0.0f));
    Step();
    EXPECT_EQ("A", Next());
    EXPECT_FLOAT_EQ(0.5f, Layer().m_NextStatePreviousTime) << "the destination starts at the requested time";

    // Layer -1 with id 0 is layer 0; the request then names no state and waits.
    EXPECT_TRUE(Playable().GotoState(-1, 0, 0.0f, 0.0f, 0.0f));
    // Read before any step, while the request is still pending, to see which layer it was stored
    // on.
    EXPECT_NE(0, Layer(0).m_ActiveGotoState);
    EXPECT_EQ(0, Layer(1).m_ActiveGotoState);

    // Capture begins after the accepted requests, so the messages found come from the rejected
    // ones.
    LogCapture log;
    EXPECT_FALSE(Playable().GotoState(-1, HashControllerName("Nowhere"), 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Playable().GotoState(7, HashControllerName("A"), 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Animator.GotoState: State could not be found"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '-1'"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '7'"));

    // A layer whose state machine index is out of range, and a synchronized one.
    auto& upper = const_cast<LayerConstant&>(*Playable().GetConstant()->m_LayerArray[1]);
    const LayerConstant kept = upper;
    upper.stateMachineIndex = 99;
    EXPECT_FALSE(Playable().GotoState(1, HashControllerName("C"), 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Animator.GotoState: Cannot find statemachine"));
    // The first change is taken back before the second, so the call fails for the synchronized
    // layer and not for the bad index again.
    upper.stateMachineIndex = kept.stateMachineIndex;
    upper.motionSetIndex = 1;
    EXPECT_FALSE(Playable().GotoState(1, HashControllerName("C"), 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Calling Animator.GotoState on Synchronize layer"));
    upper = kept;
}

TEST_F(ControllerTest, AStateOfSpeedZeroLastsForeverAndItsTimeStandsStill)
{
    Start("state A clip A speed 0\nstate B clip B\n");
    Step(10);
    // Time is kept as a fraction of the duration, and a step divided by an infinite duration adds
    // 0.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Layer().m_CurrentStateDuration);
    EXPECT_EQ(0.0f, Layer().m_CurrentStatePreviousTime);
    // A state that moves has its clip's length over its speed.
    EXPECT_TRUE(Playable().GotoState(0, HashControllerName("B"), 0.0f, 0.0f, 0.0f));
    Step(2);
    EXPECT_EQ("B", Current());
    EXPECT_FLOAT_EQ(1.0f, Layer().m_CurrentStateDuration);
    EXPECT_GT(Layer().m_CurrentStatePreviousTime, 0.0f);
}

// The description stores 0 for the base layer, yet its mixer input must read 1; only the upper
// layer's stored 0.5 is passed on.
TEST_F(ControllerTest, TheBaseLayerBlendsInWholeWhateverItsStoredWeight)
{
    Start("layer Base weight 0\nstate A clip A\nlayer Upper weight 0.5\nstate C clip C\n");
    Step(2);
    const AnimationLayerMixerPlayable* mixer = Playable().GetLayerMixer();
    ASSERT_NE(nullptr, mixer);
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_FLOAT_EQ(0.5f, mixer->GetInputWeight(1)) << "an upper layer takes its weight";
}

// Each text must leave the run invalid, log its own error with the line counted from 1, and still
// allow parameter calls and a step.
TEST_F(ControllerTest, BadDescriptionsBuildNothing)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"state A clip A\nstate B clip Nope\n", "line 2: no clip 'Nope'"},
        {"state A clip A\ntransition A -> Z when Go\n", "line 2: no state 'Z'"},
        {"parameter float Speed\nstate A clip A\ntransition A -> A when Go\n", "line 3: no parameter 'Go'"},
        {"state A blend1d Speed A@0 B@1\n", "line 1: no parameter 'Speed'"},
        {"state A clip A\nstate A clip B\n", "line 2: state 'A' is declared twice"},
        {"state A clip A\ntransition A -> A exit\n", "line 2: bad transition option 'exit'"},
        {"parameter vector P\n", "line 1: unknown parameter type 'vector'"},
        {"parameter int Count 2666666666666666666666\nstate A clip A\n",
         "line 1: the default of int 'Count' is not a whole number an int holds"},
        {"parameter int Count 1.5\nstate A clip A\n", "line 1: the default of int 'Count' is not a whole number"},
        {"# nothing\n", "the controller has no state"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        // Set up before Start, because the description is parsed and its errors are logged in
        // there.
        LogCapture log;
        Start(c.text);
        EXPECT_FALSE(m_Run->IsValid()) << c.text;
        EXPECT_TRUE(log.Contains(c.error)) << c.text;
        EXPECT_TRUE(log.Contains("The Animator Controller (Test Controller) you have used is not valid. Animations "
                                 "will not play"));
        // Calls SetTrigger directly, since the Trigger helper expects success.
        EXPECT_EQ(uint32_t(kControllerNotValid), Playable().SetTrigger(HashControllerName("Go")));
        Step();
    }
}

TEST_F(ControllerTest, BlendTreeStatesMixTheirClipsByParameter)
{
    Start("parameter float Speed 0.25\nstate Move blend1d Speed A@0 Bob@1\n");
    Step(30);
    // Half a second in: A (1 s) and Bob (2 s) blend to a 1.25 s state.
    const float n = Layer().m_CurrentStatePreviousTime;
    // Speed 0.25 between the children at 0 and 1 gives weights 0.75 and 0.25, so the duration is
    // 0.75 * 1 + 0.25 * 2 = 1.25 s and half a second is 0.4 of it.
    EXPECT_NEAR(30.0f / 60.0f / 1.25f, n, 1e-4f);
    // Both clips run at the same fraction of their own length: A at 0.4 s, Bob at 0.8 s, blended
    // to 0.3 + 0.2 = 0.5.
    EXPECT_NEAR(0.75f * (n * 1.0f) + 0.25f * (n * 2.0f), m_Run->Value(0), 1e-3f);
}

// The masks every frame leaves on the clip playables of both sides: the weighted
// ones of the playing side are updated, every other one is unset, through
// transitions there and back (which move the state mixers between the sides).
TEST_F(ControllerTest, EachFrameLeavesTheUnweightedClipsUnmasked)
{
    Start(kBobAndSpin);
    AnimationMixerPlayable* top = AnimationPlayableAs<AnimationMixerPlayable>(
        FindAnimationInput(*Playable().GetLayerMixer(), 0));
    ASSERT_NE(top, nullptr);
    // Writes one entry per clip on a side, with a "w" after the mask if the clip has weight. A
    // side without a mixer gives an empty text, which fails the comparison.
    const auto masksOf = [&](int32_t side)
    {
        std::string masks;
        auto* mixer = AnimationPlayableAs<AnimationMixerPlayable>(FindAnimationInput(*top, side));
        for (int32_t j = 0; mixer != nullptr && j + 1 < mixer->GetInputCount(); ++j)
        {
            auto* clip = AnimationPlayableAs<AnimationClipPlayable>(FindAnimationInput(*mixer, j));
            const bool weighted = mixer->GetInputWeight(j) > 0.0f;
            masks += std::to_string(clip->GetMessageMask()) + (weighted ? "w " : " ");
        }
        return masks;
    };
    Step(2);
    // Long enough for the way there and back: the fade to Spin, its two loops and the fade back
    // are over after about 170 frames.
    for (int32_t frame = 0; frame < 400; ++frame)
    {
        if (frame == 30)
            Trigger("Spin");
        Step();
        // Frames in a transition, or with cleaning still to do after one, are passed over; the
        // fixed masks hold only for settled frames.
        if (Next() != "none" || Layer().m_CleanAfterTransition != 0)
            continue;
        // Side 0 holds the playing state whether that is Bob or Spin, so the same text is expected
        // before, between and after the fades.
        ASSERT_EQ(masksOf(0), "28w ") << "frame " << m_Frame;
        ASSERT_EQ(masksOf(1), "128 ") << "frame " << m_Frame;
    }
    EXPECT_EQ("Bob", Current()) << "there and back";
}

TEST_F(ControllerTest, ASteadyFrameAllocatesNothing)
{
    Start("parameter float Speed 0.5\nparameter trigger Go\n"
          "state Idle clip A\nstate Move blend1d Speed A@0 Bob@1\n"
          "transition Idle -> Move duration 0.25 when Go\ntransition Move -> Idle exit 0.9 duration 0.25\n");
    // The frames before the count start both transitions. Move lasts 1.5 s at Speed 0.5 and leaves
    // at 0.9 of that, about 81 frames after it is entered.
    Step(5);
    Trigger("Go");
    Step(90);
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    // These frames cover the end of the fade back to Idle as well as plain playing. Nothing but
    // steps may stand between the two counts.
    Step(60);
    EXPECT_EQ(before, MemoryManager::GetThreadAllocationCount());
}
