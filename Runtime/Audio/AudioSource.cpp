/*
 * Plays a clip, one-shot clips or a script filter from a game object and keeps the running
 * channels in step with the source's settings. Play and PlayOneShot prepare the channel groups,
 * start a channel, attach script filters and apply the stored parameters; Play then queues the
 * start with the manager, and StartQueued sets the delay and the pause state. Channels feed the
 * dry group, which normally runs through the wet group, where the filters sit, into one of the
 * manager's groups. Setters such as SetPitch store a value and push it to the live channels. Stop,
 * OnChannelEnded and ReleaseGroups take channels away again.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptFieldValueTraits.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace SoundSystem;

ROVED_IMPLEMENT_OBJECT_CLASS(AudioBehaviour, "AudioBehaviour", true)
ROVED_IMPLEMENT_OBJECT_CLASS(AudioSource, "AudioSource", false)

namespace
{
constexpr int16_t kAudioSourceVersion = 4;
constexpr uint32_t kPlayOnAwakeMetaFlag = 0x800;
constexpr int32_t kRigidbodyClassID = 54;
constexpr double kScriptDelayRate = 44100.0;

// Gives the manager only when sound can be made: it exists, has its kit system and audio is not
// disabled. Code that starts or routes sound goes through this, while Stop and OnChannelEnded use
// FindAudioManager, so that they still clean up when audio is disabled.
AudioManager* RunningAudioManager()
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr && manager->GetFMODSystem() != nullptr && !manager->IsAudioDisabled() ? manager : nullptr;
}

std::atomic<bool> gPlaybackTrace{false};

// The coding of the clip's sound as the trace names it.
const char* SoundCodingName(AudioClip& clip)
{
    SoundHandle::Instance* instance = clip.GetSoundHandle().GetInstance();
    SoundType type = kSoundTypeUnknown;
    if (instance == nullptr || instance->m_Sound == nullptr ||
        instance->m_Sound->getFormat(&type, nullptr, nullptr, nullptr) != kOK)
        return "PCM";
    switch (type)
    {
    case kSoundTypeOggVorbis:
        return "Vorbis";
    case kSoundTypeMPEG:
        return "MPEG";
    case kSoundTypeWAV:
        return "WAV";
    case kSoundTypeIT:
    case kSoundTypeMOD:
    case kSoundTypeS3M:
    case kSoundTypeXM:
        return "module";
    default:
        return "PCM";
    }
}

bool HasComponentOfClass(GameObject& gameObject, int32_t classID)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            return true;
    }
    return false;
}

Roved::Component* ComponentOfClass(GameObject& gameObject, int32_t classID)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            return &gameObject.GetComponentAtIndex(i);
    }
    return nullptr;
}

// Turns the movement of one step into a speed. With a step of 0.02 s it returns 50, so a move of
// 0.1 units counts as 5 units per second. A missing time manager or a step of 0.00001 or less
// gives 1, which avoids a division by zero.
float InverseTimeStep()
{
    TimeManager* time = GetTimeManager();
    const float step = time != nullptr ? time->GetDeltaTime() : 0.0f;
    return step > 0.00001f ? 1.0f / step : 1.0f;
}

Vector3 KitVector(const Vector3f& v)
{
    return Vector3{v.x, v.y, v.z};
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// Keys of the reset step, or whenever a curve is found empty.
void FillWhenEmpty(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    if (curve.GetKeyCount() == 0)
        curve.Assign(keys.begin(), keys.end());
}

// Curves with several keys are left alone; a curve with a single key acts as a plain constant and
// is forced into range.
void ClampSingleKey(AnimationCurve& curve, float low, float high)
{
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe key = curve.GetKey(0);
    key.value = std::clamp(key.value, low, high);
    curve.Assign(&key, &key + 1);
}

// Room level in millibels for a reverb-zone mix of 0 to 1.1.
int32_t ReverbRoomLevel(float mix)
{
    // Up to 1 the mix is turned into hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about
    // -602, and 1 gives 0. Above 1 the scale is linear, so 1.1 gives 1000. Zero or less returns
    // -10000 directly, since the logarithm has no value there.
    if (mix > 1.0f)
        return int32_t((mix - 1.0f) * 10000.0f);
    if (mix > 0.0f)
        return int32_t(2000.0f * std::log10(mix));
    return -10000;
}
} // namespace

// Returns 1 when the object or one of its parents carries a rigidbody and 2 otherwise. FixedUpdate
// serves mode 1 and Update serves mode 2, so a source moved by physics is sampled in the fixed
// step. The callers use 0 for a mode not yet worked out.
int32_t ComputeVelocityUpdateMode(GameObject& gameObject)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner != nullptr && HasComponentOfClass(*owner, kRigidbodyClassID))
            return 1;
    }
    return 2;
}

AudioBehaviour::AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// ---- Object ----------------------------------------------------------------------------------------

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    m_OneShots.MakeEmptyHead();
    // At construction: spatial blend 3D, no spread, full reverb mix, no custom rolloff.
    SetSingleKey(m_Settings.panLevelCustomCurve, 1.0f);
    SetSingleKey(m_Settings.spreadCustomCurve, 0.0f);
    SetSingleKey(m_Settings.reverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource() = default;

void AudioSource::CleanupBeforeDelete()
{
    ReleaseGroups();
    Super::CleanupBeforeDelete();
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAudioSourceVersion);
    Settings& s = m_Settings;
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Records the current version for current data and 0 for older data; UpgradeOlderData uses
        // it later to decide whether the clip's 3D mark still counts.
        m_StoredVersion = transfer.StoredVersionIsCurrent() ? kAudioSourceVersion : 0;
        // Version 1 has its own short layout and returns early. Its volume limits and rolloff
        // factor have no setting of their own, so they are folded into a custom rolloff curve.
        if (transfer.StoredVersionEquals(1))
        {
            float minVolume = 0.0f;
            float maxVolume = 1.0f;
            float rolloffFactor = 0.1f;
            transfer.Transfer(s.clip, "m_audioClip");
            transfer.Transfer(s.playOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlag);
            transfer.Align();
            transfer.Transfer(s.volume, "m_Volume");
            transfer.Transfer(s.pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(s.loop, "Loop");
            transfer.Align();
            BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
            s.rolloffMode = kRolloffCustom;
            return;
        }
    }
    transfer.Transfer(s.outputMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(s.clip, "m_audioClip");
    transfer.Transfer(s.playOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlag);
    transfer.Align();
    transfer.Transfer(s.volume, "m_Volume");
    transfer.Transfer(s.pitch, "m_Pitch");
    transfer.Transfer(s.loop, "Loop");
    transfer.Transfer(s.mute, "Mute");
    transfer.Transfer(s.spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(s.priority, "Priority");
    transfer.Transfer(s.dopplerLevel, "DopplerLevel");
    transfer.Transfer(s.minDistance, "MinDistance");
    transfer.Transfer(s.maxDistance, "MaxDistance");
    transfer.Transfer(s.pan2D, "Pan2D");
    transfer.Transfer(s.rolloffMode, "rolloffMode");
    transfer.Transfer(s.bypassEffects, "BypassEffects");
    transfer.Transfer(s.bypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(s.bypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(s.rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(s.panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(s.spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(s.reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Version 2 kept the curves in distance units; they now run 0..1 of MaxDistance.
        if (transfer.StoredVersionEquals(2) && s.maxDistance > 0.0f)
        {
            // With MaxDistance 50 the factor is 0.02, so a key at distance 25 moves to 0.5. The
            // test above keeps the division away from zero.
            const float factor = 1.0f / s.maxDistance;
            s.rolloffCustomCurve.ScaleTime(factor);
            s.panLevelCustomCurve.ScaleTime(factor);
            s.spreadCustomCurve.ScaleTime(factor);
        }
    }
}

ROVED_IMPLEMENT_TRANSFER(AudioSource)

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Settings.volume;
    // The old rolloff is volume / ((x - 1) * factor + 1), held between the two limits. With volume
    // 1, factor 0.1 and limits 0 and 1, x = 11 gives 1 / 2 = 0.5, while x = 0 gives 1 / 0.9, which
    // is cut to 1. A denominator of zero or below counts as gain 1.
    auto value = [&](float x)
    {
        const float denominator = (x - 1.0f) * rolloffFactor + 1.0f;
        const float gain = denominator > 0.0f ? 1.0f / denominator : 1.0f;
        return std::clamp(volume * gain, minVolume, maxVolume);
    };
    dynamic_array<Keyframe> keys(kMemTempAlloc);
    keys.push_back(Keyframe(0.0f, value(0.0f)));
    const float maxDistance = m_Settings.maxDistance;
    for (float x = 0.1f; x < maxDistance; x *= 2.0f)
    {
        Keyframe key(x, value(x));
        // The slopes are differences over a tenth of the key's distance on either side. Where the
        // value runs into a limit the two can differ, which keeps the corner in the curve.
        const float step = x / 10.0f;
        key.inSlope = (value(x) - value(x - step)) / step;
        key.outSlope = (value(x + step) - value(x)) / step;
        keys.push_back(key);
    }
    keys.push_back(Keyframe(maxDistance, value(maxDistance)));
    m_Settings.rolloffCustomCurve.Assign(keys.data(), keys.data() + keys.size());
}

void AudioSource::CheckConsistency()
{
    // Brings loaded or edited values into range. The order counts: minDistance is fixed before
    // maxDistance is measured against it, empty curves are filled before their single keys are
    // clamped, and UpgradeOlderData comes last because it reads key 0 of a curve that must exist
    // by then.
    Super::CheckConsistency();
    Settings& s = m_Settings;
    s.volume = std::clamp(s.volume, 0.0f, 1.0f);
    s.pitch = std::clamp(s.pitch, -3.0f, 3.0f);
    s.priority = std::clamp(s.priority, 0, 256);
    s.dopplerLevel = std::clamp(s.dopplerLevel, 0.0f, 5.0f);
    s.minDistance = std::max(s.minDistance, 0.0f);
    s.maxDistance = std::max(s.maxDistance, s.minDistance + 0.000001f);
    ResetCurvesWhenEmpty();
    ClampSingleKey(s.rolloffCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(s.panLevelCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(s.spreadCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(s.reverbZoneMixCustomCurve, 0.0f, 1.1f);
    UpgradeOlderData();
}

void AudioSource::ResetCurvesWhenEmpty()
{
    Settings& s = m_Settings;
    // A curve with no key has nothing to evaluate, so each gets a default: a fall from 1 to 0 over
    // the distance range, no 3D blend, no spread and full reverb mix. The blend of 0 differs from
    // the 1 that the constructor sets.
    FillWhenEmpty(s.rolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    FillWhenEmpty(s.panLevelCustomCurve, {Keyframe(0.0f, 0.0f)});
    FillWhenEmpty(s.spreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    FillWhenEmpty(s.reverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
}

// Older data whose clip is not marked 3D plays as 2D.
void AudioSource::UpgradeOlderData()
{
    AudioClip* clip = m_Settings.clip;
    if (m_StoredVersion == kAudioSourceVersion || clip == nullptr)
        return;
    if (m_Settings.panLevelCustomCurve.GetKeyCount() != 1 || clip->GetLegacy3D())
        return;
    SetSingleKey(m_Settings.panLevelCustomCurve, 0.0f);
    Keyframe reverb = m_Settings.reverbZoneMixCustomCurve.GetKey(0);
    reverb.value = 0.0f;
    dynamic_array<Keyframe> keys(kMemTempAlloc);
    // Only the first reverb key gets the value 0; its time and the later keys are copied
    // unchanged.
    for (int i = 0; i < m_Settings.reverbZoneMixCustomCurve.GetKeyCount(); ++i)
        keys.push_back(i == 0 ? reverb : m_Settings.reverbZoneMixCustomCurve.GetKey(i));
    m_Settings.reverbZoneMixCustomCurve.Assign(keys.data(), keys.data() + keys.size());
}

void AudioSource::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Settings = Settings();
    ResetCurvesWhenEmpty();
    CheckConsistency();
}

void AudioSource::AwakeAfterLoad(int32_t awakeMode)
{
    // A source already in the managers may have channels running, so the loaded values are pushed
    // to them. One not yet added needs nothing here, since Play applies the parameters when it
    // starts.
    if (IsAddedToManagers())
    {
        ApplyAllParameters();
        if ((awakeMode & 0xD) != 0 && GetGameObjectPtr() != nullptr && GetGameObject().GetTransform() != nullptr)
            m_LastPosition = GetGameObject().GetTransform()->GetPosition();
    }
    Super::AwakeAfterLoad(awakeMode);
}

void AudioSource::AddToManagers()
{
    if (m_Settings.playOnAwake)
        Play(0.0);
}

void AudioSource::RemoveFromManagers()
{
    ReleaseGroups();
}

// ---- Groups and routing --------------------------------------------------------------------------

void AudioSource::PrepareGroups()
{
    // Can be called repeatedly: what exists is kept and the missing parts are made. A group whose
    // creation fails is set back to null, and RouteGroups does nothing until both groups exist.
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    SoundSystem::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr &&
        !CheckKitCall(system->createChannelGroup("ASrcDryGroup", &m_DryGroup),
                      "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)"))
        m_DryGroup = nullptr;
    if (m_WetGroup == nullptr &&
        !CheckKitCall(system->createChannelGroup("ASrcWetGroup", &m_WetGroup),
                      "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)"))
        m_WetGroup = nullptr;

    // With spatialize off an existing spatializer is taken down. Its data pointer is cleared as
    // well, because it was handed out together with the DSP that is released here.
    if (!m_Settings.spatialize)
    {
        m_SpatializerData = nullptr;
        m_HasSpatializer = false;
        if (m_SpatializerDSP != nullptr)
            CheckKitCall(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr && manager->HasSpatializerSetting())
    {
        if (EffectDefinitionRef* effect = manager->FindSpatializerEffect())
        {
            // m_SpatializerData is filled in along with the DSP, and the methods that write to it
            // test it for null. The unit goes on the dry group, so it works on this source's sound
            // before the wet group's filters do.
            m_SpatializerDSP = InstantiateEffect(*effect, system, nullptr, nullptr, &m_SpatializerData);
            if (m_SpatializerDSP != nullptr && m_DryGroup != nullptr)
            {
                m_HasSpatializer = true;
                CheckKitCall(m_DryGroup->addDSP(m_SpatializerDSP, nullptr), "m_dryGroup->addDSP(m_SpatializerDSP)");
            }
            else
                WarningString("Audio source failed to initialize audio spatializer. Please check that the project "
                              "audio settings and make sure that the selected spatializer is compatible with the "
                              "target.",
                              GetInstanceID());
        }
        else
            WarningString("Audio source failed to initialize audio spatializer. An audio spatializer is specified in "
                          "the audio project settings, but the associated plugin was not found or initialized "
                          "properly. Please make sure that the selected spatializer is compatible with the target.",
                          GetInstanceID());
    }
    RouteGroups();
    UpdateSpatial();
}

void AudioSource::RouteGroups()
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr || m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // No mixer group ever resolves in this system: the manager's groups take every source.
    ChannelGroup* target = m_Settings.bypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume()
                                                            : manager->GetChannelGroup_FX_UseVolume();
    // The normal chain is dry, wet, target. With bypassEffects the dry group goes straight to the
    // target, so the filters on the wet group no longer receive this source's sound; the wet group
    // itself remains under the target.
    ChannelGroup* dryParent = m_Settings.bypassEffects ? target : m_WetGroup;
    ChannelGroup* parent = nullptr;
    CheckKitCall(m_DryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
    if (parent != dryParent)
    {
        if (dryParent == target)
            CheckKitCall(target->addGroup(m_DryGroup), "newParentGroup->addGroup(m_dryGroup)");
        else
            CheckKitCall(m_WetGroup->addGroup(m_DryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    }
    parent = nullptr;
    CheckKitCall(m_WetGroup->getParentGroup(&parent), "m_wetGroup->getParentGroup(&parentGroup)");
    if (parent != target)
        CheckKitCall(target->addGroup(m_WetGroup), "newParentGroup->addGroup(m_wetGroup)");
    UpdateEffectsActive(false);
}

void AudioSource::ReleaseGroups()
{
    // The order matters: stop the sound, cut the channels' links to this source, delete the
    // one-shot entries, and only then release the DSPs and groups that the channels played
    // through.
    Stop(true);
    // Channels still ending tell nobody: the source may go before they report.
    ForEachLiveChannel([](SoundChannelInstance& channel) { channel.m_Owner = nullptr; });
    // Takes the first entry each time; the loop relies on the deletion of an entry to unlink its
    // node.
    while (!m_OneShots.IsEmptyHead())
    {
        OneShotEntry* entry = m_OneShots.next->owner;
        DeleteWithLabel(entry, kMemAudio);
    }
    m_Channel.Release();
    FilterUnitList filters(kMemTempAlloc);
    CollectFilterUnits(filters, false);
    // A filter in use by a listener keeps its DSP, since the listener's mix still runs through it.
    for (AudioCustomFilter* filter : filters)
        if (filter->m_UsedByListener == nullptr)
            filter->ReleaseDSP();
    m_SpatializerData = nullptr;
    m_HasSpatializer = false;
    if (m_SpatializerDSP != nullptr)
        CheckKitCall(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
    m_SpatializerDSP = nullptr;
    if (m_DryGroup != nullptr)
        CheckKitCall(m_DryGroup->release(), "m_dryGroup->release()");
    if (m_WetGroup != nullptr)
        CheckKitCall(m_WetGroup->release(), "m_wetGroup->release()");
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

namespace
{
void HandleSourceComponentAdded(Object* receiver, int32_t, MessageData&)
{
    // The new component may be a script with a filter, so the filters are gathered and attached
    // again. Before the wet group exists this has no effect, and Play or PlayOneShot attaches them
    // later.
    static_cast<AudioSource*>(receiver)->AttachFiltersToWetGroup();
}
} // namespace

void AudioSource::InitializeClass()
{
    AddClassMessageHandler(ClassID::AudioSource, kOnDidAddComponent, &HandleSourceComponentAdded, ClassID::Component);
}

void AudioSource::CollectFilterUnits(FilterUnitList& filters, bool create)
{
    // With create set, missing DSPs are made; without it, only filters that already have one are
    // listed. Either way each filter in the result has a DSP, which the callers rely on without
    // testing.
    if (GetGameObjectPtr() == nullptr)
        return;
    FilterUnitList scripts(kMemTempAlloc);
    CollectScriptFilters(GetGameObject(), scripts);
    for (AudioCustomFilter* filter : scripts)
        if ((create ? filter->EnsureDSP() : filter->GetDSP()) != nullptr)
            filters.push_back(filter);
}

void AudioSource::AttachFiltersToWetGroup()
{
    if (m_WetGroup == nullptr)
        return;
    FilterUnitList filters(kMemTempAlloc);
    CollectFilterUnits(filters, true);
    for (AudioCustomFilter* filter : filters)
    {
        // A listener's filter stays over the whole mix.
        DSP* dsp = filter->GetDSP();
        // The filter that PlayFilter plays is the channel's own sound source; moving it into the
        // group as an effect would take it off the channel.
        if (filter->m_UsedByListener != nullptr || dsp == m_PlayingDSP)
            continue;
        // Removed first, so that a filter already in a chain is moved rather than connected twice,
        // and repeated calls end with the same set of filters.
        CheckKitCall(dsp->remove(), "dsp->remove()");
        CheckKitCall(m_WetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

template <class Function> void AudioSource::ForEachLiveChannel(Function function)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        function(*main);
    // The next node is read before the function runs, so the walk can go on if the function causes
    // the current entry to be deleted. Entries whose channel is gone are skipped.
    for (ListNode<OneShotEntry>* node = m_OneShots.next; node != &m_OneShots;)
    {
        OneShotEntry* entry = node->owner;
        node = node->next;
        if (SoundChannelInstance* channel = entry->channel.Get())
            function(*channel);
    }
}

int32_t AudioSource::GetOneShotCount() const
{
    int32_t count = 0;
    for (const ListNode<OneShotEntry>* node = m_OneShots.next; node != &m_OneShots; node = node->next)
        ++count;
    return count;
}

// ---- Parameters ----------------------------------------------------------------------------------

void AudioSource::ApplyAllParameters()
{
    // Pushes the stored settings through the setters, which check them again. minDistance goes
    // before maxDistance, because SetMaxDistance raises a smaller maximum to the minimum.
    // SetSpatialize comes last and can build or remove the spatializer through PrepareGroups.
    RouteGroups();
    SetDopplerLevel(m_Settings.dopplerLevel);
    SetPitch(m_Settings.pitch);
    SetPriority(m_Settings.priority);
    SetMinDistance(m_Settings.minDistance);
    SetMaxDistance(m_Settings.maxDistance);
    m_Settings.pan2D = std::clamp(m_Settings.pan2D, -1.0f, 1.0f);
    UpdateSpatial();
    SetVolume(m_Settings.volume);
    SetLoop(m_Settings.loop);
    SetMute(m_Settings.mute);
    SetSpatialize(m_Settings.spatialize);
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Setting the same clip again must not interrupt it, so the IDs are compared first, with null
    // counting as 0. A real change stops the channel and the one-shots before the new clip is
    // stored.
    if (m_Settings.clip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_Settings.clip = clip;
}

void AudioSource::SetPitch(float pitch)
{
    ROVED_CHECK_WARNING_OBJECT_VOID(!std::isinf(pitch), GetInstanceID(),
                                    "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
    ROVED_CHECK_WARNING_OBJECT_VOID(!std::isnan(pitch), GetInstanceID(),
                                    "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
    AudioClip* clip = m_Settings.clip;
    // Playing backwards needs decoded samples, so a compressed clip that is not decompressed on
    // load refuses a negative pitch. Each refusal returns before the setting or a channel is
    // changed. Without a clip a negative pitch is accepted.
    ROVED_CHECK_WARNING_OBJECT_VOID(
        !(clip != nullptr && pitch < 0.0f && clip->GetCompressionFormat() != 0 &&
          clip->GetLoadType() != SampleClip::kDecompressOnLoad),
        GetInstanceID(),
        "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
        "supported for AudioClips which are stored in an uncompressed format or will be decompressed "
        "at load time.");
    m_Settings.pitch = pitch;
    ForEachLiveChannel(
        [&](SoundChannelInstance& channel)
        {
            channel.m_Pitch = pitch;
            channel.UpdatePitch();
        });
}

void AudioSource::SetVolume(float volume)
{
    m_Settings.volume = std::clamp(volume, 0.0f, 1.0f);
    float sent = m_Settings.volume;
    // With a spatializer the distance gain is applied here, weighted by spatialBlend: 0 leaves the
    // volume alone and 1 applies the full gain. At volume 0.8, gain 0.25 and blend 0.5 the factor
    // is (0.25 - 1) * 0.5 + 1 = 0.625, so 0.5 is sent. The stored volume keeps its own value.
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
        sent *= (GetRolloffGain() - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
    ForEachLiveChannel(
        [&](SoundChannelInstance& channel)
        {
            channel.m_Volume = sent;
            channel.UpdateVolume();
        });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Settings.priority = std::clamp(priority, 0, 256);
    ForEachLiveChannel([&](SoundChannelInstance& channel) { channel.setPriority(m_Settings.priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_Settings.minDistance = std::max(distance, 0.0f);
    ForEachLiveChannel([&](SoundChannelInstance& channel)
                       { channel.set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    m_Settings.maxDistance = std::max(distance, m_Settings.minDistance);
    ForEachLiveChannel([&](SoundChannelInstance& channel)
                       { channel.set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_Settings.dopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachLiveChannel([&](SoundChannelInstance& channel) { channel.set3DDopplerLevel(m_Settings.dopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Settings.loop = loop;
    // One-shots never loop.
    ForEachLiveChannel([&](SoundChannelInstance& channel) { channel.SetLoop(&channel == m_Channel.Get() && loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Settings.mute = mute;
    ForEachLiveChannel([&](SoundChannelInstance& channel) { channel.setMute(mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Settings.spatialize = spatialize;
    // The groups are prepared again only when the setting and the presence of the DSP disagree, so
    // a call that changes nothing rebuilds nothing.
    if (spatialize != (m_SpatializerDSP != nullptr) && RunningAudioManager() != nullptr)
        PrepareGroups();
}

void AudioSource::SetSpatialBlend(float blend)
{
    // Replaces the whole blend curve with one constant key. Channels that are playing pick it up
    // at the next UpdateSpatial.
    SetSingleKey(m_Settings.panLevelCustomCurve, std::clamp(blend, 0.0f, 1.0f));
}

// ---- Playback ------------------------------------------------------------------------------------

void AudioSource::Play(double time)
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    ROVED_CHECK_WARNING_OBJECT_VOID(GetEnabled() && GetGameObjectPtr() != nullptr && IsActiveInHierarchy(),
                                    GetInstanceID(), "Can not play a disabled audio source");
    PrepareGroups();
    AudioClip* clip = m_Settings.clip;
    if (clip != nullptr && clip->GetSoundLoadState() == 0)
        clip->LoadIfNeeded();
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_DryGroup);
        // A paused channel is resumed where it stood, and time is not used. A channel that isn't
        // paused is stopped and started anew, and Stop(false) leaves the one-shots running.
        if (channel->m_Paused)
        {
            ApplyAllParameters();
            m_PausedBySource = false;
            ApplyPauseState();
            return;
        }
        Stop(false);
    }
    if (clip != nullptr)
    {
        m_Channel = clip->StartChannel(true);
        if (SoundChannelInstance* channel = m_Channel.Get())
            channel->m_Owner = this;
    }
    else if (!PlayFilter())
        return;
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return;
    // The channel is set up completely before the start is queued: group, filters, parameters,
    // then position 0. Filters are attached after PlayFilter has set m_PlayingDSP, because
    // AttachFiltersToWetGroup needs it to leave that unit alone. The pause state is applied later,
    // in StartQueued.
    channel->setChannelGroup(m_DryGroup);
    AttachFiltersToWetGroup();
    ApplyAllParameters();
    m_PausedBySource = false;
    channel->SetPositionPCM(0);
    manager->QueueSourceStart(*this, time);
}

// A source without a clip plays its first script filter.
bool AudioSource::PlayFilter()
{
    FilterUnitList filters(kMemTempAlloc);
    CollectFilterUnits(filters, true);
    ROVED_CHECK_WARNING(!filters.empty(), false,
                        "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                        "audiosource (%s).",
                        GetName());
    AudioCustomFilter* first = filters[0];
    ROVED_CHECK_WARNING_OBJECT(
        first->m_UsedByListener == nullptr, GetInstanceID(), false,
        "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
        "lowpass are instantiated separately, the custom script DSP filter components may only be "
        "used by either the AudioSource or AudioListener at a time. In this case it was attached to "
        "the AudioListener first, so it remains connected to this.");
    // The filter and the source now know each other; Stop clears both links, finding the filter
    // through the DSP's user data. The DSP is taken out of its present chain before the kit plays
    // it as a sound.
    first->m_PlayingSource = this;
    m_PlayingDSP = first->GetDSP();
    CheckKitCall(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    SoundSystem::System* system = GetAudioManager().GetFMODSystem();
    Channel* kitChannel = nullptr;
    // The true argument starts the channel paused, so the mode and frequency below are set before
    // it is heard.
    const Result played = system->playDSP(kChannelFree, m_PlayingDSP, true, &kitChannel);
    if (played != kOK)
    {
        if (played == kErrChannelAlloc)
            WarningString("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        else
            ErrorString(Format("Sound could not be played. FMOD Error: %s", ErrorString(played)), GetInstanceID());
        return false;
    }
    CheckKitCall(kitChannel->setMode(kModeSoftware | kMode3D | kModeLoopNormal), "fmodChannel->setMode (mode)");
    int32_t sampleRate = 0;
    CheckKitCall(system->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr),
                 "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    CheckKitCall(kitChannel->setFrequency(float(sampleRate)), "fmodChannel->setFrequency(samplerate)");
    m_Channel = SoundChannel::Create(kitChannel);
    m_Channel->m_Owner = this;
    return true;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    ROVED_CHECK_WARNING_OBJECT_VOID(GetEnabled() && GetGameObjectPtr() != nullptr && IsActiveInHierarchy(),
                                    GetInstanceID(), "Can not play a disabled audio source");
    PrepareGroups();
    if (clip.GetSoundLoadState() == 0)
        clip.LoadIfNeeded();
    SoundChannel started = clip.StartChannel(true);
    SoundChannelInstance* channel = started.Get();
    if (channel == nullptr)
        return;
    channel->m_Flags |= SoundChannelInstance::kFlagOneShot;
    channel->m_OneShotVolumeScale = volumeScale;
    channel->SetLoop(false);
    channel->m_Owner = this;
    AttachFiltersToWetGroup();
    channel->setChannelGroup(m_DryGroup);
    const Vector3 position = KitVector(GetGameObject().GetTransform()->GetPosition());
    channel->set3DAttributes(&position, nullptr);
    // The entry must be in the list before ApplyAllParameters and ApplyPauseState, because both
    // reach channels through ForEachLiveChannel; otherwise the new channel would get neither
    // settings nor pause state. Unlike Play, this does not queue the start.
    auto* entry = NewWithLabel<OneShotEntry>(kMemAudio);
    entry->channel = started;
    m_OneShots.InsertBefore(entry->node);
    ApplyAllParameters();
    manager->AddPlayingSource(*this);
    m_PausedBySource = false;
    ApplyPauseState();
}

void AudioSource::Stop(bool all)
{
    m_StartDelaySet = false;
    m_EndDelaySet = false;
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        if (m_PlayingNode.IsInList())
            if (AudioManager* manager = FindAudioManager(); manager != nullptr && manager->GetFMODSystem() != nullptr)
                TracePlayback("stop", manager->ReadKitClock(), false);
        // The stopped channel's end concerns this source no more.
        channel->m_Owner = nullptr;
        channel->Stop();
    }
    m_Channel.Release();
    if (all)
    {
        // The channels are gathered first and stopped afterwards, because an end reported to
        // OnChannelEnded deletes entries from the very list being walked. The search keeps a
        // channel from being stopped twice.
        SoundChannelStopList stopList(kMemTempAlloc);
        for (ListNode<OneShotEntry>* node = m_OneShots.next; node != &m_OneShots; node = node->next)
        {
            SoundChannelInstance* channel = node->owner->channel.Get();
            if (channel != nullptr && std::find(stopList.begin(), stopList.end(), channel) == stopList.end())
                stopList.push_back(channel);
        }
        for (SoundChannelInstance* channel : stopList)
            channel->Stop();
    }
    if (m_PlayingDSP != nullptr)
    {
        CheckKitCall(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        void* userData = nullptr;
        CheckKitCall(m_PlayingDSP->getUserData(&userData), "m_PlayingDSP->getUserData((void**)&filter)");
        if (auto* filter = static_cast<AudioCustomFilter*>(userData))
            filter->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // Remaining one-shots still play through the filters and need the manager's updates, so the
    // rest of the cleanup is left out while the list has entries.
    if (!m_OneShots.IsEmptyHead())
        return;
    FilterUnitList filters(kMemTempAlloc);
    CollectFilterUnits(filters, false);
    for (AudioCustomFilter* filter : filters)
        if (filter->m_UsedByListener == nullptr)
            CheckKitCall(filter->GetDSP()->remove(), "dsp->remove()");
    if (AudioManager* manager = FindAudioManager())
        manager->RemoveSource(*this);
}

void AudioSource::ForgetPlayingFilter()
{
    m_PlayingDSP = nullptr;
}

void AudioSource::OnChannelEnded(SoundChannelInstance& channel)
{
    // The ended channel may be the main one or a one-shot. The main one also drops its delays and
    // its place in the queue, so that the manager doesn't try to start a channel that is gone.
    if (m_Channel.Get() == &channel)
    {
        if (AudioManager* manager = FindAudioManager(); manager != nullptr && manager->GetFMODSystem() != nullptr)
            TracePlayback("end", manager->ReadKitClock(), false);
        m_Channel.Release();
        m_StartDelaySet = false;
        m_EndDelaySet = false;
        m_QueuedNode.RemoveFromList();
    }
    for (ListNode<OneShotEntry>* node = m_OneShots.next; node != &m_OneShots;)
    {
        OneShotEntry* entry = node->owner;
        node = node->next;
        if (entry->channel.Get() == &channel || !entry->channel.IsValid())
            DeleteWithLabel(entry, kMemAudio);
    }
    // With its last channel gone the source stops playing.
    if (!m_Channel.IsValid() && m_OneShots.IsEmptyHead())
        m_PlayingNode.RemoveFromList();
}

void AudioSource::SoundChannelEffectStateChanged(SoundChannelInstance&)
{
    UpdateEffectsActive(false);
}

bool AudioSource::IsPlaying() const
{
    // A queued start or a listed one-shot counts as playing even before the kit reports it. A
    // pause by this source switches that off, while a pause by the manager does not.
    if ((m_QueuedNode.IsInList() || !m_OneShots.IsEmptyHead()) && !m_PausedBySource)
        return true;
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return false;
    Channel* kitChannel = channel->GetFMODChannel();
    if (kitChannel == nullptr)
        return !channel->IsStopped(); // waits for its sound
    bool playing = false;
    if (kitChannel->isPlaying(&playing) != kOK)
        return !channel->IsStopped();
    return playing && !channel->m_Paused;
}

void AudioSource::GetOutputData(float* samples, int32_t count, int32_t channelOffset)
{
    if (m_DryGroup == nullptr)
    {
        // With no group there is no sound to read, so the buffer is filled with silence; a
        // negative count writes nothing.
        std::fill(samples, samples + std::max(count, 0), 0.0f);
        return;
    }
    CheckKitCall(m_DryGroup->getWaveData(samples, count, channelOffset),
                 "m_dryGroup->getWaveData (samples, numSamples, channelOffset)");
}

// ---- Pause and scheduled starts -----------------------------------------------------------------

void AudioSource::StartQueued(double time, uint64_t now, uint64_t pausedTicks, int32_t sampleRate)
{
    // A positive time is a point on the clock, moved on by the ticks spent paused: 2.0 at 48000 Hz
    // with 4800 paused ticks starts at tick 100800. A negative time counts from now: -0.5 with now
    // at 480000 starts at 504000. Zero sets no delay.
    SoundChannelInstance* channel = m_Channel.Get();
    uint64_t start = now;
    if (channel != nullptr && time != 0.0)
    {
        start = time > 0.0 ? uint64_t(time * sampleRate) + pausedTicks : uint64_t(-time * sampleRate) + now;
        // The kit takes the 64-bit tick as two 32-bit halves, high first. m_StartDelaySet then
        // tells ShiftScheduledDelays that there is a start to move.
        channel->setDelay(kDelayDSPClockStart, uint32_t(start >> 32), uint32_t(start));
        m_StartDelaySet = true;
    }
    if (channel != nullptr)
        TracePlayback("play", start, true);
    UpdateSpatial();
    ApplyPauseState();
}

void SetAudioPlaybackTrace(bool on)
{
    gPlaybackTrace.store(on, std::memory_order_relaxed);
}

bool IsAudioPlaybackTraced()
{
    return gPlaybackTrace.load(std::memory_order_relaxed);
}

void AudioSource::TracePlayback(const char* event, uint64_t tick, bool withFormat)
{
    // Does nothing unless tracing is on and a clip is set, so a source playing a script filter
    // leaves no line. A tick of 96000 at 48000 Hz is printed as 2.000 s; an unknown rate prints 0.
    AudioClip* clip = m_Settings.clip;
    AudioManager* manager = FindAudioManager();
    if (!IsAudioPlaybackTraced() || clip == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    int32_t rate = 0;
    manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const double seconds = rate > 0 ? double(tick) / rate : 0.0;
    std::string line = Format("[audio] %s \"%s\"", event, clip->GetName());
    if (withFormat)
        line += Format(" (%s, %d Hz, %d ch%s)", SoundCodingName(*clip), clip->GetFrequency(), clip->GetChannelCount(),
                       m_Settings.loop ? ", loop" : "");
    LogString(line + Format(" at %.3f s", seconds), GetInstanceID());
}

void AudioSource::ApplyPauseState()
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    const bool managerPaused = manager->IsPausedFor(false);
    // m_PauseClock holds the clock at which the manager's pause was noticed, and 0 means not
    // paused. On resuming, the scheduled start and end move by the time that passed: paused at
    // 96000 and resumed at 144000 gives a shift of 48000 ticks. A pause by the source alone moves
    // nothing.
    if (managerPaused && m_PauseClock == 0)
        m_PauseClock = manager->ReadKitClock();
    else if (!managerPaused && m_PauseClock != 0)
    {
        ShiftScheduledDelays(manager->ReadKitClock() - m_PauseClock);
        m_PauseClock = 0;
    }
    const bool paused = managerPaused || m_PausedBySource;
    ForEachLiveChannel(
        [&](SoundChannelInstance& channel)
        {
            channel.m_Paused = paused;
            channel.UpdatePauseState();
        });
    UpdateEffectsActive(false);
}

void AudioSource::ShiftScheduledDelays(uint64_t ticks)
{
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return;
    auto shift = [&](DelayType type)
    {
        uint32_t high = 0;
        uint32_t low = 0;
        channel->getDelay(type, &high, &low);
        // The halves are joined before adding, so a carry from the low half reaches the high one:
        // 0xFFFFFFF0 plus 0x20 leaves 0x10 in the low half and adds 1 to the high half.
        const uint64_t moved = (uint64_t(high) << 32 | low) + ticks;
        channel->setDelay(type, uint32_t(moved >> 32), uint32_t(moved));
    };
    if (m_StartDelaySet)
        shift(kDelayDSPClockStart);
    if (m_EndDelaySet)
        shift(kDelayDSPClockEnd);
}

// ---- Spatial side --------------------------------------------------------------------------------

void AudioSource::Update()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ComputeVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2 && GetEnabled() && IsActiveInHierarchy())
        UpdateSpatial();
}

void AudioSource::FixedUpdate()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ComputeVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1 && GetEnabled() && IsActiveInHierarchy())
        UpdateSpatial();
}

float AudioSource::ListenerDistance(const Vector3f& position) const
{
    // Without a manager or a listener the distance is 0, so the curves and the rolloff are read as
    // if the source were right at the listener.
    AudioManager* manager = FindAudioManager();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    return listener != nullptr ? Magnitude(position - listener->GetLastPosition()) : 0.0f;
}

void AudioSource::UpdateSpatial()
{
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransform() == nullptr)
        return;
    Transform& transform = *GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    // Speed comes from the movement since the last call, so m_LastPosition is renewed further
    // down, after its use here. A rigidbody on the same object gives its own velocity instead; one
    // on a parent does not count here, unlike in ComputeVelocityUpdateMode.
    Vector3f velocity = (position - m_LastPosition) * InverseTimeStep();
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (Roved::Component* body = ComponentOfClass(GetGameObject(), kRigidbodyClassID))
            velocity = physics->GetRigidbodyVelocity(*body);
    }
    const float distance = ListenerDistance(position);
    const Vector3 kitPosition = KitVector(position);
    const Vector3 kitVelocity = KitVector(velocity);
    ForEachLiveChannel(
        [&](SoundChannelInstance& channel)
        {
            Channel* kitChannel = channel.GetFMODChannel();
            bool playing = false;
            if (kitChannel != nullptr && kitChannel->isPlaying(&playing) == kErrInvalidHandle)
                return; // the kit dropped it
            channel.set3DAttributes(&kitPosition, &kitVelocity);
            ApplySpatialBlendSpreadPan(channel, distance);
            ApplyReverbZoneMix(channel, distance);
        });
    UpdateSpatializerMatrices(transform.GetLocalToWorldMatrix());
    m_LastPosition = position;
    // The gain is published before SetVolume, which scales by the rolloff gain when there is a
    // spatializer. The blend that it uses was written by ApplySpatialBlendSpreadPan above.
    PublishRolloffGain(distance);
    SetVolume(m_Settings.volume);
}

void AudioSource::UpdateSpatializerMatrices(const Matrix4x4f& sourceMatrix)
{
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        return;
    AudioManager* manager = FindAudioManager();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    const Matrix4x4f listenerMatrix = listener != nullptr ? listener->GetWorldToLocal() : sourceMatrix;
    std::memcpy(m_SpatializerData->sourceMatrix, &sourceMatrix, sizeof(m_SpatializerData->sourceMatrix));
    std::memcpy(m_SpatializerData->listenerMatrix, &listenerMatrix, sizeof(m_SpatializerData->listenerMatrix));
}

// The mixer thread's rolloff reads only this published gain, never the settings,
// curves or listener the main thread writes.
void AudioSource::PublishRolloffGain(float distance)
{
    float gain = EvaluateRolloff(distance);
    if (m_SpatializerData != nullptr && m_SpatializerData->distanceAttenuationCallback != nullptr &&
        m_SpatializerDSP != nullptr)
    {
        void* userData = nullptr;
        if (m_SpatializerDSP->getUserData(&userData) == kOK && userData != nullptr)
        {
            // Starts as the plain gain, so a callback that writes nothing changes nothing. When
            // the callback returns something other than 0, its result is dropped and the plain
            // gain stays.
            float attenuated = gain;
            if (m_SpatializerData->distanceAttenuationCallback(static_cast<AudioEffectState*>(userData), distance, gain,
                                                               &attenuated) == 0)
                gain = attenuated;
        }
    }
    m_PublishedRolloffGain.store(gain, std::memory_order_release);
}

float AudioSource::CurveLookup(AnimationCurve& curve, float distance) const
{
    // Curves run over 0 to 1 of maxDistance: at maxDistance 50 a distance of 25 is looked up at
    // 0.5. A single key is a constant and needs no lookup, and an empty curve gives 0.
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (m_Settings.maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_Settings.maxDistance);
    return curve.GetKey(0).value;
}

void AudioSource::ApplySpatialBlendSpreadPan(SoundChannelInstance& channel, float distance)
{
    const float spatialBlendLevel = std::clamp(CurveLookup(m_Settings.panLevelCustomCurve, distance), 0.0f, 1.0f);
    const float spread = std::clamp(CurveLookup(m_Settings.spreadCustomCurve, distance), 0.0f, 1.0f);
    const float stereoPan = std::clamp(m_Settings.pan2D, -1.0f, 1.0f);
    if (m_SpatializerDSP != nullptr)
    {
        // The spatializer places the sound itself: the kit's own panning stays neutral.
        CheckKitCall(channel.set3DPanLevel(1.0f), "channel->set3DPanLevel (1.0f)");
        CheckKitCall(channel.set3DSpread(180.0f), "channel->set3DSpread (180.0f)");
        CheckKitCall(channel.setPan(0.0f), "channel->setPan (0.0f)");
    }
    else
    {
        CheckKitCall(channel.set3DPanLevel(spatialBlendLevel), "channel->set3DPanLevel (spatialBlendLevel)");
        // The spread curve holds 0 to 1 and the kit takes degrees, so 0.25 becomes 90.
        CheckKitCall(channel.set3DSpread(spread * 360.0f), "channel->set3DSpread (spread * 360.0f)");
        CheckKitCall(channel.setPan(stereoPan), "channel->setPan (stereoPan)");
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = spatialBlendLevel;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereoPan = stereoPan;
    }
}

void AudioSource::ApplyReverbZoneMix(SoundChannelInstance& channel, float distance)
{
    const float mix = m_Settings.bypassReverbZones
                          ? 0.0f
                          : std::clamp(CurveLookup(m_Settings.reverbZoneMixCustomCurve, distance), 0.0f, 1.1f);
    // The present properties are read first because the kit takes the whole structure; this
    // changes the room level and passes the other fields back as they were.
    ReverbChannelProperties properties{};
    CheckKitCall(channel.getReverbProperties(&properties), "channel->getReverbProperties (&props)");
    properties.room = ReverbRoomLevel(mix);
    CheckKitCall(channel.setReverbProperties(&properties), "channel->setReverbProperties(&props)");
    if (m_SpatializerData != nullptr)
        m_SpatializerData->reverbZoneMix = mix;
}

float AudioSource::EvaluateRolloff(float distance)
{
    const float minDistance = m_Settings.minDistance;
    const float maxDistance = m_Settings.maxDistance;
    float gain = 1.0f;
    switch (m_Settings.rolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = FindAudioManager();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        // The scale stretches the distance beyond minDistance. With minDistance 1, distance 4 and
        // scale 1 the gain is 1 / 4; scale 2 makes the distance 1 + 2 * 3 = 7 and the gain about
        // 0.14. Nearer than minDistance the ratio exceeds 1 and is clamped at the end.
        if (scale != 1.0f && distance > minDistance)
            distance = minDistance + scale * (distance - minDistance);
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // From minDistance 1 to maxDistance 11, a distance of 6 gives 5 / 10 = 0.5. An empty range
        // counts as full gain.
        gain = maxDistance - minDistance <= 0.0f ? 1.0f : (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        gain = maxDistance <= 0.0f ? 1.0f : m_Settings.rolloffCustomCurve.Evaluate(distance / maxDistance);
        break;
    default:
        break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

bool AudioSource::AreAllChannelsVirtual() const
{
    SoundChannelInstance* main = m_Channel.Get();
    bool any = false;
    bool allVirtual = true;
    if (main != nullptr)
    {
        any = true;
        allVirtual = allVirtual && main->isVirtual();
    }
    for (const ListNode<OneShotEntry>* node = m_OneShots.next; node != &m_OneShots; node = node->next)
    {
        if (SoundChannelInstance* channel = node->owner->channel.Get())
        {
            any = true;
            allVirtual = allVirtual && channel->isVirtual();
        }
    }
    // With no live channel this is true, so the spatializer can be switched off while nothing
    // plays.
    return !any || allVirtual;
}

void AudioSource::UpdateEffectsActive(bool forced)
{
    AudioManager* manager = FindAudioManager();
    if (manager == nullptr || m_SpatializerDSP == nullptr)
        return;
    const bool virtualize = manager->GetVirtualizeEffects();
    if (!forced && !virtualize)
        return;
    // With virtualizing on, the unit runs as long as at least one live channel is not virtual.
    // With it off, only a forced call gets this far, and that switches the unit on.
    const bool active = virtualize ? !AreAllChannelsVirtual() : true;
    CheckKitCall(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive (active)");
}
