/*
 * Loads the player's first level through the scene manager, either at once or as a queued
 * operation, and hands game-object destruction to the game-object utility.
 */
#include "Runtime/Misc/PlayerServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

void CreatePlayerPersistentManager(const std::string&) {}
void DestroyPlayerPersistentManager() {}
void StartBatchDeleteThread() {}
void StopBatchDeleteThread() {}
void InitializeBuiltinResources() {}
void CleanupBuiltinResources() {}
void UpdatePreloading() {}
void StopPreloadManager() {}
void DestroyPreloadManager() {}

void CreateAndActivateFirstScene()
{
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->CreateAndActivateScene();
}

PreloadManagerOperation* LoadFirstLevel(bool async)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    // This and the time reset run before the load in both modes, so the clearing touches no object
    // of the new level.
    scenes->ClearDontDestroyOnLoad();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime(true);

    SceneLoadPaths paths;
    BuildSettings* buildSettings = GetBuildSettings();
    // Without build settings or scenes the path keeps its default, while the file names and index
    // 0 below are set regardless.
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
    // A missing scene manager also gives null, so null alone does not show that the level was
    // loaded.
    return nullptr;
}

void DestroyGameObject(GameObject& gameObject)
{
    if (IGameObjectUtility* utility = GetGameObjectUtility())
        utility->DestroyObjectWithChecks(&gameObject, false);
}
