/*
 * Carries one playback from its first settings to the end of its kit channel. Setters store their
 * value in the parameter buffer, then either mark it for later or forward it at once, depending on
 * whether a kit channel is attached. SetFMODChannel ties the two together through user data and a
 * callback, then replays what was buffered along with volume, pitch and pause. The kit's end
 * callback deletes the object, so outside code holds SoundChannel handles, which count a shared
 * block and find it empty afterwards.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>

using namespace SoundSystem;

namespace
{
using Buffer = SoundChannelInstance::ParameterBuffer;

// The delay type picks one of four neighbouring bits: type 2 is bit 10 for the high word and bit
// 14 for the low one.
uint32_t DelayHighBit(DelayType type)
{
    return Buffer::kDelayHighFirst << uint32_t(type);
}
uint32_t DelayLowBit(DelayType type)
{
    return Buffer::kDelayLowFirst << uint32_t(type);
}
} // namespace

// ---- The parameter buffer ------------------------------------------------------------------

void SoundChannelInstance::ParameterBuffer::Apply(Channel* channel)
{
    // Mark sets kPending along with each value's bit, so one test skips the whole list when
    // nothing was buffered since the last call.
    if (!IsDirty(kPending))
        return;
    Clear(kPending);
    if (IsDirty(kMute))
    {
        CheckKitCall(channel->setMute(mute), "channel->setMute(mute)");
        Clear(kMute);
    }
    if (IsDirty(kLoop))
    {
        channel->setMode(loop ? kModeLoopNormal : kModeLoopOff);
        Clear(kLoop);
    }
    if (IsDirty(kPositionPCM))
    {
        CheckKitCall(channel->setPosition(positionPCM, kTimeUnitPCM),
                     "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
        Clear(kPositionPCM);
    }
    if (IsDirty(kChannelGroup))
    {
        CheckKitCall(channel->setChannelGroup(channelGroup), "channel->setChannelGroup(group)");
        Clear(kChannelGroup);
    }
    if (IsDirty(kPriority))
    {
        CheckKitCall(channel->setPriority(priority), "channel->setPriority(priority)");
        Clear(kPriority);
    }
    if (IsDirty(kReverb))
    {
        CheckKitCall(channel->setReverbProperties(&reverb), "channel->setReverbProperties(&reverbproperties)");
        Clear(kReverb);
    }
    // Indexed by delay type; the first entry is null because the loop below covers just the three
    // clock delays.
    static const char* const kDelayCalls[kDelayTypeCount] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
    };
    for (DelayType type : {kDelayDSPClockStart, kDelayDSPClockEnd, kDelayDSPClockPause})
    {
        // IsDirty answers true if one of the bits is set, and the kit takes both words in one
        // call, so either half sends the pair.
        if (IsDirty(DelayHighBit(type) | DelayLowBit(type)))
        {
            CheckKitCall(channel->setDelay(type, delayHigh[type], delayLow[type]), kDelayCalls[type]);
            Clear(DelayHighBit(type) | DelayLowBit(type));
        }
    }
    if (IsDirty(kPan))
    {
        CheckKitCall(channel->setPan(pan), "channel->setPan(pan)");
        Clear(kPan);
    }
    // The kit call takes both vectors, so a marked position brings the stored velocity along,
    // which is zero if none was set.
    if (IsDirty(kPosition))
    {
        CheckKitCall(channel->set3DAttributes(&position, &velocity), "channel->set3DAttributes(&pos, &vel)");
        Clear(kPosition | kVelocity);
    }
    if (IsDirty(kDopplerLevel))
    {
        CheckKitCall(channel->set3DDopplerLevel(dopplerLevel), "channel->set3DDopplerLevel(dopplerlevel)");
        Clear(kDopplerLevel);
    }
    if (IsDirty(kMinDistance | kMaxDistance))
    {
        CheckKitCall(channel->set3DMinMaxDistance(minDistance, maxDistance),
                     "channel->set3DMinMaxDistance(minDist, maxDist)");
        Clear(kMinDistance | kMaxDistance);
    }
    if (IsDirty(kPanLevel))
    {
        CheckKitCall(channel->set3DPanLevel(panLevel), "channel->set3DPanLevel(panlevel)");
        Clear(kPanLevel);
    }
    if (IsDirty(kSpread))
    {
        CheckKitCall(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
        Clear(kSpread);
    }
}

// ---- The channel object --------------------------------------------------------------------

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused) : m_Paused(paused), m_Sound(sound)
{
    // The callback gets only a kit channel; the tag and owner stored here let it check that the
    // user data is of this kind and find the object again.
    m_UserData.typeTag = SoundChannelUserDataTag();
    m_UserData.owner = this;
    m_UserData.typeName = kSoundChannelUserDataString;
    m_Shared = WeakPtr<SoundChannelInstance>::CreateSharedData(this, kMemAudio);
    // Without a manager the node stays unlinked, and the object works the same otherwise.
    if (SoundManager* manager = GetSoundManager())
        manager->m_AllChannels.InsertBefore(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    // The kit may still call back for its channel: it finds no owner then.
    if (m_FMODChannel != nullptr)
        m_FMODChannel->setUserData(nullptr);
    // The owner is told first, while the sound, the list nodes and the shared block are still
    // intact for it to look at.
    DetachFromOwner();
    m_SoundNode.RemoveFromList();
    m_WaitingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    if (m_Shared != nullptr)
    {
        // Handles may keep the block alive after this object's own count is dropped, so the
        // pointer has to be cleared first; their Get then answers null.
        m_Shared->object = nullptr;
        m_Shared->Release();
        m_Shared = nullptr;
    }
    // Last: dropping the handle may dispose of the sound.
    m_Sound.Release();
}

void SoundChannelInstance::DetachFromOwner()
{
    if (m_Owner == nullptr)
        return;
    // The member is cleared before the call, so an owner that comes back into this object cannot
    // be told of the same end twice.
    SoundChannelOwner* owner = m_Owner;
    m_Owner = nullptr;
    owner->OnChannelEnded(*this);
}

// Shared path of nearly all setters; the caller has already written the value into the buffer.
// Without a kit channel kOK means only that the value is stored. With one, the kit's own result is
// returned and a refused value is not tried again.
template <class Forward> Result SoundChannelInstance::Set(uint32_t bits, Forward forward, const char* callText)
{
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.Mark(bits);
        return kOK;
    }
    // The direct call replaces whatever was buffered for these bits, so a later Apply must not
    // send them once more.
    m_Buffer.Clear(bits);
    const Result result = forward(m_FMODChannel);
    CheckKitCall(result, callText);
    return result;
}

// A null pointer leaves that stored vector and its bit as they are, so position and velocity can
// be set separately.
Result SoundChannelInstance::set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    uint32_t bits = 0;
    if (position != nullptr)
    {
        m_Buffer.position = *position;
        bits |= Buffer::kPosition;
    }
    if (velocity != nullptr)
    {
        m_Buffer.velocity = *velocity;
        bits |= Buffer::kVelocity;
    }
    return Set(
        bits, [&](Channel* c) { return c->set3DAttributes(position, velocity); },
        "m_FMODChannel->set3DAttributes(pos, vel)");
}

Result SoundChannelInstance::set3DDopplerLevel(float level)
{
    m_Buffer.dopplerLevel = level;
    return Set(
        Buffer::kDopplerLevel, [&](Channel* c) { return c->set3DDopplerLevel(level); },
        "m_FMODChannel->set3DDopplerLevel(level)");
}

Result SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    m_Buffer.minDistance = minDistance;
    m_Buffer.maxDistance = maxDistance;
    return Set(
        Buffer::kMinDistance | Buffer::kMaxDistance,
        [&](Channel* c)
        {
            // A negative minimum becomes 0 and a maximum below the minimum is raised to it: (10,
            // 5) reaches the kit as (10, 10). The buffer keeps the values as given.
            const float low = minDistance > 0.0f ? minDistance : 0.0f;
            const float high = low < maxDistance ? maxDistance : low;
            return c->set3DMinMaxDistance(low, high);
        },
        "m_FMODChannel->set3DMinMaxDistance(minDistance, maxDistance)");
}

Result SoundChannelInstance::set3DPanLevel(float level)
{
    m_Buffer.panLevel = level;
    return Set(
        Buffer::kPanLevel, [&](Channel* c) { return c->set3DPanLevel(std::clamp(level, 0.0f, 1.0f)); },
        "m_FMODChannel->set3DPanLevel(level)");
}

Result SoundChannelInstance::set3DSpread(float angle)
{
    // The stored angle stays as given while the direct call limits it: 400 is kept, but the kit
    // gets 360.
    m_Buffer.spread = angle;
    return Set(
        Buffer::kSpread, [&](Channel* c) { return c->set3DSpread(std::clamp(angle, 0.0f, 360.0f)); },
        "m_FMODChannel->set3DSpread(angle)");
}

Result SoundChannelInstance::setMute(bool mute)
{
    m_Buffer.mute = mute;
    return Set(
        Buffer::kMute, [&](Channel* c) { return c->setMute(mute); }, "m_FMODChannel->setMute(mute)");
}

Result SoundChannelInstance::setPan(float pan)
{
    m_Buffer.pan = pan;
    return Set(
        Buffer::kPan, [&](Channel* c) { return c->setPan(pan); }, "m_FMODChannel->setPan(pan)");
}

Result SoundChannelInstance::setPriority(int32_t priority)
{
    m_Buffer.priority = priority;
    return Set(
        Buffer::kPriority, [&](Channel* c) { return c->setPriority(priority); },
        "m_FMODChannel->setPriority(priority)");
}

Result SoundChannelInstance::setChannelGroup(ChannelGroup* group)
{
    // Only the pointer is kept, so a group set before a kit channel exists has to live until the
    // buffer is applied.
    m_Buffer.channelGroup = group;
    return Set(
        Buffer::kChannelGroup, [&](Channel* c) { return c->setChannelGroup(group); },
        "m_FMODChannel->setChannelGroup(group)");
}

Result SoundChannelInstance::SetLoop(bool loop)
{
    m_Buffer.loop = loop;
    return Set(
        Buffer::kLoop, [&](Channel* c) { return c->setMode(loop ? kModeLoopNormal : kModeLoopOff); },
        "m_FMODChannel->setMode(mode)");
}

Result SoundChannelInstance::setReverbProperties(const ReverbChannelProperties* properties)
{
    // Null means no change and counts as success; nothing is stored or marked.
    if (properties == nullptr)
        return kOK;
    m_Buffer.reverb = *properties;
    return Set(
        Buffer::kReverb, [&](Channel* c) { return c->setReverbProperties(properties); },
        "m_FMODChannel->setReverbProperties(prop)");
}

Result SoundChannelInstance::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    // The type indexes the delay arrays and shifts the dirty bits, so a value out of range would
    // write past the arrays and mark other parameters.
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    m_Buffer.delayHigh[type] = high;
    m_Buffer.delayLow[type] = low;
    return Set(
        DelayHighBit(type) | DelayLowBit(type), [&](Channel* c) { return c->setDelay(type, high, low); },
        "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

// Answers from the buffer, never from the kit, so it works before a kit channel exists and returns
// the last words set even if the kit refused them. Either output may be null.
Result SoundChannelInstance::getDelay(DelayType type, uint32_t* high, uint32_t* low) const
{
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    if (high != nullptr)
        *high = m_Buffer.delayHigh[type];
    if (low != nullptr)
        *low = m_Buffer.delayLow[type];
    return kOK;
}

// Seeks do not go through Set, because the kit may not be ready for them yet. The bit is marked
// first and stays marked on kErrNotReady, which is what makes Update try again. The caller gets
// kOK in every case, so failures show only through the kit check.
Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    m_Buffer.positionPCM = position;
    m_Buffer.Mark(Buffer::kPositionPCM);
    if (m_FMODChannel == nullptr)
        return kOK;
    const Result result = m_FMODChannel->setPosition(position, kTimeUnitPCM);
    if (result == kOK)
        m_Buffer.Clear(Buffer::kPositionPCM);
    else if (result != kErrNotReady)
    {
        // Anything but "not ready" is not tried again.
        m_Buffer.Clear(Buffer::kPositionPCM);
        CheckKitCall(result, "result");
    }
    return kOK;
}

Result SoundChannelInstance::getReverbProperties(ReverbChannelProperties* properties)
{
    // The stored values go in first, so there is an answer even without a kit channel.
    if (properties == nullptr)
        return kErrInvalidParam;
    *properties = m_Buffer.reverb;
    if (m_FMODChannel == nullptr)
        return kOK;
    const Result result = m_FMODChannel->getReverbProperties(properties);
    CheckKitCall(result, "m_FMODChannel->getReverbProperties(prop)");
    return result;
}

bool SoundChannelInstance::isPlaying() const
{
    // A channel still waiting for its kit channel counts as not playing, and so does one whose
    // query fails.
    bool playing = false;
    return m_FMODChannel != nullptr && m_FMODChannel->isPlaying(&playing) == kOK && playing;
}

bool SoundChannelInstance::isVirtual() const
{
    // The reverse default of isPlaying: without a kit channel, or when the query fails, the
    // channel counts as virtual, since nothing is known to be heard.
    bool isVirtual = true;
    if (m_FMODChannel == nullptr || m_FMODChannel->isVirtual(&isVirtual) != kOK)
        return true;
    return isVirtual;
}

// Volume, pitch and pause have no dirty bits: they can return early here because
// ApplyBufferedParameters calls all three updates on attach. The one-shot scale counts only with
// its flag, so volume 0.5 and scale 0.5 give 0.25.
void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    const float volume = (m_Flags & kFlagOneShot) ? m_Volume * m_OneShotVolumeScale : m_Volume;
    CheckKitCall(m_FMODChannel->setVolume(volume), "m_FMODChannel->setVolume(volume)");
}

void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel == nullptr)
        return;
    // Pitch is a factor on the frequency read at attach: 1.5 on 44100 Hz plays at 66150 Hz.
    CheckKitCall(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency),
                 "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel == nullptr)
        return;
    CheckKitCall(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(m_Paused)");
}

void SoundChannelInstance::Stop()
{
    // A waiting channel has no end callback to rely on, so the owner is released here and the flag
    // records the stop. The object itself stays in the waiting list.
    if (m_WaitingNode.IsInList())
    {
        DetachFromOwner();
        m_Stopped = true;
    }
    // The end callback deletes this object, and if the kit runs it from within stop(), the object
    // is gone on return. Keep this the last use of any member.
    if (m_FMODChannel != nullptr)
        CheckKitCall(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr || !m_Buffer.IsDirty(Buffer::kPositionPCM))
        return;
    const Result result = m_FMODChannel->setPosition(m_Buffer.positionPCM, kTimeUnitPCM);
    // Success and real failures both end the retries; only "not ready" keeps the bit for the next
    // frame.
    if (result != kErrNotReady)
        m_Buffer.Clear(Buffer::kPositionPCM);
}

// The order matters: the callback finds its object through the user data, so that is set first,
// and the base frequency must be read before the buffer is applied because UpdatePitch multiplies
// by it. Null merely forgets the kit channel.
void SoundChannelInstance::SetFMODChannel(Channel* channel)
{
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    CheckKitCall(channel->setUserData(&m_UserData), "m_FMODChannel->setUserData(&m_UserData)");
    CheckKitCall(channel->setCallback(&SoundChannelInstance::FMODChannelCallback),
                 "m_FMODChannel->setCallback(FMODChannelCallback)");
    CheckKitCall(channel->getFrequency(&m_BaseFrequency), "m_FMODChannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // Pause comes after the other settings, so a kit channel that was started paused is not heard
    // before its position, volume and pitch are in place.
    UpdatePauseState();
    if (m_Owner != nullptr)
        m_Owner->SoundChannelEffectStateChanged(*this);
}

Result SoundChannelInstance::FMODChannelCallback(Channel* fmodchannel, int32_t type, void*, void*)
{
    void* userData = nullptr;
    CheckKitCall(fmodchannel->getUserData(&userData), "fmodchannel->getUserData(&userData)");
    auto* channel = SoundUserDataOwner<SoundChannelInstance>(userData, SoundChannelUserDataTag());
    // No owner means the destructor or an earlier end already cleared the user data. Calls off the
    // main thread are ignored too, as the code below changes lists and deletes the object.
    if (channel == nullptr || !CheckAudioMainThread("SoundChannelInstance::FMODChannelCallback"))
        return kOK;
    if (type == kChannelCallbackVirtualVoice)
    {
        if (channel->m_Owner != nullptr)
            channel->m_Owner->SoundChannelEffectStateChanged(*channel);
        return kOK;
    }
    if (type != kChannelCallbackEnd)
        return kOK;
    // The owner hears of the end while the kit channel is still attached; OnChannelEnded follows
    // later, from the destructor.
    if (channel->m_Owner != nullptr)
        channel->m_Owner->SoundChannelEffectStateChanged(*channel);
    CheckKitCall(fmodchannel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    // Cleared before the delete so that the destructor leaves the ended kit channel alone.
    channel->m_FMODChannel = nullptr;
    // A stream's clip lets go of the stream this channel played.
    SoundHandle::Instance* sound = channel->m_Sound.GetInstance();
    if (sound != nullptr && (sound->m_Mode & kModeCreateStream) && sound->m_Clip != nullptr)
        sound->m_Clip->ReleaseHandleIfSame(channel->m_Sound);
    // Ends the object's life: the destructor detaches the owner, leaves the lists, empties the
    // handles and drops the sound. Raw pointers to the instance are invalid from here on.
    DeleteWithLabel(channel, kMemAudio);
    return kOK;
}

// ---- The handle ----------------------------------------------------------------------------

SoundChannel SoundChannel::Create(SoundSystem::Channel* kitChannel)
{
    // Created as paused, so attaching confirms the pause instead of starting playback; the caller
    // unpauses when its own setup is done.
    auto* instance = NewWithLabel<SoundChannelInstance>(kMemAudio, SoundHandle(), true);
    instance->SetFMODChannel(kitChannel);
    // The handle does not own the instance, so dropping it stops nothing; the end callback is what
    // deletes the object.
    return SoundChannel(instance);
}

SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Data(instance != nullptr ? instance->GetSharedData() : nullptr)
{
    // The count is on the shared block, not on the instance, so a handle never keeps a playback
    // alive.
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Counting the new block before releasing the old one keeps self-assignment from freeing the
    // block when this handle holds the last count.
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    Release();
}

void SoundChannel::Release()
{
    if (m_Data != nullptr)
        m_Data->Release();
    // Emptied so that an explicit Release followed by the destructor does not drop the count
    // twice.
    m_Data = nullptr;
}

// Null has three causes: an empty handle, a call off the main thread, or an object already
// deleted. The arrow operator passes that null on, so callers check IsValid first whenever the
// playback may have ended.
SoundChannelInstance* SoundChannel::Get() const
{
    if (m_Data == nullptr || !CheckAudioMainThread("SoundChannel::operator->"))
        return nullptr;
    return m_Data->object;
}

bool SoundChannel::IsValid() const
{
    return Get() != nullptr;
}
