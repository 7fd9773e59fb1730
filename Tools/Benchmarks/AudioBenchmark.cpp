// The sound-system kit's two hot paths beside plain loops doing the same work, in
// one run: 32 voices of 48 kHz stereo 16-bit PCM mixed for 60 s (the mixer
// thread's processor time beside a loop summing the same buffers with the same
// gains), and 60 s of Ogg Vorbis through a stream (the stream thread's processor
// time beside ov_read_float alone). Then the heap blocks a steady mix block and a
// steady update take.
#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/AudioKitHooks.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/ThreadTime.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
using namespace SoundSystem;

constexpr int32_t kRate = 48000;
constexpr int32_t kVoices = 32;
// Sets both the length of the sounds and the number of updates that play them, so the kit and the
// plain loops cover the same stretch of audio.
constexpr double kSeconds = 60.0;
constexpr uint32_t kBlock = 1024;

// ---- The sounds ------------------------------------------------------------------------------

// 60 s of stereo 16-bit PCM: a slow sweep, so that no voice repeats another.
std::vector<int16_t> VoiceSamples()
{
    const size_t frames = size_t(kSeconds * kRate);
    std::vector<int16_t> samples(frames * 2);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        // The phase is accumulated rather than computed from i, so the wave has no jump when the
        // frequency changes. The frequency climbs from 220 Hz to almost 700 Hz within each second,
        // then starts over.
        phase += 2.0 * M_PI * (220.0 + double(i % 48000) / 100.0) / kRate;
        samples[2 * i] = int16_t(12000.0 * std::sin(phase));
        samples[2 * i + 1] = int16_t(12000.0 * std::cos(phase));
    }
    return samples;
}

// Built on the first call and kept until the program ends; main makes that call early so that no
// benchmark pays for it.
const std::vector<int16_t>& Voice()
{
    static const std::vector<int16_t> samples = VoiceSamples();
    return samples;
}

// Gains run from 0.02 to 0.051 and add up to 1.136 over the 32 voices. With samples peaking at
// 12,000 of 32,768, the full mix stays under about 0.42, well inside the range of -1 to 1.
float GainOf(int voice)
{
    return 0.02f + 0.001f * float(voice);
}

const SoundFiles::Bytes& OggMinute()
{
    static const SoundFiles::Bytes bytes = SoundFiles::Ogg(SoundFiles::Tone(440.0, kRate, kSeconds), 1, kRate);
    return bytes;
}

// ---- A kit on the no-sound output --------------------------------------------------------------

double gClock = 0.0;

// The kit takes its time from here instead of from a real clock. The benchmarks move gClock by
// hand, so a minute of sound need not take a minute to run.
double ReadClock(void*)
{
    return gClock;
}

System* MakeSystem()
{
    // Set before the system is created, so that the kit's memory comes from the engine's
    // allocator, whose count PrintSteadyAllocations reads.
    Memory_Initialize(&AudioKitAllocate, &AudioKitReallocate, &AudioKitFree);
    System* system = nullptr;
    System_Create(&system);
    system->setOutput(kOutputNoSound);
    system->setDSPBufferSize(kBlock, 4);
    system->setSoftwareChannels(kVoices);
    system->setOutputClock(&ReadClock, nullptr);
    // An earlier benchmark may have left the clock at about 60 s; each new system starts from 0.
    gClock = 0.0;
    system->init(64, 0, nullptr);
    return system;
}

// Raw samples carry no header, so the channel count, rate and format have to be given here, and
// the length is in bytes: 5,760,000 samples make 11,520,000. The sound loops because voice 31
// starts 1,147,000 frames in, about 24 s, and would otherwise end well before the 60 s are over.
Sound* VoiceSound(System& system)
{
    const std::vector<int16_t>& samples = Voice();
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.length = uint32_t(samples.size() * sizeof(int16_t));
    exinfo.numChannels = 2;
    exinfo.defaultFrequency = kRate;
    exinfo.format = kSoundFormatPCM16;
    Sound* sound = nullptr;
    system.createSound(reinterpret_cast<const char*>(samples.data()),
                       kModeOpenMemory | kModeOpenRaw | kModeCreateSample | kModeLoopNormal, &exinfo, &sound);
    return sound;
}

