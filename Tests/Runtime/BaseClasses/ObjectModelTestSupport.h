#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Registers the engine classes built so far into the global class registry
// unless it has them (the player does this once during engine initialisation).
void EnsureEngineClassesRegistered();

// A persistent manager backed by an in-memory table: positive instance IDs listed
// in it are "loaded" on first read by creating an object of the listed class under
// that ID. Installed as the engine's persistent manager while it lives.
class InMemoryPersistentManager : public PersistentManager
{
public:
    InMemoryPersistentManager();
    ~InMemoryPersistentManager() override;

    // Lists a file object: reading the ID creates an object of the class.
    void AddFileObject(int32_t instanceID, int32_t classID, const char* path = "", int64_t localFileID = 0);
    int ReadCount(int32_t instanceID) const;
    const std::vector<int32_t>& ReadRequests() const { return m_ReadRequests; }
    const std::vector<std::pair<int32_t, bool>>& ForgetCalls() const { return m_ForgetCalls; }

    Object* ReadObject(int32_t instanceID) override;
    Object* FindObjectForLoadingThread(int32_t instanceID) override;
    Object* FindLoadingObject(int32_t instanceID) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    void ForgetObject(int32_t instanceID, bool removeFromFile) override;
    void InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) override;
    void IdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) override;
    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) override;
    void LoadPreloadDataObjects(Object& preloadData) override;
    int32_t LoadFileCompletely(const char* path) override;

    // Called by LoadPreloadDataObjects and LoadFileCompletely when set.
    std::function<void(Object&)> onLoadPreloadData;
    std::function<int32_t(const char*)> onLoadFileCompletely;

private:
    struct FileObject
    {
        int32_t classID;
        std::string path;
        int64_t localFileID;
    };
    PersistentManager* m_Previous;
    std::map<int32_t, FileObject> m_FileObjects;
    std::vector<int32_t> m_ReadRequests;
    std::vector<std::pair<int32_t, bool>> m_ForgetCalls;
};
