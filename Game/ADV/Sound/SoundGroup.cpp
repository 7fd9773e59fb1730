/*
 * Plays the sounds of one group through short-lived players, each on its own child object, and
 * saves or restores the group's sound. A player moves from Ready to Playing or FadingIn, may go to
 * FadingOut, and finishes in End, which destroys its object. The group holds at most two players,
 * a current one and a previous one that is fading out, and its Update drives both and starts a
 * waiting player. Restoring loads the file in a coroutine and then goes through the same Play as
 * any other request, so a restored sound replaces the current one by the usual rules.
 */
#include "Game/ADV/Sound/SoundGroup.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/BaseClasses/Time.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Zurad
{
// ---- Player ----

void HoldFileOn(AssetFile* file, RovedEngine::GameObject* gameObject)
{
    // Looks through the reference components already on the object, because a second one for the
    // same file would count the file as used twice.
    for (AssetFileReference* reference : *gameObject->GetComponents<AssetFileReference>())
        if (reference->get_File() == file)
            return;
    file->AddReferenceComponent(gameObject);
}

namespace
{
constexpr System::EnumMember kSoundPlayerStateMembers[] = {
    {u"None", 0}, {u"Ready", 1}, {u"Playing", 2}, {u"FadingIn", 3}, {u"FadingOut", 4}};

// Gives null for a null clip and for any other kind of IAdvAudioClip, since only EngineAudioClip
// wraps a clip that the engine's audio source can play.
RovedEngine::AudioClip* EngineClipOf(IAdvAudioClip* clip)
{
    auto* engineClip = As<EngineAudioClip>(clip);
    return engineClip != nullptr ? engineClip->get_Clip() : nullptr;
}

// A component whose object has been destroyed reads as none.
template <typename T> T* Alive(T* component)
{
    // The pointer itself stays non-null after the engine destroys the object, so a plain null
    // check is not enough; the engine's own conversion to bool is asked instead.
    return RovedEngine::Object::op_Implicit(component) ? component : nullptr;
}
} // namespace

// The parameter has no name because only its type matters: it picks this overload. The span points
// at a static table, so it stays valid after the call.
std::span<const System::EnumMember> EnumMembers(SoundPlayerState)
{
    return kSoundPlayerStateMembers;
}
void Describe(ClassBuilder<SoundPlayerState>& c)
{
    c.Name("Zurad", "SoundPlayerState");
}

// The timers and the sample buffer are made once and reused by later fades and measurements.
// _state is not set here, so a new player relies on starting as None, the zero value, until Setup
// runs.
void SoundPlayer::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _fadeInTimer = New<LinearValue>();
    _fadeOutTimer = New<LinearValue>();
    _samples = NewArray<float>(kSampleCount);
}

void SoundPlayer::Awake()
{
    _audioSource = ToolKit::GetComponentCreateIfMissing<RovedEngine::AudioSource>(get_gameObject());
}

// The object is inactive while the source is added and its playOnAwake flag is cleared; switching
// it on earlier would let the source wake with the flag still set.
RovedEngine::GameObject* SoundPlayer::AddSoundObject(RovedEngine::Transform* parent, String* name)
{
    RovedEngine::GameObject* child = ToolKit::AddChildGameObject(parent, name);
    child->SetActive(false);
    child->AddComponent<RovedEngine::AudioSource>()->set_playOnAwake(false);
    child->SetActive(true);
    return child;
}

void SoundPlayer::Setup(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
                        System::Action<>* onEnd, float fadeInTime, float volume)
{
    _clip = clip;
    _fadeInTime = fadeInTime;
    _volume = volume;
    _isLoop = loop;
    _isStreaming = isStreaming;
    _onEnd = onEnd;
    _volumeGetter = volumeGetter;
    // Ready makes no sound by itself: UpdatePlayer ignores this state, and the player waits until
    // someone calls Play. Setup touches no audio source.
    _state = SoundPlayerState::Ready;
}

