/*
 * Checks how motion states are blended, how root motion is taken from generic clips and how
 * humanoid clips are evaluated. The tests compile small, mostly straight curves into a clip, step
 * it between two normalized times and compare the resulting state with numbers worked out by hand.
 * Blends follow a fixed order: clear the sum, add the weighted inputs, then complete with the
 * total weight. The helpers ExtractGeneric and EvaluateHuman make a new evaluation for each call,
 * so steps share no cached samples.
 */
#include "Runtime/Animation/vuzezuz/motion/HumanClip.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vuzezuz;

namespace
{
// Blends the root motion without the humanoid parts; the humanoid scope in the feet test sets the
// two flags the other way round.
const MotionBlendScope kGeneric{true, false, HumanPoseMask()};



// Times are in clip lengths: 1 is the clip's end and 1.05 lies in the second cycle. The remaining
// input members keep their defaults.
ClipInput Step(float previous, float current, float speed = 1.0f)
{
    ClipInput input;
    input.previousNormalized = previous;
    input.currentNormalized = current;
    input.speed = speed;
    return input;
}

// A looping 2 s clip whose motion moves along x at 1 unit per second.
void CompileWalk(CompiledClipFixture& clip, bool cyclic = true)
{
    // A key is a time, a value and optionally its slopes. Slopes of 1 between (0, 0) and (2, 2)
    // make a straight line, so position equals time.
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 1, 1}, {2.0f, 2.0f, 1, 1}}));
    clip.names.push_back("MotionT.x");
    ClipCompileSettings settings;
    // Has to match the last key, so that a normalized step of 0.1 means 0.2 s and 0.2 units.
    settings.stopTime = 2.0f;
    settings.cyclic = cyclic;
    clip.Compile(settings);
}

// Starts from a default state, so a test that needs values already in the state calls
// ExtractGenericRootMotion itself.
MotionState ExtractGeneric(CompiledClipFixture& clip, const ClipInput& input)
{
    ClipEvaluation evaluation(clip);
    MotionState state;
    ExtractGenericRootMotion(*clip.constant, input, state, *evaluation.cache);
    return state;
}
} // namespace

TEST(MotionStateTest, OppositeSignsOfOneRotationSumToIt)
{
    MotionState first, second, sum;
    first.currentX.q = AxisAngle(0, 1, 0, 0.8f);
    // A quaternion and its negative are the same rotation. Added as they stand, 0.5 q and -0.5 q
    // would cancel to zero, so the blend has to bring the second onto the sign of the first.
    second.currentX.q = -first.currentX.q;
    ClearMotionStateForBlend(sum);
    AddWeightedMotionState(sum, first, kGeneric, 0.5f);
    AddWeightedMotionState(sum, second, kGeneric, 0.5f);
    CompleteMotionStateBlend(sum, kGeneric, 1.0f);
    ExpectNear4(first.currentX.q, sum.currentX.q, 1e-6f);
}

TEST(MotionStateTest, ALightBlendIsCompletedByTheIdentity)
{
    MotionState input, sum;
    input.currentX.q = AxisAngle(1, 0, 0, 1.2f);
    input.gravityWeight = 0.8f;
    input.velocity = float4{4, 0, 0, 0};
    ClearMotionStateForBlend(sum);
    AddWeightedMotionState(sum, input, kGeneric, 0.25f);
    CompleteMotionStateBlend(sum, kGeneric, 0.25f);
    // A total weight of 0.25 leaves 0.75 for the identity, and the sum is normalized afterwards.
    ExpectNear4(QuatNormalize(input.currentX.q * 0.25f + float4{0, 0, 0, 0.75f}), sum.currentX.q, 1e-6f);
    ExpectNear4({0, 0, 0, 1}, sum.stopX.q, 0.0f);
    // The sum holds 0.8 x 0.25 = 0.2, and 0.2 / 0.25 gives back 0.8. The velocity is not divided:
    // 4 x 0.25 stays 1.
    EXPECT_FLOAT_EQ(0.8f, sum.gravityWeight) << "divided by the total weight";
    EXPECT_FLOAT_EQ(1.0f, sum.velocity.x) << "velocities stay weighted sums";
}

