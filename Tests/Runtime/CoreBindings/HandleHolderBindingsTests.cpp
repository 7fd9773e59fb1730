// The handle-holding classes of curves, gradients and offsets: managed objects
// that own one native record through their first field.

#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/Utilities/AnimationCurve.h"
#include "Managed/Engine/Utilities/Gradient.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/MemoryTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using RovedEngine::AnimationCurve;
using RovedEngine::Gradient;
using RovedEngine::Keyframe;
using RovedEngine::RectOffset;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Type and message together, as ManagedExceptionOf gives them. The whole text is compared, so a
// null reference raised with some other message does not pass for this one.
const std::string kGetRef = "System.NullReferenceException: GetRef";

// Every test builds managed objects, so the scripting runtime is started before each body runs.
class HandleHolderBindingsTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingRuntimeForTests(); }

    // Fills a managed array through the two-argument Keyframe constructor, in the order given and
    // with NaN or infinity left in, so that sorting and dropping keys is left to the curve's
    // constructor.
    static ri2var::Array<Keyframe>* Keys(std::initializer_list<std::pair<float, float>> timesAndValues)
    {
        auto* keys = ri2var::NewArray<Keyframe>(timesAndValues.size());
        int index = 0;
        for (const auto& [time, value] : timesAndValues)
            (*keys)[index++].Ctor(time, value);
        return keys;
    }
    // Reads the times back from the curve rather than from the array it was built with, in the
    // order the curve holds them.
    static std::vector<float> KeyTimes(AnimationCurve* curve)
    {
        std::vector<float> times;
        for (const Keyframe& key : *curve->GetKeys())
            times.push_back(key.m_Time);
        return times;
    }
};
} // namespace

// ---- Keyframe ----

TEST_F(HandleHolderBindingsTest, KeyframeConstructorsAndTheUnstoredTangentMode)
{
    Keyframe key;
    key.Ctor(1.5f, 2.0f);
    EXPECT_EQ(key.get_time(), 1.5f);
    EXPECT_EQ(key.get_value(), 2.0f);
    EXPECT_EQ(key.get_inTangent(), 0.0f);
    EXPECT_EQ(key.get_outTangent(), 0.0f);

    // Running the constructor again on the same value replaces the zero tangents of the first
    // call.
    key.Ctor(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(key.get_inTangent(), 3.0f);
    EXPECT_EQ(key.get_outTangent(), 4.0f);
    // The setter keeps nothing: after setting 7 the getter still answers 0.
    key.set_tangentMode(7);
    EXPECT_EQ(key.get_tangentMode(), 0);
}

// ---- AnimationCurve ----

TEST_F(HandleHolderBindingsTest, CurveKeysAreFiniteAndSortedByTime)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<float, float>> keys;
        std::vector<float> times;
    };
    // A key is dropped whole when either its time or its value is not finite: in the second case
    // {1, NaN} goes although its time is 1, the infinite time goes too, and 2 and -1 are left to
    // be sorted into -1, 2. The last case loses both keys and leaves a valid curve of length 0.
    const Case cases[] = {
        {"unsorted with a NaN time", {{1, 0}, {0, 0}, {kNaN, 1}}, {0, 1}},
        {"infinite time and NaN value", {{2, 0}, {kInfinity, 0}, {1, kNaN}, {-1, 3}}, {-1, 2}},
        {"nothing finite", {{kNaN, 0}, {0, -kInfinity}}, {}},
    };
    for (const Case& c : cases)
    {
        auto* curve = ri2var::New<AnimationCurve>(Keys(c.keys));
        EXPECT_EQ(KeyTimes(curve), c.times) << c.name;
        EXPECT_EQ(curve->get_length(), int32_t(c.times.size())) << c.name;
    }
}

