/*
 * Checks the mixer by its results: exact values in the recording, sample positions in the event
 * log, and state read from channels. Tests set a channel up while it is paused wherever its first
 * frame matters, advance the clock, and then compare. Callbacks have no access to a test's locals,
 * so they leave what they saw in globals that the test prepares beforehand. Recordings are
 * interleaved stereo, so frame n has its left value at 2n and its right value at 2n + 1.
 */
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tools/Audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace SoundSystem;

namespace
{
// Written as 32-bit float, so the values reach the mixer without rounding. The mode adds flags
// such as looping or 3D to the sample flag.
Sound* FloatSound(KitSystem& system, const std::vector<float>& interleaved, int32_t channels, Mode mode = kModeDefault)
{
    return system.SoundFromBytes(SoundFiles::Wav(interleaved, channels, SoundFiles::kRate, 32, true), mode | kModeCreateSample);
}

size_t FirstNonZeroFrame(const std::vector<float>& mix)
{
    // Value 24690 belongs to frame 12345. A silent mix gives its own frame count, one past the
    // last frame.
    for (size_t i = 0; i < mix.size(); ++i)
    {
        if (mix[i] != 0.0f)
            return i / 2;
    }
    return mix.size() / 2;
}

struct CallbackLog
{
    std::atomic<int> ends{0};
    std::atomic<int> virtualChanges{0};
    std::thread::id thread;
    bool duringUpdate = false;
};
// RecordCallback uses this without a null check, so a test points it at its log before giving a
// channel the callback.
CallbackLog* gCallbacks = nullptr;
bool gInUpdate = false;

Result RecordCallback(Channel*, int32_t type, void*, void*)
{
    if (type == kChannelCallbackEnd)
        ++gCallbacks->ends;
    else if (type == kChannelCallbackVirtualVoice)
        ++gCallbacks->virtualChanges;
    // The thread and the update flag are those of the latest callback, whatever its type.
    gCallbacks->thread = std::this_thread::get_id();
    gCallbacks->duringUpdate = gInUpdate;
    return kOK;
}
} // namespace

TEST(SoundSystemMixer, HalfVolumeInAHalfVolumeGroupRecordsAQuarterExactly)
{
    KitSystem system;
    const std::vector<float> input = SoundFiles::StereoRamp(20000);
    Sound* sound = FloatSound(system, input, 2);
    ASSERT_NE(nullptr, sound);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kOK, system->createChannelGroup("half", &group));
    group->setVolume(0.5f);
    // Held back until both volumes and the group are in place; otherwise the first frames could be
    // mixed too loud.
    Channel* channel = system.Play(sound, true);
    channel->setVolume(0.5f);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    system.Run(0.6);

    const std::vector<float> mix = system.CloseAndReadRecording();
    ASSERT_GE(mix.size(), input.size());
    // Halving twice multiplies by 0.25, a power of two, which a float does without rounding. That
    // is why the comparison is exact.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(input[i] * 0.25f, mix[i]) << "sample " << i;
    EXPECT_EQ(0.0f, mix[input.size()]);
}

TEST(SoundSystemMixer, DelaysLandOnTheirSamples)
{
    KitSystem system;
    // Far longer than the end delay, so the end at 30001 comes from the delay and not from the
    // sound running out.
    Sound* sound = FloatSound(system, std::vector<float>(96000, 0.5f), 1);
    Channel* channel = system.Play(sound, true);
    // The clock is passed as a high and a low half; 12345 fits in the low one.
    channel->setDelay(kDelayDSPClockStart, 0, 12345);
    channel->setDelay(kDelayDSPClockEnd, 0, 30001);
    channel->setPaused(false);
    system.Run(1.0);

    const std::vector<OutputEvent> events = system.Events();
    const std::vector<float> mix = system.CloseAndReadRecording();
    EXPECT_EQ(12345u, FirstNonZeroFrame(mix));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(OutputEvent::kStart, events[0].kind);
    EXPECT_EQ(12345u, events[0].sample);
    EXPECT_EQ(OutputEvent::kEnd, events[1].kind);
    EXPECT_EQ(30001u, events[1].sample);
    // The end is exclusive: frame 30000 still sounds and frame 30001 is silent.
    EXPECT_NE(0.0f, mix[30000 * 2]);
    EXPECT_EQ(0.0f, mix[30001 * 2]);
}

