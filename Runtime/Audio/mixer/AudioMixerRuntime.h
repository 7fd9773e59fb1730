#pragma once

// The mixer runtime: a mixer's constant description (groups, effects, snapshots,
// exposed parameters) turned into kit channel groups and units, whose values move
// every frame from snapshot to snapshot. No mixer asset class exists in this
// system, so sources never name a mixer group and the audio manager's mixer list
// stays empty unless code builds a description by hand; every entry point still
// behaves as a mixer asset would need, including the routing fallback.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/mixer/DuckVolume.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioMixerConstant
{
    struct Group
    {
        uint32_t guid[4] = {};
        int32_t parent = -1; // the first group is the master
        std::string name;
        bool metering = false;
        bool bypassEffects = false;
        bool mute = false;
        bool solo = false;
        int32_t volumeValue = -1; // value indices, -1 none
        int32_t pitchValue = -1;
    };
    enum EffectKind : int32_t
    {
        kDuckVolume = -5,
        kReceive = -4,
        kSend = -3,
        kEmbeddedFader = -2,
        kPlugin = 0, // also 1000 and above; 1 to 999 are the kit's built-in units
    };
    struct Effect
    {
        int32_t kind = kPlugin;
        int32_t group = 0;
        int32_t sendTarget = -1;
        int32_t wetLevelValue = -1;
        int32_t pairedLevelValue = -1;
        bool bypass = false;
        std::vector<int32_t> parameterValues;
        std::string pluginName;
    };
    enum CurveKind : int32_t
    {
        kCurveLinear = 0,
        kCurveSmoothStep = 1,
        kCurveSquared = 2,
        kCurveSquareRoot = 3,
        kCurveBrickwallStart = 4,
        kCurveBrickwallEnd = 5,
    };
    struct Snapshot
    {
        std::vector<float> values;
        std::vector<int32_t> curveKinds;
    };

    std::vector<Group> groups;
    std::vector<Effect> effects;
    std::vector<Snapshot> snapshots;
    std::vector<int32_t> exposedValues;
    int32_t valueCount = 0;
};

// What a mixer asset would hold besides its constant description.
struct AudioMixerSettings
{
    std::string name;
    const AudioMixerConstant* constant = nullptr;
    class AudioMixer* outputMixer = nullptr; // the mixer its master routes into
    uint32_t outputGroupGuid[4] = {};
    int32_t snapshotIndex = 0;
    bool useUnscaledTime = false;
    bool suspendOnSilence = false;
    float suspendThresholdDecibels = -80.0f;
};

class AudioMixer
{
public:
    explicit AudioMixer(const AudioMixerSettings& settings);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Builds the graph on first use: false with audio disabled or no description.
    bool EnsureInitialized();
    // The group's channel group ("MuteGroup" for a muted group), or null.
    SoundSystem::ChannelGroup* FindGroup(const uint32_t guid[4]);
    // The master under its output group or, without one, under "FX_UseVol".
    void RouteOutput();
    // Wakes this mixer and every mixer its output leads into.
    void ActivateChain();
    // The frame's step: unscaled or scaled time, as the mixer asks.
    void FrameUpdate(float scaledStep, float unscaledStep);
    void Update(float timeStep, float suspendPower);
    void Release();

    // Starts a transition to another snapshot over the time (seconds). One that
    // interrupts a transition blends from the values captured there, linearly.
    void TransitionToSnapshot(int32_t index, float seconds);
    // Sets an exposed value (negative infinity: not set).
    void SetExposedValue(int32_t exposedIndex, float value);