TEST(MotionStateTest, LerpCopiesAtFullOrUndefinedWeight)
{
    MotionState source;
    source.currentX = Xform{{1, 2, 3, 0}, AxisAngle(0, 0, 1, 0.3f), {2, 2, 2, 1}};
    source.velocity = float4{5, 0, 0, 0};
    // NaN fails every comparison, yet it must end up with the copy like the weights of 1 and
    // above, or it would spread into the whole state.
    for (float weight : {1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        MotionState destination;
        LerpMotionState(destination, source, kGeneric, weight);
        // Compared bit by bit: interpolating at weight 1 could round, a copy cannot.
        EXPECT_EQ(0, std::memcmp(&source.currentX, &destination.currentX, sizeof(Xform))) << weight;
        EXPECT_EQ(5.0f, destination.velocity.x) << weight;
    }
    MotionState destination;
    LerpMotionState(destination, source, kGeneric, 0.5f);
    // Half way from the default scale 1 to 2, and from velocity 0 to 5.
    EXPECT_FLOAT_EQ(1.5f, destination.currentX.s.x);
    EXPECT_FLOAT_EQ(2.5f, destination.velocity.x);
}

TEST(MotionStateTest, HumanoidBlendsKeepTheFastestFeetAndAnEmptyBlendIsTheIdentity)
{
    HumanPoseMask mask;
    // Only the root and the left foot are in the mask; the right foot's bit stays clear.
    mask.Set(kMaskBitRoot, true);
    mask.Set(kMaskBitFirstGoal + kGoalLeftFoot, true);
    const MotionBlendScope humanoid{false, true, mask};
    MotionState slow, fast, sum;
    // Each input is the faster one in one measure: the heavy input in the left foot's speed, the
    // light one in the right foot's turning. A weighted mean would give 2.8 and 0.65 instead of 3
    // and 2.
    slow.leftFootSpeed = 3.0f;
    slow.rightFootAngularSpeed = 0.5f;
    slow.pivotFactor = 1.0f;
    fast.leftFootSpeed = 1.0f;
    fast.rightFootAngularSpeed = 2.0f;
    fast.leftFootX.t = float4{4, 0, 0, 0};
    fast.rightFootX.t = float4{8, 0, 0, 0}; // its bit is clear: not blended
    ClearMotionStateForBlend(sum);
    AddWeightedMotionState(sum, slow, humanoid, 0.9f);
    AddWeightedMotionState(sum, fast, humanoid, 0.1f);
    CompleteMotionStateBlend(sum, humanoid, 1.0f);
    EXPECT_FLOAT_EQ(3.0f, sum.leftFootSpeed) << "the largest, whatever the weights";
    EXPECT_FLOAT_EQ(2.0f, sum.rightFootAngularSpeed);
    // Weighted sums again: 0.9 x 1 for the pivot and 0.1 x 4 for the left foot. The right foot
    // would read 0.8 if its mask bit were ignored.
    EXPECT_FLOAT_EQ(0.9f, sum.pivotFactor);
    EXPECT_FLOAT_EQ(0.4f, sum.leftFootX.t.x);
    EXPECT_FLOAT_EQ(0.0f, sum.rightFootX.t.x);

    MotionState empty;
    ClearMotionStateForBlend(empty);
    // Set after the clearing, so that the value can only survive if the completion leaves it alone
    // at total weight 0.
    empty.gravityWeight = 0.4f;
    CompleteMotionStateBlend(empty, kGeneric, 0.0f);
    ExpectNear4({0, 0, 0, 1}, empty.currentX.q, 0.0f);
    ExpectNear4({0, 0, 0, 1}, empty.startX.q, 0.0f);
    EXPECT_EQ(0.4f, empty.gravityWeight) << "no weight: nothing to divide by";
}

TEST(MotionStateTest, DeltasAndVelocitiesConvertBothWays)
{
    const float half = std::sqrt(0.5f);
    const struct
    {
        float4 angularVelocity;
        float deltaTime;
        float4 rotation;
    } cases[] = {
        {{0, kPi, 0, 0}, 0.5f, {0, half, 0, half}},   // a quarter turn about y
        {{2 * kPi, 0, 0, 0}, 0.5f, {1, 0, 0, 0}},     // a half turn about x
        {{0, 0, 0, 0}, 0.5f, {0, 0, 0, 1}},           // no turn
        {{0, kPi, 0, 0}, 0.0f, {0, 0, 0, 1}},         // no time
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angularVelocity.x << " " << c.angularVelocity.y << " in " << c.deltaTime);
        MotionState state;
        state.angularVelocity = c.angularVelocity;
        state.deltaTime = c.deltaTime;
        // The polynomial sine is good to a few parts in ten thousand.
        ExpectNear4(c.rotation, GetMotionDeltaRotation(state), 1e-3f);
        // The way back overwrites the velocity from the expected rotation, so an error in the
        // first conversion does not carry over.
        SetMotionAngularVelocityFromDelta(state, c.rotation);
        // Without time there is no speed to derive: the result is zero and not a division by zero.
        ExpectNear4(c.deltaTime == 0.0f ? float4{} : c.angularVelocity, state.angularVelocity, 2e-3f);
    }

    MotionState state;
    state.deltaTime = 0.5f;
    SetMotionVelocityFromDelta(state, {1, 2, 0, 0});
    // A move of (1, 2, 0) in 0.5 s is a velocity of (2, 4, 0), and the way back returns the move.
    ExpectNear4({2, 4, 0, 0}, state.velocity, 0.0f);
    ExpectNear4({1, 2, 0, 0}, GetMotionDeltaTransform(state).t, 0.0f);
    // The velocity still holds (2, 4, 0) here, so the zero below shows that it is overwritten and
    // not merely left unset.
    state.deltaTime = 0.0f;
    SetMotionVelocityFromDelta(state, {1, 2, 0, 0});
    ExpectNear4({0, 0, 0, 0}, state.velocity, 0.0f);
}

