#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

struct SmallBlockSlot;

// What one thread keeps of the labelled heaps, so that their common paths take no
// lock and write no cache line another thread writes: the free slots of the
// small-block heap by size class, and the allocation counts of the counted
// allocators by counter slot.
//
// Made on the thread's first allocation or free. When the thread ends, its free
// slots go back to the shared lists and its counts into the allocators' totals;
// whatever the thread's later exit handlers allocate or free takes the locked
// shared paths.
struct ThreadHeap
{
    static constexpr int kSmallClassCount = 16;
    static constexpr int kCounterSlots = 64;

    struct FreeList
    {
        SmallBlockSlot* head = nullptr;
        uint32_t count = 0;
    };
    // Written by the owning thread only; read (and the high water reset) by whoever
    // sums an allocator's figures.
    struct Counts
    {
        std::atomic<int64_t> bytes{0}; // negative when the thread freed more than it allocated
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> highWater{0}; // the most bytes since the peak was last taken
    };

    FreeList freeLists[kSmallClassCount];
    Counts counts[kCounterSlots];
    ThreadHeap* previous = nullptr;
    ThreadHeap* next = nullptr;
};

// The calling thread's heap once made; see CurrentThreadHeap.
extern thread_local constinit ThreadHeap* tThreadHeap;

// Makes the calling thread's heap; null once the thread has ended (or when the C
// heap has no memory for it).
ThreadHeap* AttachThreadHeap();

// The calling thread's heap, null when it must use the shared paths.
inline ThreadHeap* CurrentThreadHeap()
{
    ThreadHeap* heap = tThreadHeap;
    return heap != nullptr ? heap : AttachThreadHeap();
}

// The list of live thread heaps: readers of the counts hold the lock while they walk it.
std::mutex& ThreadHeapListLock();
ThreadHeap* FirstThreadHeap();
