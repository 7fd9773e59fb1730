/*
 * Offers the game one place to play, stop and measure sounds in four groups: music, ambience,
 * voice and effects. Most requests are described to the presentation report and then passed to a
 * SoundSystem, which is created at first use and does the playing. Volumes are products of the
 * master and group values; music, ambience and voice receive a getter to ask later, while effects
 * receive a number worked out at the call. Anything that supplies its own system through the
 * creation event must be in place before the first call that needs the system, and Update is such
 * a call.
 */
#include "Game/ADV/Sound/SoundManager.h"

#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace SoundReport
{
// The file as the line names it: its name without folders, so that lines do not
// depend on where the data folder lies.
std::string FileText(AssetFile* file)
{
    // Both kinds of slash are looked for, so "Sound/Bgm/theme.ogg" becomes "theme.ogg"; a name
    // without a slash is kept whole.
    std::string path = Utf8(file->get_FileName());
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Begins with a space so that the pieces of a report line can be joined without further
// separators.
std::string Seconds(const char* word, float seconds)
{
    return std::string(" ") + word + " " + AdvPresentation::FormatNumber(seconds);
}

void Report(const std::string& text)
{
    AdvPresentation::Report("sound", text);
}
} // namespace SoundReport
} // namespace

// The cached instance may have been destroyed, with its scene for instance, so it is tested with
// the engine's conversion and searched for again when gone. The result is null when no manager
// exists, and callers have to expect that.
SoundManager* SoundManager::GetInstance()
{
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<SoundManager>();
    return RovedEngine::Object::op_Implicit(s_Instance) ? s_Instance : nullptr;
}

// Volumes start at full, so a group's volume is 1 until something is changed. The fade times are
// in seconds, and voices get a shorter one than music.
void SoundManager::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _masterVolume = 1.0f;
    _bgmVolume = 1.0f;
    _ambienceVolume = 1.0f;
    _voiceVolume = 1.0f;
    _seVolume = 1.0f;
    // Music is halved while a voice plays; GetGroupVolume applies this factor.
    _bgmVolumeDuringVoice = 0.5f;
    _defaultFadeTime = 0.2f;
    _defaultVoiceFadeTime = 0.05f;
    _defaultPlayVolume = 1.0f;
    _createSystemEvent = nullptr;
}

// ---- Group names ----

namespace
{
// The values are positions in the list that GroupName builds, and GroupIndexOf walks from kBgm to
// kSe, so they must stay consecutive and in the order of the names.
enum GroupIndex : int32_t
{
    kBgm = 0,
    kAmbience = 1,
    kVoice = 2,
    kSe = 3,
};

String* GroupName(GroupIndex index)
{
    // Built at the first request and shared from then on. The list is stored in the static field
    // only after it has been filled.
    if (SoundManager::s_GroupNames == nullptr)
    {
        auto* names = ri2var::New<StringList>(4);
        for (const char* name : {"Bgm", "Ambience", "Voice", "Se"})
            names->Add(Str(name));
        SoundManager::s_GroupNames = names;
    }
    return SoundManager::s_GroupNames->get_Item(index);
}

// Compares by text, so a name that a caller built itself matches too. Gives -1 for a name outside
// the four groups.
int32_t GroupIndexOf(String* groupName)
{
    for (int32_t index = kBgm; index <= kSe; ++index)
        if (TextEquals(GroupName(GroupIndex(index)), groupName))
            return index;
    return -1;
}
} // namespace

String* SoundManager::BgmGroupName()
{
    return GroupName(kBgm);
}
String* SoundManager::AmbienceGroupName()
{
    return GroupName(kAmbience);
}
String* SoundManager::VoiceGroupName()
{
    return GroupName(kVoice);
}
String* SoundManager::SeGroupName()
{
    return GroupName(kSe);
}

// ---- System ----

SoundSystem* SoundManager::get_System()
{
    // Everything below runs once, for the first caller; later calls return here.
    if (_system != nullptr)
        return _system;
    // A handler may set a system of its own on the manager it is given. It must do so before
    // calling anything that leads back to get_System, because _system is still null and the event
    // would be raised again.
    if (_createSystemEvent != nullptr)
        _createSystemEvent->Invoke(this);
    // Used when there is no handler, or when the handler left the system unset.
    if (_system == nullptr)
        _system = New<DefaultSoundSystem>();
    // Music and ambience are the only groups named to the system here; voice and effects are left
    // out of the list.
    auto* saved = New<StringList>();
    saved->Add(BgmGroupName());
    saved->Add(AmbienceGroupName());
    // _system is already set at this point, so an Init that asks the manager for a volume gets
    // this system back instead of starting another creation. A system set by the handler is
    // initialised here as well.
    _system->Init(this, saved);
    return _system;
}

