/*
 * Takes the player through its whole life: runtime start, engine start without and then with
 * graphics, the first level, pause, focus and quit, and the teardown. Each start stage returns
 * false at its first detected failure, so a later stage can rely on what the earlier ones set up.
 * File-level variables hold the shared state: two flags guard the runtime and the engine graphics
 * against a repeated start or cleanup, and a third value keeps the pause state. PlayerCleanup asks
 * RequestPlayerQuit first; once the quit stands, objects are deleted while the modules, graphics
 * and job system still exist, and those go afterwards.
 */
#include "Runtime/Player/Player.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/NullGraphicsDeviceCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/GlobalManagerLoading.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/ClearMaterial.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Player/PlayerPlatform.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
// Set by RuntimeInitialize and cleared by RuntimeCleanup: a repeated call of either does nothing,
// while a start after a cleanup runs in full.
bool gRuntimeInitialized = false;
bool gEngineGraphicsInitialized = false;
// SetPlayerPause changes this with its side effects; PlayerCleanup writes it directly, without
// telling audio, time or the pause callback.
int32_t gPlayerPauseState = kPlayerRunning;

// A bit, not a value to compare with: flags 5 (4 + 1) contain it, flags 3 (2 + 1) do not.
constexpr uint32_t kHideFlagDontSave = 4;

bool HasHideFlagDontSave(const Object& object)
{
    return (object.GetHideFlags() & kHideFlagDontSave) != 0;
}

// Destroys the live root game objects that are not persistent; with
// includeDontSave false those with hide flag 4 are left for the second pass.
void DestroyRootGameObjects(bool includeDontSave)
{
    // Instance IDs are collected first and each is looked up again in the loop. Destroying one
    // object can take others with it, and an ID whose object is gone finds null, where a stored
    // pointer would dangle.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    Object::CollectInstanceIDsOfClass(ClassID::GameObject, instanceIDs, false);
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr || object->IsPersistent() || (!includeDontSave && HasHideFlagDontSave(*object)))
            continue;
        GameObject& gameObject = static_cast<GameObject&>(*object);
        // A game object whose transform has a parent is not a root and is passed over; one without
        // a transform counts as a root.
        Transform* transform = gameObject.GetTransform();
        if (transform != nullptr && transform->GetParent() != nullptr)
            continue;
        DestroyObjectWithChecks(&gameObject, false);
    }
}

// Deletes the live objects the filter accepts; the registry lock is held.
template <typename Filter> void DeleteLiveObjects(Filter&& accept)
{
    // IDs rather than pointers, as in DestroyRootGameObjects: a deletion may remove objects
    // further down the list, and the filter must see only live ones.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    Object::CollectInstanceIDsOfClass(ClassID::Object, instanceIDs, false);
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object != nullptr && accept(*object))
            Object::DeleteRegistered(object);
    }
}

// The shaders the build always includes are read and parsed before the first
// frame needs them.
void PrepareAlwaysIncludedShaders()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return;
    for (const ShaderReference& reference : settings->m_AlwaysIncludedShaders)
    {
        Object* object = DereferenceInstanceID(reference.instanceID);
        // A reference may resolve to nothing or to an object of another class, so the class is
        // checked before the cast.
        if (object != nullptr && object->IsDerivedFrom(ClassID::Shader))
            static_cast<Shader*>(object)->ParseIfNeeded();
    }
}

// The sweeps in CleanupAllObjects use this to keep the managers alive until the other objects are
// gone.
bool IsGameManager(const Object& object)
{
    return object.IsDerivedFrom(ClassID::GameManager);
}

// The managers leave their files before the registry lock is taken: the
// persistent manager's mutex comes first (the order the loading thread keeps),
// never inside the registry lock.
void DetachManagersFromTheirFiles()
{
    PersistentManager* files = GetPersistentManagerPtr();
    if (files == nullptr)
        return;
    // Visits the same slots, in the same order, as DeleteManagersFromLastSlot; slot 0 is left out
    // of both.
    for (int slot = ManagerContext::kSlotCount - 1; slot >= 1; --slot)
    {
        if (GameManager* manager = GetManagerBySlot(slot))
            files->DetachObjectFromFile(manager->GetInstanceID(), 0);
    }
}

void DeleteManagersFromLastSlot()
{
    for (int slot = ManagerContext::kSlotCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GetManagerBySlot(slot);
        if (manager == nullptr)
            continue;
        Object::DeleteRegistered(manager);
        // Emptied at once, so that nothing run while the lower slots are deleted can fetch the
        // freed manager from this one.
        SetManagerBySlot(slot, nullptr);
    }
}
} // namespace

