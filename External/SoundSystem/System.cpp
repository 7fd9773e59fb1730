// The system object: settings, init and close, update (the no-sound output's
// step, channel callbacks, the device list), sound and channel creation, 3D.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace SoundSystem
{
namespace Kit
{
namespace
{
// Runs one sound system from settings to teardown: settings are stored on the object, init turns
// them into a channel pool, a root unit, a master group, an output and two worker threads, and
// close takes these down again. Sounds and DSPs both play through StartChannel, which fills a slot
// of the pool. A channel that ends goes through EndChannel, waits as a pending callback, and gets
// its slot back when update delivers that callback, so update must be called regularly. The
// recursive system lock guards the channel lists, groups, units, events and 3D values; user
// callbacks made by update run outside it.
constexpr uint32_t kVersion = 0x00010300;
// Least time between two device counts in update, however often update is called.
constexpr double kDevicePollSeconds = 1.0;

// Anything not listed counts as two channels, stereo included, so the result is usable as a
// channel count for whatever mode is stored.
int32_t ChannelsOfSpeakerMode(SpeakerMode mode)
{
    switch (mode)
    {
    case kSpeakerModeMono:
        return 1;
    case kSpeakerModeQuad:
        return 4;
    case kSpeakerModeSurround:
        return 5;
    case kSpeakerMode5Point1:
        return 6;
    case kSpeakerMode7Point1:
        return 8;
    default:
        return 2;
    }
}

// The reverse of ChannelsOfSpeakerMode for the counts it can return. Counts without a layout of
// their own (2, 3 and 7) become stereo, so a request for 3 output channels reads back as 2.
SpeakerMode SpeakerModeOfChannels(int32_t channels)
{
    switch (channels)
    {
    case 1:
        return kSpeakerModeMono;
    case 4:
        return kSpeakerModeQuad;
    case 5:
        return kSpeakerModeSurround;
    case 6:
        return kSpeakerMode5Point1;
    case 8:
        return kSpeakerMode7Point1;
    default:
        return kSpeakerModeStereo;
    }
}
} // namespace

// A plain downcast without a check: it holds because System_Create builds each System as a
// SystemImpl.
SystemImpl* ToImpl(System* system)
{
    return static_cast<SystemImpl*>(system);
}

SystemImpl::SystemImpl() = default;

SystemImpl::~SystemImpl()
{
    close();
}

// Goes by the requested output, not by the one in use. A system that asked for auto-detection and
// fell back to no sound still answers true while device output is enabled, so update keeps looking
// for devices.
bool SystemImpl::UsesDevices() const
{
    return outputType != kOutputNoSound && IsDeviceOutputEnabled();
}

// Called with the lock held, since getOutputEvent reads the same list under it. The log grows
// until close clears it.
void SystemImpl::LogEvent(OutputEvent::Kind kind, uint64_t sample, const SoundImpl* sound)
{
    OutputEvent event{};
    event.kind = kind;
    event.sample = sample;
    event.sound = const_cast<SoundImpl*>(sound);
    if (sound != nullptr)
    {
        // The event starts zeroed and at most one byte less than the field is copied, so a long
        // name is cut but still ends in a zero.
        const size_t copied = std::min(sound->name.size(), sizeof(event.name) - 1);
        std::memcpy(event.name, sound->name.data(), copied);
    }
    events.push_back(event);
}

// Ends a channel once: a second call, or a call on a free slot, does nothing. The slot stays in
// use afterwards, because the end callback still has to be delivered with this channel; update
// frees it through RecycleChannel.
void SystemImpl::EndChannel(ChannelImpl& channel, uint64_t atSample)
{
    if (channel.ended || !channel.inUse)
        return;
    channel.ended = true;
    // A channel that was ended before it started gets no end event, though its end callback is
    // still queued.
    if (channel.started)
        LogEvent(OutputEvent::kEnd, atSample, channel.sound);
    if (channel.sound != nullptr && channel.sound->stream != nullptr)
    {
        StreamState& stream = *channel.sound->stream;
        std::lock_guard<std::mutex> guard(stream.mutex);
        // From here the stream thread's Fill skips this stream and IsSettled counts it as settled,
        // so nothing waits for a stream that nobody plays.
        stream.attached = false;
    }
    if (channel.dspSource != nullptr)
        channel.dspSource->playingChannel = nullptr;
    pendingCallbacks.push_back(PendingCallback{&channel, kChannelCallbackEnd});
    // During a mix the channel is only noted in endedThisBlock and stays in active and attached.
    // Outside a mix it leaves both at once.
    if (mixing)
        endedThisBlock.push_back(&channel);
    else
    {
        auto listed = std::find(active.begin(), active.end(), &channel);
        if (listed != active.end())
            active.erase(listed);
        DetachChannel(channel);
    }
}

// Returns a slot to the pool, with the lock held. It also clears the callback, so it must come
// after the callback has been delivered.
void SystemImpl::RecycleChannel(ChannelImpl& channel)
{
    // The decoder reads from decoderFile, so it is destroyed before the file.
    DestroyDecoder(channel.decoder);
    Delete(channel.decoderFile, kMemoryNormal);
    channel.decoder = nullptr;
    channel.decoderFile = nullptr;
    channel.decoded.Reset(0);
    channel.sound = nullptr;
    channel.dspSource = nullptr;
    channel.callback = nullptr;
    channel.userData = nullptr;
    // StartChannel looks at this flag to find a free slot.
    channel.inUse = false;
    channel.ended = false;
}

// Claims a slot, prepares its source, resets its playback values and attaches it to the master
// group. inUse is set only after the source is ready, so the error returns before that leave the
// slot free.
Result SystemImpl::StartChannel(int32_t channelIndex, SoundImpl* sound, DSPImpl* dsp, bool paused, Channel** result)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Compares with playing channels, while the slot search below looks at inUse. With 2 slots,
    // one playing and one ended but not yet delivered, this test passes (1 < 2) but the search
    // finds nothing and the call fails until update has recycled the ended one.
    if (int32_t(active.size()) >= maxChannels)
        return kErrChannelAlloc;
    ChannelImpl* channel = nullptr;
    if (channelIndex >= 0)
    {
        if (channelIndex >= maxChannels)
            return kErrInvalidParam;
        // An explicit index does not steal: a slot that is in use is refused, even if its channel
        // has already ended.
        channel = &channels[channelIndex];
        if (channel->inUse)
            return kErrChannelAlloc;
    }
    else
    {
        for (int32_t i = 0; i < maxChannels && channel == nullptr; ++i)
        {
            if (!channels[i].inUse)
                channel = &channels[i];
        }
        if (channel == nullptr)
            return kErrChannelAlloc;
    }

    ChannelImpl& c = *channel;
    ResetChannelSource(c);
    c.sound = sound;
    c.dspSource = dsp;
    const int32_t sourceChannels = sound != nullptr ? sound->channels : outputChannels;
    if (sound != nullptr && !sound->IsPCM())
    {
        // Room for 1024 frames of each source channel, so a stereo sound gets 2048 entries. PCM
        // sounds skip this, as they need no decoding.
        if (!c.decoded.Reset(size_t(1024) * size_t(sourceChannels), kMemoryStreamDecode))
            return kErrMemory;
        if (sound->encoded != nullptr)
        {
            // An encoded sample: a decoder of its own over the kept bytes.
            c.decoderFile = New<KitFile>(kMemoryNormal);
            if (c.decoderFile == nullptr)
                return kErrMemory;
            // The encoded bytes are shared by all channels that play the sound, while the file and
            // decoder belong to this channel. That lets the same sample play several times at
            // different positions.
            c.decoderFile->OpenBytes(sound->encoded, sound->encodedBytes);
            const Result opened = OpenFileDecoder(*c.decoderFile, sound->mode, nullptr, sampleRate, &c.decoder);
            if (opened != kOK)
            {
                Delete(c.decoderFile, kMemoryNormal);
                c.decoderFile = nullptr;
                c.decoded.Reset(0);
                return opened;
            }
        }
        else if (sound->stream != nullptr)
        {
            // A stream plays on one channel at a time: a new play takes it over.
            for (ChannelImpl* other : active)
            {
                if (other->sound == sound && !other->ended)
                    EndChannel(*other, dspClock);
            }
            StreamState& stream = *sound->stream;
            // Fill reads these fields under the same mutex, so it sees the seek, the attachment
            // and the loop range together rather than half of them.
            std::lock_guard<std::mutex> streamGuard(stream.mutex);
            // Fresh means that no frame was pulled and the ring's first segment starts at source
            // frame 0, so what it holds can play as it is. After 4800 frames were pulled, read is
            // 4800 and a seek to 0 is requested instead; Pull returns nothing until Fill has
            // served it.
            const bool fresh = stream.read == 0 && stream.segmentCount == 1 && stream.segments[0].sourcePosition == 0;
            if (!fresh)
            {
                stream.seekPending = true;
                stream.seekTarget = 0;
            }
            stream.attached = true;
            // The loop flag comes from the sound's mode at the moment of the play. Fill loops only
            // if loopEnd also lies past loopStart.
            stream.looping = (sound->mode & kModeLoopNormal) != 0;
            stream.loopStart = sound->loopStart;
            stream.loopEnd = sound->loopEnd;
        }
    }
    // Everything from here on overwrites what the slot's last user left, since RecycleChannel
    // clears only the source, the callback and the state flags.
    c.inUse = true;
    c.ended = false;
    c.started = false;
    c.isVirtual = false;
    c.paused = paused;
    c.mute = false;
    // Only the loop bits of the sound's mode reach the channel. A DSP has no sound to take
    // defaults from, so it gets a looping mode, full volume, the mixer's rate, a centred pan and
    // priority 128.
    c.mode = sound != nullptr ? (sound->mode & (kModeLoopOff | kModeLoopNormal)) : kModeLoopNormal;
    c.volume = sound != nullptr ? sound->defaultVolume : 1.0f;
    c.frequency = sound != nullptr ? sound->defaultFrequency : float(sampleRate);
    c.pan = sound != nullptr ? sound->defaultPan : 0.0f;
    c.priority = sound != nullptr ? sound->defaultPriority : 128;
    std::memset(c.delayHigh, 0, sizeof(c.delayHigh));
    std::memset(c.delayLow, 0, sizeof(c.delayLow));
    std::memset(c.delaySet, 0, sizeof(c.delaySet));
    c.position3D = c.velocity3D = Vector3{0, 0, 0};
    c.dopplerLevel = 1.0f;
    c.minDistance = 1.0f;
    c.maxDistance = 10000.0f;
    c.panLevel = 1.0f;
    c.spread = 0.0f;
    c.reverb = ReverbChannelProperties{0, 0, 0, nullptr};
    c.userData = nullptr;
    c.callback = nullptr;
    // Grows by one with each play, so a higher number means a later start.
    c.order = ++playOrder;
    if (dsp != nullptr)
    {
        // Unit and channel point at each other; EndChannel clears the unit's side. createDSP left
        // the unit inactive, and playing it switches it on.
        dsp->playingChannel = &c;
        dsp->active = true;
    }
    AttachChannel(c, master);
    // init reserved maxChannels entries and the size was checked at the top, so this does not
    // reallocate.
    active.push_back(&c);
    // The stream thread sleeps until it is asked to work, and Fill ignored the stream while it was
    // detached. Without this call the ring would not be filled for the new play until something
    // else woke the thread. The stream's mutex has been released by now.
    if (sound != nullptr && sound->stream != nullptr)
        streamThread.Wake();
    *result = &c;
    return kOK;
}

// Takes down all that init and the create calls made. init also calls it after a failed start,
// when root or master may still be null, and close calls it once the output and the loader have
// stopped.
void SystemImpl::ReleaseEverything()
{
    // Sounds first (their channels end), then groups and units.
    while (!sounds.empty())
        sounds.back()->release();
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (int32_t i = 0; i < maxChannels; ++i)
    {
        // Slots can still be in use here: DSP channels, and channels that ended but whose callback
        // was not delivered. Those callbacks are dropped with the list below.
        if (channels[i].inUse)
        {
            DetachChannel(channels[i]);
            RecycleChannel(channels[i]);
        }
    }
    active.clear();
    pendingCallbacks.clear();
    while (!groups.empty())
    {
        // master is cleared before its group is destroyed, so it does not point at a dead object
        // while the rest goes.
        GroupImpl* group = groups.back();
        if (group == master)
            master = nullptr;
        DestroyGroup(group);
    }
    while (!units.empty())
    {
        DSPImpl* unit = units.back();
        // The user's release callback needs the unit's state, so it runs before the unit is
        // destroyed. It runs with the lock held. Root and group units have no such callback to
        // call.
        if (unit->kind == DSPImpl::Kind::Custom && unit->description.release != nullptr)
            unit->description.release(&unit->state);
        DestroyUnit(unit);
    }
    root = nullptr;
    // The channels were built one by one with placement new in a raw block, so their destructors
    // are called by hand before the block is freed.
    for (int32_t i = 0; i < maxChannels; ++i)
        channels[i].~ChannelImpl();
    Free(channels, kMemoryNormal);
    channels = nullptr;
    // With a count of zero the loops over the channels do nothing.
    maxChannels = 0;
}
} // namespace Kit

