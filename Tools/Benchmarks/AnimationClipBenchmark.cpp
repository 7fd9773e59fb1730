#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Clip evaluation of the animation runtime beside the plainest evaluation of the
// same curves: a 10 s clip of 256 curves with 101 Hermite keys each, played
// forward at 1/60 s (600 frames a pass, 20 passes, one thread). The clip as
// streamed cubics and as 30 Hz samples is measured against a loop that finds
// each curve's segment with std::upper_bound over its key times and evaluates
// that segment's Hermite cubic, with no caches. Goals: each storage at most 0.5
// of the baseline's processor time, no heap allocation in the passes.

namespace
{
using namespace vuzezuz;

constexpr int kCurves = 256;
constexpr int kKeys = 101;
constexpr float kLength = 10.0f;
constexpr int kFrames = 600;
constexpr int kPasses = 20;
constexpr float kFrameTime = 1.0f / 60.0f;

// Keys every 0.1 s, each inside moved by up to 0.03 s, with random values and
// tangents (fixed seed).
struct BenchmarkCurves
{
    std::vector<AnimationCurve> curves;
    std::vector<std::string> names;
    // The same keys as plain arrays, for the baseline.
    std::vector<std::vector<Keyframe>> keys;

    BenchmarkCurves()
    {
        std::mt19937 random(20240601);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), jitter(-0.03f, 0.03f);
        for (int c = 0; c < kCurves; ++c)
        {
            std::vector<Keyframe> curveKeys;
            for (int k = 0; k < kKeys; ++k)
            {
                const bool end = k == 0 || k == kKeys - 1;
                Keyframe key(float(k) * kLength / float(kKeys - 1) + (end ? 0.0f : jitter(random)), value(random));
                key.inSlope = value(random);
                key.outSlope = value(random);
                curveKeys.push_back(key);
            }
            AnimationCurve curve;
            curve.Assign(curveKeys.data(), curveKeys.data() + curveKeys.size());
            curves.push_back(curve);
            names.push_back("curve" + std::to_string(c));
            keys.push_back(curveKeys);
        }
    }
};

const BenchmarkCurves& Curves()
{
    static const BenchmarkCurves curves;
    return curves;
}

// A compiled clip with its cache and value buffer, made once.
struct CompiledBenchmarkClip
{
    memory::VuzezuzAllocator allocator{kMemAnimation};
    ClipConstant* constant = nullptr;
    ClipSampleCache* cache = nullptr;
    ClipValueBuffer* buffer = nullptr;

    explicit CompiledBenchmarkClip(float sampleRate)
    {
        const BenchmarkCurves& source = Curves();
        std::vector<ClipCurveSource> sources;
        for (int c = 0; c < kCurves; ++c)
            sources.push_back({source.names[size_t(c)].c_str(), &source.curves[size_t(c)]});
        ClipCompileSettings settings;
        settings.stopTime = kLength;
        settings.sampleRate = sampleRate;
        constant = CompileClip("Benchmark", sources.data(), kCurves, settings, allocator, nullptr, nullptr);
        if (constant == nullptr)
            std::abort();
        cache = CreateClipSampleCache(*constant->curveData, GetClipCurveCount(*constant), allocator);
        buffer = CreateClipValueBuffer(*constant->curveData, allocator);
    }
    void Pass()
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            EvaluateClip(*constant->curveData, float(frame) * kFrameTime, *cache, *buffer);
            benchmark::DoNotOptimize(buffer->values);
        }
        benchmark::ClobberMemory();
    }
};

CompiledBenchmarkClip& StreamedClip()
{
    static CompiledBenchmarkClip clip(0.0f);
    return clip;
}

CompiledBenchmarkClip& SampledClip()
{
    static CompiledBenchmarkClip clip(30.0f);
    return clip;
}

// The baseline: per curve, the segment by binary search, then its Hermite cubic.
float EvaluatePlain(const std::vector<Keyframe>& keys, float t)
{
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const Keyframe& key) { return time < key.time; });
    if (after == keys.begin())
        return keys.front().value;
    if (after == keys.end())
        return keys.back().value;
    const Keyframe& left = *(after - 1);
    const Keyframe& right = *after;
    const float dx = right.time - left.time;
    const float dy = right.value - left.value;
    const float a = (left.outSlope * dx + right.inSlope * dx - 2.0f * dy) / (dx * dx * dx);
    const float b = (3.0f * dy - 2.0f * left.outSlope * dx - right.inSlope * dx) / (dx * dx);
    const float u = t - left.time;
    return ((a * u + b) * u + left.outSlope) * u + left.value;
}

void PlainPass(std::vector<float>& out)
{
    const BenchmarkCurves& source = Curves();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        const float t = float(frame) * kFrameTime;
        for (int c = 0; c < kCurves; ++c)
            out[size_t(c)] = EvaluatePlain(source.keys[size_t(c)], t);
        benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
}

void BM_PlainCurves(benchmark::State& state)
{
    std::vector<float> out(kCurves);
    for (auto _ : state)
        PlainPass(out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kCurves);
}

void BM_StreamedClip(benchmark::State& state)
{
    CompiledBenchmarkClip& clip = StreamedClip();
    for (auto _ : state)
        clip.Pass();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kCurves);
}

void BM_SampledClip(benchmark::State& state)
{
    CompiledBenchmarkClip& clip = SampledClip();
    for (auto _ : state)
        clip.Pass();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kCurves);
}

BENCHMARK(BM_PlainCurves)->Iterations(kPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedClip)->Iterations(kPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampledClip)->Iterations(kPasses)->Unit(benchmark::kMillisecond);

// The figures only mean something when the clip gives the curves' values: the
// largest difference of each storage from the baseline over one pass.
void PrintAgreement()
{
    const BenchmarkCurves& source = Curves();
    for (CompiledBenchmarkClip* clip : {&StreamedClip(), &SampledClip()})
    {
        float largest = 0.0f;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const float t = float(frame) * kFrameTime;
            EvaluateClip(*clip->constant->curveData, t, *clip->cache, *clip->buffer);
            for (int c = 0; c < kCurves; ++c)
                largest = std::max(largest, std::fabs(clip->buffer->values[c] - EvaluatePlain(source.keys[size_t(c)], t)));
        }
        std::printf("%s: largest difference from the curves %g\n", clip == &StreamedClip() ? "streamed" : "sampled 30 Hz",
                    largest);
    }
}

uint64_t AllocationsInPasses()
{
    StreamedClip().Pass();
    SampledClip().Pass();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int pass = 0; pass < kPasses; ++pass)
    {
        StreamedClip().Pass();
        SampledClip().Pass();
    }
    return MemoryManager::GetThreadAllocationCount() - before;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("AnimationClipBenchmark");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    PrintAgreement();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_StreamedClip/iterations:20", "BM_PlainCurves/iterations:20"},
         {"BM_SampledClip/iterations:20", "BM_PlainCurves/iterations:20"}},
        "each storage at most 0.5 of the baseline's processor time",
        "the same 256 curves evaluated at the same 600 times a pass: each curve's segment found by binary search over "
        "its key times and its Hermite cubic evaluated, as the clip does, without the clip's caches");
    std::printf("\nheap allocations in %d passes of each storage: %llu (goal: 0)\n", kPasses,
                static_cast<unsigned long long>(AllocationsInPasses()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
