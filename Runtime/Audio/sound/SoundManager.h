#pragma once

// Every sound the engine opened through the kit: opened blocking or in the
// background, shared or one instance per channel, disposed of once nothing
// refers to it. Owned by the audio manager; main thread only.
// The engine's floor: the app's SoundManager (Game/ADV) is managed code that
// plays the story's sounds through audio sources, above the engine.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/Utilities/Containers/ListNode.h"

class SampleClip;

class SoundManager
{
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A shareable live instance of the resource, or a new one (always new with forceNew).
    SoundHandle GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode, uint32_t flags,
                          SampleClip* clip, bool forceNew);
    SoundSystem::Result CreateSoundInstance(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                            SampleClip* clip, uint32_t length, uint32_t offset,
                                            SoundSystem::CreateSoundExInfo* exinfo);
    // The same open from the loading thread: the instance stays out of every list
    // until IntegrateFMODSound takes it on the main thread.
    SoundSystem::Result OpenInstanceAnyThread(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                              SampleClip* clip, uint32_t length, uint32_t offset);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int32_t subSoundIndex, int32_t loadState);
    SoundSystem::Result CreateSoundInternal(const char* path, uint32_t mode, SoundSystem::CreateSoundExInfo* exinfo,
                                            SoundHandle& handle, uint32_t flags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);

    void RegisterModifiedClip(SampleClip& clip);
    void UnloadClip(SampleClip& clip);
    // A clip that goes takes its sounds with it, whoever still plays them: they may
    // read its download or call its scripts on the kit's threads.
    void DisposeSoundsOfClip(SampleClip& clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    // Once a frame: channels' pending seeks, background opens, waiting channels,
    // and the dispose queue.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance& instance);
    // Updates until the dispose queue is empty (opens still running are waited
    // for, a few seconds at most).
    void FlushDisposedSounds();
    void DestroyInstance(SoundHandle::Instance& instance);

    // Lists (heads).
    ListNode<SoundChannelInstance> m_AllChannels;
    ListNode<SoundHandle::Instance> m_Loading;
    ListNode<SoundHandle::Instance> m_Live;
    ListNode<SoundHandle::Instance> m_DisposeQueue;
    ListNode<SampleClip> m_ModifiedClips;

private:
    SoundSystem::Result OpenInstance(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                     SampleClip* clip, uint32_t length, uint32_t offset,
                                     SoundSystem::CreateSoundExInfo* exinfo);
    // Plays the waiting channels of an instance that finished loading; answers
    // whether every one of them had been stopped.
    bool StartWaitingChannels(SoundHandle::Instance& instance);
};

SoundManager* GetSoundManager();
