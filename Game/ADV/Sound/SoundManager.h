#pragma once

// The scene's sound manager: everything the application plays (music, ambience,
// voices, sound effects) goes through it. It keeps the user's volumes and the
// fade defaults, turns each request into one call on its replaceable sound
// system (made on first use: the default system unless a listener of the
// creation event installs another), answers whether a character's voice plays,
// and packs the sound state into a save slot's record. Each request is also
// reported to the presentation sink as a trace.
// The app's floor: the engine's SoundManager (Runtime/Audio/sound) keeps the
// sounds its audio module opened, and External/SoundSystem is the platform kit
// under it; this manager reaches neither, only managed audio sources.

#include "Game/ADV/Sound/SoundSystem.h"

namespace Zurad
{
struct SoundManager;

// Invoked with the manager when its system is first needed.
using SoundManagerEvent = System::Action<SoundManager*>;

struct SoundManager : RovedEngine::MonoBehaviour
{
    static inline SoundManager* s_Instance = nullptr;      // static storage: seen by the collector
    static inline StringList* s_GroupNames = nullptr;      // the four group names, in index order

    float _masterVolume;
    float _bgmVolume;
    float _ambienceVolume;
    float _voiceVolume;
    float _seVolume;
    float _bgmVolumeDuringVoice;
    float _defaultFadeTime;
    float _defaultVoiceFadeTime;
    float _defaultPlayVolume;
    SoundManagerEvent* _createSystemEvent;
    SoundSystem* _system;
    String* _voiceCharacterLabel;
    // Counted requests, read by whoever traces the manager.
    int32_t _sePlayCount;
    IAdvAudioClip* _lastSe;
    int32_t _stopBgmCount;
    int32_t _stopAmbienceCount;
    int32_t _stopVoiceCount;
    float _lastStopFadeTime;

    void Ctor();
    // The scene's sound manager (looked up while the kept one is gone), or null.
    static SoundManager* GetInstance();

    // ---- Group names ----
    static String* BgmGroupName();
    static String* AmbienceGroupName();
    static String* VoiceGroupName();
    static String* SeGroupName();

    // ---- System ----
    // Made on first use: the creation event's listeners may set one, else the default.
    SoundSystem* get_System();
    void set_System(SoundSystem* system) { _system = system; }
    SoundManagerEvent* get_CreateSystemEvent() { return _createSystemEvent; }
    void set_CreateSystemEvent(SoundManagerEvent* value) { _createSystemEvent = value; }
    void Update();

    // ---- Volumes ----
    float get_MasterVolume() { return _masterVolume; }
    void set_MasterVolume(float value);
    float get_BgmVolume() { return _bgmVolume; }
    void set_BgmVolume(float value);
    float get_AmbienceVolume() { return _ambienceVolume; }
    void set_AmbienceVolume(float value);
    float get_VoiceVolume() { return _voiceVolume; }
    void set_VoiceVolume(float value);
    float get_SeVolume() { return _seVolume; }
    void set_SeVolume(float value);
    float get_BgmVolumeDuringVoice() { return _bgmVolumeDuringVoice; }
    void set_BgmVolumeDuringVoice(float value) { SetVolumeValue(_bgmVolumeDuringVoice, value); }
    float get_DefaultFadeTime() { return _defaultFadeTime; }
    void set_DefaultFadeTime(float value) { SetVolumeValue(_defaultFadeTime, value); }
    float get_DefaultVoiceFadeTime() { return _defaultVoiceFadeTime; }
    void set_DefaultVoiceFadeTime(float value) { SetVolumeValue(_defaultVoiceFadeTime, value); }
    float get_DefaultPlayVolume() { return _defaultPlayVolume; }
    void set_DefaultPlayVolume(float value) { SetVolumeValue(_defaultPlayVolume, value); }
    String* get_VoiceCharacterLabel() { return _voiceCharacterLabel; }
    void set_VoiceCharacterLabel(String* label) { _voiceCharacterLabel = label; }
    // False (the field kept) when the value is approximately the field's.
    static bool SetVolumeValue(float& field, float value);
    // A group's effective volume: the master volume times the group's; music is
    // lowered while a voice plays. Unknown and null names give the master volume.
    float GetGroupVolume(String* groupName);

    // ---- Sound effects ----
    // Each effect plays at the SE group's volume times its own (the default play
    // volume when none is given); the volume is taken once, when it starts.
    void PlaySe(IAdvAudioClip* clip, String* label, int32_t playMode)
    {
        PlaySe(clip, label, playMode, _defaultPlayVolume);
    }
    void PlaySe(IAdvAudioClip* clip, String* label, int32_t playMode, float volume);
    // A loaded file's effect; a null file plays nothing.
    void PlaySe(AssetFile* file, String* label, int32_t playMode) { PlaySe(file, label, playMode, _defaultPlayVolume); }
    void PlaySe(AssetFile* file, String* label, int32_t playMode, float volume);
    void StopSe(String* label, float fadeTime);
    int32_t get_SePlayCount() { return _sePlayCount; }
    IAdvAudioClip* get_LastSe() { return _lastSe; }

    // ---- Music and ambience ----
    // The sound already playing in the group fades out over fadeOutTime; the new
    // one fades in over fadeInTime.
    void PlayBgm(AssetFile* file, float fadeInTime, float fadeOutTime);
    // A loaded file at once, the sound before it fading out over the default time.
    void PlayBgm(AssetFile* file) { PlayBgm(file, 0.0f, _defaultFadeTime); }
    // A clip the scene holds (a screen's music), streamed, at once, the sound before
    // it fading out over the default time.
    void PlayBgm(RovedEngine::AudioClip* clip, bool isLoop);
    void StopBgm() { StopBgm(_defaultFadeTime); }
    void StopBgm(float fadeTime);
    void PlayAmbience(AssetFile* file, bool isLoop, float fadeInTime, float fadeOutTime);
    void PlayAmbience(AssetFile* file, bool isLoop) { PlayAmbience(file, isLoop, 0.0f, _defaultFadeTime); }
    void StopAmbience() { StopAmbience(_defaultFadeTime); }
    void StopAmbience(float fadeTime);
    // Fades every group out; sound effects go on.
    void StopAll(float fadeTime);

    // ---- Voices ----
    void PlayVoice(String* characterLabel, AssetFile* file);
    void PlayVoiceWithFade(String* characterLabel, AssetFile* file, float fadeInTime, float fadeOutTime);
    void StopVoice() { StopVoice(_defaultVoiceFadeTime); }
    void StopVoice(float fadeTime);
    bool IsPlayingVoice();
    bool IsPlayingVoice(String* characterLabel);
    float GetVoiceSamplesVolume();

    bool IsLoading();
    int32_t get_StopBgmCount() { return _stopBgmCount; }
    int32_t get_StopAmbienceCount() { return _stopAmbienceCount; }
    int32_t get_StopVoiceCount() { return _stopVoiceCount; }
    float get_LastStopFadeTime() { return _lastStopFadeTime; }
    ByteArray* ToSaveBuffer();
    // Fades the groups out first, also when the buffer turns out unreadable.
    void ReadSaveBuffer(ByteArray* bytes);
    static void Describe(ri2var::ClassBuilder<SoundManager>& c);

private:
    SoundVolumeGetter* VolumeGetter(String* groupName);
    void PushGroupVolume(String* groupName);
};
} // namespace Zurad
