#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ArchiveStorageReader;

// One asset offered by a bundle: where its preload run starts in the preload
// table, how long it is, and the asset itself.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// The table of contents of a loaded asset-bundle archive: its assets by path, the
// objects each asset needs loaded first, the class versions it was built with,
// its name and dependencies, and whether it holds scenes. It keeps the archive
// it was read from until it is unloaded; only UnloadAssetBundle destroys it.
class AssetBundle : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, ClassID::AssetBundle)
    ROVED_DECLARE_TRANSFER()
public:
    // Paths compare byte-wise; equal paths keep their insertion order.
    using Container = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;
    static constexpr uint32_t kHelperHideFlags = 61;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    // The unused-asset collection never collects a bundle.
    bool IsReferenceScanExempt() const override { return true; }

    void RebuildIndexes();
    // The container entries a non-empty name matches: the exact path (the name
    // lower-cased, '\' read as '/'), else, for a name without '/', the first
    // path whose file name is the name (with an extension) or every entry of that
    // short name (without).
    std::vector<const AssetInfo*> GetContainerRange(const std::string& name) const;
    // Appends the preload run of the asset and answers true when the bundle offers it.
    bool FindAssetInfo(int32_t instanceID, dynamic_array<int32_t>& preload) const;
    // Loads the objects the asset needs (only scripts when asked).
    void PreloadAssetDependencies(const AssetInfo& info, bool scriptsOnly);
    // The assets stored under the name (every asset when empty) the matcher takes
    // (the managed side matches by its wrapper class), or whose class is the class
    // or derives from it, in container order; each taken asset's dependencies are
    // loaded with it.
    using AssetMatcher = std::function<bool(Object& asset)>;
    std::vector<Object*> LoadAssetsWithSubAssets(const std::string& name, const AssetMatcher& matches);
    std::vector<Object*> LoadAssetsWithSubAssets(const std::string& name, int32_t classID);
    // A scene bundle's scene names (the short name of every path, in order).
    std::vector<std::string> CollectSceneNames() const;

    const Container& GetContainer() const { return m_Container; }
    Container& GetContainer() { return m_Container; }
    std::vector<PPtr<Object>>& GetPreloadTable() { return m_PreloadTable; }
    const std::vector<PPtr<Object>>& GetPreloadTable() const { return m_PreloadTable; }
    AssetInfo& GetMainAsset() { return m_MainAsset; }
    std::map<int32_t, int32_t>& GetClassVersionMap() { return m_ClassVersionMap; }
    const std::map<int32_t, int32_t>& GetClassVersionMap() const { return m_ClassVersionMap; }
    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    // The stored object lacked its table of assets or its name: not a usable bundle.
    bool IsStoredTableMissing() const { return m_StoredTableMissing; }
    void SetRuntimeCompatibility(uint32_t value) { m_RuntimeCompatibility = value; }
    const std::string& GetAssetBundleName() const { return m_AssetBundleName; }
    void SetAssetBundleName(const std::string& name) { m_AssetBundleName = name; }
    const std::vector<std::string>& GetDependencies() const { return m_Dependencies; }
    std::vector<std::string>& GetDependencies() { return m_Dependencies; }
    bool IsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    void SetStreamedSceneAssetBundle(bool value) { m_IsStreamedSceneAssetBundle = value; }

    ArchiveStorageReader* GetArchiveReader() const { return m_ArchiveReader; }
    // The bundle takes over the caller's reference.
    void SetArchiveReader(ArchiveStorageReader* reader) { m_ArchiveReader = reader; }
    const std::string& GetStorageFolder() const { return m_StorageFolder; }
    bool IsStorageFolderCached() const { return m_StorageFolderIsCached; }
    void SetStorageFolder(const std::string& folder, bool cached)
    {
        m_StorageFolder = folder;
        m_StorageFolderIsCached = cached;
    }

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    AssetInfo m_MainAsset;
    std::map<int32_t, int32_t> m_ClassVersionMap;
    uint32_t m_RuntimeCompatibility;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
    bool m_StoredTableMissing = false;

    std::multimap<std::string, AssetInfo> m_ShortNameIndex;
    std::unordered_map<int32_t, const AssetInfo*> m_AssetByInstanceID;
    ArchiveStorageReader* m_ArchiveReader;
    std::string m_StorageFolder;
    bool m_StorageFolderIsCached;
};

// The short name of a path: its file name without the extension.
std::string GetAssetShortName(const std::string& path);

// Unloads the bundle: unregisters it, forgets (or, with unloadAllLoadedObjects,
// destroys) the objects loaded from its files, destroys the bundle object, closes
// its files and archive, and releases or deletes its storage folder. A second
// call reports "Resource file has already been unloaded.".
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