// Plays the 32 voices, each at its own offset and gain, and returns when they run.
void StartVoices(System& system, Sound* sound)
{
    for (int voice = 0; voice < kVoices; ++voice)
    {
        Channel* channel = nullptr;
        // Started paused, so that nothing is heard from the voice before its gain and position are
        // set.
        system.playSound(kChannelFree, sound, true, &channel);
        channel->setVolume(GainOf(voice));
        channel->setPosition(uint32_t(voice) * 37000u, kTimeUnitPCM);
        channel->setPaused(false);
    }
}

// ---- Benchmarks ------------------------------------------------------------------------------

void BM_KitMixes32Voices(benchmark::State& state)
{
    for (auto _ : state)
    {
        System* system = MakeSystem();
        Sound* sound = VoiceSound(*system);
        StartVoices(*system, sound);
        double before = 0.0;
        // Read after the voices are set up; only the difference to the reading after the updates
        // is reported, which leaves out the mixer time used until now.
        system->getProcessorTimes(&before, nullptr);
        // 3,600 updates of 1/60 s move the clock through 60 s. Each step is worth 800 frames at 48
        // kHz, less than one block of 1,024.
        for (int frame = 0; frame < int(kSeconds * 60.0); ++frame)
        {
            gClock += 1.0 / 60.0;
            system->update();
        }
        double after = 0.0;
        system->getProcessorTimes(&after, nullptr);
        state.SetIterationTime(after - before);
        system->release();
    }
}

