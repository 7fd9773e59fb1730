// Sounds: opening (blocking or on the loader thread), the three ways a sound is
// kept (PCM sample, encoded sample, stream), and the Sound calls.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <cstring>

namespace SoundSystem
{
namespace Kit
{
namespace
{
// The cast is unchecked: a Sound pointer must point at a SoundImpl, because the calls below go
// straight to its fields.
SoundImpl* Impl(Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}

// Frames a stream decodes at a time when the extended info does not say (400 ms).
uint32_t DecodeChunkFrames(const SoundImpl& sound)
{
    // A zero in the extended info means "not given". Other values are held to at least 256 frames,
    // so a request for 100 gives 256.
    if (sound.hasExinfo && sound.exinfo.decodeBufferSize != 0)
        return std::clamp<uint32_t>(sound.exinfo.decodeBufferSize, 256, kMaxDecodeChunkFrames);
    // Two fifths of a second: 44100 Hz gives 17640 frames before the clamp, and rates under 640 Hz
    // are raised to 256.
    return uint32_t(std::clamp(sound.rate * 2 / 5, 256, int32_t(kMaxDecodeChunkFrames)));
}

// keptFormat is passed separately because the stored form can differ from what the decoder
// produces: a compressed source may be kept as kSoundFormatEncoded. The default frequency is reset
// to the source's rate, so custom defaults have to be set after loading.
void TakeFormat(SoundImpl& sound, const StreamFormat& format, SoundFormat keptFormat)
{
    sound.type = format.type;
    sound.format = keptFormat;
    sound.channels = format.channels;
    sound.rate = format.rate;
    sound.frames = format.frames;
    sound.framesKnown = format.framesKnown;
    sound.missingBytes = format.missingBytes;
    sound.defaultFrequency = float(format.rate);
}

// A PCM sample: every frame decoded into the native format.
Result LoadSample(SoundImpl& sound, Decoder& decoder)
{
    const StreamFormat& format = decoder.Format();
    const SoundFormat kept = format.nativeFormat;
    const size_t frameBytes = size_t(BytesPerSample(kept)) * size_t(format.channels);
    // A known length is allocated exactly, with at least one frame so that doubling can still grow
    // it. An unknown length starts with room for one second.
    uint64_t capacity = format.framesKnown ? std::max<uint64_t>(format.frames, 1) : uint64_t(format.rate);
    // Keeps the buffer below 2 GiB, which also fits the 32-bit sizes of the memory hooks. With
    // 4-byte frames that allows 536870911 frames.
    if (capacity * frameBytes > 0x7FFFFFFFu)
        return kErrMemory;
    auto* bytes = static_cast<uint8_t*>(Allocate(size_t(capacity) * frameBytes, kMemorySampleData));
    if (bytes == nullptr)
        return kErrMemory;
    uint64_t filled = 0;
    Result result = kOK;
    for (;;)
    {
        if (filled == capacity)
        {
            // A full buffer ends the decode when the length is known, except for MPEG, whose count
            // is treated as an estimate. If 1000 frames are announced and 1152 exist, the buffer
            // doubles to 2000, and the next read delivers 152 and ends the loop by coming up
            // short.
            if (format.framesKnown && format.type != kSoundTypeMPEG)
                break;
            const uint64_t grown = capacity * 2;
            if (grown * frameBytes > 0x7FFFFFFFu)
            {
                result = kErrMemory;
                break;
            }
            auto* larger = static_cast<uint8_t*>(Reallocate(bytes, size_t(grown) * frameBytes, kMemorySampleData));
            // bytes keeps the old pointer until the growth has succeeded, so the exit below still
            // has a block to free.
            if (larger == nullptr)
            {
                result = kErrMemory;
                break;
            }
            bytes = larger;
            capacity = grown;
        }
        // Never asks for more than the room left, so a read cannot run past the buffer; large
        // sounds are decoded in steps of 16384 frames.
        const uint32_t want = uint32_t(std::min<uint64_t>(capacity - filled, 16384));
        Result readResult = kOK;
        const uint32_t got = decoder.ReadNative(bytes + size_t(filled) * frameBytes, want, &readResult);
        filled += got;
        if (readResult != kOK)
        {
            result = readResult;
            break;
        }
        // A short read without an error is the end of the data.
        if (got < want)
            break;
    }
    // A decode error discards even the frames already read, and a source that yields no frame at
    // all counts as a bad file.
    if (result != kOK || filled == 0)
    {
        Free(bytes, kMemorySampleData);
        return result != kOK ? result : kErrFileBad;
    }
    TakeFormat(sound, format, kept);
    // The count actually decoded replaces the announced one, so lengths and loop points match the
    // bytes held. This has to follow TakeFormat, which writes the announced count into the same
    // fields.
    sound.frames = filled;
    sound.framesKnown = true;
    sound.pcm = bytes;
    sound.pcmBytes = size_t(filled) * frameBytes;
    return kOK;
}

// A user sample: its callback fills the frames now, a block at a time.
Result LoadUserSample(SoundImpl& sound, Decoder& decoder)
{
    const StreamFormat& format = decoder.Format();
    const size_t frameBytes = size_t(BytesPerSample(format.nativeFormat)) * size_t(format.channels);
    // The length must be known in advance, since the callback is asked for exactly this many
    // frames and the buffer does not grow.
    if (format.frames == 0 || format.frames * frameBytes > 0x7FFFFFFFu)
        return kErrInvalidParam;
    auto* bytes = static_cast<uint8_t*>(Allocate(size_t(format.frames) * frameBytes, kMemorySampleData));
    if (bytes == nullptr)
        return kErrMemory;
    // The sound is usable from the callback (it may ask for its user data).
    TakeFormat(sound, format, format.nativeFormat);
    // Must come after TakeFormat, because the default block size is worked out from sound.rate.
    const uint32_t block = DecodeChunkFrames(sound);
    for (uint64_t filled = 0; filled < format.frames;)
    {
        Result ignored = kOK;
        // The last block is cut to what remains: 10000 frames in blocks of 4096 are asked for as
        // 4096, 4096 and 1808.
        const uint32_t want = uint32_t(std::min<uint64_t>(block, format.frames - filled));
        decoder.ReadNative(bytes + size_t(filled) * frameBytes, want, &ignored);
        filled += want;
    }
    // The buffer is attached after the last callback, so while the callback runs the sound has its
    // format but not yet this data.
    sound.pcm = bytes;
    sound.pcmBytes = size_t(format.frames) * frameBytes;
    return kOK;
}

// A stream: the decoder stays, and the stream thread fills the ring ahead of the
// mixer. The state may come with its file already open.
Result LoadStream(SoundImpl& sound, Decoder* decoder, StreamState* stream)
{
    if (stream == nullptr)
        stream = New<StreamState>(kMemoryStreamDecode);
    if (stream == nullptr)
        return kErrMemory;
    const StreamFormat& format = decoder->Format();
    TakeFormat(sound, format, format.compressed ? kSoundFormatEncoded : format.nativeFormat);
    // Once this function succeeds the decoder belongs to the stream and lives until UnloadSound
    // destroys it. When it fails, destroying the decoder is left to the caller.
    stream->decoder = decoder;
    stream->channels = format.channels;
    stream->chunk = DecodeChunkFrames(sound);
    // The ring has room for four decode chunks. It is sized in samples, not frames: a chunk of
    // 4096 gives 16384 frames, which is 32768 samples in stereo.
    stream->capacity = stream->chunk * 4;
    stream->frames = format.frames;
    stream->framesKnown = format.framesKnown;
    if (!stream->ring.Reset(size_t(stream->capacity) * size_t(format.channels), kMemoryStreamDecode))
    {
        stream->decoder = nullptr;
        Delete(stream, kMemoryStreamDecode);
        return kErrMemory;
    }
    stream->PushSegment(0, 0);
    sound.stream = stream;
    return kOK;
}
Result LoadSoundData(SoundImpl& sound);
} // namespace

// Loads the data in whichever form the mode asks for, then sets the loop range. On failure the
// loop fields are left alone.
Result LoadSound(SoundImpl& sound)
{
    const Result result = LoadSoundData(sound);
    if (result != kOK)
        return result;
    // Loops cover the whole sound until told otherwise (an unknown length: its end).
    sound.loopStart = 0;
    // The loop end is inclusive: a sound of 1000 frames loops from 0 to 999. With an unknown
    // length the largest value stands for the end.
    sound.loopEnd = sound.framesKnown && sound.frames > 0 ? sound.frames - 1 : ~uint64_t(0);
    if (sound.stream != nullptr)
    {
        // The stream keeps its own copy of the range. No stream mutex is taken here, unlike in
        // setLoopPoints, because Loader::Run hands the stream to the stream thread after this
        // function has returned.
        sound.stream->loopStart = sound.loopStart;
        sound.stream->loopEnd = sound.loopEnd;
    }
    return kOK;
}

namespace
{
Result LoadSoundData(SoundImpl& sound)
{
    SystemImpl& system = *sound.system;
    const CreateSoundExInfo* exinfo = sound.hasExinfo ? &sound.exinfo : nullptr;
    const bool asStream = (sound.mode & kModeCreateStream) != 0;

    // User sounds are handled first because they have no file to open; their format comes from the
    // extended info, which is therefore required.
    if (sound.mode & kModeOpenUser)
    {
        if (exinfo == nullptr)
            return kErrInvalidParam;
        Decoder* decoder = nullptr;
        Result result = OpenUserDecoder(&sound, *exinfo, &decoder);
        if (result != kOK)
            return result;
        if (asStream)
        {
            result = LoadStream(sound, decoder, nullptr);
            if (result != kOK)
                DestroyDecoder(decoder);
            return result;
        }
        // The sample is completely filled when this returns, so the decoder can go whatever the
        // result.
        result = LoadUserSample(sound, *decoder);
        DestroyDecoder(decoder);
        return result;
    }

    // Streams keep their file open; the stream state owns it then.
    KitFile localFile;
    StreamState* pendingStream = nullptr;
    KitFile* file = &localFile;
    if (asStream)
    {
        // Allocated before the open so that the file is opened in its lasting place. A local file
        // would end with this function, while the stream still has to decode from it.
        pendingStream = New<StreamState>(kMemoryStreamDecode);
        if (pendingStream == nullptr)
            return kErrMemory;
        file = &pendingStream->file;
    }
    // For samples pendingStream is null, so there is nothing to delete here and the local file
    // ends with its scope.
    auto fail = [&](Result result)
    {
        if (pendingStream != nullptr)
            Delete(pendingStream, kMemoryStreamDecode);
        return result;
    };

    Result result = file->Open(sound.openName, sound.mode, exinfo, system.fileHooks);
    if (result != kOK)
        return fail(result);
    Decoder* decoder = nullptr;
    // Raw data has no header to describe it, so the extended info must.
    if (sound.mode & kModeOpenRaw)
        result = exinfo != nullptr ? OpenRawDecoder(*file, *exinfo, &decoder) : kErrInvalidParam;
    else
        result = OpenFileDecoder(*file, sound.mode, exinfo, system.sampleRate, &decoder);
    if (result != kOK)
        return fail(result);

    if (asStream)
    {
        // The stream owns its file from here on, and frees itself when this fails.
        StreamState* stream = pendingStream;
        pendingStream = nullptr;
        result = LoadStream(sound, decoder, stream);
        if (result != kOK)
            DestroyDecoder(decoder);
        return result;
    }

    // The flag takes effect just for compressed sources; others go on to LoadSample and are kept
    // as PCM.
    const bool keepEncoded = (sound.mode & kModeCreateCompressedSample) && decoder->Format().compressed;
    if (keepEncoded)
    {
        // The format is copied out while the decoder still exists, since Format() belongs to it.
        TakeFormat(sound, decoder->Format(), kSoundFormatEncoded);
        DestroyDecoder(decoder);
        // Opening the decoder has already read from the file. Going back to the start makes the
        // kept bytes include the header, which a later decode needs.
        file->Seek(0);
        result = file->ReadAll(&sound.encoded, &sound.encodedBytes, kMemorySampleData);
        return result;
    }
    result = LoadSample(sound, *decoder);
    DestroyDecoder(decoder);
    return result;
}
} // namespace

void UnloadSound(SoundImpl& sound)
{
    if (sound.stream != nullptr)
    {
        // The order matters: the stream leaves the stream thread first, because that thread uses
        // the decoder. The decoder goes next, and the state, which owns the file, goes last.
        sound.stream->released = true;
        sound.system->streamThread.Remove(sound.stream);
        DestroyDecoder(sound.stream->decoder);
        Delete(sound.stream, kMemoryStreamDecode);
        sound.stream = nullptr;
    }
    Free(sound.pcm, kMemorySampleData);
    Free(sound.encoded, kMemorySampleData);
    // Cleared so that a second call does not free the same blocks again.
    sound.pcm = nullptr;
    sound.encoded = nullptr;
}

// ---- The loader thread -------------------------------------------------------------------

void Loader::Start()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    // A second Start while the thread is running does nothing.
    if (m_Running)
        return;
    m_Quit = false;
    m_Running = true;
    m_Queue.reserve(64);
    // Run begins by taking m_Mutex, which is held here, so the new thread cannot proceed before
    // m_Thread is assigned.
    m_Thread = std::thread([this] { Run(); });
}

void Loader::Stop()
{
    {
        // The lock is confined to this block because Run needs the mutex to see m_Quit; holding it
        // across the join would deadlock.
        std::lock_guard<std::mutex> guard(m_Mutex);
        if (!m_Running)
            return;
        m_Quit = true;
    }
    m_Wake.notify_all();
    // Waits for a load in progress to finish, including its callback. Sounds still in the queue
    // are dropped unloaded, and their open state does not change.
    m_Thread.join();
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Running = false;
    m_Queue.clear();
}

// The queue holds a bare pointer, so the sound must stay alive until it has been loaded or
// cancelled.
void Loader::Enqueue(SoundImpl* sound)
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Queue.push_back(sound);
    }
    m_Wake.notify_all();
}

