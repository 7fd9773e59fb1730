/*
 * Stores the table of assets that a bundle archive offers, finds entries by path, file name or
 * short name, and loads them with the objects they need. Transfer fills the container and preload
 * table and then rebuilds two lookup indexes, so lookups rely on a finished transfer. Loading runs
 * from GetContainerRange through PreloadAssetDependencies, which asks the manager for what the
 * dependencies add. UnloadAssetBundle takes things down in a fixed order: registry entry, loaded
 * objects, the bundle with its archive, its serialized files, and last the storage folder.
 */
#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <set>
#include <type_traits>

ROVED_IMPLEMENT_OBJECT_CLASS(AssetBundle, "AssetBundle", false)

namespace
{
constexpr int16_t kAssetBundleLayoutVersion = 3;

// Turns "Assets\Hero.PNG" into "assets/hero.png". Only ASCII letters are folded, and only in the
// query: container keys are compared as stored, so a key with capitals would not match.
std::string NormalizeAssetQuery(const std::string& name)
{
    std::string query = name;
    for (char& c : query)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return query;
}

bool HasExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}
} // namespace

// Only the last dot counts: "assets/ui/hero.v2.png" gives "hero.v2". Letter case is kept.
std::string GetAssetShortName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// ---- Object ----

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_IsStreamedSceneAssetBundle(false),
      m_ArchiveReader(nullptr), m_StorageFolderIsCached(false)
{
    SetHideFlags(kHelperHideFlags);
}

AssetBundle::~AssetBundle()
{
    // A bundle destroyed by any path leaves no dangling entry in the registry.
    GetAssetBundleManager().UnregisterAssetBundle(*this);
    if (m_ArchiveReader != nullptr)
    {
        // The file system may already be gone at this point, in which case only the reader is
        // released. Unmounting comes first because it still works with the reader.
        if (AssetBundleFileSystem::Get() != nullptr)
            AssetBundleFileSystem::Get()->UnmountArchive(m_ArchiveReader);
        m_ArchiveReader->Release(kMemFile);
    }
}

// Whether the stored data held the field: always, except for a converting read.
template <class TransferFunction, class T> static bool TransferStored(TransferFunction& transfer, T& value, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        return transfer.Transfer(value, name);
    transfer.Transfer(value, name);
    return true;
}

// Shared by the converting read and the other transfers. The order of the calls is the order of
// the fields in the stored layout, so moving a line changes the format.
template <class TransferFunction> void AssetBundle::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    m_StoredTableMissing = !TransferStored(transfer, m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ClassVersionMap, "m_ClassVersionMap");
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kAssetBundleLayoutVersion);
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
    {
        // Replaces the constructor's 1, so data of version 1 or 2, for which the field is not
        // read, ends up with 0.
        m_RuntimeCompatibility = 0;
        if (transfer.StoredVersionEquals(1))
        {
            // The first layout: assets by path without preload runs.
            std::multimap<std::string, PPtr<Object>> container;
            PPtr<Object> mainAsset;
            m_StoredTableMissing = !transfer.Transfer(container, "m_Container");
            if (!m_StoredTableMissing)
            {
                // These entries get a preload size of 0, so loading one brings in no run from the
                // preload table.
                m_Container.clear();
                for (const auto& [path, asset] : container)
                    m_Container.emplace(path, AssetInfo{0, 0, asset});
            }
            if (transfer.Transfer(mainAsset, "m_MainAsset"))
                m_MainAsset = AssetInfo{0, 0, mainAsset};
            RebuildIndexes();
            return;
        }
        TransferFields(transfer);
        if (!transfer.StoredVersionEquals(2))
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    }
    else
    {
        TransferFields(transfer);
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    }
    // Every layout stores the table, and every one since the first the name: a
    // stored tree without them (damage renames its nodes) would otherwise load as
    // a nameless bundle holding nothing.
    if (!TransferStored(transfer, m_AssetBundleName, "m_AssetBundleName"))
        m_StoredTableMissing = true;
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    RebuildIndexes();
}

ROVED_IMPLEMENT_TRANSFER(AssetBundle)

// ---- Indexes and lookups ----

void AssetBundle::RebuildIndexes()
{
    // m_AssetByInstanceID points into m_Container, while m_ShortNameIndex holds copies of the
    // entries. Both go stale when the container changes, so this has to run again after each
    // change.
    m_ShortNameIndex.clear();
    m_AssetByInstanceID.clear();
    for (const auto& [path, info] : m_Container)
    {
        m_ShortNameIndex.emplace(GetAssetShortName(path), info);
        // The first entry in path order wins.
        m_AssetByInstanceID.emplace(info.asset.GetInstanceID(), &info);
    }
}

std::vector<const AssetInfo*> AssetBundle::GetContainerRange(const std::string& name) const
{
    std::vector<const AssetInfo*> range;
    const std::string query = NormalizeAssetQuery(name);
    for (auto [it, end] = m_Container.equal_range(query); it != end; ++it)
        range.push_back(&it->second);
    // An exact path match ends the search, and so does a query with a slash: a full path that is
    // not found does not fall back to its file name.
    if (!range.empty() || query.find('/') != std::string::npos)
        return range;

    if (HasExtension(query))
    {
        // Only the first path with this file name counts, together with all entries under that
        // same path. With "a/hero.png" and "b/hero.png" stored, "hero.png" finds just the first,
        // while "hero" finds both through the short names below.
        for (const auto& [path, info] : m_Container)
        {
            const size_t slash = path.rfind('/');
            if ((slash == std::string::npos ? path : path.substr(slash + 1)) != query)
                continue;
            for (auto [it, end] = m_Container.equal_range(path); it != end; ++it)
                range.push_back(&it->second);
            break;
        }
        return range;
    }
    for (auto [it, end] = m_ShortNameIndex.equal_range(query); it != end; ++it)
        range.push_back(&it->second);
    return range;
}

