#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"

#include <cstddef>
#include <cstdint>

class DebugAllocator;
class StackAllocator;
template <typename ThreadAllocator>
class TLSAllocator;

// Maps each memory label to one allocator. Before the allocators are installed
// and after they shut down, one fallback allocator serves every label.
//
// The process's manager and its allocators are carved from the manager's own
// arena and never freed. Tests may build further managers to examine the label
// mapping without disturbing the process's.
class MemoryManager
{
public:
    MemoryManager();
    ~MemoryManager() = delete; // lives for the whole process
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(uint64_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
    void* Reallocate(void* pointer, uint64_t size, int alignment, MemoryLabel label, int options,
                     const char* file, int line);
    void Deallocate(void* pointer, MemoryLabel label);

    // Every engine thread calls this as it starts. On the main thread the first
    // call installs the allocators (the debug set when the command line holds
    // "debugallocator").
    void SetupThreadTempAllocator(uint64_t size);
    // Every engine thread calls this as it ends; on the main thread it shuts the
    // allocators down.
    void ReleaseThreadTempAllocator();
    static void SetupMainThreadTempAllocator();
    static void ReleaseMainThreadTempAllocator();

    void FrameMaintenance(bool final);
    // Heap allocations and reallocations the calling thread has made so far
    // (blocks of its temporary stack do not count); a difference of two readings
    // counts the allocations of the code between them.
    static uint64_t GetThreadAllocationCount();
    // The same for every thread of the process together, ended threads included
    // (another thread's latest allocations may show a little late).
    static uint64_t GetProcessAllocationCount();
    // The same by label, with the bytes asked for: what each label has
    // allocated so far, freed blocks included (custom labels count as "Default").
    struct LabelAllocations
    {
        uint64_t blocks[kMemLabelCount] = {};
        uint64_t bytes[kMemLabelCount] = {};
    };
    static LabelAllocations GetProcessLabelAllocations();
    void ThreadTempMaintenance();
    void NotifyCollectionStart() {}
    void NotifyCollectionEnd() {}

    BaseAllocator* GetAllocator(int32_t label) const;
    BaseAllocator* FindOwningAllocator(const void* pointer) const;

    bool IsInitialized() const { return m_Initialized; }
    bool IsDebugAllocatorActive() const { return m_DebugAllocatorActive; }
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return m_Registered[index]; }
    BaseAllocator* GetFallbackAllocator() const { return m_Fallback; }
    BaseAllocator* GetThreadTempAllocator() const { return m_ThreadTemp; }

    static constexpr uint64_t kMainThreadTempAllocatorSize = 0x100000;
    static constexpr int kMaxRegisteredAllocators = 16;
    static constexpr uint64_t kAllocationOverflowMargin = 65536;

private:
    void InstallAllocators();
    void InstallDefaultSet();
    void InstallDebugSet(int guardMode);
    void RegisterAllocator(BaseAllocator* allocator);
    void* ArenaAllocate(size_t size, size_t alignment);
    template <typename T, typename... Args>
    T* ArenaNew(Args&&... args);
    // The common requests, a temporary block or a small block of a labelled heap,
    // are served from the calling thread's own memory (its stack, its free slots)
    // by these, which call nothing, so their callers save no registers for them.
    // Null or false for every other request. Defined where the labelled
    // allocation functions are, which take them inline.
    friend void* AllocateWithOptions(uint64_t size, int alignment, MemoryLabel label, int options, const char* file,
                                     int line);
    friend void FreeWithLabel(void* pointer, MemoryLabel label);
    void* AllocateFromThread(uint64_t size, int alignment, MemoryLabel label);
    bool DeallocateFromThread(void* pointer, MemoryLabel label);
    // Every other request; never inlined, so that the common ones stay free of the
    // register saves these need.
    [[gnu::noinline]] void* AllocateByLabel(uint64_t size, int alignment, MemoryLabel label, int options,
                                            const char* file, int line);
    [[gnu::noinline]] void DeallocateByLabel(void* pointer, MemoryLabel label);
    void ReportOutOfMemory(uint64_t size, int alignment, int32_t label, int line, const char* file) const;
    void FreeByOwner(void* pointer);
    // What serves a label: its allocator and, for the labelled heaps, the route to
    // the allocator's small blocks, which the common requests take without a call.
    struct LabelRoute
    {
        BaseAllocator* allocator;
        SmallBlockHeap::Route smallBlocks;
    };
    // Custom labels have no allocator of their own here; they are served as "Default".
    const LabelRoute& RouteFor(int32_t label) const
    {
        return m_Routes[uint32_t(label) < uint32_t(kMemLabelCount) ? label : kMemDefault];
    }
    BaseAllocator* AllocatorFor(int32_t label) const { return RouteFor(label).allocator; }
    void MapEveryLabel(const LabelRoute& route);
    StackAllocator* CurrentThreadStack() const;
    StackAllocator* CachedThreadStack() const;

    bool m_ThreadSetupDone = false;
    bool m_Initialized = false;
    bool m_DebugAllocatorActive = false;
    int m_RegisteredCount = 0;
    BaseAllocator* m_ThreadTemp = nullptr;
    TLSAllocator<StackAllocator>* m_ThreadStacks = nullptr; // the same object, typed for the label-1 fast path
    BaseAllocator* m_Fallback = nullptr;
    BaseAllocator* m_Registered[kMaxRegisteredAllocators] = {};
    LabelRoute m_Routes[kMemLabelCount] = {};

    // Room for the manager's own allocators; running past its end is a
    // programming error that stops the process.
    static constexpr size_t kArenaSize = 65536;
    alignas(16) unsigned char m_Arena[kArenaSize];
    size_t m_ArenaUsed = 0;
};

// The process's manager, created in static storage on first use.
MemoryManager& GetMemoryManager();

// The guard mode the "debugallocator" switch asks for: its value's first digit
// when 0, 1 or 2, else 2.
int DebugAllocatorGuardModeFromCommandLine();
