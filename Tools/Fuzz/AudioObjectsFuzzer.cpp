#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// libFuzzer target over damaged audio objects: every audio source, listener and
// clip stored in a serialized file (with type trees, so older stored versions go
// through the converting read) is read into a new object, checked and awoken; the
// components sit on game objects of their own, which are activated, and a few
// frames of the audio manager run over them on the no-sound output, with every
// source asked to play and to play its clip once more as a one-shot. With
// ROVED_AUDIO_OBJECTS_SEEDS set to a folder it writes its seeds there and stops.

namespace
{
constexpr size_t kMaxObjects = 32;
double gClock = 0.0;
AudioManager* gManager = nullptr;

bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

// A source in each rolloff mode with its curves, a listener and a script-made clip.
void WriteSeeds(const std::string& folder)
{
    SerializedFileWriteSettings settings = PlayerFileSettings();
    settings.typeTrees = true;
    FixtureFileBuilder file(settings);
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        auto* source = file.Add<AudioSource>(1 + mode);
        source->ResetToDefaults();
        source->GetSettings().rolloffMode = mode;
        source->GetSettings().maxDistance = 50.0f;
        source->GetSettings().pitch = mode == 2 ? -1.0f : 1.0f;
        source->SetSpatialBlend(0.5f);
    }
    file.Add<AudioListener>(10);
    auto* clip = file.Add<AudioClip>(11);
    SampleClip::Settings clipSettings;
    clipSettings.channels = 2;
    clipSettings.frequency = 44100;
    clipSettings.length = 1.0f;
    clip->SetSettings(clipSettings);
    file.Write(folder + "/sources-listener-clip");
}

bool IsAudioObject(int32_t classID)
{
    return classID == ClassID::AudioSource || classID == ClassID::AudioListener || classID == ClassID::AudioClip;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineForTool("AudioObjectsFuzzer");
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
    SetConsoleOutputHook(&SwallowConsole);
    if (const char* seeds = std::getenv("ROVED_AUDIO_OBJECTS_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SoundSystem::ConfigureNoSoundOutput([](void*) { return gClock; }, nullptr, nullptr);
    gManager = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    gManager->ResetToDefaults();
    gManager->ApplySettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* input = NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size),
                                                             SerializedFile::kDefaultCacheSize);
    std::vector<Object*> read;
    if (file->InitializeRead(input, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (const ObjectInfo& info : file->GetObjects())
        {
            if (!IsAudioObject(info.classID) || read.size() == kMaxObjects)
                continue;
            Object* object = Object::CreateByClassID(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
            object->ResetToDefaults();
            const TypeTree* stored = nullptr;
            bool converted = false;
            file->ReadObject(info.localID, 0, false, &stored, &converted, *object);
            read.push_back(object);
        }
    }
    file->Release();

    // As the loader does: the check of what was read, then the awake, on game objects.
    std::vector<GameObject*> objects;
    std::vector<AudioClip*> clips;
    std::vector<AudioSource*> sources;
    for (Object* object : read)
    {
        object->CheckConsistency();
        if (object->GetClassIDFromFlags() == ClassID::AudioClip)
        {
            object->AwakeAfterLoad(kAwakeDefault);
            clips.push_back(static_cast<AudioClip*>(object));
            continue;
        }
        const char* kinds[] = {"Transform", nullptr};
        GameObject* gameObject = CreateGameObjectWithHideFlags("Audio", false, 0, kinds);
        gameObject->GetTransform()->SetPosition(Vector3f{float(objects.size()), 0.0f, 1.0f});
        gameObject->AddComponentInternal(static_cast<Roved::Component*>(object));
        object->AwakeAfterLoad(kAwakeDefault);
        objects.push_back(gameObject);
        if (object->GetClassIDFromFlags() == ClassID::AudioSource)
            sources.push_back(static_cast<AudioSource*>(object));
    }
    for (GameObject* gameObject : objects)
        gameObject->Activate();
    for (size_t i = 0; i < sources.size(); ++i)
    {
        AudioClip* clip = clips.empty() ? nullptr : clips[i % clips.size()];
        sources[i]->SetClip(clip);
        sources[i]->Play(i % 2 == 0 ? 0.0 : -0.01);
        if (clip != nullptr)
            sources[i]->PlayOneShot(*clip, 0.5f);
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        gClock += 1.0 / 60.0;
        gManager->FrameUpdate();
        gManager->GetSoundManager()->Update();
    }
    for (GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    for (AudioClip* clip : clips)
        DeleteObject(clip);
    return 0;
}
