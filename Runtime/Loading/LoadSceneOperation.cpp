#include "Runtime/Loading/LoadSceneOperation.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneChangeUnload.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <array>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// Assets that stream to the main thread rather than wait for the scene.
constexpr int32_t kStreamedClassID74 = 74;
// The survive mark (hide flag 4) kept objects carry during a single load.
constexpr uint32_t kSurviveHideFlag = 4;

LevelLoadedCleanupFunction gLevelLoadedCleanup;

void ReportSceneProgress(void* operation, float progress)
{
    static_cast<PreloadManagerOperation*>(operation)->SetProgress(progress);
}

bool IsStreamedAssetClass(int32_t classID)
{
    for (int32_t assetClass : {int32_t(ClassID::Material), int32_t(ClassID::Sprite), int32_t(ClassID::Texture),
                               int32_t(ClassID::Mesh), kStreamedClassID74})
    {
        if (Object::IsDerivedFromClassID(classID, assetClass))
            return true;
    }
    return false;
}

// How a scene load treats a stored object of a class: the level's managers
// are skipped, its streamed assets go to the main thread as they are read, the
// rest waits for the scene's activation.
enum class StoredObjectRole : uint8_t
{
    kUnknown,
    kManager,
    kStreamedAsset,
    kSceneObject,
};

// A level holds up to millions of objects of a handful of classes: each class
// is classified once.
class StoredObjectRoles
{
public:
    StoredObjectRole Of(int32_t classID)
    {
        if (uint32_t(classID) >= uint32_t(ClassID::kClassIDCount))
            return Classify(classID);
        StoredObjectRole& role = m_Roles[size_t(classID)];
        if (role == StoredObjectRole::kUnknown)
            role = Classify(classID);
        return role;
    }

private:
    static StoredObjectRole Classify(int32_t classID)
    {
        if (Object::IsDerivedFromClassID(classID, ClassID::GlobalGameManager))
            return StoredObjectRole::kManager;
        return IsStreamedAssetClass(classID) ? StoredObjectRole::kStreamedAsset : StoredObjectRole::kSceneObject;
    }

    std::array<StoredObjectRole, ClassID::kClassIDCount> m_Roles{};
};

// What a scene is made of: game objects, their components and the level managers.
bool IsSceneClass(int32_t classID)
{
    return Object::IsDerivedFromClassID(classID, ClassID::GameObject) ||
           Object::IsDerivedFromClassID(classID, ClassID::Component) ||
           Object::IsDerivedFromClassID(classID, ClassID::LevelGameManager);
}

// The scene manager's way into the preload manager.
class SceneLoader : public ISceneLoader
{
public:
    PreloadManagerOperation* QueueSceneLoad(RuntimeScene& scene, const char* levelPath, int32_t loadMode,
                                            bool mustCompleteNow) override
    {
        auto* operation = new LoadSceneOperation(scene, levelPath, loadMode, mustCompleteNow);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }
    void ReleaseOperation(PreloadManagerOperation& operation) override { operation.Release(); }
    void QueueUnloadUnusedAssets() override { UnloadUnusedAssetsOperation::Create(true)->Release(); }
    void CompleteQueuedOperations() override { GetPreloadManager().WaitForAllAsyncOperationsToComplete(); }
    bool IsSerializedFileLoaded(const char* path) override
    {
        PersistentManager* manager = GetPersistentManagerPtr();
        return manager != nullptr && manager->IsStreamOpen(path);
    }
};
SceneLoader gSceneLoader;

void InstallSceneLoaderAtStart(void*)
{
    InstallSceneLoader();
}

void UninstallSceneLoader(void*)
{
    // The scene manager may be gone already; it never outlives its own cleanup.
}

// After the scene manager (order 0) exists.
[[maybe_unused]] const int gSceneLoaderRegistration =
    (RegisterStaticInitAndCleanup(&InstallSceneLoaderAtStart, &UninstallSceneLoader, 1), 0);

// The caller holds the manager's lock.
uint32_t DamagedObjectReads(PersistentManager& manager, const char* path)
{
    const SerializedFile* file = manager.GetSerializedFileForPath(path);
    return file != nullptr ? file->GetDamagedObjectReadCount() : 0;
}
} // namespace

