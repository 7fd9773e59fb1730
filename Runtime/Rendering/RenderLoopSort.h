#pragma once

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

// ---- Parallel introsort ------------------------------------------------------------------
// The one sort of the render loops' draw lists. Ranges of at most 31 elements are
// insertion-sorted; larger ones are partitioned around a median of three (a ninther
// above 64 elements) with Hoare scans that never leave their range, even when the
// comparator is not a strict order; a left part of 32 or more elements becomes a job
// while job slots are free; an exhausted depth budget falls back to heap sort.
namespace render_loop_sort
{
inline constexpr ptrdiff_t kInsertionLimit = 31;

// Sub-jobs a list of n elements may use: clamp(floor(log2 n) - 5, 0, 4).
inline int32_t SubJobBudget(size_t n)
{
    if (n < 2)
        return 0;
    const int32_t log2n = int32_t(std::bit_width(n)) - 1;
    return std::clamp(log2n - 5, 0, 4);
}

template <class T, class Less> void InsertionSort(T* first, T* last, Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        while (j > first && less(value, *(j - 1)))
        {
            *j = std::move(*(j - 1));
            --j;
        }
        *j = std::move(value);
    }
}

template <class T, class Less> T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b))
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

// Partitions [first, last) and returns the pivot's final place: everything before it
// is not greater, everything after it not less. The scans are bounded by the range.
template <class T, class Less> T* Partition(T* first, T* last, Less& less)
{
    const ptrdiff_t n = last - first;
    T* mid = first + n / 2;
    T* pivot;
    if (n <= 64)
        pivot = MedianOfThree(first, mid, last - 1, less);
    else
    {
        const ptrdiff_t step = n / 8;
        T* a = MedianOfThree(first, first + step, first + 2 * step, less);
        T* b = MedianOfThree(mid - step, mid, mid + step, less);
        T* c = MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1, less);
        pivot = MedianOfThree(a, b, c, less);
    }
    T* const pivotSlot = last - 1;
    std::swap(*pivot, *pivotSlot);
    T* i = first;
    T* j = pivotSlot - 1;
    for (;;)
    {
        while (i < pivotSlot && less(*i, *pivotSlot))
            ++i;
        while (j > i && less(*pivotSlot, *j))
            --j;
        if (i >= j)
            break;
        std::swap(*i, *j);
        ++i;
        --j;
    }
    std::swap(*i, *pivotSlot);
    return i;
}

template <class T, class Less> struct SortState;

template <class T, class Less> struct SubJob
{
    SortState<T, Less>* state = nullptr;
    T* first = nullptr;
    T* last = nullptr;
    size_t budget = 0;
    static void Run(void* user);
};

inline constexpr int32_t kMaxSubJobs = 4;

template <class T, class Less> struct SortState
{
    explicit SortState(Less l) : less(l) {}
    Less less;
    JobSystemQueue* queue = nullptr;
    std::atomic<int32_t> freeJobSlots{0};
    std::atomic<int32_t> usedSlots{0};
    std::atomic<int32_t> runningJobs{0};
    SubJob<T, Less> jobs[kMaxSubJobs];
    JobGroupFence fences[kMaxSubJobs];
};

template <class T, class Less> void SortRange(SortState<T, Less>& state, T* first, T* last, size_t budget);

template <class T, class Less> void SubJob<T, Less>::Run(void* user)
{
    auto* job = static_cast<SubJob*>(user);
    SortRange(*job->state, job->first, job->last, job->budget);
    job->state->runningJobs.fetch_sub(1);
}

// Takes a sub-job slot when one is free.
template <class T, class Less> bool TakeJobSlot(SortState<T, Less>& state)
{
    int32_t free = state.freeJobSlots.load();
    while (free > 0)
        if (state.freeJobSlots.compare_exchange_weak(free, free - 1))
            return true;
    return false;
}

template <class T, class Less> void SortRange(SortState<T, Less>& state, T* first, T* last, size_t budget)
{
    while (last - first > kInsertionLimit)
    {
        if (budget == 0)
        {
            std::make_heap(first, last, state.less);
            std::sort_heap(first, last, state.less);
            return;
        }
        budget = budget / 4 + budget / 2;
        T* split = Partition(first, last, state.less);
        T* leftLast = split;
        if (leftLast - first >= 32 && state.queue != nullptr && TakeJobSlot(state))
        {
            const int32_t slot = state.usedSlots.fetch_add(1);
            state.jobs[slot] = SubJob<T, Less>{&state, first, leftLast, budget};
            state.runningJobs.fetch_add(1);
            state.queue->QueueJob(state.fences[slot], &SubJob<T, Less>::Run, &state.jobs[slot], kJobQueueImmediate);
        }
        else
            SortRange(state, first, leftLast, budget);
        first = split + 1;
    }
    if (last - first > 1)
        InsertionSort(first, last, state.less);
}
} // namespace render_loop_sort

// Sorts [first, last) with less, handing partitions to at most
// clamp(floor(log2 n) - 5, 0, 4) jobs of the queue (none without a queue), and
// waits for them: the result equals std::sort with a total order.
template <class T, class Less> void ParallelSort(T* first, T* last, Less less, JobSystemQueue* queue)
{
    using namespace render_loop_sort;
    const size_t n = size_t(last - first);
    SortState<T, Less> state(less);
    state.queue = queue;
    state.freeJobSlots = queue != nullptr ? SubJobBudget(n) : 0;
    SortRange(state, first, last, n);
    // Sub-jobs queue sub-jobs of their own, so their fences are not all known
    // here: help with queued work until every one has finished.
    // Without a queue no sub-job was started.
    while (queue != nullptr && state.runningJobs.load() > 0)
        if (!queue->ExecuteOneJobIfAvailable())
            std::this_thread::yield();
}

namespace render_loop_sort
{
template <class T, class Less> struct ScheduledSort
{
    T* first = nullptr;
    T* last = nullptr;
    Less less;
    JobSystemQueue* queue = nullptr;
    // The whole sort, its sub-jobs waited for, then the state freed.
    static void Run(void* user)
    {
        auto* sort = static_cast<ScheduledSort*>(user);
        ParallelSort(sort->first, sort->last, sort->less, sort->queue);
        DeleteWithLabel(sort, kMemTempJobAlloc);
    }
};
} // namespace render_loop_sort

// The same sort handed whole to a job when there are 32 elements or more (and a
// queue); returns its fence, empty when the range was sorted here. The range and
// what the comparator reads must stay until the fence is done.
template <class T, class Less> JobGroupFence ScheduleParallelSort(T* first, T* last, Less less, JobSystemQueue* queue)
{
    using namespace render_loop_sort;
    JobGroupFence fence;
    auto* sort =
        queue != nullptr && last - first >= 32
            ? NewWithLabel<ScheduledSort<T, Less>>(kMemTempJobAlloc, ScheduledSort<T, Less>{first, last, less, queue})
            : nullptr;
    if (sort == nullptr)
    {
        ParallelSort(first, last, less, queue);
        return fence;
    }
    queue->QueueJob(fence, &ScheduledSort<T, Less>::Run, sort, kJobQueueImmediate);
    return fence;
}
