#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Animation/ControllerRun.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Animator controllers beside the plainest evaluation of what they play: 1,000
// instances of one controller (Idle; Move, a one-axis blend of two clips on
// Speed; 0.25 s cross-fades both ways as each instance's Speed oscillates), 600
// frames of 1/60 s, one thread; every clip has 24 curves with a key every 0.1 s.
// The baseline is recorded by a first pass: per instance and frame, the clips,
// times and weights the controller used; the baseline samples those curves there
// (binary search over the keys, Hermite cubic) and sums them by those weights.
// Goals: the controller at most 2x the baseline's processor time; no heap
// allocation in 60 steady frames.

namespace
{
using namespace vuzezuz;

constexpr int kInstances = 1000;
constexpr int kFrames = 600;
constexpr int kCurves = 24;
constexpr double kStep = 1.0 / 60.0;
const char* const kDescription = "parameter float Speed\n"
                                 "state Idle clip Idle default\n"
                                 "state Move blend1d Speed Walk@0 Run@1\n"
                                 "transition Idle -> Move duration 0.25 when Speed > 0.1\n"
                                 "transition Move -> Idle duration 0.25 when Speed < 0.1\n";

ClipText MakeClip(const char* name, float length, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    ClipText clip;
    clip.name = name;
    clip.settings.cyclic = true;
    clip.settings.stopTime = length;
    const int keys = int(std::lround(length / 0.1f)) + 1;
    for (int c = 0; c < kCurves; ++c)
    {
        std::vector<Keyframe> curveKeys;
        for (int k = 0; k < keys; ++k)
        {
            Keyframe key(float(k) * length / float(keys - 1), value(random));
            key.inSlope = value(random);
            key.outSlope = value(random);
            curveKeys.push_back(key);
        }
        AnimationCurve curve;
        curve.Assign(curveKeys.data(), curveKeys.data() + curveKeys.size());
        clip.curveNames.push_back("Body/curve" + std::to_string(c));
        clip.curves.push_back(curve);
    }
    return clip;
}

float Speed(int instance, int frame)
{
    return 0.5f + 0.6f * std::sin(float(frame) * float(kStep) * 1.5707964f + float(instance) * 0.37f);
}

// One clip's use in one frame, as the controller chose it.
struct ClipUse
{
    uint16_t clip;
    float time;
    float weight;
};

struct Fixture
{
    std::vector<ClipText> texts;
    std::unique_ptr<ClipObjects> clips;
    DescribedAnimatorController* controller = nullptr;
    std::vector<std::unique_ptr<ControllerRun>> runs;
    int32_t frame = 0;
    // Per frame, per instance: where its uses start (and the next entry, end).
    std::vector<uint32_t> useStart;
    std::vector<ClipUse> uses;

