/*
 * Turns stored clip data, script-made samples or a running download into a SoundHandle from which
 * channels are started. For a stored clip, PrepareAfterRead opens the sound on the loading thread
 * into m_PendingSound, and AwakeAfterLoad turns it into m_Sound. m_Legacy is made for clips fed by
 * a script or a download; CreateLegacySound chooses the source, and the queries use m_Legacy to
 * decide between stored values and the live sound. The StreamFile functions at the end let the
 * sound kit read a download like a file, answering "not ready" until the bytes arrive.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioTypes.h"
#include "Runtime/Audio/IWWWStream.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstring>

using namespace SoundSystem;

ROVED_IMPLEMENT_OBJECT_CLASS(SampleClip, "SampleClip", false)
ROVED_IMPLEMENT_OBJECT_CLASS(AudioClip, "AudioClip", false)

namespace
{
// Compression formats the kit opens in hardware.
bool IsHardwareFormat(int32_t format)
{
    return format == 4 || format == 5 || format == 8;
}

// Null both when there is no audio manager and when audio is disabled, so callers test one
// pointer. AudioClip::IsAudioDisabled differs: without a manager it returns false.
SoundManager* RunningSoundManager()
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr && !manager->IsAudioDisabled() ? manager->GetSoundManager() : nullptr;
}
} // namespace

// ---- SampleClip ----------------------------------------------------------------------------

SampleClip::SampleClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SampleClip::~SampleClip() = default;

uint32_t SampleClip::ComputeKitMode() const
{
    uint32_t mode = IsHardwareFormat(m_Stored.compressionFormat) ? 0x32u : 0x52u;
    // A tracker clip does not get the non-blocking flag. Asking for background loading only logs
    // the error, and does so on each call of this method.
    if (m_Stored.isTrackerFormat)
    {
        mode |= kModeAccurateTime;
        if (m_Stored.loadInBackground)
            ErrorString("At present background loading of tracked music files is not supported and will therefore "
                        "block the system. Consider changing the load type of the AudioClip such that it is loaded "
                        "when the scene is initialized.",
                        GetInstanceID());
    }
    else if (m_Stored.loadInBackground)
        mode |= kModeNonBlocking;

    // The load type is adjusted in a local copy, so the stored one stays as it was. A stereo
    // streaming clip of 0.3 s is opened as a compressed sample, while a six-channel clip set to
    // compressed in memory, with a non-zero format, is opened as a stream.
    int32_t loadType = m_Stored.loadType;
    if (m_Stored.channels < 3)
    {
        if (loadType == kStreaming && m_Stored.length < 0.5f)
            loadType = kCompressedInMemory;
    }
    else if (loadType == kCompressedInMemory && m_Stored.compressionFormat != 0)
        loadType = kStreaming;

    if (loadType == kStreaming)
        mode |= kModeCreateStream;
    else if (loadType == kCompressedInMemory)
        mode |= kModeCreateCompressedSample;
    else if (loadType == kDecompressOnLoad)
        mode |= kModeCreateSample;
    return mode;
}

uint32_t SampleClip::GetSharingKind() const
{
    // Tests the computed mode and not just the stored load type, because ComputeKitMode may have
    // changed it: a stereo streaming clip of 0.3 s yields 0 here, and a six-channel compressed one
    // opened as a stream gets an instance per channel.
    if ((ComputeKitMode() & kModeCreateStream) || (m_Stored.isTrackerFormat && m_Stored.loadType == kCompressedInMemory))
        return SoundHandle::kFlagInstancePerChannel;
    return 0;
}

StreamedResource SampleClip::GetOpenedResource() const
{
    // A bare file name is one of the player's data files, as the build stores
    // the resource files beside the serialized files that refer to them.
    StreamedResource resource = m_Stored.resource;
    // Works on a copy, so m_Stored keeps the name as it was read. A source such as "a/b.resource"
    // contains a slash and is left alone.
    const std::string& source = resource.m_Source;
    if (!source.empty() && source.find('/') == std::string::npos && source.find(':') == std::string::npos)
        resource.m_Source = JoinPath(GetPlayerDataFolder(), source);
    return resource;
}

void SampleClip::RequestSound()
{
    if (m_Stored.resource.m_Source.empty())
        return;
    if (SoundManager* manager = RunningSoundManager())
        m_Sound = manager->GetHandle(GetOpenedResource(), m_Stored.subsoundIndex, ComputeKitMode(), GetSharingKind(), this,
                                     false);
}

void SampleClip::LoadIfNeeded()
{
    RequestSound();
    // Loading a clip that is not preloaded departs from its stored settings, so it is registered
    // as modified. UnloadData does the same for the opposite case, a preloaded clip whose data is
    // dropped.
    if (!m_Stored.preloadAudioData)
    {
        if (SoundManager* manager = RunningSoundManager())
            manager->RegisterModifiedClip(*this);
    }
}

void SampleClip::UnloadData()
{
    const int32_t state = GetSoundLoadState();
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningString("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, "
                      "some scripts may be doing too many dynamic load/unload operations which will negatively "
                      "affect performance.",
                      GetInstanceID());
    SoundManager* manager = RunningSoundManager();
    if (manager != nullptr)
        manager->UnloadClip(*this);
    if (m_Stored.preloadAudioData && manager != nullptr)
        manager->RegisterModifiedClip(*this);
}

void SampleClip::RestoreFromFile()
{
    m_ModifiedNode.RemoveFromList();
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(*this);
}

SoundChannel SampleClip::StartChannel(bool paused)
{
    if (!m_Sound.IsValid())
        RequestSound();
    return m_Sound.CreateChannel(paused);
}

int32_t SampleClip::GetSoundLoadState() const
{
    return SoundHandleAPI::GetLoadState(m_Sound);
}

void SampleClip::ReleaseHandleIfSame(const SoundHandle& handle)
{
    // The comparison keeps a clip that has moved on to another sound from losing it when the
    // caller passes the old handle.
    if (m_Sound.IsValid() && m_Sound == handle)
        m_Sound.Release();
}

// ---- AudioClip: data -----------------------------------------------------------------------

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : SampleClip(label, mode) {}

AudioClip::~AudioClip()
{
    if (m_Legacy != nullptr)
    {
        // The clip owns the stream from InitFromStream on. If CleanupBeforeDelete has already
        // deleted it, the pointer is null here, which keeps it from being freed twice.
        DeleteWithLabel(m_Legacy->stream, kMemAudio);
        DeleteWithLabel(m_Legacy, kMemAudio);
    }
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    // The order of these calls, Align included, is the stored layout: moving one would make
    // existing clip data land in the wrong fields. Align follows the runs of flags, so that the
    // next wider value starts aligned.
    Super::Transfer(transfer);
    transfer.Transfer(m_Stored.loadType, "m_LoadType");
    transfer.Transfer(m_Stored.channels, "m_Channels");
    transfer.Transfer(m_Stored.frequency, "m_Frequency");
    transfer.Transfer(m_Stored.bitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Stored.length, "m_Length");
    transfer.Transfer(m_Stored.isTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_Stored.subsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_Stored.preloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_Stored.loadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Stored.legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Stored.resource, "m_Resource");
    transfer.Transfer(m_Stored.compressionFormat, "m_CompressionFormat");
}

ROVED_IMPLEMENT_TRANSFER(AudioClip)

bool AudioClip::IsAudioDisabled() const
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr && manager->IsAudioDisabled();
}

AudioClipLegacyData& AudioClip::EnsureLegacyData()
{
    // Creating this data changes how the whole clip behaves, since a non-null m_Legacy sends the
    // queries and IsReadyToPlay down another path. Call it only for a clip that a script or a
    // download is to feed.
    if (m_Legacy == nullptr)
        m_Legacy = NewWithLabel<AudioClipLegacyData>(kMemAudio);
    return *m_Legacy;
}

// ---- Loading -------------------------------------------------------------------------------

void AudioClip::PrepareAfterRead()
{
    // The loading thread opens the sound ahead of the awake (outside the sound
    // manager, which the main thread keeps).
    AudioManager* manager = FindAudioManager();
    // Streams and clips without preload are not opened ahead. The test of m_PendingSound stops a
    // second call from overwriting an instance that has not been taken over yet.
    if ((manager != nullptr && manager->IsAudioDisabled()) || !m_Stored.preloadAudioData || m_Stored.loadType == kStreaming ||
        m_Stored.resource.m_Source.empty() || m_PendingSound != nullptr)
        return;
    SoundManager* sounds = manager != nullptr ? manager->GetSoundManager() : nullptr;
    if (sounds == nullptr)
        return;
    const StreamedResource resource = GetOpenedResource();
    sounds->OpenInstanceAnyThread(&m_PendingSound, resource.m_Source.c_str(), ComputeKitMode(), this,
                                  uint32_t(resource.m_Size), uint32_t(resource.m_Offset));
}

void AudioClip::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    SoundManager* manager = RunningSoundManager();
    // The bit of value 2 selects the sound that PrepareAfterRead opened. With the bit set and
    // nothing pending, neither branch runs, and the sound is left to a later request such as
    // StartChannel.
    if ((awakeMode & 2) && m_PendingSound != nullptr)
    {
        // The member is cleared before the handover, so that CleanupBeforeDelete cannot delete an
        // instance the manager has taken. Without a manager the instance is deleted here instead.
        SoundHandle::Instance* pending = m_PendingSound;
        m_PendingSound = nullptr;
        if (manager != nullptr)
            m_Sound = manager->IntegrateFMODSound(pending, GetOpenedResource(), GetSharingKind(), m_Stored.subsoundIndex,
                                                  SoundHandle::kLoadStateOpeningContainer);
        else
            DeleteWithLabel(pending, kMemAudio);
    }
    else if (!(awakeMode & 2) && m_Stored.preloadAudioData && m_Stored.loadType != kStreaming)
        RecreateSound();
}

void AudioClip::CleanupBeforeDelete()
{
    // The sounds go first and the stream after them, because a download-fed sound reads through a
    // record that points to the stream. Deleting the stream earlier would leave that sound with a
    // dangling pointer.
    ReleaseSound();
    if (SoundManager* manager = RunningSoundManager())
        manager->DisposeSoundsOfClip(*this);
    if (m_PendingSound != nullptr)
    {
        DeleteWithLabel(m_PendingSound, kMemAudio);
        m_PendingSound = nullptr;
    }
    if (m_Legacy != nullptr)
    {
        DeleteWithLabel(m_Legacy->stream, kMemAudio);
        m_Legacy->stream = nullptr;
    }
    m_ModifiedNode.RemoveFromList();
    Super::CleanupBeforeDelete();
}

SoundHandle AudioClip::CreateLegacySound()
{
    SoundManager* manager = RunningSoundManager();
    if (m_Legacy == nullptr)
    {
        RequestSound();
        return m_Sound;
    }
    if (m_Legacy->downloadFed && m_Legacy->stream != nullptr)
    {
        if (!m_Legacy->streamWhileDownloading && !m_Legacy->stream->IsDone())
            return SoundHandle(); // not complete yet: asked again later
        if (manager == nullptr)
            return SoundHandle();
        SoundHandle::Instance* instance = GetAudioManager().CreateSoundFromStream(
            m_Legacy->stream, m_Legacy->audioType, m_Legacy->format, m_Stored.frequency, m_Stored.channels,
            m_Legacy->streamWhileDownloading, m_Legacy->keepCompressed, this);
        return manager->GetHandleFromFMODSound(instance, 0, this);
    }
    if (m_Legacy->scriptCreated)
    {
        if (manager == nullptr)
            return SoundHandle();
        CreateSoundExInfo exinfo{};
        exinfo.cbSize = sizeof(exinfo);
        // The length is in bytes, four for each float sample: 2 channels of 44100 samples give
        // 352800 bytes, which is one second at 44100 Hz.
        exinfo.length = uint32_t(m_Stored.channels) * uint32_t(m_Legacy->lengthSamples) * 4u;
        exinfo.numChannels = m_Stored.channels;
        exinfo.defaultFrequency = m_Stored.frequency;
        exinfo.format = kSoundFormatPCMFloat;
        exinfo.suggestedSoundType = m_Legacy->audioType;
        exinfo.pcmReadCallback = &AudioClip::ScriptPCMReadCallback;
        exinfo.pcmSetPositionCallback = &AudioClip::ScriptPCMSetPositionCallback;
        const uint32_t mode = m_Legacy->streamed ? 0x4D2u : 0x552u;
        CheckKitCall(manager->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this),
                     "GetSoundManager()->CreateSoundInternal (GetName(), mode, &exinfo, m_Sound, 0, this)");
        return m_Sound;
    }
    RequestSound();
    return m_Sound;
}

bool AudioClip::RecreateSound()
{
    // The old sound is released before the new one is made, so after a failure the clip has no
    // valid sound. State 0 is written only on success and tells IsReadyToPlay not to try again.
    ReleaseSound();
    const SoundHandle made = CreateLegacySound();
    m_Sound = made;
    if (!m_Sound.IsValid())
        return false;
    if (m_Legacy != nullptr)
        m_Legacy->state = 0;
    return true;
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
    if (!m_Stored.resource.m_Source.empty())
    {
        if (SoundManager* manager = RunningSoundManager())
            manager->UnloadClip(*this);
    }
}

bool AudioClip::IsReadyToPlay()
{
    if (m_Legacy != nullptr)
    {
        // This is more than a query: a download-fed clip whose state is not 0 tries to make its
        // sound on each call. A failed try sets state 3, so the next call tries once more.
        // Script-made clips return true without a look at the sound.
        if (m_Legacy->stream == nullptr || m_Legacy->scriptCreated || m_Legacy->state == 0)
            return true;
        if (RecreateSound())
        {
            m_Legacy->state = 0;
            return true;
        }
        m_Legacy->state = 3;
        return false;
    }
    return m_Sound.IsValid() && GetSoundLoadState() == SoundHandle::kLoadStateLoaded;
}

// ---- Script-made and download-fed clips ----------------------------------------------------

bool AudioClip::CreateUserSound(const char* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                                bool stream)
{
    AudioClipLegacyData& legacy = EnsureLegacyData();
    ReleaseSound();
    m_Stored.frequency = frequency;
    m_Stored.channels = channels;
    m_Stored.bitsPerSample = 32;
    legacy.scriptCreated = true;
    legacy.lengthSamples = lengthSamples;
    legacy.streamed = stream;
    legacy.format = kSoundFormatPCMFloat;
    // The name and the script methods have to be in place before CreateLegacySound, which passes
    // the name on and installs the PCM callbacks; the kit can call the reader while it is still
    // creating the sound.
    SetName(name);
    BindScriptCallbacks();
    m_Sound = CreateLegacySound();
    return true;
}

void AudioClip::BindScriptCallbacks()
{
    // Needs m_Legacy to exist. Without a scripting object only the domain is recorded, and the two
    // methods keep their earlier values.
    m_Legacy->scriptingDomain = ScriptingDomainGet();
    if (GetCachedScriptingObject() == nullptr)
        return;
    m_Legacy->pcmReaderMethod = ManagedPCMReaderMethod();
    m_Legacy->pcmSetPositionMethod = ManagedPCMSetPositionMethod();
}

bool AudioClip::InitFromStream(IWWWStream* stream, const std::string& url, bool streamed, bool compressed,
                               int32_t type)
{
    AudioClipLegacyData& legacy = EnsureLegacyData();
    if (type == kAudioTypeUnknown)
        type = AudioTypeFromExtension(url);
    ROVED_CHECK_OBJECT(type != kAudioTypeUnknown, GetInstanceID(), false,
                       "Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str());
    ROVED_CHECK_OBJECT(!streamed || !IsTrackerAudioType(type), GetInstanceID(), false,
                       "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                       "before they can play.");
    ROVED_CHECK_OBJECT(type != kAudioTypeOggVorbis, GetInstanceID(), false,
                       "Streaming of '%s' on this platform is not supported", AudioExtensionOf(url).c_str());
    // Ownership passes here: after a failed check above, the stream has not been stored and stays
    // with the caller. RecreateSound may yield no sound while the download still runs, so its
    // result is not reported.
    legacy.audioType = type;
    legacy.stream = stream;
    legacy.downloadFed = true;
    legacy.streamWhileDownloading = streamed;
    legacy.keepCompressed = compressed;
    RecreateSound();
    return true;
}

// The kit gives the length in bytes and the reader counts floats: a block of 4096 bytes asks for
// 1024 values, or 512 per channel in stereo. The clip is reached through the sound's user data,
// and the cast gives null when the instance's clip is not an AudioClip; such a sound gets end of
// file.
Result AudioClip::ScriptPCMReadCallback(Sound* sound, void* data, uint32_t length)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    auto* instance = SoundUserDataOwner<SoundHandle::Instance>(userData, SoundInstanceUserDataTag());
    auto* clip = instance != nullptr ? dynamic_cast<AudioClip*>(instance->m_Clip) : nullptr;
    if (clip == nullptr)
        return kErrFileEOF;
    ROVED_CHECK(clip->m_Legacy != nullptr, kErrFileEOF, "Trying to call %s on non-legacy AudioClip!",
                "AudioClip::ScriptPCMReadCallback(FMOD_SOUND*, void*, unsigned int)");
    // The managed reader fills the block; after an exception the kit's buffer stays.
    InvokeScriptPCMReader(*clip, static_cast<float*>(data), length / sizeof(float));
    return kOK;
}

Result AudioClip::ScriptPCMSetPositionCallback(Sound* sound, int32_t, uint32_t position, TimeUnit)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    auto* instance = SoundUserDataOwner<SoundHandle::Instance>(userData, SoundInstanceUserDataTag());
    auto* clip = instance != nullptr ? dynamic_cast<AudioClip*>(instance->m_Clip) : nullptr;
    if (clip == nullptr)
        return kErrFileCouldNotSeek;
    ROVED_CHECK(clip->m_Legacy != nullptr, kErrFileCouldNotSeek, "Trying to call %s on non-legacy AudioClip!",
                "AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND*, int, unsigned int, unsigned int)");
    // The position is passed on as received; the two unnamed arguments, one of them its unit, are
    // ignored.
    InvokeScriptPCMSetPosition(*clip, position);
    return kOK;
}

// ---- Samples and queries -------------------------------------------------------------------

bool AudioClip::GetSampleData(float* destination, uint32_t countPerChannel, uint32_t offset)
{
    return SoundHandleAPI::GetData(m_Sound, destination, countPerChannel, offset);
}

bool AudioClip::SetSampleData(const float* source, uint32_t countPerChannel, uint32_t offset)
{
    // Only a successful write registers the clip as modified, since its samples then differ from
    // the stored ones. RestoreFromFile can read a persistent clip back.
    if (!SoundHandleAPI::SetData(m_Sound, source, countPerChannel, offset))
        return false;
    if (SoundManager* manager = RunningSoundManager())
        manager->RegisterModifiedClip(*this);
    return true;
}

int32_t AudioClip::GetSampleCount() const
{
    // A stored clip answers from its fields, without a loaded sound: 2.5 s at 44100 Hz give 110250
    // samples, and a fraction is dropped. Clips with m_Legacy ask the live sound unless audio is
    // disabled.
    if (m_Legacy == nullptr || IsAudioDisabled())
        return int32_t(m_Stored.length * float(m_Stored.frequency));
    return int32_t(SoundHandleAPI::GetLengthPCM(m_Sound));
}

int32_t AudioClip::GetChannelCount() const
{
    if (m_Legacy == nullptr || IsAudioDisabled())
        return m_Stored.channels;
    return SoundHandleAPI::GetNumChannels(m_Sound);
}

int32_t AudioClip::GetFrequency() const
{
    // Also falls back to the stored frequency while there is no valid sound, as with a
    // download-fed clip whose sound has not been made yet.
    if (m_Legacy == nullptr || IsAudioDisabled() || !m_Sound.IsValid())
        return m_Stored.frequency;
    return int32_t(SoundHandleAPI::GetFrequency(m_Sound));
}

float AudioClip::GetLengthSeconds() const
{
    if (m_Legacy == nullptr || IsAudioDisabled())
        return m_Stored.length;
    return SoundHandleAPI::GetLengthMS(m_Sound) * 0.001f;
}

int32_t AudioClip::GetScriptLoadState()
{
    if (IsAudioDisabled())
        return 0;
    // This path gives only 2 or 0, so a failed attempt shows as 0 and not as 3. The call may
    // itself create the sound through IsReadyToPlay.
    if (m_Legacy != nullptr)
        return IsReadyToPlay() ? 2 : 0;
    switch (GetSoundLoadState())
    {
    case SoundHandle::kLoadStateOpeningContainer:
    case SoundHandle::kLoadStateOpeningSubSound:
        return 1;
    case SoundHandle::kLoadStateLoaded:
        return 2;
    case SoundHandle::kLoadStateFailed:
        return 3;
    default:
        return 0;
    }
}

// ---- The stream's file hooks ---------------------------------------------------------------

namespace
{
// Made for each opened handle with a position of its own, so several handles can read one stream.
// The stream is borrowed: it must outlive the record, and StreamFileClose frees only the record.
struct ReadRecord
{
    IWWWStream* stream;
    uint64_t position;
    uint64_t size;
};

// Holds the stream's partial-data lock for one step.
class PartialDataLock
{
public:
    explicit PartialDataLock(IWWWStream& stream) : m_Stream(stream) { m_Stream.LockPartialData(); }
    ~PartialDataLock() { m_Stream.UnlockPartialData(); }

private:
    IWWWStream& m_Stream;
};
} // namespace

Result StreamFileOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    if (name == nullptr || handle == nullptr)
        return kErrInvalidParam;
    // The name is not text but the address of the stream, so these hooks work only for a sound
    // opened with such an address as its name.
    auto* stream = reinterpret_cast<IWWWStream*>(const_cast<char*>(name));
    PartialDataLock lock(*stream);
    if (stream->GetPartialSize() == 0)
        return kErrNotReady;
    // An estimate that cannot be told (0) or not held in 32 bits is reported unknown.
    const uint64_t estimated = stream->GetEstimatedSize();
    const uint64_t size = estimated != 0 && estimated < kFileSizeUnknown ? estimated : kFileSizeUnknown;
    if (fileSize != nullptr)
        *fileSize = uint32_t(size);
    *handle = NewWithLabel<ReadRecord>(kMemAudio, ReadRecord{stream, 0, size});
    return kOK;
}

Result StreamFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return kErrInvalidParam;
    DeleteWithLabel(static_cast<ReadRecord*>(handle), kMemAudio);
    return kOK;
}

Result StreamFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    if (handle == nullptr || bytesRead == nullptr)
        return kErrInvalidParam;
    *bytesRead = 0;
    auto* record = static_cast<ReadRecord*>(handle);
    // Done is asked before the partial-data lock is taken: the transport answers it
    // under its own lock, which the network thread takes before the data's. Asked
    // first, a done download has all its bytes in by the time they are counted.
    const bool done = record->stream->IsDone();
    PartialDataLock lock(*record->stream);
    const uint64_t downloaded = record->stream->GetPartialSize();
    // At or past the bytes that arrived: more come unless the download is done.
    if (downloaded < record->position || (downloaded == record->position && !done))
        return done ? kErrFileEOF : kErrNotReady;
    // Copies what has arrived, up to the request. At position 1000 with 1500 bytes downloaded, a
    // request for 1024 copies 500 and moves the position to 1500; the result is "not ready" while
    // the download runs and end of file once it is done. The copied bytes count in both cases, so
    // the next read continues after them.
    const uint64_t copied = std::min<uint64_t>(downloaded - record->position, size);
    std::memcpy(buffer, record->stream->GetPartialData() + record->position, size_t(copied));
    record->position += copied;
    *bytesRead = uint32_t(copied);
    if (copied == size)
        return kOK;
    return done ? kErrFileEOF : kErrNotReady;
}

Result StreamFileSeek(void* handle, uint32_t position, void*)
{
    if (handle == nullptr)
        return kErrInvalidParam;
    auto* record = static_cast<ReadRecord*>(handle);
    PartialDataLock lock(*record->stream);
    // A seek can reach only bytes that have already arrived, and the position just behind the last
    // of them is allowed. One further ahead fails at once instead of waiting for the download, and
    // the old position stays.
    if (position > record->stream->GetPartialSize() || position > record->size)
        return kErrFileCouldNotSeek;
    record->position = position;
    return kOK;
}
