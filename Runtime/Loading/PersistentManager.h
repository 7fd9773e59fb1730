#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Loading/PendingObjectTable.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AwakeOrderQueue;
class IntegrationQueue;
class Object;
class SerializedFile;
struct FileIdentifier;

// Where an object is stored while the process runs: the global index of its file
// in the persistent manager and its local ID in that file. Ordered by file, then
// local ID.
struct GlobalObjectKey
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    friend bool operator<(const GlobalObjectKey& a, const GlobalObjectKey& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const GlobalObjectKey& a, const GlobalObjectKey& b) = default;
};

// A reference as a file stores it: the file's own local index of the target file
// (0 = the file itself, n = its nth external reference) and the local ID.
using LocalObjectKey = SerializedObjectIdentifier;

// The two-way mapping between global keys and positive instance IDs. IDs are even
// and handed out once per run: 2, 4, 6, ... and whole blocks for scene files, whose
// IDs are computed (first + 2 x local ID) and never enter the maps.
class ObjectIdentifierMap
{
public:
    bool InstanceIDToKey(int32_t instanceID, GlobalObjectKey& key) const;
    // 0 for file index -1.
    int32_t GetOrCreateInstanceID(const GlobalObjectKey& key);
    // Erases every mapping of the file and lists the IDs that had one.
    void RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs);
    void RemoveInstanceID(int32_t instanceID);
    // The IDs mapped to the file (blocks not included).
    void CollectLiveIDsOfFile(int32_t fileIndex, std::vector<int32_t>& instanceIDs) const;

    // A block of 2 x highestLocalID + 1 IDs after the last one handed out.
    void OpenBlock(int32_t fileIndex, int64_t highestLocalID);
    void CloseBlock();
    bool HasOpenBlock() const { return blockFile != -1; }
    int32_t GetBlockFirst() const { return blockFirst; }
    int32_t GetBlockLast() const { return blockLast; }
    int32_t GetLastID() const { return lastID; }
    size_t GetMappingCount() const { return idToKey.size(); }

private:
    std::map<GlobalObjectKey, int32_t> keyToID;
    std::map<int32_t, GlobalObjectKey> idToKey;
    int32_t lastID = 0;
    int32_t blockFirst = 0;
    int32_t blockLast = 0;
    int32_t blockFile = -1;
};

// One registered file: its open serialized file (null while closed), the local IDs
// whose stored objects were dropped, and the result of the last open attempt
// (0 opened, 1 format too new, anything else failed).
struct StreamRecord
{
    SerializedFile* file = nullptr;
    dynamic_array<int64_t>* removedLocalIDs = nullptr;
    int32_t lastResult = 0;
    // Opened by AttachExternalStream: never closed as idle.
    bool attached = false;
};

// What the bulk reads report as they go. done counts processed IDs up to total;
// the output (when set) receives done x scale / total (1.0 when total is 0);
// every callback runs for every object read.
struct LoadProgress
{
    using Output = void (*)(void* target, float progress);
    using Callback = void (*)(Object& object, void* userData);

    Output output = nullptr;
    void* outputTarget = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;

    // Reports into a float another thread may read.
    void SetOutput(std::atomic<float>& value);
    void Step();
    void ReportRead(Object& object) const;
};

// The registry of the serialized files the player reads and of the identity of
// every object stored in them, and the loader of those objects. Reading runs in
// two phases: an object is produced and its fields read into the pending table
// (on the loading thread or the main thread), then on the main thread it is
// integrated: entered into the instance-ID map and awoken.
//
// Locks, outermost first: the manager mutex (every read and lookup), the
// integration mutex (the pending table), the object-registry lock. The attached-
// set mutex is only ever taken alone.
//
// Exactly one instance exists while the engine runs (GetPersistentManager); the
// concrete class adds the table of path names. It is the object registry's
// persistent object store while it is the engine's manager.
class PersistentManager : public IPersistentObjectStore
{
public:
    static constexpr uint32_t kBuiltinResourcesOption = 0x1000000;
    static constexpr uint64_t kCacheBlockSize = 7168;

    PersistentManager();
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- Paths (the concrete class keeps the table) ----
    virtual int32_t InsertPathNameForFile(const FileIdentifier& identifier, bool create);
    // The file index of the path (letter case ignored); -1 when absent and create is false.
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    // The path as first registered; "" for an unknown index.
    virtual std::string PathIndexToPathName(int32_t fileIndex) = 0;
    virtual void PathIndexToFileIdentifier(int32_t fileIndex, FileIdentifier& identifier) = 0;