bool AssetBundle::FindAssetInfo(int32_t instanceID, dynamic_array<int32_t>& preload) const
{
    auto found = m_AssetByInstanceID.find(instanceID);
    if (found == m_AssetByInstanceID.end())
        return false;
    const AssetInfo& info = *found->second;
    for (int32_t i = 0; i < info.preloadSize; ++i)
    {
        // A run that leaves the table is cut short, and the result is still true: index 4 and size
        // 3 in a table of 6 add entries 4 and 5. Adding as size_t keeps two large int32_t values
        // from overflowing.
        const size_t index = size_t(info.preloadIndex) + size_t(i);
        if (info.preloadIndex < 0 || index >= m_PreloadTable.size())
            break;
        preload.push_back(m_PreloadTable[index].GetInstanceID());
    }
    return true;
}

// scriptsOnly goes to the manager's collection alone; the asset's own preload run is loaded either
// way. The IDs are gathered first and dereferenced afterwards, own run first.
void AssetBundle::PreloadAssetDependencies(const AssetInfo& info, bool scriptsOnly)
{
    dynamic_array<int32_t> preload(kMemTempAlloc);
    for (int32_t i = 0; i < info.preloadSize; ++i)
    {
        const size_t index = size_t(info.preloadIndex) + size_t(i);
        if (info.preloadIndex < 0 || index >= m_PreloadTable.size())
            break;
        preload.push_back(m_PreloadTable[index].GetInstanceID());
    }
    // Copied: reading objects may run code that changes this bundle.
    const std::vector<std::string> dependencies = m_Dependencies;
    GetAssetBundleManager().CollectPreloadObjects(this, dependencies, scriptsOnly, preload);
    for (int32_t instanceID : preload)
        DereferenceInstanceID(instanceID);
}

std::vector<Object*> AssetBundle::LoadAssetsWithSubAssets(const std::string& name, int32_t classID)
{
    return LoadAssetsWithSubAssets(name, [classID](Object& asset) { return asset.IsDerivedFrom(classID); });
}

std::vector<Object*> AssetBundle::LoadAssetsWithSubAssets(const std::string& name, const AssetMatcher& matches)
{
    std::vector<const AssetInfo*> range;
    if (name.empty())
    {
        for (const auto& entry : m_Container)
            range.push_back(&entry.second);
    }
    else
    {
        range = GetContainerRange(name);
    }
    std::vector<Object*> results;
    for (const AssetInfo* info : range)
    {
        const AssetInfo entry = *info;
        // The matcher needs a live object, so the asset is first loaded with a scripts-only pass.
        // The full pass follows only for assets that match, which spares the others that work.
        PreloadAssetDependencies(entry, true);
        Object* asset = DereferenceInstanceID(entry.asset.GetInstanceID());
        if (asset == nullptr || !matches(*asset))
            continue;
        PreloadAssetDependencies(entry, false);
        results.push_back(asset);
    }
    return results;
}

std::vector<std::string> AssetBundle::CollectSceneNames() const
{
    std::vector<std::string> names;
    if (!m_IsStreamedSceneAssetBundle)
        return names;
    for (const auto& entry : m_Container)
        names.push_back(GetAssetShortName(entry.first));
    return names;
}

// ---- Unloading ----

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    ArchiveStorageReader* reader = bundle.GetArchiveReader();
    ROVED_CHECK_VOID(reader != nullptr, "Resource file has already been unloaded.");
    // The folder, the flag and the file paths are copied out now, because the bundle and its
    // reader no longer exist when the last steps use them.
    const std::string storageFolder = bundle.GetStorageFolder();
    const bool storageIsCached = bundle.IsStorageFolderCached();
    const std::vector<ArchiveNode>& nodes = reader->GetNodes();
    const std::string mountPath =
        nodes.empty() ? std::string(AssetBundleFileSystem::kPrefix) : GetArchiveMountPath(nodes.front().path);
    std::vector<std::string> files;
    for (const ArchiveNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            files.push_back(JoinPath(mountPath, node.path));
    }

    PersistentManager* manager = GetPersistentManagerPtr();
    for (const std::string& path : files)
    {
        // Without a manager the object sweep is skipped, but the files and the storage folder are
        // still dealt with below.
        if (manager == nullptr)
            break;
        if (unloadAllLoadedObjects)
        {
            std::set<int32_t> loaded;
            manager->CollectLoadedObjectsOfFile(path.c_str(), loaded);
            // The bundle's own object may be among those loaded from its files. It is kept out of
            // the sweep, since it is still needed until UnloadPersistentObject.
            loaded.erase(bundle.GetInstanceID());
            for (int32_t instanceID : loaded)
            {
                // Each ID is looked up again, because deleting one object may already have removed
                // another from the set.
                if (Object* object = GetInstanceIDMap().Find(instanceID))
                    DeleteObject(object);
            }
        }
        manager->ForgetFileInstanceIDs(path.c_str());
    }

    // The bundle's destructor unmounts and releases the archive.
    UnloadPersistentObject(bundle.GetInstanceID());
    UnloadSerializedFiles(files);

    // Comes last, when the archive and its files are no longer in use. A cached folder stays on
    // disk and only loses its in-use mark; any other folder is deleted.
    if (!storageFolder.empty())
    {
        if (storageIsCached)
            GetCachingManager().ReleaseInUse(storageFolder);
        else
            DeleteIfExists(storageFolder, true);
    }
}
