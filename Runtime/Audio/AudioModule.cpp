/*
 * Connects the audio code to the engine core through the IAudio interface and ties its lifetime to
 * the engine's module callbacks. RegisterAudioModule hands over two functions; later the create
 * callback builds the module, publishes it with SetIAudio and installs the script filter hooks,
 * and the shutdown callback undoes this in reverse order. Calls from the core pass on to the
 * AudioManager, the clip creation functions or a script filter. The manager is looked up anew in
 * each call that needs it, so a call made while there is none does nothing or returns 0.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioTypes.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/Audio/WWWAudio.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Mono/ScriptingRuntime.h"


namespace
{
class AudioModule final : public IAudio
{
public:
    void SetScriptPause(bool paused) override
    {
        if (AudioManager* manager = FindAudioManager())
            manager->SetScriptPaused(paused);
    }
    void SetApplicationPause(bool paused) override
    {
        if (AudioManager* manager = FindAudioManager())
            manager->SetApplicationPaused(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = FindAudioManager())
            manager->FixedStepUpdate();
    }
    void Update() override
    {
        AudioManager* manager = FindAudioManager();
        if (manager == nullptr)
            return;
        // The manager's frame step runs before that of its sound manager, which may be absent.
        manager->FrameUpdate();
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
    // The module's own list of audio objects stays empty in this system.
    void ShutdownAudioObjects() override {}
    void UpdateAudioObjects() override {}
    void PauseAudioObjects() override {}
    void ResumeAudioObjects() override {}
    void StopAudioObjects() override {}

    Object* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int32_t audioType) override
    {
        // The leading :: picks the free function. Without it the name would find this method,
        // whose parameters match, and the call would recurse without end.
        return ::CreateAudioClipFromWWW(download, stream, compressed, audioType);
    }
    Object* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip& handler) override
    {
        return ::CreateAudioClipFromDownloadHandler(handler);
    }
    bool IsSupportedAudioFile(const char* path) override
    {
        return path != nullptr && IsSupportedAudioType(AudioTypeFromExtension(path));
    }

    SoundSystem::DSP* InitCustomFilterDSP(ScriptAudioFilter* filter) override
    {
        // The downcast is unchecked, so the filter must be an AudioCustomFilter, as those made by
        // CreateAudioCustomFilter are.
        return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->EnsureDSP() : nullptr;
    }
    ScriptAudioFilter* CreateAudioCustomFilter(MonoBehaviour& behaviour) override
    {
        return NewWithLabel<AudioCustomFilter>(kMemAudio, behaviour);
    }
    void DestroyAudioCustomFilter(ScriptAudioFilter* filter) override
    {
        // Freed under the same label that CreateAudioCustomFilter allocates with.
        if (filter != nullptr)
            DeleteWithLabel(static_cast<AudioCustomFilter*>(filter), kMemAudio);
    }
    SoundSystem::DSP* GetCustomFilterDSP(ScriptAudioFilter* filter) override
    {
        return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSP() : nullptr;
    }
    void SetCustomFilterBypass(SoundSystem::DSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            dsp->setBypass(bypass);
    }

    void AwakeAudioManager(int32_t awakeMode) override
    {
        if (AudioManager* manager = FindAudioManager())
            manager->AwakeAfterLoad(awakeMode);
    }
    int32_t SelectOutputDriver(const uint8_t* driverGUID) override
    {
        AudioManager* manager = FindAudioManager();
        // The conditional binds more loosely than &&, so 1 needs both a manager and a driver that
        // it accepted; otherwise the result is 0.
        return manager != nullptr && manager->SelectOutputDriverByGUID(driverGUID) ? 1 : 0;
    }
    int32_t SetOutputDriverGUID(const uint8_t* driverGUID) override
    {
        AudioManager* manager = FindAudioManager();
        if (manager == nullptr || driverGUID == nullptr)
            return 0;
        manager->StoreOutputDriverGUID(driverGUID);
        return 1;
    }
    int32_t GetNumOutputDrivers() override
    {
        AudioManager* manager = FindAudioManager();
        return manager != nullptr ? manager->CountOutputDrivers() : 0;
    }
};

AudioModule* gModule = nullptr;

void CreateAudioModule()
{
    gModule = NewWithLabel<AudioModule>(kMemAudio);
    SetIAudio(gModule);
    InstallScriptAudioFilterHooks();
}

void DestroyAudioModule()
{
    // The hooks go first and the interface pointer is cleared before the delete, so that the core
    // is not left holding a module whose memory is gone.
    RemoveScriptAudioFilterHooks();
    SetIAudio(nullptr);
    DeleteWithLabel(gModule, kMemAudio);
    gModule = nullptr;
}

void RegisterAudioCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreateAudioModule);
    block.moduleShutdown.Register(&DestroyAudioModule);
}
} // namespace

void RegisterAudioModule()
{
    AddModuleInternalCalls(&RegisterAudioInternalCalls);
    SetEngineModuleRegistration(EngineModule::Audio, &RegisterAudioCallbacks);
}