using namespace Kit;

// ---- Creation ----------------------------------------------------------------------------------

namespace
{
// Process-wide values that System_Create hands to each new system. The mutex guards all of them
// together, so a clock is not paired with another call's user data.
struct NoSoundDefaults
{
    std::mutex mutex;
    double (*clock)(void*) = nullptr;
    void* clockUserData = nullptr;
    std::string recordingPath;
};

// A function-local static is built on first use and the language makes that thread-safe, so the
// call order between source files does not matter.
NoSoundDefaults& GetNoSoundDefaults()
{
    static NoSoundDefaults defaults;
    return defaults;
}
} // namespace

// Affects systems created after this call; existing ones keep their clock and path. A null path is
// stored as an empty string.
void ConfigureNoSoundOutput(double (*clock)(void* userData), void* userData, const char* recordingPath)
{
    NoSoundDefaults& defaults = GetNoSoundDefaults();
    std::lock_guard<std::mutex> guard(defaults.mutex);
    defaults.clock = clock;
    defaults.clockUserData = userData;
    defaults.recordingPath = recordingPath != nullptr ? recordingPath : "";
}

// On failure the caller's pointer is left as it was. The new system still needs init before it can
// create or play anything.
Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    SystemImpl* made = New<SystemImpl>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    NoSoundDefaults& defaults = GetNoSoundDefaults();
    std::lock_guard<std::mutex> guard(defaults.mutex);
    made->outputClock = defaults.clock;
    made->outputClockUserData = defaults.clockUserData;
    made->recordingPath = defaults.recordingPath.c_str();
    *system = made;
    return kOK;
}

