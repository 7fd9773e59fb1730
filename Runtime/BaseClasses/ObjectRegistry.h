#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstdint>

struct SerializedObjectIdentifier; // Runtime/BaseClasses/SerializedReferences.h

// The object registry: the global map from instance ID to live object, guarded by
// one recursive lock. Insertions and deletions take the lock; lookups on the main
// thread take none (the map's read path is safe against a concurrent insert).
// The persistent manager takes its own locks before this one when it needs both;
// nothing here calls the persistent manager while holding the registry lock.

void LockObjectRegistry();
void UnlockObjectRegistry();

// Holds the registry lock for a scope.
class ObjectRegistryLock
{
public:
    ObjectRegistryLock() { LockObjectRegistry(); }
    ~ObjectRegistryLock() { UnlockObjectRegistry(); }
    ObjectRegistryLock(const ObjectRegistryLock&) = delete;
    ObjectRegistryLock& operator=(const ObjectRegistryLock&) = delete;
};

// The next runtime instance ID: -12, -14, ... never reused.
int32_t AllocateRuntimeInstanceID();

namespace ObjectRegistryDetail
{
extern InstanceIDMap* gInstanceIDMap;
InstanceIDMap& CreateInstanceIDMap();
} // namespace ObjectRegistryDetail

// The registry's map (created at static initialisation, or on first use).
inline InstanceIDMap& GetInstanceIDMap()
{
    InstanceIDMap* map = ObjectRegistryDetail::gInstanceIDMap;
    return map != nullptr ? *map : ObjectRegistryDetail::CreateInstanceIDMap();
}

// Inserts the object under the registry lock (objects created on the loading thread).
void InsertIntoInstanceIDMapLocked(Object* object);

// What the registry asks of the persistent manager (Runtime/Loading), which stores
// the objects of serialized files (positive IDs): reading them, finding them among
// the pending reads, dropping them from their files, and translating the
// references of the transfer walks. The persistent manager installs itself here
// while it exists; without it those objects resolve to null.
class IPersistentObjectStore
{
public:
    virtual ~IPersistentObjectStore() = default;
    // The object, read and integrated now when needed; null when it cannot be had.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // Live, pending, or a new placeholder read later; never reads.
    virtual Object* GetObjectNoRead(int32_t instanceID) = 0;
    // An object already being loaded (read or not yet); null for any other: never queues one.
    virtual Object* FindObjectInQueue(int32_t instanceID) = 0;
    virtual Object* FindReadObjectInQueue(int32_t instanceID) = 0;
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // mode 1 also marks the local ID removed from its file so it cannot be read again.
    virtual void DetachObjectFromFile(int32_t instanceID, int32_t mode) = 0;
    // The write direction, relative to the file being written.
    virtual SerializedObjectIdentifier InstanceIDToLocalKey(int32_t instanceID) = 0;
    // A reference read inside file fileIndex; 0 for local ID 0 or an unknown local file.
    virtual int32_t LocalKeyToInstanceID(int32_t fileIndex, const SerializedObjectIdentifier& key) = 0;
    virtual int32_t GetReadingFileIndex() const = 0;
};
void SetPersistentObjectStore(IPersistentObjectStore* store);
IPersistentObjectStore* GetPersistentObjectStore();

// Null for IDs <= 0; else the object the persistent object store loads. Objects of
// serialized files have positive IDs; without a store they resolve to null.
Object* LoadObjectFromPersistentManager(int32_t instanceID);

// The reference rule of the engine: 0 gives null; a live object is returned; any
// other ID is loaded from its serialized file, or null. Main thread only.
inline Object* DereferenceInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = GetInstanceIDMap().Find(instanceID))
        return object;
    return LoadObjectFromPersistentManager(instanceID);
}

bool IsObjectAvailable(int32_t instanceID);
// Replaces by 0 every ID of the array that is live in the map; the caller holds the lock.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count);

// Immediate deletion of one object (null is ignored): a persistent object is first
// dropped from its file, then it is unregistered, destructed and freed under the lock.
void DeleteObject(Object* object);
// The first step of every deletion: an object of a file leaves it, and one still
// waiting in the loading queue (read or not) leaves the queue, so that nothing
// integrates it after it is freed. Not under the registry lock.
void DetachDeletedObjectFromFile(Object& object);
// Object::DeleteRegistered under the lock; null is ignored.
void DeleteObjectLocked(Object* object);
// Drops a file object's binding, then deletes it when it is loaded.
void UnloadPersistentObject(int32_t instanceID);
// The second half of a batch deletion: destructor, then free with the object's label.
void DestroyUnregisteredObject(Object* object);

// Set around callbacks during which objects must not be destroyed immediately.
void SetDisallowImmediateDestroy(bool disallow);
bool GetDisallowImmediateDestroy();

// The default cursor fed from the player settings: the texture's instance ID and
// the hot spot, copied into the current cursor and marked changed.
struct CursorRecord
{
    int32_t reserved;
    int32_t textureInstanceID;
    float hotspotX;
    float hotspotY;
};
void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY);
// Null until the record was created.
const CursorRecord* GetDefaultCursorRecord();
const CursorRecord* GetCurrentCursorRecord();
bool GetCursorChanged();
void SetCursorChanged(bool changed);
void ReleaseDefaultCursor();
