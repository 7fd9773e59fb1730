#pragma once

// Audio clips: SampleClip holds the stored description of a sound and its handle
// in the sound manager; AudioClip adds sounds that come from no stored resource:
// clips made by scripts (their samples delivered through PCM callbacks) and clips
// fed by a download.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/Utilities/Containers/ListNode.h"

#include <cstdint>

class IWWWStream;

class SampleClip : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(SampleClip, NamedObject, ClassID::SampleClip)
public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(MemoryLabel label, ObjectCreationMode mode);
    ~SampleClip() override;

    // The kit's open mode for the clip's settings, and whether the sound manager
    // shares it (0) or opens one instance per channel (2).
    uint32_t ComputeKitMode() const;
    uint32_t GetSharingKind() const;
    // Asks the sound manager for the clip's sound (nothing without a resource path).
    void RequestSound();
    void LoadIfNeeded();
    void UnloadData();
    // A channel for the clip, begun paused or not (empty when the sound failed).
    SoundChannel StartChannel(bool paused);
    // The sound manager's load state of the clip's sound (0 without one).
    int32_t GetSoundLoadState() const;
    // A stream channel that ended lets go of the clip's handle when it is that one.
    void ReleaseHandleIfSame(const SoundHandle& handle);
    // A clip the manager no longer lists as modified, read from its file again.
    void RestoreFromFile();

    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    const StreamedResource& GetResource() const { return m_Stored.resource; }
    // The resource as the sound is opened from it: a stored bare file name lies
    // in the player's data folder.
    StreamedResource GetOpenedResource() const;
    int32_t GetCompressionFormat() const { return m_Stored.compressionFormat; }
    float GetStoredLength() const { return m_Stored.length; }
    int32_t GetStoredFrequency() const { return m_Stored.frequency; }
    bool GetPreloadAudioData() const { return m_Stored.preloadAudioData; }
    int32_t GetLoadType() const { return m_Stored.loadType; }
    bool GetLegacy3D() const { return m_Stored.legacy3D; }

    // The stored settings, as the data sets them.
    struct Settings
    {
        int32_t loadType = kDecompressOnLoad;
        int32_t channels = 0;
        int32_t frequency = 0;
        int32_t bitsPerSample = 0;
        float length = 0.0f;
        bool isTrackerFormat = false;
        int32_t subsoundIndex = 0;
        bool preloadAudioData = true;
        bool loadInBackground = false;
        bool legacy3D = false;
        StreamedResource resource;
        int32_t compressionFormat = 0;
    };
    void SetSettings(const Settings& settings) { m_Stored = settings; }

    ListNode<SampleClip> m_ModifiedNode{this};

protected:
    // The stored description (fields "m_LoadType" to "m_CompressionFormat").
    Settings m_Stored;

    SoundHandle m_Sound;
};

// What a clip keeps that does not come from a stored resource; made on first need,
// owned and freed with the clip.
struct AudioClipLegacyData
{
    int32_t audioType = 0;
    int32_t format = SoundSystem::kSoundFormatPCMFloat;
    bool scriptCreated = false;
    int32_t lengthSamples = 0;
    bool streamed = true;
    IWWWStream* stream = nullptr; // owned
    bool downloadFed = false;
    int32_t state = 3; // 3 until a sound was made from the data, then 0
    // Where a script-made clip's callbacks run: the domain current when the clip was
    // made, and its managed reader and position methods (none without a managed clip).
    ScriptingDomainPtr scriptingDomain = nullptr;
    ScriptingMethodPtr pcmReaderMethod = nullptr;
    ScriptingMethodPtr pcmSetPositionMethod = nullptr;
    bool streamWhileDownloading = false;
    bool keepCompressed = false;
};

class AudioClip : public SampleClip
{
    ROVED_DECLARE_OBJECT_CLASS(AudioClip, SampleClip, ClassID::AudioClip)
    ROVED_DECLARE_TRANSFER()
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    void PrepareAfterRead() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;

    AudioClipLegacyData& EnsureLegacyData();
    const AudioClipLegacyData* GetLegacyData() const { return m_Legacy; }

    // A download-fed clip: the stream is kept (owned) on success.
    bool InitFromStream(IWWWStream* stream, const std::string& url, bool streamed, bool compressed, int32_t type);
    // A script-made clip of float samples filled through the PCM callbacks.
    bool CreateUserSound(const char* name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream);
    bool RecreateSound();
    void ReleaseSound();
    bool IsReadyToPlay();

    bool GetSampleData(float* destination, uint32_t countPerChannel, uint32_t offset);
    bool SetSampleData(const float* source, uint32_t countPerChannel, uint32_t offset);

    int32_t GetSampleCount() const;
    int32_t GetChannelCount() const;
    int32_t GetFrequency() const;
    float GetLengthSeconds() const;
    // The scripts' load state: 0 unloaded, 1 loading, 2 loaded, 3 failed.
    int32_t GetScriptLoadState();

    // Kit callbacks of script-made clips (the kit's stream or calling thread).
    static SoundSystem::Result ScriptPCMReadCallback(SoundSystem::Sound* sound, void* data, uint32_t length);
    static SoundSystem::Result ScriptPCMSetPositionCallback(SoundSystem::Sound* sound, int32_t subSound,
                                                            uint32_t position, SoundSystem::TimeUnit unit);

private:
    SoundHandle CreateLegacySound();
    bool IsAudioDisabled() const;

    // Remembers the current scripting domain and, for a clip with a managed object,
    // its two managed PCM callback methods.
    void BindScriptCallbacks();

    AudioClipLegacyData* m_Legacy = nullptr;
    // A sound opened on the loading thread, not yet handed to the sound manager.
    SoundHandle::Instance* m_PendingSound = nullptr;
};

// The kit's file hooks over a download-fed clip's stream.
SoundSystem::Result StreamFileOpen(const char* name, uint32_t* fileSize, void** handle, void* userData);
SoundSystem::Result StreamFileClose(void* handle, void* userData);
SoundSystem::Result StreamFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
SoundSystem::Result StreamFileSeek(void* handle, uint32_t position, void* userData);