// Destroys the object it is called on, so the pointer must not be used afterwards. The destructor
// calls close again, which returns at once because the system is no longer initialized.
Result System::release()
{
    SystemImpl* system = ToImpl(this);
    system->close();
    Delete(system, kMemoryNormal);
    return kOK;
}

// ---- Settings ----------------------------------------------------------------------------------

Result System::setOutput(OutputType output)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    if (output < kOutputAutoDetect || output > kOutputNoSound)
        return kErrInvalidParam;
    system->outputType = output;
    return kOK;
}

// Before init this gives the requested type, afterwards the one in use. Auto-detection without a
// device therefore reads back as kOutputNoSound once init has run.
Result System::getOutput(OutputType* output)
{
    if (output == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    *output = system->initialized ? system->activeOutput : system->outputType;
    return kOK;
}

Result System::getNumDrivers(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = ToImpl(this)->UsesDevices() ? CountDevices() : 0;
    return kOK;
}

Result System::getDriverInfo(int32_t id, char* name, int32_t nameLength, Guid* guid)
{
    if (!ToImpl(this)->UsesDevices())
        return kErrInvalidParam;
    int32_t channels = 0;
    return DeviceInfo(id, name, nameLength, guid, &channels) ? kOK : kErrInvalidParam;
}

// When there are no devices to use, id 0 is still accepted and described as stereo, so a caller
// gets an answer for the default driver. The frequency range matches what setSoftwareFormat
// accepts.
Result System::getDriverCaps(int32_t id, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                             SpeakerMode* controlPanelSpeakerMode)
{
    SystemImpl* system = ToImpl(this);
    int32_t channels = 2;
    if (system->UsesDevices() && CountDevices() > 0)
    {
        if (!DeviceInfo(id, nullptr, 0, nullptr, &channels))
            return kErrInvalidParam;
    }
    else if (id != 0)
        return kErrInvalidParam;
    SetIfGiven(caps, 0);
    SetIfGiven(minFrequency, 8000);
    SetIfGiven(maxFrequency, 192000);
    SetIfGiven(controlPanelSpeakerMode, SpeakerModeOfChannels(channels));
    return kOK;
}

Result System::setDriver(int32_t driver)
{
    SystemImpl* system = ToImpl(this);
    const int32_t count = system->UsesDevices() ? CountDevices() : 0;
    // Driver 0 is valid even with no devices, as the default. With 2 devices, 0 and 1 pass and 2
    // is refused.
    if (driver < 0 || (driver >= count && driver != 0))
        return kErrInvalidParam;
    // Without a running device output the choice is just stored; init reads it when it opens a
    // device.
    if (!system->initialized || system->activeOutput != kOutputDevice)
    {
        system->driver = driver;
        return kOK;
    }
    // A running device output moves to the other device.
    system->output->Stop();
    DestroyOutput(system->output);
    system->output = nullptr;
    Result result = kOK;
    system->output = CreateDeviceOutput(*system, driver, &result);
    // If the new device does not open, the previous one is tried, since system->driver still holds
    // its index, and then the no-sound output. The call reports kErrOutputInit even when a
    // fallback works, because the requested driver is not the one in use.
    if (system->output == nullptr)
    {
        Result fallback = kOK;
        system->output = CreateDeviceOutput(*system, system->driver, &fallback);
        if (system->output == nullptr)
        {
            system->output = CreateNoSoundOutput(*system, &fallback);
            system->activeOutput = kOutputNoSound;
        }
        return kErrOutputInit;
    }
    system->driver = driver;
    return kOK;
}

Result System::getDriver(int32_t* driver)
{
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = ToImpl(this)->driver;
    return kOK;
}

// A limit apart from the pool size given to init: 0 is accepted here, while init wants at least
// one channel.
Result System::setSoftwareChannels(int32_t count)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    if (count < 0 || count > 4095)
        return kErrInvalidParam;
    system->softwareChannels = count;
    return kOK;
}

