/*
 * Opens sounds through the kit and owns each instance from its opening to its deletion. An opened
 * instance is integrated into the loading or the live list; Update, run each frame on the main
 * thread, polls the loading ones, starts the channels that waited for them and moves them on.
 * Disposal only moves an instance to a queue, and it is deleted once its open has ended, either by
 * a later Update or by a flush that repeats Update for a limited time. Clips changed during play
 * mode are listed as well, and are restored or unloaded when it ends.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <chrono>
#include <cmath>

using namespace SoundSystem;

namespace
{
// How long a flush waits for background opens of disposed sounds to end.
constexpr double kFlushTimeoutSeconds = 5.0;

// Null while there is no audio manager, in which case opening a sound fails as uninitialized and
// UpdateKit does nothing.
SoundSystem::System* KitSystem()
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

void UpdateKit()
{
    if (SoundSystem::System* system = KitSystem())
        system->update();
}

// True once the open has ended either way, which is the condition for deleting a disposed
// instance.
bool IsSettled(const SoundHandle::Instance& instance)
{
    return instance.m_LoadState == SoundHandle::kLoadStateLoaded ||
           instance.m_LoadState == SoundHandle::kLoadStateFailed;
}
} // namespace

SoundManager* GetSoundManager()
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

SoundManager::SoundManager()
{
    m_AllChannels.MakeEmptyHead();
    m_Loading.MakeEmptyHead();
    m_Live.MakeEmptyHead();
    m_DisposeQueue.MakeEmptyHead();
    m_ModifiedClips.MakeEmptyHead();
    // The callback takes a static function, which looks the manager up again when it is called.
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

// Tears down in a fixed order: wait for background opens, dispose of what is live and then of what
// is still loading, flush the queue, and delete the remainder. The wait and the flush each have
// their own time limit, so together they can take about ten seconds.
SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    const auto started = std::chrono::steady_clock::now();
    while (!m_Loading.IsEmptyHead() &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() < kFlushTimeoutSeconds)
    {
        Update();
        UpdateKit();
    }
    // Dispose moves the instance to the dispose queue, so the first entry changes on each pass and
    // the loop ends.
    while (!m_Live.IsEmptyHead())
        m_Live.next->owner->Dispose();
    while (!m_Loading.IsEmptyHead())
        m_Loading.next->owner->Dispose();
    FlushDisposedSounds();
    // Anything still queued (an open that never ended) goes now.
    while (!m_DisposeQueue.IsEmptyHead())
        DestroyInstance(*m_DisposeQueue.next->owner);
    // Channels and clips are not owned here. They are only unlinked, so that their nodes do not
    // point at list heads that are about to go.
    while (!m_AllChannels.IsEmptyHead())
        m_AllChannels.next->RemoveFromList();
    while (!m_ModifiedClips.IsEmptyHead())
        m_ModifiedClips.next->RemoveFromList();
}

// ---- Opening -------------------------------------------------------------------------------

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode,
                                    uint32_t flags, SampleClip* clip, bool forceNew)
{
    if (!CheckAudioMainThread("SoundManager::GetHandle(const StreamedResource&, int, unsigned int, unsigned int, "
                              "SampleClip*, bool)"))
        return SoundHandle();
    // Sharing needs the flag on both sides and the same resource, sub-sound index and mode. The
    // clip is not compared, so a shared instance keeps the clip it was first opened for. Only the
    // live list is searched: a request made while the first is still opening gets an instance of
    // its own.
    if (!forceNew && (flags & SoundHandle::kFlagShareable))
    {
        for (ListNode<SoundHandle::Instance>* node = m_Live.next; node != &m_Live; node = node->next)
        {
            SoundHandle::Instance& instance = *node->owner;
            // A failed open stays listed only so that its owner can read the failure;
            // a new request opens the file again, which may have been mended since.
            if (instance.m_LoadState == SoundHandle::kLoadStateFailed)
                continue;
            if ((instance.m_Flags & SoundHandle::kFlagShareable) && instance.m_Resource == resource &&
                instance.m_SubSoundIndex == subSoundIndex && instance.m_Mode == mode)
                return instance.MakeHandle();
        }
    }
    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(&instance, resource.m_Source.c_str(), mode, clip, uint32_t(resource.m_Size),
                            uint32_t(resource.m_Offset), nullptr) != kOK)
        return SoundHandle();
    // The state passed here is right for a background open; for a blocking one IntegrateFMODSound
    // finishes the job and makes it loaded.
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, SoundHandle::kLoadStateOpeningContainer);
}

Result SoundManager::CreateSoundInstance(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                         SampleClip* clip, uint32_t length, uint32_t offset,
                                         CreateSoundExInfo* exinfo)
{
    if (instance == nullptr)
        return kErrInvalidParam;
    *instance = nullptr;
    if (!CheckAudioMainThread("SoundManager::CreateSoundInstance(SoundHandle::Instance**, const char*, unsigned "
                              "int, SampleClip*, unsigned int, unsigned int, FMOD_CREATESOUNDEXINFO*)"))
        return kErrInvalidParam;
    return OpenInstance(instance, path, mode, clip, length, offset, exinfo);
}

// Leaves out the main-thread check of CreateSoundInstance and puts the instance in no list. To be
// polled and owned by the manager, it still has to go through an integrating call, which belongs
// on the main thread.
Result SoundManager::OpenInstanceAnyThread(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                           SampleClip* clip, uint32_t length, uint32_t offset)
{
    if (instance == nullptr)
        return kErrInvalidParam;
    *instance = nullptr;
    return OpenInstance(instance, path, mode, clip, length, offset, nullptr);
}

// Creates the instance first and the kit sound second, and hands out the instance only on success.
// It touches none of the manager's lists. A caller's exinfo is written to: its user data is
// replaced, and its suggested type may be reset.
Result SoundManager::OpenInstance(SoundHandle::Instance** instance, const char* path, uint32_t mode,
                                  SampleClip* clip, uint32_t length, uint32_t offset, CreateSoundExInfo* exinfo)
{
    SoundSystem::System* system = KitSystem();
    if (system == nullptr)
        return kErrUninitialized;
    CreateSoundExInfo defaults{};
    if (exinfo == nullptr)
    {
        defaults.cbSize = sizeof(defaults);
        defaults.length = length;
        defaults.fileOffset = offset;
        // The hint is given to blocking opens only. A background open reports a wrong format
        // later, through its open state, where the retry below could not see it.
        if (!(mode & kModeNonBlocking))
            defaults.suggestedSoundType = kSoundTypeContainer;
        exinfo = &defaults;
    }
    const bool background = (mode & kModeNonBlocking) != 0;
    auto* made = NewWithLabel<SoundHandle::Instance>(
        kMemAudio, *this, mode, clip,
        background ? SoundHandle::kLoadStateOpeningContainer : SoundHandle::kLoadStateOpeningSubSound);
    // Set before the sound is created, so the kit already has the way back to the instance while
    // it opens.
    exinfo->userData = &made->m_UserData;
    Sound* sound = nullptr;
    Result result = system->createSound(path, mode, exinfo, &sound);
    // The suggested type was wrong for this data, so the open is tried once more with the kit
    // finding out the type. Without a suggestion a second try would change nothing.
    if (result == kErrFormat && exinfo->suggestedSoundType != kSoundTypeUnknown)
    {
        exinfo->suggestedSoundType = kSoundTypeUnknown;
        result = system->createSound(path, mode, exinfo, &sound);
    }
    if (result != kOK)
    {
        ErrorString(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                           (exinfo->userOpen != nullptr || (mode & kModeOpenMemory)) ? "" : path, ErrorString(result)),
                    clip != nullptr ? clip->GetInstanceID() : 0);
        // The instance is in no list and has no kit sound yet, so it can be deleted directly; the
        // caller's pointer stays null.
        DeleteWithLabel(made, kMemAudio);
        return result;
    }
    // The result counts as a container at first, even if it is a plain sound; TakeSubSound sorts
    // that out.
    made->m_FSB = sound;
    *instance = made;
    return kOK;
}

// Completes an opened instance and puts it in the live list if it is loaded, else in the loading
// list. From then on the manager polls and deletes it.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             uint32_t flags, int32_t subSoundIndex, int32_t loadState)
{
    if (instance == nullptr || !CheckAudioMainThread("SoundManager::IntegrateFMODSound(SoundHandle::Instance*, "
                                                     "const StreamedResource&, unsigned int, int, int)"))
        return SoundHandle();
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_Resource = resource;
    // A blocking open is complete when it returns, so there is nothing to poll: the playable sound
    // is taken now and the loading list is skipped.
    if (loadState == SoundHandle::kLoadStateOpeningContainer && !(instance->m_Mode & kModeNonBlocking))
    {
        instance->TakeSubSound();
        loadState = SoundHandle::kLoadStateLoaded;
    }
    if (loadState == SoundHandle::kLoadStateLoaded && instance->m_Sound != nullptr)
        instance->BecomeLoaded();
    else
    {
        instance->m_LoadState = loadState;
        // BecomeLoaded sets the user data on the other path, so a playable sound that is already
        // known gets it here.
        if (instance->m_Sound != nullptr)
            CheckKitCall(instance->m_Sound->setUserData(&instance->m_UserData), "m_Sound->setUserData(&m_UserData)");
    }
    (loadState == SoundHandle::kLoadStateLoaded ? m_Live : m_Loading).InsertBefore(instance->m_Node);
    // Compression format 7 loops past the encoder's leading frames.
    if (instance->m_Clip != nullptr && instance->m_Clip->GetCompressionFormat() == 7)
    {
        // A clip of 2 seconds at 44100 has 88200 frames, so its loop runs from 2112 to 90312: both
        // ends are shifted and the length stays the same.
        const uint32_t start = 2112;
        const uint32_t end =
            start + uint32_t(instance->m_Clip->GetStoredLength() * float(instance->m_Clip->GetStoredFrequency()));
        // During a background open m_Sound is still null, and the points go on the container.
        Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
        if (sound != nullptr)
            CheckKitCall(sound->setLoopPoints(start, kTimeUnitPCM, end, kTimeUnitPCM),
                         "sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, loopEnd, FMOD_TIMEUNIT_PCM)");
    }
    // The first handle to the instance, which brings the count to 2 with the instance's own
    // reference.
    return instance->MakeHandle();
}

Result SoundManager::CreateSoundInternal(const char* path, uint32_t mode, CreateSoundExInfo* exinfo,
                                         SoundHandle& handle, uint32_t flags, SampleClip* clip)
{
    SoundHandle::Instance* instance = nullptr;
    const Result result = CreateSoundInstance(&instance, path, mode, clip, 0, 0, exinfo);
    if (result != kOK)
    {
        // On failure the caller's handle is emptied, so it cannot go on naming an earlier sound.
        handle.Release();
        return result;
    }
    // The opened sound is played as it is, with no look for sub-sounds. The pointer is moved, not
    // copied, so that the destructor releases it once, and it has to be in place before the call
    // below integrates the instance as loaded.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return kOK;
}

// Takes over an instance opened elsewhere. It may be deleted here in favour of a live one, so
// afterwards the caller must use the returned handle and not the pointer.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip)
{
    if (instance == nullptr || instance->m_FSB == nullptr)
        return SoundHandle();
    for (ListNode<SoundHandle::Instance>* node = m_Live.next; node != &m_Live; node = node->next)
    {
        // Two instances around one kit sound would each release it in the end, so the one already
        // live is used.
        if (node->owner->m_LoadState == SoundHandle::kLoadStateLoaded && node->owner->m_Sound == instance->m_FSB)
        {
            instance->m_FSB = nullptr; // the live instance keeps the sound
            DeleteWithLabel(instance, kMemAudio);
            return node->owner->MakeHandle();
        }
    }
    instance->m_Clip = clip;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateOpeningContainer);
}

// ---- Clips whose data changed --------------------------------------------------------------

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    // The clip stays listed until play mode ends or UnloadClip takes it out.
    m_ModifiedClips.InsertBefore(clip.m_ModifiedNode);
}

// Disposes of sounds by resource and not by clip, so those that another clip opened from the same
// resource go too. The flush at the end can block for several seconds if one of them is still
// opening.
void SoundManager::UnloadClip(SampleClip& clip)
{
    const StreamedResource resource = clip.GetOpenedResource();
    for (ListNode<SoundHandle::Instance>* head : {&m_Loading, &m_Live})
    {
        for (ListNode<SoundHandle::Instance>* node = head->next; node != head;)
        {
            // Dispose moves the node to the dispose queue, so its next pointer would lead into
            // that list; the follower has to be read first.
            ListNode<SoundHandle::Instance>* following = node->next;
            // Sounds made without a source all have the same empty resource, and without the
            // second test unloading one such clip would end them all.
            if (node->owner->m_Resource == resource && !resource.m_Source.empty())
                node->owner->Dispose();
            node = following;
        }
    }
    FlushDisposedSounds();
    clip.m_ModifiedNode.RemoveFromList();
}

// Matches the clip itself, unlike UnloadClip, and leaves no instance in the three lists pointing
// at it.
void SoundManager::DisposeSoundsOfClip(SampleClip& clip)
{
    for (ListNode<SoundHandle::Instance>* head : {&m_Loading, &m_Live})
    {
        for (ListNode<SoundHandle::Instance>* node = head->next; node != head;)
        {
            ListNode<SoundHandle::Instance>* following = node->next;
            if (node->owner->m_Clip == &clip)
                node->owner->Dispose();
            node = following;
        }
    }
    FlushDisposedSounds();
    // What the flush could not end yet no longer names the clip.
    for (ListNode<SoundHandle::Instance>* head : {&m_Loading, &m_Live, &m_DisposeQueue})
    {
        for (ListNode<SoundHandle::Instance>* node = head->next; node != head; node = node->next)
        {
            // A disposed sound that is still opening is polled on and may yet ask its clip for a
            // name or an ID, so the pointer must not outlast the clip.
            if (node->owner->m_Clip == &clip)
                node->owner->m_Clip = nullptr;
        }
    }
}

void SoundManager::OnExitPlayMode()
{
    while (!m_ModifiedClips.IsEmptyHead())
    {
        SampleClip& clip = *m_ModifiedClips.next->owner;
        // Unlinked first, so that the loop moves on to the next clip whatever the calls below do.
        clip.m_ModifiedNode.RemoveFromList();
        if (clip.GetPreloadAudioData())
            clip.RestoreFromFile();
        else
            clip.UnloadData();
    }
}

void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}

// ---- Every frame ---------------------------------------------------------------------------

void SoundManager::UpdateChannels()
{
    for (ListNode<SoundChannelInstance>* node = m_AllChannels.next; node != &m_AllChannels;)
    {
        // Read before the update, during which the channel may leave the list.
        ListNode<SoundChannelInstance>* following = node->next;
        node->owner->Update();
        node = following;
    }
}

// Returns true if no waiting channel still wants to play. That is also the answer for an empty
// list, so the caller has to check beforehand that there was one.
bool SoundManager::StartWaitingChannels(SoundHandle::Instance& instance)
{
    bool everyStopped = true;
    for (ListNode<SoundChannelInstance>* node = instance.m_WaitingChannels.next; node != &instance.m_WaitingChannels;)
    {
        ListNode<SoundChannelInstance>* following = node->next;
        SoundChannelInstance& channel = *node->owner;
        if (channel.IsStopped())
        {
            node->RemoveFromList();
            node = following;
            continue;
        }
        everyStopped = false;
        // A channel leaves the waiting list only when its play succeeded; one refused as not ready
        // remains in it.
        if (instance.PlayInto(channel) == kOK)
            node->RemoveFromList();
        node = following;
    }
    return everyStopped;
}

void SoundManager::Update()
{
    if (!CheckAudioMainThread("SoundManager::Update()"))
        return;
    UpdateChannels();
    for (ListNode<SoundHandle::Instance>* node = m_Loading.next; node != &m_Loading;)
    {
        ListNode<SoundHandle::Instance>* following = node->next;
        SoundHandle::Instance& instance = *node->owner;
        instance.UpdateLoadState();
        if (instance.m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            const bool hadWaiting = !instance.m_WaitingChannels.IsEmptyHead();
            // Each play requested during the open was stopped before the sound was ready, so it is
            // disposed of without becoming live, and handles to it read empty.
            if (hadWaiting && StartWaitingChannels(instance))
                instance.Dispose();
            else
                m_Live.InsertBefore(instance.m_Node);
        }
        else if (instance.m_LoadState == SoundHandle::kLoadStateFailed)
        {
            // Kept while a handle holds it, so that its owner can tell it failed.
            m_Live.InsertBefore(instance.m_Node);
            // If the last handle went while the sound was opening, nothing disposed of it then,
            // because it was not settled. That is made up for here.
            instance.ReleaseIfNotReferenced();
        }
        node = following;
    }
    // Disposed sounds go once their open has ended; those still opening are
    // polled until it does (the kit frees nothing it is still opening).
    for (ListNode<SoundHandle::Instance>* node = m_DisposeQueue.next; node != &m_DisposeQueue;)
    {
        ListNode<SoundHandle::Instance>* following = node->next;
        SoundHandle::Instance& instance = *node->owner;
        // An instance disposed of in the loop above is already settled and is deleted in this same
        // call.
        if (!IsSettled(instance))
            instance.UpdateLoadState();
        if (IsSettled(instance))
            DestroyInstance(instance);
        node = following;
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance& instance)
{
    // An instance is queued once, however often it is disposed of.
    if (instance.m_Disposed)
        return;
    instance.m_Disposed = true;
    // Inserting before the head appends at the end, and takes the node out of the loading or live
    // list.
    m_DisposeQueue.InsertBefore(instance.m_Node);
}

void SoundManager::DestroyInstance(SoundHandle::Instance& instance)
{
    DeleteWithLabel(&instance, kMemAudio);
}

// Must run on the main thread: elsewhere Update returns at once, and with a filled queue this
// would wait out the whole time limit. It runs full updates, so channels and loading sounds
// advance as well. What is still opening at the limit stays queued for later updates.
void SoundManager::FlushDisposedSounds()
{
    const auto started = std::chrono::steady_clock::now();
    while (!m_DisposeQueue.IsEmptyHead())
    {
        Update();
        UpdateKit();
        // Tested before the sleep, so that sounds whose open has ended cost no waiting.
        if (m_DisposeQueue.IsEmptyHead())
            break;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= kFlushTimeoutSeconds)
            break;
        // Gives the background opens time to run; at 10 ms a round the limit allows at most about
        // 500 rounds.
        ThreadSleep(0.01);
    }
}
