// Channel calls: settings go to the channel under the graph lock and take effect
// at the next block; a channel that has ended accepts them without effect until
// its end callback has run.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace SoundSystem
{
namespace Kit
{
// Atomic because Trace reads it without a lock while SetTraceCallback may be replacing it.
std::atomic<TraceCallback> gTraceCallback{nullptr};

namespace
{
std::atomic<void*> gTraceUserData{nullptr};

// The downcast is unchecked: it holds only while each Channel handed out is the base of a
// ChannelImpl.
ChannelImpl* Impl(Channel* channel)
{
    return static_cast<ChannelImpl*>(channel);
}

// Holds the graph lock for one call on a channel.
class ChannelCall
{
public:
    explicit ChannelCall(Channel* channel) : m_Channel(*Impl(channel)), m_Guard(m_Channel.system->lock) {}
    ChannelImpl& operator*() { return m_Channel; }
    ChannelImpl* operator->() { return &m_Channel; }
    // A slot can be in use and already ended; calls that test this leave such a channel alone, and
    // setters that don't test it simply store their value.
    bool IsLive() const { return m_Channel.inUse && !m_Channel.ended; }

private:
    // Must stay declared before m_Guard: members are initialised in declaration order, and the
    // guard reaches the lock through this reference.
    ChannelImpl& m_Channel;
    // Recursive, so a thread that already holds the graph lock can make a channel call without
    // blocking on itself.
    std::lock_guard<std::recursive_mutex> m_Guard;
};

// Turns a position in the given unit into frames, rounding down; units other than the two cases
// are taken as frames already. The channel must have a sound, which setPosition checks first. 500
// ms at a rate of 44100 gives 22050 frames, and 4003 bytes at 4 bytes a frame gives 1000.
uint64_t FramesOf(const ChannelImpl& channel, uint32_t value, TimeUnit unit)
{
    const SoundImpl& sound = *channel.sound;
    switch (unit)
    {
    case kTimeUnitMS:
        // Widened before multiplying, as 32 bits would overflow after about 97 seconds at 44100.
        return uint64_t(value) * uint64_t(sound.rate) / 1000;
    case kTimeUnitPCMBytes:
        return value / uint32_t(std::max(1, sound.FrameBytes()));
    default:
        return value;
    }
}
} // namespace

void Trace(const char* format, ...)
{
    // Loaded once, so the null test and the call below use the same pointer even if another thread
    // clears it in between.
    const TraceCallback callback = gTraceCallback.load();
    if (callback == nullptr)
        return;
    // Longer messages are cut to 255 characters plus the terminator.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    callback(text, gTraceUserData.load());
}
} // namespace Kit

using namespace Kit;

void SetTraceCallback(TraceCallback callback, void* userData)
{
    // Stored before the callback, so a Trace that picks up the new callback does not pass it the
    // user data from before this call.
    gTraceUserData = userData;
    gTraceCallback = callback;
}

Result Channel::getSystemObject(System** system)
{
    // No lock is taken here; ChannelCall itself follows the same system pointer to find the lock.
    if (system == nullptr)
        return kErrInvalidParam;
    *system = Impl(this)->system;
    return kOK;
}

Result Channel::stop()
{
    ChannelCall channel(this);
    // The trace callback runs while the graph lock is held, here and in the other traced setters,
    // so a slow one holds up everything else that needs that lock.
    if (IsTracing())
        Trace("Channel::stop()");
    // A channel that is not live is not ended again, and the call still reports kOK.
    if (channel.IsLive())
        channel->system->EndChannel(*channel, channel->system->dspClock);
    return kOK;
}

Result Channel::setPaused(bool paused)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setPaused(%d)", int(paused));
    channel->paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused)
{
    // The getters refuse a null output before building the ChannelCall, so a bad call never waits
    // for the lock.
    if (paused == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *paused = channel->paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setVolume(%g)", double(volume));
    // Negative, NaN and infinite volumes all become 0; there is no upper limit, so values above 1
    // are kept.
    channel->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    return kOK;
}

Result Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *volume = channel->volume;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setFrequency(%g)", double(frequency));
    // Unlike setVolume, a non-finite value is refused and the old frequency stays.
    if (!std::isfinite(frequency))
        return kErrInvalidParam;
    // Finite values are clamped rather than refused: -100 becomes 0 and 2000000 becomes 1000000.
    channel->frequency = std::clamp(frequency, 0.0f, 1.0e6f);
    return kOK;
}

