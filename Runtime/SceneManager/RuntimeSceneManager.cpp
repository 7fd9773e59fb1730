/*
 * Owns the scene records and takes each one from creation or queued load through activation to
 * unloading and freeing. A load resolves its paths, adds a record in the loading state and hands
 * it to the loader; popping it from the integration stack marks it loaded and may make it active.
 * Unloading empties a record, and removal frees it as a separate step. The scene list, active
 * scene and integration stack share raw pointers, so freeing a record has to clear it from all
 * three. The manager also tracks the objects that outlive their scenes.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

#include <algorithm>

namespace
{
RuntimeSceneManager* gSceneManager;

// The per-scene managers stay alive through an unused-asset collection.
void MarkLevelGameManagers(void* userData, void (*mark)(int32_t, void*), void* collector)
{
    const auto& manager = *static_cast<RuntimeSceneManager*>(userData);
    for (int32_t i = 0; i < manager.GetSceneCount(); ++i)
    {
        const RuntimeScene& scene = *manager.GetSceneAt(i);
        for (int32_t slot = ManagerContext::kFirstLevelSlot; slot < ManagerContext::kSlotCount; ++slot)
        {
            // An ID of 0 means an empty slot and is not reported. Scenes of every load state are
            // visited, so managers of a scene that is not active are marked too.
            if (const int32_t id = scene.GetLevelGameManagerID(slot))
                mark(id, collector);
        }
    }
}

void CreateSceneManager(void*)
{
    gSceneManager = NewWithLabel<RuntimeSceneManager>(kMemSceneManager);
}

void DestroySceneManager(void*)
{
    DeleteWithLabel(gSceneManager, kMemSceneManager);
    gSceneManager = nullptr;
}

// The comma expression yields 0 to initialise the constant, so the registration runs as part of
// static initialisation.
[[maybe_unused]] const int gSceneManagerRegistration =
    (RegisterStaticInitAndCleanup(&CreateSceneManager, &DestroySceneManager, 0), 0);

constexpr uint32_t kHideFlagDontDestroyWithScene = 4;
} // namespace

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return gSceneManager;
}

RuntimeSceneManager::RuntimeSceneManager()
{
    // The second argument comes back as userData, which the callback casts to this class.
    GetGlobalCallbacks().collectUnloadRoots.Register(&MarkLevelGameManagers, this);
    SetSceneRootRegistry(this);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GetGlobalCallbacks().collectUnloadRoots.Unregister(&MarkLevelGameManagers);
    // Cleared only while it still names this manager, so a registry installed since then stays in
    // place.
    if (GetSceneRootRegistry() == this)
        SetSceneRootRegistry(nullptr);
    for (RuntimeScene* scene : m_Scenes)
        DeleteWithLabel(scene, kMemSceneManager);
}

// ---- Scenes ----

RuntimeScene* RuntimeSceneManager::NewScene(const char* path, const char* sharedAssetsPath, int32_t buildIndex)
{
    // The record starts as not loaded; the callers set the state that applies.
    auto* scene =
        NewWithLabel<RuntimeScene>(kMemSceneManager, AllocateRuntimeInstanceID(), path, sharedAssetsPath, buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

int32_t RuntimeSceneManager::IndexOf(const RuntimeScene* scene) const
{
    // Compares addresses without reading the scene, so null or an unknown pointer simply gives -1.
    // Unloading, removing and merging use this as their check of the argument.
    auto found = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    return found != m_Scenes.end() ? int32_t(found - m_Scenes.begin()) : -1;
}

// Does not touch m_Scenes: the caller must take the record out of that list itself.
void RuntimeSceneManager::FreeScene(RuntimeScene* scene)
{
    // Nothing may keep pointing at a freed record.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    m_IntegratingScenes.erase(std::remove(m_IntegratingScenes.begin(), m_IntegratingScenes.end(), scene),
                              m_IntegratingScenes.end());
    DeleteWithLabel(scene, kMemSceneManager);
}

RuntimeScene* RuntimeSceneManager::CreateScene()
{
    RuntimeScene* scene = NewScene("", "", -1);
    // With no loaded objects, every registered manager class gets a fresh instance. This comes
    // before the loaded state is set, so a scene that can be activated already has its managers.
    scene->CollectLevelGameManagers(nullptr);
    scene->SetLoadState(RuntimeScene::kLoaded);
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateScene()
{
    RuntimeScene* scene = CreateScene();
    MakeSceneActive(scene);
    return scene;
}

PreloadManagerOperation* RuntimeSceneManager::BeginSceneLoad(const SceneLoadPaths& paths, int32_t loadMode,
                                                             bool mustCompleteNow, RuntimeScene** sceneOut)
{
    // Cleared first, so the caller gets null if the loader check fails.
    if (sceneOut != nullptr)
        *sceneOut = nullptr;
    ROVED_CHECK(m_Loader != nullptr, nullptr, "Scene '%s' can't be loaded: no scene loader is installed.",
                paths.path.c_str());
    RuntimeScene* scene = NewScene(paths.path.c_str(), paths.sharedAssetsPath.c_str(), paths.buildIndex);
    // The loader keeps working on this record after the call. While the state is loading,
    // UnloadSceneContents refuses the scene and UnloadAllScenes keeps it.
    scene->SetLoadState(RuntimeScene::kLoading);
    PreloadManagerOperation* operation =
        m_Loader->QueueSceneLoad(*scene, paths.levelFilePath.c_str(), loadMode, mustCompleteNow);
    // Mode 3 has no caller here; it is kept beside single loads, which clean up after themselves.
    if (loadMode == kSceneLoadSingle || loadMode == 3)
        m_Loader->QueueUnloadUnusedAssets();
    if (sceneOut != nullptr)
        *sceneOut = scene;
    return operation;
}

RuntimeScene* RuntimeSceneManager::LoadSceneImmediately(const SceneLoadPaths& paths, int32_t loadMode)
{
    RuntimeScene* scene = nullptr;
    PreloadManagerOperation* operation = BeginSceneLoad(paths, loadMode, true, &scene);
    if (operation == nullptr)
        return scene;
    m_Loader->CompleteQueuedOperations();
    // Released only after the queue has completed, since the operation is in use until then.
    m_Loader->ReleaseOperation(*operation);
    return scene;
}

bool RuntimeSceneManager::IsSceneInLoadedBundle(const char* name)
{
    if (m_BundleRegistry == nullptr || m_Loader == nullptr)
        return false;
    // An empty path means the registry knows no such scene. A known one counts only while its
    // archive file is loaded.
    const std::string archivePath = m_BundleRegistry->GetSceneArchivePath(name);
    return !archivePath.empty() && m_Loader->IsSerializedFileLoaded(archivePath.c_str());
}

// Index -1 searches by name, with loaded bundles ahead of the build list, so a bundled scene hides
// a build scene of the same name. Any other index selects from the build list, and the name then
// only appears in the error text.
bool RuntimeSceneManager::ResolveSceneForLoad(const char* name, int32_t buildIndex, SceneLoadPaths& paths)
{
    paths = SceneLoadPaths();
    const int32_t sceneCount = m_BuildList != nullptr ? m_BuildList->GetSceneCount() : 0;
    if (buildIndex == -1)
    {
        if (IsSceneInLoadedBundle(name))
        {
            // A bundled scene uses the archive path as both scene path and level file, and returns
            // here because its shared assets are named after that path, not after a build index.
            paths.path = m_BundleRegistry->GetSceneArchivePath(name);
            paths.levelFilePath = paths.path;
            paths.sharedAssetsPath = paths.path + ".sharedAssets";
            return true;
        }
        const int32_t index = m_BuildList != nullptr ? m_BuildList->GetSceneIndex(name) : -1;
        // Also rejects the -1 of a failed search. Both paths then stay empty, which the check
        // below reports.
        if (index >= 0 && index < sceneCount)
        {
            paths.path = m_BuildList->GetScenePath(index);
            paths.levelFilePath = m_BuildList->GetLevelFileName(index);
            paths.buildIndex = index;
        }
    }
    else
    {
        // Negative indices count as past the end.
        if (uint32_t(buildIndex) >= uint32_t(sceneCount))
            return false;
        paths.path = m_BuildList->GetScenePath(buildIndex);
        paths.levelFilePath = m_BuildList->GetLevelFileName(buildIndex);
        paths.buildIndex = buildIndex;
    }

    ROVED_CHECK(!paths.path.empty() || !paths.levelFilePath.empty(), false,
                "Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or the "
                "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
                "Settings...",
                name, buildIndex);
    // Build index 3 gives "sharedassets3.assets".
    paths.sharedAssetsPath = Format("sharedassets%d.assets", paths.buildIndex);
    return true;
}

bool RuntimeSceneManager::MakeSceneActive(RuntimeScene* scene)
{
    // Activating the scene that is already active returns false, so listeners hear only of real
    // changes.
    if (scene == nullptr || scene->GetLoadState() != RuntimeScene::kLoaded || scene == m_ActiveScene)
        return false;
    RuntimeScene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    scene->ActivateLevelGameManagers();
    // Invoked last, so a listener that asks for the active scene or its managers gets the new
    // ones. The first handle is 0 when no scene was active before.
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0, scene->GetHandle());
    return true;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    // Until a scene is active, the one being integrated stands in for it; the result is null when
    // there is none either.
    return GetIntegratingScene();
}

RuntimeScene* RuntimeSceneManager::GetIntegratingScene()
{
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

RuntimeScene* RuntimeSceneManager::FindSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

void RuntimeSceneManager::PushIntegratingScene(RuntimeScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::PopIntegratingScene()
{
    if (m_IntegratingScenes.empty())
        return;
    RuntimeScene* scene = m_IntegratingScenes.back();
    // The state must change before the activation below, since MakeSceneActive refuses a scene
    // that is not loaded.
    scene->SetLoadState(RuntimeScene::kLoaded);
    m_IntegratingScenes.pop_back();
    // Only fills a gap: with no active scene, the first one to finish becomes active, and later
    // ones leave it alone.
    if (m_ActiveScene == nullptr)
        MakeSceneActive(scene);
}

// Empties the scene but keeps its record in the list. An already unloaded scene counts as success;
// an unknown, loading or last loaded one is refused.
bool RuntimeSceneManager::UnloadSceneContents(RuntimeScene* scene)
{
    if (IndexOf(scene) == -1)
        return false;
    if (scene->GetLoadState() == RuntimeScene::kNotLoaded)
        return true;
    if (scene->GetLoadState() == RuntimeScene::kLoading)
        return false;

    // The first other loaded scene in list order becomes the successor. Scenes still loading do
    // not count.
    RuntimeScene* otherLoaded = nullptr;
    for (RuntimeScene* other : m_Scenes)
    {
        if (other != scene && other->GetLoadState() == RuntimeScene::kLoaded)
        {
            otherLoaded = other;
            break;
        }
    }
    ROVED_CHECK_WARNING(otherLoaded != nullptr, false,
                        "Unloading the last scene %s(build index: %d), is not supported. Please use "
                        "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                        scene->GetPath().c_str(), scene->GetBuildIndex());
    // The successor is activated before anything is destroyed, so its managers enter the context
    // before this scene's are deleted.
    if (scene == m_ActiveScene)
        MakeSceneActive(otherLoaded);

    // The oldest root first.
    IGameObjectUtility* utility = GetGameObjectUtility();
    while (Transform* root = scene->GetOldestRoot())
    {
        // Read in advance because the destruction may free the root. The check below looks the ID
        // up first and reads nothing through the old pointer.
        const int32_t rootID = root->GetInstanceID();
        if (utility != nullptr && root->GetGameObjectPtr() != nullptr)
            utility->DestroyObjectWithChecks(root->GetGameObjectPtr(), false);
        // A destruction that was refused leaves the root behind: it leaves the scene
        // instead, or the loop would never end.
        if (GetInstanceIDMap().Find(rootID) == root && scene->GetOldestRoot() == root)
            RuntimeScene::RemoveRootTransform(*root);
    }

    // Listeners run when the roots are gone but the record is still listed, so the handle can
    // still be found.
    GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    scene->DestroyLevelGameManagers();
    scene->SetLoadState(RuntimeScene::kNotLoaded);
    return true;
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene* scene)
{
    const int32_t index = IndexOf(scene);
    if (index == -1)
        return false;
    // Unlisted before it is freed, so the list never holds a dangling pointer.
    m_Scenes.erase(m_Scenes.begin() + index);
    FreeScene(scene);
    return true;
}

bool RuntimeSceneManager::UnloadAndRemoveScene(RuntimeScene* scene)
{
    // A refused unload stops here and the record stays.
    return UnloadSceneContents(scene) && RemoveScene(scene);
}

bool RuntimeSceneManager::MergeSceneInto(RuntimeScene* source, RuntimeScene* destination)
{
    if (IndexOf(source) == -1 || IndexOf(destination) == -1 || source == destination)
        return false;
    // The roots move first, so the unload finds none to destroy and only the source's managers and
    // record go.
    source->MoveRootsInFrontOf(*destination);
    return UnloadAndRemoveScene(source);
}

// Unlike UnloadSceneContents, this may unload the last scene and activates no successor. Every
// loaded scene is announced before the first is freed, so listeners can still look up all of them.
void RuntimeSceneManager::UnloadAllScenes()
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetLoadState() == RuntimeScene::kLoaded)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    }

    dynamic_array<RuntimeScene*> kept(kMemDynamicArray);
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetLoadState() == RuntimeScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetLoadState() == RuntimeScene::kLoaded)
        {
            scene->DestroyLevelGameManagers();
            // Only unlinks the transforms; their game objects are not destroyed here.
            scene->DetachAllRoots();
        }
        FreeScene(scene);
    }
    // The old list still holds freed addresses until this swap; the loop above reads each entry
    // only before freeing it.
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

// ---- Objects ----

void RuntimeSceneManager::CollectWorldGameObjects(dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::GameObject, gameObjects, false);
    for (Object* gameObject : gameObjects)
    {
        // The flag is tested as a bit: hide flags 6 contain 4 and exclude the object, while 3 does
        // not. IDs are appended, so existing entries in the output stay.
        if ((gameObject->GetHideFlags() & kHideFlagDontDestroyWithScene) == 0 && !gameObject->IsPersistent())
            instanceIDs.push_back(gameObject->GetInstanceID());
    }
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* gameObject = nullptr;
    if (object != nullptr && object->IsDerivedFrom(ClassID::Component))
        gameObject = static_cast<Roved::Component*>(object)->GetGameObjectPtr();
    else if (object != nullptr && object->IsDerivedFrom(ClassID::GameObject))
        gameObject = static_cast<GameObject*>(object);

    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    // A child object is refused, while a game object without any transform is accepted.
    ROVED_CHECK_WARNING(gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr), false,
                        "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
    // A repeated call adds the ID again, which does no harm because the collection below writes
    // into a set.
    m_DontDestroyOnLoad.push_back(gameObject->GetInstanceID());
    // Leaving the root list is what spares the object, since UnloadSceneContents destroys what it
    // finds there.
    if (transform != nullptr)
        RuntimeScene::RemoveRootTransform(*transform);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    for (size_t i = 0; i < m_DontDestroyOnLoad.size();)
    {
        if (Object* object = GetInstanceIDMap().Find(m_DontDestroyOnLoad[i]))
        {
            CollectPPtrs(*object, instanceIDs);
            ++i;
            continue;
        }
        // A dead entry is overwritten by the last one and the index stays put. With 5, 8, 9 and 8
        // dead, the list becomes 5, 9 and position 1 is checked again, now holding 9.
        m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
        m_DontDestroyOnLoad.pop_back();
    }
}
