#pragma once

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <cstdint>
#include <vector>

class RuntimeScene;

// Loads a scene: on the loading thread its shared assets' preload list, the
// shared-assets file and the level file's objects (with one block of IDs, not
// persistent); assets stream to the main thread through the queues, the scene's
// objects wait in the awake queue. On the main thread, once the queues drained
// and activation is allowed, the scene is activated: a single load first
// destroys the previous scene's objects, then the new ones are registered, the
// scene's level managers bound and everything awoken.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(RuntimeScene& scene, const char* levelPath, int32_t loadMode, bool mustCompleteNow);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override
    {
        m_AllowSceneActivation.store(allow, std::memory_order_release);
    }
    bool MustCompleteNow() override { return m_MustCompleteNow; }

    void Perform() override;
    bool CanIntegrate(float budgetMilliseconds) override;
    void IntegrateMainThread() override;

private:
    ~LoadSceneOperation() override;

    void CloseLevelStreams();
    void AwakeSceneObjects();
    void ActivateAdditive();
    void ActivateSingle();
    // Cuts the loaded components whose game object is one the change destroys
    // loose from it, each reported once; answers their instance IDs.
    std::vector<int32_t> DetachComponentsFromPreviousScene();

    // The record is looked up by its handle: the scene manager may have dropped it.
    RuntimeScene* FindScene() const;

    int32_t m_SceneHandle;
    RuntimeScene* m_Scene = nullptr; // while it integrates
    EngineString m_LevelPath;
    EngineString m_AssetPath;
    AwakeOrderQueue m_AwakeQueue;
    int32_t m_Mode;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_ActivationAsked = false;
    bool m_MustCompleteNow;
    bool m_LevelFileFailed = false; // written by Perform, read on the main thread after it
    // The instance IDs of the level's scene objects; written by Perform likewise.
    std::vector<int32_t> m_SceneIDs;
};

// The engine step after a single-mode scene activation (renderer and device
// resets, quality settings); the player installs it.
using LevelLoadedCleanupFunction = void (*)();
void SetLevelLoadedCleanupFunction(LevelLoadedCleanupFunction function);

// Makes the scene manager load scenes through the preload manager (done at
// start-up when the scene manager exists; call it when it was created later).
void InstallSceneLoader();
