#include "Runtime/Core/Allocator/MemoryManager.h"

#include "Runtime/Core/Allocator/AddressSanitizer.h"
#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryLabelNames.h"
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
using DefaultAllocator = RovedDefaultAllocator<LowLevelAllocator>;
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;

constexpr uint64_t kFallbackPoolSize = 1024 * 1024;
constexpr int32_t kJobTempBlockSize = 0x40000;
constexpr int32_t kJobTempMaxBlocks = 64;
constexpr size_t kOutOfMemoryReportReserve = 30720;

bool IsTemporaryLabel(int32_t label)
{
    return label >= kMemTempLabels && label <= kMemTempOverflow && label != kMemTempAlloc;
}

// A request too large to serve is one the caller may have allowed to fail (it gets
// null and a warning); any other is fatal.
uint32_t OverflowLogMode(int32_t options)
{
    return (options & kAllocateOptionMayFail) ? kLogModeWarning : kLogModeFatalError;
}

// ---- Allocation counts ----
// Heap allocations and reallocations (temporary stack blocks do not count), one
// count per thread that has made any. A count outlives its thread so that the
// process's total keeps what ended threads allocated; the records are never freed.
// Each has a cache line of its own, so that threads allocating at once do not
// contend for one.
// The same by label, with the bytes asked for (custom labels as "Default"):
// who allocated what, for the start-up's figures. Reallocations count their new
// size. Apart from the counts, which stay side by side.
struct ThreadLabelAllocations
{
    std::atomic<uint64_t> blocks[kMemLabelCount] = {};
    std::atomic<uint64_t> bytes[kMemLabelCount] = {};
};

struct alignas(64) ThreadAllocationCount
{
    // Written by its thread only; other threads read it, possibly a little late.
    std::atomic<uint64_t> count{0};
    ThreadAllocationCount* next = nullptr;
    ThreadLabelAllocations* labels = nullptr;
};
std::atomic<ThreadAllocationCount*> gThreadAllocationCounts{nullptr};
thread_local ThreadAllocationCount* tAllocationCount = nullptr;

// The first threads' records lie side by side, so that summing them (once per
// frame when the player measures its frames) stays within a few pages.
constexpr size_t kAdjacentAllocationCounts = 128;
ThreadAllocationCount gAdjacentAllocationCounts[kAdjacentAllocationCounts];
ThreadLabelAllocations gAdjacentLabelAllocations[kAdjacentAllocationCounts];
std::atomic<size_t> gAdjacentAllocationCountsTaken{0};

// Once per thread; kept out of line so that counting stays a few instructions
// inside every allocation.
[[gnu::noinline, gnu::cold]] ThreadAllocationCount& RegisterThreadAllocationCount()
{
    const size_t index = gAdjacentAllocationCountsTaken.fetch_add(1, std::memory_order_relaxed);
    // Outside the labelled allocators, which count through here.
    const bool adjacent = index < kAdjacentAllocationCounts;
    auto* record = adjacent ? &gAdjacentAllocationCounts[index]
                            : new (std::aligned_alloc(alignof(ThreadAllocationCount), sizeof(ThreadAllocationCount)))
                                  ThreadAllocationCount();
    record->labels = adjacent ? &gAdjacentLabelAllocations[index]
                              : new (std::malloc(sizeof(ThreadLabelAllocations))) ThreadLabelAllocations();
    record->next = gThreadAllocationCounts.load(std::memory_order_relaxed);
    while (!gThreadAllocationCounts.compare_exchange_weak(record->next, record, std::memory_order_release,
                                                          std::memory_order_relaxed))
    {
    }
    tAllocationCount = record;
    return *record;
}

// Plain increments: no other thread writes these counts.
inline void Increase(std::atomic<uint64_t>& count, uint64_t by)
{
    count.store(count.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

inline void CountHeapAllocation(MemoryLabel label, uint64_t size)
{
    ThreadAllocationCount* record = tAllocationCount;
    if (record == nullptr) [[unlikely]]
        record = &RegisterThreadAllocationCount();
    Increase(record->count, 1);
    const uint32_t index = uint32_t(label) < uint32_t(kMemLabelCount) ? uint32_t(label) : uint32_t(kMemDefault);
    Increase(record->labels->blocks[index], 1);
    Increase(record->labels->bytes[index], size);
}
} // namespace

// ---- Setting up the allocators ----

MemoryManager::MemoryManager()
{
    m_Fallback = ArenaNew<FallbackAllocator>(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    MapEveryLabel({m_Fallback, {}});
}

void MemoryManager::MapEveryLabel(const LabelRoute& route)
{
    std::fill(std::begin(m_Routes), std::end(m_Routes), route);
}

// Aligned by address: a manager itself may lie at any 16-byte boundary.
void* MemoryManager::ArenaAllocate(size_t size, size_t alignment)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_Arena);
    size_t start = AlignUp(base + m_ArenaUsed, alignment) - base;
    if (start + size > kArenaSize)
        __builtin_trap();
    m_ArenaUsed = start + size;
    return m_Arena + start;
}

