#pragma once

// The project's audio settings and the one sound system of the process: start-up
// with the output fallbacks, the fixed tree of channel groups every sound plays
// through, the engine's hooks into the kit, restarts and configuration notices.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>

class AudioListener;
class AudioMixer;
class AudioSource;
class IWWWStream;
class SampleClip;
class ScriptAudioBuffers;
class SoundManager;
struct AudioEffectDefinition;
struct EffectDefinitionRef;

class AudioManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, ClassID::AudioManager)
    ROVED_DECLARE_TRANSFER()
public:
    // The serialized settings, in stream order.
    struct Settings
    {
        float volume = 1.0f;        // "m_Volume", 0 to 1
        float rolloffScale = 1.0f;  // "Rolloff Scale", 0 to 10
        float dopplerFactor = 1.0f; // "Doppler Factor", 0 to 10
        int32_t defaultSpeakerMode = SoundSystem::kSpeakerModeStereo; // 1 to 7
        int32_t sampleRate = 0;         // 0 to 96000; 0 keeps the device's
        int32_t dspBufferSize = 0;      // 0 to 8192; 0 is the kit's default
        int32_t virtualVoiceCount = 512; // 1 to 4095
        int32_t realVoiceCount = 32;     // 1 to 255
        std::string spatializerPlugin;
        bool disableAudio = false;
        bool virtualizeEffects = true;
    };

    // What a start applied.
    struct ActiveConfiguration
    {
        int32_t speakerMode = SoundSystem::kSpeakerModeStereo;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoiceCount = 512;
        int32_t realVoiceCount = 32;
        bool virtualizeEffects = true;
    };

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CleanupBeforeDelete() override;

    Settings& GetSettings() { return m_Settings; }
    const ActiveConfiguration& GetActiveConfiguration() const { return m_Active; }

    void ApplySettings();
    bool StartSoundSystem();
    bool OpenOutput();
    void StopSoundSystem();
    void RestartSoundSystem();
    void NotifyConfigurationChanged();
    // Marks a configuration change to be told at the next notice.
    void SetConfigurationChangePending() { m_ConfigurationChangePending = true; }
    // True for kOK; otherwise the kit's text and code become the last error and
    // the prefix with the text is logged as an error.
    bool CheckKitResult(SoundSystem::Result result, const char* prefix);
    int32_t CountOutputDrivers();
    bool SelectOutputDriverByGUID(const uint8_t* guid);
    void StoreOutputDriverGUID(const uint8_t* guid);
    uint64_t ReadKitClock();
    // A sound over a download's bytes (the stream is the kit's file), opened by the
    // sound manager for the clip; null on failure (then the last error tells why).
    SoundHandle::Instance* CreateSoundFromStream(IWWWStream* stream, int32_t type, int32_t format, int32_t frequency,
                                               int32_t channels, bool streamed, bool compressed, SampleClip* clip);
    void SetListenerAttributes(const SoundSystem::Vector3& position, const SoundSystem::Vector3& velocity,
                               const SoundSystem::Vector3& forward, const SoundSystem::Vector3& up);
    // The audio part of every frame: the host state, the kit's update, a restart
    // asked for by the kit, and the configuration notice.
    void FrameUpdate();
    void RequestRestart() { m_RestartRequested = true; }
    // Every listener's, then every playing source's fixed step.
    void FixedStepUpdate();

    // ---- Pause and scheduled starts
    void SetScriptPaused(bool paused);
    void SetApplicationPaused(bool paused);
    bool IsPausedFor(bool ignoresListenerPause) const
    {
        return m_ApplicationPaused || (m_ScriptPaused && !ignoresListenerPause);
    }
    // Starts every queued source (in queue order) at its time.
    void StartDueSources();
    uint64_t GetTotalPausedTicks() const { return m_TotalPausedTicks; }

    // ---- Source and listener lists
    void QueueSourceStart(AudioSource& source, double time);
    void AddPlayingSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void RemoveQueuedSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The listener added last, or null.
    AudioListener* GetActiveListener() const;
    // Sources whose output mixer group belongs to the mixer (all with null) route again.
    void RerouteSourcesOfMixerGroup(const void* mixer);
    // Mixers updated every frame (none in this system unless built by hand).
    void AddMixer(AudioMixer& mixer);
    void RemoveMixer(AudioMixer& mixer);
    // The reusable managed sample arrays of script filters and PCM readers.
    ScriptAudioBuffers& GetScriptBufferCache();
    // Scripts hear of configuration changes through this hook (null: nobody listens).
    static void SetConfigurationChangedScriptHook(void (*hook)(bool deviceWasChanged));

    // Effect definitions of the native plug-ins.
    EffectDefinitionRef** RefreshEffectDefinitions(int32_t& count);
    const AudioEffectDefinition* FindSpatializerDefinition();
    EffectDefinitionRef* FindSpatializerEffect();
    bool HasSpatializerSetting() const { return !m_Settings.spatializerPlugin.empty(); }

    SoundSystem::System* GetFMODSystem() const { return m_FMODSystem; }
    SoundSystem::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    SoundSystem::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    SoundSystem::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    SoundSystem::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    SoundSystem::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    SoundSystem::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    bool IsAudioDisabled() const { return m_Settings.disableAudio; }
    bool GetVirtualizeEffects() const { return m_Active.virtualizeEffects; }
    float GetRolloffScale() const { return m_Settings.rolloffScale; }
    const std::string& GetSpatializerName() const { return m_Settings.spatializerPlugin; }
    float GetAppliedVolume() const { return m_AppliedVolume; }
    const std::string& GetLastErrorText() const { return m_LastErrorText; }
    SoundSystem::Result GetLastError() const { return m_LastError; }
    const uint8_t* GetSelectedDriverGUID() const { return m_SelectedDriverGUID; }