TEST(RootMotionTest, CrossingTheLoopEndContinuesFromTheCycleEnd)
{
    CompiledClipFixture clip;
    CompileWalk(clip);
    // 1.9 s to 2.1 s of a 2 s clip: 0.1 to the end, then 0.1 into the next cycle.
    const MotionState state = ExtractGeneric(clip, Step(0.95f, 1.05f));
    // A tenth of the 2 s clip.
    EXPECT_NEAR(0.2f, state.deltaTime, 1e-6f);
    EXPECT_NEAR(0.2f, GetMotionDeltaPosition(state).x, 1e-5f) << "no jump back to the start";
    // Normalized 1.05 wraps to 0.05, which is 0.1 s into the clip. The plain difference to the
    // previous 1.9 would be -1.8.
    EXPECT_NEAR(0.1f, state.currentX.t.x, 1e-5f);
    EXPECT_EQ(2.0f, state.stopX.t.x);
}

TEST(RootMotionTest, SeveralLoopEndsInOneStepAddOneCycleEachAfterTheFirst)
{
    CompiledClipFixture clip;
    CompileWalk(clip);
    // Normalized 0.25 to 2.75: two and a half cycles of 2 units.
    const MotionState state = ExtractGeneric(clip, Step(0.25f, 2.75f));
    // 1.5 units to the first loop end, one whole cycle of 2, then 1.5 units up to normalized 0.75.
    EXPECT_NEAR(5.0f, GetMotionDeltaPosition(state).x, 1e-4f);
    // Five loop ends are passed: 1 unit to the first, four whole cycles of 2, and 1 unit after the
    // last.
    const MotionState farther = ExtractGeneric(clip, Step(0.5f, 5.5f));
    EXPECT_NEAR(10.0f, GetMotionDeltaPosition(farther).x, 1e-4f);
    const Xform cycle{{2, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    EXPECT_FLOAT_EQ(14.0f, RepeatCycle(cycle, 7).t.x);
    // Repeating a cycle zero times moves nothing.
    EXPECT_FLOAT_EQ(0.0f, RepeatCycle(cycle, 0).t.x);
}

TEST(RootMotionTest, ALoopEndPassedBackwardsExchangesTheEndsOnlyWhenTheSpeedDoesNotExplainIt)
{
    CompiledClipFixture clip;
    CompileWalk(clip);
    const struct
    {
        const char* what;
        ClipInput input;
        float deltaPosition;
    } cases[] = {
        // Negative speed reads the clip from its end: 1.9 s to 0.1 s of the next
        // cycle, forward through the loop end.
        {"played backwards", Step(1.05f, 0.95f, -1.0f), 0.2f},
        // The time was set back across the loop end: 0.1 s back to 1.9 s of the
        // cycle before, backwards through it.
        {"set back", Step(1.05f, 0.95f, 1.0f), -0.2f},
    };
    for (const auto& c : cases)
    {
        const MotionState state = ExtractGeneric(clip, c.input);
        // The times go back by 0.1 of 2 s in both rows, so the time difference is the same and
        // does not take the sign of the speed.
        EXPECT_NEAR(-0.2f, state.deltaTime, 1e-5f) << c.what;
        // The rows differ in speed alone, so it must be the speed that decides the direction of
        // the move.
        EXPECT_NEAR(c.deltaPosition, GetMotionDeltaPosition(state).x, 1e-4f) << c.what;
    }
}

TEST(RootMotionTest, AClipWithoutMotionOrRootCurvesLeavesTheStateAlone)
{
    CompiledClipFixture clip;
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 1, 1}, {1.0f, 1.0f, 1, 1}}));
    // A foot curve only: nothing in the clip drives the root or the motion.
    clip.names.push_back("LeftFootT.x");
    clip.Compile(ClipCompileSettings());
    ClipEvaluation evaluation(clip);
    MotionState state;
    // Each checked member gets a value that is not its default, which tells members left untouched
    // from members that are reset.
    state.deltaTime = 0.7f;
    state.startX.t = float4{3, 0, 0, 0};
    state.stopX.t = float4{4, 0, 0, 0};
    state.currentX.t = float4{5, 0, 0, 0};
    state.velocity = float4{1, 1, 1, 0};
    state.angularVelocity = float4{1, 1, 1, 0};
    ExtractGenericRootMotion(*clip.constant, Step(0.2f, 0.6f), state, *evaluation.cache);
    // The time and the start and stop transforms keep their values, while the current transform
    // goes back to the identity and both velocities to zero.
    EXPECT_EQ(0.7f, state.deltaTime);
    EXPECT_EQ(3.0f, state.startX.t.x);
    EXPECT_EQ(4.0f, state.stopX.t.x);
    ExpectNear4({0, 0, 0, 0}, state.currentX.t, 0.0f);
    ExpectNear4({0, 0, 0, 1}, state.currentX.q, 0.0f);
    ExpectNear4({0, 0, 0, 0}, state.velocity, 0.0f);
    ExpectNear4({0, 0, 0, 0}, state.angularVelocity, 0.0f);
}