Result System::getAudioSessionData(AudioSessionData* data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    *data = ToImpl(this)->sessionData;
    return kOK;
}

Result System::getSoftwareChannels(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = ToImpl(this)->softwareChannels;
    return kOK;
}

Result System::setSoftwareFormat(int32_t sampleRate, SoundFormat format, int32_t outputChannels,
                                 int32_t maxInputChannels, Resampler resampler)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    // The mixer works in float at 8 to 192 kHz with up to 8 input channels.
    if (sampleRate < 8000 || sampleRate > 192000 || maxInputChannels < 1 || maxInputChannels > kMaxChannels ||
        outputChannels < 0 || outputChannels > kMaxChannels || format != kSoundFormatPCMFloat)
        return kErrInvalidParam;
    // Nothing is stored until all arguments have passed, so a refused call changes no setting.
    system->sampleRate = sampleRate;
    system->maxInputChannels = maxInputChannels;
    system->resampler = resampler;
    // 0 output channels means keep the current speaker mode. Other counts go through the table
    // above, so 6 selects 5.1 and 7 selects stereo.
    if (outputChannels != 0)
        system->speakerMode = SpeakerModeOfChannels(outputChannels);
    return kOK;
}

Result System::getSoftwareFormat(int32_t* sampleRate, SoundFormat* format, int32_t* outputChannels,
                                 int32_t* maxInputChannels, Resampler* resampler, int32_t* bits)
{
    SystemImpl* system = ToImpl(this);
    SetIfGiven(sampleRate, system->sampleRate);
    SetIfGiven(format, kSoundFormatPCMFloat);
    // Derived from the speaker mode, so it is right before init has set outputChannels.
    SetIfGiven(outputChannels, ChannelsOfSpeakerMode(system->speakerMode));
    SetIfGiven(maxInputChannels, system->maxInputChannels);
    SetIfGiven(resampler, system->resampler);
    SetIfGiven(bits, 32);
    return kOK;
}