void SetLevelLoadedCleanupFunction(LevelLoadedCleanupFunction function)
{
    gLevelLoadedCleanup = function;
}

void InstallSceneLoader()
{
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->SetLoader(&gSceneLoader);
}

LoadSceneOperation::LoadSceneOperation(RuntimeScene& scene, const char* levelPath, int32_t loadMode,
                                       bool mustCompleteNow)
    : m_SceneHandle(scene.GetHandle()), m_LevelPath(levelPath), m_AssetPath(scene.GetSharedAssetsPath()),
      m_AwakeQueue(kMemSerialization), m_Mode(loadMode), m_MustCompleteNow(mustCompleteNow)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    // A scene whose load never completed leaves the scene manager with it.
    RuntimeScene* scene = FindScene();
    if (scene != nullptr && scene->GetLoadState() == RuntimeScene::kLoading)
        GetRuntimeSceneManager()->RemoveScene(scene);
}

RuntimeScene* LoadSceneOperation::FindScene() const
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return m_SceneHandle != 0 && scenes != nullptr ? scenes->FindSceneByHandle(m_SceneHandle) : nullptr;
}

void LoadSceneOperation::Perform()
{
    if (ISubstanceSystem* substances = GetSubstanceSystem())
        substances->loadOperationCount.fetch_add(1);
    PersistentManager& manager = GetPersistentManager();
    const char* assetPath = m_AssetPath.c_str();
    const char* levelPath = m_LevelPath.c_str();

    // The shared assets' preload list names what the scene needs from elsewhere.
    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (!m_AssetPath.empty())
    {
        const int32_t preloadID = manager.GetInstanceIDForPath(assetPath, 1);
        Object* preloadData = nullptr;
        {
            ObjectRegistryLock registry;
            preloadData = GetInstanceIDMap().Find(preloadID);
        }
        if (preloadData == nullptr)
            preloadData = manager.ReadObjectNoAwake(preloadID);
        if (preloadData != nullptr && preloadData->IsDerivedFrom(ClassID::PreloadData))
        {
            const auto& data = *static_cast<PreloadData*>(preloadData);
            data.GetAssetInstanceIDs(preload);
            // Assets that live in the bundles the scene depends on load before it,
            // in file order, rather than one by one as the scene first touches them.
            RuntimeSceneManager* scenes = GetRuntimeSceneManager();
            if (ISceneBundleRegistry* bundles = scenes != nullptr ? scenes->GetBundleRegistry() : nullptr)
                bundles->CollectPreloadDependencies(preload, data.m_Dependencies);
        }
    }

    std::vector<int64_t> keptLocalIDs;
    std::vector<int32_t> scenePositions;
    bool holdsScene = false;
    manager.Lock();
    std::string error = manager.DescribeLoadError(levelPath);
    if (error.empty() && !manager.IsStreamOpen(levelPath))
        error = Format("The level file '%s' is missing or is not a file.", levelPath);
    // A level may have no shared assets file, but one that is there and cannot be
    // read leaves the scene without what it refers to: said once, with its name.
    const std::string assetError = m_AssetPath.empty() ? std::string() : manager.DescribeLoadError(assetPath);
    {
        std::vector<int64_t> localIDs;
        std::vector<int32_t> classIDs;
        manager.ListStoredObjectsWithClass(levelPath, localIDs, classIDs);
        keptLocalIDs.reserve(localIDs.size());
        scenePositions.reserve(localIDs.size());
        StoredObjectRoles roles;
        for (size_t i = 0; i < localIDs.size(); ++i)
        {
            const StoredObjectRole role = roles.Of(classIDs[i]);
            if (role == StoredObjectRole::kManager)
                continue;
            if (role == StoredObjectRole::kSceneObject)
                scenePositions.push_back(int32_t(keptLocalIDs.size()));
            keptLocalIDs.push_back(localIDs[i]);
            holdsScene = holdsScene || IsSceneClass(classIDs[i]);
        }
    }
    manager.Unlock();
    // A level file that gives the scene nothing (missing, unreadable, or of
    // assets and global managers only) loads as an empty scene and says so.
    if (error.empty() && !holdsScene)
        error = Format("The level file '%s' holds no game objects, components or level managers.", levelPath);
    if (!error.empty())
        ErrorString(error);
    if (!assetError.empty())
        ErrorString(assetError);
    m_LevelFileFailed = !error.empty();

    LoadProgress progress;
    progress.output = &ReportSceneProgress;
    progress.outputTarget = this;
    progress.scale = 0.9f;
    progress.total = float(keptLocalIDs.size() + preload.size());
    progress.callbacks.push_back({&QueueObjectForIntegration, this});

    manager.LoadObjectsThreaded(preload.data(), int32_t(preload.size()), progress);
    if (!m_AssetPath.empty())
        manager.LoadFileContentsThreaded(assetPath, nullptr, nullptr, -1, false, progress);
    manager.PushQueuedInstanceIDs(GetIDQueue());

    // The level's objects, all in one step: their IDs exist only while it runs.
    manager.Lock();
    const uint32_t damagedBefore = DamagedObjectReads(manager, levelPath);
    std::vector<int32_t> instanceIDs(keptLocalIDs.size(), 0);
    manager.LoadFileContentsThreaded(levelPath, keptLocalIDs.data(), instanceIDs.data(), int32_t(keptLocalIDs.size()),
                                     true, progress);
    // A level whose objects could not all be read whole is no scene to play:
    // what was read stays (the player tells it apart by the failed flag).
    if (const uint32_t damaged = DamagedObjectReads(manager, levelPath) - damagedBefore; damaged > 0 && !m_LevelFileFailed)
    {
        ErrorString(Format("The level file '%s' is damaged: %u of its objects could not be read whole.", levelPath,
                           damaged));
        m_LevelFileFailed = true;
    }
    std::vector<int32_t> sceneIDs;
    sceneIDs.reserve(scenePositions.size());
    for (int32_t position : scenePositions)
        sceneIDs.push_back(instanceIDs[size_t(position)]);
    manager.TakeQueuedObjects(sceneIDs.data(), int32_t(sceneIDs.size()), m_AwakeQueue);
    m_SceneIDs = std::move(sceneIDs);
    manager.PushQueuedInstanceIDs(GetIDQueue());
    CloseLevelStreams();
    manager.Unlock();
    SetProgress(0.9f);
}