TEST(RootMotionTest, AnOrientationOffsetTurnsTheRotationsAndNotTheTranslations)
{
    CompiledClipFixture clip;
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 1, 1}, {1.0f, 1.0f, 1, 1}}));
    clip.names.push_back("RootT.x");
    ClipCompileSettings settings;
    // A quarter turn about y is the quaternion (0, 0.707, 0, 0.707) expected below.
    settings.orientationOffsetY = 90.0f;
    clip.Compile(settings);
    const MotionState state = ExtractGeneric(clip, Step(0.25f, 0.5f));
    const float half = std::sqrt(0.5f);
    // Half way through the clip the root is still at 0.5 along x; turned with the offset it would
    // lie on another axis.
    ExpectNear4({0.5f, 0, 0, 0}, state.currentX.t, 1e-5f);
    ExpectNear4({1, 0, 0, 0}, state.stopX.t, 1e-5f);
    for (const Xform* x : {&state.currentX, &state.startX, &state.stopX})
        ExpectNear4({0, half, 0, half}, x->q, 1e-3f);
    // The step of +0.25 along x, seen from the previous transform turned a quarter
    // about y, is +0.25 along z, over 0.25 s.
    ExpectNear4({0, 0, 1, 0}, state.velocity, 2e-3f);
    // The offset is the same at both times, so it adds no turning.
    ExpectNear4({0, 0, 0, 0}, state.angularVelocity, 1e-4f);
}

TEST(RootMotionTest, NoSpeedOrNoChangeGivesNoVelocity)
{
    CompiledClipFixture clip;
    CompileWalk(clip, false);
    struct Case
    {
        const char* what;
        ClipInput input;
    };
    // In the first case the time moves but the speed is 0, in the second the time itself stands
    // still. Either way the elapsed time is 0 and must not become a divisor.
    for (const Case& c : {Case{"speed 0", Step(0.2f, 0.4f, 0.0f)}, Case{"same time twice", Step(0.4f, 0.4f)}})
    {
        const MotionState state = ExtractGeneric(clip, c.input);
        // An exact comparison also rules out NaN, which equals nothing.
        EXPECT_EQ(0.0f, Length3(state.velocity)) << c.what;
        EXPECT_EQ(0.0f, Length3(state.angularVelocity)) << c.what;
    }
    // The speed of 0 alone makes the elapsed time 0, although the normalized time advances by 0.2.
    EXPECT_EQ(0.0f, ExtractGeneric(clip, Step(0.2f, 0.4f, 0.0f)).deltaTime);
}