template <typename T, typename... Args>
T* MemoryManager::ArenaNew(Args&&... args)
{
    return new (ArenaAllocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_RegisteredCount == kMaxRegisteredAllocators)
        __builtin_trap();
    m_Registered[m_RegisteredCount++] = allocator;
}

void MemoryManager::InstallDefaultSet()
{
    auto* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
    auto* jobTemp = ArenaNew<ThreadsafeLinearAllocator>(kJobTempBlockSize, kJobTempMaxBlocks, "ALLOC_TEMP_JOB");
    auto* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    auto* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    auto* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX");
    auto* profiler = ArenaNew<DefaultAllocator>("ALLOC_PROFILER");
    for (BaseAllocator* allocator : {static_cast<BaseAllocator*>(defaultAllocator), static_cast<BaseAllocator*>(jobTemp),
                                     static_cast<BaseAllocator*>(newDelete), static_cast<BaseAllocator*>(gameObject),
                                     static_cast<BaseAllocator*>(gfx), static_cast<BaseAllocator*>(profiler)})
        RegisterAllocator(allocator);

    auto heapRoute = [](DefaultAllocator* allocator) { return LabelRoute{allocator, allocator->GetSmallBlockRoute()}; };
    MapEveryLabel(heapRoute(defaultAllocator));
    m_Routes[kMemTempJobAlloc] = {jobTemp, {}};
    m_Routes[kMemNewDelete] = {newDelete, newDelete->GetSmallBlockRoute()};
    m_Routes[kMemBaseObject] = heapRoute(gameObject);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        m_Routes[label] = heapRoute(gfx);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_Routes[label] = heapRoute(profiler);
}

void MemoryManager::InstallDebugSet(int guardMode)
{
    auto* debug = ArenaNew<DebugAllocator>("ALLOC_DEBUG");
    debug->SetGuardMode(guardMode);
    RegisterAllocator(debug);
    MapEveryLabel({debug, {}});
    m_DebugAllocatorActive = true;
}

void MemoryManager::InstallAllocators()
{
    if (HasCommandLineArgument("debugallocator"))
        InstallDebugSet(DebugAllocatorGuardModeFromCommandLine());
    else
        InstallDefaultSet();
    m_ThreadStacks = ArenaNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_ThreadTemp = m_ThreadStacks;
    m_Routes[kMemTempAlloc] = {m_ThreadTemp, {}};
    RegisterAllocator(m_ThreadTemp);
    m_ThreadSetupDone = true;
    m_Initialized = true;
}

int DebugAllocatorGuardModeFromCommandLine()
{
    std::string value = GetValueForArgument("debugallocator");
    if (value.empty())
        return 2;
    int mode = value[0] - '0';
    return (mode >= 0 && mode <= 2) ? mode : 2;
}

// ---- Temporary allocators ----

void MemoryManager::SetupThreadTempAllocator(uint64_t size)
{
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_ThreadSetupDone)
        InstallAllocators();
    if (m_DebugAllocatorActive || m_ThreadTemp == nullptr)
        return;
    auto* stack = NewWithLabel<StackAllocator>(kMemManager, size, mainThread ? kMemTempJobAlloc : kMemTempOverflow,
                                               "ALLOC_TEMP_THREAD");
    if (stack != nullptr)
        m_ThreadTemp->AttachThread(stack);
}

void MemoryManager::ReleaseThreadTempAllocator()
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->DetachThread();
    if (!CurrentThreadIsMainThread())
        return;
    m_ThreadTemp = nullptr;
    m_ThreadStacks = nullptr;
    m_Initialized = false;
    for (int i = m_RegisteredCount - 1; i >= 0; --i)
        m_Registered[i]->~BaseAllocator();
    m_RegisteredCount = 0;
    MapEveryLabel({m_Fallback, {}});
}

void MemoryManager::SetupMainThreadTempAllocator()
{
    GetMemoryManager().SetupThreadTempAllocator(kMainThreadTempAllocatorSize);
}

void MemoryManager::ReleaseMainThreadTempAllocator()
{
    GetMemoryManager().ReleaseThreadTempAllocator();
}

