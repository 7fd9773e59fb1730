#pragma once

// Counted references to the sounds the sound manager opened. A SoundHandle points
// at a shared record {count, instance}; the instance clears the record's pointer
// when it goes, so every outstanding handle then reads empty.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/Containers/WeakPtr.h"

#include <cstdint>

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

class SoundHandle
{
public:
    class Instance;
    using SharedData = WeakPtr<Instance>::SharedData;

    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateOpeningContainer = 1,
        kLoadStateOpeningSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Instance flags.
    enum : uint32_t
    {
        kFlagShareable = 1u << 0,
        kFlagInstancePerChannel = 1u << 1,
    };

    SoundHandle() = default;
    explicit SoundHandle(SharedData* data);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // Assigns an empty handle.
    void Release();
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->object : nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    // A channel for the sound: empty for an empty or failed handle. A sound that
    // opens one instance per channel may replace this handle with a new instance's.
    SoundChannel CreateChannel(bool paused);
    bool operator==(const SoundHandle& other) const { return GetInstance() == other.GetInstance(); }

private:
    // Drops a reference; the instance it was to is disposed of when nothing else holds it.
    static void Drop(SharedData* data);

    SharedData* m_Data = nullptr;
};

// One sound the kit opened, owned by the sound manager; in exactly one of its
// loading, live or dispose lists.
class SoundHandle::Instance
{
public:
    Instance(SoundManager& manager, uint32_t mode, SampleClip* clip, int32_t loadState);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    ListNode<Instance> m_Node{this};
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    ListNode<SoundChannelInstance> m_Channels;
    SoundSystem::Sound* m_FSB = nullptr;   // the container as opened; empty once the playable sound is taken
    SoundSystem::Sound* m_Sound = nullptr; // the playable sound
    int32_t m_LoadState = kLoadStateNone;
    uint32_t m_Mode = 0;
    SampleClip* m_Clip = nullptr;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    ListNode<SoundChannelInstance> m_WaitingChannels;
    Instance* m_PreviousSibling = this;
    Instance* m_NextSibling = this;
    bool m_Disposed = false;
    SharedData* m_Shared = nullptr;
    SoundManager& m_Manager;

    // A handle that counts as one more reference.
    SoundHandle MakeHandle() { return SoundHandle(m_Shared); }
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Polls the kit's open state of a background open.
    void UpdateLoadState();
    // The playable sound is ready: its user data is set and a file cut short is
    // reported.
    void BecomeLoaded();
    // The playable sound out of the container (sub-sound at the index, or the container itself).
    void TakeSubSound();
    // Plays the sound into the channel object (kit channel begun paused); the
    // kit's code (10, 54 and others) is reported the way a play reports it.
    SoundSystem::Result PlayInto(SoundChannelInstance& channel);
    void Dispose();
    void ReleaseIfNotReferenced();
    void JoinSiblingRingAfter(Instance& other);
    void LeaveSiblingRing();
    int32_t ClipInstanceID() const;
};

// Reads of a handle's sound: each 0 unless the instance is loaded.
namespace SoundHandleAPI
{
uint32_t GetLengthPCM(const SoundHandle& handle);
float GetLengthMS(const SoundHandle& handle);
int32_t GetNumChannels(const SoundHandle& handle);
float GetFrequency(const SoundHandle& handle);
// 0 for no instance.
int32_t GetLoadState(const SoundHandle& handle);
// Script access to a PCM sound's frames (float samples, interleaved), at a frame offset.
bool SetData(const SoundHandle& handle, const float* samples, uint32_t frames, uint32_t frameOffset);
bool GetData(const SoundHandle& handle, float* samples, uint32_t frames, uint32_t frameOffset);
} // namespace SoundHandleAPI
