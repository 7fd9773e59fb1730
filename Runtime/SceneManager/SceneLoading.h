#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

class PreloadManagerOperation;
class RuntimeScene;

// What the scene manager asks of the layers that know which scenes exist and of
// the one that loads them. Each layer installs its side on the scene manager;
// until then no scene resolves and nothing loads.

// The build's list of scenes (the build settings).
class ISceneBuildList
{
public:
    virtual ~ISceneBuildList() = default;
    virtual int32_t GetSceneCount() = 0;
    // The index of the scene given by name or path; -1 when the build has none.
    virtual int32_t GetSceneIndex(const char* name) = 0;
    virtual std::string GetScenePath(int32_t index) = 0;
    // The level file that holds the scene ("level0", ...).
    virtual std::string GetLevelFileName(int32_t index) = 0;
};

// The scenes of loaded scene bundles.
class ISceneBundleRegistry
{
public:
    virtual ~ISceneBundleRegistry() = default;
    // The archive path of the scene of that name; empty when no bundle has it.
    virtual std::string GetSceneArchivePath(const char* name) = 0;
    // Replaces a scene's preload list with the assets it needs from the loaded
    // bundles of those names (and their dependencies), in loading order. Called
    // on the loading thread.
    virtual void CollectPreloadDependencies(dynamic_array<int32_t>& preload,
                                            const std::vector<std::string>& dependencies) = 0;
};

// The loading layer: the preload queue and the persistent manager.
class ISceneLoader
{
public:
    virtual ~ISceneLoader() = default;
    // Queues a load of the scene's level file on the preload queue. The operation
    // reads the scene's path and shared-assets path on the loading thread and calls
    // PushIntegratingScene / PopIntegratingScene around its integration. The caller
    // owns one reference of the returned operation.
    virtual PreloadManagerOperation* QueueSceneLoad(RuntimeScene& scene, const char* levelPath, int32_t loadMode,
                                                    bool mustCompleteNow) = 0;
    // Drops the caller's reference of an operation QueueSceneLoad returned; the scene
    // manager holds the operations of this layer without knowing their class.
    virtual void ReleaseOperation(PreloadManagerOperation& operation) = 0;
    // Queues an unused-asset collection behind what is queued; nobody keeps it.
    virtual void QueueUnloadUnusedAssets() = 0;
    // Performs and integrates every queued operation now.
    virtual void CompleteQueuedOperations() = 0;
    // True when the persistent manager has the serialized file of that path open.
    virtual bool IsSerializedFileLoaded(const char* path) = 0;
};