void LoadSceneOperation::CloseLevelStreams()
{
    PersistentManager& manager = GetPersistentManager();
    for (const EngineString* path : {&m_LevelPath, &m_AssetPath})
    {
        if (!path->empty() && !manager.IsAttachedStream(path->c_str()))
            manager.CloseStream(path->c_str(), true);
    }
}

bool LoadSceneOperation::CanIntegrate(float budgetMilliseconds)
{
    if (!LoadOperation::CanIntegrate(budgetMilliseconds))
        return false;
    if (m_ActivationAsked || GetLoadingState() != kPerformed)
        return true;
    // One more round after the queues drained, reporting 0.9 meanwhile.
    m_ActivationAsked = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    LoadOperation::IntegrateMainThread();
    m_Scene = FindScene();
    if (m_Scene == nullptr)
    {
        // The scene was dropped while it loaded: its objects still join the world.
        m_AwakeQueue.RegisterAll();
        m_AwakeQueue.AwakeAllLoaded();
        m_AwakeQueue.Clear();
        SetProgress(1.0f);
        return;
    }
    m_Scene->SetLevelFileFailed(m_LevelFileFailed);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scenes->PushIntegratingScene(m_Scene);
    if (m_Mode == kSceneLoadAdditive)
    {
        ActivateAdditive();
    }
    else
    {
        ActivateSingle();
        if (m_Mode == kSceneLoadFirstScene)
        {
            if (GameManager* physics = GetManagerPtrBySlot(kPhysicsManagerSlot))
                physics->AwakeAfterLoad(kAwakeDefault);
        }
    }
    scenes->PopIntegratingScene();
    m_Scene = nullptr;
    m_SceneHandle = 0;
    m_AwakeQueue.Clear();
    SetProgress(1.0f);
}

