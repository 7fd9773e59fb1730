#include "Tests/Game/ADV/AudioFakes.h"

#include "External/SoundSystem/SoundSystem.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <cstring>

namespace AdvTests
{
namespace
{
// Sound time follows the clock that script tests set, not real time, which keeps playback
// positions repeatable.
double ScriptClock(void*)
{
    return ScriptTest::s_Clock;
}
} // namespace

HeadlessAudio::HeadlessAudio()
{
    SoundSystem::ConfigureNoSoundOutput(&ScriptClock, nullptr, nullptr);
    m_Manager = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The defaults must be in place before ApplySettings, which puts them into effect.
    m_Manager->ResetToDefaults();
    m_Manager->ApplySettings();
}

HeadlessAudio::~HeadlessAudio()
{
    // The manager goes first, while the clock callback it was created under is still configured;
    // only then is the callback cleared.
    DeleteObject(m_Manager);
    SoundSystem::ConfigureNoSoundOutput(nullptr, nullptr, nullptr);
}

void HeadlessAudio::Update()
{
    m_Manager->FrameUpdate();
    // The leading :: picks the engine's global class over Zurad::SoundManager, which is also used
    // here. The manager may have none, hence the check.
    if (::SoundManager* sounds = m_Manager->GetSoundManager())
        sounds->Update();
}

void FakeAudioClip::Ctor(Zurad::String* name, int32_t frames, int32_t channels, int32_t frequency)
{
    _name = name;
    _frames = frames;
    _channels = channels;
    _frequency = frequency;
    // One float per channel and frame, so 100 stereo frames need 200. Widening to 64 bits before
    // multiplying keeps a large product from overflowing 32 bits.
    _samples = ri2var::NewArray<float>(uintptr_t(int64_t(frames) * channels));
}

bool FakeAudioClip::GetData(Zurad::FloatArray* data, int32_t offsetFrames)
{
    // Offsets count frames while the array counts floats. With 100 stereo frames, offset 90 starts
    // at float 180, so a request for 50 floats copies 20 and leaves the rest of the caller's array
    // untouched.
    size_t start = size_t(offsetFrames) * size_t(_channels);
    size_t count = std::min<size_t>(data->Length(), _samples->Length() - start);
    std::memcpy(data->Data(), _samples->Data() + start, count * sizeof(float));
    return true;
}

bool FakeAudioClip::SetData(Zurad::FloatArray* data, int32_t offsetFrames)
{
    size_t start = size_t(offsetFrames) * size_t(_channels);
    // Data running past the end of the clip is cut off there; the buffer neither grows nor wraps
    // around.
    size_t count = std::min<size_t>(data->Length(), _samples->Length() - start);
    std::memcpy(_samples->Data() + start, data->Data(), count * sizeof(float));
    return true;
}

void FakeAudioClip::Describe(ri2var::ClassBuilder<FakeAudioClip>& c)
{
    using Self = FakeAudioClip;
    c.Name("AdvTests", "FakeAudioClip")
        .Implements<Zurad::IAdvAudioClip>()
        .RI2VAR_FIELD(_name)
        .RI2VAR_FIELD(_frames)
        .RI2VAR_FIELD(_channels)
        .RI2VAR_FIELD(_frequency)
        .RI2VAR_FIELD(_samples)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(get_samples)
        .RI2VAR_METHOD(get_channels)
        .RI2VAR_METHOD(get_frequency)
        .RI2VAR_METHOD(GetData)
        .RI2VAR_METHOD(SetData);
}

Zurad::IAdvAudioClip* FakeAudioClipFactory::Create(Zurad::String* name, int32_t frames, int32_t channels,
                                                    int32_t frequency, bool)
{
    // Zero is refused along with negative values, before a clip is allocated.
    if (frames <= 0 || channels <= 0 || frequency <= 0)
        ri2var::Throw<System::ArgumentException>("Length of created clip must be larger than 0");
    return ri2var::New<FakeAudioClip>(name, frames, channels, frequency);
}

void FakeAudioClipFactory::Describe(ri2var::ClassBuilder<FakeAudioClipFactory>& c)
{
    using Self = FakeAudioClipFactory;
    c.Name("AdvTests", "FakeAudioClipFactory").Implements<Zurad::IAdvAudioClipFactory>().RI2VAR_METHOD(Create);
}

void FakeSoundSystem::Stop(Zurad::String* groupName, float)
{
    // Only the voice group has a playing state here. The unnamed float is ignored, so a stop takes
    // effect at once.
    if (Zurad::TextEquals(groupName, Zurad::SoundManager::VoiceGroupName()))
        _voicePlaying = false;
}

bool FakeSoundSystem::IsPlaying(Zurad::String* groupName)
{
    return _voicePlaying && Zurad::TextEquals(groupName, Zurad::SoundManager::VoiceGroupName());
}

void FakeSoundSystem::Describe(ri2var::ClassBuilder<FakeSoundSystem>& c)
{
    using Self = FakeSoundSystem;
    // PlayFile and PlayClip are both registered as "Play", and the two PlaySe methods likewise
    // share one name, so they act as overloads to the runtime. These need the explicit Method form
    // because the registered name differs from the C++ one.
    c.Name("AdvTests", "FakeSoundSystem")
        .Implements<Zurad::SoundSystem>()
        .RI2VAR_FIELD(_voicePlaying, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_voiceLevel, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_initManager, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_initNames, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_volumePushes, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_playedGroup, ri2var::kFieldPrivate)
        .RI2VAR_FIELD(_playedFile, ri2var::kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .Method<&Self::PlayFile>("Play")
        .Method<&Self::PlayClip>("Play")
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(GetSamplesVolume)
        .RI2VAR_METHOD(StopAll)
        .Method<&Self::PlaySeClip>("PlaySe")
        .Method<&Self::PlaySeFile>("PlaySe")
        .RI2VAR_METHOD(StopSe)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(WriteSaveData)
        .RI2VAR_METHOD(ReadSaveData)
        .RI2VAR_METHOD(IsLoading)
        .RI2VAR_METHOD(SetGroupVolume);
}
} // namespace AdvTests
