/*
 * Compiles animation curves into clips and checks that evaluating the clip gives back what the
 * source curves give. The compiler sorts curves into streamed, sampled and constant storage, so a
 * value is looked up through the fixture's globalIndex, which maps a source curve to its place in
 * the output. A ClipEvaluation carries a cache from one call to the next, which makes the order of
 * the times asked for part of what is tested. Separate tests cover the mapping of normalized time
 * to clip time and the table of motion curve names.
 */
#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/Utilities/Hash/CRC32.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

using namespace vuzezuz;

namespace
{
uint32_t Crc(const char* text)
{
    // Hashes the characters without the closing zero.
    return CRCDone(CRCFeed(CRCBegin(), text, std::strlen(text)));
}

// Seven varying curves (one more than a group of four, so both evaluation paths
// run) and one flat curve, over 0..2 s.
void AddSampleCurves(CompiledClipFixture& clip)
{
    // The key times shift with i, so the curves' keys are spread over many frames. The first two
    // keys stay in order only while 0.2 i < 0.7 + 0.1 i, that is up to i = 6 (1.2 and 1.3 s); an
    // eighth curve would have both at 1.4 s.
    for (int i = 0; i < 7; ++i)
    {
        const float f = float(i);
        clip.curves.push_back(MakeCurve({{0.2f * f, f, 0, 1}, {0.7f + 0.1f * f, -f, 2, -1}, {2.0f, 0.5f * f, 0, 0}}));
        clip.names.push_back("curve" + std::to_string(i));
    }
    clip.curves.push_back(MakeCurve({{0.0f, 4.0f}, {1.0f, 4.0f}}));
    clip.names.push_back("flat");
}

} // namespace

TEST(ClipEvaluationTest, CompiledCurvesFollowTheirSourceCurves)
{
    CompiledClipFixture clip;
    // A fixed seed repeats the same curves from run to run. The distribution's output may differ
    // between standard libraries, so the expected values come from the source curves and not from
    // stored numbers.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int i = 0; i < 6; ++i)
    {
        std::vector<std::vector<float>> keys;
        // The step grows from 0.25 s for curve 0 to 0.5 s for curve 5. A curve may end before the
        // clip does: a step of 0.4 s has its last key at 2.8 s, and the time after it is compared
        // too.
        for (float t = 0.0f; t <= 3.0f; t += 0.25f + 0.05f * float(i))
            keys.push_back({t, value(random), value(random), value(random)});
        clip.curves.push_back(MakeCurve(keys));
        clip.names.push_back("random" + std::to_string(i));
    }
    ClipCompileSettings settings;
    settings.stopTime = 3.0f;
    clip.Compile(settings);
    ASSERT_EQ(6u, clip.Data().keyStream.curveCount);
    ClipEvaluation evaluation(clip);
    // Time only moves forward here, so one cache plays through the whole clip.
    for (float t = 0.0f; t <= 3.0f; t += 0.01f)
    {
        const std::vector<float> values = evaluation.At(clip.Data(), t);
        for (size_t i = 0; i < clip.curves.size(); ++i)
            ASSERT_NEAR(clip.curves[i].Evaluate(t), values[size_t(clip.globalIndex[i])], 1e-5f)
                << "curve " << i << " at " << t;
    }
}

TEST(ClipEvaluationTest, StoragesAndTheirCounts)
{
    CompiledClipFixture clip;
    AddSampleCurves(clip);
    ClipCompileSettings settings;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
    const ClipCurveData& data = clip.Data();
    EXPECT_EQ(7u, data.keyStream.curveCount);
    EXPECT_EQ(0u, data.sampled.curveCount);
    ASSERT_EQ(1u, data.constants.values.count);
    // Streamed curves take outputs 0 to 6, and the one constant comes next.
    EXPECT_EQ(7, clip.globalIndex[7]) << "constants follow the streamed curves";
    EXPECT_EQ(4.0f, data.constants.values[0]);
    // Curve 6 has its first key at 1.2 s with value 6, and the clip starts at 0 s. Its stop value
    // is 0.5 * 6 = 3.
    EXPECT_EQ(6.0f, clip.constant->startStopValues[6].start) << "held before its first key";
    EXPECT_EQ(3.0f, clip.constant->startStopValues[6].stop);
    EXPECT_EQ(4.0f, clip.constant->startStopValues[7].stop);
}