// ---- Runtime start and end ----

void RuntimeInitialize(int argc, const char* const* argv)
{
    if (gRuntimeInitialized)
        return;
    SetCurrentThreadAsMainThread();
    // Set before the initialisers run, so IsRuntimeInitialized already answers true inside them.
    gRuntimeInitialized = true;
    // The allocators read "debugallocator" while they install: the command line
    // has to be known before.
    SetCommandLine(argc, argv);
    MemoryManager::SetupMainThreadTempAllocator();
    CreateFileSystem();
    // Last, because the registered initialisers may need the command line, temporary memory and
    // the file system.
    ExecuteInitializations();
}

void RuntimeCleanup()
{
    if (!gRuntimeInitialized)
        return;
    gRuntimeInitialized = false;
    // The reverse of the start: the registered cleanups run while the file system and the
    // temporary allocator still exist, and that allocator is released last.
    ExecuteCleanup();
    DestroyFileSystem();
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::ReleaseMainThreadTempAllocator();
}

bool IsRuntimeInitialized()
{
    return gRuntimeInitialized;
}

// ---- Engine start ----

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    // Later calls name files such as "globalgamemanagers" without a folder, so the current
    // directory has to be the data folder first.
    FileSystem::SetCurrentDirectory(dataFolder.c_str());
    CreatePathNamePersistentManager();
    LoadBuiltinResourceFiles(GetPersistentManager(), applicationFolder);

    if (!InitializeEngineNoGraphics())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    const std::string archivePath = JoinPath(dataFolder, "data.roved3d");
    // The mount's outcome is not examined here; the start depends on whether "globalgamemanagers"
    // is found afterwards.
    GetFileSystem()->MountPlayerDataArchive(dataFolder.c_str(), archivePath.c_str());

    if (!IsPathFile(JoinPath(dataFolder, "globalgamemanagers").c_str()))
    {
        PrintConsole("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }

    // The loaders report by text: an empty string is success, anything else is the message to
    // print.
    const std::string error = LoadGlobalManagersFirstPass("globalgamemanagers");
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    // Invoked only once the first managers are loaded: the scene manager's use of the build
    // settings, for one, starts from this point.
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Invoke();
    return true;
}

bool InitializeEngineNoGraphics()
{
    SetCurrentThreadAsMainThread();
    StartBatchDeleteThread();
    // Scenes load through the preload manager, and each single load ends with
    // the player's level-load cleanup.
    InstallSceneLoader();
    SetLevelLoadedCleanupFunction(&CleanupAfterLevelLoad);
    // RegisterAllClasses only lists the classes; RunClassRegistrations then registers them, and
    // their initialisers wait until the modules and the screen manager exist. The
    // post-initialisers follow in InitializeEngineGraphics.
    RegisterAllClasses();
    RunClassRegistrations();
    CreateAsyncReadManager();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    EngineModuleCallbacks& modules = GetEngineModuleCallbacks();
    // The callback table has to be filled before it is invoked; CleanupEngine does the same before
    // the shutdown callbacks.
    InitializeEngineModules(modules);
    modules.moduleCreate.Invoke();
    CreateScreenManager();
    RunClassInitializers();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    // The null device stands in while no graphics device exists.
    const GfxDevice* device = FindGfxDevice();
    const int32_t rendererCode = device != nullptr ? device->GetRenderer() : kNullGraphicsDeviceRendererCode;
    // An empty string means the GPU is good enough. The check comes before the remaining managers
    // load, so an unsupported GPU ends the start early.
    const std::string gpuProblem = CheckGPUCapabilities(GetGraphicsCapabilities(), rendererCode);
    if (!gpuProblem.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuProblem.c_str());
        return false;
    }

    const std::string error = LoadRemainingGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", -1);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    // What is drawn before the first frame (loading screens, start-up blits)
    // sees the time manager's time, not zeros.
    if (GfxDevice* graphics = FindGfxDevice())
        Shading::SetBuiltinTimeParams(*graphics);
    // Listeners here find the remaining global managers loaded; those of initializedEngineGraphics
    // run earlier, before that load.
    GetGlobalCallbacks().initializedPlayerGraphics.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without starting anything twice; CleanupEngineGraphics clears the
    // flag and so allows a new start.
    if (gEngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s (%s)\n", kEngineVersionString, kEngineRevision);
    CreateJobSystem();
    GetBackgroundJobQueue().Start();
    RunClassPostInitializers();
    // The table was created in InitializeEngineNoGraphics, and is built only now that the classes
    // are registered and their post-initialisers have run.
    BuildMessageDispatchTable();
    InitializeBuiltinResources();
    ResolveVertexFormatRequests();
    InstallRenderTargetClearMaterial();
    Shader::LoadErrorShader();
    PrepareAlwaysIncludedShaders();
    // Set before the callback, so a listener that asks IsEngineGraphicsInitialized gets true.
    gEngineGraphicsInitialized = true;
    GetGlobalCallbacks().initializedEngineGraphics.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return gEngineGraphicsInitialized;
}

// ---- First level ----

bool PlayerLoadFirstLevel()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // Gives the callback below an active scene to work in before any level file is read.
    if (scenes != nullptr)
        scenes->CreateAndActivateScene();
    GetGlobalCallbacks().beforeFirstLevelLoad.Invoke();
    LoadFirstLevel(false);
    // Fetched after the load, since loading may change the active scene. Without a scene manager
    // this stays null and the result is false.
    const RuntimeScene* first = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    return first != nullptr && !first->LevelFileFailed();
}

