/*
 * Implements the base object: flag bits packed into one word, the link to a managed wrapper, and a
 * list of event callbacks. The virtual methods here are do-nothing or neutral defaults, so a class
 * overrides just what it needs. Callback entries live in one mutex-guarded pool shared by every
 * object, and each object holds the head of its own singly linked list. The wrapper link goes
 * through the registered scripting services, and without them objects still work but hold no GC
 * handle.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <atomic>
#include <cstddef>

// One attached callback; entries come from the "EventManager" pool.
struct Object::EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};

namespace
{
// The "EventManager" pool of event entries. The pool itself is unlocked; objects
// on different threads may attach callbacks and be unregistered, so taking and
// returning blocks is locked here.
class EventEntryPool
{
public:
    // Two data pointers and a function pointer, 8 bytes each on a 64-bit target;
    // AttachEventCallback asserts at compile time that EventEntry has exactly this size.
    static constexpr int32_t kBlockSize = 24;

    EventEntryPool() : m_Pool(0, "EventManager", kBlockSize, 4096, kMemPoolAlloc, 16) {}

    void* Allocate()
    {
        MutexLock lock(m_Mutex);
        return m_Pool.Allocate();
    }
    void Deallocate(void* block)
    {
        MutexLock lock(m_Mutex);
        m_Pool.Deallocate(block);
    }

private:
    Mutex m_Mutex;
    FixedBlockPool m_Pool;
};

EventEntryPool* gEventPool;

// Creates the pool on first use, so an attach that comes before the registered CreateEventPool
// still finds one.
EventEntryPool& GetEventPool()
{
    if (gEventPool == nullptr)
        gEventPool = NewWithLabel<EventEntryPool>(kMemManager);
    return *gEventPool;
}

void CreateEventPool(void*)
{
    GetEventPool();
}

void DestroyEventPool(void*)
{
    DeleteWithLabel(gEventPool, kMemManager);
    gEventPool = nullptr;
}

// The comma expression registers the pool's setup and teardown while statics are initialized, then
// yields 0; the constant exists just for that side effect.
[[maybe_unused]] const int gEventPoolRegistration =
    (RegisterStaticInitAndCleanup(&CreateEventPool, &DestroyEventPool, 0), 0);

IScriptingWrapperServices* gScriptingWrapperServices;
} // namespace

void SetScriptingWrapperServices(IScriptingWrapperServices* services)
{
    gScriptingWrapperServices = services;
}

IScriptingWrapperServices* GetScriptingWrapperServices()
{
    return gScriptingWrapperServices;
}

// The flags start with the memory label alone and the instance ID with 0. The class ID bits have
// to be written by WriteClassIDBits before IsDerivedFrom can give a meaningful answer.
Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0), m_Flags(uint32_t(label) & kMemoryLabelMask), m_EventList(nullptr), m_GCHandle(0),
      m_ScriptWrapper(nullptr)
{
}

// Frees no event entries: ReleaseEventCallbacks has to run first to return them to the pool.
Object::~Object() = default;

void Object::CleanupBeforeDelete() {}
void Object::AwakeAfterLoad(int32_t) {}
void Object::PrepareAfterRead() {}
void Object::CheckConsistency() {}

void Object::PrefetchLinkedMemory(int32_t) const {}
void Object::ResetToDefaults() {}
void Object::ResetFromContext() {}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*) {}

bool Object::IsReferenceScanExempt() const
{
    return false;
}

void Object::SetHideFlags(uint32_t hideFlags)
{
    SetHideFlagsBits(hideFlags);
}

// Clears the field before setting it, so old hide flags don't linger; bits outside kHideFlagsMask
// are dropped rather than spilling into neighbouring fields.
void Object::SetHideFlagsBits(uint32_t hideFlags)
{
    m_Flags = (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((hideFlags & kHideFlagsMask) << kHideFlagsShift);
}

int Object::GetMemorySize() const
{
    return 0;
}

int32_t Object::GetDynamicClassID() const
{
    return kClassID;
}

bool Object::IsMonoBehaviour() const
{
    return false;
}

void Object::TransferWrite(BinaryWriteTransfer&) {}
void Object::TransferRead(BinaryReadTransfer&) {}
void Object::TransferRemapPPtrs(PPtrRemapTransfer&) {}
void Object::TransferTypeTree(TypeTreeTransfer&) {}
void Object::TransferSwappedRead(SwappedBinaryReadTransfer&) {}
void Object::TransferConvertingRead(ConvertingReadTransfer&) {}

void Object::SetPersistentFlag(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

// The class ID takes all bits from kClassIDShift up, and the mask keeps the label and other flags
// below it.
void Object::WriteClassIDBits(int32_t classID)
{
    m_Flags = (m_Flags & ((1u << kClassIDShift) - 1)) | (uint32_t(classID) << kClassIDShift);
}

bool Object::IsDerivedFrom(int32_t classID) const
{
    return IsDerivedFromClassID(GetClassIDFromFlags(), classID);
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // The vtable pointer fills the first 8 bytes on a 64-bit target, so m_InstanceID has to stay
    // the first data member.
    static_assert(offsetof(Object, m_InstanceID) == 8, "managed wrappers read the instance ID at offset 8");
    return int32_t(offsetof(Object, m_InstanceID));
}

// ---- Managed wrapper ----

void Object::SetScriptWrapper(ScriptingObjectPtr wrapper)
{
    std::atomic_ref<ScriptingObjectPtr> cached(m_ScriptWrapper);
    IScriptingWrapperServices* services = GetScriptingWrapperServices();
    if (wrapper != nullptr)
    {
        m_GCHandle = services != nullptr ? services->GCHandleNew(wrapper) : 0;
        // Stored after the handle with release order, so a thread that loads the wrapper with
        // acquire also sees m_GCHandle.
        cached.store(wrapper, std::memory_order_release);
        return;
    }
    ScriptingObjectPtr bound = cached.load(std::memory_order_relaxed);
    // Unbinding twice is harmless: the second call stops here and frees no handle.
    if (bound == nullptr)
        return;
    if (services != nullptr)
    {
        // The wrapper's native pointer is cleared while the handle still exists, so managed code
        // that keeps the wrapper no longer points at this object.
        services->WrapperSetNativePtr(bound, nullptr);
        services->GCHandleFree(m_GCHandle);
    }
    m_GCHandle = 0;
    cached.store(nullptr, std::memory_order_release);
}

// ---- Event callbacks ----

void Object::AttachEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    static_assert(sizeof(EventEntry) == EventEntryPool::kBlockSize);
    void* memory = GetEventPool().Allocate();
    // When the pool yields no block the callback is not attached and the caller is not told;
    // HasEventCallback can confirm it.
    if (memory == nullptr)
        return;
    // New entries go to the head, so callbacks fire newest first, and one attached during
    // FireEventCallbacks waits for the next event.
    object->m_EventList = new (memory) EventEntry{userData, object->m_EventList, callback};
}

void Object::DetachEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    // Walks the links rather than the entries, so removing the head needs no special case. Only
    // the newest match goes: a pair attached twice needs two detaches.
    for (EventEntry** link = &object->m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            GetEventPool().Deallocate(entry);
            return;
        }
    }
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData)
{
    for (const EventEntry* entry = object->m_EventList; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::FireEventCallbacks(Object* object, int32_t eventCode)
{
    // The next entry is read before each call, so a callback may detach itself.
    EventEntry* entry = object->m_EventList;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, object, eventCode);
        entry = next;
    }
}

// Returns the entries without calling them; the head is cleared first, so the object never points
// at a returned block.
void Object::ReleaseEventCallbacks()
{
    EventEntry* entry = m_EventList;
    m_EventList = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        GetEventPool().Deallocate(entry);
        entry = next;
    }
}

// ---- Factories ----

void* AllocateObjectMemory(int32_t size, MemoryLabel label)
{
    // Blocks are 16-byte aligned and charged to the given label.
    return AllocateWithOptions(uint64_t(size), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
}

Object* ProduceNothing(MemoryLabel, ObjectCreationMode)
{
    return nullptr;
}
