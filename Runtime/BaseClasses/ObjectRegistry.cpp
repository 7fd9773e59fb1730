/*
 * Keeps the global map from instance ID to live object, together with the lock that guards it, and
 * carries objects through creation, lookup, scanning and deletion. Creation sets the ID and the
 * class bits before the map insertion, because the map is keyed by the ID and the scans filter by
 * the bits. Lookups try the map first and then turn to the installed persistent store, which also
 * translates file references when no resolver is set. Deletion detaches an object from its file
 * before taking the registry lock, then unregisters, destructs and frees it under that lock. The
 * default cursor record at the end is separate state with its own create and release calls.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <algorithm>
#include <atomic>

namespace
{
Mutex& GetRegistryMutex()
{
    // A function-local static is constructed on first use, so another static initialiser may take
    // the lock before this file's own globals are set up.
    static Mutex mutex;
    return mutex;
}

// Runtime IDs are negative and even: the counter starts at -10 and moves by 2
// before each use. Atomic because scene handles are drawn from it without the
// registry lock while the loading thread may allocate IDs under the lock.
std::atomic<int32_t> gRuntimeInstanceIDCounter{-10};

// Neither this pointer nor the store below is owned here: the cleanup deletes neither, so whoever
// installs one must keep it alive until it is replaced or cleared.
SerializedReferenceResolver* gReferenceResolver;
IPersistentObjectStore* gPersistentObjectStore;
bool gDisallowImmediateDestroy;

void InitializeObjectRegistry(void*)
{
    GetRegistryMutex();
    GetClassRegistry();
    GetInstanceIDMap();
}

void CleanupObjectRegistry(void*)
{
    DeleteWithLabel(ObjectRegistryDetail::gInstanceIDMap, kMemBaseObject);
    ObjectRegistryDetail::gInstanceIDMap = nullptr;
    DestroyClassRegistry();
}

// The comma expression performs the registration as a side effect of initialising the constant;
// the value 0 itself is never read.
[[maybe_unused]] const int gRegistryRegistration =
    (RegisterStaticInitAndCleanup(&InitializeObjectRegistry, &CleanupObjectRegistry, 0), 0);

// The key is the object's own ID, so the ID must be set beforehand and stay unchanged while the
// object is in the map: deletion erases by that same ID. The caller holds the registry lock.
void InsertUnlocked(Object* object)
{
    GetInstanceIDMap().Insert(object->GetInstanceID(), object);
}
} // namespace

void LockObjectRegistry()
{
    GetRegistryMutex().Lock();
}

void UnlockObjectRegistry()
{
    GetRegistryMutex().Unlock();
}

int32_t AllocateRuntimeInstanceID()
{
    // fetch_sub returns the value before the subtraction, so the second "- 2" gives the value just
    // stored: the first call sees -10, stores -12 and returns -12. Relaxed order is enough because
    // only uniqueness matters, not the ordering of other memory.
    return gRuntimeInstanceIDCounter.fetch_sub(2, std::memory_order_relaxed) - 2;
}

InstanceIDMap* ObjectRegistryDetail::gInstanceIDMap;

InstanceIDMap& ObjectRegistryDetail::CreateInstanceIDMap()
{
    if (gInstanceIDMap == nullptr)
        gInstanceIDMap = NewWithLabel<InstanceIDMap>(kMemBaseObject);
    return *gInstanceIDMap;
}

void SetPersistentObjectStore(IPersistentObjectStore* store)
{
    gPersistentObjectStore = store;
}

IPersistentObjectStore* GetPersistentObjectStore()
{
    return gPersistentObjectStore;
}

// Returns the resolver that was active, so a caller can install its own for one transfer and put
// the former one back afterwards.
SerializedReferenceResolver* SetSerializedReferenceResolver(SerializedReferenceResolver* resolver)
{
    SerializedReferenceResolver* previous = gReferenceResolver;
    gReferenceResolver = resolver;
    return previous;
}

// ---- Registration ----

void Object::UpdateClassIDBits(Object* object)
{
    object->WriteClassIDBits(object->GetDynamicClassID());
}

void Object::RegisterWithNewInstanceID(Object* object)
{
    ObjectRegistryLock lock;
    object->SetInstanceID(AllocateRuntimeInstanceID());
    UpdateClassIDBits(object);
    InsertUnlocked(object);
}

void Object::InsertIntoInstanceIDMap(Object* object)
{
    InsertUnlocked(object);
}

void InsertIntoInstanceIDMapLocked(Object* object)
{
    ObjectRegistryLock lock;
    InsertUnlocked(object);
}

// Expects an object whose instance ID is already set, and a caller that holds the registry lock.
void Object::RegisterLoadedObject(Object* object)
{
    UpdateClassIDBits(object);
    InsertUnlocked(object);
}

Object* Object::CreateByClassID(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const RTTI* record = GetRTTIByClassID(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // With a given ID, only the two default modes insert the object. In any other mode it comes
    // back with its ID and class bits set but outside the map, and lookups miss it until it is
    // registered, for example through RegisterLoadedObject.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        UpdateClassIDBits(object);
        if (mode == kCreateObjectDefault)
            InsertIntoInstanceIDMapLocked(object);
        else if (mode == kCreateObjectDefaultNoLock)
            InsertUnlocked(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        // In this mode the caller already holds the lock, so the steps of
        // RegisterWithNewInstanceID are repeated without taking it.
        object->SetInstanceID(AllocateRuntimeInstanceID());
        UpdateClassIDBits(object);
        InsertUnlocked(object);
    }
    else
    {
        RegisterWithNewInstanceID(object);
    }
    return object;
}

// ---- Lookup ----

Object* LoadObjectFromPersistentManager(int32_t instanceID)
{
    IPersistentObjectStore* store = GetPersistentObjectStore();
    // Runtime objects have negative IDs and no file behind them, so an ID such as -12 that the map
    // does not hold ends here as null without asking the store.
    if (instanceID <= 0 || store == nullptr)
        return nullptr;
    return store->LoadObject(instanceID);
}

Object* ResolveReadReference(int32_t instanceID, bool fromLoadingThread)
{
    // The loading thread must not trigger a read from here, so it takes the branch below, where
    // the store answers without reading.
    if (!fromLoadingThread)
        return DereferenceInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    IPersistentObjectStore* store = GetPersistentObjectStore();
    if (store == nullptr)
    {
        ObjectRegistryLock lock;
        return GetInstanceIDMap().Find(instanceID);
    }
    return store->GetObjectNoRead(instanceID);
}

Object* FindObjectForLoad(int32_t instanceID, uint32_t flags)
{
    if ((flags & kFindObjectWithoutLoading) == 0)
        return DereferenceInstanceID(instanceID);
    {
        ObjectRegistryLock lock;
        if (Object* object = GetInstanceIDMap().Find(instanceID))
            return object;
    }
    // The persistent manager takes its own lock; never call it under ours.
    IPersistentObjectStore* store = GetPersistentObjectStore();
    return store != nullptr ? store->FindReadObjectInQueue(instanceID) : nullptr;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (GetInstanceIDMap().Find(instanceID) != nullptr)
        return true;
    IPersistentObjectStore* store = GetPersistentObjectStore();
    return store != nullptr && store->IsObjectAvailable(instanceID);
}

void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    InstanceIDMap& map = GetInstanceIDMap();
    for (int i = 0; i < count; ++i)
    {
        if (map.Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

void InstanceIDToFileAndLocalID(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    // Reset first, so that ID 0, or having neither resolver nor store, yields a default identifier
    // instead of the caller's old contents.
    identifier = SerializedObjectIdentifier{};
    if (instanceID == 0)
        return;
    if (gReferenceResolver != nullptr)
        gReferenceResolver->InstanceIDToIdentifier(instanceID, identifier);
    else if (IPersistentObjectStore* store = GetPersistentObjectStore())
        identifier = store->InstanceIDToLocalKey(instanceID);
}

void FileAndLocalIDToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    instanceID = 0;
    if (gReferenceResolver != nullptr)
        gReferenceResolver->IdentifierToInstanceID(identifier, instanceID);
    else if (IPersistentObjectStore* store = GetPersistentObjectStore())
        instanceID = store->LocalKeyToInstanceID(store->GetReadingFileIndex(), identifier);
}

// ---- Scans ----

void Object::CollectObjectsOfClass(int32_t classID, dynamic_array<Object*>& objects, bool sorted)
{
    const ClassRegistry& classes = GetClassRegistry();
    // Results are appended, and only the part from this position on is sorted, so entries the
    // caller already had keep their place. An index is kept because push_back may reallocate and
    // invalidate iterators. Ascending order puts runtime objects first, the newest leading: -14,
    // -12, 5, 8.
    const size_t first = objects.size();
    GetInstanceIDMap().ForEach(
        [&](int32_t, Object* object)
        {
            if (object != nullptr && classes.IsDerivedFrom(object->GetClassIDFromFlags(), classID))
                objects.push_back(object);
        });
    if (sorted)
        std::sort(objects.begin() + first, objects.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::CollectInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& instanceIDs, bool sorted)
{
    const ClassRegistry& classes = GetClassRegistry();
    const size_t first = instanceIDs.size();
    GetInstanceIDMap().ForEach(
        [&](int32_t instanceID, Object* object)
        {
            if (object != nullptr && classes.IsDerivedFrom(object->GetClassIDFromFlags(), classID))
                instanceIDs.push_back(instanceID);
        });
    if (sorted)
        std::sort(instanceIDs.begin() + first, instanceIDs.end());
}

// ---- Deletion ----

void Object::UnregisterForDeletion(Object* object)
{
    // The callbacks run first, while the object is still in the map under its ID and can be looked
    // up.
    if (object->m_EventList != nullptr)
    {
        FireEventCallbacks(object, kObjectEventWillBeDestroyed);
        object->ReleaseEventCallbacks();
    }
    // Must precede SetInstanceID(0), since the ID is the key to erase. CleanupBeforeDelete then
    // runs with the ID still readable but the object already gone from the map.
    GetInstanceIDMap().Erase(object->GetInstanceID());
    object->CleanupBeforeDelete();
    object->SetInstanceID(0);
    if (object->GetCachedScriptingObject() != nullptr)
        object->SetScriptWrapper(nullptr);
}

void DestroyUnregisteredObject(Object* object)
{
    // The label is stored in the object, so it is copied before the destructor ends the object's
    // lifetime. The destructor is virtual, so this call runs the most derived one.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void Object::DeleteRegistered(Object* object)
{
    UnregisterForDeletion(object);
    DestroyUnregisteredObject(object);
}

void DeleteObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    ObjectRegistryLock lock;
    Object::DeleteRegistered(object);
}

void DetachDeletedObjectFromFile(Object& object)
{
    // Positive IDs are those of file objects: a placeholder queued before its
    // read is not persistent yet, but it is in the queue all the same.
    IPersistentObjectStore* store = GetPersistentObjectStore();
    if (store != nullptr && (object.IsPersistent() || object.GetInstanceID() > 0))
        store->DetachObjectFromFile(object.GetInstanceID(), 1);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // Comes before the lock because the store takes its own locks ahead of the registry's, and
    // before unregistering because that clears the ID the store needs.
    DetachDeletedObjectFromFile(*object);
    DeleteObjectLocked(object);
}

void UnloadPersistentObject(int32_t instanceID)
{
    // Mode 0 drops the binding without marking the local ID as removed, unlike the mode 1 used for
    // deletion, so the object can be read from its file again.
    if (IPersistentObjectStore* store = GetPersistentObjectStore())
        store->DetachObjectFromFile(instanceID, 0);
    // One lock spans the lookup and the deletion, so no other holder of the lock can delete the
    // object in between.
    ObjectRegistryLock lock;
    if (Object* object = GetInstanceIDMap().Find(instanceID))
        Object::DeleteRegistered(object);
}

void SetDisallowImmediateDestroy(bool disallow)
{
    gDisallowImmediateDestroy = disallow;
}

bool GetDisallowImmediateDestroy()
{
    return gDisallowImmediateDestroy;
}

// ---- Default cursor ----

namespace
{
struct DefaultCursorState
{
    CursorRecord defaultCursor{};
    CursorRecord currentCursor{};
    bool changed = false;
};
DefaultCursorState* gCursor;
} // namespace

void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY)
{
    if (gCursor == nullptr)
        gCursor = NewWithLabel<DefaultCursorState>(kMemBaseObject);
    // A null texture still creates the record, so the getters stop returning null, but it leaves
    // both cursors and the changed flag as they were.
    if (texture == nullptr)
        return;
    gCursor->defaultCursor.textureInstanceID = texture->GetInstanceID();
    gCursor->defaultCursor.hotspotX = hotspotX;
    gCursor->defaultCursor.hotspotY = hotspotY;
    gCursor->currentCursor = gCursor->defaultCursor;
    gCursor->changed = true;
}

const CursorRecord* GetDefaultCursorRecord()
{
    return gCursor != nullptr ? &gCursor->defaultCursor : nullptr;
}

const CursorRecord* GetCurrentCursorRecord()
{
    return gCursor != nullptr ? &gCursor->currentCursor : nullptr;
}

bool GetCursorChanged()
{
    return gCursor != nullptr && gCursor->changed;
}

void SetCursorChanged(bool changed)
{
    if (gCursor != nullptr)
        gCursor->changed = changed;
}

void ReleaseDefaultCursor()
{
    DeleteWithLabel(gCursor, kMemBaseObject);
    // With the pointer cleared, the getters report null and false again, and a later
    // SetDefaultCursor starts from a fresh record.
    gCursor = nullptr;
}
