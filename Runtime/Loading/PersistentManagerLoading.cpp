// The persistent manager's loading half: producing stored objects, reading them
// into the pending table, and integrating them on the main thread.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/IntegrationQueue.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr size_t kPlaceholderListReserve = 100;

// The manager whose mutex the calling thread holds while it reads an object into
// it (reads do not nest: see LoadObject).
thread_local PersistentManager* tReadingManager = nullptr;

const char kRecursiveSerialization[] =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
    "(Constructors of C# classes may not load objects either. See stacktrace.)";
} // namespace

// ---- Progress ----

void LoadProgress::SetOutput(std::atomic<float>& value)
{
    output = [](void* target, float progress)
    { static_cast<std::atomic<float>*>(target)->store(progress, std::memory_order_relaxed); };
    outputTarget = &value;
}

void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (output != nullptr)
        output(outputTarget, total == 0.0f ? 1.0f : done * scale / total);
}

void LoadProgress::ReportRead(Object& object) const
{
    for (const auto& [callback, userData] : callbacks)
        callback(object, userData);
}

// ---- Producing and queueing ----

Object* PersistentManager::ProduceStoredObject(SerializedFile& holder, int64_t localID, int32_t instanceID)
{
    int32_t classID = -1;
    ScriptTypeReference script;
    MemoryLabel label = kMemBaseObject;
    if (!holder.GetObjectInfo(localID, classID, script, label))
        return nullptr;

    Object* object = Object::CreateByClassID(classID, instanceID, label, kCreateObjectFromLoadingThread);
    ROVED_CHECK(object != nullptr, nullptr,
                "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build "
                "even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                classID);

    // A script component binds its script in its own read walk, before its
    // script fields are read.
    return object;
}

Object* PersistentManager::GetOrQueueObject(SerializedFile& holder, int64_t localID, int32_t instanceID,
                                            bool readRequested)
{
    MutexLock integration(m_IntegrationMutex);
    if (PendingObject* entry = m_Pending.Find(instanceID))
    {
        if (readRequested)
            entry->readRequested = 1;
        return entry->object;
    }
    return QueueNewObject(holder, localID, instanceID, readRequested);
}

Object* PersistentManager::QueueNewObject(SerializedFile& holder, int64_t localID, int32_t instanceID,
                                          bool readRequested)
{
    Object* object = ProduceStoredObject(holder, localID, instanceID);
    if (object == nullptr)
        return nullptr;
    PendingObject& entry = m_Pending.Insert(instanceID);
    entry.object = object;
    entry.classID = object->GetClassIDFromFlags();
    entry.readRequested = readRequested ? 1 : 0;
    return object;
}

void PersistentManager::MarkQueuedObjectRead(int32_t instanceID, const void* storedType, bool converted)
{
    MutexLock integration(m_IntegrationMutex);
    PendingObject* entry = m_Pending.Find(instanceID);
    if (entry == nullptr)
        return;
    entry->object->PrepareAfterRead();
    entry->storedType = storedType;
    entry->converted = converted ? 1 : 0;
    entry->readComplete = 1;
}

void PersistentManager::ReadInto(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID,
                                 Object& object, bool persistent)
{
    const TypeTree* storedType = nullptr;
    bool converted = false;
    readingFileIndex = fileIndex;
    tReadingManager = this;
    file.ReadObject(localID, SerializedFile::kReadOnLoadingThread, persistent, &storedType, &converted, object);
    tReadingManager = nullptr;
    readingFileIndex = -1;
    MarkQueuedObjectRead(instanceID, storedType, converted);
}

// ---- Single objects ----

Object* PersistentManager::QueueStoredObject(int32_t instanceID, bool readRequested, StoredLocation& location)
{
    if (!identifiers->InstanceIDToKey(instanceID, location.key))
        return nullptr;
    location.holder = FindStreamHoldingObject(location.key.serializedFileIndex, location.key.localIdentifierInFile);
    if (location.holder == nullptr)
        return nullptr;
    return GetOrQueueObject(*location.holder, location.key.localIdentifierInFile, instanceID, readRequested);
}

Object* PersistentManager::ReadObjectNoAwake(int32_t instanceID)
{
    MutexLock lock(m_ManagerMutex);
    {
        MutexLock integration(m_IntegrationMutex);
        PendingObject* entry = m_Pending.Find(instanceID);
        if (entry != nullptr && entry->readRequested)
            return entry->object; // read, or being read by this thread
    }
    StoredLocation location;
    Object* object = QueueStoredObject(instanceID, true, location);
    if (object == nullptr)
        return nullptr;
    ReadInto(*location.holder, location.key.serializedFileIndex, location.key.localIdentifierInFile, instanceID,
             *object, true);
    return object;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    // A dereference from inside this thread's read may name an object of the batch
    // being read: awoken alone, ahead of the batch's check, it would build on
    // neighbours still unchecked (a transform's tree with children that did not load).
    ROVED_CHECK(tReadingManager != this, nullptr, "%s", kRecursiveSerialization);
    m_IntegrationMutex.Lock();
    if (Object* integrated = IntegrateQueuedObject(instanceID))
        return integrated;

    MutexLock lock(m_ManagerMutex);
    ROVED_CHECK(readingFileIndex == -1, nullptr, "%s", kRecursiveSerialization);
    // Another dereference may have integrated it while this one waited.
    if (Object* live = FindRegisteredObject(instanceID))
        return live;
    if (ReadObjectNoAwake(instanceID) == nullptr)
        return nullptr;
    IntegrateAllQueuedObjects();
    return FindRegisteredObject(instanceID);
}

Object* PersistentManager::FindRegisteredObject(int32_t instanceID)
{
    // Any thread may dereference: only the main thread reads the map unlocked.
    ObjectRegistryLock registry;
    return GetInstanceIDMap().Find(instanceID);
}

Object* PersistentManager::IntegrateQueuedObject(int32_t instanceID)
{
    PendingObject* entry = m_Pending.Find(instanceID);
    if (entry == nullptr || !entry->readComplete)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = entry->object;
    m_Pending.Erase(*entry);
    {
        ObjectRegistryLock registry;
        Object::RegisterLoadedObject(object);
    }
    m_IntegrationMutex.Unlock();
    // Unlocked: awake code may load more objects. The load-time check first, as
    // for every object awoken from a file.
    object->CheckConsistency();
    object->AwakeAfterLoad(kAwakeFromLoad);
    return object;
}

Object* PersistentManager::GetObjectNoRead(int32_t instanceID)
{
    // The references of an object being read, on the thread that holds the
    // manager mutex to read it: answered and queued under one hold of the
    // integration mutex instead of two (a million objects make a million
    // references to objects not read yet).
    Object* object = nullptr;
    if (tReadingManager == this && FindOrQueueInOpenFile(instanceID, object))
        return object;
    // The pending table first: most references of a file's objects point to
    // objects of the same file, read or queued just before. Objects move from the
    // table to the registry, never back, so asking the table first cannot miss
    // one that moves in between.
    if (Object* pending = FindObjectInQueue(instanceID))
        return pending;
    if (Object* live = FindRegisteredObject(instanceID))
        return live;
    MutexLock lock(m_ManagerMutex);
    StoredLocation location;
    return QueueStoredObject(instanceID, false, location);
}

bool PersistentManager::FindOrQueueInOpenFile(int32_t instanceID, Object*& object)
{
    MutexLock integration(m_IntegrationMutex);
    if (PendingObject* entry = m_Pending.Find(instanceID))
    {
        object = entry->object;
        return true;
    }
    object = FindRegisteredObject(instanceID);
    GlobalObjectKey key;
    if (object != nullptr || !identifiers->InstanceIDToKey(instanceID, key))
        return true;
    // Opening a file is left to the other way: not under the integration mutex.
    SerializedFile* holder = FindStreamHoldingObject(key.serializedFileIndex, key.localIdentifierInFile, false);
    if (holder == nullptr)
        return false;
    // Still under the integration mutex: the table was found not to hold the ID.
    object = QueueNewObject(*holder, key.localIdentifierInFile, instanceID, false);
    return true;
}

Object* PersistentManager::FindObjectInQueue(int32_t instanceID)
{
    MutexLock integration(m_IntegrationMutex);
    PendingObject* entry = m_Pending.Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

Object* PersistentManager::FindReadObjectInQueue(int32_t instanceID)
{
    MutexLock integration(m_IntegrationMutex);
    PendingObject* entry = m_Pending.Find(instanceID);
    return entry != nullptr && entry->readComplete ? entry->object : nullptr;
}

void PersistentManager::ReservePending(int32_t count)
{
    if (count <= 0)
        return;
    MutexLock integration(m_IntegrationMutex);
    m_Pending.Reserve(uint32_t(count));
}

size_t PersistentManager::GetPendingCount()
{
    MutexLock integration(m_IntegrationMutex);
    return m_Pending.Size();
}

// ---- Integration ----

void PersistentManager::CollectPendingIDs(dynamic_array<int32_t>& instanceIDs, bool placeholdersOnly)
{
    m_Pending.ForEach(
        [&](PendingObject& entry)
        {
            if (!placeholdersOnly || !entry.readRequested)
                instanceIDs.push_back(entry.instanceID);
        });
}

void PersistentManager::ReadPendingPlaceholders()
{
    dynamic_array<int32_t> placeholders(kMemTempAlloc);
    placeholders.reserve(kPlaceholderListReserve);
    for (;;)
    {
        placeholders.clear();
        {
            MutexLock integration(m_IntegrationMutex);
            CollectPendingIDs(placeholders, true);
        }
        if (placeholders.empty())
            return;
        for (int32_t instanceID : placeholders)
            ReadObjectNoAwake(instanceID);
    }
}

void PersistentManager::CollectQueuedObjects(AwakeOrderQueue& queue)
{
    m_Pending.ForEach([&](PendingObject& entry) { queue.Add({entry.object, entry.instanceID, entry.classID}); });
}

void PersistentManager::AwakeAllQueuedObjects()
{
    AwakeOrderQueue queue(kMemTempAlloc);
    {
        MutexLock integration(m_IntegrationMutex);
        CollectQueuedObjects(queue);
        m_Pending.Clear();
    }
    queue.RegisterAll();
    queue.AwakeAllLoaded();
}

void PersistentManager::IntegrateAllQueuedObjects()
{
    MutexLock lock(m_ManagerMutex);
    while (GetPendingCount() != 0)
    {
        ReadPendingPlaceholders();
        AwakeAllQueuedObjects();
    }
}

void PersistentManager::TakeQueuedObjects(const int32_t* instanceIDs, int32_t count, AwakeOrderQueue& queue)
{
    MutexLock integration(m_IntegrationMutex);
    // A scene load takes every pending object: the table is then emptied at once
    // instead of entry by entry. A taken entry keeps no object, so an ID given
    // twice is queued once.
    uint32_t taken = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        PendingObject* entry = m_Pending.Find(instanceIDs[i]);
        if (entry == nullptr || entry->object == nullptr)
            continue;
        queue.Add({entry->object, entry->instanceID, entry->classID});
        entry->object = nullptr;
        ++taken;
    }
    if (taken == m_Pending.Size())
    {
        m_Pending.Clear();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (PendingObject* entry = m_Pending.Find(instanceIDs[i]))
            m_Pending.Erase(*entry);
    }
}

void PersistentManager::PushQueuedInstanceIDs(IntegrationQueue& queue)
{
    AwakeOrderQueue ordered(kMemTempAlloc);
    {
        MutexLock integration(m_IntegrationMutex);
        CollectQueuedObjects(ordered);
    }
    for (int32_t category = 0; category < AwakeOrderQueue::kCategoryCount; ++category)
    {
        for (const AwakeOrderQueue::Entry& entry : ordered.GetCategory(category))
            queue.Push(&entry.instanceID);
    }
}

void PersistentManager::DropAlreadyLoadedIDs(int32_t* instanceIDs, int32_t count)
{
    {
        MutexLock integration(m_IntegrationMutex);
        if (m_Pending.Size() != 0)
        {
            dynamic_array<int32_t> pending(kMemTempAlloc);
            pending.reserve(m_Pending.Size());
            CollectPendingIDs(pending, false);
            std::sort(pending.begin(), pending.end());
            for (int32_t i = 0; i < count; ++i)
            {
                if (std::binary_search(pending.begin(), pending.end(), instanceIDs[i]))
                    instanceIDs[i] = 0;
            }
        }
    }
    ObjectRegistryLock registry;
    ClearLoadedInstanceIDs(instanceIDs, count);
}

// ---- Bulk reads ----

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int32_t count, LoadProgress& progress)
{
    if (count <= 0)
        return;
    MutexLock lock(m_ManagerMutex);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    DropAlreadyLoadedIDs(ids.data(), count);
    ReservePending(count);
    for (int32_t instanceID : ids)
    {
        progress.Step();
        if (instanceID == 0)
            continue;
        StoredLocation location;
        Object* object = QueueStoredObject(instanceID, true, location);
        if (object == nullptr)
            continue;
        ReadInto(*location.holder, location.key.serializedFileIndex, location.key.localIdentifierInFile, instanceID,
                 *object, true);
        progress.ReportRead(*object);
    }
    ReadPendingPlaceholders();
}