// When this returns the loader no longer uses the sound: it was either taken out of the queue
// unloaded, or its load has run to the end.
void Loader::Cancel(SoundImpl* sound)
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    auto queued = std::find(m_Queue.begin(), m_Queue.end(), sound);
    if (queued != m_Queue.end())
    {
        m_Queue.erase(queued);
        return;
    }
    // Returns at once if the sound is not the one being loaded. Otherwise the wait also covers
    // nonBlockCallback, as m_Busy is cleared after it.
    m_Done.wait(guard, [&] { return m_Busy != sound; });
}

void Loader::Run()
{
    pthread_setname_np(pthread_self(), "SoundLoader");
    std::unique_lock<std::mutex> guard(m_Mutex);
    for (;;)
    {
        m_Wake.wait(guard, [&] { return m_Quit || !m_Queue.empty(); });
        // Quitting is checked before the queue, so Stop does not wait for the remaining sounds to
        // load.
        if (m_Quit)
            return;
        SoundImpl* sound = m_Queue.front();
        m_Queue.erase(m_Queue.begin());
        // Leaving the queue and becoming busy happen under one lock, so Cancel finds the sound in
        // one place or the other and cannot miss it in between.
        m_Busy = sound;
        // Loading can take long; without the mutex, Enqueue and Cancel of other sounds are not
        // held up by it.
        guard.unlock();

        const Result result = LoadSound(*sound);
        sound->openResult = result;
        if (result == kOK && sound->stream != nullptr)
            m_System.streamThread.Add(sound->stream);
        // Published last, with release order: a thread that reads the ready state with acquire
        // order also sees the result, the format and the data written before it.
        sound->openState.store(result == kOK ? kOpenStateReady : kOpenStateError, std::memory_order_release);
        // Called after the state is published, so the callback can already query the sound, and
        // without m_Mutex held, so it can start further opens.
        if (sound->hasExinfo && sound->exinfo.nonBlockCallback != nullptr)
            sound->exinfo.nonBlockCallback(sound, result);

        guard.lock();
        m_Busy = nullptr;
        // Wakes all waiters, since several threads may be cancelling different sounds.
        m_Done.notify_all();
    }
}
} // namespace Kit