Result Channel::getFrequency(float* frequency)
{
    if (frequency == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *frequency = channel->frequency;
    return kOK;
}

Result Channel::setPan(float pan)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setPan(%g)", double(pan));
    // 1.5 becomes 1, while NaN or infinity falls back to the centre, 0.
    channel->pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    return kOK;
}

Result Channel::getPan(float* pan)
{
    if (pan == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *pan = channel->pan;
    return kOK;
}

Result Channel::setMute(bool mute)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setMute(%d)", int(mute));
    // Kept apart from the volume, so unmuting needs nothing restored.
    channel->mute = mute;
    return kOK;
}

Result Channel::getMute(bool* mute)
{
    if (mute == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *mute = channel->mute;
    return kOK;
}

Result Channel::setPriority(int32_t priority)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setPriority(%d)", priority);
    // Both 0 and 256 are accepted. Anything outside is refused, not clamped, and the old priority
    // stays.
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    channel->priority = priority;
    return kOK;
}

Result Channel::getPriority(int32_t* priority)
{
    if (priority == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *priority = channel->priority;
    return kOK;
}

Result Channel::setMode(Mode mode)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setMode(%u)", mode);
    // Only the two loop bits of the argument matter and the channel's other mode bits are kept.
    // Normal looping wins when both are given; with neither, the call returns with nothing
    // changed.
    const Mode loopBits = kModeLoopOff | kModeLoopNormal;
    if (mode & kModeLoopNormal)
        channel->mode = (channel->mode & ~loopBits) | kModeLoopNormal;
    else if (mode & kModeLoopOff)
        channel->mode = (channel->mode & ~loopBits) | kModeLoopOff;
    else
        return kOK;
    // A streamed sound keeps its own looping flag, which has to follow the channel's mode.
    if (channel->sound != nullptr && channel->sound->stream != nullptr)
    {
        StreamState& stream = *channel->sound->stream;
        {
            // Taken while the graph lock is held, so the order is graph lock first, then stream
            // mutex; code taking them the other way round could deadlock with this.
            std::lock_guard<std::mutex> guard(stream.mutex);
            stream.looping = channel->IsLooping();
            // The stream may have reached its end before looping was switched on. It is then
            // marked unfinished again and told to go on from the loop start; one that stopped on
            // an error is left as it is.
            if (stream.looping && stream.endOfData && stream.error == kOK)
            {
                stream.endOfData = false;
                stream.resumeAtLoopStart = true;
            }
        }
        // Comes after the inner scope has released stream.mutex, so a woken thread need not wait
        // for this one to let go of it.
        channel->system->streamThread.Wake();
    }
    return kOK;
}

Result Channel::getMode(Mode* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *mode = channel->mode;
    return kOK;
}

Result Channel::setPosition(uint32_t position, TimeUnit unit)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setPosition(%u, %u)", position, uint32_t(unit));
    // Tested before the sound, so an ended channel reports kOK, while a live channel that plays no
    // sound reports kErrUnsupported.
    if (!channel.IsLive())
        return kOK;
    if (channel->sound == nullptr)
        return kErrUnsupported;
    return SetChannelPosition(*channel, FramesOf(*channel, position, unit));
}

Result Channel::getPosition(uint32_t* position, TimeUnit unit)
{
    if (position == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *position = 0;
    // With no sound the output stays 0, and only a live channel counts that as an error.
    if (channel->sound == nullptr)
        return channel.IsLive() ? kErrUnsupported : kOK;
    const SoundImpl& sound = *channel->sound;
    const uint64_t frames = sound.IsPCM() ? channel->position : channel->currentSource;
    // The reverse of FramesOf, also rounding down, so values need not survive a round trip: 1 ms
    // at 44100 becomes 44 frames, which reads back as 0 ms. Results too large for 32 bits are held
    // at the maximum instead of wrapping.
    uint64_t value = frames;
    if (unit == kTimeUnitMS)
        value = frames * 1000 / uint64_t(std::max(1, sound.rate));
    else if (unit == kTimeUnitPCMBytes)
        value = frames * uint64_t(std::max(1, sound.FrameBytes()));
    *position = uint32_t(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return kOK;
}

Result Channel::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setDelay(%d, %u, %u)", int(type), high, low);
    // Checked before use because type indexes the three delay arrays.
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    channel->delayHigh[type] = high;
    channel->delayLow[type] = low;
    // For most types a value of 0, 0 clears the delay. For kDelayEndMS zero is a value like any
    // other, so the delay counts as set whatever is passed.
    channel->delaySet[type] = type == kDelayEndMS || high != 0 || low != 0;
    return kOK;
}

Result Channel::getDelay(DelayType type, uint32_t* high, uint32_t* low)
{
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    ChannelCall channel(this);
    SetIfGiven(high, channel->delayHigh[type]);
    SetIfGiven(low, channel->delayLow[type]);
    return kOK;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setChannelGroup(%s)", group != nullptr ? static_cast<GroupImpl*>(group)->name.c_str() : "null");
    if (group == nullptr)
        return kErrInvalidParam;
    // A channel that is not live is not attached, yet the call reports kOK; a null group was
    // already refused above.
    if (channel.IsLive())
        channel->system->AttachChannel(*channel, static_cast<GroupImpl*>(group));
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *group = channel->group;
    return kOK;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    // Checked ahead of the trace, which reads fields through the pointer.
    if (properties == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::setReverbProperties(%d, %d)", properties->direct, properties->room);
    channel->reverb = *properties;
    return kOK;
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *properties = channel->reverb;
    return kOK;
}

Result Channel::set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::set3DAttributes(%g %g %g)", position != nullptr ? double(position->x) : 0.0,
              position != nullptr ? double(position->y) : 0.0, position != nullptr ? double(position->z) : 0.0);
    // Either pointer may be null, which leaves that stored vector unchanged; the trace prints
    // zeros for a missing position.
    if (position != nullptr)
        channel->position3D = *position;
    if (velocity != nullptr)
        channel->velocity3D = *velocity;
    return kOK;
}

