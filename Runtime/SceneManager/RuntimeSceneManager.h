#pragma once

#include "Runtime/SceneManager/RuntimeScene.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <set>
#include <string>

class AwakeOrderQueue;
class ISceneBuildList;
class ISceneBundleRegistry;
class ISceneLoader;
class PreloadManagerOperation;

// Load modes of scene loads.
enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,     // replaces every loaded scene
    kSceneLoadAdditive = 1,   // added beside the loaded scenes
    kSceneLoadFirstScene = 2, // the player's first scene, at start-up
};

// Where a scene is loaded from, as ResolveSceneForLoad finds it.
struct SceneLoadPaths
{
    std::string path;
    std::string levelFilePath;
    std::string sharedAssetsPath;
    int32_t buildIndex = -1;
};

// The scenes the player knows about: it resolves scene names and build indices to
// files, creates the scene records and their load operations, tracks the active
// scene and the scenes being integrated, applies DontDestroyOnLoad, and unloads
// scenes with their objects. One process-wide instance (GetRuntimeSceneManager);
// main thread only.
class RuntimeSceneManager : public ISceneRootRegistry
{
public:
    RuntimeSceneManager();
    ~RuntimeSceneManager() override;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The layers that know and load scenes (see SceneLoading.h); null uninstalls.
    void SetBuildList(ISceneBuildList* buildList) { m_BuildList = buildList; }
    void SetBundleRegistry(ISceneBundleRegistry* registry) { m_BundleRegistry = registry; }
    ISceneBundleRegistry* GetBundleRegistry() const { return m_BundleRegistry; }
    void SetLoader(ISceneLoader* loader) { m_Loader = loader; }

    // ---- Scenes ----
    // An empty loaded scene with its default level managers.
    RuntimeScene* CreateScene();
    // CreateScene made active (the player does it once, before the first load).
    RuntimeScene* CreateAndActivateScene();
    // A new scene in state "loading" with its queued load operation (the caller
    // owns one reference); a single load also queues an unused-asset collection.
    // Null without a loader.
    PreloadManagerOperation* BeginSceneLoad(const SceneLoadPaths& paths, int32_t loadMode, bool mustCompleteNow,
                                            RuntimeScene** scene);
    // BeginSceneLoad, then every queued operation completed; the operation is released.
    RuntimeScene* LoadSceneImmediately(const SceneLoadPaths& paths, int32_t loadMode);
    // By name (build index -1): a loaded scene bundle's scene first, then the build
    // list's. By build index: the build list's. An unknown scene is logged; an
    // index past the list fails silently.
    bool ResolveSceneForLoad(const char* name, int32_t buildIndex, SceneLoadPaths& paths);
    bool IsSceneInLoadedBundle(const char* name);

    // Refused (false) unless the scene is loaded and not already active; runs the
    // active-scene-changed hooks.
    bool MakeSceneActive(RuntimeScene* scene);
    // The active scene; without one, the scene being integrated; else null.
    RuntimeScene* GetActiveScene() override;
    RuntimeScene* GetIntegratingScene() override;
    RuntimeScene* FindSceneByHandle(int32_t handle) const;
    // Around a load operation's main-thread integration. Popping marks the scene
    // loaded and makes it active when no scene is.
    void PushIntegratingScene(RuntimeScene* scene);
    void PopIntegratingScene();

    bool UnloadSceneContents(RuntimeScene* scene);
    bool RemoveScene(RuntimeScene* scene);
    bool UnloadAndRemoveScene(RuntimeScene* scene);
    bool MergeSceneInto(RuntimeScene* source, RuntimeScene* destination);
    // After the old world was destroyed: every loaded scene is reported unloaded and
    // freed; scenes still loading are kept.
    void UnloadAllScenes();

    int32_t GetSceneCount() const { return int32_t(m_Scenes.size()); }
    RuntimeScene* GetSceneAt(int32_t index) const { return m_Scenes[size_t(index)]; }

    // ---- Objects ----
    // Every game object that the teardown before a single load destroys: all but
    // those with hide flag 4 and persistent ones.
    void CollectWorldGameObjects(dynamic_array<int32_t>& instanceIDs);
    // Keeps a root game object (or a component's) out of every scene across single
    // loads; a child is refused with a warning.
    bool DontDestroyOnLoad(Object* object);
    // The kept game objects and everything they reference; destroyed ones leave the list.
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs);
    void ClearDontDestroyOnLoad() { m_DontDestroyOnLoad.clear(); }
    const dynamic_array<int32_t>& GetDontDestroyOnLoadList() const { return m_DontDestroyOnLoad; }

    // ---- ISceneRootRegistry ----
    void AddRootTransform(RuntimeScene& scene, Transform& transform) override { scene.AddRootTransform(transform); }
    void RemoveRootTransform(Transform& transform) override { RuntimeScene::RemoveRootTransform(transform); }

private:
    RuntimeScene* NewScene(const char* path, const char* sharedAssetsPath, int32_t buildIndex);
    int32_t IndexOf(const RuntimeScene* scene) const;
    void FreeScene(RuntimeScene* scene);

    dynamic_array<RuntimeScene*> m_Scenes = dynamic_array<RuntimeScene*>(kMemDynamicArray);
    RuntimeScene* m_ActiveScene = nullptr;
    dynamic_array<RuntimeScene*> m_IntegratingScenes = dynamic_array<RuntimeScene*>(kMemDynamicArray);
    dynamic_array<int32_t> m_DontDestroyOnLoad = dynamic_array<int32_t>(kMemDynamicArray);
    ISceneBuildList* m_BuildList = nullptr;
    ISceneBundleRegistry* m_BundleRegistry = nullptr;
    ISceneLoader* m_Loader = nullptr;
};

// The process-wide scene manager, created by the static initialisers; null outside
// their lifetime.
RuntimeSceneManager* GetRuntimeSceneManager();
