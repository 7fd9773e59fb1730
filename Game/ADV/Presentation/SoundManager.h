#pragma once

// The sound groups the scenario plays into: music (always looping), ambience,
// sound effects and voices. Playback stands behind the presentation sink: each
// play or stop request is reported there and counted; the groups keep no
// playing state beyond the voice flag, so a voice never holds the page.

#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/AssetFile.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct SoundManager : RovedEngine::MonoBehaviour
{
    static inline SoundManager* s_Instance = nullptr; // static storage: seen by the collector

    float _defaultFadeTime;
    float _defaultVoiceFadeTime;
    int32_t _sePlayCount;
    IAdvAudioClip* _lastSe;
    bool _isPlayingVoice;
    bool _isLoading;
    int32_t _stopBgmCount;
    int32_t _stopAmbienceCount;
    int32_t _stopVoiceCount;
    float _lastStopFadeTime;

    void Ctor()
    {
        RovedEngine::MonoBehaviour::Ctor();
        _defaultFadeTime = 0.2f;
        _defaultVoiceFadeTime = 0.1f;
    }
    float get_DefaultFadeTime() { return _defaultFadeTime; }
    float get_DefaultVoiceFadeTime() { return _defaultVoiceFadeTime; }
    // The scene's sound manager (looked up while the kept one is gone), or null.
    static SoundManager* GetInstance();

    // ---- Sound effects ----
    // A clip made in memory (the typing sound): counted and kept as the last one.
    void PlaySe(IAdvAudioClip* clip, String* label, int32_t playMode);
    // A scenario's sound effect; a null file plays nothing.
    void PlaySe(AssetFile* file, String* label);
    void StopSe(String* label, float fadeTime);
    int32_t get_SePlayCount() { return _sePlayCount; }
    IAdvAudioClip* get_LastSe() { return _lastSe; }

    // ---- Music and ambience ----
    // The sound already playing in the group fades out over fadeOutTime; the new
    // one fades in over fadeInTime.
    void PlayBgm(AssetFile* file, float fadeInTime, float fadeOutTime);
    void StopBgm() { StopBgm(_defaultFadeTime); }
    void StopBgm(float fadeTime);
    void PlayAmbience(AssetFile* file, bool isLoop, float fadeInTime, float fadeOutTime);
    void StopAmbience() { StopAmbience(_defaultFadeTime); }
    void StopAmbience(float fadeTime);

    // ---- Voices ----
    void PlayVoice(String* characterLabel, AssetFile* file);
    void StopVoice() { StopVoice(_defaultVoiceFadeTime); }
    void StopVoice(float fadeTime);
    bool IsPlayingVoice() { return _isPlayingVoice; }
    void set_IsPlayingVoice(bool value) { _isPlayingVoice = value; }

    bool IsLoading() { return _isLoading; }
    void set_IsLoading(bool value) { _isLoading = value; }
    int32_t get_StopBgmCount() { return _stopBgmCount; }
    int32_t get_StopAmbienceCount() { return _stopAmbienceCount; }
    int32_t get_StopVoiceCount() { return _stopVoiceCount; }
    float get_LastStopFadeTime() { return _lastStopFadeTime; }
    ByteArray* ToSaveBuffer();
    void ReadSaveBuffer(ByteArray*) {}
    static void Describe(ri2var::ClassBuilder<SoundManager>& c);
};
} // namespace Zurad