TEST(RootMotionTest, BakedRootCurvesLeaveTheirAxesInThePose)
{
    CompiledClipFixture clip;
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 1, 1}, {1.0f, 1.0f, 1, 1}}));
    clip.names.push_back("RootT.x");
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 2, 2}, {1.0f, 2.0f, 2, 2}}));
    clip.names.push_back("RootT.y");
    // The rotation curves are not of unit length: at the end they give y 0.5 and w 1. Only their
    // ratio matters for the turn.
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f}, {1.0f, 0.5f}}));
    clip.names.push_back("RootQ.y");
    clip.curves.push_back(MakeCurve({{0.0f, 1.0f}}));
    clip.names.push_back("RootQ.w");
    ClipCompileSettings settings;
    settings.bakeRotation = true;
    settings.bakePositionY = true;
    clip.Compile(settings);
    const MotionState state = ExtractGeneric(clip, Step(0.25f, 0.5f));
    // Baked parts stay in the pose, so the motion has exactly no turning and no rise, while x is
    // not baked and still moves 1 unit per second.
    EXPECT_EQ(0.0f, Length3(state.angularVelocity));
    EXPECT_EQ(0.0f, state.velocity.y);
    EXPECT_NEAR(1.0f, state.velocity.x, 1e-4f);

    // The counter-check: the same curves without baking do turn the root, so the zero above comes
    // from the settings and not from the curves.
    CompiledClipFixture turning;
    turning.curves = clip.curves;
    turning.names = clip.names;
    turning.Compile(ClipCompileSettings());
    EXPECT_GT(std::fabs(ExtractGeneric(turning, Step(0.25f, 0.5f)).angularVelocity.y), 0.1f);
}

namespace
{
// A humanoid clip over 1 s: the body moves forward and turns, the feet step.
void CompileStep(CompiledClipFixture& clip, const ClipCompileSettings& settings, bool withMotionCurves = false)
{
    // The order counts: the height test reads the curves back by index, with 1 for the body's
    // height, 5 for the left foot's and 8 for the right foot's.
    const struct
    {
        const char* name;
        std::vector<std::vector<float>> keys;
    } curves[] = {
        {"RootT.x", {{0.0f, 0.0f, 1, 1}, {1.0f, 1.0f, 1, 1}}},
        {"RootT.y", {{0.0f, 1.0f, 0, 0}, {0.5f, 0.9f}, {1.0f, 1.0f}}},
        {"RootQ.y", {{0.0f, 0.0f}, {1.0f, 0.2f}}},
        {"RootQ.w", {{0.0f, 1.0f}}},
        {"LeftFootT.x", {{0.0f, -0.2f}}},
        {"LeftFootT.y", {{0.0f, -0.95f}, {0.5f, -0.6f}, {1.0f, -0.95f}}},
        {"LeftFootT.z", {{0.0f, 0.1f}, {1.0f, -0.1f}}},
        {"RightFootT.x", {{0.0f, 0.2f}}},
        {"RightFootT.y", {{0.0f, -0.7f}, {0.5f, -1.0f}, {1.0f, -0.7f}}},
        {"RightFootQ.x", {{0.0f, 0.1f}, {1.0f, 0.0f}}},
        {"RightFootQ.w", {{0.0f, 1.0f}}},
    };
    for (const auto& curve : curves)
    {
        clip.curves.push_back(MakeCurve(curve.keys));
        clip.names.push_back(curve.name);
    }
    // Appended last, which keeps those indices valid.
    if (withMotionCurves)
    {
        clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 2, 2}, {1.0f, 2.0f, 2, 2}}));
        clip.names.push_back("MotionT.z");
    }
    clip.Compile(settings);
}

// A short form for the two settings most tests vary. Two bools select it; a settings object, with
// or without a bool after it, selects the overload above.
void CompileStep(CompiledClipFixture& clip, bool mirror, bool heightFromFeet)
{
    ClipCompileSettings settings;
    settings.mirror = mirror;
    settings.heightFromFeet = heightFromFeet;
    CompileStep(clip, settings);
}

// One evaluation the way the clip playable makes it, into a state as given.
MotionState EvaluateHuman(CompiledClipFixture& clip, const ClipInput& input, HumanPose& pose, float* lastTime = nullptr,
                          MotionState state = MotionState())
{
    ClipEvaluation evaluation(clip);
    // The order matters: the previous motion is captured into the state first, then the curves are
    // sampled at the current time, and the human evaluation turns both into speeds. All three use
    // the same cache.
    CapturePreviousHumanMotion(*clip.constant, input, state, *evaluation.cache);
    const ClipTimes times = ComputeClipTimes(*clip.constant, input);
    EvaluateClip(clip.Data(), times.currentTime, *evaluation.cache, *evaluation.buffer);
    EvaluateHumanClip(*clip.constant, input, evaluation.buffer->values, state, pose, *evaluation.cache);
    // Read at the very end, so it shows whether the human evaluation sampled the clip at yet
    // another time.
    if (lastTime != nullptr)
        *lastTime = evaluation.cache->lastTime;
    return state;
}
} // namespace