void SoundPlayer::ApplyVolume(float ramp)
{
    // The getter is asked again on each call rather than once in Setup, so the group's volume may
    // change during a sound. Without a getter the group counts as 1. For example, ramp 0.5, play
    // volume 0.8 and group volume 0.5 give 0.2.
    const float group = _volumeGetter != nullptr ? _volumeGetter->Invoke() : 1.0f;
    _audioSource->set_volume(ramp * _volume * group);
}

void SoundPlayer::Play()
{
    _audioSource->set_clip(EngineClipOf(_clip));
    _audioSource->set_loop(_isLoop);
    ApplyVolume(1.0f);
    _audioSource->Play();
    _state = SoundPlayerState::Playing;
    // A fade time of zero or less leaves the player in Playing at full ramp. Otherwise the timer
    // runs from 0 to 1 over the fade time, and UpdatePlayer moves the state on to Playing when it
    // ends.
    if (_fadeInTime > 0)
    {
        _state = SoundPlayerState::FadingIn;
        _fadeInTimer->Init(_fadeInTime, 0, 1);
    }
}

// Called once per frame by the group's Update. None and Ready fall through to the default and do
// nothing.
void SoundPlayer::UpdatePlayer()
{
    switch (_state)
    {
    case SoundPlayerState::Playing:
        // The source having stopped is how the natural end of a clip is noticed, and only in this
        // state. A looping sound whose source has stopped is started again; any other sound ends,
        // and the return skips the volume, as the object is already being destroyed.
        if (!_audioSource->get_isPlaying())
        {
            if (!_isLoop)
            {
                End();
                return;
            }
            _audioSource->Play();
        }
        ApplyVolume(1.0f);
        break;
    case SoundPlayerState::FadingIn:
        _fadeInTimer->Update();
        ApplyVolume(_fadeInTimer->get_Value());
        // The timer's last value has been applied by now, so the switch to Playing continues from
        // the end of the ramp.
        if (_fadeInTimer->get_IsEnd())
            _state = SoundPlayerState::Playing;
        break;
    case SoundPlayerState::FadingOut:
        _fadeOutTimer->Update();
        ApplyVolume(_fadeOutTimer->get_Value());
        if (_fadeOutTimer->get_IsEnd())
            End();
        break;
    default:
        break;
    }
}

// A player without a sound set up, or a fade time of zero or less, ends within this call,
// including its end callback. Otherwise the End call comes later, from UpdatePlayer, once the
// timer has run out.
void SoundPlayer::FadeOut(float fadeTime)
{
    if (fadeTime <= 0 || _state == SoundPlayerState::None)
    {
        End();
        return;
    }
    // A fade-out begun during another ramp starts from where that ramp stands, so
    // the sound never jumps up before it falls.
    float start = 1.0f;
    // A sound caught at 0.4 of its fade-in, with FadeOut(0.2), falls from 0.4 to 0 in 0.2 seconds
    // instead of starting from 1.
    if (_state == SoundPlayerState::FadingIn)
        start = _fadeInTimer->get_Value();
    else if (_state == SoundPlayerState::FadingOut)
        start = _fadeOutTimer->get_Value();
    _state = SoundPlayerState::FadingOut;
    _fadeOutTimer->Init(fadeTime, start, 0);
}

void SoundPlayer::HoldFile(AssetFile* file)
{
    HoldFileOn(file, get_gameObject());
}

// The result goes into the saved record, and Restore later passes it to AssetFileManager to get
// the file back. An empty result is restored as silence.
String* SoundPlayer::GetFileName()
{
    if (AssetFileReference* reference = get_gameObject()->GetComponent<AssetFileReference>())
        if (reference->get_File() != nullptr)
            return reference->get_File()->get_FileName();
    RovedEngine::AudioClip* clip = EngineClipOf(_clip);
    if (clip != nullptr && AssetFileManager::ContainsStaticAsset(clip))
        return clip->get_name();
    return StringEmpty();
}

