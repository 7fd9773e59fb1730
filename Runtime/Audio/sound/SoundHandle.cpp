/*
 * Keeps sounds opened through the kit alive by counted references and turns them into playing
 * channels. A handle points at a shared record whose count includes one reference held by the
 * instance itself, so a count of one means no handle is left and the instance can go to the sound
 * manager for disposal. An instance moves from opening its container, through opening a sub-sound
 * where there is one, to loaded or failed, as UpdateLoadState polls it; channels asked for before
 * then wait in a list. The functions at the end read lengths and formats, and copy PCM frames to
 * and from float arrays under a lock.
 */
#include "Runtime/Audio/sound/SoundHandle.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace SoundSystem;

// ---- Handles -------------------------------------------------------------------------------

SoundHandle::SoundHandle(SharedData* data) : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

// Delegates to the constructor above, so copying an empty handle takes no reference.
SoundHandle::SoundHandle(const SoundHandle& other) : SoundHandle(other.m_Data) {}

// The new record gets its reference before the old one loses its own. For a handle assigned to
// itself the count then goes from 2 to 3 and back to 2; in the other order it would touch 1, which
// is the count at which Drop disposes of the instance.
SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    SharedData* old = m_Data;
    m_Data = other.m_Data;
    Drop(old);
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

void SoundHandle::Release()
{
    // The member is emptied before the drop, so whatever a disposal sets off finds no stale
    // pointer here, and a second Release does nothing.
    SharedData* old = m_Data;
    m_Data = nullptr;
    Drop(old);
}