void BM_PlainLoopSums32Voices(benchmark::State& state)
{
    const size_t frames = Voice().size() / 2;
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        // A fresh copy each time, as the kit has its own fresh copy of the sound.
        const std::vector<int16_t> samples = Voice();
        // The clock starts after the copy, so only converting and summing are timed.
        const double before = ThreadSeconds();
        // 2,880,000 frames hold 2,812 and a half blocks; the added one covers the remainder, which
        // makes 2,813.
        const size_t blocks = size_t(kSeconds * kRate) / kBlock + 1;
        for (size_t block = 0; block < blocks; ++block)
        {
            std::memset(out.data(), 0, out.size() * sizeof(float));
            for (int voice = 0; voice < kVoices; ++voice)
            {
                // The same offsets as in StartVoices. Wrapping one block short of the end leaves a
                // whole block to read from any start: voice 31 at block 1,693 would stand at frame
                // 2,880,632, and goes on from frame 1,656.
                const size_t start = (size_t(voice) * 37000u + block * kBlock) % (frames - kBlock);
                const int16_t* source = samples.data() + start * 2;
                // Scaling from 16 bits to the range -1 to 1 is folded into the gain, so the inner
                // loop needs one multiplication per sample.
                const float gain = GainOf(voice) * (1.0f / 32768.0f);
                for (uint32_t i = 0; i < kBlock; ++i)
                {
                    out[2 * i] += float(source[2 * i]) * gain;
                    out[2 * i + 1] += float(source[2 * i + 1]) * gain;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(ThreadSeconds() - before);
    }
}

void BM_KitStreamsAMinuteOfOgg(benchmark::State& state)
{
    const SoundFiles::Bytes& bytes = OggMinute();
    for (auto _ : state)
    {
        // Each iteration opens a system and a stream of its own, so it decodes from the beginning
        // of the file.
        System* system = MakeSystem();
        CreateSoundExInfo exinfo{};
        exinfo.cbSize = sizeof(exinfo);
        exinfo.length = uint32_t(bytes.size());
        Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory | kModeCreateStream, &exinfo,
                            &sound);
        Channel* channel = nullptr;
        system->playSound(kChannelFree, sound, false, &channel);
        double before = 0.0;
        // The stream thread's time is the second result; the mixer's, the first, is not asked for.
        system->getProcessorTimes(nullptr, &before);
        // One second more than the sound lasts, 3,660 updates in all, so that the stream can reach
        // its end.
        for (int frame = 0; frame < int((kSeconds + 1.0) * 60.0); ++frame)
        {
            gClock += 1.0 / 60.0;
            system->update();
        }
        double after = 0.0;
        system->getProcessorTimes(nullptr, &after);
        state.SetIterationTime(after - before);
        system->release();
    }
}

struct MemoryReader
{
    // Borrowed, not owned: the bytes have to outlive the reader.
    const SoundFiles::Bytes* bytes;
    size_t position;
};

// Has the shape of fread, as vorbisfile expects, and returns whole items rather than bytes. The
// count is cut to what is left, so at the end it copies nothing and returns 0, which the decoder
// takes as the end of the file. The size must not be 0, since the result is divided by it.
size_t ReadMemory(void* buffer, size_t size, size_t count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const size_t copied = std::min(size * count, reader->bytes->size() - reader->position);
    std::memcpy(buffer, reader->bytes->data() + reader->position, copied);
    reader->position += copied;
    return copied / size;
}

void BM_PlainOggReadFloat(benchmark::State& state)
{
    const SoundFiles::Bytes& bytes = OggMinute();
    for (auto _ : state)
    {
        const double before = ThreadSeconds();
        MemoryReader reader{&bytes, 0};
        OggVorbis_File file;
        // Without a seek callback vorbisfile reads the data as a plain forward stream, and without
        // a close callback ov_clear leaves the memory alone.
        ov_open_callbacks(&reader, &file, nullptr, 0, {&ReadMemory, nullptr, nullptr, nullptr});
        int section = 0;
        float** pcm = nullptr;
        long total = 0;
        // Starts at 1 only to enter the loop. ov_read_float returns the frames decoded, 0 at the
        // end and a negative number on an error; the last two both stop the loop and add nothing
        // to the total.
        for (long got = 1; got > 0;)
        {
            got = ov_read_float(&file, &pcm, 4096, &section);
            total += got > 0 ? got : 0;
        }
        benchmark::DoNotOptimize(total);
        ov_clear(&file);
        state.SetIterationTime(ThreadSeconds() - before);
    }
}

// The library appends the iteration count and the manual-time mark to these names. The strings
// given to PrintComparisons in main contain both, so they have to change along with these
// settings.
BENCHMARK(BM_KitMixes32Voices)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainLoopSums32Voices)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_KitStreamsAMinuteOfOgg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainOggReadFloat)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Heap blocks of the whole process (the kit's come through the engine's allocator)
// over steady updates of the 32 voices, each mixing a block or two.
void PrintSteadyAllocations()
{
    System* system = MakeSystem();
    Sound* sound = VoiceSound(*system);
    StartVoices(*system, sound);
    // Half a second of updates first, so that what starting the voices allocates is not counted.
    for (int frame = 0; frame < 30; ++frame)
    {
        gClock += 1.0 / 60.0;
        system->update();
    }
    // The count covers the whole process, because the kit also works on threads other than this
    // one.
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    constexpr int kFrames = 600;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        gClock += 1.0 / 60.0;
        system->update();
    }
    // Read before printing, so that blocks printf may take are left out. The number of mix blocks
    // shown is 600 * 48,000 / 60 / 1,024 = 468, rounded down.
    const uint64_t blocks = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("\nheap blocks over %d steady updates (%d mix blocks of 32 voices): %llu (goal 0)\n", kFrames,
                int(kFrames * kRate / 60 / int(kBlock)), static_cast<unsigned long long>(blocks));
    system->release();
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    // The sounds are made before anything is measured.
    Voice();
    OggMinute();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_KitMixes32Voices/iterations:3/manual_time", "BM_PlainLoopSums32Voices/iterations:3/manual_time"}},
        "mixer processor time at most 1.5 times the plain loop's",
        "the same 32 voices' 16-bit buffers converted and summed with the same gains into a stereo float block, as the "
        "mixer does for each block");
    reporter.PrintComparisons(
        {{"BM_KitStreamsAMinuteOfOgg/iterations:3/manual_time", "BM_PlainOggReadFloat/iterations:3/manual_time"}},
        "stream thread processor time at most 1.15 times ov_read_float alone",
        "the same minute of Ogg Vorbis decoded by ov_read_float into float samples, the decoding the stream thread "
        "also does before it hands the samples on");
    PrintSteadyAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
