// The audio module's frame on the main thread: 64 playing 3D sources and a moving
// listener, the processor time of the audio manager's frame update with the sound
// manager's update, beside a plain loop computing the same 64 distances,
// logarithmic gains and 3D writes into an array. Then the heap blocks a steady
// frame takes.
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Misc/EngineClassList.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/ThreadTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace
{
constexpr int kSources = 64;
constexpr int kFrames = 600;

double gClock = 0.0;

Vector3f SourcePosition(int index)
{
    const float angle = float(index) * 0.4f;
    return Vector3f{std::cos(angle) * (2.0f + float(index)), 0.5f * float(index % 5), std::sin(angle) * 3.0f};
}

Vector3f ListenerPosition(int frame)
{
    return Vector3f{std::sin(float(frame) * 0.01f) * 10.0f, 0.0f, float(frame % 100) * 0.05f};
}

struct Scene
{
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    GameObject* listener = nullptr;
    std::vector<GameObject*> sources;
};

Scene& TheScene()
{
    static Scene scene = [] {
        Scene made;
        SoundSystem::ConfigureNoSoundOutput([](void*) { return gClock; }, nullptr, nullptr);
        made.manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        made.manager->ResetToDefaults();
        made.manager->ApplySettings();
        const std::string path = (std::filesystem::temp_directory_path() / "roved-audio-source-bench.wav").string();
        SoundFiles::WriteFile(path, SoundFiles::Wav(SoundFiles::StereoRamp(48000), 2, SoundFiles::kRate, 16, false));
        made.clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        SampleClip::Settings settings;
        settings.resource.m_Source = path;
        settings.resource.m_Size = std::filesystem::file_size(path);
        made.clip->SetSettings(settings);

        const char* const listenerParts[] = {"Transform", "AudioListener", nullptr};
        made.listener = CreateGameObject("Listener", listenerParts);
        const char* const sourceParts[] = {"Transform", nullptr};
        for (int i = 0; i < kSources; ++i)
        {
            GameObject* object = CreateGameObjectWithHideFlags("Source", false, 0, sourceParts);
            object->GetTransform()->SetPosition(SourcePosition(i));
            auto* source = static_cast<AudioSource*>(AddComponent(*object, ClassID::AudioSource));
            source->SetPlayOnAwake(false);
            source->SetClip(made.clip);
            source->SetLoop(true);
            source->SetSpatialBlend(1.0f);
            object->Activate();
            source->Play();
            made.sources.push_back(object);
        }
        return made;
    }();
    return scene;
}

void AudioFrame(Scene& scene, int frame)
{
    scene.listener->GetTransform()->SetPosition(ListenerPosition(frame));
    gClock += 1.0 / 60.0;
    scene.manager->FrameUpdate();
    scene.manager->GetSoundManager()->Update();
}

void BM_AudioFrameWith64Sources(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int frame = 0; frame < 30; ++frame)
        AudioFrame(scene, frame);
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            AudioFrame(scene, frame);
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The same work without the engine: distances to the listener, logarithmic gains
// and position and velocity written per source.
void BM_PlainLoopDistancesAndGains(benchmark::State& state)
{
    std::vector<Vector3f> positions(kSources);
    for (int i = 0; i < kSources; ++i)
        positions[size_t(i)] = SourcePosition(i);
    std::vector<float> out(size_t(kSources) * 7);
    std::vector<Vector3f> last = positions;
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const Vector3f listener = ListenerPosition(frame);
            for (int i = 0; i < kSources; ++i)
            {
                const Vector3f& p = positions[size_t(i)];
                const Vector3f velocity = (p - last[size_t(i)]) * 60.0f;
                last[size_t(i)] = p;
                const float distance = Magnitude(p - listener);
                const float gain = std::clamp(1.0f / std::max(distance, 0.000001f), 0.0f, 1.0f);
                float* record = &out[size_t(i) * 7];
                record[0] = p.x;
                record[1] = p.y;
                record[2] = p.z;
                record[3] = velocity.x;
                record[4] = velocity.y;
                record[5] = velocity.z;
                record[6] = gain;
            }
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

BENCHMARK(BM_AudioFrameWith64Sources)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainLoopDistancesAndGains)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PrintSteadyAllocations()
{
    Scene& scene = TheScene();
    for (int frame = 0; frame < 30; ++frame)
        AudioFrame(scene, frame);
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (int frame = 0; frame < kFrames; ++frame)
        AudioFrame(scene, frame);
    const uint64_t blocks = MemoryManager::GetProcessAllocationCount() - before;
    int playing = 0;
    for (GameObject* object : scene.sources)
        playing += static_cast<AudioSource*>(object->QueryComponentExactClassID(ClassID::AudioSource))->IsPlaying();
    std::printf("\nplaying sources: %d of %d\n", playing, kSources);
    std::printf("\nheap blocks over %d steady frames of %d playing sources: %llu (goal 0)\n", kFrames, kSources,
                static_cast<unsigned long long>(blocks));
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("bench");
    CreateFileSystem();
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    TheScene();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_AudioFrameWith64Sources/iterations:3/manual_time",
                                "BM_PlainLoopDistancesAndGains/iterations:3/manual_time"}},
                              "main-thread processor time of the audio frame at most 3 times the plain loop's");
    PrintSteadyAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