    Fixture()
    {
        RegisterControllerRunClasses();
        std::mt19937 random(20261218);
        texts = {MakeClip("Idle", 2.0f, random), MakeClip("Walk", 1.0f, random), MakeClip("Run", 0.7f, random)};
        clips = std::make_unique<ClipObjects>(texts);
        controller = static_cast<DescribedAnimatorController*>(Object::CreateByClassID(
            ClassID::DescribedAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetAnimationClips(std::vector<PPtr<AnimationClip>>(clips->clips.begin(), clips->clips.end()));
        controller->SetDescription(kDescription);
        for (int i = 0; i < kInstances; ++i)
            runs.push_back(std::make_unique<ControllerRun>(*controller));
    }

    void Frame(bool record)
    {
        ++frame;
        const uint32_t speedId = HashControllerName("Speed");
        for (int i = 0; i < kInstances; ++i)
        {
            ControllerRun& run = *runs[size_t(i)];
            run.Playable().SetFloat(speedId, Speed(i, frame));
            run.Frame(frame, kStep);
            benchmark::DoNotOptimize(run.Value(0));
            if (record)
            {
                useStart.push_back(uint32_t(uses.size()));
                RecordUses(run.Playable());
            }
        }
    }

    // The weighted clip playables under the controller's one layer.
    void RecordUses(AnimatorControllerPlayable& playable)
    {
        AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
        AnimationPlayable* top = FindAnimationInput(*layers, 0);
        for (int32_t side = 0; side < top->GetInputCount(); ++side)
        {
            const float sideWeight = top->GetInputWeight(side);
            auto* mixer = AnimationPlayableAs<AnimationMixerPlayable>(FindAnimationInput(*top, side));
            if (mixer == nullptr || !(sideWeight > 0.0f))
                continue;
            for (int32_t j = 0; j < mixer->GetInputCount(); ++j)
            {
                auto* clip = AnimationPlayableAs<AnimationClipPlayable>(FindAnimationInput(*mixer, j));
                const float weight = mixer->GetInputWeight(j) * sideWeight;
                if (clip == nullptr || clip->GetClip() == nullptr || !(weight > 0.0f))
                    continue;
                const auto index = std::find(clips->clips.begin(), clips->clips.end(), clip->GetClip());
                uses.push_back(ClipUse{uint16_t(index - clips->clips.begin()), float(clip->GetTime()), weight});
            }
        }
    }

    ~Fixture()
    {
        runs.clear();
        DeleteObject(controller);
        clips.reset();
    }
};

Fixture& Controllers()
{
    static Fixture fixture;
    return fixture;
}

// The baseline: a curve's segment by binary search, then its Hermite cubic.
float EvaluatePlain(const AnimationCurve& curve, float t)
{
    const int count = curve.GetKeyCount();
    int low = 0, high = count - 1;
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (t >= curve.GetKey(high).time)
        return curve.GetKey(high).value;
    while (high - low > 1)
    {
        const int middle = (low + high) / 2;
        (curve.GetKey(middle).time <= t ? low : high) = middle;
    }
    const Keyframe& left = curve.GetKey(low);
    const Keyframe& right = curve.GetKey(high);
    const float dx = right.time - left.time;
    const float dy = right.value - left.value;
    const float a = (left.outSlope * dx + right.inSlope * dx - 2.0f * dy) / (dx * dx * dx);
    const float b = (3.0f * dy - 2.0f * left.outSlope * dx - right.inSlope * dx) / (dx * dx);
    const float u = t - left.time;
    return ((a * u + b) * u + left.outSlope) * u + left.value;
}

void BaselinePass(const Fixture& fixture, std::vector<float>& out)
{
    const size_t records = fixture.useStart.size();
    for (size_t r = 0; r < records; ++r)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        const uint32_t end = r + 1 < records ? fixture.useStart[r + 1] : uint32_t(fixture.uses.size());
        for (uint32_t u = fixture.useStart[r]; u < end; ++u)
        {
            const ClipUse& use = fixture.uses[u];
            const ClipText& clip = fixture.texts[use.clip];
            const float length = clip.settings.stopTime;
            const float t = use.time - std::floor(use.time / length) * length;
            for (int c = 0; c < kCurves; ++c)
                out[size_t(c)] += EvaluatePlain(clip.curves[size_t(c)], t) * use.weight;
        }
        benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
}

void BM_Baseline(benchmark::State& state)
{
    const Fixture& fixture = Controllers();
    std::vector<float> out(kCurves);
    for (auto _ : state)
        BaselinePass(fixture, out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kInstances);
}

void BM_Controllers(benchmark::State& state)
{
    Fixture& fixture = Controllers();
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            fixture.Frame(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kInstances);
}

BENCHMARK(BM_Baseline)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Controllers)->Iterations(2)->Unit(benchmark::kMillisecond);

uint64_t AllocationsInSteadyFrames()
{
    Fixture& fixture = Controllers();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int f = 0; f < 60; ++f)
        fixture.Frame(false);
    return MemoryManager::GetThreadAllocationCount() - before;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("AnimatorControllerBenchmark");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    Fixture& fixture = Controllers();
    for (int f = 0; f < kFrames; ++f)
        fixture.Frame(true);
    std::printf("recorded %zu clip uses over %d frames of %d instances\n", fixture.uses.size(), kFrames, kInstances);
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_Controllers/iterations:2", "BM_Baseline/iterations:2"}},
                              "the controllers at most 2x the baseline's processor time");
    std::printf("\nheap allocations in 60 steady frames of %d controllers: %llu (goal: 0)\n", kInstances,
                static_cast<unsigned long long>(AllocationsInSteadyFrames()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
