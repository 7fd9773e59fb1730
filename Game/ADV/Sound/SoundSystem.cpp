/*
 * Runs the sound of the scene: named groups play one clip after another, and short effects each
 * play on an object of their own. SoundSystem's methods only forward to the implementing type, and
 * DefaultSoundSystem is the implementation here. Its file overloads get the clip out of the file,
 * pass it to the clip overloads and tie the file to what began. Init must run before anything
 * plays, since groups and effects hang under the manager's transform, and Update must run each
 * frame to reset the once-a-frame rule for effects. Saving and loading walk the same groups
 * through a versioned record.
 */
#include "Game/ADV/Sound/SoundSystem.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/Tween/TweenKeys.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
// Pairs the names with the values of SePlayMode by hand, so a mode added to the enum needs an
// entry here too.
constexpr System::EnumMember kSePlayModeMembers[] = {{u"Overlap", 0}, {u"Replace", 1}, {u"SkipIfPlaying", 2}};
// In seconds: a replaced effect is faded over 20 ms instead of being cut at once.
constexpr float kSeReplaceFadeTime = 0.02f;

} // namespace

// Asks the manager on each call and keeps no value, so a player holding this getter follows later
// volume changes. With a master volume of 0.5 and a group volume of 0.8 it gives 0.4.
float SoundGroupVolume::Get()
{
    return _manager->GetGroupVolume(_groupName);
}

void SoundGroupVolume::Describe(ClassBuilder<SoundGroupVolume>& c)
{
    using Self = SoundGroupVolume;
    c.Name("Zurad", "SoundGroupVolume")
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_FIELD(_groupName, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Get);
}

std::span<const System::EnumMember> EnumMembers(SePlayMode)
{
    return kSePlayModeMembers;
}
void Describe(ClassBuilder<SePlayMode>& c)
{
    c.Name("Zurad", "SePlayMode");
}

// ---- Sound effects ----

void SePlayer::Init(IAdvAudioClip* clip, float volume)
{
    // Reuses an audio source already on the object, so calling Init again does not add a second
    // one.
    _audioSource = ToolKit::GetComponentCreateIfMissing<RovedEngine::AudioSource>(get_gameObject());
    auto* engineClip = As<EngineAudioClip>(clip);
    // A clip that is not an EngineAudioClip leaves the source without a clip.
    _audioSource->set_clip(engineClip != nullptr ? engineClip->get_Clip() : nullptr);
    _volume = volume;
    _audioSource->set_volume(volume);
    _audioSource->Play();
}

// Ends the effect's life by polling: once the source has stopped, the whole object is destroyed,
// and the system drops its list entry in its own Update.
void SePlayer::Update()
{
    // The source is missing until Init has run.
    if (_audioSource == nullptr)
        return;
    if (!_audioSource->get_isPlaying())
        RovedEngine::Object::Destroy(get_gameObject());
}

void SePlayer::FadeOut(float fadeTime)
{
    // The hash is a list of key and value pairs: loudness goes to 0 within fadeTime seconds. Only
    // the source's volume is tweened; _volume keeps the value given to Init.
    Tweener::SoundToward(get_gameObject(), Tweener::Hash(TweenKeys::kLoudness, 0.0f, TweenKeys::kSeconds, fadeTime));
}

// The label is stored nowhere but in the object's name, so renaming the object would hide the
// effect from IsPlayingSe and StopSe.
bool SePlayer::IsPlaying(String* label)
{
    return TextEquals(get_gameObject()->get_name(), label) && _audioSource != nullptr &&
           _audioSource->get_isPlaying();
}