// Null has two meanings: the level was loaded immediately, or there is no scene manager. Only a
// queued load returns an operation.
PreloadManagerOperation* LoadFirstLevel(bool async)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    scenes->ClearDontDestroyOnLoad();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime(true);

    SceneLoadPaths paths;
    BuildSettings* buildSettings = GetBuildSettings();
    // With an empty scene list the path stays empty, but the load can still go ahead: the level
    // and shared-asset files are named directly below.
    if (buildSettings != nullptr && buildSettings->GetSceneCount() > 0)
        paths.path = buildSettings->GetScenePath(0);
    paths.levelFilePath = "level0";
    paths.sharedAssetsPath = "sharedassets0.assets";
    paths.buildIndex = 0;
    if (async)
    {
        RuntimeScene* scene = nullptr;
        return scenes->BeginSceneLoad(paths, kSceneLoadFirstScene, false, &scene);
    }
    scenes->LoadSceneImmediately(paths, kSceneLoadFirstScene);
    return nullptr;
}

// ---- Pause, focus and quit ----

void SetPlayerPause(int32_t state, bool notify)
{
    // Nothing happens when the state is unchanged, when a plain pause would replace an application
    // pause, or without build settings. In state 2 a request for 1 is dropped, while 0 is
    // accepted; from state 1 a request for 2 goes through.
    if (state == gPlayerPauseState || (state == kPlayerPaused && gPlayerPauseState == kPlayerPausedByApplication) ||
        GetBuildSettings() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(state != kPlayerRunning);
    // Both pausing and resuming ask for a nominal step, so the time spent paused does not arrive
    // as one huge delta.
    if (TimeManager* time = GetTimeManager())
        time->UseNominalDeltaNextFrame();
    // Only the application pause takes focus and the cursor flag away, and resuming does not give
    // them back here.
    if (state == kPlayerPausedByApplication)
    {
        if (ScreenManager* screen = GetScreenManager())
        {
            screen->SetHasFocus(false);
            screen->SetCursorFlag(false);
        }
    }
    // Stored before the callback, so listeners that read the state see the new one.
    gPlayerPauseState = state;
    // A plain pause is never announced. State 2 sends true and state 0 sends false, including when
    // it follows a plain pause.
    if ((state == kPlayerRunning || state == kPlayerPausedByApplication) && notify)
        GetGlobalCallbacks().playerPauseChanged.Invoke(state == kPlayerPausedByApplication);
}

void SetPlayerFocus(bool focused)
{
    if (GetBuildSettings() == nullptr)
        return;
    // Input is reset before the message goes out, so scripts handling the focus loss already see
    // the reset state.
    if (!focused)
        ResetInputOnFocusLoss();
    MessageData data = MessageData::Bool(focused);
    BroadcastMessageToActiveGameObjects(kOnApplicationFocus, data);
}

// Only sends the message; the pause state is neither read nor changed here.
void BroadcastApplicationPause(bool paused)
{
    MessageData data = MessageData::Bool(paused);
    BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
}

int32_t GetPlayerPauseState()
{
    return gPlayerPauseState;
}

bool RequestPlayerQuit(bool force)
{
    // Without player settings there is nobody to ask, and the shutdown steps below are skipped as
    // well.
    if (GetManagerPtrBySlot(kPlayerSettingsSlot) == nullptr)
        return true;
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->SetQuitRequested(true);
    MessageData data = MessageData::None();
    BroadcastMessageToActiveGameObjects(kOnApplicationQuit, data);
    if (!force && input != nullptr && !input->GetQuitRequested())
        return false;

    // From here the quit can no longer be cancelled, so nothing that a continuing player needs may
    // be shut down above this point.
    if (IAudio* audio = GetIAudio())
        audio->ShutdownAudioObjects();
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetManagerPtrBySlot(slot))
            manager->NetworkShutdown();
    }
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetCursorLock(true);
        screen->SetHasFocus(false);
        screen->SetShowCursor(false);
        screen->SetCursorFlag(false);
    }
    // Only stopped here; PlayerCleanup destroys it after its quit callbacks.
    StopPreloadManager();
    return true;
}