TEST_F(HandleHolderBindingsTest, EmptyCurveAndLinearCurve)
{
    auto* empty = ri2var::New<AnimationCurve>();
    // A curve without keys hands out an array of length 0, not null, so scripts can loop over it
    // unchecked.
    ASSERT_NE(empty->GetKeys(), nullptr);
    EXPECT_EQ(empty->GetKeys()->Length(), 0u);
    EXPECT_EQ(empty->get_length(), 0);

    // The slope is (2 - 0) / (1 - 0) = 2. It becomes the out tangent of the first key and the in
    // tangent of the last, while the two tangents facing away from the line stay 0.
    AnimationCurve* line = AnimationCurve::Linear(0, 0, 1, 2);
    auto* keys = line->get_keys();
    ASSERT_EQ(keys->Length(), 2u);
    const Keyframe first = (*keys)[0], last = (*keys)[1];
    EXPECT_EQ(std::vector<float>({first.m_Time, first.m_Value, first.m_InTangent, first.m_OutTangent}),
              std::vector<float>({0, 0, 0, 2}));
    EXPECT_EQ(std::vector<float>({last.m_Time, last.m_Value, last.m_InTangent, last.m_OutTangent}),
              std::vector<float>({1, 2, 2, 0}));
    // With both inner tangents equal to the slope the curve between the keys is straight, so
    // halfway in time gives half of 2.
    EXPECT_FLOAT_EQ(line->Evaluate(0.5f), 1.0f);
    // Clamped outside the keys.
    EXPECT_FLOAT_EQ(line->Evaluate(5.0f), 2.0f);

    // The keys handed out are a copy.
    (*keys)[0].m_Value = 10.0f;
    // Asks the curve for a fresh array, since the one just changed would show 10 whatever the
    // curve holds.
    EXPECT_EQ((*line->GetKeys())[0].m_Value, 0.0f);
}

// ---- Handle-holding rules ----