using namespace Kit;

// ---- Sound calls -------------------------------------------------------------------------

Result Sound::release()
{
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->system;
    // Comes first because the loader may still be writing to the sound; nothing may be freed
    // before it has let go.
    system->loader.Cancel(sound);
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        for (int32_t i = 0; i < system->maxChannels; ++i)
        {
            ChannelImpl& channel = system->channels[i];
            // Channels still playing the sound are ended while they still point to it. The second
            // test also catches channels that had ended earlier but are still in use, so none
            // keeps a pointer to the freed sound.
            if (channel.inUse && !channel.ended && channel.sound == sound)
                system->EndChannel(channel, system->dspClock);
            if (channel.inUse && channel.sound == sound)
                channel.sound = nullptr;
        }
        auto listed = std::find(system->sounds.begin(), system->sounds.end(), sound);
        if (listed != system->sounds.end())
            system->sounds.erase(listed);
    }
    // By now no channel and no system list refers to the sound, so its data and then the object
    // can go.
    UnloadSound(*sound);
    Delete(sound, kMemoryNormal);
    return kOK;
}

Result Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = Impl(this)->system;
    return kOK;
}

Result Sound::lock(uint32_t offset, uint32_t length, void** pointer1, void** pointer2, uint32_t* length1,
                   uint32_t* length2)
{
    SoundImpl* sound = Impl(this);
    if (pointer1 == nullptr || pointer2 == nullptr || length1 == nullptr || length2 == nullptr)
        return kErrInvalidParam;
    *pointer1 = *pointer2 = nullptr;
    *length1 = *length2 = 0;
    if (!sound->IsReady())
        return kErrNotReady;
    // Encoded samples and streams have no PCM block in memory to hand out.
    if (!sound->IsPCM())
        return kErrUnsupported;
    // The range may wrap but cannot exceed the whole sample, so the second part never overlaps the
    // first.
    if (offset >= sound->pcmBytes || length == 0 || length > sound->pcmBytes)
        return kErrInvalidParam;
    // The part past the end continues at the start.
    *pointer1 = sound->pcm + offset;
    *length1 = uint32_t(std::min<size_t>(length, sound->pcmBytes - offset));
    // With 1000 bytes, offset 900 and length 300, the first part is 100 bytes at 900 and the
    // second is 200 bytes at the start.
    if (*length1 < length)
    {
        *pointer2 = sound->pcm;
        *length2 = length - *length1;
    }
    sound->locked = true;
    return kOK;
}