int32_t PersistentManager::LoadFileContentsThreaded(const char* path, const int64_t* localIDs, int32_t* instanceIDs,
                                                    int32_t count, bool sceneMode, LoadProgress& progress)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, true);
    if (index == -1 || GetStream(index).file == nullptr)
        return 1;
    SerializedFile* file = streams[size_t(index)].file;

    std::vector<int64_t> listed;
    if (count == -1)
    {
        ListStoredObjects(path, listed);
        localIDs = listed.data();
        count = int32_t(listed.size());
        progress.total += float(count);
    }
    dynamic_array<int32_t> ownIDs(kMemTempAlloc);
    if (instanceIDs == nullptr)
    {
        ownIDs.resize(size_t(count), 0);
        instanceIDs = ownIDs.data();
    }

    // Scene objects get one contiguous block of IDs that maps to the file only
    // while they are read. A block that would run past the largest ID, or that
    // negative local IDs would fall outside of (and share one ID), is not opened:
    // the IDs come from the maps and are forgotten after the read instead.
    int64_t highest = 0;
    int64_t lowest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        highest = std::max(highest, localIDs[i]);
        lowest = std::min(lowest, localIDs[i]);
    }
    const bool useBlock =
        sceneMode && lowest >= 0 && highest <= (int64_t(INT32_MAX) - 4 - identifiers->GetLastID()) / 2;
    if (useBlock)
    {
        identifiers->OpenBlock(index, highest);
        for (int32_t i = 0; i < count; ++i)
            instanceIDs[i] = identifiers->GetBlockFirst() + int32_t(2 * localIDs[i]);
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            instanceIDs[i] = identifiers->GetOrCreateInstanceID(GlobalObjectKey{index, localIDs[i]});
        if (!sceneMode)
            DropAlreadyLoadedIDs(instanceIDs, count);
    }

    ReservePending(count);
    for (int32_t i = 0; i < count; ++i)
    {
        progress.Step();
        if (instanceIDs[i] == 0)
            continue;
        Object* object = GetOrQueueObject(*file, localIDs[i], instanceIDs[i], true);
        if (object == nullptr)
            continue;
        ReadInto(*file, index, localIDs[i], instanceIDs[i], *object, !sceneMode);
        progress.ReportRead(*object);
    }

    ReadPendingPlaceholders();
    if (useBlock)
        identifiers->CloseBlock();
    else if (sceneMode)
    {
        for (int32_t i = 0; i < count; ++i)
            identifiers->RemoveInstanceID(instanceIDs[i]);
    }
    return 0;
}

