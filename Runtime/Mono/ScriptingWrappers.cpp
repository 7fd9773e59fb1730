#include "Runtime/Mono/ScriptingWrappers.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/ScriptingWrapperServices.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"

#include <unordered_map>

namespace
{
class RuntimeWrapperServices : public IScriptingWrapperServices
{
public:
    ScriptingGCHandle GCHandleNew(ScriptingObjectPtr object) override { return ScriptingGCHandleNew(object); }
    void GCHandleFree(ScriptingGCHandle handle) override { ScriptingGCHandleFree(handle); }
    void WrapperSetNativePtr(ScriptingObjectPtr wrapper, void* nativeObject) override
    {
        ScriptingWrapperSetNativePtr(wrapper, nativeObject);
    }
};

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

// A release handed from the collector's finalizer thread to the main thread. The
// messages are reused: finalizers run whenever a collection ends, so a message
// made there would be a heap block in whichever frame that happened to be. The
// pool starts with room for a collection's usual releases and keeps what it grows to.
class ReleaseMessage final : public MainThreadMessage
{
public:
    static constexpr int kStartingPool = 64;

    static void Queue(void (*release)(void*), void* record)
    {
        ReleaseMessage* message = TakeFree();
        if (message == nullptr)
            message = NewWithLabel<ReleaseMessage>(kMemMessageLoop);
        message->m_Release = release;
        message->m_Record = record;
        QueueMainThreadMessage(message);
    }

    static void FillPool()
    {
        for (int made = 0; made < kStartingPool; ++made)
            NewWithLabel<ReleaseMessage>(kMemMessageLoop)->Finish();
    }

    void Execute() override { m_Release(m_Record); }

    void Finish() override
    {
        m_Release = nullptr;
        m_Record = nullptr;
        LockFreeStack::Push(FreeMessages(), &m_PoolEntry);
    }

private:
    // The message's link in the pool's stack, pointing back at the message.
    struct PoolEntry : LockFreeNode
    {
        ReleaseMessage* message;
    };

    // Never destroyed: messages may still be finished while statics are torn down.
    static LockFreeStack* FreeMessages()
    {
        static LockFreeStack* const stack = CreateLockFreeStack();
        return stack;
    }

    static ReleaseMessage* TakeFree()
    {
        LockFreeNode* node = LockFreeStack::Pop(FreeMessages());
        return node != nullptr ? static_cast<PoolEntry*>(node)->message : nullptr;
    }

    void (*m_Release)(void*) = nullptr;
    void* m_Record = nullptr;
    PoolEntry m_PoolEntry{{nullptr}, this};
};
} // namespace

void InstallScriptingWrapperServices()
{
    static RuntimeWrapperServices services;
    static bool poolFilled = false;
    if (!poolFilled)
        ReleaseMessage::FillPool();
    poolFilled = true;
    SetScriptingWrapperServices(&services);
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
    ClassIDTable& table = ClassTable();
    MutexLock lock(table.mutex);
    // Up the engine class tree to the nearest class that has a managed class; the
    // root (class ID 0) is not consulted.
    for (int32_t current = classID; current != ClassID::Object; current = Object::GetBaseClassID(current))
    {
        auto found = table.classes.find(current);
        if (found != table.classes.end() && found->second != nullptr)
            return found->second;
    }
    return nullptr;
}

ScriptingObjectPtr CreateScriptingObjectOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

ScriptingObjectPtr ScriptingBindWrapper(ScriptingObjectPtr managed, Object* object)
{
    if (managed == nullptr || object == nullptr)
        return nullptr;
    ObjectRegistryLock lock;
    // Another thread may have bound one meanwhile: keep it; ours is collected.
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    ScriptingWrapperSetNativePtr(managed, object);
    object->SetScriptWrapper(managed);
    return managed;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    const int32_t classID = object->GetDynamicClassID();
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
    auto* native = static_cast<Object*>(ScriptingWrapperGetNativePtr(wrapper));
    return native != nullptr ? native->GetInstanceID() : 0;
}

Object* DereferenceOrLoad(int32_t instanceID)
{
    return DereferenceInstanceID(instanceID);
}

Object* DereferenceAsBehaviour(int32_t instanceID)
{
    Object* object = DereferenceOrLoad(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID::Behaviour) ? object : nullptr;
}

Object* DereferenceAsGameObject(int32_t instanceID)
{
    Object* object = DereferenceOrLoad(instanceID);
    return object != nullptr && object->GetDynamicClassID() == ClassID::GameObject ? object : nullptr;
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
    if (instanceID == 0)
        return nullptr;
    // An object being loaded moves from the store's pending table to the registry,
    // never back: asking the table first cannot miss one that moves in between.
    // The store takes its own lock before the registry's, so it is asked unlocked;
    // only an object already being loaded answers, and none is queued here.
    IPersistentObjectStore* store = GetPersistentObjectStore();
    if (Object* pending = store != nullptr ? store->FindObjectInQueue(instanceID) : nullptr)
        return GetOrCreateScriptingWrapper(pending);
    // A live object is wrapped before the registry is unlocked.
    ObjectRegistryLock lock;
    return GetOrCreateScriptingWrapper(GetInstanceIDMap().Find(instanceID));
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

ScriptingObjectPtr ScriptingObjectNewForNative(ScriptingClassPtr klass, Object* object)
{
    return ScriptingBindWrapper(ScriptingObjectNew(klass), object);
}

ScriptingObjectPtr ScriptingObjectNewForNativeWithInit(ScriptingClassPtr klass, Object* object,
                                                       ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNewForNative(klass, object);
    if (wrapper != nullptr)
        ScriptingObjectInitWithException(wrapper, exception);
    return wrapper;
}

Object* ScriptingWrapperGetNativeSelf(ScriptingObjectPtr wrapper)
{
    auto* native = static_cast<Object*>(ScriptingWrapperGetNativePtr(wrapper));
    if (native == nullptr)
        RaiseNullReferenceForObject(wrapper);
    return native;
}

void ScriptingReleaseOnMainThread(void (*release)(void* record), void* record)
{
    if (CurrentThreadIsMainThread())
        release(record);
    else
        ReleaseMessage::Queue(release, record);
}
