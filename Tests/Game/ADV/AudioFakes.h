#pragma once

// An audio clip held in memory, the factory that makes such clips, and a sound
// system that plays nothing but can be told that a voice sounds.

#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/Sound/SoundSystem.h"

class AudioManager;

namespace AdvTests
{
// The engine's audio module on the no-sound output, for the lifetime of the
// object: it mixes up to the script tests' clock at every Update, so a sound's
// output follows game time.
class HeadlessAudio
{
public:
    HeadlessAudio();
    ~HeadlessAudio();
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;
    // The audio module's frame: sources started, the mix brought up to now.
    void Update();

private:
    AudioManager* m_Manager = nullptr;
};

struct FakeAudioClip : Zurad::IAdvAudioClip
{
    Zurad::String* _name;
    int32_t _frames;
    int32_t _channels;
    int32_t _frequency;
    Zurad::FloatArray* _samples;

    void Ctor(Zurad::String* name, int32_t frames, int32_t channels, int32_t frequency);
    Zurad::String* get_name() { return _name; }
    int32_t get_samples() { return _frames; }
    int32_t get_channels() { return _channels; }
    int32_t get_frequency() { return _frequency; }
    bool GetData(Zurad::FloatArray* data, int32_t offsetFrames);
    bool SetData(Zurad::FloatArray* data, int32_t offsetFrames);
    static void Describe(ri2var::ClassBuilder<FakeAudioClip>& c);
};

struct FakeAudioClipFactory : Zurad::IAdvAudioClipFactory
{
    Zurad::IAdvAudioClip* Create(Zurad::String* name, int32_t frames, int32_t channels, int32_t frequency, bool stream);
    static void Describe(ri2var::ClassBuilder<FakeAudioClipFactory>& c);
};
// Answers IsPlaying for the voice group as told, and the voice's level; a voice
// stop ends it; a file played is remembered with its group. Every other call
// does nothing.
struct FakeSoundSystem : Zurad::SoundSystem
{
    bool _voicePlaying;
    float _voiceLevel;
    // What the manager handed over: Init's arguments and the count of volume pushes.
    Zurad::SoundManager* _initManager;
    Zurad::StringList* _initNames;
    int32_t _volumePushes;
    Zurad::String* _playedGroup;
    Zurad::AssetFile* _playedFile;

    void Init(Zurad::SoundManager* manager, Zurad::StringList* saveGroupNames)
    {
        _initManager = manager;
        _initNames = saveGroupNames;
    }
    Zurad::SoundPlayer* PlayFile(Zurad::String* groupName, Zurad::AssetFile* file, bool, bool,
                                 Zurad::SoundVolumeGetter*, float, float, float)
    {
        _playedGroup = groupName;
        _playedFile = file;
        return nullptr;
    }
    Zurad::SoundPlayer* PlayClip(Zurad::String*, Zurad::IAdvAudioClip*, bool, bool, bool, Zurad::SoundVolumeGetter*,
                                 float, float, float)
    {
        return nullptr;
    }
    void Stop(Zurad::String* groupName, float);
    bool IsPlaying(Zurad::String* groupName);
    float GetSamplesVolume(Zurad::String* groupName) { return IsPlaying(groupName) ? _voiceLevel : 0.0f; }
    void StopAll(float) { _voicePlaying = false; }
    Zurad::SePlayer* PlaySeClip(Zurad::IAdvAudioClip*, Zurad::String*, Zurad::SePlayMode, float) { return nullptr; }
    Zurad::SePlayer* PlaySeFile(Zurad::AssetFile*, Zurad::String*, Zurad::SePlayMode, float) { return nullptr; }
    void StopSe(Zurad::String*, float) {}
    void Update() {}
    void WriteSaveData(Zurad::BinaryWriter* writer) { writer->Write(int32_t(1)); writer->Write(int32_t(0)); }
    void ReadSaveData(Zurad::BinaryReader*) {}
    bool IsLoading() { return false; }
    void SetGroupVolume(Zurad::String*, float) { ++_volumePushes; }
    static void Describe(ri2var::ClassBuilder<FakeSoundSystem>& c);
};
} // namespace AdvTests