void SePlayer::Describe(ClassBuilder<SePlayer>& c)
{
    using Self = SePlayer;
    c.Name("Zurad", "SePlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_audioSource, kFieldPrivate)
        .RI2VAR_FIELD(_volume, kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(get_AudioSource);
}

// ---- The system's interface ----

using PlayFileSignature = SoundPlayer*(String*, AssetFile*, bool, bool, SoundVolumeGetter*, float, float, float);
using PlayClipSignature = SoundPlayer*(String*, IAdvAudioClip*, bool, bool, bool, SoundVolumeGetter*, float, float,
                                       float);
using PlaySeClipSignature = SePlayer*(IAdvAudioClip*, String*, SePlayMode, float);
using PlaySeFileSignature = SePlayer*(AssetFile*, String*, SePlayMode, float);

// These methods are not C++ virtuals: CallVirtual picks the implementation from the object's
// managed type. Play and PlaySe have two overloads each, so they are selected by the signatures
// above, which must change along with the declarations.
void SoundSystem::Init(SoundManager* manager, StringList* saveGroupNames)
{
    CallVirtual<&SoundSystem::Init>(this, manager, saveGroupNames);
}
SoundPlayer* SoundSystem::Play(String* groupName, AssetFile* file, bool loop, bool restartIfSame,
                               SoundVolumeGetter* volumeGetter, float volume, float fadeInTime, float fadeOutTime)
{
    return CallVirtual<Overload<SoundSystem, PlayFileSignature>(&SoundSystem::Play)>(
        this, groupName, file, loop, restartIfSame, volumeGetter, volume, fadeInTime, fadeOutTime);
}
SoundPlayer* SoundSystem::Play(String* groupName, IAdvAudioClip* clip, bool loop, bool isStreaming,
                               bool restartIfSame, SoundVolumeGetter* volumeGetter, float volume, float fadeInTime,
                               float fadeOutTime)
{
    return CallVirtual<Overload<SoundSystem, PlayClipSignature>(&SoundSystem::Play)>(
        this, groupName, clip, loop, isStreaming, restartIfSame, volumeGetter, volume, fadeInTime, fadeOutTime);
}
void SoundSystem::Stop(String* groupName, float fadeTime)
{
    CallVirtual<&SoundSystem::Stop>(this, groupName, fadeTime);
}
bool SoundSystem::IsPlaying(String* groupName)
{
    return CallVirtual<&SoundSystem::IsPlaying>(this, groupName);
}
float SoundSystem::GetSamplesVolume(String* groupName)
{
    return CallVirtual<&SoundSystem::GetSamplesVolume>(this, groupName);
}
void SoundSystem::StopAll(float fadeTime)
{
    CallVirtual<&SoundSystem::StopAll>(this, fadeTime);
}
SePlayer* SoundSystem::PlaySe(IAdvAudioClip* clip, String* label, SePlayMode mode, float volume)
{
    return CallVirtual<Overload<SoundSystem, PlaySeClipSignature>(&SoundSystem::PlaySe)>(this, clip, label, mode,
                                                                                          volume);
}
SePlayer* SoundSystem::PlaySe(AssetFile* file, String* label, SePlayMode mode, float volume)
{
    return CallVirtual<Overload<SoundSystem, PlaySeFileSignature>(&SoundSystem::PlaySe)>(this, file, label, mode,
                                                                                          volume);
}
void SoundSystem::StopSe(String* label, float fadeTime)
{
    CallVirtual<&SoundSystem::StopSe>(this, label, fadeTime);
}
void SoundSystem::Update()
{
    CallVirtual<&SoundSystem::Update>(this);
}
void SoundSystem::WriteSaveData(BinaryWriter* writer)
{
    CallVirtual<&SoundSystem::WriteSaveData>(this, writer);
}
void SoundSystem::ReadSaveData(BinaryReader* reader)
{
    CallVirtual<&SoundSystem::ReadSaveData>(this, reader);
}
bool SoundSystem::IsLoading()
{
    return CallVirtual<&SoundSystem::IsLoading>(this);
}
void SoundSystem::SetGroupVolume(String* groupName, float volume)
{
    CallVirtual<&SoundSystem::SetGroupVolume>(this, groupName, volume);
}

void SoundSystem::Describe(ClassBuilder<SoundSystem>& c)
{
    using Self = SoundSystem;
    c.Name("Zurad", "SoundSystem")
        .Interface()
        .RI2VAR_METHOD(Init)
        .RI2VAR_OVERLOAD(Play, PlayFileSignature)
        .RI2VAR_OVERLOAD(Play, PlayClipSignature)
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(GetSamplesVolume)
        .RI2VAR_METHOD(StopAll)
        .RI2VAR_OVERLOAD(PlaySe, PlaySeClipSignature)
        .RI2VAR_OVERLOAD(PlaySe, PlaySeFileSignature)
        .RI2VAR_METHOD(StopSe)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(WriteSaveData)
        .RI2VAR_METHOD(ReadSaveData)
        .RI2VAR_METHOD(IsLoading)
        .RI2VAR_METHOD(SetGroupVolume);
}

// ---- Default system: groups ----

void DefaultSoundSystem::Ctor()
{
    // An empty list stands in until Init supplies the real one; a record written before that would
    // hold a count of 0.
    _saveGroupNames = New<StringList>();
    _groups = New<SoundGroupTable>();
    _seBegunThisFrame = New<SePlayerList>();
    _sePlayers = New<SePlayerList>();
}

void DefaultSoundSystem::Init(SoundManager* manager, StringList* saveGroupNames)
{
    _manager = manager;
    _root = manager->get_transform();
    // Keeps the caller's list itself, not a copy, so names added to it later are saved as well.
    _saveGroupNames = saveGroupNames;
}

// Looks the group up by name and makes it on a miss, so Stop, GetSamplesVolume and saving also
// create groups that have not played yet. It needs _root from Init.
SoundGroup* DefaultSoundSystem::GetGroup(String* name)
{
    SoundGroup* group = nullptr;
    if (_groups->TryGetValue(name, group))
        return group;
    group = ToolKit::AddChildGameObjectComponent<SoundGroup>(_root, name);
    _groups->Add(name, group);
    return group;
}

SoundVolumeGetter* DefaultSoundSystem::GroupVolumeGetter(String* groupName)
{
    // The getter takes no argument, so a small object carries the manager and the group name for
    // it. _manager is read here, which is why Init has to come first.
    return MakeDelegate<SoundVolumeGetter, &SoundGroupVolume::Get>(New<SoundGroupVolume>(_manager, groupName));
}

// Resolves the file to its clip and leaves the choice of restarting or continuing to the clip
// overload. A null file or one without a sound logs an error and returns null, leaving the group's
// current sound alone.
SoundPlayer* DefaultSoundSystem::Play(String* groupName, AssetFile* file, bool loop, bool restartIfSame,
                                      SoundVolumeGetter* volumeGetter, float volume, float fadeInTime,
                                      float fadeOutTime)
{
    IAdvAudioClip* clip = file != nullptr ? file->get_Sound() : nullptr;
    if (clip == nullptr)
    {
        RovedEngine::Debug::LogError(
            Concat({Str("No sound is loaded from "), file != nullptr ? file->get_FileName() : Str("(no file)")}));
        return nullptr;
    }
    // LoadFlags is a bit set, so the streaming bit is masked out rather than compared with the
    // whole value.
    const bool isStreaming = (int32_t(file->get_LoadFlags()) & int32_t(AssetFileLoadFlags::Streaming)) != 0;
    SoundPlayer* player =
        Play(groupName, clip, loop, isStreaming, restartIfSame, volumeGetter, volume, fadeInTime, fadeOutTime);
    // This is also reached when the clip was already playing and the current player came back.
    if (player != nullptr)
        player->HoldFile(file);
    return player;
}

SoundPlayer* DefaultSoundSystem::Play(String* groupName, IAdvAudioClip* clip, bool loop, bool isStreaming,
                                      bool restartIfSame, SoundVolumeGetter* volumeGetter, float volume,
                                      float fadeInTime, float fadeOutTime)
{
    SoundGroup* group = GetGroup(groupName);
    // With restartIfSame false, asking for the clip that is already playing changes nothing: the
    // new volume, getter and fade times are ignored and the running player is returned.
    if (!restartIfSame && group->IsPlayingClip(clip))
        return group->get_CurrentPlayer();
    return group->Play(clip, loop, isStreaming, volumeGetter, nullptr, fadeInTime, fadeOutTime, volume);
}

bool DefaultSoundSystem::IsPlaying(String* groupName)
{
    SoundGroup* group = nullptr;
    // Uses TryGetValue instead of GetGroup so that a mere question does not create a group; an
    // unknown name counts as not playing.
    return _groups->TryGetValue(groupName, group) && group->IsPlaying();
}

// Reaches the groups only. Effects are kept in _sePlayers and play on.
void DefaultSoundSystem::StopAll(float fadeTime)
{
    _groups->ForEach([fadeTime](String*, SoundGroup* group) { group->Stop(fadeTime); });
}

bool DefaultSoundSystem::IsLoading()
{
    bool loading = false;
    // One loading group is enough; with no groups the answer is false.
    _groups->ForEach([&loading](String*, SoundGroup* group) { loading = loading || group->get_IsLoading(); });
    return loading;
}

// ---- Default system: sound effects ----

bool DefaultSoundSystem::IsPlayingSe(String* label)
{
    // Destroyed effects can stay in the list until the next Update, so each entry is tested for
    // being alive before it is used.
    for (SePlayer* se : *_sePlayers)
        if (RovedEngine::Object::op_Implicit(se) && se->IsPlaying(label))
            return true;
    return false;
}

SePlayer* DefaultSoundSystem::PlaySe(IAdvAudioClip* clip, String* label, SePlayMode mode, float volume)
{
    // A silent request leaves before it is listed, so it does not block an audible one for the
    // same clip later in the frame.
    if (volume <= 0 || clip == nullptr)
        return nullptr;
    // One clip begins at most once a frame, however often it is asked for.
    for (SePlayer* begun : *_seBegunThisFrame)
    {
        // The comparison is by engine clip, whatever the label or mode: two Overlap requests for
        // one clip under different labels still give one effect per frame. Clips of other types
        // are not matched.
        auto* engineClip = As<EngineAudioClip>(clip);
        if (RovedEngine::Object::op_Implicit(begun) && engineClip != nullptr &&
            begun->get_AudioSource()->get_clip() == engineClip->get_Clip())
            return nullptr;
    }
    // Must come before the mode checks and the naming of the object, as both use the label. An
    // unlabelled effect thus shares its rules with others of the same clip name.
    if (String::IsNullOrEmpty(label))
        label = clip->get_name();
    if (mode == SePlayMode::Replace && IsPlayingSe(label))
    {
        RovedEngine::Debug::Log(Concat({Str("The sound effect "), label, Str(" replaces the one playing.")}));
        // Runs before the new effect is listed; otherwise the fade would catch the new one too, as
        // it has the same label.
        StopSe(label, kSeReplaceFadeTime);
    }
    else if (mode == SePlayMode::SkipIfPlaying && IsPlayingSe(label))
        return nullptr;
    auto* se = SoundPlayer::AddSoundObject(_root, label)->AddComponent<SePlayer>();
    se->Init(clip, volume);
    // Two lists with different lifetimes: this one is emptied at each Update, while _sePlayers
    // keeps the effect until its object is gone.
    _seBegunThisFrame->Add(se);
    _sePlayers->Add(se);
    return se;
}

SePlayer* DefaultSoundSystem::PlaySe(AssetFile* file, String* label, SePlayMode mode, float volume)
{
    IAdvAudioClip* clip = file != nullptr ? file->get_Sound() : nullptr;
    if (clip == nullptr)
    {
        RovedEngine::Debug::LogError(
            Concat({Str("No sound effect is loaded from "), file != nullptr ? file->get_FileName() : Str("(no file)")}));
        return nullptr;
    }
    SePlayer* se = PlaySe(clip, label, mode, volume);
    // Nothing is held when the request was refused, for example for a volume of 0 or a clip
    // already begun this frame.
    if (se != nullptr)
        HoldFileOn(file, se->get_gameObject());
    return se;
}

void DefaultSoundSystem::StopSe(String* label, float fadeTime)
{
    // Fades all live effects with this label, as Overlap can leave several sounding at once. They
    // stay listed until their clips end.
    for (SePlayer* se : *_sePlayers)
        if (RovedEngine::Object::op_Implicit(se) && TextEquals(se->get_gameObject()->get_name(), label))
            se->FadeOut(fadeTime);
}

void DefaultSoundSystem::Update()
{
    // Without this a clip would be refused for as long as the effect begun with it lives.
    _seBegunThisFrame->Clear();
    // Goes backwards so that a removal shifts only entries already visited: removing index 1 of
    // three moves index 2 down to 1, which has been checked.
    for (int32_t i = _sePlayers->get_Count() - 1; i >= 0; --i)
        if (!RovedEngine::Object::op_Implicit(_sePlayers->get_Item(i)))
            _sePlayers->RemoveAt(i);
}

// ---- Default system: saved sound ----

void DefaultSoundSystem::WriteSaveData(BinaryWriter* writer)
{
    // The record is the version 1, the number of groups, then for each a name followed by the
    // group's own data. ReadGroups must read the same order; no block length is written, so a
    // reader cannot skip a group.
    writer->Write(int32_t(1));
    writer->Write(_saveGroupNames->get_Count());
    for (String* name : *_saveGroupNames)
    {
        writer->Write(name);
        // GetGroup makes a group that has not played, so the number of blocks matches the count
        // written above.
        GetGroup(name)->WriteSaveData(writer);
    }
}

void DefaultSoundSystem::ReadSaveData(BinaryReader* reader)
{
    // Slots written before the groups were saved hold nothing, or only the version.
    if (BinaryUtil::RemainingBytes(reader) < int32_t(sizeof(int32_t)))
        return;
    const int32_t version = reader->ReadInt32();
    // Exactly four bytes with the value 1 is such a record; going on would try to read a count
    // that is not there.
    if (version == 1 && BinaryUtil::RemainingBytes(reader) == 0)
        return;
    try
    {
        ReadGroups(version, reader);
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        // Only running out of data is tolerated; any other managed exception is rethrown
        // unchanged.
        if (As<System::IO::EndOfStreamException>(reinterpret_cast<System::Object*>(failure.GetException())) == nullptr)
            throw;
        // The groups read before the end restore; the one cut short is left as it was.
        RovedEngine::Debug::LogWarning(Str("The saved sound ends early; the rest of it is not restored."));
    }
}

void DefaultSoundSystem::ReadGroups(int32_t version, BinaryReader* reader)
{
    if (version == 0)
    {
        // Version 0 stores no names and no count, so the groups are known by position alone: music
        // first, then ambience. Changing this order would give each the other's data.
        for (String* name : {SoundManager::BgmGroupName(), SoundManager::AmbienceGroupName()})
            GetGroup(name)->ReadSaveData(reader, GroupVolumeGetter(name));
        return;
    }
    // The layout of an unknown version cannot be guessed, so nothing more is read and the groups
    // stay as they are.
    if (version != 1)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    const int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        // Names come from the record, not from _saveGroupNames, so a group saved under a name no
        // longer listed is still created and restored. Groups the record does not mention are not
        // touched.
        String* name = reader->ReadString();
        GetGroup(name)->ReadSaveData(reader, GroupVolumeGetter(name));
    }
}

void DefaultSoundSystem::Describe(ClassBuilder<DefaultSoundSystem>& c)
{
    using Self = DefaultSoundSystem;
    c.Name("Zurad", "DefaultSoundSystem")
        .Implements<SoundSystem>()
        .RI2VAR_FIELD(_saveGroupNames, kFieldPrivate)
        .RI2VAR_FIELD(_groups, kFieldPrivate)
        .RI2VAR_FIELD(_seBegunThisFrame, kFieldPrivate)
        .RI2VAR_FIELD(_sePlayers, kFieldPrivate)
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_FIELD(_root, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_OVERLOAD(Play, PlayFileSignature)
        .RI2VAR_OVERLOAD(Play, PlayClipSignature)
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(GetSamplesVolume)
        .RI2VAR_METHOD(StopAll)
        .RI2VAR_OVERLOAD(PlaySe, PlaySeClipSignature)
        .RI2VAR_OVERLOAD(PlaySe, PlaySeFileSignature)
        .RI2VAR_METHOD(StopSe)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(WriteSaveData)
        .RI2VAR_METHOD(ReadSaveData)
        .RI2VAR_METHOD(IsLoading)
        .RI2VAR_METHOD(SetGroupVolume)
        .RI2VAR_METHOD(GetGroup)
        .RI2VAR_METHOD(IsPlayingSe);
}
} // namespace Zurad