TEST(SoundSystemMixer, EndCallbackArrivesOnTheUpdatingThread)
{
    CallbackLog log;
    gCallbacks = &log;
    KitSystem system;
    Sound* sound = FloatSound(system, std::vector<float>(4800, 0.5f), 1);
    Channel* channel = system.Play(sound);
    channel->setCallback(&RecordCallback);
    // Stops at the first end callback, or after 30 frames, half a second, if none comes.
    for (int frame = 0; frame < 30 && log.ends == 0; ++frame)
    {
        // Raised just around the update, so the callback can record that it was called from inside
        // it.
        gInUpdate = true;
        system.Advance(1.0 / 60.0);
        gInUpdate = false;
    }
    EXPECT_EQ(1, log.ends.load());
    EXPECT_EQ(std::this_thread::get_id(), log.thread);
    EXPECT_TRUE(log.duringUpdate);
    const std::vector<OutputEvent> events = system.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(4800u, events[1].sample - events[0].sample);
    gCallbacks = nullptr;
}

TEST(SoundSystemMixer, VoicesPastTheVirtualCountAreRefusedAndTheLeastImportantGoVirtual)
{
    CallbackLog log;
    gCallbacks = &log;
    KitSystem::Options options;
    // Four channels may play at once, but no more than two of them are really mixed.
    options.maxChannels = 4;
    options.realChannels = 2;
    KitSystem system(options);
    // Looped, so that no channel ends by itself and frees a place during the test.
    Sound* sound = FloatSound(system, std::vector<float>(4800, 0.5f), 1, kModeLoopNormal);
    Channel* channels[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        channels[i] = system.Play(sound);
        ASSERT_NE(nullptr, channels[i]);
        // Priorities are 10, 20, 30 and 40, and a lower number matters more: the first two
        // channels are expected to stay real.
        channels[i]->setPriority(10 * (i + 1));
        channels[i]->setCallback(&RecordCallback);
    }
    Channel* refused = nullptr;
    // Calls the system directly because Play turns a failure into a null pointer and loses the
    // code.
    EXPECT_EQ(kErrChannelAlloc, system->playSound(kChannelFree, sound, false, &refused));
    system.Advance(0.05);
    bool isVirtual[4] = {};
    for (int i = 0; i < 4; ++i)
        channels[i]->isVirtual(&isVirtual[i]);
    EXPECT_FALSE(isVirtual[0]);
    EXPECT_FALSE(isVirtual[1]);
    EXPECT_TRUE(isVirtual[2]);
    EXPECT_TRUE(isVirtual[3]);
    // One change for each of the two channels that went virtual; the real ones report nothing.
    EXPECT_EQ(2, log.virtualChanges.load());

    // Once a real one stops, the most important virtual one becomes real.
    channels[0]->stop();
    system.Advance(0.05);
    // Priority 30 goes ahead of the other virtual channel's 40.
    channels[2]->isVirtual(&isVirtual[2]);
    EXPECT_FALSE(isVirtual[2]);
    gCallbacks = nullptr;
}

TEST(SoundSystemMixer, DoubleFrequencyPlaysInHalfTheFramesAndALoopNeverEnds)
{
    KitSystem system;
    Sound* once = FloatSound(system, std::vector<float>(9600, 0.5f), 1);
    Channel* fast = system.Play(once, true);
    fast->setFrequency(2.0f * SoundFiles::kRate);
    fast->setPaused(false);
    Sound* looped = FloatSound(system, std::vector<float>(1000, 0.25f), 1, kModeLoopNormal);
    Channel* loop = system.Play(looped);
    system.Run(0.5);
    bool playing = false;
    loop->isPlaying(&playing);
    EXPECT_TRUE(playing);
    const std::vector<OutputEvent> events = system.Events();
    // Two starts and one end; an end from the loop would make four.
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(OutputEvent::kEnd, events[2].kind);
    // 9600 frames at twice the rate take 4800. The faster sound was started first, so event 0 is
    // its start.
    EXPECT_EQ(4800u, events[2].sample - events[0].sample);
}

