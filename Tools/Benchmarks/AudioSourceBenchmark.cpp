// The audio module's frame on the main thread: 64 playing 3D sources and a moving
// listener, the processor time of the audio manager's frame update with the sound
// manager's update, beside a plain loop computing the same 64 distances and
// logarithmic gains and making the same kit calls straight on 64 kit channels.
// For reference, the earlier baseline: the same distances and gains with the 3D
// attributes written into an array instead of kit calls. Then the heap blocks a
// steady frame takes.
#include "External/SoundSystem/SoundSystem.h"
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
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/ThreadTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The benchmark's name and the texts in main say 64 as well, so they have to follow a change of
// this number.
constexpr int kSources = 64;
// Ten seconds at 60 frames a second. The reported time is for all of these frames together, not
// for one.
constexpr int kFrames = 600;

// Read by the audio manager's kit and moved on only by AudioFrame.
double gClock = 0.0;
// The plain kit's own output clock, so that neither system has to catch up on the other's frames.
double gPlainClock = 0.0;

// Spreads the sources over many distances: x swings wider as the index grows, up to 65 either way,
// y steps from 0 to 2 in halves, and z stays within 3. Source 0 is at (2, 0, 0) and source 1 at
// about (2.76, 0.5, 1.17). All three benchmarks use these positions.
Vector3f SourcePosition(int index)
{
    const float angle = float(index) * 0.4f;
    return Vector3f{std::cos(angle) * (2.0f + float(index)), 0.5f * float(index % 5), std::sin(angle) * 3.0f};
}

// Depends on the frame number alone, so each benchmark hears from the same path. x swings between
// -10 and 10, while z climbs to 4.95 and falls back to 0 every 100 frames.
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

// Builds the scene on the first call and returns the same one afterwards. The objects are never
// destroyed, so both the benchmark and PrintSteadyAllocations can work on them.
Scene& TheScene()
{
    static Scene scene = [] {
        Scene made;
        // Done before the audio manager is created and its settings applied, so that its sound
        // runs on the clock AudioFrame moves.
        SoundSystem::ConfigureNoSoundOutput([](void*) { return gClock; }, nullptr, nullptr);
        made.manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        made.manager->ResetToDefaults();
        made.manager->ApplySettings();
        const std::string path = (std::filesystem::temp_directory_path() / "roved-audio-source-bench.wav").string();
        // ThePlainKit opens this same file by its path, so the scene has to be built before the
        // plain kit.
        SoundFiles::WriteFile(path, SoundFiles::Wav(SoundFiles::StereoRamp(48000), 2, SoundFiles::kRate, 16, false));
        made.clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        SampleClip::Settings settings;
        settings.resource.m_Source = path;
        // The size is read from the file just written, so this has to come after WriteFile.
        settings.resource.m_Size = std::filesystem::file_size(path);
        made.clip->SetSettings(settings);

        // The null pointer marks the end of the list of component names.
        const char* const listenerParts[] = {"Transform", "AudioListener", nullptr};
        made.listener = CreateGameObject("Listener", listenerParts);
        const char* const sourceParts[] = {"Transform", nullptr};
        for (int i = 0; i < kSources; ++i)
        {
            GameObject* object = CreateGameObjectWithHideFlags("Source", false, 0, sourceParts);
            object->GetTransform()->SetPosition(SourcePosition(i));
            auto* source = static_cast<AudioSource*>(AddComponent(*object, ClassID::AudioSource));
            // Activating the object must not start the sound by itself; the explicit Play below
            // does that, once the clip, loop and blend are set and the object is active.
            source->SetPlayOnAwake(false);
            source->SetClip(made.clip);
            // Looped so that the source still plays after thousands of frames; a source that had
            // stopped would make the measured frame cheaper.
            source->SetLoop(true);
            // Fully 3D, which the plain kit matches with a pan level of 1.
            source->SetSpatialBlend(1.0f);
            object->Activate();
            source->Play();
            made.sources.push_back(object);
        }
        return made;
    }();
    return scene;
}

