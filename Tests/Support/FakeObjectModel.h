#pragma once

// A small stand-in for the engine's object model, as the scripting bridge sees it
// (ScriptingObjectModel): native objects with a virtual-table pointer and the
// instance ID at byte 8, a registry with a recursive lock, class IDs with parents,
// and the wrapper binding of Object::SetScriptWrapper.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <map>
#include <set>
#include <string>

class FakeNativeObject
{
public:
    FakeNativeObject(int32_t instanceID, int32_t classID, std::string name)
        : m_InstanceID(instanceID), m_ClassID(classID), m_Name(std::move(name))
    {
    }
    virtual ~FakeNativeObject() = default;

    int32_t m_InstanceID; // at byte 8, after the virtual-table pointer
    int32_t m_ClassID;
    std::string m_Name;
    ScriptingObjectPtr m_Wrapper = nullptr;
    ScriptingGCHandle m_Handle = 0;
};

class FakeObjectModel : public ScriptingObjectModel
{
public:
    // Engine classes by ID: name and parent class ID (0 is the root, "Object").
    void DefineClass(int32_t classID, const char* name, int32_t parentClassID);
    FakeNativeObject* Create(int32_t classID, const char* name);
    // Unregisters the object (releasing its wrapper, as the engine does) and frees it.
    void Destroy(FakeNativeObject* object);
    // Objects "being loaded": found by FindObjectBeingLoaded, not by the registry.
    void AddObjectBeingLoaded(FakeNativeObject* object) { m_BeingLoaded[object->m_InstanceID] = object; }
    int32_t GetLoadRequestCount() const { return m_LoadRequests; }

    void LockRegistry() override { m_Registry.Lock(); }
    void UnlockRegistry() override { m_Registry.Unlock(); }
    int32_t GetInstanceID(const void* object) override;
    int32_t GetClassID(const void* object) override;
    int32_t GetSuperClassID(int32_t classID) override;
    bool IsDerivedFrom(const void* object, int32_t classID) override;
    ScriptingObjectPtr GetCachedScriptingObject(const void* object) override;
    void SetScriptWrapper(void* object, ScriptingObjectPtr wrapper) override;
    void* FindLiveObject(int32_t instanceID) override;
    void* DereferenceOrLoad(int32_t instanceID) override;
    void* FindObjectBeingLoaded(int32_t instanceID) override;
    std::string DescribeObject(const void* object) override;

private:
    Mutex m_Registry;
    std::map<int32_t, FakeNativeObject*> m_Live;
    std::map<int32_t, FakeNativeObject*> m_BeingLoaded;
    std::map<int32_t, std::pair<std::string, int32_t>> m_Classes;
    int32_t m_NextInstanceID = -10;
    int32_t m_LoadRequests = 0;
};

// Starts the scripting runtime once for the test binary and installs one fake
// object model, which it returns.
FakeObjectModel& StartScriptingRuntimeForTests();