TEST(HumanClipTest, MotionFollowsTheBodyTurnedOnlyAboutTheVertical)
{
    CompiledClipFixture clip;
    CompileStep(clip, false, false);
    HumanPose pose;
    const MotionState state = EvaluateHuman(clip, Step(0.2f, 0.4f), pose);
    EXPECT_NEAR(0.2f, state.deltaTime, 1e-6f);
    // The body advances 1 unit per second, but the velocity is seen from a body that has begun to
    // turn, hence the wide tolerance.
    EXPECT_NEAR(1.0f, state.velocity.x, 0.05f);
    // Only the turn about y may enter the motion; tilts have to be exactly absent.
    EXPECT_EQ(0.0f, state.currentX.q.x);
    EXPECT_EQ(0.0f, state.currentX.q.z);
    EXPECT_EQ(1.0f, state.pivotFactor);
    EXPECT_GT(state.leftFootSpeed, 0.0f);
}

TEST(HumanClipTest, TheClipEndAsTargetSamplesNothing)
{
    CompiledClipFixture clip;
    CompileStep(clip, false, false);
    // The target time is left at its default, which is the clip's end.
    ClipInput input = Step(0.2f, 0.4f);
    HumanPose pose;
    float lastTime = 0.0f;
    const MotionState atEnd = EvaluateHuman(clip, input, pose, &lastTime);
    EXPECT_FLOAT_EQ(0.4f, lastTime) << "the last read is still the current time";
    // At normalized 0.4 the body is at x 0.4 and the clip ends at 1, which leaves 0.6. The slight
    // turn accounts for the tolerance.
    EXPECT_NEAR(0.6f, atEnd.targetX.t.x, 0.05f) << "the stop root seen from the current motion";

    input.targetNormalized = 0.7f;
    EvaluateHuman(clip, input, pose, &lastTime);
    EXPECT_FLOAT_EQ(0.7f, lastTime) << "a target inside the clip is sampled";
}

TEST(HumanClipTest, OneMirrorFlipsTheMotionAndSwapsTheFeetTwoChangeNothing)
{
    CompiledClipFixture plainClip, mirroredClip;
    CompileStep(plainClip, false, false);
    CompileStep(mirroredClip, true, false);
    ClipInput input = Step(0.3f, 0.6f);
    HumanPose pose;
    const MotionState plain = EvaluateHuman(plainClip, input, pose);
    const MotionState byClip = EvaluateHuman(mirroredClip, input, pose);
    // The same input now mirrors as well, so the plain clip is mirrored once and the mirrored clip
    // twice.
    input.mirror = 1;
    const MotionState byInput = EvaluateHuman(plainClip, input, pose);
    const MotionState both = EvaluateHuman(mirroredClip, input, pose);
    for (const MotionState* once : {&byClip, &byInput})
    {
        // Mirroring flips x, keeps z and reverses turns about y. The left foot then shows the
        // flipped right foot, and its speed goes to the other side.
        EXPECT_FLOAT_EQ(-plain.velocity.x, once->velocity.x);
        EXPECT_FLOAT_EQ(plain.velocity.z, once->velocity.z);
        EXPECT_FLOAT_EQ(-plain.angularVelocity.y, once->angularVelocity.y);
        EXPECT_FLOAT_EQ(-plain.rightFootX.t.x, once->leftFootX.t.x);
        EXPECT_FLOAT_EQ(plain.rightFootX.t.y, once->leftFootX.t.y);
        EXPECT_NEAR(plain.leftFootSpeed, once->rightFootSpeed, 1e-5f);
    }
    // Two mirrors: nothing mirrored.
    EXPECT_EQ(0, std::memcmp(&plain.velocity, &both.velocity, sizeof(float4)));
    EXPECT_EQ(0, std::memcmp(&plain.angularVelocity, &both.angularVelocity, sizeof(float4)));
    // Compares eight transforms in one block, starting at previousMotionX, so it depends on them
    // lying next to each other in the state.
    EXPECT_EQ(0, std::memcmp(&plain.previousMotionX, &both.previousMotionX, sizeof(Xform) * 8));
    EXPECT_EQ(plain.leftFootSpeed, both.leftFootSpeed);
}

