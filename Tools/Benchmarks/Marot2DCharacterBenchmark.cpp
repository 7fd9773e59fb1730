// The sample character's whole frame as the story runs it (its Marot2DObject:
// the idle motion, the smile expression, eye blink, lip-sync on its voice, idle
// sway, pose, physics, the model's update and draw, drawn at once on the OpenGL ES
// device) beside its model's update and draw alone, frame by frame in the same
// run, both timed in the main thread's processor time.
// Then what steady frames allocate while the character speaks: its step, the
// story's sound manager and the audio mix.

#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Marot2D/CharacterRig.h"
#include "Tools/Marot2D/SampleCharacter.h"

#include <ctime>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kWarmUpFrames = 60;
constexpr int32_t kCountedFrames = 100;

Marot2DCharacterRig* gRig = nullptr;
std::vector<float> gVoice;

Marot2D::Marot2DRovedModel* Model()
{
    return gRig->Character()->get_Model()->get_Model();
}

// The voice again whenever it has ended: the character speaks all the time.
void KeepSpeaking()
{
    if (!gRig->IsVoicePlaying())
        gRig->PlayVoice(gVoice, 1, marot2d::kSampleVoiceRate);
}

// The main thread's processor time: the frame's own work, not the software
// rasteriser's threads (the same pixels for both) nor the waits on them.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each frame, in the same load: the character's whole step and the model alone
// updated and drawn, each timed, the model given first the parameters the step
// left the frame before, so that it deforms a changed model as the step does
// (the step restores its own parameters first). The two swap places every other
// frame: the one that follows the other's drawing is not the only one that waits.
double gCharacterSeconds = 0.0;
double gModelSeconds = 0.0;
int64_t gMeasuredFrames = 0;

struct ParameterFrames
{
    Marot2D::Marot2DRovedModel* model;
    std::vector<float> previous;

    // The model as the step left it the frame before, the step's frame kept for the next.
    void GiveThePreviousFrame()
    {
        for (size_t i = 0; i < previous.size(); ++i)
        {
            const float now = model->GetParameter(int32_t(i));
            model->SetParameter(int32_t(i), previous[i]);
            previous[i] = now;
        }
    }
};

double TimeCharacterStep()
{
    KeepSpeaking();
    gRig->AdvanceClocks();
    gRig->UpdateSound();
    const double start = ThreadSeconds();
    gRig->DrawCharacter();
    const double seconds = ThreadSeconds() - start;
    gRig->MixAudio();
    return seconds;
}

double TimeModelOnly(ParameterFrames& frames)
{
    frames.GiveThePreviousFrame();
    const double start = ThreadSeconds();
    gRig->DrawModelOnly();
    return ThreadSeconds() - start;
}

void BM_CharacterBesideModel(benchmark::State& state)
{
    ParameterFrames frames{Model(), {}};
    for (int32_t i = 0; i < frames.model->get_ModelContext()->_paramCount; ++i)
        frames.previous.push_back(frames.model->GetParameter(i));
    for (auto _ : state)
    {
        double character = 0.0, modelOnly = 0.0;
        if (gMeasuredFrames % 2 == 0)
        {
            character = TimeCharacterStep();
            modelOnly = TimeModelOnly(frames);
        }
        else
        {
            modelOnly = TimeModelOnly(frames);
            character = TimeCharacterStep();
        }
        gCharacterSeconds += character;
        gModelSeconds += modelOnly;
        ++gMeasuredFrames;
        state.SetIterationTime(character + modelOnly);
    }
}
BENCHMARK(BM_CharacterBesideModel)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintCharacterBesideModel()
{
    const double frames = double(std::max<int64_t>(gMeasuredFrames, 1));
    const double character = gCharacterSeconds / frames * 1e6, modelOnly = gModelSeconds / frames * 1e6;
    std::printf("\n%-40s %12s %12s %8s\n", "measured vs baseline (us a frame)", "measured", "baseline", "ratio");
    std::printf("%-40s %12.2f %12.2f %8.2f\n", "character's frame / model update+draw", character, modelOnly,
                modelOnly > 0 ? character / modelOnly : 0.0);
    std::printf("goal: the character's whole frame within 1.3x its model's update and draw (%lld frames)\n",
                static_cast<long long>(gMeasuredFrames));
}

// ---- Allocations ----

struct Allocations
{
    int64_t heap = 0;
    int64_t managed = 0;
};

template <typename Body> void Count(Allocations& total, Body body)
{
    const int64_t heap = int64_t(MemoryManager::GetThreadAllocationCount());
    const int64_t managed = ri2var::ThreadManagedAllocationCount();
    body();
    total.heap += int64_t(MemoryManager::GetThreadAllocationCount()) - heap;
    total.managed += ri2var::ThreadManagedAllocationCount() - managed;
}

void PrintAllocations(const char* what, const Allocations& counted)
{
    std::printf("  %-36s heap %6lld, managed %6lld\n", what, static_cast<long long>(counted.heap),
                static_cast<long long>(counted.managed));
}

// Steady frames while the voice plays (it is begun again outside the counted
// parts): the character's step, the sound manager, the mix; beside them the
// model's own update and draw.
void CountSteadyFrames()
{
    Allocations step, sound, mix, modelOnly;
    int32_t counted = 0;
    while (counted < kCountedFrames)
    {
        KeepSpeaking();
        gRig->AdvanceClocks();
        Count(sound, [] { gRig->UpdateSound(); });
        Count(step, [] { gRig->DrawCharacter(); });
        Count(mix, [] { gRig->MixAudio(); });
        Count(modelOnly, [] { gRig->DrawModelOnly(); });
        ++counted;
    }
    std::printf("\nallocations in %d steady frames while the character speaks (goal: none):\n", kCountedFrames);
    PrintAllocations("the character's step (update, draw)", step);
    PrintAllocations("the story's sound manager", sound);
    PrintAllocations("the audio mix", mix);
    PrintAllocations("beside: the model's update and draw", modelOnly);
}
} // namespace

int main(int argc, char** argv)
{
    Marot2DCharacterRig::StartEngine("Marot2DCharacterBenchmark", false);
    static Marot2DCharacterRig rig;
    gRig = &rig;
    rig.SetFrameSize(256, 256);
    std::string error;
    if (!rig.Start(error) || !rig.LoadSample(error))
    {
        std::printf("the character cannot run here: %s\n", error.c_str());
        return EXIT_SUCCESS;
    }
    rig.SetExpression(marot2d::kSampleSmileExpression);
    for (int16_t sample : marot2d::SampleVoiceSamples())
        gVoice.push_back(float(sample) / 32768.0f);
    // Warm-up: the idle motion and the smile under way, the masks' texture made.
    for (int32_t frame = 0; frame < kWarmUpFrames; ++frame)
    {
        KeepSpeaking();
        rig.Frame();
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintCharacterBesideModel();
    CountSteadyFrames();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
