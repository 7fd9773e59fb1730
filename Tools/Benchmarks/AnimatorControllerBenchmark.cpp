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
// The baseline is the same state machine written out plainly per instance: its
// Speed parameter stored and read back, the transition conditions tested on it,
// the cross-fade advanced, the blend's weights from Speed, each state's
// normalized time advanced by its length, and the clips' curves sampled there
// (binary search over the keys, Hermite cubic) and summed by their weights into
// the instance's own 24 values, as each controller writes its own.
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

struct Fixture
{
    std::vector<ClipText> texts;
    std::unique_ptr<ClipObjects> clips;
    DescribedAnimatorController* controller = nullptr;
    std::vector<std::unique_ptr<ControllerRun>> runs;
    int32_t frame = 0;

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

    void Frame()
    {
        ++frame;
        const uint32_t speedId = HashControllerName("Speed");
        for (int i = 0; i < kInstances; ++i)
        {
            ControllerRun& run = *runs[size_t(i)];
            run.Playable().SetFloat(speedId, Speed(i, frame));
            run.Frame(frame, kStep);
            benchmark::DoNotOptimize(run.Value(0));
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

// One instance's state machine, written out: Idle (state 0) or Move (state 1),
// each state's normalized time, and the cross-fade under way.
struct PlainInstance
{
    float speed = 0.0f; // the parameter
    int32_t state = 0;
    int32_t fadingTo = -1;
    float fadeElapsed = 0.0f;
    float normalized[2] = {0.0f, 0.0f};
};

constexpr float kFadeSeconds = 0.25f;

struct PlainStateMachines
{
    std::vector<PlainInstance> instances = std::vector<PlainInstance>(kInstances);
    // Each instance's curve values, kCurves a row.
    std::vector<float> values = std::vector<float>(size_t(kInstances) * kCurves);
    int32_t frame = 0;
    float* Values(int i) { return values.data() + size_t(i) * kCurves; }
};

// Adds one state's clips, sampled at its normalized time, by the state's weight.
void SampleState(const Fixture& fixture, int32_t state, float normalized, float weight, float runWeight, float* out)
{
    const auto sample = [&](int clip, float clipWeight)
    {
        const ClipText& text = fixture.texts[size_t(clip)];
        const float length = text.settings.stopTime;
        const float time = normalized * length;
        const float t = time - std::floor(time / length) * length;
        for (int c = 0; c < kCurves; ++c)
            out[c] += EvaluatePlain(text.curves[size_t(c)], t) * clipWeight;
    };
    if (state == 0)
        sample(0, weight);
    else
    {
        if (weight * (1.0f - runWeight) > 0.0f)
            sample(1, weight * (1.0f - runWeight));
        if (weight * runWeight > 0.0f)
            sample(2, weight * runWeight);
    }
}

void PlainFrame(const Fixture& fixture, PlainStateMachines& machines)
{
    ++machines.frame;
    const float step = float(kStep);
    for (int i = 0; i < kInstances; ++i)
    {
        PlainInstance& instance = machines.instances[size_t(i)];
        instance.speed = Speed(i, machines.frame);
        const float speed = instance.speed;
        const float runWeight = std::clamp(speed, 0.0f, 1.0f);
        // A cross-fade begun in this frame moves and weighs its destination from
        // the next frame on.
        bool started = false;
        if (instance.fadingTo < 0 && (instance.state == 0 ? speed > 0.1f : speed < 0.1f))
        {
            instance.fadingTo = 1 - instance.state;
            instance.fadeElapsed = 0.0f;
            instance.normalized[instance.fadingTo] = 0.0f;
            started = true;
        }
        const float moveLength = (1.0f - runWeight) * fixture.texts[1].settings.stopTime +
                                 runWeight * fixture.texts[2].settings.stopTime;
        const float lengths[2] = {fixture.texts[0].settings.stopTime, moveLength};
        instance.normalized[instance.state] += step / lengths[instance.state];
        float fade = 0.0f;
        if (instance.fadingTo >= 0 && !started)
        {
            instance.normalized[instance.fadingTo] += step / lengths[instance.fadingTo];
            instance.fadeElapsed += step;
            fade = std::min(instance.fadeElapsed / kFadeSeconds, 1.0f);
        }
        float* out = machines.Values(i);
        std::fill(out, out + kCurves, 0.0f);
        SampleState(fixture, instance.state, instance.normalized[instance.state], 1.0f - fade, runWeight, out);
        if (instance.fadingTo >= 0)
            SampleState(fixture, instance.fadingTo, instance.normalized[instance.fadingTo], fade, runWeight, out);
        if (fade >= 1.0f)
        {
            instance.state = instance.fadingTo;
            instance.fadingTo = -1;
        }
        benchmark::DoNotOptimize(out[0]);
    }
    benchmark::ClobberMemory();
}

// Both run the same frames from the start (the controllers' fixture is fresh);
// the largest difference of any instance's curve values after them.
float LargestDifferenceFromPlain(Fixture& fixture)
{
    PlainStateMachines machines;
    float largest = 0.0f;
    for (int f = 0; f < kFrames; ++f)
    {
        fixture.Frame();
        PlainFrame(fixture, machines);
    }
    for (int i = 0; i < kInstances; ++i)
        for (int c = 0; c < kCurves; ++c)
            largest = std::max(largest, std::fabs(machines.Values(i)[c] - fixture.runs[size_t(i)]->Value(size_t(c))));
    return largest;
}

void BM_Baseline(benchmark::State& state)
{
    const Fixture& fixture = Controllers();
    PlainStateMachines machines;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            PlainFrame(fixture, machines);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kInstances);
}

void BM_Controllers(benchmark::State& state)
{
    Fixture& fixture = Controllers();
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            fixture.Frame();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kInstances);
}

BENCHMARK(BM_Baseline)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Controllers)->Iterations(2)->Unit(benchmark::kMillisecond);

uint64_t AllocationsInSteadyFrames()
{
    Fixture& fixture = Controllers();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int f = 0; f < 60; ++f)
        fixture.Frame();
    return MemoryManager::GetThreadAllocationCount() - before;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("AnimatorControllerBenchmark");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    std::printf("the plain state machines after %d frames differ from the controllers by at most %.4f\n", kFrames,
                double(LargestDifferenceFromPlain(Controllers())));
    std::printf("baseline: each instance's state machine written out plainly (its Speed parameter stored, transition "
                "tests on it, cross-fade, blend weights, normalized times), its clips' curves sampled and summed by "
                "weight into its own values\n");
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_Controllers/iterations:2", "BM_Baseline/iterations:2"}},
                              "the controllers at most 2x the baseline's processor time",
                              "per instance the same state machine written out: Speed stored and read, the transitions "
                              "tested, the cross-fade advanced, the blend weights and normalized times, and the 24 "
                              "curves sampled and summed into its own values, as each controller does");
    std::printf("\nheap allocations in 60 steady frames of %d controllers: %llu (goal: 0)\n", kInstances,
                static_cast<unsigned long long>(AllocationsInSteadyFrames()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