namespace
{
std::atomic<bool> gFilterOnMainThread{false};
std::thread::id gMainThread;

Result HalveRead(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    // Only a flag is set here, and the test checks it at the end. It is atomic because the filter
    // may run on another thread.
    if (std::this_thread::get_id() == gMainThread)
        gFilterOnMainThread = true;
    // The buffers are interleaved: 1024 frames of 2 channels are 2048 values.
    for (uint32_t i = 0; i < length * uint32_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kOK;
}
} // namespace

TEST(SoundSystemMixer, AUnitAddedToAGroupFiltersItOnTheMixerThreadUnlessBypassed)
{
    // Set before the system exists, so the filter cannot run before the value is there.
    gMainThread = std::this_thread::get_id();
    KitSystem system;
    DSPDescription description{};
    std::strcpy(description.name, "Halve");
    description.read = &HalveRead;
    DSP* halve = nullptr;
    ASSERT_EQ(kOK, system->createDSP(&description, &halve));
    ChannelGroup* group = nullptr;
    system->createChannelGroup("filtered", &group);
    ASSERT_EQ(kOK, group->addDSP(halve, nullptr));
    DSP* head = nullptr;
    group->getDSPHead(&head);
    DSP* above = nullptr;
    // The signal leaves the group's head through its output, so finding the new unit there shows
    // that it sits in the path.
    head->getOutput(0, &above, nullptr);
    EXPECT_EQ(halve, above);

    // Stereo on purpose: a mono sound would be scaled by its panning, and 0.5 would not come
    // through as 0.5.
    Sound* sound = FloatSound(system, std::vector<float>(96000, 0.5f), 2);
    Channel* channel = system.Play(sound, true);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    system.Advance(0.1);
    halve->setBypass(true);
    // Read after the bypass and before the next advance, so it marks where unfiltered mixing
    // begins. The check below looks 50 frames past it, at value bypassedFrom * 2 + 100.
    const uint64_t bypassedFrom = system.Clock();
    system.Advance(0.1);
    const std::vector<float> mix = system.CloseAndReadRecording();
    EXPECT_FLOAT_EQ(0.25f, mix[100]);
    EXPECT_FLOAT_EQ(0.5f, mix[bypassedFrom * 2 + 100]);
    EXPECT_FALSE(gFilterOnMainThread.load());
}

namespace
{
std::atomic<float> gRolloffDistance{0.0f};

float QuarterRolloff(Channel*, float distance)
{
    gRolloffDistance = distance;
    return 0.25f;
}
} // namespace

TEST(SoundSystemMixer, A3DChannelIsPannedByItsSideAndAttenuatedByTheRolloffCallback)
{
    KitSystem system;
    system->set3DRolloffCallback(&QuarterRolloff);
    Sound* sound = FloatSound(system, std::vector<float>(96000, 0.5f), 1, kMode3D);
    Channel* channel = nullptr;
    // Play is not used here, as it sets the 3D pan level to 0 and the position would no longer pan
    // the sound.
    system->playSound(kChannelFree, sound, true, &channel);
    // The test never places the listener, so 10 units along x must reach the callback as a
    // distance of 10.
    const Vector3 right{10.0f, 0.0f, 0.0f};
    channel->set3DAttributes(&right, nullptr);
    channel->setPaused(false);
    system.Advance(0.05);
    const std::vector<float> mix = system.CloseAndReadRecording();
    EXPECT_FLOAT_EQ(10.0f, gRolloffDistance.load());
    // Values 200 and 201 are the two sides of frame 100. The right one is the input 0.5 times the
    // callback's 0.25, which is 0.125.
    EXPECT_NEAR(0.0f, mix[200], 1e-6f);        // left
    EXPECT_NEAR(0.5f * 0.25f, mix[201], 1e-6f); // right
}

TEST(SoundSystemMixer, A2DMonoChannelInTheMiddleHasEqualPowerSides)
{
    KitSystem system;
    Sound* sound = FloatSound(system, std::vector<float>(4800, 1.0f), 1);
    system.Play(sound);
    system.Advance(0.05);
    const std::vector<float> mix = system.CloseAndReadRecording();
    // Each side gets about 0.7071, and the squares of the two add up to 1, the power of the mono
    // input.
    EXPECT_NEAR(std::sqrt(0.5f), mix[0], 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), mix[1], 1e-6f);
}

TEST(SoundSystemMixer, APausedGroupHoldsItsChannelsWhereTheyAre)
{
    KitSystem system;
    Sound* sound = FloatSound(system, std::vector<float>(96000, 0.5f), 1);
    ChannelGroup* group = nullptr;
    system->createChannelGroup("held", &group);
    Channel* channel = system.Play(sound, true);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    system.Advance(0.1);
    uint32_t before = 0;
    channel->getPosition(&before, kTimeUnitPCM);
    // The group is paused and the channel is not, so the position can stand still only because of
    // the group.
    group->setPaused(true);
    system.Advance(0.1);
    uint32_t after = 0;
    channel->getPosition(&after, kTimeUnitPCM);
    // Without this, a channel that never started would pass, with 0 equal to 0.
    EXPECT_GT(before, 0u);
    EXPECT_EQ(before, after);
}

TEST(SoundSystemMixer, WaveDataIsTheGroupsLastMixedFrames)
{
    KitSystem system;
    // Two channels, so the values reach the master group unpanned, as 0.5.
    Sound* sound = FloatSound(system, std::vector<float>(96000, 0.5f), 2);
    system.Play(sound);
    system.Advance(0.1);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    float wave[256] = {};
    ASSERT_EQ(kOK, master->getWaveData(wave, 256, 1));
    // The first and last values together show that sound fills the whole window and not just one
    // end of it.
    EXPECT_FLOAT_EQ(0.5f, wave[0]);
    EXPECT_FLOAT_EQ(0.5f, wave[255]);
    // Channels count from 0, so a stereo group has 0 and 1, and 2 is refused.
    EXPECT_EQ(kErrInvalidParam, master->getWaveData(wave, 256, 2));
}
