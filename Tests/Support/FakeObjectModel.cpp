/*
 * Keeps native test objects in a map by instance ID and answers the scripting bridge's questions
 * about them. Create and Destroy change the map under the registry lock, and the lookups read it.
 * SetScriptWrapper ties an object to its managed wrapper and unties it again, which Destroy relies
 * on. StartScriptingRuntimeForTests starts the runtime before it installs the model.
 */
#include "Tests/Support/FakeObjectModel.h"

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <cstddef>

static_assert(offsetof(FakeNativeObject, m_InstanceID) == kInstanceIDOffsetInNativeObject,
              "the instance ID follows the virtual-table pointer");

void FakeObjectModel::DefineClass(int32_t classID, const char* name, int32_t parentClassID)
{
    m_Classes[classID] = {name, parentClassID};
}

FakeNativeObject* FakeObjectModel::Create(int32_t classID, const char* name)
{
    MutexLock lock(m_Registry);
    // Stepped before use, so from -10 the first object gets -12 and the next -14; 0 is never
    // handed out.
    m_NextInstanceID -= 2;
    auto* object = new FakeNativeObject(m_NextInstanceID, classID, name);
    m_Live[object->m_InstanceID] = object;
    return object;
}

void FakeObjectModel::Destroy(FakeNativeObject* object)
{
    MutexLock lock(m_Registry);
    m_Live.erase(object->m_InstanceID);
    // Cleared only after the erase, which needs the ID as its key.
    object->m_InstanceID = 0;
    SetScriptWrapper(object, nullptr);
    delete object;
}

int32_t FakeObjectModel::GetInstanceID(const void* object)
{
    return static_cast<const FakeNativeObject*>(object)->m_InstanceID;
}

int32_t FakeObjectModel::GetClassID(const void* object)
{
    return static_cast<const FakeNativeObject*>(object)->m_ClassID;
}

int32_t FakeObjectModel::GetSuperClassID(int32_t classID)
{
    // An undefined class reports 0, the root, which also ends the walk in IsDerivedFrom.
    auto found = m_Classes.find(classID);
    return found != m_Classes.end() ? found->second.second : 0;
}

bool FakeObjectModel::IsDerivedFrom(const void* object, int32_t classID)
{
    for (int32_t current = GetClassID(object);; current = GetSuperClassID(current))
    {
        // Compared before the root check, so a class counts as derived from itself and everything
        // derives from 0.
        if (current == classID)
            return true;
        if (current == 0)
            return false;
    }
}

ScriptingObjectPtr FakeObjectModel::GetCachedScriptingObject(const void* object)
{
    return static_cast<const FakeNativeObject*>(object)->m_Wrapper;
}

void FakeObjectModel::SetScriptWrapper(void* object, ScriptingObjectPtr wrapper)
{
    auto* native = static_cast<FakeNativeObject*>(object);
    if (wrapper != nullptr)
    {
        // The handle is kept beside the wrapper so that unbinding can free it.
        native->m_Handle = ScriptingGCHandleNew(wrapper);
        native->m_Wrapper = wrapper;
        return;
    }
    // Lets Destroy pass null for an object that never had a wrapper.
    if (native->m_Wrapper == nullptr)
        return;
    ScriptingWrapperSetNativePtr(native->m_Wrapper, nullptr);
    ScriptingGCHandleFree(native->m_Handle);
    native->m_Wrapper = nullptr;
    native->m_Handle = 0;
}

void* FakeObjectModel::FindLiveObject(int32_t instanceID)
{
    // Takes no lock itself; DereferenceOrLoad calls it with the registry locked.
    auto found = m_Live.find(instanceID);
    return found != m_Live.end() ? found->second : nullptr;
}

void* FakeObjectModel::DereferenceOrLoad(int32_t instanceID)
{
    MutexLock lock(m_Registry);
    if (void* live = FindLiveObject(instanceID))
        return live;
    // Nothing is loaded: a miss is counted for GetLoadRequestCount and answered with null.
    ++m_LoadRequests;
    return nullptr;
}

void* FakeObjectModel::FindObjectBeingLoaded(int32_t instanceID)
{
    auto found = m_BeingLoaded.find(instanceID);
    return found != m_BeingLoaded.end() ? found->second : nullptr;
}

std::string FakeObjectModel::DescribeObject(const void* object)
{
    const auto* native = static_cast<const FakeNativeObject*>(object);
    auto found = m_Classes.find(native->m_ClassID);
    std::string className = found != m_Classes.end() ? found->second.first : "Object";
    return native->m_Name + " (RovedEngine." + className + ")";
}

FakeObjectModel& StartScriptingRuntimeForTests()
{
    // The static initializer runs once, and later calls return the same model.
    static FakeObjectModel* model = []
    {
        static const char* const kArguments[] = {"tests"};
        StartScriptingRuntime("Managed", "Managed", 1, kArguments);
        auto* created = new FakeObjectModel;
        SetScriptingObjectModel(created);
        return created;
    }();
    return *model;
}