TEST(ClipEvaluationTest, AGroupOfCurvesTakesAdjacentIndicesAndVariesAsAWhole)
{
    // "flat", then a vector (x flat, y varying, z flat), then a flat vector, then
    // "moving": the varying vector streams all three, the flat one stays constant,
    // each side by side; outside groups the usual order holds.
    CompiledClipFixture clip;
    const std::vector<std::vector<float>> flat = {{0.0f, 2.0f}};
    const std::vector<std::vector<float>> moving = {{0.0f, 0.0f, 1, 1}, {1.0f, 1.0f, 1, 1}};
    for (const auto& keys : {flat, flat, moving, flat, flat, flat, flat, moving})
        clip.curves.push_back(MakeCurve(keys));
    clip.names = {"flat", "v.x", "v.y", "v.z", "w.x", "w.y", "w.z", "moving"};
    // The first curve of a group carries the group's size, and its other members carry 1.
    clip.groupSizes = {1, 3, 1, 1, 3, 1, 1, 1};
    clip.Compile(ClipCompileSettings());
    // The three parts of v and "moving" are streamed, so constants start at index 4: "flat" is 4
    // and w follows at 5 to 7.
    EXPECT_EQ(4u, clip.Data().keyStream.curveCount);
    EXPECT_EQ((std::vector<int32_t>{4, 0, 1, 2, 5, 6, 7, 3}), clip.globalIndex);
    ClipEvaluation evaluation(clip);
    const std::vector<float> values = evaluation.At(clip.Data(), 0.5f);
    for (size_t i = 0; i < clip.curves.size(); ++i)
        EXPECT_NEAR(clip.curves[i].Evaluate(0.5f), values[size_t(clip.globalIndex[i])], 1e-6f) << clip.names[i];

    // A group running past the last curve is refused, naming the clip and curve.
    const ClipCurveSource sources[] = {{"a", &clip.curves[0], 1}, {"b.x", &clip.curves[1], 3}};
    // A group of 3 starting at curve 1 would need four sources, but two are passed.
    LogCapture log;
    EXPECT_EQ(nullptr, CompileClip("Short", sources, 2, ClipCompileSettings(), clip.allocator, nullptr, nullptr));
    EXPECT_TRUE(log.Contains("The animation clip \"Short\" cannot be compiled: curve \"b.x\" starts a group of 3"));
}

TEST(ClipEvaluationTest, GoingBackRewindsToTheSameValuesAsAFreshCache)
{
    CompiledClipFixture clip;
    AddSampleCurves(clip);
    ClipCompileSettings settings;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
    ClipEvaluation played(clip), fresh(clip);
    // Playing to 1 s first takes the cache past keys that lie after 0.5 s, so the next call cannot
    // simply read on.
    played.At(clip.Data(), 1.0f);
    const std::vector<float> rewound = played.At(clip.Data(), 0.5f);
    // Compared exactly, without a tolerance: a rewind must leave no trace of the later time.
    EXPECT_EQ(fresh.At(clip.Data(), 0.5f), rewound);
    const int32_t cursor = played.cache->cursor;
    EXPECT_EQ(rewound, played.At(clip.Data(), 0.5f));
    EXPECT_EQ(cursor, played.cache->cursor) << "the same time again reads nothing";
}

TEST(ClipEvaluationTest, FourCurvesAtATimeGiveTheBitsOfOneAtATime)
{
    CompiledClipFixture clip;
    AddSampleCurves(clip);
    ClipCompileSettings settings;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
    // Each path has its own cache, so neither finds its keys already read by the other.
    ClipEvaluation together(clip), single(clip);
    for (float t : {0.0f, 0.13f, 0.71f, 1.37f, 1.99f, 2.0f})
    {
        const std::vector<float> values = together.At(clip.Data(), t);
        // Streamed curves come first in the output, so i serves as both curve index and output
        // index. Comparing bits also tells 0.0 from -0.0, which a float comparison treats as
        // equal.
        for (uint32_t i = 0; i < clip.Data().keyStream.curveCount; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(values[i]),
                      std::bit_cast<uint32_t>(EvaluateClipCurve(clip.Data(), t, *single.cache, i)))
                << "curve " << i << " at " << t;
    }
}

TEST(ClipEvaluationTest, AStreamedCurveIsZeroBeforeItsFirstKey)
{
    CompiledClipFixture clip;
    clip.curves.push_back(MakeCurve({{1.0f, 5.0f, 0, 1}, {2.0f, 6.0f, 1, 0}}));
    clip.names.push_back("late");
    ClipCompileSettings settings;
    settings.startTime = 1.0f;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
    ClipEvaluation evaluation(clip);
    // The time lies before the clip's start and first key. The value is 0 and not the key's 5, so
    // the first key is not held backwards.
    EXPECT_EQ(0.0f, evaluation.At(clip.Data(), 0.5f)[0]);
    EXPECT_EQ(5.0f, evaluation.At(clip.Data(), 1.0f)[0]);
}

