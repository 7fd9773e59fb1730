#pragma once

// The sound manager as the data layer calls it: found by type, it plays a clip
// as a sound effect. The sound groups, volumes and save data come with the
// presentation layer; until then a sound effect is counted and kept as the last
// one played.

#include "Game/ADV/File/AdvAudio.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct SoundManager : RovedEngine::MonoBehaviour
{
    static inline SoundManager* s_Instance = nullptr; // static storage: seen by the collector

    int32_t _sePlayCount;
    IAdvAudioClip* _lastSe;

    // The scene's sound manager (looked up while the kept one is gone), or null.
    static SoundManager* GetInstance();
    // Plays the clip in the sound-effect group at the default sound-effect volume.
    void PlaySe(IAdvAudioClip* clip, String* label, int32_t playMode);
    int32_t get_SePlayCount() { return _sePlayCount; }
    IAdvAudioClip* get_LastSe() { return _lastSe; }

    static void Describe(ri2var::ClassBuilder<SoundManager>& c);
};
} // namespace Zurad