Result Sound::unlock(void* pointer1, void*, uint32_t, uint32_t)
{
    SoundImpl* sound = Impl(this);
    // Nothing is copied back, because lock hands out pointers into the sample itself. The flag is
    // not a count: one unlock ends any number of locks.
    if (!sound->locked || pointer1 == nullptr)
        return kErrInvalidParam;
    sound->locked = false;
    return kOK;
}

Result Sound::getLength(uint32_t* length, TimeUnit unit)
{
    SoundImpl* sound = Impl(this);
    if (length == nullptr)
        return kErrInvalidParam;
    *length = 0;
    if (!sound->IsReady())
        return kErrNotReady;
    if (!sound->framesKnown)
        return kOK; // 0: unknown, so a clip reads no length rather than hours of it
    // Worked out in 64 bits and capped at the end, so a very long sound reads 0xFFFFFFFF rather
    // than a wrapped value.
    uint64_t value = 0;
    switch (unit)
    {
    case kTimeUnitPCM:
        value = sound->frames;
        break;
    case kTimeUnitMS:
        // Rounded down: 66150 frames at 44100 Hz give 1500 ms.
        value = sound->rate > 0 ? sound->frames * 1000 / uint64_t(sound->rate) : 0;
        break;
    case kTimeUnitPCMBytes:
        // An encoded sound is measured as if decoded to 16 bits, two bytes per channel: 1000
        // stereo frames count as 4000 bytes.
        value = sound->frames * uint64_t(std::max(1, sound->format == kSoundFormatEncoded
                                                          ? 2 * sound->channels
                                                          : sound->FrameBytes()));
        break;
    default:
        return kErrInvalidParam;
    }
    *length = uint32_t(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return kOK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int32_t* channels, int32_t* bits)
{
    SoundImpl* sound = Impl(this);
    if (!sound->IsReady())
        return kErrNotReady;
    SetIfGiven(type, sound->type);
    SetIfGiven(format, sound->format);
    SetIfGiven(channels, sound->channels);
    // Encoded data has no fixed sample size, so it reports 0 bits.
    SetIfGiven(bits, sound->format == kSoundFormatEncoded ? 0 : BytesPerSample(sound->format) * 8);
    return kOK;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int32_t* priority)
{
    SoundImpl* sound = Impl(this);
    if (!sound->IsReady())
        return kErrNotReady;
    SetIfGiven(frequency, sound->defaultFrequency);
    SetIfGiven(volume, sound->defaultVolume);
    SetIfGiven(pan, sound->defaultPan);
    SetIfGiven(priority, sound->defaultPriority);
    return kOK;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int32_t priority)
{
    SoundImpl* sound = Impl(this);
    if (!sound->IsReady())
        return kErrNotReady;
    // Written as a negated comparison so that NaN is refused too. Frequency and priority are
    // rejected when out of range, whereas volume and pan are clamped: a volume of 1.5 is stored as
    // 1.
    if (!(frequency > 0.0f) || priority < 0 || priority > 256)
        return kErrInvalidParam;
    sound->defaultFrequency = frequency;
    sound->defaultVolume = std::clamp(volume, 0.0f, 1.0f);
    sound->defaultPan = std::clamp(pan, -1.0f, 1.0f);
    sound->defaultPriority = priority;
    return kOK;
}

Result Sound::getNumSubSounds(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = 0;
    return Impl(this)->IsReady() ? kOK : kErrNotReady;
}

Result Sound::getSubSound(int32_t, Sound** subSound)
{
    // The count is always 0, so every index is refused; the caller's pointer is cleared first.
    SetIfGiven(subSound, nullptr);
    return kErrSubsounds;
}

Result Sound::getOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy)
{
    SoundImpl* sound = Impl(this);
    // Pairs with the release store in Loader::Run, which makes it valid to look at sound->stream
    // once the state reads ready.
    const int32_t current = sound->openState.load(std::memory_order_acquire);
    // A failed open shows up here as the state; the call itself still answers kOK.
    SetIfGiven(state, OpenState(current));
    bool isStarving = false;
    uint32_t percent = current == kOpenStateReady ? 100 : 0;
    if (current == kOpenStateReady && sound->stream != nullptr)
    {
        StreamState& stream = *sound->stream;
        // Holds the stream still so that written and read belong to the same moment.
        std::lock_guard<std::mutex> guard(stream.mutex);
        // How full the ring is: 12288 unread frames in a capacity of 16384 give 75. Sounds without
        // a stream read 100 once ready.
        percent = uint32_t((stream.written - stream.read) * 100 / std::max<uint32_t>(stream.capacity, 1));
        isStarving = stream.waitingForData.load();
    }
    SetIfGiven(percentBuffered, percent);
    SetIfGiven(starving, isStarving);
    SetIfGiven(diskBusy, false);
    return kOK;
}