// The length only has to lie within the range; it need not be a power of two.
Result System::setDSPBufferSize(uint32_t length, int32_t count)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    if (length < 64 || length > 8192 || count < 2 || count > 16)
        return kErrInvalidParam;
    system->blockLength = length;
    system->blockCount = count;
    return kOK;
}

Result System::getDSPBufferSize(uint32_t* length, int32_t* count)
{
    SystemImpl* system = ToImpl(this);
    SetIfGiven(length, system->blockLength);
    SetIfGiven(count, system->blockCount);
    return kOK;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, int32_t)
{
    SystemImpl* system = ToImpl(this);
    // Files that are opened by a hook must also be read by one. The other two hooks may be null,
    // and the last parameter is ignored.
    if (open != nullptr && read == nullptr)
        return kErrInvalidParam;
    system->fileHooks = FileHooks{open, close, read, seek};
    return kOK;
}

Result System::setSpeakerMode(SpeakerMode mode)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    // The matrix-encoded mode (7) is not produced.
    if (mode < kSpeakerModeRaw || mode >= kSpeakerModeMatrix)
        return kErrOutputFormat;
    // Raw has no layout of its own here, so it is stored, and read back, as stereo.
    system->speakerMode = mode == kSpeakerModeRaw ? kSpeakerModeStereo : mode;
    return kOK;
}

Result System::getSpeakerMode(SpeakerMode* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = ToImpl(this)->speakerMode;
    return kOK;
}

// update calls this when the number of devices changes.
Result System::setCallback(SystemCallback callback)
{
    ToImpl(this)->systemCallback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    system->rolloffCallback = callback;
    return kOK;
}

// Unlike the mixer's format, this can be changed after init. Only a size of zero is refused; the
// unit is stored unchecked.
Result System::setStreamBufferSize(uint32_t size, TimeUnit unit)
{
    if (size == 0)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    system->streamBufferSize = size;
    system->streamBufferUnit = unit;
    return kOK;
}

Result System::getStreamBufferSize(uint32_t* size, TimeUnit* unit)
{
    SystemImpl* system = ToImpl(this);
    SetIfGiven(size, system->streamBufferSize);
    SetIfGiven(unit, system->streamBufferUnit);
    return kOK;
}

// ---- Init, close, update -----------------------------------------------------------------------

