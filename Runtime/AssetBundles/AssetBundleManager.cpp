/*
 * Turns bundle names, scene names and instance IDs into what loading needs: a bundle, an archive
 * path or an ordered read list. The name and scene indexes share one read-write lock: registering
 * and unregistering take it for writing, lookups for reading. A preload list goes through
 * CollectPreloadObjects, where Widen follows each unloaded object to its owning bundle, AddRecord
 * attaches sort data, and the sorted IDs replace the caller's list. The lock is taken afresh for
 * each owner lookup, so it is not held across the recursion.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Loading/PersistentManager.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace
{
// One preload entry with its sort data, gathered up front so that sorting makes no manager calls.
struct PreloadRecord
{
    int32_t instanceID;
    GlobalObjectKey key;
    // -1 for a script and 0 for the rest, compared before the file key.
    int32_t orderKey;
};

// Holds the write side for its own lifetime, so every way out of a scope releases it. It keeps a
// reference, so the lock must outlive it.
class BundleRegistryWriteLock
{
public:
    explicit BundleRegistryWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~BundleRegistryWriteLock() { m_Lock.WriteUnlock(); }

private:
    ReadWriteLock& m_Lock;
};

// The read-side counterpart. FindByNameLocked relies on its caller holding one of these two.
class BundleRegistryReadLock
{
public:
    explicit BundleRegistryReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~BundleRegistryReadLock() { m_Lock.ReadUnlock(); }

private:
    ReadWriteLock& m_Lock;
};

// The record of one object of a preload list: its file order and whether it is a
// script (scripts come first); with scriptsOnly every other object is left out.
void AddRecord(int32_t instanceID, bool scriptsOnly, std::vector<PreloadRecord>& records)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    int32_t classID = 0;
    // A live object gives its class directly; otherwise the class stored in its file is used. With
    // neither, the class stays 0 and scriptsOnly drops the object.
    if (Object* live = GetInstanceIDMap().Find(instanceID))
        classID = live->GetClassIDFromFlags();
    else if (manager != nullptr)
        classID = manager->GetStoredClassID(instanceID);
    if (scriptsOnly && classID != ClassID::MonoScript)
        return;
    PreloadRecord record{instanceID, GlobalObjectKey{0, 0}, classID == ClassID::MonoScript ? -1 : 0};
    // An object with no file identity gets a zero key, whatever the failed call left there, so the
    // order stays predictable.
    if (manager == nullptr || !manager->InstanceIDToGlobalKey(instanceID, record.key))
        record.key = GlobalObjectKey{0, 0};
    records.push_back(record);
}

// Takes the registry lock for this one search, so the answer describes only that moment.
bool IsLoaded(int32_t instanceID)
{
    ObjectRegistryLock lock;
    return GetInstanceIDMap().Find(instanceID) != nullptr;
}
} // namespace

AssetBundleManager& GetAssetBundleManager()
{
    // Never destroyed: bundles destroyed during static cleanup still unregister.
    static AssetBundleManager* manager = new AssetBundleManager();
    return *manager;
}

AssetBundleManager::AssetBundleManager() = default;
AssetBundleManager::~AssetBundleManager() = default;

// Binary search that takes no lock itself: the caller must hold m_Lock. The vector must stay in
// strcmp order.
AssetBundle* AssetBundleManager::FindByNameLocked(const std::string& name) const
{
    auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                               [](const auto& entry, const std::string& key)
                               { return std::strcmp(entry.first.c_str(), key.c_str()) < 0; });
    // lower_bound gives the first name not less than the key, which may be a different one:
    // looking for "b" among "a" and "c" stops at "c", so equality is still tested.
    return it != m_BundlesByName.end() && it->first == name ? it->second : nullptr;
}

// Scene names are collected before the write lock is taken, which keeps that work out of the
// locked section. Name clashes resolve in opposite ways: a later bundle takes over a bundle name,
// while a scene name stays with the bundle that registered it first.
void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    const std::vector<std::string> scenes = bundle.CollectSceneNames();
    BundleRegistryWriteLock lock(m_Lock);
    const std::string& name = bundle.GetAssetBundleName();
    if (!name.empty())
    {
        // The search position doubles as the insertion point, which keeps the vector sorted
        // without a new sort.
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                   [](const auto& entry, const std::string& key)
                                   { return std::strcmp(entry.first.c_str(), key.c_str()) < 0; });
        if (it != m_BundlesByName.end() && it->first == name)
            it->second = &bundle;
        else
            m_BundlesByName.insert(it, {name, &bundle});
    }
    for (const std::string& scene : scenes)
    {
        if (!m_ScenesByName.emplace(scene, &bundle).second)
            WarningString(Format("Level '%s' is already registered with another AssetBundle", scene.c_str()));
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    // Both erasures below keep the remaining entries in order, so later binary searches still
    // work.
    BundleRegistryWriteLock lock(m_Lock);
    const std::string& name = bundle.GetAssetBundleName();
    if (!name.empty())
    {
        // The name entry goes whichever bundle holds it, as a second bundle of
        // the same name silently took it over.
        m_BundlesByName.erase(std::remove_if(m_BundlesByName.begin(), m_BundlesByName.end(),
                                             [&](const auto& entry) { return entry.first == name; }),
                              m_BundlesByName.end());
    }
    // Any entry still naming this bundle goes too: a destroyed bundle must leave
    // nothing behind that points at it.
    m_BundlesByName.erase(std::remove_if(m_BundlesByName.begin(), m_BundlesByName.end(),
                                         [&](const auto& entry) { return entry.second == &bundle; }),
                          m_BundlesByName.end());
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns.
    for (auto it = m_ScenesByName.begin(); it != m_ScenesByName.end();)
        it = it->second == &bundle ? m_ScenesByName.erase(it) : std::next(it);
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const std::string& name)
{
    BundleRegistryReadLock lock(m_Lock);
    return FindByNameLocked(name);
}

std::string AssetBundleManager::GetSceneArchivePath(const char* sceneName)
{
    // Held to the end, as the found bundle and its reader are still used after the map lookup.
    BundleRegistryReadLock lock(m_Lock);
    auto found = m_ScenesByName.find(sceneName != nullptr ? sceneName : "");
    if (found == m_ScenesByName.end())
        return std::string();
    ArchiveStorageReader* reader = found->second->GetArchiveReader();
    if (reader == nullptr || reader->GetNodes().empty())
        return std::string();
    // The mount folder follows from the archive's first node. With first node "CAB-12" and scene
    // "Level1", the "CAB-12/" mount path is joined with "BuildPlayer-Level1".
    return JoinPath(GetArchiveMountPath(reader->GetNodes().front().path), std::string("BuildPlayer-") + sceneName);
}

// ---- Preload lists ----

void AssetBundleManager::CollectPreloadDependencies(dynamic_array<int32_t>& preload,
                                                    const std::vector<std::string>& dependencies)
{
    // With no bundle of its own, the search for owners starts in the named dependencies alone.
    CollectPreloadObjects(nullptr, dependencies, false, preload);
}

AssetBundle* AssetBundleManager::FindOwner(int32_t instanceID, AssetBundle* bundle,
                                           const std::vector<std::string>& dependencies, dynamic_array<int32_t>& run)
{
    // The bundle itself is asked first, then the dependencies in list order; the first that knows
    // the object wins and fills run. Names that are not registered are passed over.
    BundleRegistryReadLock lock(m_Lock);
    if (bundle != nullptr && bundle->FindAssetInfo(instanceID, run))
        return bundle;
    for (const std::string& name : dependencies)
    {
        AssetBundle* dependency = FindByNameLocked(name);
        if (dependency != nullptr && dependency->FindAssetInfo(instanceID, run))
            return dependency;
    }
    return nullptr;
}

void AssetBundleManager::Widen(AssetBundle* bundle, const std::vector<std::string>& dependencies,
                               const dynamic_array<int32_t>& ids, std::vector<int32_t>& order,
                               std::map<int32_t, bool>& seen)
{
    for (int32_t instanceID : ids)
    {
        // Keeps each ID once, at its first appearance, and ends cycles: if object 5 has the run
        // {5, 7}, the order becomes 5, 7.
        if (!seen.emplace(instanceID, true).second)
            continue;
        order.push_back(instanceID);
        // A loaded object stays in the list, but its run is not followed.
        if (IsLoaded(instanceID))
            continue;
        dynamic_array<int32_t> run(kMemTempAlloc);
        AssetBundle* owner = FindOwner(instanceID, bundle, dependencies, run);
        if (owner == nullptr)
            continue;
        // The run is resolved against its owner's dependencies, not the caller's. If A depends on
        // B and B on C, an object of C in B's run is found through B's list.
        const std::vector<std::string> ownerDependencies = owner->GetDependencies();
        Widen(owner, ownerDependencies, run, order, seen);
    }
}

void AssetBundleManager::CollectPreloadObjects(AssetBundle* bundle, const std::vector<std::string>& dependencies,
                                               bool scriptsOnly, dynamic_array<int32_t>& instanceIDs)
{
    // The list is both input and output, so it is cleared only after the records are complete.
    if (instanceIDs.empty())
        return;
    std::vector<int32_t> order;
    if (dependencies.empty())
    {
        // Without dependency names nothing is widened and duplicates stay; the list is only
        // filtered and sorted.
        order.assign(instanceIDs.begin(), instanceIDs.end());
    }
    else
    {
        std::map<int32_t, bool> seen;
        Widen(bundle, dependencies, instanceIDs, order, seen);
    }

    std::vector<PreloadRecord> records;
    for (int32_t instanceID : order)
        AddRecord(instanceID, scriptsOnly, records);
    // Compares script flag, file index, then local ID: (-1, 3, 50) comes before (0, 1, 10), which
    // comes before (0, 1, 20). Stability keeps entries with equal keys, such as those with a zero
    // key, in the order they were collected.
    std::stable_sort(records.begin(), records.end(),
                     [](const PreloadRecord& a, const PreloadRecord& b)
                     {
                         return std::tie(a.orderKey, a.key.serializedFileIndex, a.key.localIdentifierInFile) <
                                std::tie(b.orderKey, b.key.serializedFileIndex, b.key.localIdentifierInFile);
                     });
    instanceIDs.clear();
    for (const PreloadRecord& record : records)
        instanceIDs.push_back(record.instanceID);
}