Result Sound::setUserData(void* userData)
{
    // There is no ready check, and the field is atomic, so this also works while the loader thread
    // has the sound.
    Impl(this)->userData.store(userData);
    return kOK;
}

Result Sound::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Impl(this)->userData.load();
    return kOK;
}

namespace
{
// Fractions of a frame are dropped: 1 ms at 44100 Hz is frame 44. An unknown unit returns false
// and leaves the output untouched.
bool ToFrames(const SoundImpl& sound, uint32_t value, TimeUnit unit, uint64_t* frames)
{
    switch (unit)
    {
    case kTimeUnitPCM:
        *frames = value;
        return true;
    case kTimeUnitMS:
        *frames = uint64_t(value) * uint64_t(sound.rate) / 1000;
        return true;
    case kTimeUnitPCMBytes:
        *frames = value / uint32_t(std::max(1, sound.FrameBytes()));
        return true;
    default:
        return false;
    }
}
} // namespace

Result Sound::setLoopPoints(uint32_t start, TimeUnit startUnit, uint32_t end, TimeUnit endUnit)
{
    SoundImpl* sound = Impl(this);
    if (!sound->IsReady())
        return kErrNotReady;
    uint64_t first = 0;
    uint64_t last = 0;
    if (!ToFrames(*sound, start, startUnit, &first) || !ToFrames(*sound, end, endUnit, &last))
        return kErrInvalidParam;
    // The end is inclusive, so a sound of 1000 frames accepts 999 but not 1000. The start must lie
    // before it, which rules out a loop of one frame. With an unknown length the upper limit
    // cannot be checked.
    if (first >= last || (sound->framesKnown && last >= sound->frames))
        return kErrInvalidParam;
    // The system lock is taken before the stream's mutex; code that needs both must keep this
    // order to avoid a deadlock. Holding both keeps the two copies of the range in step.
    std::lock_guard<std::recursive_mutex> guard(sound->system->lock);
    sound->loopStart = first;
    sound->loopEnd = last;
    if (sound->stream != nullptr)
    {
        std::lock_guard<std::mutex> streamGuard(sound->stream->mutex);
        sound->stream->loopStart = first;
        sound->stream->loopEnd = last;
    }
    return kOK;
}

