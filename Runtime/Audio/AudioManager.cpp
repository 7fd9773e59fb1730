/*
 * Owns the kit's system and runs the engine's audio around it: start-up, settings, device choice,
 * pause, and the frame and fixed steps. ApplySettings is the way in: it starts the system,
 * restarts it when a value fixed at start-up differs, or applies the change to the running one.
 * Sources move from a queued to a playing list, and each frame updates mixers, listeners and
 * sources before the kit itself. Stopping releases whatever was built on the system but keeps the
 * system object, so a restart can open it again. Many methods return early while there is no
 * system.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioKitHooks.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTypes.h"
#include "Runtime/Audio/IWWWStream.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace SoundSystem;

ROVED_IMPLEMENT_OBJECT_CLASS(AudioManager, "AudioManager", false)

namespace
{
AudioManager* gAudioManager = nullptr;
void (*gConfigurationChangedScriptHook)(bool) = nullptr;

constexpr int32_t kStreamBufferBytes = 64000;
constexpr int32_t kMaxInputChannels = 8;
constexpr uint32_t kVolumeMetaFlag = 0x800;

// The scripts' sample arrays are sized by the output format: a new configuration
// gives them new ones (the cache is made first when there is none yet).
void RenewScriptBufferCache()
{
    if (AudioManager* manager = FindAudioManager())
        manager->GetScriptBufferCache().Allocate();
}

// Records what was asked for, not what the device granted; ApplySettings later compares new
// settings with this copy.
AudioManager::ActiveConfiguration ConfigurationOf(const AudioManager::Settings& settings)
{
    AudioManager::ActiveConfiguration active;
    active.speakerMode = settings.defaultSpeakerMode;
    active.sampleRate = settings.sampleRate;
    active.dspBufferSize = settings.dspBufferSize;
    active.virtualVoiceCount = settings.virtualVoiceCount;
    active.realVoiceCount = settings.realVoiceCount;
    active.virtualizeEffects = settings.virtualizeEffects;
    return active;
}

bool IsAllZero(const uint8_t* guid)
{
    for (int i = 0; i < 16; ++i)
    {
        if (guid[i] != 0)
            return false;
    }
    return true;
}

bool SameGuid(const uint8_t* a, const Guid& b)
{
    // Compared as four 32-bit words.
    uint32_t left[4];
    // Copying into words lets the byte pointer have any alignment.
    uint32_t right[4];
    std::memcpy(left, a, 16);
    std::memcpy(right, &b, 16);
    return left[0] == right[0] && left[1] == right[1] && left[2] == right[2] && left[3] == right[3];
}
} // namespace

AudioManager* FindAudioManager()
{
    return gAudioManager;
}

AudioManager& GetAudioManager()
{
    // No check is made here: call this only while a manager exists, and use FindAudioManager
    // otherwise.
    return *gAudioManager;
}

// ---- Object ------------------------------------------------------------------------------------

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Mixers(kMemAudio), m_EffectDefinitions(kMemDynamicArray)
{
    gAudioManager = this;
    // Each list is a ring closed by its head, and the walks below end when they are back at that
    // head. The heads must therefore be set up before anything is inserted.
    m_PlayingSources.MakeEmptyHead();
    m_QueuedSources.MakeEmptyHead();
    m_Listeners.MakeEmptyHead();
    GetGlobalCallbacks().audioConfigurationChanged.Register(&RenewScriptBufferCache);
}

AudioManager::~AudioManager()
{
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&RenewScriptBufferCache);
    // Sources and listeners outliving the manager keep no link into its lists.
    while (!m_PlayingSources.IsEmptyHead())
        m_PlayingSources.next->RemoveFromList();
    while (!m_QueuedSources.IsEmptyHead())
        m_QueuedSources.next->RemoveFromList();
    while (!m_Listeners.IsEmptyHead())
        m_Listeners.next->RemoveFromList();
    // If another manager has been constructed since, the pointer is already its own and must stay.
    if (gAudioManager == this)
        gAudioManager = nullptr;
}

void AudioManager::SetConfigurationChangedScriptHook(void (*hook)(bool))
{
    gConfigurationChangedScriptHook = hook;
}

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names are the keys of the stored data, mixed spelling included, so renaming one cuts it
    // off from what was saved. The order of the calls is the order of the fields.
    transfer.Transfer(m_Settings.volume, "m_Volume", kVolumeMetaFlag);
    transfer.Transfer(m_Settings.rolloffScale, "Rolloff Scale");
    transfer.Transfer(m_Settings.dopplerFactor, "Doppler Factor");
    transfer.Transfer(m_Settings.defaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_Settings.sampleRate, "m_SampleRate");
    transfer.Transfer(m_Settings.dspBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_Settings.virtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_Settings.realVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_Settings.spatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_Settings.disableAudio, "m_DisableAudio");
    transfer.Transfer(m_Settings.virtualizeEffects, "m_VirtualizeEffects");
    // The two flags before this may leave the stream between alignment boundaries.
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(AudioManager)

void AudioManager::CheckConsistency()
{
    // Brings loaded or scripted values into range before OpenOutput hands them to the kit: a
    // volume of 1.7 becomes 1 and a real voice count of 0 becomes 1. Zero stays legal for the
    // sample rate and the buffer size, where it asks for the default.
    Settings& s = m_Settings;
    s.volume = std::clamp(s.volume, 0.0f, 1.0f);
    s.rolloffScale = std::clamp(s.rolloffScale, 0.0f, 10.0f);
    s.dopplerFactor = std::clamp(s.dopplerFactor, 0.0f, 10.0f);
    s.defaultSpeakerMode = std::clamp(s.defaultSpeakerMode, 1, 7);
    s.sampleRate = std::clamp(s.sampleRate, 0, 96000);
    s.dspBufferSize = std::clamp(s.dspBufferSize, 0, 8192);
    s.virtualVoiceCount = std::clamp(s.virtualVoiceCount, 1, 4095);
    s.realVoiceCount = std::clamp(s.realVoiceCount, 1, 255);
}

void AudioManager::ResetToDefaults()
{
    // Changes the stored values only; a running system keeps its configuration until ApplySettings
    // is called.
    m_Settings = Settings();
    std::memset(m_StoredDriverGUID, 0, sizeof(m_StoredDriverGUID));
    std::memset(m_SelectedDriverGUID, 0, sizeof(m_SelectedDriverGUID));
}

void AudioManager::AwakeAfterLoad(int32_t awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    ApplySettings();
}

void AudioManager::CleanupBeforeDelete()
{
    // Stopping releases the groups, units and sounds, which belong to the system, so it has to
    // come before the system's own release.
    StopSoundSystem();
    if (m_FMODSystem != nullptr)
    {
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    // Gives up the list's counts after the units are gone.
    ReleaseEffectDefinitions();
    if (m_ScriptBuffers != nullptr)
        DeleteWithLabel(m_ScriptBuffers, kMemAudio);
    m_ScriptBuffers = nullptr;
    GlobalGameManager::CleanupBeforeDelete();
}

bool AudioManager::CheckKitResult(Result result, const char* prefix)
{
    if (result == kOK)
        return true;
    // Unlike CheckKitCall, this also keeps the code and its text, so that GetLastError can report
    // them later.
    m_LastErrorText = ErrorString(result);
    m_LastError = result;
    ErrorString(std::string(prefix) + m_LastErrorText);
    return false;
}

// ---- Start-up ----------------------------------------------------------------------------------

bool AudioManager::StartSoundSystem()
{
    if (m_Settings.disableAudio)
        return false;
    (void)GetValueForArgument("fmoddebuglevel"); // recognised, no effect
    // The system object survives StopSoundSystem, so a restart skips this block and opens the same
    // object again.
    if (m_FMODSystem == nullptr)
    {
        // The memory hooks must be in place before the kit's first allocation, which System_Create
        // may make.
        Memory_Initialize(&AudioKitAllocate, &AudioKitReallocate, &AudioKitFree);
        if (!CheckKitResult(System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
            return false;
        m_FMODSystem->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek, -1);
    }
    uint32_t version = 0;
    CheckKitCall(m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    // The sound manager is created last, so a failed step from here on leaves m_SoundManager null.
    // ApplySettings takes that as not started and tries again on its next call.
    if (!OpenOutput())
        return false;
    if (!CheckKitResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, kTimeUnitPCMBytes),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->setCallback(&AudioKitSystemCallback),
                        "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->set3DRolloffCallback(&AudioRolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                        "FMOD failed to setup channel groups ... "))
        return false;

    AudioHostState& host = GetAudioHostState();
    int32_t rate = 0;
    // Read back from the kit instead of copied from the settings, since OpenOutput may have fallen
    // back to another rate.
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    uint32_t bufferLength = 0;
    m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
    host.sampleRate = uint32_t(rate);
    host.dspBufferLength = bufferLength;
    // Set before the master unit is built, because that unit's process step moves the tick on from
    // here.
    host.dspTick = ReadKitClock();

    BuildMasterUnit();
    if (!CreateGroups())
        return false;
    // Comes after the master unit and the groups, because it finds its way by the connections they
    // make.
    RerouteReverbUnit();

    // Overwrites the active values OpenOutput stored, including a speaker mode it may have
    // lowered. ApplySettings compares with the request, so a lowered mode left here would make
    // each call restart the system.
    m_Active = ConfigurationOf(m_Settings);
    m_SoundManager = NewWithLabel<SoundManager>(kMemAudio);
    return true;
}

bool AudioManager::BuildMasterUnit()
{
    // Zeroed, so the unit has no parameters and no callbacks apart from the process step set
    // below.
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    std::strcpy(definition.name, "MasterDSP");
    definition.process = &MasterDSPProcess;
    EffectDefinitionRef* ref = ConvertEffectDefinition(definition);
    // The host state is passed as the unit's effect data.
    m_MasterDSP = InstantiateEffect(*ref, m_FMODSystem, &GetAudioHostState(), nullptr, nullptr);
    // The unit's state keeps the converted effect alive.
    ReleaseEffectDefinition(ref);
    if (m_MasterDSP == nullptr)
        return false;
    // A null result from InstantiateEffect has been ruled out by now, so the unit can join the
    // master group's chain.
    return CheckKitCall(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                        "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");
}

bool AudioManager::CreateGroups()
{
    const char* const names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    // Same order as the names above, since one index serves both. The entries are addresses, so
    // the kit's new groups land straight in the members.
    ChannelGroup** const groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_FX_UseVol,
                                     &m_ChannelGroup_NoFX_IgnoreVol, &m_ChannelGroup_NoFX_UseVol};
    for (int i = 0; i < 4; ++i)
    {
        if (!CheckKitResult(m_FMODSystem->createChannelGroup(names[i], groups[i]),
                            "FMOD failed to setup channel groups ... "))
            return false;
    }
    // Each UseVol group sits inside its IgnoreVol partner. ApplySettings sets the volume on the
    // UseVol groups alone, so at 0.5 a sound in FX_UseVol is halved and one placed directly in
    // FX_IgnoreVol is not. Listener filters sit on FX_IgnoreVol, so they process both FX groups
    // and neither NoFX group.
    const std::pair<ChannelGroup*, ChannelGroup*> tree[] = {
        {m_ChannelGroup_FMODMaster, m_ChannelGroup_FX_IgnoreVol},
        {m_ChannelGroup_FX_IgnoreVol, m_ChannelGroup_FX_UseVol},
        {m_ChannelGroup_FMODMaster, m_ChannelGroup_NoFX_IgnoreVol},
        {m_ChannelGroup_NoFX_IgnoreVol, m_ChannelGroup_NoFX_UseVol}};
    for (const auto& [parent, child] : tree)
    {
        if (!CheckKitResult(parent->addGroup(child), "FMOD failed to setup channel groups ... "))
            return false;
    }
    return true;
}

bool AudioManager::OpenOutput()
{
    // The values below go to the kit as they are, so they are clamped first.
    CheckConsistency();
    int32_t drivers = 0;
    if (!CheckKitResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without a driver the system still opens, on the no-sound output, and the rest of the
    // start-up runs as usual.
    if (drivers == 0 || m_Settings.disableAudio)
    {
        if (!CheckKitResult(m_FMODSystem->setOutput(kOutputNoSound), "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int32_t driver = 0;
    m_FMODSystem->getDriver(&driver);
    SpeakerMode driverSpeakerMode = kSpeakerModeStereo;
    if (!CheckKitResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &driverSpeakerMode),
                        "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = driverSpeakerMode;

    m_Active = ConfigurationOf(m_Settings);
    // The driver's mode is an upper limit, compared by number: a request of 3 on a driver of mode
    // 2 opens as 2, while a request of 1 stays 1. The matrix mode is exempt from the limit.
    if (m_DriverSpeakerMode < m_Active.speakerMode && m_Active.speakerMode != kSpeakerModeMatrix)
        m_Active.speakerMode = m_DriverSpeakerMode;
    (void)HasCommandLineArgument("fmodprofiler"); // recognised, no effect

    // The audio session the output opens with: recording, or the app's sound
    // alone over other apps' music, or mixed with it.
    const PlayerSettings* player = GetPlayerSettings();
    const bool recording = player != nullptr && player->m_PrepareIOSForRecording;
    const bool overrideMusic = player != nullptr && player->m_OverrideIPodMusic;
    AudioSessionData session;
    // Recording decides the category before the music setting does, while mixing depends on the
    // music setting alone. Recording without the override gives category 4 and still mixes;
    // without player settings the result is category 1 with mixing.
    session.sessionCategory = recording ? 4 : overrideMusic ? 2 : 1;
    session.forceSpeakerOutput = false;
    session.forceMixWithOthers = !overrideMusic;

    // The kit accepts the speaker mode, buffer size, software format and channel count only before
    // init, so all four are settled first.
    if (m_FMODSystem->setSpeakerMode(SpeakerMode(m_Active.speakerMode)) != kOK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back "
                      "to stereo.");
        if (!CheckKitResult(m_FMODSystem->setSpeakerMode(kSpeakerModeStereo), "FMOD failed to set speaker mode ... "))
            return false;
    }

    int32_t bufferCount = 0;
    uint32_t bufferLength = 0;
    // Read once, before the first setDSPBufferSize, because afterwards the kit reports whatever
    // was set. If the default is 1024 and a project goes from 256 back to 0, the remembered 1024
    // is used again.
    if (m_DefaultDSPBufferLength == 0)
    {
        m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
        m_DefaultDSPBufferLength = bufferLength;
    }
    if (!CheckKitResult(m_FMODSystem->getDSPBufferSize(&bufferLength, &bufferCount),
                        "FMOD failed to get number of DSP buffers"))
        return false;
    const uint32_t wantedLength =
        m_Settings.dspBufferSize != 0 ? uint32_t(m_Settings.dspBufferSize) : m_DefaultDSPBufferLength;
    // The buffer count just read is passed back unchanged; only the length is chosen here.
    if (!CheckKitResult(m_FMODSystem->setDSPBufferSize(wantedLength, bufferCount),
                        "FMOD failed to set DSP Buffer size ... "))
        return false;

    int32_t deviceRate = 0;
    SoundFormat format = kSoundFormatPCMFloat;
    Resampler resampler = kResamplerLinear;
    if (!CheckKitResult(m_FMODSystem->getSoftwareFormat(&deviceRate, &format, nullptr, nullptr, &resampler, nullptr),
                        "FMOD failed to get driver capabilities ... "))
        return false;
    // A rate of 0 in the settings means the rate the kit reports.
    const int32_t rate = m_Active.sampleRate != 0 ? m_Active.sampleRate : deviceRate;
    Result result = m_FMODSystem->setSoftwareFormat(rate, format, 0, kMaxInputChannels, resampler);
    // Only a refused parameter earns a second try, with the reported rate. Any other error goes
    // straight to the check below.
    if (result == kErrInvalidParam)
        result = m_FMODSystem->setSoftwareFormat(deviceRate, format, 0, kMaxInputChannels, resampler);
    if (!CheckKitResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    // Real voices are the ones the kit mixes; the virtual voice count goes to init as the total
    // number of channels.
    if (!CheckKitResult(m_FMODSystem->setSoftwareChannels(m_Settings.realVoiceCount),
                        "FMOD failed to set software channel count ... "))
        return false;

    if (m_FMODSystem->init(m_Settings.virtualVoiceCount, 0, &session) != kOK)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        // A device that fails to open is replaced by the null output and init is tried once more,
        // so the game runs silently instead of without a sound system.
        m_FMODSystem->setOutput(kOutputNoSound);
        if (!CheckKitResult(m_FMODSystem->init(m_Settings.virtualVoiceCount, 0, &session),
                            "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

void AudioManager::RerouteReverbUnit()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    // Lets the kit take in the units and groups just added before their connections are read.
    m_FMODSystem->update();
    DSP* dspMaster = nullptr;
    if (m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster) != kOK || dspMaster == nullptr)
        return;
    // The walk goes one step up from the master head to its parent. If any step fails, the method
    // returns with the connections still untouched.
    DSP* dspMasterParent = nullptr;
    if (!CheckKitCall(dspMaster->getOutput(0, &dspMasterParent, nullptr),
                      "dspMaster->getOutput(0, &dspMasterParent, NULL)") ||
        dspMasterParent == nullptr)
        return;
    DSP* dspTarget = nullptr;
    if (!CheckKitCall(dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)") ||
        dspTarget == nullptr)
        return;
    // Goes one input further down, so the target ends up two inputs below the master head. The
    // same variable is the object of the call and receives its result.
    if (!CheckKitCall(dspTarget->getInput(0, &dspTarget, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)") ||
        dspTarget == nullptr)
        return;
    int32_t numInputs = 0;
    if (!CheckKitCall(dspMasterParent->getNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)"))
        return;
    // The reverb is looked for beside the master head, among the inputs of the shared parent, and
    // recognised by its unit name.
    for (int32_t n = 0; n < numInputs; ++n)
    {
        DSP* dspToBeRerouted = nullptr;
        if (!CheckKitCall(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr),
                          "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)") ||
            dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        if (!CheckKitCall(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr),
                          "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)"))
            return;
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // The arguments cut the outputs and leave the inputs, so whatever feeds the reverb stays
        // connected while its result moves below the master head. There it passes through the
        // units above the target.
        CheckKitCall(dspToBeRerouted->disconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)");
        CheckKitCall(dspTarget->addInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)");
        // Ends the search at the first reverb; the parent has lost an input, so the count read
        // before the loop no longer holds.
        return;
    }
}

// ---- Settings, stop and restart ----------------------------------------------------------------

void AudioManager::ApplySettings()
{
    if (m_Settings.disableAudio)
        return;
    // The system object alone is not enough: after a failed start it can exist without a sound
    // manager.
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
    {
        StartSoundSystem();
        m_ScriptPaused = false;
        // A failed start leaves no usable groups for the volume calls at the end.
        if (m_SoundManager == nullptr)
            return;
    }
    else
    {
        // These five values are fixed when the output opens, so a difference in any of them needs
        // a restart. Volume, doppler and rolloff are left out because the calls at the end apply
        // them to a running system.
        const bool same = m_Settings.sampleRate == m_Active.sampleRate &&
                          m_Settings.dspBufferSize == m_Active.dspBufferSize &&
                          m_Settings.defaultSpeakerMode == m_Active.speakerMode &&
                          m_Settings.virtualVoiceCount == m_Active.virtualVoiceCount &&
                          m_Settings.realVoiceCount == m_Active.realVoiceCount;
        if (same)
        {
            if (m_Active.virtualizeEffects != m_Settings.virtualizeEffects)
            {
                // Stored first: the sources read the flag as they decide.
                m_Active.virtualizeEffects = m_Settings.virtualizeEffects;
                for (ListNode<AudioSource>* node = m_PlayingSources.next; node != &m_PlayingSources;)
                {
                    AudioSource* source = node->owner;
                    node = node->next;
                    source->UpdateEffectsActive(true);
                }
            }
        }
        else
        {
            RestartSoundSystem();
            // The groups are null after a failed restart, and the calls below would go through
            // them.
            if (m_SoundManager == nullptr)
                return;
        }
    }
    // Reached after a start or restart as well, because newly created groups know nothing of the
    // project's volume.
    m_AppliedVolume = m_Settings.volume;
    CheckKitCall(m_ChannelGroup_FX_UseVol->setVolume(m_AppliedVolume), "m_ChannelGroup_FX_UseVol->setVolume(m_Volume)");
    CheckKitCall(m_ChannelGroup_NoFX_UseVol->setVolume(m_AppliedVolume),
                 "m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume)");
    CheckKitCall(m_FMODSystem->set3DSettings(m_Settings.dopplerFactor, 1.0f, m_Settings.rolloffScale),
                 "m_FMODSystem->set3DSettings(m_DopplerFactor, 1, m_RolloffScale)");
}

void AudioManager::StopSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    // Must come first: it reads the bypass state from units that the following steps take away.
    SaveScriptFilterBypassStates();
    ReleaseSceneAudioObjects();
    ChannelGroup** const groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol,
                                     &m_ChannelGroup_FX_UseVol, &m_ChannelGroup_NoFX_UseVol};
    // Clearing each pointer tells code such as AudioListener::AttachFilters that there is no group
    // to attach to.
    for (ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            CheckKitCall((*group)->release(), "channelGroup->release()");
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        CheckKitCall(m_MasterDSP->release(), "m_MasterDSP->release()");
    m_MasterDSP = nullptr;
    // The master group came from getMasterChannelGroup and belongs to the kit, so it is forgotten
    // and not released.
    m_ChannelGroup_FMODMaster = nullptr;

    // Clips hold sounds made by this system, which have to go before the sound manager and the
    // close below.
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::AudioClip, clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReleaseSound();

    if (m_SoundManager != nullptr)
    {
        DeleteWithLabel(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    // Closed but not released: StartSoundSystem opens the same object again.
    CheckKitCall(m_FMODSystem->close(), "m_FMODSystem->close()");
}

void AudioManager::RestartSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    StopSoundSystem();
    StartSoundSystem();
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::AudioClip, clips, false);
    for (Object* clip : clips)
    {
        // StopSoundSystem released the clips' sounds. Persistent clips are read again from their
        // stored data, and this happens before the sources wake up and need them.
        if (clip->IsPersistent())
            GetPersistentManager().ReloadFromDisk(*clip);
    }
    // The sources let go of their groups when the system stopped: they route into
    // the new system's groups again.
    dynamic_array<Object*> sources(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::AudioSource, sources, false);
    for (Object* source : sources)
        source->AwakeAfterLoad(0);
    dynamic_array<Object*> listeners(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::AudioListener, listeners, false);
    // Listeners stayed in the manager's list during the stop, so only their filters have to be
    // attached again.
    for (Object* listener : listeners)
        static_cast<AudioListener*>(listener)->AttachFilters();
    // Comes after the filters are attached, so the saved bypass state is the last word on each
    // unit.
    RestoreScriptFilterBypassStates();
    // Marked and announced at the very end, so that handlers find the new system complete.
    m_ConfigurationChangePending = true;
    NotifyConfigurationChanged();
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChangePending)
        return;
    // Both flags are cleared before the handlers run. A handler that changes the configuration
    // raises a fresh notice, and that one does not repeat the device change of this one.
    m_ConfigurationChangePending = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    ++m_ChangeNoticeDepth;
    // A handler that restarts the system gets here again at depth 2 and is still served; a third
    // level logs the error and calls nobody, which ends the recursion. The depth drops again as
    // the calls return.
    if (m_ChangeNoticeDepth <= 2)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke();
        if (gConfigurationChangedScriptHook != nullptr)
            gConfigurationChangedScriptHook(deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ChangeNoticeDepth;
}

// ---- Drivers, clock, listener ------------------------------------------------------------------

int32_t AudioManager::CountOutputDrivers()
{
    if (m_FMODSystem == nullptr)
        return 0;
    // Stays 0 if the call fails, so a failed query looks the same as having no drivers.
    int32_t numDrivers = 0;
    CheckKitCall(m_FMODSystem->getNumDrivers(&numDrivers), "m_FMODSystem->getNumDrivers (&numDrivers)");
    return numDrivers;
}

void AudioManager::StoreOutputDriverGUID(const uint8_t* guid)
{
    // Only remembers the choice; no driver is switched here, and null clears it.
    if (guid == nullptr)
        std::memset(m_StoredDriverGUID, 0, 16);
    else
        std::memcpy(m_StoredDriverGUID, guid, 16);
}

bool AudioManager::SelectOutputDriverByGUID(const uint8_t* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    // No GUID, or one of sixteen zero bytes, means no particular device: the choice is cleared and
    // driver 0 is taken.
    if (guid == nullptr || IsAllZero(guid))
    {
        std::memset(m_SelectedDriverGUID, 0, 16);
        return m_FMODSystem->setDriver(0) == kOK;
    }
    int32_t drivers = 0;
    int32_t current = 0;
    if (!CheckKitResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... ") ||
        !CheckKitResult(m_FMODSystem->getDriver(&current), "FMOD failed to get driver ... "))
        return false;
    Guid currentGuid{};
    // The wanted device is already in use, so nothing is switched and no change notice is raised.
    if (m_FMODSystem->getDriverInfo(current, nullptr, 0, &currentGuid) == kOK && SameGuid(guid, currentGuid))
        return true;
    for (int32_t i = 0; i < drivers; ++i)
    {
        Guid candidate{};
        // A driver whose details can't be read is passed over like one that doesn't match.
        if (m_FMODSystem->getDriverInfo(i, nullptr, 0, &candidate) != kOK || !SameGuid(guid, candidate))
            continue;
        const Result result = m_FMODSystem->setDriver(i);
        if (result == kOK)
        {
            // The notice is only marked here; FrameUpdate sends it after the kit's update, outside
            // any kit callback this may run in.
            m_ConfigurationChangePending = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_SelectedDriverGUID, guid, 16);
            return true;
        }
        m_LastError = result;
        m_LastErrorText = ErrorString(result);
        // The device exists but would not open: the previous driver is put back and the search
        // ends. After any other error the remaining drivers are still tried.
        if (result == kErrOutputInit)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

uint64_t AudioManager::ReadKitClock()
{
    if (m_FMODSystem == nullptr)
        return 0;
    uint32_t high = 0;
    uint32_t low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    // Widened before the shift, which would otherwise push the upper half out of 32 bits. High 1
    // and low 5 give 4294967301.
    return uint64_t(high) << 32 | low;
}

void AudioManager::SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                                         const Vector3& up)
{
    if (m_FMODSystem == nullptr)
        return;
    // Every listener writes to the kit's listener 0, so the last one to call sets the ear.
    CheckKitCall(m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up),
                 "m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
}

SoundHandle::Instance* AudioManager::CreateSoundFromStream(IWWWStream* stream, int32_t type, int32_t format,
                                                           int32_t frequency, int32_t channels, bool streamed,
                                                           bool compressed, SampleClip* clip)
{
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
        return nullptr;
    // Zeroed so that fields not set below stay at zero; the kit uses cbSize to tell the size of
    // the structure.
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.decodeBufferSize = 0x4000;
    exinfo.suggestedSoundType = type;
    exinfo.defaultFrequency = frequency;
    exinfo.format = format;
    exinfo.numChannels = channels;
    exinfo.fileUserData = stream;
    exinfo.userOpen = &StreamFileOpen;
    exinfo.userClose = &StreamFileClose;
    exinfo.userRead = &StreamFileRead;
    exinfo.userSeek = &StreamFileSeek;
    uint32_t mode = 0x51u | (type == kAudioTypeMPEG ? kModeMPEGSearch : kModeIgnoreTags);
    // Streaming wins when both flags are set, and the compressed flag matters only for a sound
    // that is loaded whole.
    if (streamed)
        mode |= kModeCreateStream;
    else if (compressed)
        mode |= kModeCreateCompressedSample;
    else
        mode |= kModeCreateSample;
    // Raw data has no header, so the kit relies on the frequency, format and channel count given
    // in exinfo.
    if (type == kAudioTypeRaw)
        mode |= kModeOpenRaw;
    SoundHandle::Instance* instance = nullptr;
    // The stream's address stands where a file name would. It is no text: the four callbacks set
    // above serve this sound instead of the system's file hooks.
    const Result result = m_SoundManager->CreateSoundInstance(&instance, reinterpret_cast<const char*>(stream), mode,
                                                              clip, 0, 0, &exinfo);
    if (result != kOK)
    {
        // Recorded without logging; the caller sees null and can ask for the last error.
        m_LastErrorText = ErrorString(result);
        m_LastError = result;
        return nullptr;
    }
    return instance;
}

// ---- Every frame -------------------------------------------------------------------------------

void AudioManager::FrameUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    if (!m_Mixers.empty())
    {
        TimeManager* time = GetTimeManager();
        // Without a time manager the mixers are updated with steps of zero.
        const float scaled = time != nullptr ? time->GetDeltaTime() : 0.0f;
        const float unscaled = time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
        for (AudioMixer* mixer : m_Mixers)
            mixer->FrameUpdate(scaled, unscaled);
    }
    // Done before the walks, so a source taken from the queue now is already in the playing list
    // and gets its update this frame.
    StartDueSources();
    // Each walk takes the next node first: an element may leave its list in its call.
    for (ListNode<AudioListener>* node = m_Listeners.next; node != &m_Listeners;)
    {
        AudioListener* listener = node->owner;
        node = node->next;
        listener->Update();
    }
    // Sources follow the listeners because their distance is measured from the listener's
    // position, which is then this frame's.
    for (ListNode<AudioSource>* node = m_PlayingSources.next; node != &m_PlayingSources;)
    {
        AudioSource* source = node->owner;
        node = node->next;
        source->Update();
    }
    AudioHostState& host = GetAudioHostState();
    int32_t rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    host.sampleRate = uint32_t(rate);
    // Single bits are set and cleared atomically, so the other flags in the word keep their
    // values.
    host.flags.fetch_or(AudioHostState::kFlagRunning);
    if (m_ApplicationPaused)
        host.flags.fetch_or(AudioHostState::kFlagPaused);
    else
        host.flags.fetch_and(~uint32_t(AudioHostState::kFlagPaused));
    // Runs after listeners and sources have handed over their new values, so the kit works with
    // this frame's state.
    m_FMODSystem->update();
    if (m_RestartRequested)
    {
        // Cleared first, so a request made during the restart is kept for the next frame.
        m_RestartRequested = false;
        RestartSoundSystem();
    }
    // A restart has already sent its own notice; this call picks up driver changes and does
    // nothing when none is pending.
    NotifyConfigurationChanged();
}

void AudioManager::FixedStepUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    // Both lists are walked here and in FrameUpdate. For listeners, the velocity mode decides
    // which of the two calls does the work.
    for (ListNode<AudioListener>* node = m_Listeners.next; node != &m_Listeners;)
    {
        AudioListener* listener = node->owner;
        node = node->next;
        listener->FixedUpdate();
    }
    for (ListNode<AudioSource>* node = m_PlayingSources.next; node != &m_PlayingSources;)
    {
        AudioSource* source = node->owner;
        node = node->next;
        source->FixedUpdate();
    }
}

// ---- Pause and scheduled starts ----------------------------------------------------------------

void AudioManager::SetScriptPaused(bool paused)
{
    if (m_ScriptPaused == paused)
        return;
    // The script and application pauses are kept apart, so ending one does not resume sound that
    // the other still holds.
    m_ScriptPaused = paused;
    RefreshPause();
}

void AudioManager::SetApplicationPaused(bool paused)
{
    if (m_ApplicationPaused == paused)
        return;
    m_ApplicationPaused = paused;
    RefreshPause();
}

void AudioManager::RefreshPause()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t now = ReadKitClock();
    const bool paused = m_ScriptPaused || m_ApplicationPaused;
    // A start tick of 0 means no pause is running. Paused at tick 48000 and again by the other
    // flag at 60000, the start stays 48000; when both are off at 96000, 48000 ticks are added to
    // the total.
    if (paused && m_PauseStartTick == 0)
        m_PauseStartTick = now;
    else if (!paused && m_PauseStartTick != 0)
    {
        m_TotalPausedTicks += now - m_PauseStartTick;
        m_PauseStartTick = 0;
    }
    for (ListNode<AudioSource>* node = m_PlayingSources.next; node != &m_PlayingSources;)
    {
        AudioSource* source = node->owner;
        node = node->next;
        source->ApplyPauseState();
    }
}

void AudioManager::StartDueSources()
{
    // Clock and rate are read once, so all sources started in this call are timed against the same
    // moment.
    const uint64_t now = ReadKitClock();
    int32_t rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Empties the whole queue without testing the times. StartQueued gets the wanted time together
    // with the clock, the paused ticks and the rate.
    while (!m_QueuedSources.IsEmptyHead())
    {
        AudioSource* source = m_QueuedSources.next->owner;
        m_QueuedSources.next->RemoveFromList();
        // Linked into the playing list before its start, so the source is already there when
        // StartQueued runs.
        m_PlayingSources.InsertBefore(source->m_PlayingNode);
        source->StartQueued(source->m_QueuedTime, now, m_TotalPausedTicks, rate);
    }
}

// ---- Source and listener lists -----------------------------------------------------------------

void AudioManager::QueueSourceStart(AudioSource& source, double time)
{
    source.m_QueuedTime = time;
    // Inserting before the head appends at the end: the queue keeps the order of the calls, not of
    // the times.
    m_QueuedSources.InsertBefore(source.m_QueuedNode);
}

void AudioManager::AddPlayingSource(AudioSource& source)
{
    m_PlayingSources.InsertBefore(source.m_PlayingNode);
}

void AudioManager::RemoveSource(AudioSource& source)
{
    // A source may wait in the queue or be in the playing list, so both nodes are unlinked.
    source.m_PlayingNode.RemoveFromList();
    source.m_QueuedNode.RemoveFromList();
}

void AudioManager::RemoveQueuedSource(AudioSource& source)
{
    source.m_QueuedNode.RemoveFromList();
}

void AudioManager::AddListener(AudioListener& listener)
{
    m_Listeners.InsertBefore(listener.m_ListenerNode);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    listener.m_ListenerNode.RemoveFromList();
}

AudioListener* AudioManager::GetActiveListener() const
{
    // AddListener appends, so the node before the head is the newest. With A added and then B, B
    // is active; once B is removed, A takes over.
    return m_Listeners.IsEmptyHead() ? nullptr : m_Listeners.prev->owner;
}

void AudioManager::RerouteSourcesOfMixerGroup(const void* mixer)
{
    // No mixer asset class exists: a source's output group never resolves, so
    // only the call for every source routes anything.
    if (mixer != nullptr)
        return;
    // The next node is read after the call, unlike in the other walks, so RouteGroups must leave
    // the source in this list.
    for (ListNode<AudioSource>* node = m_PlayingSources.next; node != &m_PlayingSources; node = node->next)
        node->owner->RouteGroups();
}

void AudioManager::AddMixer(AudioMixer& mixer)
{
    // A mixer listed twice would be advanced twice in each frame.
    if (std::find(m_Mixers.begin(), m_Mixers.end(), &mixer) == m_Mixers.end())
        m_Mixers.push_back(&mixer);
}

void AudioManager::RemoveMixer(AudioMixer& mixer)
{
    // Does nothing for a mixer that is not listed. The list holds bare pointers, so a mixer has to
    // be removed before it is destroyed.
    m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), &mixer), m_Mixers.end());
}

ScriptAudioBuffers& AudioManager::GetScriptBufferCache()
{
    // Made on first use and owned by the manager, which deletes it in CleanupBeforeDelete.
    if (m_ScriptBuffers == nullptr)
        m_ScriptBuffers = NewWithLabel<ScriptAudioBuffers>(kMemAudio);
    return *m_ScriptBuffers;
}

// Sources and listeners let go of their groups and filters before the kit's
// objects go.
// ---- Script filters across a restart -------------------------------------------------------------

namespace
{
template <class Visit> void ForEachScriptFilterBehaviour(Visit visit)
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::MonoBehaviour, behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        // Behaviours without a script filter are skipped.
        if (AudioCustomFilter* filter = GetCustomFilter(behaviour))
            visit(behaviour, *filter);
    }
}
} // namespace

// The units go with the system; what each was switched to is kept in its filter.
void AudioManager::SaveScriptFilterBypassStates()
{
    ForEachScriptFilterBehaviour(
        [](MonoBehaviour&, AudioCustomFilter& filter)
        {
            // GetDSP only looks, where EnsureDSP is used to get a unit for the restore: a filter
            // without one has no state to save.
            DSP* dsp = filter.GetDSP();
            if (dsp == nullptr)
                return;
            AudioCustomFilter* customFilter = nullptr;
            Result result = dsp->getUserData((void**)&customFilter);
            if (CheckKitCall(result, "result = dsp->getUserData((void**)&customFilter)") && customFilter != nullptr)
            {
                result = dsp->getBypass(&customFilter->m_SavedBypassState);
                CheckKitCall(result, "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
            }
            // Released even if the state could not be read, since no unit may outlast the system.
            filter.ReleaseDSP();
        });
}

// Each filter gets a unit of the new system, switched as its old one was; a unit
// whose filter can't be read follows its behaviour's enabled state.
void AudioManager::RestoreScriptFilterBypassStates()
{
    ForEachScriptFilterBehaviour(
        [](MonoBehaviour& behaviour, AudioCustomFilter& filter)
        {
            // Listener filters may have their unit already from AttachFilters; the bypass state is
            // set on whatever unit this returns.
            DSP* dsp = filter.EnsureDSP();
            if (dsp == nullptr)
                return;
            AudioCustomFilter* customFilter = nullptr;
            const Result result = dsp->getUserData((void**)&customFilter);
            if (!CheckKitCall(result, "result = dsp->getUserData((void**)&customFilter)") || customFilter == nullptr)
                CheckKitCall(dsp->setBypass(!behaviour.GetEnabled()), "dsp->setBypass(!behaviour->GetEnabled())");
            else
                CheckKitCall(dsp->setBypass(customFilter->m_SavedBypassState),
                             "dsp->setBypass(customFilter->m_SavedBypassState)");
        });
}

void AudioManager::ReleaseSceneAudioObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::AudioSource, objects, false);
    // Sources leave the manager entirely and are woken again by the restart, whereas the listeners
    // below give up their filters but stay listed.
    for (Object* source : objects)
        static_cast<AudioSource*>(source)->RemoveFromManagers();
    objects.clear();
    Object::CollectObjectsOfClass(ClassID::AudioListener, objects, false);
    for (Object* listener : objects)
        static_cast<AudioListener*>(listener)->ReleaseFilters();
}

// ---- Effects -----------------------------------------------------------------------------------

EffectDefinitionRef** AudioManager::RefreshEffectDefinitions(int32_t& count)
{
    // The leading colons reach the free function; without them the name would mean this method.
    return ::RefreshEffectDefinitions(m_EffectDefinitions, m_Settings.disableAudio, count);
}

const AudioEffectDefinition* AudioManager::FindSpatializerDefinition()
{
    EffectDefinitionRef* ref = FindSpatializerEffect();
    // Points into the converted effect, so it is good only while something holds a count on that
    // record.
    return ref != nullptr ? &ref->effect->definition : nullptr;
}

EffectDefinitionRef* AudioManager::FindSpatializerEffect()
{
    if (m_Settings.spatializerPlugin.empty())
        return nullptr;
    dynamic_array<EffectDefinitionRef*> spatializers(kMemTempAlloc);
    // Searches the list as it was last refreshed and does not ask the plug-ins again. The
    // temporary array holds borrowed pointers; the entries stay with the manager's list.
    CollectSpatializerEffects(m_EffectDefinitions, spatializers);
    for (EffectDefinitionRef* ref : spatializers)
    {
        if (m_Settings.spatializerPlugin == ref->effect->definition.name)
            return ref;
    }
    return nullptr;
}

void AudioManager::ReleaseEffectDefinitions()
{
    // Gives up the list's count on each effect; a unit still using one keeps its record alive.
    for (EffectDefinitionRef* ref : m_EffectDefinitions)
        ReleaseEffectDefinition(ref);
    m_EffectDefinitions.clear();
}
