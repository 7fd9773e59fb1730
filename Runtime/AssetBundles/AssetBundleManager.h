#pragma once

#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AssetBundle;

// The registry of loaded asset bundles: bundles by their build name (to follow
// dependencies), scene names of scene bundles (for scene loading), and the
// widening and ordering of the objects an asset needs before it is read. Entries
// name bundles without owning them; a bundle leaves the registry when it is
// unloaded or destroyed.
class AssetBundleManager : public ISceneBundleRegistry
{
public:
    AssetBundleManager();
    ~AssetBundleManager() override;

    void RegisterAssetBundle(AssetBundle& bundle);
    void UnregisterAssetBundle(AssetBundle& bundle);
    AssetBundle* FindAssetBundleByName(const std::string& name);
    std::string GetSceneArchivePath(const char* sceneName) override;
    void CollectPreloadDependencies(dynamic_array<int32_t>& preload,
                                    const std::vector<std::string>& dependencies) override;
    // Widens the list with the runs of not-yet-loaded assets of the bundle and its
    // dependencies (when dependency names are given), keeps only scripts when
    // asked, and orders it scripts first, then by file and local ID.
    void CollectPreloadObjects(AssetBundle* bundle, const std::vector<std::string>& dependencies, bool scriptsOnly,
                               dynamic_array<int32_t>& instanceIDs);

private:
    void Widen(AssetBundle* bundle, const std::vector<std::string>& dependencies, const dynamic_array<int32_t>& ids,
               std::vector<int32_t>& order, std::map<int32_t, bool>& seen);
    AssetBundle* FindOwner(int32_t instanceID, AssetBundle* bundle, const std::vector<std::string>& dependencies,
                           dynamic_array<int32_t>& run);
    AssetBundle* FindByNameLocked(const std::string& name) const;

    std::vector<std::pair<std::string, AssetBundle*>> m_BundlesByName;
    std::map<std::string, AssetBundle*> m_ScenesByName;
    ReadWriteLock m_Lock;
};

AssetBundleManager& GetAssetBundleManager();