TEST(ClipEvaluationTest, SampledCurvesExtrapolateJustBeforeTheBeginAndHoldTheLastFrame)
{
    CompiledClipFixture clip;
    // Both slopes equal the rise of 3 per second, which makes the curve a straight line, so
    // interpolating between samples loses nothing.
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 3, 3}, {1.0f, 3.0f, 3, 3}}));
    clip.names.push_back("line");
    ClipCompileSettings settings;
    settings.stopTime = 1.0f;
    settings.sampleRate = 10.0f;
    clip.Compile(settings);
    const ClipCurveData& data = clip.Data();
    ASSERT_EQ(1u, data.sampled.curveCount);
    // One second at 10 samples per second is 10 steps, and both ends are stored.
    ASSERT_EQ(11, data.sampled.frameCount);
    ClipEvaluation evaluation(clip);
    // Frames 0 and 1 hold 0 and 0.3, so half a frame back is 0 - 0.5 * 0.3 = -0.15. Extrapolating
    // two whole frames back would give -0.6, but there frame 0 is held.
    EXPECT_NEAR(-0.15f, evaluation.At(data, -0.05f)[0], 1e-6f) << "half a frame before: frames 0 and 1 extrapolated";
    EXPECT_EQ(0.0f, evaluation.At(data, -0.2f)[0]) << "two frames before: frame 0";
    EXPECT_NEAR(1.65f, evaluation.At(data, 0.55f)[0], 1e-5f);
    EXPECT_EQ(3.0f, evaluation.At(data, 5.0f)[0]) << "past the end: the last frame";
    EXPECT_EQ(3.0f, evaluation.At(data, INFINITY)[0]);
}

TEST(ClipEvaluationTest, ConstantsBeyondTheNeededCountStayZero)
{
    CompiledClipFixture clip;
    AddSampleCurves(clip);
    ClipCompileSettings settings;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
    // Asks for the 7 streamed curves only, which leaves out the constant at output 7; it reads 0
    // instead of its 4.
    ClipEvaluation evaluation(clip, clip.Data().keyStream.curveCount);
    EXPECT_EQ(0.0f, evaluation.At(clip.Data(), 1.0f)[7]);

    LogCapture log;
    // The clip has 8 curves, so 9 is more than it holds, and 3 is fewer than its 7 streamed
    // curves. Both requests are refused with a message.
    EXPECT_EQ(nullptr, CreateClipSampleCache(clip.Data(), GetClipCurveCount(*clip.constant) + 1, clip.allocator));
    EXPECT_EQ(nullptr, CreateClipSampleCache(clip.Data(), 3, clip.allocator));
    EXPECT_EQ(2u, log.CountContaining("sample cache cannot serve"));
}

TEST(ClipEvaluationTest, ClipTimeWrapsClampsAndRunsBackward)
{
    struct Case
    {
        bool cyclic;
        float normalizedTime, speed;
        float expected;
    };
    // Cyclic times keep their fraction (-0.25 becomes 0.75), others clamp to 0..1. A negative
    // speed mirrors the result, 1 - 0.2 = 0.8, whatever its size. The sign of -0.0 counts as well,
    // which a plain test for less than zero would miss.
    const Case cases[] = {{true, -0.25f, 1.0f, 0.75f}, {true, 2.25f, 1.0f, 0.25f}, {false, 1.7f, 1.0f, 1.0f},
                          {false, -0.5f, 1.0f, 0.0f},  {false, 0.2f, -1.0f, 0.8f}, {false, 0.2f, -0.0f, 0.8f},
                          {true, 0.25f, -2.0f, 0.75f}};
    for (const Case& c : cases)
    {
        // Starts at -1, a value no case expects, so an output left unwritten shows up.
        float normalized = -1.0f, whole = -1.0f;
        const ClipTime time = ComputeClipTime(c.cyclic, normalized, whole, c.normalizedTime < 0.0f, c.normalizedTime,
                                              1.0f, 3.0f, 0.0f, c.speed);
        EXPECT_FLOAT_EQ(c.expected, normalized) << c.normalizedTime << (c.cyclic ? " cyclic" : "");
        // The clip runs from 1 to 3 s, so 0.75 lands at 1 + 2 * 0.75 = 2.5 s.
        EXPECT_FLOAT_EQ(1.0f + 2.0f * c.expected, time.clipTime);
        EXPECT_EQ(2.0f, time.duration);
    }
}

TEST(MotionCurveTableTest, NamesAndTheirHashes)
{
    const struct
    {
        int index;
        const char* name;
    } names[] = {
        {0, "MotionT.x"},       {5, "MotionQ.z"},
        {6, "MotionQ.w"},       {7, "RootT.x"},
        {10, "RootQ.x"},        {14, "LeftFootT.x"},
        {41, "RightHandQ.w"},   {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"}, {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"}, {133, "RightHand.Little.3 Stretched"},
        {134, "SpineTDOF.x"},   {154, "RightShoulderTDOF.z"},
    };
    for (const auto& entry : names)
        EXPECT_STREQ(entry.name, GetMotionCurveName(entry.index)) << entry.index;
    // The fixed number pins the hash itself. The round trip below would also pass with a different
    // hash, as long as both sides used it.
    EXPECT_EQ(2275664908u, Crc("RootQ.w"));
    EXPECT_EQ(13, FindMotionCurveIndex(Crc("RootQ.w")));
    EXPECT_EQ(-1, FindMotionCurveIndex(Crc("RootQ.v")));
    // Two names with the same hash would fail here, since one hash leads to one index.
    for (int i = 0; i < kMotionCurveCount; ++i)
        ASSERT_EQ(i, FindMotionCurveIndex(Crc(GetMotionCurveName(i)))) << GetMotionCurveName(i);
}