Result Channel::get3DAttributes(Vector3* position, Vector3* velocity)
{
    ChannelCall channel(this);
    SetIfGiven(position, channel->position3D);
    SetIfGiven(velocity, channel->velocity3D);
    return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::set3DDopplerLevel(%g)", double(level));
    // Levels outside 0 to 5 are moved to the nearer end, so 7 is stored as 5.
    channel->dopplerLevel = std::clamp(level, 0.0f, 5.0f);
    return kOK;
}

Result Channel::get3DDopplerLevel(float* level)
{
    if (level == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *level = channel->dopplerLevel;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::set3DMinMaxDistance(%g, %g)", double(minDistance), double(maxDistance));
    // Written as negated comparisons so that NaN in either argument fails too. Equal distances
    // pass, 5 and 2 do not, and a refused pair changes neither field.
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    channel->minDistance = minDistance;
    channel->maxDistance = maxDistance;
    return kOK;
}

Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    ChannelCall channel(this);
    SetIfGiven(minDistance, channel->minDistance);
    SetIfGiven(maxDistance, channel->maxDistance);
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::set3DPanLevel(%g)", double(level));
    // A non-finite level falls back to 1, the top of the range, where setPan and set3DSpread fall
    // back to 0.
    channel->panLevel = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 1.0f;
    return kOK;
}

Result Channel::get3DPanLevel(float* level)
{
    if (level == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *level = channel->panLevel;
    return kOK;
}

Result Channel::set3DSpread(float angle)
{
    ChannelCall channel(this);
    if (IsTracing())
        Trace("Channel::set3DSpread(%g)", double(angle));
    // Clamped, not wrapped: 400 becomes 360, not 40.
    channel->spread = std::isfinite(angle) ? std::clamp(angle, 0.0f, 360.0f) : 0.0f;
    return kOK;
}

Result Channel::get3DSpread(float* angle)
{
    if (angle == nullptr)
        return kErrInvalidParam;
    ChannelCall channel(this);
    *angle = channel->spread;
    return kOK;
}

Result Channel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return kErrInvalidParam;
    // Pausing plays no part in this: a paused channel that has not ended still reads as playing.
    ChannelCall channel(this);
    *playing = channel.IsLive();
    return kOK;
}

Result Channel::isVirtual(bool* isVirtual)
{
    if (isVirtual == nullptr)
        return kErrInvalidParam;
    // The flag counts only while the channel is live, so an ended one reads as not virtual
    // whatever the flag holds.
    ChannelCall channel(this);
    *isVirtual = channel.IsLive() && channel->isVirtual;
    return kOK;
}

Result Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    // May hand back null together with kOK when the channel has no sound.
    ChannelCall channel(this);
    *sound = channel->sound;
    return kOK;
}

Result Channel::setUserData(void* userData)
{
    // Atomic and outside the graph lock, so user data can be set or read without waiting for
    // whoever holds that lock.
    Impl(this)->userData.store(userData);
    return kOK;
}

Result Channel::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Impl(this)->userData.load();
    return kOK;
}

Result Channel::setCallback(ChannelCallback callback)
{
    ChannelCall channel(this);
    channel->callback = callback;
    return kOK;
}
} // namespace SoundSystem