    // ---- Identifiers ----
    bool InstanceIDToGlobalKey(int32_t instanceID, GlobalObjectKey& key);
    int32_t LocalKeyToInstanceID(int32_t fileIndex, const LocalObjectKey& key) override;
    LocalObjectKey InstanceIDToLocalKey(int32_t instanceID) override;
    LocalObjectKey GlobalKeyToLocalKey(const GlobalObjectKey& key);
    int32_t GetInstanceIDForPath(const char* path, int64_t localID);
    ObjectIdentifierMap& GetIdentifiers() { return *identifiers; }
    int32_t GetReadingFileIndex() const override { return readingFileIndex; }

    // ---- Stored objects ----
    int32_t GetStoredClassID(int32_t instanceID);
    int32_t GetStoredClassIDForPath(const char* path, int64_t localID);
    bool IsObjectAvailable(int32_t instanceID) override;
    void ListStoredObjects(const char* path, std::vector<int64_t>& localIDs);
    void ListStoredObjectsWithClass(const char* path, std::vector<int64_t>& localIDs, std::vector<int32_t>& classIDs);

    // ---- Files ----
    // The record, the file opened on first use. The caller holds the manager mutex.
    StreamRecord& GetStream(int32_t fileIndex);
    // Null when the object is not stored there (or, without openFile, when its
    // file is not open yet).
    SerializedFile* FindStreamHoldingObject(int32_t fileIndex, int64_t localID, bool openFile = true);
    // Takes no lock.
    SerializedFile* GetSerializedFileForPath(const char* path);
    bool IsStreamOpen(const char* path);
    bool AttachExternalStream(const char* pathName, const char* filePath, uint32_t options, uint32_t baseOffset = 0,
                              int64_t length = -1);
    bool IsAttachedStream(const char* pathName);
    void CloseStream(const char* path, bool dropRemovedList);
    void UnloadIdleStreams();
    std::string DescribeLoadError(const char* path);
    void SetPathRemap(const char* pathName, const char* filePath);
    std::string RemapPath(const char* path);

    // ---- Objects leaving files ----
    // Mode 1 (a deletion) also takes an object not yet integrated out of the pending table.
    void DetachObjectFromFile(int32_t instanceID, int32_t mode) override;
    bool ForgetFileInstanceIDs(const char* path);
    void CollectLoadedObjectsOfFile(const char* path, std::set<int32_t>& instanceIDs);

    // Holds the manager mutex across several operations.
    void Lock() { m_ManagerMutex.Lock(); }
    void Unlock() { m_ManagerMutex.Unlock(); }
    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    // ---- Reading objects ----
    Object* LoadObject(int32_t instanceID) override;
    Object* ReadObjectNoAwake(int32_t instanceID);
    // The pending object of the ID (queued as asked), produced when absent; null
    // when it cannot be produced. Takes the integration mutex.
    Object* GetOrQueueObject(SerializedFile& holder, int64_t localID, int32_t instanceID, bool readRequested);
    Object* ProduceStoredObject(SerializedFile& holder, int64_t localID, int32_t instanceID);
    void MarkQueuedObjectRead(int32_t instanceID, const void* storedType, bool converted);
    Object* GetObjectNoRead(int32_t instanceID) override;
    Object* FindObjectInQueue(int32_t instanceID) override;
    Object* FindReadObjectInQueue(int32_t instanceID) override;

    void LoadObjectsThreaded(const int32_t* instanceIDs, int32_t count, LoadProgress& progress);
    // 0 on success, 1 when the path is unknown or its file cannot be opened. With
    // count -1 every stored object is read; instanceIDs (when given) receives the IDs.
    int32_t LoadFileContentsThreaded(const char* path, const int64_t* localIDs, int32_t* instanceIDs, int32_t count,
                                     bool sceneMode, LoadProgress& progress);
    int32_t LoadFileContents(const char* path);

    // The caller holds the integration mutex; it is released inside. The object
    // when it was read and is now integrated, else null.
    Object* IntegrateQueuedObject(int32_t instanceID);
    void AwakeAllQueuedObjects();
    void IntegrateAllQueuedObjects();
    void ReadPendingPlaceholders();
    void TakeQueuedObjects(const int32_t* instanceIDs, int32_t count, AwakeOrderQueue& queue);
    void PushQueuedInstanceIDs(IntegrationQueue& queue);
    // The caller holds the integration mutex.
    void CollectQueuedObjects(AwakeOrderQueue& queue);
    void DropAlreadyLoadedIDs(int32_t* instanceIDs, int32_t count);
    bool ReloadFromDisk(Object& object);