void SoundManager::Update()
{
    // Creates the system on the first frame if nothing has asked for it before.
    get_System()->Update();
}

// ---- Volumes ----

bool SoundManager::SetVolumeValue(float& field, float value)
{
    if (RovedEngine::Mathf::Approximately(field, value))
        return false;
    field = value;
    return true;
}

// Hands over the finished product of master and group volume, not the group's own setting: master
// 0.5 and ambience 0.8 push 0.4.
void SoundManager::PushGroupVolume(String* groupName)
{
    get_System()->SetGroupVolume(groupName, GetGroupVolume(groupName));
}

// The master value is a factor in each of the four groups, so all of them are pushed again.
void SoundManager::set_MasterVolume(float value)
{
    SetVolumeValue(_masterVolume, value);
    for (String* name : {BgmGroupName(), AmbienceGroupName(), VoiceGroupName(), SeGroupName()})
        PushGroupVolume(name);
}
void SoundManager::set_BgmVolume(float value)
{
    SetVolumeValue(_bgmVolume, value);
    PushGroupVolume(BgmGroupName());
}
void SoundManager::set_AmbienceVolume(float value)
{
    SetVolumeValue(_ambienceVolume, value);
    PushGroupVolume(AmbienceGroupName());
}
void SoundManager::set_VoiceVolume(float value)
{
    SetVolumeValue(_voiceVolume, value);
    PushGroupVolume(VoiceGroupName());
}
void SoundManager::set_SeVolume(float value)
{
    SetVolumeValue(_seVolume, value);
    PushGroupVolume(SeGroupName());
}

// Worked out afresh on each call and never stored, so it follows the current settings. A null
// name, or one outside the four groups, gets the master volume alone.
float SoundManager::GetGroupVolume(String* groupName)
{
    if (groupName == nullptr)
        return _masterVolume;
    switch (GroupIndexOf(groupName))
    {
    case kBgm:
    {
        const float volume = _masterVolume * _bgmVolume;
        // With master 1, music 0.8 and the factor 0.5, music plays at 0.4 while a voice is heard
        // and at 0.8 otherwise. There is no ramp here: the value changes as soon as the voice
        // group's answer does.
        return get_System()->IsPlaying(VoiceGroupName()) ? volume * _bgmVolumeDuringVoice : volume;
    }
    case kAmbience:
        return _masterVolume * _ambienceVolume;
    case kVoice:
        return _masterVolume * _voiceVolume;
    case kSe:
        return _masterVolume * _seVolume;
    default:
        return _masterVolume;
    }
}

SoundVolumeGetter* SoundManager::VolumeGetter(String* groupName)
{
    // Binds the manager and the group name together, so that whoever holds the getter can ask for
    // the volume at a later time instead of keeping a number from the moment of the call.
    return MakeDelegate<SoundVolumeGetter, &SoundGroupVolume::Get>(New<SoundGroupVolume>(this, groupName));
}

// ---- Sound effects ----

void SoundManager::PlaySe(IAdvAudioClip* clip, String* label, int32_t playMode, float volume)
{
    // The count and the clip are remembered by the manager itself. This overload writes no report
    // line, unlike the one that takes a file.
    ++_sePlayCount;
    _lastSe = clip;
    // The volume is fixed at this moment: master 1, effects 0.5 and a volume of 0.8 give 0.4. The
    // play mode is cast without a range check, so the caller must pass a valid SePlayMode value.
    get_System()->PlaySe(clip, label, SePlayMode(playMode), GetGroupVolume(SeGroupName()) * volume);
}

void SoundManager::PlaySe(AssetFile* file, String* label, int32_t playMode, float volume)
{
    // A missing file is ignored before anything is counted or reported, so the count holds only
    // effects that were passed on.
    if (file == nullptr)
        return;
    ++_sePlayCount;
    SoundReport::Report("se " + std::string(AdvPresentation::FormatText(Utf8(label))) + " file " +
                        SoundReport::FileText(file));
    get_System()->PlaySe(file, label, SePlayMode(playMode), GetGroupVolume(SeGroupName()) * volume);
}

// Effects are stopped by label, where the other groups are stopped as a whole by their group name.
void SoundManager::StopSe(String* label, float fadeTime)
{
    SoundReport::Report("stop se " + std::string(AdvPresentation::FormatText(Utf8(label))) +
                        SoundReport::Seconds("fade", fadeTime));
    get_System()->StopSe(label, fadeTime);
}

// ---- Music and ambience ----

