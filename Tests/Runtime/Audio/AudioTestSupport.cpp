/*
 * Drives the audio manager for a test without a sound card: the no-sound output asks the fixture
 * for the time, and that time moves when a test calls Frame. SetUp configures the output before
 * StartAudio creates a manager, since applying the settings comes later, and Frame, KitClock,
 * PlayClip without a group and Events all need that manager. Clips are remembered as they are
 * made, so they can be deleted ahead of the manager. A recording is read back from mix.wav once
 * the manager is gone.
 */
#include "Tests/Runtime/Audio/AudioTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"

#include <cmath>
#include <filesystem>

using namespace SoundSystem;

void AudioTest::SetUp()
{
    EnsureLoadingTestSetup();
    ConfigureNoSoundOutput(&AudioTest::ReadClock, this, Path("mix.wav").c_str());
}

void AudioTest::TearDown()
{
    // The trace callback and the output both hold a pointer to this fixture, so both are cleared
    // before it goes; the output comes last, because a live manager may still ask for the clock.
    SetTraceCallback(nullptr, nullptr);
    for (AudioClip* clip : m_Clips)
        DeleteObject(clip);
    m_Clips.clear();
    if (m_Manager != nullptr)
        DeleteObject(m_Manager);
    m_Manager = nullptr;
    ConfigureNoSoundOutput(nullptr, nullptr, nullptr);
}

double AudioTest::ReadClock(void* self)
{
    return static_cast<AudioTest*>(self)->m_Now;
}

AudioManager& AudioTest::StartAudio(const std::function<void(AudioManager::Settings&)>& configure)
{
    m_Manager = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Manager->ResetToDefaults();
    if (configure)
        configure(m_Manager->GetSettings());
    m_Manager->ApplySettings();
    return *m_Manager;
}

void AudioTest::Frame(double seconds)
{
    // The clock moves before the updates, so they already see the new time.
    m_Now += seconds;
    m_Manager->FrameUpdate();
    if (SoundManager* sounds = m_Manager->GetSoundManager())
        sounds->Update();
}

void AudioTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

uint64_t AudioTest::KitClock()
{
    return m_Manager->ReadKitClock();
}

std::string AudioTest::WriteWav(const std::string& name, const std::vector<float>& interleaved, int32_t channels,
                                int32_t bits, bool isFloat)
{
    const std::string path = Path(name);
    SoundFiles::WriteFile(path, SoundFiles::Wav(interleaved, channels, SoundFiles::kRate, bits, isFloat));
    return path;
}

AudioClip* AudioTest::MakeClip(const std::string& path, SampleClip::Settings settings)
{
    AudioClip* clip = MakeClip();
    settings.resource.m_Source = path;
    settings.resource.m_Offset = 0;
    // The file must exist by now: file_size throws for a missing one.
    settings.resource.m_Size = std::filesystem::file_size(path);
    clip->SetSettings(settings);
    return clip;
}

AudioClip* AudioTest::MakeClip()
{
    auto* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    m_Clips.push_back(clip);
    return clip;
}

SoundChannel AudioTest::PlayClip(AudioClip& clip, ChannelGroup* group)
{
    SoundChannel channel = clip.StartChannel(true);
    if (SoundChannelInstance* instance = channel.Get())
    {
        // Group, pan and loop are set before the pause is lifted, so nothing is heard with other
        // values. If no channel came back, the caller gets the empty handle and has to check it.
        instance->setChannelGroup(group != nullptr ? group : m_Manager->GetChannelGroup_FX_UseVolume());
        instance->set3DPanLevel(0.0f);
        instance->SetLoop(false);
        instance->m_Paused = false;
        instance->UpdatePauseState();
    }
    return channel;
}

std::vector<OutputEvent> AudioTest::Events()
{
    std::vector<OutputEvent> events;
    int32_t count = 0;
    Kit().getOutputEventCount(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        OutputEvent event{};
        Kit().getOutputEvent(i, &event);
        events.push_back(event);
    }
    return events;
}

std::vector<float> AudioTest::StopAndReadRecording(std::vector<OutputEvent>* events)
{
    // Events are fetched first because Kit() goes through the manager deleted below. With
    // m_Manager null, TearDown skips it.
    if (events != nullptr)
        *events = Events();
    for (AudioClip* clip : m_Clips)
        DeleteObject(clip);
    m_Clips.clear();
    DeleteObject(m_Manager);
    m_Manager = nullptr;
    return SoundFiles::ReadWav(Path("mix.wav"));
}

void AudioTest::RecordCall(const char* call, void* self)
{
    static_cast<AudioTest*>(self)->m_Trace.push_back(call);
}

void AudioTest::StartTrace()
{
    m_Trace.clear();
    SetTraceCallback(&AudioTest::RecordCall, this);
}

std::vector<std::string> AudioTest::StopTrace()
{
    SetTraceCallback(nullptr, nullptr);
    return m_Trace;
}

std::string NameOf(ChannelGroup* group)
{
    char name[64] = {};
    if (group != nullptr)
        group->getName(name, sizeof(name));
    return name;
}
