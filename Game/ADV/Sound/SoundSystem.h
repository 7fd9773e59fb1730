#pragma once

// The replaceable system behind the sound manager, and the default one: it keeps
// the named groups (one child object each, made on first use), plays sound
// effects itself (one object per effect, any number at once, with rules per
// label) and writes the groups' sounds into a save slot's sound record.

#include "Game/ADV/Sound/SoundGroup.h"

namespace Zurad
{
struct SoundManager;

enum class SePlayMode : int32_t
{
    Overlap = 0,       // always play
    Replace = 1,       // effects of the label fade out while the new one begins
    SkipIfPlaying = 2, // play only when no effect of the label sounds
};
std::span<const System::EnumMember> EnumMembers(SePlayMode);
void Describe(ri2var::ClassBuilder<SePlayMode>& c);

// The volume getter the system hands to a group's players: the group's
// effective volume, read from the manager each time it is asked.
struct SoundGroupVolume : System::Object
{
    SoundManager* _manager;
    String* _groupName;

    void Ctor(SoundManager* manager, String* groupName)
    {
        _manager = manager;
        _groupName = groupName;
    }
    float Get();
    static void Describe(ri2var::ClassBuilder<SoundGroupVolume>& c);
};

using StringList = System::Collections::Generic::List<String*>;

// One sound effect on its own object; the object goes once the clip has ended.
struct SePlayer : RovedEngine::MonoBehaviour
{
    RovedEngine::AudioSource* _audioSource;
    float _volume;

    void Init(IAdvAudioClip* clip, float volume);
    void Update();
    // Lowers the volume to 0 over the time with the tween library's sound tween;
    // the effect runs on silently to its end.
    void FadeOut(float fadeTime);
    bool IsPlaying(String* label);
    RovedEngine::AudioSource* get_AudioSource() { return _audioSource; }
    static void Describe(ri2var::ClassBuilder<SePlayer>& c);
};

struct SoundSystem : System::Object
{
    void Init(SoundManager* manager, StringList* saveGroupNames);
    SoundPlayer* Play(String* groupName, AssetFile* file, bool loop, bool restartIfSame,
                      SoundVolumeGetter* volumeGetter, float volume, float fadeInTime, float fadeOutTime);
    SoundPlayer* Play(String* groupName, IAdvAudioClip* clip, bool loop, bool isStreaming, bool restartIfSame,
                      SoundVolumeGetter* volumeGetter, float volume, float fadeInTime, float fadeOutTime);
    void Stop(String* groupName, float fadeTime);
    bool IsPlaying(String* groupName);
    float GetSamplesVolume(String* groupName);
    void StopAll(float fadeTime);
    SePlayer* PlaySe(IAdvAudioClip* clip, String* label, SePlayMode mode, float volume);
    SePlayer* PlaySe(AssetFile* file, String* label, SePlayMode mode, float volume);
    void StopSe(String* label, float fadeTime);
    void Update();
    void WriteSaveData(BinaryWriter* writer);
    void ReadSaveData(BinaryReader* reader);
    bool IsLoading();
    void SetGroupVolume(String* groupName, float volume);
    static void Describe(ri2var::ClassBuilder<SoundSystem>& c);
};

using SoundGroupTable = System::Collections::Generic::Dictionary<String*, SoundGroup*>;
using SePlayerList = System::Collections::Generic::List<SePlayer*>;

struct DefaultSoundSystem : SoundSystem
{
    StringList* _saveGroupNames;
    SoundGroupTable* _groups;
    SePlayerList* _seBegunThisFrame;
    SePlayerList* _sePlayers;
    SoundManager* _manager;
    RovedEngine::Transform* _root;

    void Ctor();
    void Init(SoundManager* manager, StringList* saveGroupNames);
    SoundPlayer* Play(String* groupName, AssetFile* file, bool loop, bool restartIfSame,
                      SoundVolumeGetter* volumeGetter, float volume, float fadeInTime, float fadeOutTime);
    SoundPlayer* Play(String* groupName, IAdvAudioClip* clip, bool loop, bool isStreaming, bool restartIfSame,
                      SoundVolumeGetter* volumeGetter, float volume, float fadeInTime, float fadeOutTime);
    void Stop(String* groupName, float fadeTime) { GetGroup(groupName)->Stop(fadeTime); }
    bool IsPlaying(String* groupName);
    float GetSamplesVolume(String* groupName) { return GetGroup(groupName)->GetSamplesVolume(); }
    void StopAll(float fadeTime);
    SePlayer* PlaySe(IAdvAudioClip* clip, String* label, SePlayMode mode, float volume);
    SePlayer* PlaySe(AssetFile* file, String* label, SePlayMode mode, float volume);
    void StopSe(String* label, float fadeTime);
    void Update();
    void WriteSaveData(BinaryWriter* writer);
    void ReadSaveData(BinaryReader* reader);
    bool IsLoading();
    void SetGroupVolume(String*, float) {} // players pull their volume every frame
    // The group of that name, made (as a child of the manager's object) when missing.
    SoundGroup* GetGroup(String* name);
    bool IsPlayingSe(String* label);
    static void Describe(ri2var::ClassBuilder<DefaultSoundSystem>& c);

private:
    SoundVolumeGetter* GroupVolumeGetter(String* groupName);
    void ReadGroups(int32_t version, BinaryReader* reader);
};
} // namespace Zurad