void MemoryManager::FrameMaintenance(bool final)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->PerFrameMaintenance(final);
}

void MemoryManager::ThreadTempMaintenance()
{
    if (m_ThreadTemp != nullptr)
        m_ThreadTemp->PerFrameMaintenance(false);
}

// ---- Finding allocators ----

BaseAllocator* MemoryManager::GetAllocator(int32_t label) const
{
    if (label >= 0 && label < kMemLabelCount)
        return m_Routes[label].allocator;
    // No custom labels are ever registered.
    return nullptr;
}

BaseAllocator* MemoryManager::FindOwningAllocator(const void* pointer) const
{
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        if (allocator->IsActive() && allocator->Contains(pointer))
            return allocator;
    }
    if (m_Fallback->Contains(pointer))
        return m_Fallback;
    if (m_ThreadTemp != nullptr && m_ThreadTemp->Contains(pointer))
        return m_ThreadTemp;
    return nullptr;
}

// ---- Allocating and freeing ----

StackAllocator* MemoryManager::CurrentThreadStack() const
{
    return m_ThreadStacks != nullptr ? m_ThreadStacks->Current() : nullptr;
}

// Only the thread-local answer: asking the platform's key would be a call.
inline StackAllocator* MemoryManager::CachedThreadStack() const
{
    return m_ThreadStacks != nullptr ? m_ThreadStacks->CurrentIfCached() : nullptr;
}

inline void* MemoryManager::AllocateFromThread(uint64_t size, int alignment, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = CachedThreadStack();
        return stack != nullptr && size != 0 ? stack->AllocateInBlock(size, alignment) : nullptr;
    }
    const SmallBlockHeap::Route& smallBlocks = RouteFor(label).smallBlocks;
    if (smallBlocks.owner == 0 || !SmallBlockHeap::Serves(size, alignment))
        return nullptr;
    void* block = smallBlocks.AllocateCached(size);
    if (block != nullptr)
        CountHeapAllocation(label, size);
    return block;
}

inline bool MemoryManager::DeallocateFromThread(void* pointer, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = CachedThreadStack();
        if (stack == nullptr || !stack->InBlock(pointer))
            return false;
        stack->DeallocateInBlock(pointer);
        return true;
    }
    return RouteFor(label).smallBlocks.FreeCached(pointer);
}

void* MemoryManager::Allocate(uint64_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    void* block = AllocateFromThread(size, RoundAlignment(alignment), label);
    return block != nullptr ? block : AllocateByLabel(size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* pointer, MemoryLabel label)
{
    if (pointer != nullptr && !DeallocateFromThread(pointer, label))
        DeallocateByLabel(pointer, label);
}

void MemoryManager::ReportOutOfMemory(uint64_t size, int alignment, int32_t label, int line, const char* file) const
{
    std::string report;
    report.reserve(kOutOfMemoryReportReserve);
    report += "Could not allocate memory: System out of memory!\n";
    report += Format("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size_t(size), alignment,
                     GetMemoryLabelName(label));
    report += Format("Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    report += "Memory overview\n\n";
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        const BaseAllocator* allocator = m_Registered[i];
        report += Format("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                         size_t(allocator->GetAllocatedMemorySize()), size_t(allocator->GetPeakAllocatedMemorySize()),
                         size_t(allocator->GetReservedMemorySize()));
    }
    PrintConsole("%s", report.c_str());
    LogMessage(report, kLogModeOutOfMemory);
}

void* MemoryManager::AllocateByLabel(uint64_t size, int alignment, MemoryLabel label, int options, const char* file,
                                     int line)
{
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    for (;;)
    {
        ROVED_CHECK_IN_MODE(uint64_t(alignment) + kAllocationOverflowMargin <= ~uint64_t(0) - size,
                            OverflowLogMode(options), nullptr, "Overflow in memory allocator.");
        if (label == kMemTempAlloc && m_Initialized)
        {
            StackAllocator* stack = CurrentThreadStack();
            if (void* block = stack != nullptr ? stack->Allocate(size, alignment) : nullptr)
                return block;
            label = kMemTempOverflow;
            continue;
        }
        // The job-temp allocator hands out its own blocks; what overflows them
        // comes back here under the overflow label and is counted then.
        if (label != kMemTempJobAlloc || !m_Initialized)
            CountHeapAllocation(label, size);
        if (!m_Initialized)
            return m_Fallback->Allocate(size, alignment);
        void* block = AllocatorFor(label)->Allocate(size, alignment);
        if (block == nullptr && !(options & kAllocateOptionMayFail))
            ReportOutOfMemory(size, alignment, label, line, file);
        return block;
    }
}

// A pointer no allocator owns came from the C heap, unless it lies in the
// small-block heap: a stale or interior pointer there is no C-heap block either.
void MemoryManager::FreeByOwner(void* pointer)
{
    if (BaseAllocator* owner = FindOwningAllocator(pointer))
        owner->Deallocate(pointer);
    else if (m_Initialized && !SmallBlockHeap::InHeap(pointer))
        std::free(pointer);
}

void MemoryManager::DeallocateByLabel(void* pointer, MemoryLabel label)
{
    if (!m_Initialized)
    {
        FreeByOwner(pointer);
        return;
    }
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = CurrentThreadStack();
        if (stack != nullptr && stack->TryDeallocate(pointer))
            return;
        label = kMemTempOverflow;
    }
    if (IsTemporaryLabel(label))
    {
        m_Routes[label].allocator->Deallocate(pointer);
        return;
    }
    if (!AllocatorFor(label)->TryDeallocate(pointer))
        FreeByOwner(pointer);
}