// Reached by a natural end, a finished fade-out or an immediate stop. The callback runs before the
// object is destroyed, so it can still read the player.
void SoundPlayer::End()
{
    _audioSource->Stop();
    if (_onEnd != nullptr)
        _onEnd->Invoke();
    RovedEngine::Object::Destroy(get_gameObject());
}

float SoundPlayer::GetSamplesVolume()
{
    if (!_audioSource->get_isPlaying())
        return 0;
    _audioSource->GetOutputData(_samples, 0);
    float sum = 0;
    for (float sample : *_samples)
        sum += std::fabs(sample);
    // 0.00390625 is 1/256, which turns the sum into a mean, so it must change together with
    // kSampleCount. With each sample at 0.5 or -0.5 the sum is 128 and the result 0.5.
    return sum * 0.00390625f;
}

void SoundPlayer::Describe(ClassBuilder<SoundPlayer>& c)
{
    using Self = SoundPlayer;
    c.Name("Zurad", "SoundPlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_state, kFieldPrivate)
        .RI2VAR_FIELD(_audioSource, kFieldPrivate)
        .RI2VAR_FIELD(_clip, kFieldPrivate)
        .RI2VAR_FIELD(_volume, kFieldPrivate)
        .RI2VAR_FIELD(_isLoop, kFieldPrivate)
        .RI2VAR_FIELD(_isStreaming, kFieldPrivate)
        .RI2VAR_FIELD(_fadeInTime, kFieldPrivate)
        .RI2VAR_FIELD(_fadeInTimer, kFieldPrivate)
        .RI2VAR_FIELD(_fadeOutTimer, kFieldPrivate)
        .RI2VAR_FIELD(_onEnd, kFieldPrivate)
        .RI2VAR_FIELD(_volumeGetter, kFieldPrivate)
        .RI2VAR_FIELD(_samples, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(UpdatePlayer)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(End)
        .RI2VAR_METHOD(GetSamplesVolume)
        .RI2VAR_METHOD(get_State)
        .RI2VAR_METHOD(get_AudioSource)
        .RI2VAR_METHOD(get_Volume)
        .RI2VAR_METHOD(get_IsLoop)
        .RI2VAR_METHOD(get_IsStreaming)
        .RI2VAR_METHOD(IsReady)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(IsClip)
        .RI2VAR_METHOD(IsPlayingClip);
}

// ---- Group ----

SoundPlayer* SoundGroup::get_CurrentPlayer()
{
    return Alive(_currentPlayer);
}

SoundPlayer* SoundGroup::get_PreviousPlayer()
{
    return Alive(_previousPlayer);
}

// The child object takes the clip's name, or an empty one without a clip. AddSoundObject has
// already put an audio source on it, so the player's Awake finds that one instead of adding a
// second. The player returned is Ready, not playing.
SoundPlayer* SoundGroup::MakePlayer(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
                                    System::Action<>* onEnd, float fadeInTime, float volume)
{
    String* name = clip != nullptr ? clip->get_name() : StringEmpty();
    auto* player = SoundPlayer::AddSoundObject(get_transform(), name)->AddComponent<SoundPlayer>();
    player->Setup(clip, loop, isStreaming, volumeGetter, onEnd, fadeInTime, volume);
    return player;
}

// With A fading out as previous and B as current, a call for C destroys A, makes B the previous
// player with a fade-out, and leaves C waiting. So there are never more than two players, and the
// latest request wins.
SoundPlayer* SoundGroup::Play(IAdvAudioClip* clip, bool loop, bool isStreaming, SoundVolumeGetter* volumeGetter,
                              System::Action<>* onEnd, float fadeInTime, float fadeOutTime, float volume)
{
    // The older player is destroyed directly, not through End, so its end callback is not invoked.
    if (SoundPlayer* previous = get_PreviousPlayer())
        RovedEngine::Object::Destroy(previous->get_gameObject());
    // Clearing the field drops the old player at once, whatever moment the engine counts its
    // object as destroyed.
    _previousPlayer = nullptr;
    SoundPlayer* current = get_CurrentPlayer();
    if (current == nullptr)
    {
        // With nothing to replace, the sound begins inside this call, and the caller gets a player
        // that is already started.
        _currentPlayer = MakePlayer(clip, loop, isStreaming, volumeGetter, onEnd, fadeInTime, volume);
        _currentPlayer->Play();
        return _currentPlayer;
    }
    // The new sound waits, ready, until the old one has faded out and gone.
    _previousPlayer = current;
    // With a fade-out time of zero or less, the old player's end callback runs here, while
    // _currentPlayer still points to that old player.
    _previousPlayer->FadeOut(fadeOutTime);
    _currentPlayer = MakePlayer(clip, loop, isStreaming, volumeGetter, onEnd, fadeInTime, volume);
    return _currentPlayer;
}

void SoundGroup::Stop(float fadeTime)
{
    // The previous sound was already on its way out, so it is cut off; the fade time applies to
    // the current player alone.
    if (SoundPlayer* previous = get_PreviousPlayer())
        previous->End();
    if (SoundPlayer* current = get_CurrentPlayer())
        current->FadeOut(fadeTime);
}

// Looks at the current player only, and a waiting or fading-out one does not count. While a new
// sound waits for the old one to fade, the answer is false.
bool SoundGroup::IsPlaying()
{
    SoundPlayer* current = get_CurrentPlayer();
    return current != nullptr && current->IsPlaying();
}

// Stricter than IsPlaying: the clip must be the same object, and the player must be past its
// fade-in.
bool SoundGroup::IsPlayingClip(IAdvAudioClip* clip)
{
    SoundPlayer* current = get_CurrentPlayer();
    return current != nullptr && current->IsPlayingClip(clip);
}

float SoundGroup::GetSamplesVolume()
{
    return IsPlaying() ? get_CurrentPlayer()->GetSamplesVolume() : 0.0f;
}

bool SoundGroup::HasOnlyCurrentPlayer()
{
    return get_CurrentPlayer() != nullptr && get_PreviousPlayer() == nullptr;
}

void SoundGroup::Update()
{
    // The previous player goes first, so that its fade can finish before the waiting one is
    // considered below.
    if (SoundPlayer* previous = get_PreviousPlayer())
        previous->UpdatePlayer();
    if (SoundPlayer* current = get_CurrentPlayer())
        current->UpdatePlayer();
    // Both players are read again, because the updates above may have ended one of them or run an
    // end callback that called Play or Stop on this group.
    SoundPlayer* current = get_CurrentPlayer();
    if (current != nullptr && current->IsReady() && get_PreviousPlayer() == nullptr)
        current->Play();
}

// ---- Saved record ----

void SoundGroup::WriteRecord(BinaryWriter* writer, String* fileName, float volume, bool loop, bool streaming)
{
    // The record's version. ReadSaveData accepts only 0 and reads the fields in the order written
    // here, so the two must change together.
    writer->Write(int32_t(0));
    writer->Write(fileName);
    writer->Write(volume);
    writer->Write(loop);
    writer->Write(streaming);
}

void SoundGroup::WriteSaveData(BinaryWriter* writer)
{
    // While a file is loading, the current player is missing or belongs to the sound being
    // replaced, so the pending record is written back unchanged and the saved sound is not lost.
    if (_isLoading)
    {
        RovedEngine::Debug::LogError(
            Concat({Str("The sound group "), get_name(), Str(" is saved while its sound is still being restored.")}));
        WriteRecord(writer, _restoreFileName, _restoreVolume, _restoreLoop, _restoreStreaming);
        return;
    }
    SoundPlayer* current = get_CurrentPlayer();
    // A waiting sound is saved as if it were playing, while one that is fading out is saved as
    // silence. The volume stored is the play's own, without the ramp or the group's volume.
    if (current != nullptr && (current->IsReady() || current->IsPlaying()))
        WriteRecord(writer, current->GetFileName(), current->get_Volume(), current->get_IsLoop(),
                    current->get_IsStreaming());
    else
        WriteRecord(writer, StringEmpty(), 0.0f, false, false);
}

void SoundGroup::ReadSaveData(BinaryReader* reader, SoundVolumeGetter* volumeGetter)
{
    const int32_t version = reader->ReadInt32();
    if (version != 0)
    {
        // Nothing after the version is read, and the group keeps whatever it is playing.
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    String* fileName = reader->ReadString();
    const float volume = reader->ReadSingle();
    const bool loop = reader->ReadBoolean();
    const bool streaming = reader->ReadBoolean();
    _restoreFileName = fileName;
    _restoreVolume = volume;
    _restoreLoop = loop;
    _restoreStreaming = streaming;
    // Set before the coroutine starts, because Restore clears it at once for an empty name; set
    // afterwards, it would stay true with nothing loading.
    _isLoading = true;
    StartCoroutine(Restore(fileName, loop, streaming, volumeGetter, volume));
}

ri2var::Coroutine SoundGroup::Restore(String* fileName, bool loop, bool streaming, SoundVolumeGetter* volumeGetter,
                                      float volume)
{
    if (String::IsNullOrEmpty(fileName))
    {
        _isLoading = false;
        co_return;
    }
    AssetFile* file = AssetFileManager::GetFileCreateIfMissing(fileName);
    // The flag has to be on the file before Load is called, since it tells how to load it.
    if (streaming)
        file->AddLoadFlags(AssetFileLoadFlags::Streaming);
    AssetFileManager::Load(file, this);
    // Waits a frame at a time until loading has ended, whether it succeeded or failed; a failure
    // shows below as a null sound.
    while (!file->get_IsLoadEnd())
        co_yield nullptr;
    IAdvAudioClip* clip = file->get_Sound();
    if (clip == nullptr)
        RovedEngine::Debug::LogError(Concat({Str("The saved sound "), fileName, Str(" could not be loaded.")}));
    else
    {
        // A restored sound gets no end callback, as the record holds none, and fades of 0.1
        // seconds both ways.
        SoundPlayer* player = Play(clip, loop, streaming, volumeGetter, nullptr, 0.1f, 0.1f, volume);
        // The player's object takes hold of the file before Unuse gives up the group's claim, so
        // the file has a user throughout. The reference also supplies the name for the next save.
        player->HoldFile(file);
    }
    file->Unuse(this);
    _isLoading = false;
}

// The group declares no constructor, so its code relies on the fields starting as null, zero and
// false.
void SoundGroup::Describe(ClassBuilder<SoundGroup>& c)
{
    using Self = SoundGroup;
    c.Name("Zurad", "SoundGroup")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_currentPlayer, kFieldPrivate)
        .RI2VAR_FIELD(_previousPlayer, kFieldPrivate)
        .RI2VAR_FIELD(_isLoading, kFieldPrivate)
        .RI2VAR_FIELD(_restoreFileName, kFieldPrivate)
        .RI2VAR_FIELD(_restoreVolume, kFieldPrivate)
        .RI2VAR_FIELD(_restoreLoop, kFieldPrivate)
        .RI2VAR_FIELD(_restoreStreaming, kFieldPrivate)
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(IsPlaying)
        .RI2VAR_METHOD(IsPlayingClip)
        .RI2VAR_METHOD(GetSamplesVolume)
        .RI2VAR_METHOD(HasOnlyCurrentPlayer)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_CurrentPlayer)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(WriteSaveData)
        .RI2VAR_METHOD(ReadSaveData)
        .RI2VAR_METHOD(Restore, kMethodPrivate);
}
} // namespace Zurad