private:
    void RerouteReverbUnit();
    bool CreateGroups();
    bool BuildMasterUnit();
    void ReleaseEffectDefinitions();
    void RefreshPause();
    void SaveScriptFilterBypassStates();
    void RestoreScriptFilterBypassStates();
    void ReleaseSceneAudioObjects();

    Settings m_Settings;
    ActiveConfiguration m_Active;
    float m_AppliedVolume = 1.0f;

    SoundSystem::System* m_FMODSystem = nullptr;
    SoundSystem::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    SoundSystem::ChannelGroup* m_ChannelGroup_FX_IgnoreVol = nullptr;
    SoundSystem::ChannelGroup* m_ChannelGroup_FX_UseVol = nullptr;
    SoundSystem::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol = nullptr;
    SoundSystem::ChannelGroup* m_ChannelGroup_NoFX_UseVol = nullptr;
    SoundSystem::DSP* m_MasterDSP = nullptr;

    uint32_t m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = SoundSystem::kSpeakerModeStereo;
    std::string m_LastErrorText;
    SoundSystem::Result m_LastError = SoundSystem::kOK;
    uint32_t m_DefaultDSPBufferLength = 0;
    SoundManager* m_SoundManager = nullptr;

    bool m_ConfigurationChangePending = false;
    bool m_DeviceWasChanged = false;
    bool m_RestartRequested = false;
    int32_t m_ChangeNoticeDepth = 0;

    bool m_ScriptPaused = false;
    bool m_ApplicationPaused = false;
    uint64_t m_TotalPausedTicks = 0;
    uint64_t m_PauseStartTick = 0;
    ListNode<AudioSource> m_PlayingSources;
    ListNode<AudioSource> m_QueuedSources;
    ListNode<AudioListener> m_Listeners;
    ScriptAudioBuffers* m_ScriptBuffers = nullptr;
    dynamic_array<AudioMixer*> m_Mixers;

    dynamic_array<EffectDefinitionRef*> m_EffectDefinitions;
    uint8_t m_StoredDriverGUID[16] = {};
    uint8_t m_SelectedDriverGUID[16] = {};
};

// The process's audio manager (made by its constructor), or null.
AudioManager* FindAudioManager();
AudioManager& GetAudioManager();
