// The managed heap over the conservative collector: object, box, string and
// array allocation, GC handles, finalization on the finalizer thread, thread
// registration and the liveness scan.

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/javaxfc.h>

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/RuntimeInternal.h"
#include "External/Platform/Semaphore.h"
#include "External/Platform/PlatformLog.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <utility>
#include <mutex>
#include <unordered_set>

namespace ri2var
{
namespace
{
// ---- Finalizer thread ---------------------------------------------------------

struct FinalizerThread
{
    void* thread = nullptr;
    Semaphore wake;
    std::atomic<bool> quit{false};
    std::atomic<uint64_t> threadID{0};
    std::mutex mutex;
    std::condition_variable passDone;
    uint64_t passes = 0;
    Domain* domain = nullptr;
};

#if defined(__SANITIZE_THREAD__)
// The collector stops the other registered threads with a signal, which the
// thread sanitizer holds back from a thread blocked on a lock: a finalizer thread
// waiting for the collector's own lock while another thread collects never
// answers, and the collection gives up ("Signals delivery fails constantly").
// Built with the thread sanitizer, finalizers run on the thread that asks for them
// (WaitForPendingFinalizers) and at the runtime's end, with no thread of their own.
constexpr bool kFinalizerThread = false;
#else
constexpr bool kFinalizerThread = true;
#endif

FinalizerThread* gFinalizer;

void* StartPlatformThread(const char* name, void* (*entry)(void*), void* userData)
{
    auto* thread = new pthread_t;
    if (pthread_create(thread, nullptr, entry, userData) != 0)
    {
        delete thread;
        return nullptr;
    }
    pthread_setname_np(*thread, name);
    return thread;
}

void JoinPlatformThread(void* handle)
{
    auto* thread = static_cast<pthread_t*>(handle);
    pthread_join(*thread, nullptr);
    delete thread;
}

ThreadStarter gThreadStarter{&StartPlatformThread, &JoinPlatformThread};
// Set when the finalizer thread could not be started.
std::atomic<bool> gFinalizersInPlace{false};
// Set for the shutdown's last pass: objects made or re-registered by the
// finalizers it runs are not registered again, so the pass ends.
std::atomic<bool> gFinalizingAll{false};

void NotifyFinalizers()
{
    if (FinalizerThread* finalizer = gFinalizer)
        finalizer->wake.Signal();
}

void RunPendingFinalizers()
{
    while (GC_should_invoke_finalizers())
        GC_invoke_finalizers();
}

// The runtime goes away: every object still registered is finalized, reachable or
// not, so what finalizers release (native records of managed objects) is not left
// behind at exit.
void FinalizeEverything()
{
    gFinalizingAll.store(true);
    GC_finalize_all();
}

void* FinalizerMain(void* userData)
{
    auto* finalizer = static_cast<FinalizerThread*>(userData);
    finalizer->threadID.store(uint64_t(pthread_self()));
    RuntimeThread* attached = ThreadAttach(finalizer->domain);
    for (;;)
    {
        finalizer->wake.Wait();
        if (finalizer->quit.load())
        {
            FinalizeEverything();
            break;
        }
        RunPendingFinalizers();
        // A dead frame still holding the address of an object finalized here would
        // keep a later object at that address alive.
        ClearDeadStack();
        std::lock_guard<std::mutex> lock(finalizer->mutex);
        ++finalizer->passes;
        finalizer->passDone.notify_all();
    }
    ThreadDetach(attached);
    return nullptr;
}

void RunFinalizer(void* object, void*)
{
    auto* managed = static_cast<System::Object*>(object);
    const Class* klass = ObjectGetClass(managed);
    const Method* finalizer = klass->finalizer;
    if (finalizer == nullptr)
        return;
    try
    {
        reinterpret_cast<void (*)(System::Object*)>(finalizer->thunk)(managed);
    }
    catch (...)
    {
        System::Exception* exception = ExceptionFromCurrent();
        PlatformError("Exception in the finalizer of " + ClassGetFullName(klass) + ": " +
                      ExceptionGetMessage(exception));
    }
}

void RegisterFinalizer(System::Object* object)
{
    if (!gFinalizingAll.load(std::memory_order_relaxed))
        GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

// Objects, strings and arrays the calling thread has allocated on the managed heap.
thread_local int64_t tManagedAllocations;

void* AllocateManaged(size_t size, bool pointerFree)
{
    ++tManagedAllocations;
    void* memory = pointerFree ? GC_malloc_atomic(size) : GC_malloc(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    if (pointerFree)
        std::memset(memory, 0, size);
    return memory;
}

// ---- GC handles ---------------------------------------------------------------

constexpr uint32_t kHandlesPerChunk = 4096;
constexpr uint32_t kMaxHandleChunks = 4096;

struct HandleTable
{
    std::mutex mutex;
    std::atomic<std::atomic<System::Object*>*> chunks[kMaxHandleChunks];
    std::vector<uint32_t> freeIndices;
    std::vector<bool> inUse;
    uint32_t nextIndex = 0;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

std::atomic<System::Object*>* HandleSlot(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    uint32_t index = handle - 1;
    if (index / kHandlesPerChunk >= kMaxHandleChunks)
        return nullptr;
    std::atomic<System::Object*>* chunk = Handles().chunks[index / kHandlesPerChunk].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk[index % kHandlesPerChunk] : nullptr;
}
} // namespace

void SetThreadStarter(const ThreadStarter& starter)
{
    gThreadStarter = starter;
}

[[gnu::noinline]] void ClearDeadStack()
{
    volatile uintptr_t area[4096];
    for (size_t i = 0; i < sizeof area / sizeof area[0]; ++i)
        area[i] = 0;
}

// ---- Start-up -----------------------------------------------------------------

namespace
{
// Managed references live on the heap, on thread stacks and in this program's own
// statics; the shared libraries' data (the graphics driver's and its compiler's
// are tens of megabytes) holds none. Scanning it made every collection slow and,
// as the collector waits for a third of what it scans to be allocated before it
// collects, let frames fill fresh pages with garbage for minutes on end. The
// collector's own data stays a root.
int IsDataSegmentARoot(const char* objectName, void*, size_t)
{
    const bool program = objectName == nullptr || objectName[0] == '\0';
    return program || std::strstr(objectName, "libgc") != nullptr;
}

// A build with coverage instrumentation (the fuzzers') keeps a counter for every
// edge of the program and a table of their addresses among its statics: tens of
// megabytes that hold no managed reference, scanned by every collection.
extern "C" char __start___sancov_cntrs[] __attribute__((weak));
extern "C" char __stop___sancov_cntrs[] __attribute__((weak));
extern "C" char __start___sancov_pcs[] __attribute__((weak));
extern "C" char __stop___sancov_pcs[] __attribute__((weak));

void ExcludeCoverageTables()
{
    const std::pair<char*, char*> tables[] = {{__start___sancov_cntrs, __stop___sancov_cntrs},
                                              {__start___sancov_pcs, __stop___sancov_pcs}};
    for (const auto& [start, stop] : tables)
        if (start != nullptr && stop > start)
            GC_exclude_static_roots(start, stop);
}
} // namespace

// The heap starts small and grows as collections find it too full: a heap made
// large up front is used up before the first collection, every page of it
// touched by garbage.
void InitializeHeap()
{
    GC_register_has_static_roots_callback(&IsDataSegmentARoot);
    GC_set_all_interior_pointers(1);
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizers);
    // The collector's own warnings are hints about its heuristics (a large block
    // allocated again and again, pages it blacklists); they come at moments the
    // collection timing decides, in the middle of the player's output, and say
    // nothing its reader can act on. A failed allocation is reported where it fails.
    GC_set_warn_proc(&GC_ignore_warn_proc);
    GC_INIT();
    ExcludeCoverageTables();
    GC_allow_register_threads();
}

bool RegisterCurrentThreadWithCollector()
{
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        return false;
    return GC_register_my_thread(&base) == GC_DUPLICATE;
}

void UnregisterCurrentThreadFromCollector()
{
    GC_unregister_my_thread();
}

void StartFinalizerThread(Domain* domain)
{
    if (!kFinalizerThread || gFinalizer != nullptr)
        return;
    auto* finalizer = new FinalizerThread;
    finalizer->domain = domain;
    gFinalizer = finalizer;
    finalizer->thread = gThreadStarter.start("GC Finalizer", &FinalizerMain, finalizer);
    if (finalizer->thread == nullptr)
    {
        // Without its thread the finalizers run where they are waited for.
        gFinalizer = nullptr;
        gFinalizersInPlace.store(true);
        delete finalizer;
        PlatformError("The finalizer thread could not be started");
    }
}

void StopFinalizerThread()
{
    if (!kFinalizerThread || gFinalizersInPlace.load())
    {
        FinalizeEverything();
        return;
    }
    FinalizerThread* finalizer = gFinalizer;
    if (finalizer == nullptr)
        return;
    finalizer->quit.store(true);
    finalizer->wake.Signal();
    gThreadStarter.join(finalizer->thread);
    gFinalizer = nullptr;
    // The record stays: the collector's notifier may still read the pointer it loaded.
}

bool FinalizersHaveAThreadOfTheirOwn()
{
    return kFinalizerThread;
}

bool CurrentThreadIsFinalizerThread()
{
    FinalizerThread* finalizer = gFinalizer;
    return finalizer != nullptr && finalizer->threadID.load() == uint64_t(pthread_self());
}

void WaitForPendingFinalizers()
{
    if (!kFinalizerThread)
    {
        RunPendingFinalizers();
        return;
    }
    FinalizerThread* finalizer = gFinalizer;
    if (gFinalizersInPlace.load())
    {
        RunPendingFinalizers();
        return;
    }
    if (finalizer == nullptr || CurrentThreadIsFinalizerThread())
        return;
    std::unique_lock<std::mutex> lock(finalizer->mutex);
    uint64_t target = finalizer->passes + 1;
    lock.unlock();
    finalizer->wake.Signal();
    lock.lock();
    finalizer->passDone.wait(lock, [&] { return finalizer->passes >= target; });
}

// ---- Objects ------------------------------------------------------------------

System::Object* ObjectNew(Class* klass)
{
    if (!klass->IsInitialized()) [[unlikely]]
        InitializeClass(klass);
    auto* object = static_cast<System::Object*>(AllocateManaged(size_t(klass->instanceSize), klass->pointerFree));
    object->klass = klass;
    if (klass->hasFinalizer)
        RegisterFinalizer(object);
    return object;
}

System::Object* ValueBox(Class* klass, const void* value)
{
    if (klass == nullptr)
        return nullptr;
    if (!klass->IsInitialized()) [[unlikely]]
        InitializeClass(klass);
    if (!klass->isValueType)
        return *static_cast<System::Object* const*>(value);
    if (klass->isGenericInstance && klass->genericDefinition != nullptr &&
        klass->genericDefinition->name == "Nullable`1" && klass->genericDefinition->nameSpace == "System")
    {
        // Nullable<T>: the flag first, then the value; boxes as the value or null.
        Class* valueClass = klass->genericArguments[0];
        if (*static_cast<const bool*>(value) == false)
            return nullptr;
        const Field* valueField = ClassGetFieldFromName(klass, "value");
        return ValueBox(valueClass, static_cast<const char*>(value) + (valueField->offset - kObjectHeaderSize));
    }
    auto* object = static_cast<System::Object*>(AllocateManaged(size_t(klass->instanceSize), klass->pointerFree));
    object->klass = klass;
    std::memcpy(ValueUnbox(object), value, size_t(klass->valueSize));
    return object;
}

System::Object* BoxIntPtr(void* value)
{
    return ValueBox(ClassOf<void*>(), &value);
}

System::String* StringNewUTF16(const char16_t* characters, int32_t count)
{
    if (count < 0)
        count = 0;
    Class* klass = ClassOf<System::String>();
    if (!klass->IsInitialized()) [[unlikely]]
        InitializeClass(klass);
    size_t size = size_t(offsetof(System::String, m_firstChar)) + (size_t(count) + 1) * sizeof(char16_t);
    auto* string = static_cast<System::String*>(AllocateManaged(size, true));
    string->klass = klass;
    string->m_stringLength = count;
    if (count > 0 && characters != nullptr)
        std::memcpy(string->Chars(), characters, size_t(count) * sizeof(char16_t));
    return string;
}

System::String* StringAllocateUnfilled(int32_t count)
{
    if (count < 0)
        count = 0;
    Class* klass = ClassOf<System::String>();
    if (!klass->IsInitialized()) [[unlikely]]
        InitializeClass(klass);
    const size_t size = size_t(offsetof(System::String, m_firstChar)) + (size_t(count) + 1) * sizeof(char16_t);
    ++tManagedAllocations;
    auto* string = static_cast<System::String*>(GC_malloc_atomic(size));
    if (string == nullptr)
        RaiseOutOfMemory();
    string->klass = klass;
    string->monitor = nullptr;
    string->m_stringLength = count;
    string->Chars()[count] = 0;
    return string;
}

bool ArrayHoldsReferences(const System::Array* array)
{
    const Class* element = array->klass->elementClass;
    return !(element->isValueType && element->pointerFree);
}

System::Array* ArrayNew(Class* elementClass, uintptr_t length)
{
    Class* arrayClass = ArrayClassGet(elementClass, 1);
    if (arrayClass == nullptr)
        return nullptr;
    if (!elementClass->IsInitialized())
        InitializeClass(elementClass);
    const uintptr_t elementSize = uintptr_t(arrayClass->elementSize > 0 ? arrayClass->elementSize : 0);
    if (length > uintptr_t(INT32_MAX) || (elementSize != 0 && length > (SIZE_MAX - kArrayHeaderSize) / elementSize))
        Throw<System::OverflowException>("Arithmetic operation resulted in an overflow.");
    const bool pointerFree = elementClass->isValueType && elementClass->pointerFree;
    auto* array =
        static_cast<System::Array*>(AllocateManaged(size_t(kArrayHeaderSize + length * elementSize), pointerFree));
    array->klass = arrayClass;
    array->m_maxLength = length;
    return array;
}

uintptr_t ArrayLength(const System::Array* array)
{
    return array != nullptr ? array->m_maxLength : 0;
}

void* ArrayElementAddress(System::Array* array, uintptr_t index, int32_t elementSize)
{
    return static_cast<char*>(array->Elements()) + index * uintptr_t(elementSize);
}

void* AllocateUncollectable(size_t size)
{
    void* memory = GC_malloc_uncollectable(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    std::memset(memory, 0, size);
    return memory;
}

void* AllocateScanned(size_t size)
{
    void* memory = GC_malloc(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    return memory;
}

void FreeScanned(void* memory)
{
    GC_free(memory);
}

// ---- Collector ----------------------------------------------------------------

void GCCollect()
{
    GC_gcollect();
}

void GCSuppressFinalize(System::Object* object)
{
    if (object != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void GCReRegisterForFinalize(System::Object* object)
{
    if (object != nullptr && ObjectGetClass(object)->hasFinalizer)
        RegisterFinalizer(object);
}

int64_t ThreadManagedAllocationCount()
{
    return tManagedAllocations;
}

int64_t GCGetHeapSize()
{
    return int64_t(GC_get_heap_size());
}

int64_t GCGetUsedSize()
{
    return int64_t(GC_get_heap_size()) - int64_t(GC_get_free_bytes());
}

int64_t GCGetCollectionCount()
{
    return int64_t(GC_get_gc_no());
}

uint32_t GCHandleNew(System::Object* object, bool)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    uint32_t index;
    if (!table.freeIndices.empty())
    {
        index = table.freeIndices.back();
        table.freeIndices.pop_back();
    }
    else
    {
        index = table.nextIndex;
        uint32_t chunkIndex = index / kHandlesPerChunk;
        if (chunkIndex >= kMaxHandleChunks)
            RaiseOutOfMemory();
        if (table.chunks[chunkIndex].load(std::memory_order_relaxed) == nullptr)
        {
            // Uncollectable: scanned by the collector, so the targets stay alive.
            auto* chunk = static_cast<std::atomic<System::Object*>*>(
                AllocateUncollectable(kHandlesPerChunk * sizeof(std::atomic<System::Object*>)));
            table.chunks[chunkIndex].store(chunk, std::memory_order_release);
        }
        ++table.nextIndex;
        table.inUse.push_back(false);
    }
    table.inUse[index] = true;
    HandleSlot(index + 1)->store(object, std::memory_order_release);
    return index + 1;
}

System::Object* GCHandleGetTarget(uint32_t handle)
{
    std::atomic<System::Object*>* slot = HandleSlot(handle);
    return slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
}

void GCHandleFree(uint32_t handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (handle == 0 || handle > table.nextIndex || !table.inUse[handle - 1])
        return;
    table.inUse[handle - 1] = false;
    HandleSlot(handle)->store(nullptr, std::memory_order_release);
    table.freeIndices.push_back(handle - 1);
}

// ---- Liveness -----------------------------------------------------------------

struct LivenessState
{
    Class* filter;
    int32_t capacity;
    LivenessReportCallback report;
    void* userData;
    LivenessWorldCallback onWorldStart;
    std::unordered_set<System::Object*> visited;
    std::vector<System::Object*> pending;
    std::vector<System::Object*> batch;
};

namespace
{
bool IsManagedObjectStart(const void* pointer)
{
    return pointer != nullptr && GC_base(const_cast<void*>(pointer)) == pointer;
}

void PushReference(LivenessState* state, System::Object* object)
{
    if (IsManagedObjectStart(object) && !state->visited.count(object))
        state->pending.push_back(object);
}

void PushFieldsOf(LivenessState* state, const Class* klass, const char* base)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        for (const Field* field : c->fields)
        {
            if (field->flags & kFieldStatic)
                continue;
            const char* address = base + field->offset;
            const Class* fieldClass = field->type->klass;
            if (!fieldClass->isValueType)
                PushReference(state, *reinterpret_cast<System::Object* const*>(address));
            else if (!fieldClass->pointerFree && !field->type->byRef)
                PushFieldsOf(state, fieldClass, address - kObjectHeaderSize);
        }
    }
}

void Flush(LivenessState* state)
{
    if (!state->batch.empty() && state->report != nullptr)
        state->report(state->batch.data(), int32_t(state->batch.size()), state->userData);
    state->batch.clear();
}

void Drain(LivenessState* state)
{
    while (!state->pending.empty())
    {
        System::Object* object = state->pending.back();
        state->pending.pop_back();
        if (!state->visited.insert(object).second)
            continue;
        Class* klass = ObjectGetClass(object);
        if (state->filter == nullptr || ClassIsSubclassOf(klass, state->filter))
        {
            state->batch.push_back(object);
            if (int32_t(state->batch.size()) >= state->capacity)
                Flush(state);
        }
        if (klass->isArray)
        {
            auto* array = static_cast<System::Array*>(object);
            Class* element = klass->elementClass;
            for (uintptr_t i = 0; i < array->m_maxLength; ++i)
            {
                char* address = static_cast<char*>(ArrayElementAddress(array, i, klass->elementSize));
                if (!element->isValueType)
                    PushReference(state, *reinterpret_cast<System::Object**>(address));
                else if (!element->pointerFree)
                    PushFieldsOf(state, element, address - kObjectHeaderSize);
            }
        }
        else if (klass->isValueType)
        {
            if (!klass->pointerFree)
                PushFieldsOf(state, klass, reinterpret_cast<const char*>(object));
        }
        else
            PushFieldsOf(state, klass, reinterpret_cast<const char*>(object));
    }
}
} // namespace

LivenessState* LivenessBegin(Class* filter, int32_t capacity, LivenessReportCallback report, void* userData,
                             LivenessWorldCallback onWorldStop, LivenessWorldCallback onWorldStart)
{
    auto* state = new LivenessState{filter, capacity > 0 ? capacity : 64, report, userData, onWorldStart, {}, {}, {}};
    if (onWorldStop != nullptr)
        onWorldStop();
    GC_disable();
    return state;
}

void LivenessFromRoot(System::Object* root, LivenessState* state)
{
    PushReference(state, root);
    Drain(state);
}

void LivenessFromStatics(LivenessState* state)
{
    for (const Class* klass : SnapshotAllClasses())
    {
        for (const Field* field : klass->fields)
        {
            if ((field->flags & kFieldStatic) == 0 || field->staticAddress == nullptr)
                continue;
            if (!field->type->klass->isValueType)
                PushReference(state, *static_cast<System::Object**>(field->staticAddress));
            else if (!field->type->klass->pointerFree)
                PushFieldsOf(state, field->type->klass,
                             static_cast<const char*>(field->staticAddress) - kObjectHeaderSize);
        }
    }
    Drain(state);
}

void LivenessFinalize(LivenessState* state)
{
    Drain(state);
    Flush(state);
    GC_enable();
    if (state->onWorldStart != nullptr)
        state->onWorldStart();
    delete state;
}

} // namespace ri2var