int32_t PersistentManager::LoadFileContents(const char* path)
{
    MutexLock lock(m_ManagerMutex);
    LoadProgress progress;
    const int32_t result = LoadFileContentsThreaded(path, nullptr, nullptr, -1, false, progress);
    AwakeAllQueuedObjects();
    return result;
}

// ---- Reloading ----

bool PersistentManager::ReloadFromDisk(Object& object)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t instanceID = object.GetInstanceID();
    GlobalObjectKey key;
    ROVED_CHECK_OBJECT(identifiers->InstanceIDToKey(instanceID, key), instanceID, false,
                       "Trying to reload asset from disk that is not stored on disk");
    SerializedFile* holder = FindStreamHoldingObject(key.serializedFileIndex, key.localIdentifierInFile);
    ROVED_CHECK_OBJECT(holder != nullptr, instanceID, false, "Trying to reload asset but can't find object on disk");
    const TypeTree* storedType = nullptr;
    bool converted = false;
    readingFileIndex = key.serializedFileIndex;
    holder->ReadObject(key.localIdentifierInFile, SerializedFile::kReadOnLoadingThread, true, &storedType, &converted,
                       object);
    object.PrepareAfterRead();
    readingFileIndex = -1;
    object.CheckConsistency();
    object.AwakeAfterLoad(kAwakeFromLoad);
    IntegrateAllQueuedObjects();
    return true;
}