void* MemoryManager::Reallocate(void* pointer, uint64_t size, int alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    ROVED_CHECK_IN_MODE(uint64_t(alignment) + kAllocationOverflowMargin <= ~uint64_t(0) - size,
                        OverflowLogMode(options), nullptr, "Overflow in memory allocator.");
    if (!m_Initialized)
    {
        CountHeapAllocation(label, size);
        return m_Fallback->Reallocate(pointer, size, alignment);
    }
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = CurrentThreadStack();
        if (stack != nullptr)
            return stack->Reallocate(pointer, size, alignment);
        label = kMemTempOverflow;
    }
    if (label != kMemTempJobAlloc)
        CountHeapAllocation(label, size);
    if (IsTemporaryLabel(label))
        return m_Routes[label].allocator->Reallocate(pointer, size, alignment);

    BaseAllocator* allocator = AllocatorFor(label);
    if (allocator->Contains(pointer))
    {
        void* resized = allocator->Reallocate(pointer, size, alignment);
        if (resized == nullptr && !(options & kAllocateOptionMayFail))
            ReportOutOfMemory(size, alignment, label, line, file);
        return resized;
    }
    // The block came from another allocator: move it into this label's.
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    BaseAllocator* owner = FindOwningAllocator(pointer);
    uint64_t oldSize = owner != nullptr ? owner->GetBlockSize(pointer) : 0;
    std::memcpy(moved, pointer, std::min(oldSize, size));
    FreeByOwner(pointer);
    return moved;
}

uint64_t MemoryManager::GetThreadAllocationCount()
{
    const ThreadAllocationCount* record = tAllocationCount;
    return record != nullptr ? record->count.load(std::memory_order_relaxed) : 0;
}

uint64_t MemoryManager::GetProcessAllocationCount()
{
    uint64_t total = 0;
    for (const ThreadAllocationCount* record = gThreadAllocationCounts.load(std::memory_order_acquire);
         record != nullptr; record = record->next)
        total += record->count.load(std::memory_order_relaxed);
    return total;
}

MemoryManager::LabelAllocations MemoryManager::GetProcessLabelAllocations()
{
    LabelAllocations total;
    for (const ThreadAllocationCount* record = gThreadAllocationCounts.load(std::memory_order_acquire);
         record != nullptr; record = record->next)
        for (int32_t label = 0; label < kMemLabelCount; ++label)
        {
            total.blocks[label] += record->labels->blocks[label].load(std::memory_order_relaxed);
            total.bytes[label] += record->labels->bytes[label].load(std::memory_order_relaxed);
        }
    return total;
}

// ---- Labelled allocation functions ----

namespace
{
// The process's manager once made, read by every allocation and free without
// the guard of a function-local static.
constinit std::atomic<MemoryManager*> gProcessManager{nullptr};

[[gnu::cold, gnu::noinline]] MemoryManager& CreateProcessManager()
{
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    gProcessManager.store(manager, std::memory_order_release);
    return *manager;
}
} // namespace

MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = gProcessManager.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : CreateProcessManager();
}

namespace
{
// Out of line, so that the common allocation saves no registers for the first one.
[[gnu::cold, gnu::noinline]] void* AllocateWithNewManager(uint64_t size, int alignment, MemoryLabel label, int options,
                                                        const char* file, int line)
{
    return CreateProcessManager().Allocate(size, alignment, label, options, file, line);
}
} // namespace

