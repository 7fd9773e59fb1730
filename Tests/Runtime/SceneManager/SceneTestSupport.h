#pragma once

#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <map>
#include <string>
#include <vector>

// A load operation that does nothing by itself; the test integrates it.
class FakeSceneLoadOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
};

// Scene objects over the process's scene manager, with stand-ins for the layers
// the scene manager asks: a build list, loaded scene bundles, a loader that only
// records what it is asked, and a game-object utility that creates and destroys
// without the component rules. Every scene is removed when the test ends.
class SceneTest : public SceneObjectTest,
                  public IGameObjectUtility,
                  public ISceneBuildList,
                  public ISceneBundleRegistry,
                  public ISceneLoader
{
protected:
    void SetUp() override;
    void TearDown() override;

    using SceneObjectTest::AddComponent;
    RuntimeSceneManager& Scenes() { return *GetRuntimeSceneManager(); }
    // A loaded scene as a finished load leaves it (the first one becomes active).
    RuntimeScene* LoadedScene(const char* path, int32_t buildIndex = -1);

    // ---- IGameObjectUtility ----
    Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                   std::string* error) override;
    GameObject* CreateGameObject(const char* name, const char* const* componentNames) override;
    void DestroyObjectWithChecks(Object* object, bool force) override;

    // ---- ISceneBuildList: scene paths, level files "level<index>" ----
    int32_t GetSceneCount() override { return int32_t(buildScenes.size()); }
    int32_t GetSceneIndex(const char* name) override;
    std::string GetScenePath(int32_t index) override { return buildScenes[size_t(index)]; }
    std::string GetLevelFileName(int32_t index) override { return "level" + std::to_string(index); }

    // ---- ISceneBundleRegistry ----
    std::string GetSceneArchivePath(const char* name) override;
    void CollectPreloadDependencies(dynamic_array<int32_t>&, const std::vector<std::string>&) override {}

    // ---- ISceneLoader ----
    struct QueuedLoad
    {
        RuntimeScene* scene;
        std::string levelPath;
        int32_t mode;
        bool mustCompleteNow;
    };
    PreloadManagerOperation* QueueSceneLoad(RuntimeScene& scene, const char* levelPath, int32_t loadMode,
                                            bool mustCompleteNow) override;
    void ReleaseOperation(PreloadManagerOperation& operation) override { operation.Release(); }
    void QueueUnloadUnusedAssets() override { ++unloadUnusedAssetsRequests; }
    void CompleteQueuedOperations() override { ++completeRequests; }
    bool IsSerializedFileLoaded(const char* path) override { return loadedFiles.count(path) != 0; }

    std::vector<std::string> buildScenes;
    std::map<std::string, std::string> bundleScenes; // scene name -> archive path
    std::map<std::string, bool> loadedFiles;
    std::vector<QueuedLoad> queuedLoads;
    int32_t unloadUnusedAssetsRequests = 0;
    int32_t completeRequests = 0;
    // Components added through the utility: (game object name, class ID).
    std::vector<std::pair<std::string, int32_t>> addedComponents;
    // When set, adding is refused with this explanation.
    std::string refuseToAddWith;
    // Names given to CreateGameObject.
    std::vector<std::string> createdNames;
    // Game objects whose destruction is refused (as while they are being activated).
    std::vector<GameObject*> refuseToDestroy;
    std::vector<std::string> destroyed; // names of destroyed game objects, in order

private:
    std::vector<PreloadManagerOperation*> m_Operations;
    // The engine's utility, put back when the test ends.
    IGameObjectUtility* m_PreviousUtility = nullptr;
};
