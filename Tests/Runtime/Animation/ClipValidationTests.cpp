/*
 * Checks that ValidateClipConstant refuses damaged clip blobs and that CompileClip refuses
 * unusable settings, each with a logged message that names the clip. A valid clip is compiled
 * once, and each damage case then works on a fresh byte copy of it, so the cases stay independent
 * of each other.
 */
#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vuzezuz;

namespace
{
// A copy of a compiled clip's blob that a test may damage.
struct DamagedCopy
{
    // float4 elements instead of bytes give the block the alignment that the cast to ClipConstant
    // relies on. Dividing and adding one element leaves room for sizes that are not a multiple of
    // 16.
    dynamic_array<float4> block;
    // The blob's length in bytes, kept apart from the larger block; one case shortens it.
    uint64_t size;

    explicit DamagedCopy(const CompiledClipFixture& clip) : block(clip.size / sizeof(float4) + 1), size(clip.size)
    {
        // Pointers inside the blob have to lead into the copy after this. Otherwise damage would
        // reach the shared clip, and the next case's undamaged copy would be refused.
        std::memcpy(static_cast<void*>(block.data()), clip.constant, clip.size);
    }
    ClipConstant& Constant() { return *reinterpret_cast<ClipConstant*>(block.data()); }
    ClipCurveData& Data() { return *Constant().curveData; }
    // The key stream as raw words. Word 0 is the first frame's time as a float, word 1 its number
    // of keys and word 2 the curve of its first key; the damage cases write to these places.
    uint32_t* Words() { return Data().keyStream.words.begin(); }
    uint8_t* Base() { return reinterpret_cast<uint8_t*>(block.data()); }
};

void CompileTwoCurves(CompiledClipFixture& clip)
{
    clip.curves.push_back(MakeCurve({{0.0f, 0.0f, 0, 1}, {1.0f, 1.0f, 1, 1}, {2.0f, 0.0f, 0, 0}}));
    clip.names.push_back("RootT.x");
    clip.curves.push_back(MakeCurve({{0.5f, 1.0f, 0, 2}, {2.0f, 3.0f, 2, 0}}));
    clip.names.push_back("other");
    ClipCompileSettings settings;
    settings.stopTime = 2.0f;
    clip.Compile(settings);
}
} // namespace

TEST(ClipValidationTest, DamagedConstantsAreRefusedWithOneErrorNamingTheClip)
{
    CompiledClipFixture clip;
    CompileTwoCurves(clip);
    ASSERT_EQ(2u, clip.Data().keyStream.curveCount);

    struct Case
    {
        const char* fault;
        std::function<void(DamagedCopy&)> damage;
    };
    // The clip has two curves, so 2 is the lowest curve index out of range. The closing frame
    // fills the last two words, so cutting two words removes it, while an infinite stop time
    // leaves it no longer after the end.
    const Case cases[] = {
        {"key of a curve beyond the streamed curves", [](DamagedCopy& c) { c.Words()[2] = 2; }},
        {"negative key curve", [](DamagedCopy& c) { c.Words()[2] = uint32_t(-1); }},
        {"key frame running past the data", [](DamagedCopy& c) { c.Words()[1] = 1000000; }},
        {"frames out of order",
         [](DamagedCopy& c)
         {
             // Later than the keys that follow at 0.5 and 1 s.
             const float late = 1.5f;
             std::memcpy(c.Words(), &late, 4);
         }},
        {"no closing frame after the end", [](DamagedCopy& c) { c.Data().keyStream.words.count -= 2; }},
        {"the end moved past the closing frame", [](DamagedCopy& c) { c.Constant().stopTime = INFINITY; }},
        {"sample count not frames x curves",
         [](DamagedCopy& c)
         {
             // One curve with two frames calls for two samples, but both of the clip's curves are
             // streamed and there are none.
             c.Data().sampled.curveCount = 1;
             c.Data().sampled.frameCount = 2;
         }},
        {"sampled curves without frames", [](DamagedCopy& c) { c.Data().sampled.curveCount = 1; }},
        {"motion curve beyond the curves", [](DamagedCopy& c) { c.Constant().motionCurveIndex[kMotionCurveRootT] = 2; }},
        {"value pairs short of the curves", [](DamagedCopy& c) { c.Constant().startStopValues.count = 1; }},
        {"reference values short of the curves", [](DamagedCopy& c) { c.Constant().referenceValues.count = 1; }},
        {"constants past the blob", [](DamagedCopy& c) { c.Data().constants.values.count = 1u << 30; }},
        {"curve data outside the blob",
         [](DamagedCopy& c) { c.Constant().curveData = reinterpret_cast<ClipCurveData*>(c.Base() + c.size); }},
        {"key data misaligned",
         [](DamagedCopy& c) { c.Data().keyStream.words.data = reinterpret_cast<uint32_t*>(c.Base() + c.size - 9); }},
        {"blob shorter than a constant", [](DamagedCopy& c) { c.size = sizeof(ClipConstant) - 1; }},
    };
    for (const Case& c : cases)
    {
        DamagedCopy copy(clip);
        // Shows that the later refusal comes from the damage and not from the copying.
        ASSERT_TRUE(ValidateClipConstant(&copy.Constant(), copy.size, "Broken")) << "the undamaged copy";
        c.damage(copy);
        // Opened after the first validation, so it counts messages about the damaged blob alone.
        LogCapture log;
        EXPECT_FALSE(ValidateClipConstant(&copy.Constant(), copy.size, "Broken")) << c.fault;
        // One damaged field can upset several checks, yet a single message is expected: validation
        // stops at the first fault it finds.
        EXPECT_EQ(1u, log.Count()) << c.fault;
        EXPECT_EQ(1u, log.CountContaining("\"Broken\"")) << c.fault;
    }
}

TEST(ClipValidationTest, AClipThatCannotBeCompiledHasNoConstant)
{
    CountingAllocator allocator;
    const AnimationCurve curve = MakeCurve({{0.0f, 1.0f}, {1.0f, 2.0f}});
    const ClipCurveSource source{"x", &curve};
    struct Case
    {
        float start, stop, rate;
    };
    // In turn: a stop before the start, an endless clip, a negative rate, and 1e6 s at 1e6 samples
    // per second, whose 1e12 frames no 32-bit count can hold. The curve itself is valid, so the
    // settings alone cause the refusal.
    for (const Case& c : {Case{1.0f, 0.0f, 0.0f}, Case{0.0f, INFINITY, 0.0f}, Case{0.0f, 1.0f, -30.0f},
                          Case{0.0f, 1e6f, 1e6f}})
    {
        ClipCompileSettings settings;
        settings.startTime = c.start;
        settings.stopTime = c.stop;
        settings.sampleRate = c.rate;
        LogCapture log;
        EXPECT_EQ(nullptr, CompileClip("Bad", &source, 1, settings, allocator, nullptr, nullptr));
        EXPECT_EQ(1u, log.CountContaining("\"Bad\"")) << c.start << ".." << c.stop << " at " << c.rate;
    }
    // A refused compile must give back whatever it had allocated.
    EXPECT_EQ(0u, allocator.LiveBlocks());
}
