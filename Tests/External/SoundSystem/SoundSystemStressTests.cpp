/*
 * Puts one sound system through 400 randomly chosen steps, one per frame, to bring out clashes
 * between its threads. The two callbacks supply quiet audio for a user stream and count the runs
 * of a filter on a channel group. The loop keeps a list of channels still playing and one of
 * background sounds not yet released, and picks its targets from those. Apart from the setup, the
 * one final check is that the filter ran.
 */
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tools/Audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

using namespace SoundSystem;

namespace
{
// Atomic, as the filter callback may count on a thread other than the one that checks it.
std::atomic<int> gFiltered{0};

Result CountingRead(DSPState*, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    ++gFiltered;
    // The length counts frames, so it is multiplied by the channels; the input is passed on
    // unchanged.
    for (uint32_t i = 0; i < length * uint32_t(channels); ++i)
        out[i] = in[i];
    return kOK;
}

Result FillQuiet(Sound*, void* data, uint32_t length)
{
    auto* samples = static_cast<float*>(data);
    for (uint32_t i = 0; i < length / 4; ++i)
        samples[i] = 0.01f;
    return kOK;
}
} // namespace

// Channels started, moved, paused, seeked and stopped from the updating thread
// while the mixer, the stream thread and the loader work: samples, compressed
// samples, streams (Ogg and a user stream), background opens and a filter unit.
TEST(SoundSystemStress, ChannelsComeAndGoWhileEveryThreadWorks)
{
    KitSystem::Options options;
    options.maxChannels = 48;
    options.realChannels = 12;
    options.blockLength = 256;
    KitSystem system(options);
    const SoundFiles::Bytes wav = SoundFiles::Wav(SoundFiles::Tone(300.0, 48000, 0.2), 1, 48000, 16);
    const SoundFiles::Bytes ogg = SoundFiles::Ogg(SoundFiles::Tone(500.0, 48000, 0.3), 1, 48000);
    SoundFiles::WriteFile(system.Folder("tone.wav"), wav);

    std::vector<Sound*> sounds = {system.SoundFromBytes(wav, kModeCreateSample),
                                  system.SoundFromBytes(ogg, kModeCreateCompressedSample | kModeLoopNormal),
                                  system.SoundFromBytes(ogg, kModeCreateStream)};
    CreateSoundExInfo user{};
    user.cbSize = sizeof(user);
    // In bytes: one second of mono float samples.
    user.length = 48000 * 4;
    user.numChannels = 1;
    user.defaultFrequency = 48000;
    user.format = kSoundFormatPCMFloat;
    user.pcmReadCallback = &FillQuiet;
    Sound* userStream = nullptr;
    ASSERT_EQ(kOK, system->createSound("user", kModeOpenUser | kModeCreateStream, &user, &userStream));
    sounds.push_back(userStream);

    DSPDescription description{};
    std::strcpy(description.name, "Count");
    description.read = &CountingRead;
    DSP* unit = nullptr;
    ASSERT_EQ(kOK, system->createDSP(&description, &unit));
    ChannelGroup* group = nullptr;
    system->createChannelGroup("stress", &group);
    group->addDSP(unit, nullptr);

    // A fixed seed repeats the same number sequence, though thread timing still varies between
    // runs.
    std::mt19937 random(7);
    std::vector<Channel*> channels;
    std::vector<Sound*> background;
    for (int frame = 0; frame < 400; ++frame)
    {
        // Three values in eight start a channel; the others stop, seek, open, release or pause the
        // group. An action whose list is empty just lets the frame pass.
        const int action = int(random() % 8);
        if (action < 3)
        {
            Channel* channel = nullptr;
            if (system->playSound(kChannelFree, sounds[random() % sounds.size()], random() % 2 == 0, &channel) == kOK)
            {
                if (random() % 2 == 0)
                    channel->setChannelGroup(group);
                // Comes after the group is set, so a channel started paused is not heard outside
                // its group first.
                channel->setPaused(false);
                channels.push_back(channel);
            }
        }
        else if (action == 3 && !channels.empty())
        {
            channels[random() % channels.size()]->stop();
        }
        else if (action == 4 && !channels.empty())
        {
            // Up to 7999 frames, inside the shortest sound's 9600. The result is ignored, since a
            // seek may be refused while another is pending.
            channels[random() % channels.size()]->setPosition(uint32_t(random() % 8000), kTimeUnitPCM);
        }
        else if (action == 5)
        {
            Sound* opened = nullptr;
            if (system->createSound(system.Folder("tone.wav").c_str(), kModeNonBlocking, nullptr, &opened) == kOK)
                background.push_back(opened);
        }
        else if (action == 6 && !background.empty())
        {
            // Releases the oldest open whether or not its loading has finished, and forgets the
            // pointer so it is not released twice.
            background.front()->release();
            background.erase(background.begin());
        }
        else if (action == 7)
            group->setPaused(random() % 4 == 0);
        // Channels that ended are not touched again.
        std::vector<Channel*> live;
        for (Channel* channel : channels)
        {
            bool playing = false;
            channel->isPlaying(&playing);
            if (playing)
                live.push_back(channel);
        }
        channels.swap(live);
        system.Advance(1.0 / 60.0);
    }
    for (Sound* sound : background)
        sound->release();
    EXPECT_GT(gFiltered.load(), 0);
}