// ---- Cleanup ----

bool PlayerCleanup(bool forceQuit)
{
    // Set before asking, so scripts that handle the quit message already read the quitting state.
    gPlayerPauseState = kPlayerPausedByApplication;
    if (!RequestPlayerQuit(forceQuit))
    {
        gPlayerPauseState = kPlayerRunning;
        return false;
    }
    // Listeners run while the objects, scripts and managers are all still there.
    GetGlobalCallbacks().beforePlayerQuit.Invoke();
    GetGlobalCallbacks().exitPlayMode.Invoke();
    DestroyPreloadManager();
    SynchronizeUserDefaults();
    // Comes before the scripting runtime stops and before the persistent manager is destroyed,
    // because CleanupAllObjects still uses the latter to detach the managers from their files.
    CleanupEngine();
    StopScriptingRuntime();
    PlatformCleanup();
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    return true;
}

void CleanupEngine()
{
    if (GfxDevice* device = FindGfxDevice())
        device->FlushForShutdown();
    // Objects go before the class cleanups, so no live object outlasts what its class set up.
    CleanupAllObjects();
    RunClassCleanups();
    EngineModuleCallbacks& modules = GetEngineModuleCallbacks();
    InitializeEngineModules(modules);
    modules.moduleShutdown.Invoke();
    // CleanupAllObjects has emptied the pool once already; this releases whatever was returned to
    // it during the later deletions and callbacks.
    GetRenderTexturePool().ReleaseAll();
    CleanupEngineGraphics();
    StopBatchDeleteThread();
    GetBackgroundJobQueue().Stop();
    DestroyJobSystem();
    ReleaseDefaultCursor();
    ReleaseScreenManager();
}

void CleanupEngineGraphics()
{
    // Makes the call harmless when the engine graphics never started or were already cleaned up.
    if (!gEngineGraphicsInitialized)
        return;
    Shading::ResetGrabTextures();
    CleanupBuiltinResources();
    Shader::CleanupAtShutdown();
    gEngineGraphicsInitialized = false;
}

void CleanupAllObjects()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCleanupAllObjects.Invoke();

    DestroyRootGameObjects(false);
    DestroyRootGameObjects(true);

    DetachManagersFromTheirFiles();
    // Held to the end of the function, so the callback between the sweeps runs under it too.
    ObjectRegistryLock lock;
    if (TextRendering::ITextRendering* text = GetITextRendering())
        text->ReleaseAllGenerators();
    GetRenderTexturePool().ReleaseAll();
    // An object with flags 0 goes in this sweep and one with flags 4 in the next. Managers in
    // slots 1 and up follow, and the last sweep takes what remains, such as a manager held in no
    // slot.
    DeleteLiveObjects([](const Object& object) { return !HasHideFlagDontSave(object) && !IsGameManager(object); });
    callbacks.cleanupAfterFirstDeletePass.Invoke();
    DeleteLiveObjects([](const Object& object) { return !IsGameManager(object); });
    DeleteManagersFromLastSlot();
    DeleteLiveObjects([](const Object&) { return true; });
}

void CleanupAfterLevelLoad()
{
    // The callback comes before the script collection below, so whatever its listeners let go of
    // can be collected in the same pass.
    GetGlobalCallbacks().levelWasLoadedCleanup.Invoke();
    GetRenderTexturePool().CollectGarbage(0);
    if (GfxDevice* device = FindGfxDevice())
        device->InvalidateState();
    // Messages that are logged only once may appear again in the new level.
    ClearLogMessageOnceSet();
    if (IsScriptingRuntimeRunning())
        ScriptingGCCollect();
    // The physics manager stays alive across levels, so its load step is run again by hand.
    if (GameManager* physics = GetManagerPtrBySlot(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(kAwakeDefault);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(DelayedCallMode::LevelLoadPass);
    if (QualitySettings* quality = GetQualitySettings())
        quality->ApplySettings();
}
