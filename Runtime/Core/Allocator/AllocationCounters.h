#pragma once

#include "Runtime/Core/Allocator/ThreadHeap.h"

#include <cstdint>

// An allocator's live bytes and blocks, counted by each thread in its own
// ThreadHeap (a counter slot per allocator), so counting takes no lock and no
// shared cache line. The figures are the sums over every thread, ended ones
// included: exact whenever no other thread is allocating at that moment.
//
// The peak is taken when asked for: the current sum, or a thread's high water
// over the bytes it has counted since the last time plus what the others count
// now, whichever is more. Exact while one thread allocates at a time.
class AllocationCounters
{
public:
    // Takes a free counter slot; more live counted allocators than there are
    // slots (ThreadHeap::kCounterSlots) is a programming error that stops the process.
    AllocationCounters();
    ~AllocationCounters();
    AllocationCounters(const AllocationCounters&) = delete;
    AllocationCounters& operator=(const AllocationCounters&) = delete;

    // Counts on the calling thread, whether or not it has a heap.
    void Add(uint64_t size)
    {
        if (ThreadHeap* heap = CurrentThreadHeap())
            Add(*heap, size);
        else
            AddShared(int64_t(size), 1);
    }
    void Remove(uint64_t size)
    {
        if (ThreadHeap* heap = CurrentThreadHeap())
            Remove(*heap, size);
        else
            AddShared(-int64_t(size), -1);
    }
    // Counts in the calling thread's heap.
    void Add(ThreadHeap& heap, uint64_t size)
    {
        ThreadHeap::Counts& counts = heap.counts[m_Slot];
        const int64_t bytes = counts.bytes.load(std::memory_order_relaxed) + int64_t(size);
        counts.bytes.store(bytes, std::memory_order_relaxed);
        counts.count.store(counts.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (bytes > counts.highWater.load(std::memory_order_relaxed))
            counts.highWater.store(bytes, std::memory_order_relaxed);
    }
    void Remove(ThreadHeap& heap, uint64_t size)
    {
        ThreadHeap::Counts& counts = heap.counts[m_Slot];
        counts.bytes.store(counts.bytes.load(std::memory_order_relaxed) - int64_t(size), std::memory_order_relaxed);
        counts.count.store(counts.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }

    uint64_t GetBytes() const;
    int64_t GetCount() const;
    uint64_t GetPeakBytes() const;

    // An ending thread's counts join the totals; the caller holds ThreadHeapListLock.
    static void RetireThread(ThreadHeap& heap);

private:
    // Counts of a thread past its end go straight to the totals.
    void AddShared(int64_t bytes, int64_t count);

    int m_Slot;
};