void* AllocateWithOptions(uint64_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    MemoryManager* manager = gProcessManager.load(std::memory_order_acquire);
    if (manager == nullptr)
        return AllocateWithNewManager(size, alignment, label, options, file, line);
    void* block = manager->AllocateFromThread(size, RoundAlignment(alignment), label);
    return block != nullptr ? block : manager->AllocateByLabel(size, alignment, label, options, file, line);
}

void* AllocateAligned(uint64_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocateArrayZeroed(uint64_t count, uint64_t elementSize, int alignment, MemoryLabel label, int options,
                          const char* file, int line)
{
    uint64_t size;
    // Refused as an oversized request: the product cannot be allocated.
    ROVED_CHECK_IN_MODE(!__builtin_mul_overflow(count, elementSize, &size), OverflowLogMode(options), nullptr,
                        "Overflow in memory allocator.");
    void* block = GetMemoryManager().Allocate(size, alignment, label, options, file, line);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void* ReallocateWithOptions(void* pointer, uint64_t size, int alignment, MemoryLabel label, int options,
                            const char* file, int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

// Before the manager exists nothing is its to free.
void FreeWithLabel(void* pointer, MemoryLabel label)
{
    MemoryManager* manager = gProcessManager.load(std::memory_order_acquire);
    if (manager != nullptr && pointer != nullptr && !manager->DeallocateFromThread(pointer, label))
        manager->DeallocateByLabel(pointer, label);
}

void FreeWithLabelNoexcept(void* pointer, MemoryLabel label) noexcept
{
    FreeWithLabel(pointer, label);
}

// ---- Global new and delete ----

#if ROVED_ADDRESS_SANITIZER
// Libraries the engine uses keep process-wide state they free only when asked at
// exit, which a process with threads still running cannot do safely: the desktop
// message bus (opened by the window library) and the transfer library with its
// TLS state (the crypto library's own frames are all the fast unwinder sees of
// those). The font configuration library keeps the configuration it loads on
// first use (one 288-byte record, seen only through its own frames). The leak
// checker is told these are not the engine's. The software GL
// driver keeps its screen (buffers, compiled shaders) until its display is
// terminated, which the process never does: every engine started in the process
// shares the one display. The mesh combiner's per-thread scratch is released when
// its thread ends, which for the main thread comes after the engine's allocators
// are gone at quit, so the release finds no owner. Every binary links the memory
// manager, so every binary gets the list.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libcurl.so\n"
           "leak:libcrypto.so\n"
           "leak:libssl.so\n"
           "leak:libfontconfig.so\n"
           "leak:swrast_dri.so\n"
           "leak:meshcombiner_detail::AppendInstanceIndices\n";
}

// The table of suppressions used would end every clean run's output, which the
// player's transcript tests compare line by line.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

#if defined(__SANITIZE_THREAD__)
// Mesa's software rasteriser runs threads of its own that the thread sanitizer
// cannot see into (the library is not instrumented): what it reports inside that
// library is not the engine's.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n";
}
#endif

#if ROVED_ROUTE_NEW_DELETE
// The whole process's new and delete go through label 8. A failed allocation is
// reported (the out-of-memory report, or the overflow error for an impossible
// size); then the throwing forms throw std::bad_alloc, as every caller of new
// (the standard containers among them) counts on, and only the nothrow forms
// return null. Built without exceptions, the process ends after the report.
namespace
{
[[noreturn, gnu::cold, gnu::noinline]] void FailAllocation()
{
#if defined(__cpp_exceptions)
    throw std::bad_alloc();
#else
    std::abort();
#endif
}

inline void* AllocateForNew(size_t size, int alignment, const char* where)
{
    void* block = AllocateWithOptions(size == 0 ? 4 : size, alignment, kMemNewDelete, 0, where, 0);
    if (block == nullptr) [[unlikely]]
        FailAllocation();
    return block;
}
} // namespace

void* operator new(size_t size)
{
    return AllocateForNew(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return AllocateForNew(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateWithOptions(size, 16, kMemNewDelete, 0, "Overloaded New", 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateWithOptions(size, 16, kMemNewDelete, 0, "Overloaded New[]", 0);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateForNew(size, int(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateForNew(size, int(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateWithOptions(size, int(alignment), kMemNewDelete, 0, "Overloaded New", 0);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateWithOptions(size, int(alignment), kMemNewDelete, 0, "Overloaded New[]", 0);
}
void operator delete(void* pointer) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete[](void* pointer) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete(void* pointer, size_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete[](void* pointer, size_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoexcept(pointer, kMemNewDelete);
}
#endif