TEST(HumanClipTest, HeightFromTheFeetNeverRisesAboveTheLowerFoot)
{
    CompiledClipFixture clip;
    CompileStep(clip, false, true);
    // The steps start at 0 and end at 0.05, 0.15 and so on, thus on both sides of the middle,
    // where the lower foot changes.
    for (float t = 0.05f; t < 1.0f; t += 0.1f)
    {
        HumanPose pose;
        const MotionState state = EvaluateHuman(clip, Step(t - 0.05f, t), pose);
        AnimationCurve rootY = clip.curves[1], left = clip.curves[5], right = clip.curves[8];
        // The foot heights count from the body, so the body's own height is added. At the start
        // this is 1 - 0.95 = 0.05 with the left foot lower, in the middle 0.9 - 1.0 = -0.1 with
        // the right one.
        const float lowerFoot = rootY.Evaluate(t) + std::min(left.Evaluate(t), right.Evaluate(t));
        // The upper limit is kept tight while the check for equality below is looser: the motion
        // may fall slightly short of the foot but not exceed it.
        EXPECT_LE(state.currentX.t.y, lowerFoot + 1e-5f) << "at " << t;
        EXPECT_NEAR(lowerFoot, state.currentX.t.y, 1e-3f) << "the feet are below the body here";
    }
}

