/*
 * Adds up bytes, block counts and peaks for each allocator from figures that the threads keep in
 * their own heaps. A counter object owns one slot number, which indexes both the global slot table
 * and the counts in each thread heap; totals are the slot's retired figures plus those of the
 * listed threads. The lock of the thread list guards the table, and the helpers above the class
 * methods expect it to be held.
 */
#include "Runtime/Core/Allocator/AllocationCounters.h"

#include <algorithm>

namespace
{
// What each counter slot holds beside the live threads' counts; guarded by
// ThreadHeapListLock.
struct CounterSlot
{
    bool inUse = false;
    int64_t retiredBytes = 0; // counted by threads that have ended
    int64_t retiredCount = 0;
    int64_t peak = 0;
};
// Initialized at compile time, so counters constructed during static initialization find the table
// ready.
constinit CounterSlot gCounterSlots[ThreadHeap::kCounterSlots];

int64_t SumBytes(int slot)
{
    int64_t bytes = gCounterSlots[slot].retiredBytes;
    for (ThreadHeap* heap = FirstThreadHeap(); heap != nullptr; heap = heap->next)
        bytes += heap->counts[slot].bytes.load(std::memory_order_relaxed);
    return bytes;
}

// Folds every thread's high water into the slot's peak and starts the threads'
// high waters afresh from their current bytes.
int64_t TakePeak(int slot)
{
    const int64_t total = SumBytes(slot);
    int64_t peak = std::max(gCounterSlots[slot].peak, total);
    for (ThreadHeap* heap = FirstThreadHeap(); heap != nullptr; heap = heap->next)
    {
        ThreadHeap::Counts& counts = heap->counts[slot];
        const int64_t bytes = counts.bytes.load(std::memory_order_relaxed);
        const int64_t highWater = counts.highWater.load(std::memory_order_relaxed);
        if (highWater > bytes)
        {
            // The thread's current bytes are swapped for its high water while the others count as
            // they are now. With a total of 100, a thread at 20 that once reached 50 gives 130.
            // Threads are tried one at a time, so their high waters are not added together.
            peak = std::max(peak, total - bytes + highWater);
            counts.highWater.store(bytes, std::memory_order_relaxed);
        }
    }
    gCounterSlots[slot].peak = peak;
    return peak;
}
} // namespace

AllocationCounters::AllocationCounters()
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    auto* free = std::find_if(std::begin(gCounterSlots), std::end(gCounterSlots),
                              [](const CounterSlot& slot) { return !slot.inUse; });
    if (free == std::end(gCounterSlots))
        __builtin_trap();
    m_Slot = int(free - gCounterSlots);
    // The slot's former allocator is gone: its counts go with it.
    *free = CounterSlot{true, 0, 0, 0};
    // Threads still hold what they counted for the slot's former owner, as the destructor merely
    // marks the slot free.
    for (ThreadHeap* heap = FirstThreadHeap(); heap != nullptr; heap = heap->next)
    {
        ThreadHeap::Counts& counts = heap->counts[m_Slot];
        counts.bytes.store(0, std::memory_order_relaxed);
        counts.count.store(0, std::memory_order_relaxed);
        counts.highWater.store(0, std::memory_order_relaxed);
    }
}

AllocationCounters::~AllocationCounters()
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    gCounterSlots[m_Slot].inUse = false;
}

void AllocationCounters::AddShared(int64_t bytes, int64_t count)
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    CounterSlot& slot = gCounterSlots[m_Slot];
    slot.retiredBytes += bytes;
    slot.retiredCount += count;
    // The slot's own bytes have no high water, so growth is sampled at once. A decrease cannot set
    // a new peak.
    if (bytes > 0)
        TakePeak(m_Slot);
}

uint64_t AllocationCounters::GetBytes() const
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    return uint64_t(SumBytes(m_Slot));
}

int64_t AllocationCounters::GetCount() const
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    int64_t count = gCounterSlots[m_Slot].retiredCount;
    for (ThreadHeap* heap = FirstThreadHeap(); heap != nullptr; heap = heap->next)
        count += heap->counts[m_Slot].count.load(std::memory_order_relaxed);
    return count;
}

uint64_t AllocationCounters::GetPeakBytes() const
{
    std::lock_guard<std::mutex> lock(ThreadHeapListLock());
    // Reading the peak also folds in the threads' high waters and restarts them.
    return uint64_t(TakePeak(m_Slot));
}

// Takes no lock itself: the caller must hold the list lock, and unlink the heap before letting go,
// or its bytes would count twice.
void AllocationCounters::RetireThread(ThreadHeap& heap)
{
    for (int slot = 0; slot < ThreadHeap::kCounterSlots; ++slot)
    {
        if (!gCounterSlots[slot].inUse)
            continue;
        // The thread is still in the list: its high water is taken with the rest.
        TakePeak(slot);
        // Must follow TakePeak, which would otherwise see these bytes both here and in the listed
        // heap.
        gCounterSlots[slot].retiredBytes += heap.counts[slot].bytes.load(std::memory_order_relaxed);
        gCounterSlots[slot].retiredCount += heap.counts[slot].count.load(std::memory_order_relaxed);
    }
}