    const AudioMixerSettings& GetSettings() const { return m_Settings; }
    SoundSystem::ChannelGroup* GetGroupChannelGroup(int32_t group) const;
    SoundSystem::ChannelGroup* GetMuteGroup() const { return m_MuteGroup; }
    float GetCurrentValue(int32_t value) const { return m_Current[size_t(value)]; }
    float GetGroupGain(int32_t group) const;
    bool IsGroupMuted(int32_t group) const { return m_GroupMuted[size_t(group)]; }
    SoundSystem::DSP* GetEffectDSP(int32_t effect) const { return m_Effects[size_t(effect)].dsp; }
    // The connections that carry an effect's output (wet) and its input around it
    // (dry), for effects with a wet level; null otherwise.
    SoundSystem::DSPConnection* GetWetConnection(int32_t effect) const { return m_Effects[size_t(effect)].wet; }
    SoundSystem::DSPConnection* GetDryConnection(int32_t effect) const { return m_Effects[size_t(effect)].dry; }

    // One fader record: a group's gain ramped over each block, and its meters.
    struct Fader
    {
        std::atomic<float> targetGain{1.0f};
        float currentGain = 1.0f;
        bool active = false;
        bool metering = false;
        // The loudest channel's power, averaged as the levels are (the master's,
        // when the mixer suspends on silence).
        bool groupMetering = false;
        float rmsCoefficient = 0.0f;
        float peakDecay = 0.0f;
        // The held peak's fall per sample once its hold (in samples) ran out.
        float releaseFactor = 0.0f;
        int32_t holdLength = 0;
        float rms[8] = {};
        float peak[8] = {};
        // The highest level of each channel in the last block.
        float rmsBlockMax[8] = {};
        float peakBlockMax[8] = {};
        // Each channel's loudest recent peak: kept for holdLength samples after it
        // was reached, then falling by releaseFactor per sample.
        float heldPeak[8] = {};
        int32_t heldPeakHold[8] = {};
        float groupLevel = 0.0f;
        std::atomic<int32_t> holdSamples{0};
    };

    // A group's VU fader record (its gain, levels and hold).
    const Fader& GetGroupFader(int32_t group) const;

    // What a send unit adds into (its receive's buffer) and at which gain; the
    // gain ramps across each block from the block before's.
    struct SendTarget
    {
        float* buffer = nullptr;
        std::atomic<float> gain{1.0f};
        float previousGain = 1.0f;
    };

private:
    struct GroupState
    {
        SoundSystem::ChannelGroup* channelGroup = nullptr;
        Fader fader; // the VU fader's record, at the group's end
        // The record of an embedded fader effect, which takes the group's gain over
        // at its place among the effects.
        Fader effectFader;
        SoundSystem::DSP* faderDSP = nullptr;
    };
    struct EffectState
    {
        SoundSystem::DSP* dsp = nullptr;
        float* sendBuffer = nullptr;
        SendTarget send;
        std::unique_ptr<DuckVolume> duck;
        float gain = 1.0f;
        bool bypassed = false;
        SoundSystem::DSPConnection* wet = nullptr;
        SoundSystem::DSPConnection* dry = nullptr;
    };

    void Build();
    void ConnectDrySignals();
    void ApplyMuteStates();
    void UpdateEffectBypass(int32_t effect);
    SoundSystem::DSP* CreateEffectDSP(int32_t effect);
    SoundSystem::DSP* CreateFaderDSP(Fader& fader);
    bool AnyChannelPlaying() const;

    AudioMixerSettings m_Settings;
    bool m_Initialized = false;
    SoundSystem::ChannelGroup* m_MuteGroup = nullptr;
    std::vector<GroupState> m_Groups;
    std::vector<EffectState> m_Effects;
    std::vector<bool> m_GroupMuted;
    std::vector<float> m_Start, m_Current, m_Previous, m_Target, m_Exposed;
    std::vector<bool> m_Changed;
    float m_Progress = 1.0f;
    float m_TransitionTime = 0.0f;
    bool m_BlendFromCapture = false;
    int32_t m_SampleRate = 48000;
};

// Values at or below −80 dB are silent; otherwise 10^(dB / 20) by the fast power.
float MixerDecibelsToGain(float decibels);
// The blend of a snapshot value at progress p by its curve kind.
float MixerInterpolate(int32_t curveKind, float p);
// 1 − base^(1/b) with the fast logarithm and power (1 for b ≤ 0).
float MixerMeterCoefficient(float base, float b);
