#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Settings/RegisterSettingsClasses.h"
#include "Runtime/Transform/RegisterTransformClasses.h"

#include <algorithm>

void EnsureEngineClassesRegistered()
{
    // Checked on every call: the static-initialisation tests run the process's
    // cleanups, which destroy the class registry, and later tests need it back.
    if (Object::GetRTTIByClassID(ClassID::GlobalGameManager) != nullptr)
        return;
    RegisterRuntimeBaseClasses();
    RegisterRuntimeInputClasses();
    RegisterRuntimeTransformClasses();
    RegisterRuntimeSettingsClasses();
    RegisterRuntimeMonoClasses();
    RunClassRegistrations();
}

InMemoryPersistentManager::InMemoryPersistentManager() : m_Previous(GetPersistentManagerPtr())
{
    SetPersistentManager(this);
}

InMemoryPersistentManager::~InMemoryPersistentManager()
{
    SetPersistentManager(m_Previous);
}

void InMemoryPersistentManager::AddFileObject(int32_t instanceID, int32_t classID, const char* path,
                                              int64_t localFileID)
{
    m_FileObjects[instanceID] = FileObject{classID, path, localFileID};
}

int InMemoryPersistentManager::ReadCount(int32_t instanceID) const
{
    return int(std::count(m_ReadRequests.begin(), m_ReadRequests.end(), instanceID));
}

Object* InMemoryPersistentManager::ReadObject(int32_t instanceID)
{
    m_ReadRequests.push_back(instanceID);
    auto found = m_FileObjects.find(instanceID);
    if (found == m_FileObjects.end())
        return nullptr;
    if (Object* loaded = GetInstanceIDMap().Find(instanceID))
        return loaded;
    Object* object = Object::CreateByClassID(found->second.classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->SetPersistentFlag(true);
    return object;
}

Object* InMemoryPersistentManager::FindObjectForLoadingThread(int32_t instanceID)
{
    {
        ObjectRegistryLock lock;
        if (Object* object = GetInstanceIDMap().Find(instanceID))
            return object;
    }
    return ReadObject(instanceID);
}

Object* InMemoryPersistentManager::FindLoadingObject(int32_t)
{
    return nullptr;
}

bool InMemoryPersistentManager::IsObjectAvailable(int32_t instanceID)
{
    auto found = m_FileObjects.find(instanceID);
    if (found == m_FileObjects.end())
        return false;
    const RTTI* record = Object::GetRTTIByClassID(found->second.classID);
    return record != nullptr && !record->isAbstract;
}

void InMemoryPersistentManager::ForgetObject(int32_t instanceID, bool removeFromFile)
{
    m_ForgetCalls.emplace_back(instanceID, removeFromFile);
    if (removeFromFile)
        m_FileObjects.erase(instanceID);
    if (Object* object = GetInstanceIDMap().Find(instanceID))
        object->SetPersistentFlag(false);
}

void InMemoryPersistentManager::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    auto found = m_FileObjects.find(instanceID);
    if (found != m_FileObjects.end())
        identifier = SerializedObjectIdentifier{1, found->second.localFileID};
}

void InMemoryPersistentManager::IdentifierToInstanceID(const SerializedObjectIdentifier& identifier,
                                                       int32_t& instanceID)
{
    for (const auto& [id, object] : m_FileObjects)
    {
        if (identifier.serializedFileIndex == 1 && object.localFileID == identifier.localIdentifierInFile)
            instanceID = id;
    }
}

int32_t InMemoryPersistentManager::GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID)
{
    for (const auto& [id, object] : m_FileObjects)
    {
        if (object.path == path && object.localFileID == localFileID)
            return id;
    }
    return 0;
}

void InMemoryPersistentManager::LoadPreloadDataObjects(Object& preloadData)
{
    if (onLoadPreloadData)
        onLoadPreloadData(preloadData);
}

int32_t InMemoryPersistentManager::LoadFileCompletely(const char* path)
{
    return onLoadFileCompletely ? onLoadFileCompletely(path) : 0;
}
