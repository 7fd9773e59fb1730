#pragma once

// One playback of a sound. It exists before the kit has a channel for it (the
// sound may still be loading, or the kit said "not ready"): settings made until
// then wait in the parameter buffer and reach the kit channel, in a fixed order,
// when one is attached; settings made after go straight through.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/Containers/WeakPtr.h"

#include <cstdint>

class SoundChannelInstance;

// What a channel tells the audio source that plays it.
class SoundChannelOwner
{
public:
    virtual ~SoundChannelOwner() = default;
    // The channel's kit channel came, ended or went virtual: effects may change.
    virtual void SoundChannelEffectStateChanged(SoundChannelInstance& channel) = 0;
    // The channel object goes (it leaves the source's slots).
    virtual void OnChannelEnded(SoundChannelInstance& channel) = 0;
    // The gain of the source's rolloff at the listener (mixer thread), and whether a
    // spatializer unit attenuates instead (then the kit's rolloff answers 1).
    virtual bool HasSpatializer() const = 0;
    virtual float RolloffGain() const = 0;
};

class SoundChannelInstance
{
public:
    struct ParameterBuffer
    {
        // Dirty bits, one per value.
        enum : uint32_t
        {
            kPosition = 1u << 0,
            kVelocity = 1u << 1,
            kDopplerLevel = 1u << 2,
            kMinDistance = 1u << 3,
            kMaxDistance = 1u << 4,
            kPanLevel = 1u << 5,
            kSpread = 1u << 6,
            kChannelGroup = 1u << 7,
            kDelayHighFirst = 1u << 8, // four bits, by delay type
            kDelayLowFirst = 1u << 12, // four bits, by delay type
            kPan = 1u << 16,
            kPositionPCM = 1u << 17,
            kPriority = 1u << 18,
            kReverb = 1u << 19,
            kMute = 1u << 20,
            kLoop = 1u << 21,
            kPending = 1u << 22,
        };

        SoundSystem::Vector3 position{0, 0, 0};
        SoundSystem::Vector3 velocity{0, 0, 0};
        float dopplerLevel = 0.0f;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        float panLevel = 0.0f;
        float spread = 0.0f;
        SoundSystem::ChannelGroup* channelGroup = nullptr;
        uint32_t delayHigh[SoundSystem::kDelayTypeCount] = {};
        uint32_t delayLow[SoundSystem::kDelayTypeCount] = {};
        float pan = 0.0f;
        uint32_t positionPCM = 0;
        int32_t priority = 0;
        SoundSystem::ReverbChannelProperties reverb{0, 0, 0, nullptr};
        bool mute = false;
        bool loop = false;
        uint32_t dirty = 0;

        bool IsDirty(uint32_t bits) const { return (dirty & bits) != 0; }
        void Mark(uint32_t bits) { dirty |= bits | kPending; }
        void Clear(uint32_t bits) { dirty &= ~bits; }
        // Hands every marked value to the kit channel, in the fixed order.
        void Apply(SoundSystem::Channel* channel);
    };

    enum : uint32_t
    {
        kFlagOneShot = 1u << 0,
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Setters: stored; buffered without a kit channel, forwarded with one.
    SoundSystem::Result set3DAttributes(const SoundSystem::Vector3* position, const SoundSystem::Vector3* velocity);
    SoundSystem::Result set3DDopplerLevel(float level);
    SoundSystem::Result set3DMinMaxDistance(float minDistance, float maxDistance);
    SoundSystem::Result set3DPanLevel(float level);
    SoundSystem::Result set3DSpread(float angle);
    SoundSystem::Result setMute(bool mute);
    SoundSystem::Result setPan(float pan);
    SoundSystem::Result setPriority(int32_t priority);
    SoundSystem::Result setChannelGroup(SoundSystem::ChannelGroup* group);
    SoundSystem::Result SetLoop(bool loop);
    SoundSystem::Result setReverbProperties(const SoundSystem::ReverbChannelProperties* properties);
    SoundSystem::Result setDelay(SoundSystem::DelayType type, uint32_t high, uint32_t low);
    SoundSystem::Result getDelay(SoundSystem::DelayType type, uint32_t* high, uint32_t* low) const;
    SoundSystem::Result SetPositionPCM(uint32_t position);
    SoundSystem::Result getReverbProperties(SoundSystem::ReverbChannelProperties* properties);
    bool isPlaying() const;
    bool isVirtual() const;

    // The audio source writes these, then calls the matching update.
    float m_Volume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Paused = false;
    uint32_t m_Flags = 0;
    SoundChannelOwner* m_Owner = nullptr;
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    void Stop();
    // Per frame: a seek the kit was not ready for is tried again.
    void Update();
    void SetFMODChannel(SoundSystem::Channel* channel);
    void ApplyBufferedParameters();
    static SoundSystem::Result FMODChannelCallback(SoundSystem::Channel* channel, int32_t type, void* data1,
                                                   void* data2);

    SoundSystem::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const SoundHandle& GetSound() const { return m_Sound; }
    SoundHandle& GetSound() { return m_Sound; }
    bool IsStopped() const { return m_Stopped; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    WeakPtr<SoundChannelInstance>::SharedData* GetSharedData() const { return m_Shared; }

    ListNode<SoundChannelInstance> m_SoundNode{this};
    ListNode<SoundChannelInstance> m_WaitingNode{this};
    ListNode<SoundChannelInstance> m_ManagerNode{this};

private:
    // Stores a value: marked without a kit channel; with one, forwarded by call.
    template <class Forward> SoundSystem::Result Set(uint32_t bits, Forward forward, const char* callText);
    void DetachFromOwner();

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    SoundSystem::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    float m_BaseFrequency = 0.0f;
    bool m_Stopped = false;
    WeakPtr<SoundChannelInstance>::SharedData* m_Shared = nullptr;
};

// A counted reference to a channel object; empty once the object is gone.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);
    // A new channel object without a sound around a kit channel its caller started
    // paused (a source playing its script filter unit).
    static SoundChannel Create(SoundSystem::Channel* kitChannel);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // The object (null when gone, and off the main thread, which is refused).
    SoundChannelInstance* Get() const;
    SoundChannelInstance* operator->() const { return Get(); }
    bool IsValid() const;
    void Release();

private:
    WeakPtr<SoundChannelInstance>::SharedData* m_Data = nullptr;
};