TEST(HumanClipTest, PivotFactorFeetSpeedsAndUndrivenPartsFollowTheClip)
{
    MotionState before;
    // A value the body case never produces, so the row with motion curves shows that the factor is
    // left as it came in.
    before.pivotFactor = 0.3f;
    const struct
    {
        const char* what;
        bool bakePositionXZ, motionCurves;
        float speed;
        float pivotFactor;
        bool feetMove;
    } cases[] = {
        {"from the body", false, false, 1.0f, 1.0f, true},
        {"from the body, horizontal motion baked", true, false, 1.0f, 0.0f, true},
        {"from motion curves", true, true, 1.0f, 0.3f, true},
        {"standing still", false, false, 0.0f, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompiledClipFixture clip;
        ClipCompileSettings settings;
        settings.bakePositionXZ = c.bakePositionXZ;
        CompileStep(clip, settings, c.motionCurves);
        HumanPose pose;
        // Filled with values no curve of the clip drives, so the zeros at the end prove that the
        // evaluation writes these entries and does not skip them.
        pose.muscles[12] = 0.9f;
        pose.rightHand.fingers[4] = 0.9f;
        pose.tdof[2] = float4{0.9f, 0.9f, 0.9f, 0};
        const MotionState state = EvaluateHuman(clip, Step(0.2f, 0.4f, c.speed), pose, nullptr, before);
        // The factor is 1 when horizontal motion comes from the body, 0 when that motion is baked,
        // and unchanged when motion curves supply it.
        EXPECT_EQ(c.pivotFactor, state.pivotFactor);
        if (c.feetMove)
        {
            EXPECT_GT(state.leftFootSpeed + state.rightFootSpeed, 0.0f);
        }
        else
        {
            // At speed 0 no time elapses, so every foot speed has to be exactly 0 although the
            // pose differs between the two times.
            for (float speed : {state.leftFootSpeed, state.leftFootAngularSpeed, state.rightFootSpeed,
                                state.rightFootAngularSpeed})
                EXPECT_EQ(0.0f, speed);
        }
        // No curve drives them: they read 0.
        EXPECT_EQ(0.0f, pose.muscles[12]);
        EXPECT_EQ(0.0f, pose.rightHand.fingers[4]);
        ExpectNear4({0, 0, 0, 0}, pose.tdof[2], 0.0f);
    }
}

TEST(HumanClipTest, WithoutReferenceValuesTheReferencePoseIsTheClipsStart)
{
    CompiledClipFixture clip;
    const struct
    {
        const char* name;
        float start, stop;
    } curves[] = {{"RootT.y", 1.0f, 2.0f},
                  {"Spine Front-Back", 0.3f, 0.9f},
                  {"LeftHand.Index.Spread", 0.2f, 0.4f},
                  {"ChestTDOF.y", 0.1f, 0.3f},
                  {"RightFootT.z", -0.5f, 0.5f}};
    for (const auto& curve : curves)
    {
        // A straight line from start to stop, so the value at time 0 is exactly the start value
        // expected below.
        const float slope = curve.stop - curve.start;
        clip.curves.push_back(MakeCurve({{0.0f, curve.start, slope, slope}, {1.0f, curve.stop, slope, slope}}));
        clip.names.push_back(curve.name);
    }
    clip.Compile(ClipCompileSettings());
    // Makes sure the clip holds no reference values, as the test is about what is used in their
    // place.
    ASSERT_TRUE(clip.constant->referenceValues.empty());
    HumanPose pose;
    // Both entries have no curve and begin with other values, so the function must reset them, the
    // muscle to 0 and the rotation to the identity.
    pose.muscles[1] = 0.7f;
    pose.goals[kGoalLeftHand].x.q = float4{1, 0, 0, 0};
    GetReferenceHumanPose(*clip.constant, pose);
    ExpectNear4({0, 1, 0, 0}, pose.rootX.t, 1e-6f);
    ExpectNear4({0, 0, 0, 1}, pose.rootX.q, 0.0f);
    EXPECT_NEAR(0.3f, pose.muscles[0], 1e-6f);
    EXPECT_EQ(0.0f, pose.muscles[1]) << "no curve: 0";
    // Each finger takes four entries; the index finger is number 1 and its spread is entry 1,
    // hence position 5.
    EXPECT_NEAR(0.2f, pose.leftHand.fingers[1 * 4 + 1], 1e-6f);
    EXPECT_NEAR(0.1f, pose.tdof[1].y, 1e-6f);
    EXPECT_NEAR(-0.5f, pose.goals[kGoalRightFoot].x.t.z, 1e-6f);
    ExpectNear4({0, 0, 0, 1}, pose.goals[kGoalLeftHand].x.q, 0.0f); // no curve: the identity
}

TEST(HumanClipTest, TheLoopPoseBlendMakesTheCycleEndMeetItsStart)
{
    // A standing body whose spine muscle and left foot drift over the cycle, so
    // the clip's end differs from its start.
    for (const bool blend : {false, true})
    {
        SCOPED_TRACE(blend ? "blended" : "not blended");
        CompiledClipFixture clip;
        // The body and the right foot stay still, so a speed of the left foot can come only from
        // its drift in z, 0.4 units over the cycle.
        const struct
        {
            const char* name;
            float start, stop;
        } curves[] = {{"RootT.y", 1.0f, 1.0f},
                      {"Spine Front-Back", 0.3f, 0.9f},
                      {"LeftFootT.y", -0.9f, -0.9f},
                      {"LeftFootT.z", 0.1f, -0.3f},
                      {"RightFootT.y", -0.9f, -0.9f}};
        for (const auto& curve : curves)
        {
            const float slope = curve.stop - curve.start;
            clip.curves.push_back(MakeCurve({{0.0f, curve.start, slope, slope}, {1.0f, curve.stop, slope, slope}}));
            clip.names.push_back(curve.name);
        }
        ClipCompileSettings settings;
        // On in both runs, so that the pose blend is the only difference between them.
        settings.cyclic = true;
        settings.loopPoseBlend = blend;
        clip.Compile(settings);
        HumanPose pose;
        // At 0.25 the foot is at z 0 and at 0.75 at -0.2. The blend adds 0.1 and 0.3, which puts
        // both at 0.1, so the held foot has not moved. Unblended it moves 0.2 in half a second.
        const MotionState state = EvaluateHuman(clip, Step(0.25f, 0.75f), pose);
        // The pose receives three quarters of the start-minus-stop difference.
        const float spine = 0.3f + 0.6f * 0.75f;
        // The muscle reads 0.75 here. Three quarters of the difference 0.3 - 0.9 is -0.45, which
        // brings it back to its start value 0.3.
        EXPECT_NEAR(blend ? spine - 0.6f * 0.75f : spine, pose.muscles[0], 1e-4f);
        const float footZ = 0.1f - 0.4f * 0.75f;
        // The foot likewise returns from -0.2 to its start value 0.1.
        EXPECT_NEAR(blend ? 0.1f : footZ, pose.goals[kGoalLeftFoot].x.t.z, 1e-4f);
        // The kept previous foot gets its own share (a quarter), so a foot the
        // blend holds still has no speed.
        if (blend)
            EXPECT_NEAR(0.0f, state.leftFootSpeed, 1e-3f);
        else
            EXPECT_NEAR(0.4f * 0.5f / 0.5f, state.leftFootSpeed, 1e-3f);
    }
}