Result System::init(int32_t maxChannels, uint32_t, void* extraDriverData)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    if (maxChannels < 1 || maxChannels > 4095)
        return kErrInvalidParam;
    // The caller's data is copied, so it need not outlive the call. The cast is unchecked: a
    // pointer given here must point at an AudioSessionData.
    system->sessionData =
        extraDriverData != nullptr ? *static_cast<const AudioSessionData*>(extraDriverData) : AudioSessionData{};
    const bool devices = system->UsesDevices() && CountDevices() > 0;
    // Only an explicit request for a device fails without one. Auto-detection goes on with the
    // no-sound output.
    if (system->outputType == kOutputDevice && !devices)
        return kErrOutputInit;
    system->activeOutput = devices ? kOutputDevice : kOutputNoSound;
    system->outputChannels = ChannelsOfSpeakerMode(system->speakerMode);
    system->dspClock = 0;

    Result result = kOK;
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        system->channels =
            static_cast<ChannelImpl*>(Allocate(sizeof(ChannelImpl) * size_t(maxChannels), kMemoryNormal));
        if (system->channels == nullptr)
            return kErrMemory;
        for (int32_t i = 0; i < maxChannels; ++i)
        {
            // Built in place in the raw block; system and index stay fixed for as long as the pool
            // lives, whatever the slot plays.
            new (&system->channels[i]) ChannelImpl();
            system->channels[i].system = system;
            system->channels[i].index = i;
        }
        system->maxChannels = maxChannels;
        system->active.reserve(size_t(maxChannels));
        system->voiceOrder.reserve(size_t(maxChannels));
        system->endedThisBlock.reserve(size_t(maxChannels));
        // Both callback lists get the same room because update swaps them. With 32 channels each
        // holds 128 entries before it has to grow.
        system->pendingCallbacks.reserve(size_t(maxChannels) * 4);
        system->delivering.reserve(size_t(maxChannels) * 4);
        system->events.reserve(256);
        system->groups.reserve(16);
        system->units.reserve(32);

        // The root unit comes first, then the master group, then the link between them. Each step
        // is skipped if an earlier one failed, and the one result check below covers all of them.
        result = system->CreateUnit(DSPImpl::Kind::Root, nullptr, &system->root);
        if (result == kOK)
            result = system->CreateGroup("master", &system->master);
        if (result == kOK)
            result = system->Connect(system->root, system->master->top, nullptr);
    }
    // The output is made outside the lock: a device's thread takes the lock to mix,
    // and opening or starting the device waits for that thread.
    if (result == kOK)
        system->output =
            devices ? CreateDeviceOutput(*system, system->driver, &result) : CreateNoSoundOutput(*system, &result);
    if (result != kOK)
    {
        // initialized is still false here, so close would return without doing anything and the
        // cleanup has to happen now.
        system->ReleaseEverything();
        return result;
    }
    // The threads start once the output exists, and initialized is set after them, so the create
    // and play calls are refused until both can take work.
    system->streamThread.Start();
    system->loader.Start();
    system->initialized = true;
    // The starting point for update, which reports only changes from this count. -1 marks a system
    // that does not use devices.
    system->knownDeviceCount = system->UsesDevices() ? CountDevices() : -1;
    system->lastDevicePoll = SteadySeconds();
    return kOK;
}

// Does nothing on a system that is not initialized, so it can be called repeatedly. Afterwards the
// settings can be changed and init called again.
Result System::close()
{
    SystemImpl* system = ToImpl(this);
    if (!system->initialized)
        return kOK;
    // The output stops first: nothing mixes while the objects go.
    if (system->output != nullptr)
    {
        system->output->Stop();
        DestroyOutput(system->output);
        system->output = nullptr;
    }
    // Sounds waiting for a background open are already in the sounds list, so the loader stops
    // before ReleaseEverything frees them.
    system->loader.Stop();
    system->ReleaseEverything();
    system->streamThread.Stop();
    system->events.clear();
    system->initialized = false;
    return kOK;
}

// The regular step of the system. Besides driving the output, it is what frees the slots of ended
// channels: without it, new plays run out of slots.
Result System::update()
{
    SystemImpl* system = ToImpl(this);
    if (!system->initialized)
        return kErrUninitialized;
    system->output->Update();

    // Channel callbacks, on this thread, outside the lock.
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        // The lock is held just for the swap, so the mixer is not kept waiting by user code.
        // Callbacks queued from now on land in the other list and are delivered by the next
        // update.
        system->delivering.swap(system->pendingCallbacks);
    }
    for (const SystemImpl::PendingCallback& pending : system->delivering)
    {
        ChannelImpl& channel = *pending.channel;
        // The slot is still in use during its end callback, so a sound started from inside the
        // callback takes another slot and cannot overwrite this one.
        if (channel.callback != nullptr)
            channel.callback(&channel, pending.type, nullptr, nullptr);
        if (pending.type == kChannelCallbackEnd)
        {
            std::lock_guard<std::recursive_mutex> guard(system->lock);
            system->RecycleChannel(channel);
        }
    }
    // Must be empty before the next swap, or the delivered entries would come back as pending
    // ones.
    system->delivering.clear();

    // The device list, now and then.
    if (system->UsesDevices())
    {
        const double now = SteadySeconds();
        if (now - system->lastDevicePoll >= kDevicePollSeconds)
        {
            system->lastDevicePoll = now;
            const int32_t devices = CountDevices();
            if (devices != system->knownDeviceCount)
            {
                // Stored before the callback runs, so an update called from inside it does not
                // report the same change again. Going from 2 devices to 3 gives one call.
                system->knownDeviceCount = devices;
                if (system->systemCallback != nullptr)
                    system->systemCallback(system, kSystemCallbackDeviceListChanged, nullptr, nullptr);
            }
        }
    }
    return kOK;
}

