#pragma once

// AudioSource: the component that plays clips at its game object's place. It owns
// a dry and a wet channel group (script filters sit on the wet one), its main
// channel and the channels of its one-shots; the audio manager starts what it
// queued at the next frame update and walks it while it plays.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Lighting/StoredReference.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"

#include <atomic>
#include <cstdint>

struct AudioSpatializerData;
class AudioCustomFilter;

// A behaviour on the game object (or an ancestor) with a rigid body moves with the
// fixed step (1), anything else with the frame (2).
int32_t ComputeVelocityUpdateMode(GameObject& gameObject);

inline constexpr char kAudioMixerGroupTypeName[] = "PPtr<AudioMixerGroup>";

// When on, every source's clip logs a line as it starts, ends by itself or is
// stopped: "[audio] play "<clip>" (<coding>, <rate> Hz, <n> ch[, loop]) at <t> s",
// "[audio] end ..." and "[audio] stop ...", t the output clock in seconds. The
// player turns it on, so a run's transcript shows when its sounds were heard.
void SetAudioPlaybackTrace(bool on);
bool IsAudioPlaybackTraced();

class AudioBehaviour : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, ClassID::AudioBehaviour)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode);
};

class AudioSource final : public AudioBehaviour, public SoundChannelOwner
{
    ROVED_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, ClassID::AudioSource)
    ROVED_DECLARE_TRANSFER()
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    // The stored settings, in stream order.
    struct Settings
    {
        StoredReference<kAudioMixerGroupTypeName> outputMixerGroup;
        PPtr<AudioClip> clip;
        bool playOnAwake = true;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool mute = false;
        bool spatialize = false;
        int32_t priority = 128;
        float dopplerLevel = 1.0f;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        float pan2D = 0.0f;
        int32_t rolloffMode = kRolloffLogarithmic;
        bool bypassEffects = false;
        bool bypassListenerEffects = false;
        bool bypassReverbZones = false;
        AnimationCurve rolloffCustomCurve{kMemAudio};
        AnimationCurve panLevelCustomCurve{kMemAudio};
        AnimationCurve spreadCustomCurve{kMemAudio};
        AnimationCurve reverbZoneMixCustomCurve{kMemAudio};
    };

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    // ---- Object and behaviour steps
    // A component added to the object may be a script filter: the source takes it up.
    static void InitializeClass();
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CleanupBeforeDelete() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;
    void Update() override;
    void FixedUpdate() override;

    // ---- Playback
    // 0 now, negative: after that many seconds, positive: at that DSP-clock time.
    void Play(double time = 0.0);
    void Stop(bool all);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    bool IsPlaying() const;
    void GetOutputData(float* samples, int32_t count, int32_t channelOffset);
    // The manager's pause (and the source's own) reaches every channel.
    void ApplyPauseState();
    // The manager starts a queued source: its start tick, when scheduled, then pause.
    void StartQueued(double time, uint64_t now, uint64_t pausedTicks, int32_t sampleRate);
    void RouteGroups();
    // Script filters of the object (not the one playing in place of a clip) join the wet group.
    void AttachFiltersToWetGroup();
    // Stops everything and lets go of the groups, filter units and spatializer.
    void ReleaseGroups();

    // ---- Settings
    Settings& GetSettings() { return m_Settings; }
    const Settings& GetSettings() const { return m_Settings; }
    AudioClip* GetClip() const { return m_Settings.clip; }
    void SetClip(AudioClip* clip);
    void SetPitch(float pitch);
    void SetVolume(float volume);
    void SetPriority(int32_t priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetDopplerLevel(float level);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetSpatialize(bool spatialize);
    void SetSpatialBlend(float blend);
    void SetPlayOnAwake(bool play) { m_Settings.playOnAwake = play; }
    float GetVolume() const { return m_Settings.volume; }
    float GetPitch() const { return m_Settings.pitch; }

    // ---- Spatial side
    void UpdateSpatial();
    // The rolloff gain at a distance from the listener, clamped to 0..1.
    float EvaluateRolloff(float distance);
    // The gain the kit's rolloff callback reads (published by each spatial update).
    float GetRolloffGain() const { return m_PublishedRolloffGain.load(std::memory_order_acquire); }
    void UpdateEffectsActive(bool forced);
    bool AreAllChannelsVirtual() const;

    // ---- Channel owner
    void SoundChannelEffectStateChanged(SoundChannelInstance& channel) override;
    // A channel of this source ended: its slot (main or one-shot) is dropped.
    void OnChannelEnded(SoundChannelInstance& channel) override;
    bool HasSpatializer() const override { return m_HasSpatializer.load(std::memory_order_acquire); }
    float RolloffGain() const override { return GetRolloffGain(); }

    SoundSystem::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    SoundSystem::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    int32_t GetOneShotCount() const;
    bool IsPausedBySource() const { return m_PausedBySource; }
    // Script filters playing in place of a clip tell the source when they go.
    void ForgetPlayingFilter();

    ListNode<AudioSource> m_PlayingNode{this};
    ListNode<AudioSource> m_QueuedNode{this};
    double m_QueuedTime = 0.0;

private:
    struct OneShotEntry
    {
        ListNode<OneShotEntry> node{this};
        SoundChannel channel;
    };

    // The one-shot channels a full stop ends, each once.
    using SoundChannelStopList = dynamic_array<SoundChannelInstance*>;
    using FilterUnitList = dynamic_array<AudioCustomFilter*>;

    void PrepareGroups();
    void ApplyAllParameters();
    // The script filters of the object's behaviours, in component order, that have a
    // unit; with create, a unit is made for those that have none yet.
    void CollectFilterUnits(FilterUnitList& filters, bool create);
    bool PlayFilter();
    // A spatializer unit sees the source from the listener: the object's
    // local-to-world matrix and the active listener's world-to-local one.
    void UpdateSpatializerMatrices(const Matrix4x4f& sourceMatrix);
    void UpdateChannelSpatial(SoundChannelInstance& channel);
    void ApplySpatialBlendSpreadPan(SoundChannelInstance& channel, float distance);
    void ApplyReverbZoneMix(SoundChannelInstance& channel, float distance);
    float CurveLookup(AnimationCurve& curve, float distance) const;
    float ListenerDistance(const Vector3f& position) const;
    void PublishRolloffGain(float distance);
    // One line of the playback trace for the main channel's clip.
    void TracePlayback(const char* event, uint64_t tick, bool withFormat);
    void ShiftScheduledDelays(uint64_t ticks);
    template <class Function> void ForEachLiveChannel(Function function);
    void ResetCurvesWhenEmpty();
    void UpgradeOlderData();
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);

    Settings m_Settings;
    SoundChannel m_Channel;
    ListNode<OneShotEntry> m_OneShots;
    SoundSystem::ChannelGroup* m_DryGroup = nullptr;
    SoundSystem::ChannelGroup* m_WetGroup = nullptr;
    SoundSystem::DSP* m_PlayingDSP = nullptr;
    SoundSystem::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    std::atomic<bool> m_HasSpatializer{false};
    std::atomic<float> m_PublishedRolloffGain{1.0f};
    bool m_StartDelaySet = false;
    bool m_EndDelaySet = false;
    uint64_t m_PauseClock = 0;
    bool m_PausedBySource = true;
    int32_t m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    int16_t m_StoredVersion = 4;
};