    size_t GetPendingCount();

protected:
    int32_t GetStreamCount() const { return int32_t(streams.size()); }
    // The path table of the concrete class is guarded by the manager mutex too.
    Mutex& GetManagerMutex() { return m_ManagerMutex; }
    // Called by the concrete class for every newly registered path.
    void AddStreamRecord();

private:
    using IndexMap = std::vector<std::pair<int32_t, int32_t>>; // sorted by key
    struct StoredLocation
    {
        GlobalObjectKey key;
        SerializedFile* holder = nullptr;
    };

    // The pending object of a stored ID (produced when absent), with where it is
    // stored; null when the ID names no stored object. The caller holds the manager mutex.
    Object* QueueStoredObject(int32_t instanceID, bool readRequested, StoredLocation& location);
    // Takes a deleted object's entry out of the pending table; the caller holds the manager mutex.
    void ForgetQueuedObject(int32_t instanceID);
    // GetObjectNoRead's answer under a single hold of the integration mutex: the
    // pending object, the live one, or a placeholder queued for an object of an
    // open file. False when the object may lie in a file not open yet: the caller
    // then asks the way that opens it. The caller holds the manager mutex.
    bool FindOrQueueInOpenFile(int32_t instanceID, Object*& object);
    // Produces the object of an ID the pending table does not hold and queues it;
    // null when it cannot be produced. The caller holds the integration mutex.
    Object* QueueNewObject(SerializedFile& holder, int64_t localID, int32_t instanceID, bool readRequested);

    // The object of the ID in the instance-ID map, looked up under the registry lock.
    static Object* FindRegisteredObject(int32_t instanceID);
    void BuildFileIndexMaps(int32_t fileIndex);
    void CloseStreamRecord(int32_t fileIndex, bool dropRemovedList);
    void MarkStoredObjectRemoved(const GlobalObjectKey& key);
    bool IsLocalIDRemoved(const StreamRecord& record, int64_t localID) const;
    void ReadInto(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID, Object& object,
                  bool persistent);
    // The objects of the table whose read was asked and completed, before or after
    // the placeholders. Caller holds the integration mutex.
    void CollectPendingIDs(dynamic_array<int32_t>& instanceIDs, bool placeholdersOnly);
    // Room in the pending table for a bulk read of count objects, made once
    // before the read rather than by growing the table step by step.
    void ReservePending(int32_t count);

    static const int32_t* FindIndex(const IndexMap& map, int32_t key);
    static void SetIndex(IndexMap& map, int32_t key, int32_t value);

    dynamic_array<StreamRecord> streams;
    std::vector<IndexMap> globalToLocal;
    std::vector<IndexMap> localToGlobal;
    std::vector<std::pair<std::string, std::string>> pathRemap; // sorted case-insensitively
    std::set<std::string> attachedPaths;
    int32_t readingFileIndex = -1;
    int32_t writingFileIndex = -1;
    ObjectIdentifierMap* identifiers;
    Mutex m_ManagerMutex;
    Mutex m_IntegrationMutex;
    Mutex m_AttachedMutex;
    PendingObjectTable m_Pending;
};

// The concrete manager: path names compared case-folded, the first spelling kept.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager() = default;
    ~PathNamePersistentManager() override;

    int32_t InsertPathName(const char* path, bool create) override;
    std::string PathIndexToPathName(int32_t fileIndex) override;
    void PathIndexToFileIdentifier(int32_t fileIndex, FileIdentifier& identifier) override;

private:
    std::map<std::string, int32_t> m_LoweredToIndex;
    std::vector<std::string> m_Paths;
};

// The engine's one manager (label Manager); null outside engine start and shutdown.
// Each of these also installs the manager as the persistent object store.
void CreatePathNamePersistentManager();
void DestroyPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
// Installs another manager (tests); returns the previous one.
PersistentManager* SetPersistentManager(PersistentManager* manager);

// The path name of the engine's built-in resource file and its redirections.
inline constexpr const char* kDefaultResourcesPath = "library/roved default resources";
inline constexpr const char* kEditorResourcesPath = "library/roved editor resources";
inline constexpr const char* kExtraResourcesPath = "Resources/roved_builtin_extra";
// Sets the redirections of the built-in resource files into the data folder.
void LoadBuiltinResourceFiles(PersistentManager& manager, const std::string& dataFolder);