// ---- 3D ----------------------------------------------------------------------------------------

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // Written as negated comparisons so that NaN is refused too, as each comparison with NaN is
    // false. The distance factor must be above zero, while the two scales may be zero.
    if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f))
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    system->dopplerScale = dopplerScale;
    system->distanceFactor = distanceFactor;
    system->rolloffScale = rolloffScale;
    return kOK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    SetIfGiven(dopplerScale, system->dopplerScale);
    SetIfGiven(distanceFactor, system->distanceFactor);
    SetIfGiven(rolloffScale, system->rolloffScale);
    return kOK;
}

// There is one listener, number 0. A null vector leaves that attribute as it was, so a caller can
// update the position alone.
Result System::set3DListenerAttributes(int32_t listener, const Vector3* position, const Vector3* velocity,
                                       const Vector3* forward, const Vector3* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    if (position != nullptr)
        system->listener.position = *position;
    if (velocity != nullptr)
        system->listener.velocity = *velocity;
    if (forward != nullptr)
        system->listener.forward = *forward;
    if (up != nullptr)
        system->listener.up = *up;
    return kOK;
}

Result System::get3DListenerAttributes(int32_t listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                       Vector3* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    SetIfGiven(position, system->listener.position);
    SetIfGiven(velocity, system->listener.velocity);
    SetIfGiven(forward, system->listener.forward);
    SetIfGiven(up, system->listener.up);
    return kOK;
}

// ---- Queries -----------------------------------------------------------------------------------

Result System::getVersion(uint32_t* version)
{
    if (version == nullptr)
        return kErrInvalidParam;
    *version = kVersion;
    return kOK;
}

Result System::getDSPClock(uint32_t* high, uint32_t* low)
{
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    // The 64-bit clock is split into two halves, read under one lock so that they belong together:
    // 4294967301 gives high 1 and low 5.
    SetIfGiven(high, uint32_t(system->dspClock >> 32));
    SetIfGiven(low, uint32_t(system->dspClock));
    return kOK;
}

// Counts the active list, so a channel that has left it but waits for its end callback is no
// longer included, though its slot is still taken.
Result System::getChannelsPlaying(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    *count = int32_t(system->active.size());
    return kOK;
}

// ---- Objects -----------------------------------------------------------------------------------

Result System::createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    SystemImpl* system = ToImpl(this);
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    if (!system->initialized)
        return kErrUninitialized;
    // A different size means that the caller was built against another layout of the structure,
    // whose fields could not be read correctly.
    if (exinfo != nullptr && exinfo->cbSize != int32_t(sizeof(CreateSoundExInfo)))
        return kErrInvalidParam;
    // A sound without a name or data makes sense only when the user supplies the samples.
    if (nameOrData == nullptr && !(mode & kModeOpenUser))
        return kErrInvalidParam;

    SoundImpl* made = New<SoundImpl>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->system = system;
    made->mode = mode;
    // A mode with neither loop bit plays once, so later code finds at least one of the two set.
    if (!(mode & (kModeLoopNormal | kModeLoopOff)))
        made->mode |= kModeLoopOff;
    if (exinfo != nullptr)
    {
        made->exinfo = *exinfo;
        made->hasExinfo = true;
        made->userData = exinfo->userData;
    }
    // A name is text unless it is the data itself or only the sound's own file hooks read it.
    const bool opaque = (mode & kModeOpenMemory) || (exinfo != nullptr && exinfo->userOpen != nullptr);
    if (nameOrData != nullptr && !opaque)
    {
        made->name = nameOrData;
        made->nameIsText = true;
        // Points into the sound's own copy of the name, which is still there when a background
        // open runs after the caller's string has gone.
        made->openName = made->name.c_str();
    }
    else
        made->openName = nameOrData;

    // Memory is copied now, so a background open does not need the caller's bytes.
    if ((mode & kModeNonBlocking) && !(mode & kModeOpenMemory))
    {
        {
            std::lock_guard<std::recursive_mutex> guard(system->lock);
            // Listed before it is queued, so ReleaseEverything finds the sound even if its open
            // has not begun. The caller gets it at once, and playSound answers kErrNotReady until
            // it is open.
            system->sounds.push_back(made);
        }
        system->loader.Enqueue(made);
        *sound = made;
        return kOK;
    }
    const Result result = LoadSound(*made);
    made->openResult = result;
    if (result != kOK)
    {
        // The sound was not listed yet, so no other code has to be told that it goes.
        UnloadSound(*made);
        Delete(made, kMemoryNormal);
        return result;
    }
    if (made->stream != nullptr)
        system->streamThread.Add(made->stream);
    // Publishes the finished sound: playSound loads the state with acquire, so a thread that sees
    // ready also sees all that was loaded before this store. The stream is therefore handed to its
    // thread first.
    made->openState.store(kOpenStateReady, std::memory_order_release);
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        system->sounds.push_back(made);
    }
    // Also called for an open that did not run in the background. It comes before the caller's
    // pointer is set, so the callback has to use the sound it is given.
    if (exinfo != nullptr && exinfo->nonBlockCallback != nullptr)
        exinfo->nonBlockCallback(made, kOK);
    *sound = made;
    return kOK;
}