TEST_F(HandleHolderBindingsTest, CallsWithoutARecordRaiseGetRef)
{
    auto* curve = ri2var::New<AnimationCurve>(Keys({{0, 1}}));
    auto* offset = ri2var::New<RectOffset>();
    // Calling the release directly leaves both managed objects alive with a null first field,
    // which is the state the calls below have to notice.
    RovedEngine::AnimationCurveCalls::Cleanup(curve);
    RovedEngine::RectOffsetCalls::Cleanup(offset);
    EXPECT_EQ(curve->m_Ptr, nullptr);
    EXPECT_EQ(offset->m_NativeOffsets, nullptr);

    // The entries on null use the internal calls themselves, as there is no object whose method
    // could be called. Both a null object and a null record have to end in the same exception.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Evaluate", [&] { curve->Evaluate(0.0f); }},
        {"get_length", [&] { curve->get_length(); }},
        {"GetKeys", [&] { curve->GetKeys(); }},
        {"get_left", [&] { offset->get_left(); }},
        {"set_bottom", [&] { offset->set_bottom(1); }},
        {"get_horizontal", [&] { offset->get_horizontal(); }},
        {"get_vertical on null", [&] { RovedEngine::RectOffsetCalls::get_vertical(nullptr); }},
        {"Evaluate on null", [&] { RovedEngine::AnimationCurveCalls::Evaluate(nullptr, 0.0f); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(ManagedExceptionOf(call), kGetRef) << name;

    // Releasing what is gone is nothing to do.
    const std::pair<const char*, std::function<void()>> releases[] = {
        {"curve again", [&] { RovedEngine::AnimationCurveCalls::Cleanup(curve); }},
        {"offset again", [&] { RovedEngine::RectOffsetCalls::Cleanup(offset); }},
        {"null offset", [&] { RovedEngine::RectOffsetCalls::Cleanup(nullptr); }},
        {"gradient twice",
         [&]
         {
             // Made inside the entry, so the first Cleanup releases a real record and the second
             // meets the field it left null.
             auto* gradient = ri2var::New<Gradient>();
             RovedEngine::GradientCalls::Cleanup(gradient);
             RovedEngine::GradientCalls::Cleanup(gradient);
         }},
    };
    for (const auto& [name, release] : releases)
        EXPECT_EQ(ManagedExceptionOf(release), "no exception") << name;
}

// Runs the finalizers by hand on this thread. Each has to null its field as well as release the
// record, because a second release is harmless only when it finds null.
TEST_F(HandleHolderBindingsTest, FinalizersReleaseOwnedRecordsThroughTheirCalls)
{
    auto* curve = ri2var::New<AnimationCurve>();
    auto* gradient = ri2var::New<Gradient>();
    auto* offset = ri2var::New<RectOffset>();
    ASSERT_NE(curve->m_Ptr, nullptr);
    ASSERT_NE(gradient->m_Ptr, nullptr);
    ASSERT_NE(offset->m_NativeOffsets, nullptr);

    curve->Finalize();
    gradient->Finalize();
    offset->Finalize();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    EXPECT_EQ(offset->m_NativeOffsets, nullptr);
}

TEST_F(HandleHolderBindingsTest, AnOffsetBoundToAStyleLeavesTheStylesBlock)
{
    // The block is laid out left, right, top, bottom: horizontal is 1 + 2 = 3 and vertical 3 + 4 =
    // 7.
    int32_t styleBlock[4] = {1, 2, 3, 4};
    auto* style = ri2var::New<Gradient>(); // any managed object stands for the style
    auto* offset = ri2var::New<RectOffset>(static_cast<System::Object*>(style), static_cast<void*>(styleBlock));
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    // Writes through to the style's memory: top is element 2 of the block.
    offset->set_top(10);
    EXPECT_EQ(styleBlock[2], 10);

    // The offset does not own this block, so its finalizer must neither free it, being a local
    // array here, nor clear the pointer.
    offset->Finalize();
    EXPECT_EQ(offset->m_NativeOffsets, static_cast<void*>(styleBlock));
}

TEST_F(HandleHolderBindingsTest, CollectingUnreachableHoldersRunsTheirFinalizersSafely)
{
    // The finalizers run on the finalizer thread; under the address sanitizer this
    // also shows each record freed exactly once. The holders are made on a thread
    // that ends, so that no stack word of this one keeps them reachable.
    ScriptingGCCollect();
    // Holders left by earlier tests are finalized first; otherwise their records would count in
    // the baseline and vanish during the measurement.
    ri2var::WaitForPendingFinalizers();
    const uint64_t before = LiveBytes(kMemScriptingNativeRuntime);
    RunOnAttachedThread(
        []
        {
            // Makes 48 holders, 16 of each class, and keeps no pointer to them.
            for (int i = 0; i < 16; ++i)
            {
                ri2var::New<AnimationCurve>(Keys({{0, 0}, {1, 1}}));
                ri2var::New<Gradient>();
                ri2var::New<RectOffset>();
            }
        });
    const uint64_t held = LiveBytes(kMemScriptingNativeRuntime);
    // Shows that the records are counted under this label, and keeps the unsigned held - before
    // below from wrapping.
    ASSERT_GT(held, before);
    ScriptingGCCollect();
    // Collecting does not itself free the native records; the bytes drop once the finalizers have
    // run, so the count is read after this wait. With 1000 bytes before and 1800 held, the result
    // has to be under 1200.
    ri2var::WaitForPendingFinalizers();
    // The collector is conservative: a stray word may keep a holder or two alive,
    // never most of them; one it kept before may go now, leaving less than before.
    EXPECT_LT(LiveBytes(kMemScriptingNativeRuntime), before + (held - before) / 4);
}

// ---- RectOffset ----

TEST_F(HandleHolderBindingsTest, OffsetSidesStartAtZeroAndSumPerAxis)
{
    auto* offset = ri2var::New<RectOffset>();
    // The OR of the four sides is 0 only when each of them is 0.
    EXPECT_EQ(offset->get_left() | offset->get_right() | offset->get_top() | offset->get_bottom(), 0);
    offset->set_left(3);
    offset->set_right(4);
    offset->set_top(-2);
    offset->set_bottom(9);
    // 3 + 4 on this axis and -2 + 9 on the other both give 7, so a negative side counts with its
    // sign.
    EXPECT_EQ(offset->get_horizontal(), 7);
    EXPECT_EQ(offset->get_vertical(), 7);
    EXPECT_EQ(ri2var::StringToUTF8(offset->ToString()), "RectOffset (l:3 r:4 t:-2 b:9)");

    // Sums past the int32 range wrap as managed arithmetic does.
    offset->set_left(std::numeric_limits<int32_t>::max());
    // The largest int32 plus 1 has to come out as the smallest.
    offset->set_right(1);
    EXPECT_EQ(offset->get_horizontal(), std::numeric_limits<int32_t>::min());
}
