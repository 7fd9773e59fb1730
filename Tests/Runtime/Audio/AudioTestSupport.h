#pragma once

// The audio manager started on the no-sound output for a test, its clock moved by
// the test a frame at a time, its recording and its kit's call trace at hand.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class AudioTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The manager, reset to its defaults, the settings changed as asked, applied.
    AudioManager& StartAudio(const std::function<void(AudioManager::Settings&)>& configure = nullptr);
    AudioManager& Manager() { return *m_Manager; }
    SoundManager& Sounds() { return *m_Manager->GetSoundManager(); }
    SoundSystem::System& Kit() { return *m_Manager->GetFMODSystem(); }

    // One frame: the clock moves on, then the audio module's update.
    void Frame(double seconds = 1.0 / 60.0);
    void Frames(int count);
    uint64_t KitClock();

    // A WAV file in the test's folder.
    std::string WriteWav(const std::string& name, const std::vector<float>& interleaved, int32_t channels,
                         int32_t bits = 32, bool isFloat = true);
    // A clip (deleted with the test) with these settings, reading the whole file.
    AudioClip* MakeClip(const std::string& path, SampleClip::Settings settings = SampleClip::Settings());
    AudioClip* MakeClip();
    // A played channel of the clip as 2D, once, unpaused, into the group (FX_UseVol by default).
    SoundChannel PlayClip(AudioClip& clip, SoundSystem::ChannelGroup* group = nullptr);

    // Stops the sound system and reads what it recorded, with its start and end log.
    std::vector<float> StopAndReadRecording(std::vector<SoundSystem::OutputEvent>* events = nullptr);
    std::vector<SoundSystem::OutputEvent> Events();

    // Every channel-setter call the kit received while tracing, as "Channel::setPan(0.5)".
    void StartTrace();
    std::vector<std::string> StopTrace();

    std::string Path(const std::string& name) const { return m_Folder / name; }

private:
    static double ReadClock(void* self);
    static void RecordCall(const char* call, void* self);

    TemporaryFolder m_Folder;
    AudioManager* m_Manager = nullptr;
    std::vector<AudioClip*> m_Clips;
    std::vector<std::string> m_Trace;
    double m_Now = 0.0;
};

using SoundFiles::StereoRamp;

// A channel group's name ("" for none).
std::string NameOf(SoundSystem::ChannelGroup* group);