void SoundManager::PlayBgm(AssetFile* file, float fadeInTime, float fadeOutTime)
{
    if (file == nullptr)
        return;
    SoundReport::Report("bgm " + SoundReport::FileText(file) + " loop" + SoundReport::Seconds("fadein", fadeInTime) +
                        SoundReport::Seconds("fadeout", fadeOutTime));
    get_System()->Play(BgmGroupName(), file, true, false, VolumeGetter(BgmGroupName()), _defaultPlayVolume,
                       fadeInTime, fadeOutTime);
}

void SoundManager::PlayBgm(RovedEngine::AudioClip* clip, bool isLoop)
{
    // Covers a null clip as well as one that the engine has already destroyed.
    if (!RovedEngine::Object::op_Implicit(clip))
        return;
    SoundReport::Report("bgm clip " + Utf8(clip->get_name()) + (isLoop ? " loop" : " once") +
                        SoundReport::Seconds("fadeout", _defaultFadeTime));
    // The engine clip is wrapped in EngineAudioClip, the one kind of IAdvAudioClip that a
    // SoundPlayer can unwrap for its audio source. The new music has no fade-in, and the default
    // fade time is passed for the fade-out.
    get_System()->Play(BgmGroupName(), New<EngineAudioClip>(clip), isLoop, true, false, VolumeGetter(BgmGroupName()),
                       _defaultPlayVolume, 0.0f, _defaultFadeTime);
}

void SoundManager::StopBgm(float fadeTime)
{
    ++_stopBgmCount;
    // Shared with StopAmbience, so it holds the fade time of whichever of the two was called last;
    // StopVoice and StopAll leave it alone.
    _lastStopFadeTime = fadeTime;
    SoundReport::Report("stop bgm" + SoundReport::Seconds("fade", fadeTime));
    get_System()->Stop(BgmGroupName(), fadeTime);
}

// Unlike music from a file, ambience lets the caller choose between looping and playing once.
void SoundManager::PlayAmbience(AssetFile* file, bool isLoop, float fadeInTime, float fadeOutTime)
{
    if (file == nullptr)
        return;
    SoundReport::Report("ambience " + SoundReport::FileText(file) + (isLoop ? " loop" : " once") +
                        SoundReport::Seconds("fadein", fadeInTime) + SoundReport::Seconds("fadeout", fadeOutTime));
    get_System()->Play(AmbienceGroupName(), file, isLoop, false, VolumeGetter(AmbienceGroupName()),
                       _defaultPlayVolume, fadeInTime, fadeOutTime);
}

void SoundManager::StopAmbience(float fadeTime)
{
    ++_stopAmbienceCount;
    _lastStopFadeTime = fadeTime;
    SoundReport::Report("stop ambience" + SoundReport::Seconds("fade", fadeTime));
    get_System()->Stop(AmbienceGroupName(), fadeTime);
}

// Goes straight to the system: it adds to none of the stop counters and writes no report line.
void SoundManager::StopAll(float fadeTime)
{
    get_System()->StopAll(fadeTime);
}

// ---- Voices ----

void SoundManager::PlayVoice(String* characterLabel, AssetFile* file)
{
    // A voice starts without a fade-in, so that its first syllable is not softened; the short
    // default is passed as the fade-out time.
    PlayVoiceWithFade(characterLabel, file, 0, _defaultVoiceFadeTime);
}

void SoundManager::PlayVoiceWithFade(String* characterLabel, AssetFile* file, float fadeInTime, float fadeOutTime)
{
    if (file == nullptr)
        return;
    // Set after the null check, so a call without a file leaves the previous speaker's label in
    // place.
    _voiceCharacterLabel = characterLabel;
    SoundReport::Report("voice " + std::string(AdvPresentation::FormatText(Utf8(characterLabel))) + " file " +
                        SoundReport::FileText(file));
    get_System()->Play(VoiceGroupName(), file, false, true, VolumeGetter(VoiceGroupName()), _defaultPlayVolume,
                       fadeInTime, fadeOutTime);
}

void SoundManager::StopVoice(float fadeTime)
{
    ++_stopVoiceCount;
    SoundReport::Report("stop voice" + SoundReport::Seconds("fade", fadeTime));
    // The speaker's label is kept after a stop, which is why IsPlayingVoice with a label also
    // checks that a voice is playing.
    get_System()->Stop(VoiceGroupName(), fadeTime);
}

bool SoundManager::IsPlayingVoice()
{
    return get_System()->IsPlaying(VoiceGroupName());
}

bool SoundManager::IsPlayingVoice(String* characterLabel)
{
    // Both parts are needed: the label alone outlives its voice, and a playing voice may belong to
    // another character.
    return TextEquals(_voiceCharacterLabel, characterLabel) && IsPlayingVoice();
}

float SoundManager::GetVoiceSamplesVolume()
{
    return get_System()->GetSamplesVolume(VoiceGroupName());
}