Result System::createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    return createSound(nameOrData, mode | kModeCreateStream, exinfo, sound);
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    SystemImpl* system = ToImpl(this);
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    if (!system->initialized)
        return kErrUninitialized;
    DSPImpl* unit = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        const Result result = system->CreateUnit(DSPImpl::Kind::Custom, description, &unit);
        if (result != kOK)
            return result;
        // The unit stays inactive until something switches it on, as playDSP does.
        unit->active = false;
    }
    if (description->create != nullptr)
    {
        // The user's callback runs outside the lock. If it fails, the unit is destroyed without
        // calling the description's release.
        const Result created = description->create(&unit->state);
        if (created != kOK)
        {
            std::lock_guard<std::recursive_mutex> guard(system->lock);
            system->DestroyUnit(unit);
            return created;
        }
    }
    *dsp = unit;
    return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    SystemImpl* system = ToImpl(this);
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    if (!system->initialized)
        return kErrUninitialized;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    GroupImpl* made = nullptr;
    const Result result = system->CreateGroup(name, &made);
    *group = made;
    return result;
}

// The group exists from init to close; outside that time the result is null with
// kErrUninitialized.
Result System::getMasterChannelGroup(ChannelGroup** group)
{
    SystemImpl* system = ToImpl(this);
    if (group == nullptr)
        return kErrInvalidParam;
    *group = system->master;
    return system->master != nullptr ? kOK : kErrUninitialized;
}

Result System::playSound(int32_t channelIndex, Sound* sound, bool paused, Channel** channel)
{
    SystemImpl* system = ToImpl(this);
    if (sound == nullptr || channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    if (!system->initialized)
        return kErrUninitialized;
    auto* impl = static_cast<SoundImpl*>(sound);
    const int32_t state = impl->openState.load(std::memory_order_acquire);
    // The reason stored by the failed open is passed on. If none was stored, kErrFileBad stands
    // in, so a failed sound does not report success.
    if (state == kOpenStateError)
        return impl->openResult != kOK ? impl->openResult : kErrFileBad;
    if (state != kOpenStateReady)
        return kErrNotReady;
    return system->StartChannel(channelIndex, impl, nullptr, paused, channel);
}

Result System::playDSP(int32_t channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    SystemImpl* system = ToImpl(this);
    if (dsp == nullptr || channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    if (!system->initialized)
        return kErrUninitialized;
    auto* unit = static_cast<DSPImpl*>(dsp);
    // Root and group units belong to the mixer's own graph, so just those made by createDSP can be
    // played.
    if (unit->kind != DSPImpl::Kind::Custom)
        return kErrInvalidParam;
    return system->StartChannel(channelIndex, nullptr, unit, paused, channel);
}

Result System::setUserData(void* userData)
{
    ToImpl(this)->userData.store(userData);
    return kOK;
}

Result System::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = ToImpl(this)->userData.load();
    return kOK;
}

// ---- The no-sound output's clock, recording and log --------------------------------------------

Result System::setOutputClock(double (*clock)(void* userData), void* userData)
{
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    system->outputClock = clock;
    system->outputClockUserData = userData;
    return kOK;
}

Result System::setRecordingPath(const char* path)
{
    SystemImpl* system = ToImpl(this);
    if (system->initialized)
        return kErrInitialized;
    system->recordingPath = path != nullptr ? path : "";
    return kOK;
}

Result System::getOutputEventCount(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    *count = int32_t(system->events.size());
    return kOK;
}

// Valid indices run from 0 to the event count minus one. The event is copied out under the lock,
// so a growing log does not disturb the caller's copy.
Result System::getOutputEvent(int32_t index, OutputEvent* event)
{
    SystemImpl* system = ToImpl(this);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    if (event == nullptr || index < 0 || size_t(index) >= system->events.size())
        return kErrInvalidParam;
    *event = system->events[size_t(index)];
    return kOK;
}

Result System::finishRecording(uint64_t frames)
{
    SystemImpl* system = ToImpl(this);
    if (!system->initialized || system->output == nullptr)
        return kErrUninitialized;
    return system->output->FinishRecording(frames);
}

// Each value is 0.0 while there is no output or no running stream thread to measure.
Result System::getProcessorTimes(double* mixer, double* stream)
{
    SystemImpl* system = ToImpl(this);
    SetIfGiven(mixer, system->output != nullptr ? system->output->ProcessorTime() : 0.0);
    SetIfGiven(stream, system->streamThread.ProcessorTime());
    return kOK;
}
} // namespace SoundSystem
