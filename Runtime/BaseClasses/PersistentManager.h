#pragma once

#include <cstdint>

class Object;

// The identifier of an object inside a serialized file: the file's index and the
// object's local identifier in it. All zero for "no file object".
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

// What the object model asks of the persistent manager, which owns the objects of
// serialized files (positive instance IDs). The serialization layer installs the
// engine's persistent manager; without one, positive IDs that are not loaded
// resolve to null.
class PersistentManager
{
public:
    virtual ~PersistentManager() = default;

    // The object of a file, read from its file when it is not loaded, or null.
    // Refuses (logs and returns null) while it is already reading an object.
    // Takes its own locks, then the registry lock.
    virtual Object* ReadObject(int32_t instanceID) = 0;
    // A reference read on the loading thread: the registry (under its lock), else
    // the object being loaded for the ID, else the object read now.
    virtual Object* FindObjectForLoadingThread(int32_t instanceID) = 0;
    // The object currently being loaded for the ID, or null; loads nothing.
    virtual Object* FindLoadingObject(int32_t instanceID) = 0;
    // True when the ID belongs to a file whose recorded class can be created.
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // Drops the object's file binding (and with removeFromFile its entry in the
    // file's object list) and clears its persistent flag.
    virtual void ForgetObject(int32_t instanceID, bool removeFromFile) = 0;
    virtual void InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) = 0;
    virtual void IdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) = 0;

    // The instance ID of the object with that local file ID in the file, allocated
    // when the object is not loaded yet.
    virtual int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) = 0;
    // Loads every object listed by a PreloadData object.
    virtual void LoadPreloadDataObjects(Object& preloadData) = 0;
    // Loads and integrates every object of the file; 0 on success.
    virtual int32_t LoadFileCompletely(const char* path) = 0;
};

PersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(PersistentManager* manager);