bool SoundManager::IsLoading()
{
    return get_System()->IsLoading();
}

// ---- Save data ----

ByteArray* SoundManager::ToSaveBuffer()
{
    SoundSystem* system = get_System();
    // The system decides the layout of the bytes, so ReadSaveBuffer has to hand them to a system
    // that reads the same layout.
    return BinaryBufferUtil::ToBuffer([system](BinaryWriter* writer) { system->WriteSaveData(writer); });
}

void SoundManager::ReadSaveBuffer(ByteArray* bytes)
{
    // Comes before the records are read: stopping afterwards could also stop sounds that the
    // records had just brought back. The 0.1 seconds match the fade time SoundGroup::Restore uses.
    StopAll(0.1f);
    SoundSystem* system = get_System();
    BinaryBufferUtil::ReadBuffer(bytes, [system](BinaryReader* reader) { system->ReadSaveData(reader); });
}

// Fields marked kFieldNotSerialized are state of the running game, such as the system, the
// counters and the speaker's label, while the volumes and default times go without that mark. A
// method with several signatures needs one RI2VAR_OVERLOAD row for each, so a new overload needs a
// row of its own.
void SoundManager::Describe(ClassBuilder<SoundManager>& c)
{
    using Self = SoundManager;
    c.Name("Zurad", "SoundManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Sound/SoundManager")
        .RI2VAR_FIELD(_masterVolume, kFieldPrivate)
        .RI2VAR_FIELD(_bgmVolume, kFieldPrivate)
        .RI2VAR_FIELD(_ambienceVolume, kFieldPrivate)
        .RI2VAR_FIELD(_voiceVolume, kFieldPrivate)
        .RI2VAR_FIELD(_seVolume, kFieldPrivate)
        .RI2VAR_FIELD(_bgmVolumeDuringVoice, kFieldPrivate)
        .RI2VAR_FIELD(_defaultFadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_defaultVoiceFadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_defaultPlayVolume, kFieldPrivate)
        .RI2VAR_FIELD(_createSystemEvent, kFieldPrivate)
        .RI2VAR_FIELD(_system, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_voiceCharacterLabel, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_stopBgmCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_stopAmbienceCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_stopVoiceCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_lastStopFadeTime, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_sePlayCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_lastSe, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_GroupNames, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_METHOD(get_System)
        .RI2VAR_METHOD(set_System)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(get_MasterVolume)
        .RI2VAR_METHOD(set_MasterVolume)
        .RI2VAR_METHOD(get_BgmVolume)
        .RI2VAR_METHOD(set_BgmVolume)
        .RI2VAR_METHOD(get_AmbienceVolume)
        .RI2VAR_METHOD(set_AmbienceVolume)
        .RI2VAR_METHOD(get_VoiceVolume)
        .RI2VAR_METHOD(set_VoiceVolume)
        .RI2VAR_METHOD(get_SeVolume)
        .RI2VAR_METHOD(set_SeVolume)
        .RI2VAR_METHOD(GetGroupVolume)
        .RI2VAR_OVERLOAD(PlaySe, void(IAdvAudioClip*, String*, int32_t))
        .RI2VAR_OVERLOAD(PlaySe, void(IAdvAudioClip*, String*, int32_t, float))
        .RI2VAR_OVERLOAD(PlaySe, void(AssetFile*, String*, int32_t))
        .RI2VAR_OVERLOAD(PlaySe, void(AssetFile*, String*, int32_t, float))
        .RI2VAR_METHOD(StopSe)
        .RI2VAR_METHOD(get_SePlayCount)
        .RI2VAR_OVERLOAD(PlayBgm, void(AssetFile*))
        .RI2VAR_OVERLOAD(PlayBgm, void(AssetFile*, float, float))
        .RI2VAR_OVERLOAD(PlayBgm, void(RovedEngine::AudioClip*, bool))
        .RI2VAR_OVERLOAD(StopBgm, void(float))
        .RI2VAR_OVERLOAD(PlayAmbience, void(AssetFile*, bool))
        .RI2VAR_OVERLOAD(PlayAmbience, void(AssetFile*, bool, float, float))
        .RI2VAR_OVERLOAD(StopAmbience, void(float))
        .RI2VAR_METHOD(StopAll)
        .RI2VAR_METHOD(PlayVoice)
        .RI2VAR_METHOD(PlayVoiceWithFade)
        .RI2VAR_OVERLOAD(StopVoice, void(float))
        .RI2VAR_OVERLOAD(IsPlayingVoice, bool())
        .RI2VAR_OVERLOAD(IsPlayingVoice, bool(String*))
        .RI2VAR_METHOD(GetVoiceSamplesVolume)
        .RI2VAR_METHOD(IsLoading)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}
} // namespace Zurad
