#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/WWWAudio.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"

namespace
{
class AudioModule final : public IAudio
{
public:
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override
    {
        AudioManager* manager = FindAudioManager();
        if (manager == nullptr)
            return;
        manager->FrameUpdate();
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
    // The module's own list of audio objects stays empty in this system.
    void ShutdownAudioObjects() override {}
    void UpdateAudioObjects() override {}

    Object* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int32_t audioType) override
    {
        return ::CreateAudioClipFromWWW(download, stream, compressed, audioType);
    }
    Object* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip& handler) override
    {
        return ::CreateAudioClipFromDownloadHandler(handler);
    }
};

AudioModule* gModule = nullptr;

void CreateAudioModule()
{
    gModule = NewWithLabel<AudioModule>(kMemAudio);
    SetIAudio(gModule);
}

void DestroyAudioModule()
{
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
    SetEngineModuleRegistration(EngineModule::Audio, &RegisterAudioCallbacks);
}