void LoadSceneOperation::AwakeSceneObjects()
{
    m_Scene->CollectLevelGameManagers(&m_AwakeQueue);
    if (m_Mode != kSceneLoadAdditive)
        m_Scene->ActivateLevelGameManagers();
    const int32_t handle = m_Scene->GetHandle();
    GetGlobalCallbacks().sceneObjectsLoaded.Invoke(handle, m_AwakeQueue, m_Mode);
    m_AwakeQueue.AwakeAllLoaded();
    GetGlobalCallbacks().sceneObjectsAwoken.Invoke(handle, m_AwakeQueue, m_Mode);
}

void LoadSceneOperation::ActivateAdditive()
{
    m_AwakeQueue.RegisterAll();
    AwakeSceneObjects();
}

std::vector<int32_t> LoadSceneOperation::DetachComponentsFromPreviousScene()
{
    // Damaged data can give a component of this scene a game object of the
    // previous one, which does not list it: that game object is destroyed with
    // its scene, and the component would keep its freed address for the checks
    // and awake calls to read. Apart from the ones marked to survive, the loaded
    // objects enter the registry only after the change.
    std::vector<int32_t> strays;
    std::unordered_set<const Object*> doomed;
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::CollectObjectsOfClass(ClassID::GameObject, gameObjects, false);
        for (Object* gameObject : gameObjects)
        {
            if (IsDestroyedWithPreviousScene(*gameObject))
                doomed.insert(gameObject);
        }
    }
    if (doomed.empty())
        return strays;
    for (int32_t category = 0; category < AwakeOrderQueue::kCategoryCount; ++category)
    {
        for (const AwakeOrderQueue::Entry& entry : m_AwakeQueue.GetCategory(category))
        {
            if (!Object::IsDerivedFromClassID(entry.classID, ClassID::Component))
                continue;
            auto& component = *static_cast<Roved::Component*>(entry.object);
            if (doomed.count(component.GetGameObjectPtr()) == 0)
                continue;
            LogMessage(Format("CheckConsistency: Component %s belongs to a game object of another scene. Removing it.",
                              Object::GetClassNameOfObject(&component)),
                       kLogModeError, entry.instanceID);
            component.SetGameObjectInternal(nullptr);
            strays.push_back(entry.instanceID);
        }
    }
    return strays;
}

void LoadSceneOperation::ActivateSingle()
{
    HideOnScreenKeyboard();
    // What is kept across the change carries the survive mark while the old
    // scene's objects are destroyed.
    std::set<int32_t> surviving;
    GetRuntimeSceneManager()->CollectDontDestroyOnLoadObjects(surviving);
    std::vector<int32_t> marked;
    for (int32_t instanceID : surviving)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kSurviveHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kSurviveHideFlag);
        marked.push_back(instanceID);
    }
    // A game object of this scene integrated ahead of the rest (a reference
    // followed while the scene loaded) is registered already: it is kept with the
    // world being left, or its queued components would be freed with it.
    for (int32_t instanceID : m_SceneIDs)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID::GameObject) ||
            (object->GetHideFlags() & kSurviveHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kSurviveHideFlag);
        marked.push_back(instanceID);
    }
    const std::vector<int32_t> strays = DetachComponentsFromPreviousScene();
    DestroyPreviousSceneObjects();
    for (int32_t instanceID : marked)
    {
        if (Object* object = GetInstanceIDMap().Find(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kSurviveHideFlag);
    }

    m_AwakeQueue.RegisterAll();
    // Never awoken: a component without its game object is of no scene.
    for (int32_t instanceID : strays)
        DeleteObject(GetInstanceIDMap().Find(instanceID));
    AwakeSceneObjects();
    if (gLevelLoadedCleanup != nullptr)
        gLevelLoadedCleanup();
    if (m_Mode != kSceneLoadFirstScene)
    {
        MessageData data = MessageData::Int(m_Scene->GetBuildIndex());
        BroadcastMessageToActiveGameObjects(kOnLevelWasLoaded, data);
    }
    GetGlobalCallbacks().levelLoaded.Invoke();
    if (TimeManager* time = GetTimeManager())
        time->DidFinishLoadingLevel();
}