// One frame as the benchmark counts it. The listener moves and the clock advances first, so that
// the manager's update works with this frame's position and time; the sound manager's update
// follows.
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
    // Thirty frames outside the timing let the sources settle after they start.
    for (int frame = 0; frame < 30; ++frame)
        AudioFrame(scene, frame);
    for (auto _ : state)
    {
        // Counts this thread's processor time only, so mixing done on other threads is not part of
        // the result.
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            AudioFrame(scene, frame);
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The same work without the engine, on a kit system of its own with 64 playing
// 3D channels of the same sound: the listener's attributes, then per source its
// velocity, distance to the listener and logarithmic gain, and the kit calls a
// playing source makes every frame (the playing query, 3D attributes, pan level,
// spread, pan, the reverb record read and written back, volume), then the kit's
// update.
struct PlainKit
{
    // Separate from the audio manager's system, so the channels here are driven by nothing but the
    // benchmark's own calls.
    SoundSystem::System* system = nullptr;
    std::vector<SoundSystem::Channel*> channels;
};

// Made once, on the first call, and kept to the end like the scene. The output and its clock are
// set before init, and init asks for exactly as many channels as there are sources.
PlainKit& ThePlainKit()
{
    static PlainKit kit = [] {
        PlainKit made;
        SoundSystem::System_Create(&made.system);
        made.system->setOutput(SoundSystem::kOutputNoSound);
        made.system->setOutputClock([](void*) { return gPlainClock; }, nullptr);
        made.system->init(kSources, 0, nullptr);
        const std::string path = (std::filesystem::temp_directory_path() / "roved-audio-source-bench.wav").string();
        SoundSystem::Sound* sound = nullptr;
        // The sound loops, like the engine's sources, so that the channels keep playing through
        // all iterations.
        made.system->createSound(path.c_str(),
                                 SoundSystem::kModeCreateSample | SoundSystem::kMode3D | SoundSystem::kModeLoopNormal,
                                 nullptr, &sound);
        for (int i = 0; i < kSources; ++i)
        {
            SoundSystem::Channel* channel = nullptr;
            made.system->playSound(SoundSystem::kChannelFree, sound, false, &channel);
            made.channels.push_back(channel);
        }
        return made;
    }();
    return kit;
}

void BM_PlainKitCallsDistancesAndGains(benchmark::State& state)
{
    PlainKit& kit = ThePlainKit();
    std::vector<Vector3f> positions(kSources);
    for (int i = 0; i < kSources; ++i)
        positions[size_t(i)] = SourcePosition(i);
    // The sources stand still, so their velocities come out as 0. The subtraction is still done
    // for each source and frame, because it is part of the work being compared.
    std::vector<Vector3f> last = positions;
    Vector3f lastListener = ListenerPosition(0);
    const SoundSystem::Vector3 forward{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            gPlainClock += 1.0 / 60.0;
            const Vector3f listener = ListenerPosition(frame);
            // Movement per frame times 60 gives units per second. From frame 0 to frame 1 the
            // listener moves 0.1 in x and 0.05 in z, a velocity of about (6, 0, 3).
            const Vector3f listenerVelocity = (listener - lastListener) * 60.0f;
            lastListener = listener;
            const SoundSystem::Vector3 listenerAt{listener.x, listener.y, listener.z};
            const SoundSystem::Vector3 listenerMoving{listenerVelocity.x, listenerVelocity.y, listenerVelocity.z};
            kit.system->set3DListenerAttributes(0, &listenerAt, &listenerMoving, &forward, &up);
            for (int i = 0; i < kSources; ++i)
            {
                SoundSystem::Channel* channel = kit.channels[size_t(i)];
                bool playing = false;
                // A channel whose handle is no longer valid is skipped, along with all its calls.
                // PrintSteadyAllocations therefore also reports how many of these channels still
                // play.
                if (channel->isPlaying(&playing) == SoundSystem::kErrInvalidHandle)
                    continue;
                const Vector3f& p = positions[size_t(i)];
                const Vector3f velocity = (p - last[size_t(i)]) * 60.0f;
                last[size_t(i)] = p;
                const SoundSystem::Vector3 at{p.x, p.y, p.z}, moving{velocity.x, velocity.y, velocity.z};
                channel->set3DAttributes(&at, &moving);
                const float distance = Magnitude(p - listener);
                channel->set3DPanLevel(1.0f);
                channel->set3DSpread(0.0f);
                channel->setPan(0.0f);
                SoundSystem::ReverbChannelProperties reverb{};
                // The record is read, changed in one field and written back, so its other values
                // stay as the kit had them.
                channel->getReverbProperties(&reverb);
                reverb.room = 0;
                channel->setReverbProperties(&reverb);
                // The gain is one over the distance: 0.25 at 4 units, and held at 1 for anything
                // nearer than 1 unit. The lower bound on the distance avoids a division by zero
                // when source and listener coincide.
                const float gain = std::clamp(1.0f / std::max(distance, 0.000001f), 0.0f, 1.0f);
                channel->setVolume(gain);
            }
            // Called once per frame, after all channels have their new values.
            kit.system->update();
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The earlier baseline, kept for reference: distances to the listener,
// logarithmic gains and position and velocity written per source, no kit.
void BM_PlainLoopDistancesAndGains(benchmark::State& state)
{
    std::vector<Vector3f> positions(kSources);
    for (int i = 0; i < kSources; ++i)
        positions[size_t(i)] = SourcePosition(i);
    // Seven floats per source, 448 in all: three for the position, three for the velocity and one
    // for the gain.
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
            // Keeps the compiler from dropping the writes, as nothing else reads the array.
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The iteration count and the manual time become part of each benchmark's registered name, and
// main looks the results up by that full name.
BENCHMARK(BM_AudioFrameWith64Sources)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainKitCallsDistancesAndGains)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainLoopDistancesAndGains)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PrintSteadyAllocations()
{
    Scene& scene = TheScene();
    // The listener jumps back to the start of its path here, and these frames absorb what that and
    // any first-time work may allocate.
    for (int frame = 0; frame < 30; ++frame)
        AudioFrame(scene, frame);
    // Counts the blocks of every thread in the process, so those taken off the main thread show up
    // too.
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (int frame = 0; frame < kFrames; ++frame)
        AudioFrame(scene, frame);
    const uint64_t blocks = MemoryManager::GetProcessAllocationCount() - before;
    // Checked after the blocks are counted, so the queries cannot add to them. The number shows
    // whether the frames really had 64 sources to update; with silent ones, a low time or a count
    // of 0 would say little.
    int playing = 0;
    for (GameObject* object : scene.sources)
        playing += static_cast<AudioSource*>(object->QueryComponentExactClassID(ClassID::AudioSource))->IsPlaying();
    int plainPlaying = 0;
    for (SoundSystem::Channel* channel : ThePlainKit().channels)
    {
        bool channelPlaying = false;
        channel->isPlaying(&channelPlaying);
        plainPlaying += channelPlaying;
    }
    std::printf("\nplaying sources: %d of %d (the plain kit's channels: %d)\n", playing, kSources, plainPlaying);
    std::printf("\nheap blocks over %d steady frames of %d playing sources: %llu (goal 0)\n", kFrames, kSources,
                static_cast<unsigned long long>(blocks));
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("bench");
    // The file system and the classes have to be in place before TheScene creates objects by class
    // ID and gives the clip a file to load.
    CreateFileSystem();
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    // Both are built before anything is measured, and in this order, because the plain kit opens
    // the sound file that the scene writes.
    TheScene();
    ThePlainKit();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_AudioFrameWith64Sources/iterations:3/manual_time",
                                "BM_PlainKitCallsDistancesAndGains/iterations:3/manual_time"}},
                              "main-thread processor time of the audio frame at most 3 times the plain loop's",
                              "a kit system of its own with 64 playing 3D channels: the listener's attributes, then "
                              "per source its velocity, distance and logarithmic gain and the kit calls a playing "
                              "source makes every frame, then the kit's update, as the audio manager's frame does");
    // No goal is passed for this pair; it is shown for reference only.
    reporter.PrintComparisons({{"BM_AudioFrameWith64Sources/iterations:3/manual_time",
                                "BM_PlainLoopDistancesAndGains/iterations:3/manual_time"}},
                              nullptr,
                              "(the earlier baseline, for reference) the same distances and logarithmic gains and "
                              "each source's position and velocity written into an array, with no kit call");
    // Runs after the benchmarks, because it moves the same scene and clock on by another 630
    // frames.
    PrintSteadyAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