void SoundHandle::Drop(SharedData* data)
{
    if (data == nullptr)
        return;
    // The instance holds a reference of its own while it lives, so the record outlives this drop then.
    Instance* instance = data->object;
    // This can free the record, so the instance pointer is read before it and the record is not
    // touched after it. Once an instance is disposed of that pointer is null, and only the count
    // changes.
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    if (!CheckAudioMainThread("SoundHandle::CreateChannel(bool)"))
        return SoundChannel();
    // A disposed sound reads as no instance here, so an old handle yields an empty channel and not
    // an error.
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

// ---- Instances -----------------------------------------------------------------------------

SoundHandle::Instance::Instance(SoundManager& manager, uint32_t mode, SampleClip* clip, int32_t loadState)
    : m_LoadState(loadState), m_Mode(mode), m_Clip(clip), m_Manager(manager)
{
    // The kit hands back a bare pointer, and the tag, owner and type name lead from it to the
    // instance. As the kit keeps the address of m_UserData, an instance must stay at one address
    // while its sound is open.
    m_UserData.typeTag = SoundInstanceUserDataTag();
    m_UserData.owner = this;
    m_UserData.typeName = kSoundInstanceUserDataString;
    m_Channels.MakeEmptyHead();
    m_WaitingChannels.MakeEmptyHead();
    // This record carries the instance's own reference, the one that ReleaseIfNotReferenced does
    // not count as a user.
    m_Shared = WeakPtr<Instance>::CreateSharedData(this, kMemAudio);
}

// Usually runs after Dispose, but also directly for an instance whose open failed or whose sound a
// live instance already has. It therefore repeats those steps of Dispose that may not have
// happened yet.
SoundHandle::Instance::~Instance()
{
    // Channels are stopped and their objects deleted, however many a stop leaves.
    while (!m_Channels.IsEmptyHead())
    {
        // The first entry is read afresh on each pass, so the loop ends only because a deleted
        // channel leaves the list.
        SoundChannelInstance* channel = m_Channels.next->owner;
        channel->Stop();
        DeleteWithLabel(channel, kMemAudio);
    }
    if (m_Shared != nullptr)
    {
        m_Shared->object = nullptr;
        m_Shared->Release();
        m_Shared = nullptr;
    }
    LeaveSiblingRing();
    // One release covers both cases. If a sub-sound was taken, m_FSB is still set and releasing
    // the container frees the sub-sound with it; if the container itself plays, TakeSubSound has
    // moved it to m_Sound and cleared m_FSB. Releasing both would free the sub-sound twice.
    if (m_FSB != nullptr)
        CheckKitCall(m_FSB->release(), "m_FSB->release()");
    else if (m_Sound != nullptr)
        CheckKitCall(m_Sound->release(), "m_Sound->release()");
    m_Node.RemoveFromList();
}

int32_t SoundHandle::Instance::ClipInstanceID() const
{
    return m_Clip != nullptr ? m_Clip->GetInstanceID() : 0;
}

// Fills m_Sound from the opened container. Callers learn from m_FSB which case it was: still set
// means that a sub-sound was taken and may have an open of its own to finish, null means that the
// container is the playable sound.
void SoundHandle::Instance::TakeSubSound()
{
    int32_t count = 0;
    Sound* sub = nullptr;
    const bool hasSubSounds = m_FSB->getNumSubSounds(&count) == kOK && count >= 1;
    // An unset index of -1 becomes 0, the first sub-sound. A failure to fetch the sub-sound is not
    // an error here but falls back to the container.
    if (!hasSubSounds || m_FSB->getSubSound(std::max(m_SubSoundIndex, 0), &sub) != kOK || sub == nullptr)
    {
        m_Sound = m_FSB;
        m_FSB = nullptr;
        return;
    }
    m_Sound = sub;
}

void SoundHandle::Instance::BecomeLoaded()
{
    // A sub-sound is a kit object of its own, so the user data given to the container at its
    // opening does not reach it and is set here.
    CheckKitCall(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
    m_LoadState = kLoadStateLoaded;
    // A file cut short plays what it holds; that the rest is missing is said once,
    // here, as the sound is first ready.
    uint64_t missing = 0;
    if (m_Sound->getDataShortfall(&missing) != kOK || missing == 0)
        return;
    // The name for the warning is the resource's source if it has one, else the clip's name, else
    // empty.
    const std::string name = !m_Resource.m_Source.empty() ? m_Resource.m_Source
                             : m_Clip != nullptr         ? std::string(m_Clip->GetName())
                                                         : std::string();
    WarningString(Format("The sound file '%s' is cut short: %llu bytes of its sound data are missing, and only the "
                         "part that is there plays",
                         name.c_str(), static_cast<unsigned long long>(missing)),
                  ClipInstanceID());
}

// Moves the open at most one step per call and does nothing for a loaded or failed instance. A
// poll that itself fails leaves the state as it was, so the next call asks again.
void SoundHandle::Instance::UpdateLoadState()
{
    OpenState state = kOpenStateLoading;
    if (m_LoadState == kLoadStateOpeningContainer && m_FSB != nullptr)
    {
        if (m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != kOK)
            return;
        if (state == kOpenStateReady)
        {
            TakeSubSound();
            // With a sub-sound the container's readiness is not enough: the sub-sound is polled
            // from the next call on. Without one there is nothing left to wait for, and the sound
            // is loaded at once.
            if (m_FSB != nullptr)
                m_LoadState = kLoadStateOpeningSubSound;
            else
                BecomeLoaded();
        }
        else if (state == kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateOpeningSubSound && m_Sound != nullptr)
    {
        if (m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != kOK)
            return;
        if (state == kOpenStateReady)
            BecomeLoaded();
        else if (state == kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

// Needs m_Sound to be set. Only a successful play gives the channel object a kit channel; after
// any other result the object is unchanged, and the caller decides from the code whether to keep
// or delete it.
Result SoundHandle::Instance::PlayInto(SoundChannelInstance& channel)
{
    SoundSystem::System* system = nullptr;
    m_Sound->getSystemObject(&system);
    Channel* fmodChannel = nullptr;
    // The third argument starts the kit channel paused, so nothing is heard before the channel
    // object has taken it over.
    const Result result = system->playSound(kChannelFree, m_Sound, true, &fmodChannel);
    if (result == kOK)
        channel.SetFMODChannel(fmodChannel);
    else if (result == kErrChannelAlloc)
        WarningString("Ran out of virtual channels. Sound will not be played.", ClipInstanceID());
    else if (result == kErrNotReady)
        WarningString(Format("Streaming system overload -- deferring playback. FMOD Error: %s", ErrorString(result)),
                      ClipInstanceID());
    else
        ErrorString(Format("Sound could not be played. FMOD Error: %s", ErrorString(result)), ClipInstanceID());
    return result;
}

// Makes a channel object for the sound and plays it now if the sound is loaded, or lists it as
// waiting if not. The handle is passed by reference because the first branch can replace it with
// one to a new instance.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    ROVED_CHECK_OBJECT(!m_Disposed, ClipInstanceID(), SoundChannel(), "Error: Trying to play disposed sound!\n");
    // A stream has one read position, so such an instance carries one channel. The first request
    // uses this instance, and a later one, while that channel is still listed, opens the resource
    // again.
    if ((m_Flags & kFlagInstancePerChannel) && !m_Channels.IsEmptyHead())
    {
        // One more playback of a stream: an instance of its own.
        SoundHandle another = m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* instance = another.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        instance->JoinSiblingRingAfter(*this);
        if (instance->m_LoadState == kLoadStateFailed)
        {
            // Disposed of explicitly, since the failed sound would otherwise stay in the ring and
            // in the manager's lists until its last handle went.
            instance->Dispose();
            return SoundChannel();
        }
        // This can drop the last outside reference to the current instance, so the code below
        // works on the new instance alone.
        handle = another;
        // The new instance has no channels yet, so this call skips the branch it came from and
        // goes no deeper than one level.
        if (instance->m_LoadState == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        auto* waiting = NewWithLabel<SoundChannelInstance>(kMemAudio, handle, paused);
        // The channel is in two lists: m_WaitingChannels for starting it later, and m_Channels so
        // that Dispose and the destructor can stop it.
        instance->m_WaitingChannels.InsertBefore(waiting->m_WaitingNode);
        instance->m_Channels.InsertBefore(waiting->m_SoundNode);
        return SoundChannel(waiting);
    }
    auto* channel = NewWithLabel<SoundChannelInstance>(kMemAudio, handle, paused);
    if (m_LoadState == kLoadStateLoaded)
    {
        const Result result = PlayInto(*channel);
        // Not ready counts as success here: the caller gets a valid channel object, which is also
        // listed as waiting. After any other error the object is deleted and the caller gets an
        // empty channel.
        if (result == kOK || result == kErrNotReady)
        {
            if (result == kErrNotReady)
                m_WaitingChannels.InsertBefore(channel->m_WaitingNode);
            m_Channels.InsertBefore(channel->m_SoundNode);
            return SoundChannel(channel);
        }
        DeleteWithLabel(channel, kMemAudio);
        return SoundChannel();
    }
    // Still opening: it starts when the sound is ready.
    m_WaitingChannels.InsertBefore(channel->m_WaitingNode);
    m_Channels.InsertBefore(channel->m_SoundNode);
    return SoundChannel(channel);
}

// Stops the channels, empties the outstanding handles and queues the instance with the manager,
// which deletes it later. A second call finds no record and changes nothing in the queue.
void SoundHandle::Instance::Dispose()
{
    // Stopping a channel can drop the handle it holds. This extra reference keeps the count at 2
    // or more meanwhile, so ReleaseIfNotReferenced cannot start a second Dispose inside this one.
    const SoundHandle keepAlive = MakeHandle();
    for (ListNode<SoundChannelInstance>* node = m_Channels.next; node != &m_Channels;)
    {
        // Read before the stop, which may take the node out of the list.
        ListNode<SoundChannelInstance>* following = node->next;
        node->owner->Stop();
        node = following;
    }
    if (m_Shared != nullptr)
    {
        SharedData* shared = m_Shared;
        m_Shared = nullptr;
        // From here every outstanding handle reads empty. It must happen before keepAlive goes out
        // of scope, so that its Drop finds no instance to act on.
        shared->object = nullptr;
        shared->Release();
    }
    LeaveSiblingRing();
    m_Manager.DisposeSound(*this);
}

// A count of 1 is the instance's own reference. An instance still opening is left alone even then,
// because its open has to end first.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Shared != nullptr && m_Shared->GetRefCount() == 1 &&
        (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
        Dispose();
}

// Links this instance between the other and its next sibling. If the other is alone, its next
// sibling is itself, so both its links end up pointing here and the ring has two members.
void SoundHandle::Instance::JoinSiblingRingAfter(Instance& other)
{
    LeaveSiblingRing();
    m_PreviousSibling = &other;
    m_NextSibling = other.m_NextSibling;
    // This must come before the next line, which overwrites the link used to reach the old
    // neighbour.
    other.m_NextSibling->m_PreviousSibling = this;
    other.m_NextSibling = this;
}

// An instance on its own is a ring of one, so leaving twice, as Dispose followed by the destructor
// does, has no effect.
void SoundHandle::Instance::LeaveSiblingRing()
{
    m_PreviousSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PreviousSibling = m_PreviousSibling;
    m_PreviousSibling = m_NextSibling = this;
}

// ---- Reads and sample data -----------------------------------------------------------------

namespace
{
// The common gate of the getters below: null for an empty handle and for a sound still opening or
// failed, which they turn into 0.
const SoundHandle::Instance* LoadedInstance(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = handle.GetInstance();
    return instance != nullptr && instance->m_LoadState == SoundHandle::kLoadStateLoaded && instance->m_Sound != nullptr
               ? instance
               : nullptr;
}

const char* ClipName(const SoundHandle::Instance& instance)
{
    return instance.m_Clip != nullptr ? instance.m_Clip->GetName() : "";
}

// A PCM float frame count and width, or the reason the data cannot be reached.
struct PCMLayout
{
    SoundFormat format = kSoundFormatNone;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
    uint32_t length = 0;
};

// Refuses streams, writes to a sound that may be shared between handles, and compressed formats,
// each with its own message. The layout is to be used only when this returns true.
bool ReadPCMLayout(const SoundHandle::Instance& instance, bool writing, PCMLayout* layout)
{
    const int32_t clipID = instance.ClipInstanceID();
    ROVED_CHECK_OBJECT(
        !(instance.m_Mode & kModeCreateStream), clipID, false, "%s",
        writing ? "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM "
                  "read callback was provided, the 'stream' argument must be false. For a disk-based AudioClip "
                  "changing the load type to DecompressOnLoad on the AudioClip will allow modification of the data."
                : "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM "
                  "read callback was provided, the 'stream' argument must be false. For a disk-based AudioClip "
                  "changing the load type to DecompressOnLoad on the AudioClip will allow modification of the data.");
    ROVED_CHECK_OBJECT(!writing || !(instance.m_Flags & SoundHandle::kFlagShareable), clipID, false,
                       "Cannot set data on shared sample");
    int32_t bits = 0;
    if (!CheckKitCall(instance.m_Sound->getFormat(nullptr, &layout->format, &layout->channels, &bits),
                      "m_Sound->getFormat(NULL, &format, &channels, &bits)"))
        return false;
    const bool pcm = layout->format == kSoundFormatPCM8 || layout->format == kSoundFormatPCM16 ||
                     layout->format == kSoundFormatPCM24 || layout->format == kSoundFormatPCMFloat;
    ROVED_CHECK_OBJECT(pcm, clipID, false, "%s",
                       writing ? "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on "
                                 "the AudioClip will fix this."
                               : "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on "
                                 "the AudioClip will fix this.");
    // The check above has left four formats, so the final 4 can only be the width of a float.
    layout->bytesPerSample = layout->format == kSoundFormatPCM8    ? 1
                             : layout->format == kSoundFormatPCM16 ? 2
                             : layout->format == kSoundFormatPCM24 ? 3
                                                                   : 4;
    return CheckKitCall(instance.m_Sound->getLength(&layout->length, kTimeUnitPCM),
                        "m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)");
}

// Joins three bytes, lowest first, and extends the sign. For FF FF FF the value is 0xFFFFFF; the
// XOR gives 0x7FFFFF, and subtracting 0x800000 gives -1.
int32_t Read24(const uint8_t* bytes)
{
    const int32_t value = int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16));
    return (value ^ 0x800000) - 0x800000;
}

// Float to the sample's integer width: clamped first, so that +1.0 stays the
// largest value instead of wrapping round to the smallest.
int32_t ToInteger(float value, float scale, int32_t low, int32_t high)
{
    const float scaled = value * scale;
    // NaN is the one value unequal to itself. It would pass both range tests below and reach a
    // cast that is undefined for it, so it becomes silence.
    if (!(scaled == scaled))
        return 0;
    if (scaled <= float(low))
        return low;
    if (scaled >= float(high))
        return high;
    // In range by now, so the cast is defined; it cuts towards zero. At a scale of 32768, 0.5
    // gives 16384 and -1.0 gives -32768, while +1.0 was caught above and gives 32767.
    return int32_t(scaled);
}

// The count is in single samples, not frames: 100 stereo frames are 200.
void WriteSamples(const PCMLayout& layout, const float* source, uint8_t* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* at = destination + i * size_t(layout.bytesPerSample);
        switch (layout.format)
        {
        case kSoundFormatPCM8:
            at[0] = uint8_t(int8_t(ToInteger(source[i], 128.0f, -128, 127)));
            break;
        case kSoundFormatPCM16:
        {
            const int16_t value = int16_t(ToInteger(source[i], 32768.0f, -32768, 32767));
            // Copied bytewise because the address within a locked block need not be aligned for
            // the type.
            std::memcpy(at, &value, 2);
            break;
        }
        case kSoundFormatPCM24:
        {
            const int32_t value = ToInteger(source[i], 8388608.0f, -8388608, 8388607);
            // Lowest byte first, the order in which Read24 joins them again.
            at[0] = uint8_t(value);
            at[1] = uint8_t(value >> 8);
            at[2] = uint8_t(value >> 16);
            break;
        }
        default:
            std::memcpy(at, &source[i], 4);
            break;
        }
    }
}

// The reverse of WriteSamples, with the same scales. A 16-bit 16384 reads as 0.5 and -32768 as
// -1.0, but a written +1.0 was stored as 32767 and comes back as about 0.99997.
void ReadSamples(const PCMLayout& layout, const uint8_t* source, float* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* at = source + i * size_t(layout.bytesPerSample);
        switch (layout.format)
        {
        case kSoundFormatPCM8:
            destination[i] = float(int8_t(at[0])) * (1.0f / 128.0f);
            break;
        case kSoundFormatPCM16:
        {
            int16_t value;
            std::memcpy(&value, at, 2);
            destination[i] = float(value) * (1.0f / 32768.0f);
            break;
        }
        case kSoundFormatPCM24:
            destination[i] = float(Read24(at)) * (1.0f / 8388608.0f);
            break;
        default:
            std::memcpy(&destination[i], at, 4);
            break;
        }
    }
}

// Shared body of SetData and GetData. Both directions lock the same byte range, and the flag
// selects the checks, the messages and the way samples are copied.
bool CopyData(const SoundHandle& handle, float* samples, uint32_t frames, uint32_t frameOffset, bool writing)
{
    const SoundHandle::Instance* instance = handle.GetInstance();
    if (instance == nullptr || instance->m_Sound == nullptr)
        return false;
    PCMLayout layout;
    if (!ReadPCMLayout(*instance, writing, &layout))
        return false;
    const int32_t clipID = instance->ClipInstanceID();
    if (frames > layout.length)
    {
        if (writing)
            WarningString(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", ClipName(*instance),
                                 int(frames - layout.length)),
                          clipID);
        else
            WarningString(Format("Data longer than the AudioClip: %s. %i sample(s) copied", ClipName(*instance),
                                 int(layout.length)),
                          clipID);
        frames = layout.length;
    }
    // Worked out in 64 bits, because the products can exceed what the 32-bit arguments of the lock
    // hold. In 16-bit stereo a frame is 4 bytes, so offset 900 and 200 frames become 3600 and 800
    // bytes.
    const uint64_t frameBytes = uint64_t(layout.channels) * uint64_t(layout.bytesPerSample);
    const uint64_t offsetBytes = uint64_t(frameOffset) * frameBytes;
    const uint64_t lengthBytes = uint64_t(frames) * frameBytes;
    if (offsetBytes > 0xFFFFFFFFu || lengthBytes > 0xFFFFFFFFu)
        return false;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    // The kit returns a second block when the range wraps past the end of the sound. With 1000
    // such frames, 3600 plus 800 bytes passes the end at 4000, giving two blocks of 400 bytes.
    if (!CheckKitCall(instance->m_Sound->lock(uint32_t(offsetBytes), uint32_t(lengthBytes), &first, &second,
                                              &firstLength, &secondLength),
                      "m_Sound->lock(offset, length, &ptr1, &ptr2, &len1, &len2)"))
        return false;
    // Bytes to single samples: 400 bytes of 16-bit data are 200, so the second block continues at
    // samples + 200.
    const size_t firstCount = firstLength / uint32_t(layout.bytesPerSample);
    const size_t secondCount = secondLength / uint32_t(layout.bytesPerSample);
    if (writing)
    {
        WriteSamples(layout, samples, static_cast<uint8_t*>(first), firstCount);
        if (second != nullptr)
            WriteSamples(layout, samples + firstCount, static_cast<uint8_t*>(second), secondCount);
    }
    else if (uint64_t(firstLength) + secondLength > lengthBytes)
        WarningString(Format("Array can not hold the number of samples (%d)",
                             int(uint64_t(firstLength) + secondLength - lengthBytes)),
                      clipID);
    else
    {
        ReadSamples(layout, static_cast<const uint8_t*>(first), samples, firstCount);
        if (second != nullptr)
            ReadSamples(layout, static_cast<const uint8_t*>(second), samples + firstCount, secondCount);
    }
    // Reached from each branch above, as a locked sound must be unlocked with the same pointers
    // and lengths.
    CheckKitCall(instance->m_Sound->unlock(first, second, firstLength, secondLength),
                 "m_Sound->unlock(ptr1, ptr2, len1, len2)");
    return true;
}
} // namespace

namespace SoundHandleAPI
{
uint32_t GetLengthPCM(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = LoadedInstance(handle);
    uint32_t length = 0;
    if (instance != nullptr)
        CheckKitCall(instance->m_Sound->getLength(&length, kTimeUnitPCM), "m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)");
    return length;
}

float GetLengthMS(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = LoadedInstance(handle);
    uint32_t length = 0;
    if (instance != nullptr)
        CheckKitCall(instance->m_Sound->getLength(&length, kTimeUnitMS), "m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)");
    // The kit counts whole milliseconds, so the result has no fraction.
    return float(length);
}

int32_t GetNumChannels(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = LoadedInstance(handle);
    int32_t channels = 0;
    if (instance != nullptr)
        CheckKitCall(instance->m_Sound->getFormat(nullptr, nullptr, &channels, nullptr),
                     "m_Sound->getFormat(NULL, NULL, &channels, NULL)");
    return channels;
}

float GetFrequency(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = LoadedInstance(handle);
    float frequency = 0.0f;
    if (instance != nullptr)
        CheckKitCall(instance->m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr),
                     "m_Sound->getDefaults(&frequency, NULL, NULL, NULL)");
    return frequency;
}

// Looks at the instance in whatever state it is, unlike the getters above, so a caller can tell a
// sound still opening from a failed one.
int32_t GetLoadState(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = handle.GetInstance();
    return instance != nullptr ? instance->m_LoadState : SoundHandle::kLoadStateNone;
}

bool SetData(const SoundHandle& handle, const float* samples, uint32_t frames, uint32_t frameOffset)
{
    if (!CheckAudioMainThread("SoundHandleAPI::SetData(const float*, unsigned int, unsigned int)"))
        return false;
    // The const is cast away only to share CopyData; with the last argument true the array is read
    // and not written.
    return CopyData(handle, const_cast<float*>(samples), frames, frameOffset, true);
}

bool GetData(const SoundHandle& handle, float* samples, uint32_t frames, uint32_t frameOffset)
{
    if (!CheckAudioMainThread("SoundHandleAPI::GetData(float*, unsigned int, unsigned int)"))
        return false;
    return CopyData(handle, samples, frames, frameOffset, false);
}
} // namespace SoundHandleAPI
