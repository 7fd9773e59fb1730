#pragma once

// One named group of sounds (music, ambience, voice, or any name a caller uses)
// and the players it makes: only one sound of a group is heard at a time. A new
// sound waits, ready, until the sound it replaces has faded out and its object
// is gone; then it begins with its own fade-in. Each player plays one clip
// through an audio source on its own object under the group's object, and asks
// its volume getter every frame, so volume changes reach playing sounds at once.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
// The volume a player asks for every frame: the group's effective volume.
using SoundVolumeGetter = System::Func<float>;

enum class SoundPlayerState : int32_t
{
    None = 0,
    Ready = 1,
    Playing = 2,
    FadingIn = 3,
    FadingOut = 4,
};
std::span<const System::EnumMember> EnumMembers(SoundPlayerState);
void Describe(ri2var::ClassBuilder<SoundPlayerState>& c);

// Keeps the file in use while the object lives: a reference component, added
// once per file however often a sound of the file is asked for on the object.
void HoldFileOn(AssetFile* file, RovedEngine::GameObject* gameObject);

struct SoundPlayer : RovedEngine::MonoBehaviour
{
    static constexpr int32_t kSampleCount = 256;

    SoundPlayerState _state;
    RovedEngine::AudioSource* _audioSource;
    IAdvAudioClip* _clip;
    float _volume;
    bool _isLoop;
    bool _isStreaming;
    float _fadeInTime;
    LinearValue* _fadeInTimer;
    LinearValue* _fadeOutTimer;
    System::Action<>* _onEnd;
    SoundVolumeGetter* _volumeGetter;
    ri2var::Array<float>* _samples;

    void Ctor();
    // The player keeps its object's audio source (adding one when it has none).
    void Awake();
    // A child object for a sound: it carries an audio source that does not play
    // on waking (a source added to an active object would play at once, and
    // without a clip only warn).
    static RovedEngine::GameObject* AddSoundObject(RovedEngine::Transform* parent, String* name);

    // Made by a group: set up and waiting to begin.
    void Setup(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
               System::Action<>* onEnd, float fadeInTime, float volume);
    void Play();
    void UpdatePlayer();
    void FadeOut(float fadeTime);
    void End();
    // Keeps the file in use (and names it in saved data) while the player's
    // object lives; a file the object holds already is not added twice.
    void HoldFile(AssetFile* file);
    // What saved data names the sound by: the file the object holds, else the
    // clip's name when it is one of the scene's static assets, else empty.
    String* GetFileName();
    // The mean magnitude of the source's latest 256 output samples of its first channel.
    float GetSamplesVolume();

    SoundPlayerState get_State() { return _state; }
    RovedEngine::AudioSource* get_AudioSource() { return _audioSource; }
    IAdvAudioClip* get_Clip() { return _clip; }
    float get_Volume() { return _volume; }
    bool get_IsLoop() { return _isLoop; }
    bool get_IsStreaming() { return _isStreaming; }
    bool IsReady() { return _state == SoundPlayerState::Ready; }
    bool IsPlaying() { return _state == SoundPlayerState::Playing || _state == SoundPlayerState::FadingIn; }
    bool IsClip(IAdvAudioClip* clip) { return _clip == clip; }
    bool IsPlayingClip(IAdvAudioClip* clip) { return IsClip(clip) && _state == SoundPlayerState::Playing; }
    static void Describe(ri2var::ClassBuilder<SoundPlayer>& c);

private:
    // The volume of this frame: the ramp's value times the play's and the group's volume.
    void ApplyVolume(float ramp);
};

struct SoundGroup : RovedEngine::MonoBehaviour
{
    SoundPlayer* _currentPlayer;
    SoundPlayer* _previousPlayer;
    bool _isLoading;
    // The record being restored while IsLoading holds: a save made meanwhile
    // keeps it rather than the sound that is fading out.
    String* _restoreFileName;
    float _restoreVolume;
    bool _restoreLoop;
    bool _restoreStreaming;

    SoundPlayer* Play(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
                      System::Action<>* onEnd, float fadeInTime, float fadeOutTime, float volume);
    void Stop(float fadeTime);
    bool IsPlaying();
    bool IsPlayingClip(IAdvAudioClip* clip);
    float GetSamplesVolume();
    bool HasOnlyCurrentPlayer();
    bool get_IsLoading() { return _isLoading; }
    // A player that is set and whose object still lives (a destroyed one reads as none).
    SoundPlayer* get_CurrentPlayer();
    SoundPlayer* get_PreviousPlayer();
    void Update();
    // The group's sound as a saved record (version, file name, volume, loop, streaming).
    void WriteSaveData(BinaryWriter* writer);
    // Begins restoring the record's sound; IsLoading holds until its file has loaded.
    void ReadSaveData(BinaryReader* reader, SoundVolumeGetter* volumeGetter);
    static void Describe(ri2var::ClassBuilder<SoundGroup>& c);

private:
    ri2var::Coroutine Restore(String* fileName, bool loop, bool streaming, SoundVolumeGetter* volumeGetter,
                              float volume);
    static void WriteRecord(BinaryWriter* writer, String* fileName, float volume, bool loop, bool streaming);
    SoundPlayer* MakePlayer(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
                            System::Action<>* onEnd, float fadeInTime, float volume);
};
} // namespace Zurad
