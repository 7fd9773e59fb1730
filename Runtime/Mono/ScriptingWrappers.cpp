#include "Runtime/Mono/ScriptingWrappers.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"

#include <atomic>
#include <unordered_map>

namespace
{
std::atomic<ScriptingObjectModel*> gObjectModel{nullptr};

struct ClassIDTable
{
    Mutex mutex;
    std::unordered_map<int32_t, ScriptingClassPtr> classes;
};

ClassIDTable& ClassTable()
{
    static ClassIDTable* table = new ClassIDTable;
    return *table;
}

class RegistryLock
{
public:
    explicit RegistryLock(ScriptingObjectModel& model) : m_Model(model) { m_Model.LockRegistry(); }
    ~RegistryLock() { m_Model.UnlockRegistry(); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    ScriptingObjectModel& m_Model;
};

class ReleaseMessage : public MainThreadMessage
{
public:
    ReleaseMessage(void (*release)(void*), void* record) : m_Release(release), m_Record(record) {}
    void Execute() override { m_Release(m_Record); }

private:
    void (*m_Release)(void*);
    void* m_Record;
};
} // namespace

void SetScriptingObjectModel(ScriptingObjectModel* model)
{
    gObjectModel.store(model, std::memory_order_release);
}

ScriptingObjectModel* GetScriptingObjectModel()
{
    return gObjectModel.load(std::memory_order_acquire);
}

void SetScriptingClassForClassID(int32_t classID, ScriptingClassPtr klass)
{
    ClassIDTable& table = ClassTable();
    MutexLock lock(table.mutex);
    table.classes[classID] = klass;
}

void ClearScriptingClassesForClassIDs()
{
    ClassIDTable& table = ClassTable();
    MutexLock lock(table.mutex);
    table.classes.clear();
}

ScriptingClassPtr GetScriptingClassForClassID(int32_t classID)
{
    ScriptingObjectModel* model = GetScriptingObjectModel();
    ClassIDTable& table = ClassTable();
    MutexLock lock(table.mutex);
    // Up the engine class tree to the nearest class that has a managed class; the
    // root (class ID 0) is not consulted.
    for (int32_t current = classID; current != 0;)
    {
        auto found = table.classes.find(current);
        if (found != table.classes.end() && found->second != nullptr)
            return found->second;
        if (model == nullptr)
            break;
        current = model->GetSuperClassID(current);
    }
    return nullptr;
}

ScriptingObjectPtr CreateScriptingObjectOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

ScriptingObjectPtr ScriptingBindWrapper(ScriptingObjectPtr managed, void* object)
{
    ScriptingObjectModel* model = GetScriptingObjectModel();
    if (managed == nullptr || object == nullptr || model == nullptr)
        return nullptr;
    RegistryLock lock(*model);
    // Another thread may have bound one meanwhile: keep it; ours is collected.
    if (ScriptingObjectPtr existing = model->GetCachedScriptingObject(object))
        return existing;
    ScriptingWrapperSetNativePtr(managed, object);
    model->SetScriptWrapper(object, managed);
    return managed;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(void* object)
{
    ScriptingObjectModel* model = GetScriptingObjectModel();
    if (object == nullptr || model == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = model->GetCachedScriptingObject(object))
        return cached;
    const int32_t classID = model->GetClassID(object);
    // A behaviour's wrapper is its script instance, made when the script binds.
    if (classID == kClassIDMonoBehaviour)
        return nullptr;
    ScriptingObjectPtr managed = CreateScriptingObjectOfClass(GetScriptingClassForClassID(classID));
    if (managed == nullptr)
        return nullptr;
    return ScriptingBindWrapper(managed, object);
}

int32_t ScriptingGetInstanceIDOrZero(ScriptingObjectPtr wrapper)
{
    void* native = ScriptingWrapperGetNativePtr(wrapper);
    ScriptingObjectModel* model = GetScriptingObjectModel();
    return native != nullptr && model != nullptr ? model->GetInstanceID(native) : 0;
}

void* DereferenceOrLoad(int32_t instanceID)
{
    ScriptingObjectModel* model = GetScriptingObjectModel();
    return instanceID != 0 && model != nullptr ? model->DereferenceOrLoad(instanceID) : nullptr;
}

void* DereferenceAsBehaviour(int32_t instanceID)
{
    void* object = DereferenceOrLoad(instanceID);
    return object != nullptr && GetScriptingObjectModel()->IsDerivedFrom(object, kClassIDBehaviour) ? object : nullptr;
}

void* DereferenceAsGameObject(int32_t instanceID)
{
    void* object = DereferenceOrLoad(instanceID);
    return object != nullptr && GetScriptingObjectModel()->GetClassID(object) == kClassIDGameObject ? object : nullptr;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(DereferenceOrLoad(instanceID));
}

ScriptingObjectPtr GetScriptingWrapperForInstanceIDWithFlags(int32_t instanceID, int32_t flags)
{
    if ((flags & kScriptingWrapperDoNotLoad) == 0)
        return GetScriptingWrapperForInstanceID(instanceID);
    ScriptingObjectModel* model = GetScriptingObjectModel();
    if (instanceID == 0 || model == nullptr)
        return nullptr;
    {
        RegistryLock lock(*model);
        if (void* live = model->FindLiveObject(instanceID))
            return GetOrCreateScriptingWrapper(live);
    }
    return GetOrCreateScriptingWrapper(model->FindObjectBeingLoaded(instanceID));
}

ScriptingObjectPtr GetOrCreateManagedCompanion(void* record, ScriptingGCHandle& handleSlot, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (handleSlot != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(handleSlot))
            return target;
        ScriptingGCHandleFree(handleSlot);
        handleSlot = 0;
    }
    ScriptingObjectPtr companion = CreateScriptingObjectOfClass(klass);
    if (companion == nullptr)
        return nullptr;
    handleSlot = ScriptingGCHandleNew(companion);
    ScriptingWrapperSetNativePtr(companion, record);
    return companion;
}

ScriptingObjectPtr ScriptingObjectNewForNative(ScriptingClassPtr klass, void* object)
{
    return ScriptingBindWrapper(ScriptingObjectNew(klass), object);
}

ScriptingObjectPtr ScriptingObjectNewForNativeWithInit(ScriptingClassPtr klass, void* object,
                                                       ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNewForNative(klass, object);
    if (wrapper != nullptr)
        ScriptingObjectInitWithException(wrapper, exception);
    return wrapper;
}

void* ScriptingWrapperGetNativeSelf(ScriptingObjectPtr wrapper)
{
    void* native = ScriptingWrapperGetNativePtr(wrapper);
    if (native == nullptr)
        RaiseNullReferenceForObject(wrapper);
    return native;
}

void ScriptingReleaseOnMainThread(void (*release)(void* record), void* record)
{
    if (CurrentThreadIsMainThread())
        release(record);
    else
        QueueMainThreadMessage<ReleaseMessage>(release, record);
}