Result Sound::getLoopPoints(uint32_t* start, TimeUnit startUnit, uint32_t* end, TimeUnit endUnit)
{
    SoundImpl* sound = Impl(this);
    if (!sound->IsReady())
        return kErrNotReady;
    // Rounds down like ToFrames, so times may not survive a round trip: 1 ms at 44100 Hz is stored
    // as frame 44 and reads back as 0 ms.
    auto convert = [&](uint64_t frames, TimeUnit unit) -> uint32_t
    {
        if (unit == kTimeUnitMS)
            return uint32_t(frames * 1000 / uint64_t(std::max(1, sound->rate)));
        if (unit == kTimeUnitPCMBytes)
            return uint32_t(frames * uint64_t(std::max(1, sound->FrameBytes())));
        return uint32_t(frames);
    };
    SetIfGiven(start, convert(sound->loopStart, startUnit));
    SetIfGiven(end, convert(sound->loopEnd, endUnit));
    return kOK;
}

Result Sound::setMode(Mode mode)
{
    SoundImpl* sound = Impl(this);
    // Just the loop bits can change after creation; other bits passed in are ignored. If both are
    // given, normal looping wins, and if neither is, the mode stays as it was.
    const Mode loopBits = kModeLoopOff | kModeLoopNormal;
    if (mode & kModeLoopNormal)
        sound->mode = (sound->mode & ~loopBits) | kModeLoopNormal;
    else if (mode & kModeLoopOff)
        sound->mode = (sound->mode & ~loopBits) | kModeLoopOff;
    return kOK;
}

Result Sound::getMode(Mode* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = Impl(this)->mode;
    return kOK;
}

Result Sound::getDataShortfall(uint64_t* missingBytes)
{
    SoundImpl* sound = Impl(this);
    if (missingBytes == nullptr)
        return kErrInvalidParam;
    // The count is filled in while loading, so it means nothing before the sound is ready.
    if (!sound->IsReady())
        return kErrNotReady;
    *missingBytes = sound->missingBytes;
    return kOK;
}

Result Sound::getName(char* name, int32_t length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    SoundImpl* sound = Impl(this);
    // One byte is reserved for the terminator and longer names are cut without an error: "abcdef"
    // with a length of 4 gives "abc".
    const size_t copied = std::min<size_t>(sound->name.size(), size_t(length - 1));
    std::memcpy(name, sound->name.data(), copied);
    name[copied] = '\0';
    return kOK;
}
} // namespace SoundSystem
