/*
 * Gives a thread its ThreadHeap on request and keeps all heaps in a doubly linked list under one
 * mutex. AttachThreadHeap creates and links the heap; the pthread key's destructor, EndThreadHeap,
 * returns its free slots, retires its counters, unlinks it and frees it.
 */
#include "Runtime/Core/Allocator/ThreadHeap.h"

#include "Runtime/Core/Allocator/AllocationCounters.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"

#include <cstdlib>
#include <new>
#include <pthread.h>

thread_local constinit ThreadHeap* tThreadHeap = nullptr;

namespace
{
// Everything here is constant-initialised: allocations run before any constructor.
constinit std::mutex gThreadHeapListLock;
constinit ThreadHeap* gFirstThreadHeap = nullptr;
pthread_once_t gThreadHeapKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t gThreadHeapKey;
thread_local constinit bool tThreadHeapEnded = false;

// Runs as the thread ends (after its thread_local destructors, which may still free).
void EndThreadHeap(void* value)
{
    auto* heap = static_cast<ThreadHeap*>(value);
    // Cleared first, so later frees on this thread find no heap and bypass its lists.
    tThreadHeap = nullptr;
    tThreadHeapEnded = true;
    SmallBlockHeap::Detail::ReturnThreadSlots(*heap);
    {
        std::lock_guard<std::mutex> lock(gThreadHeapListLock);
        // Retiring and unlinking share one lock, so whoever holds it never sees the thread half
        // retired.
        AllocationCounters::RetireThread(*heap);
        (heap->previous != nullptr ? heap->previous->next : gFirstThreadHeap) = heap->next;
        if (heap->next != nullptr)
            heap->next->previous = heap->previous;
    }
    heap->~ThreadHeap();
    std::free(heap);
}

void CreateThreadHeapKey()
{
    pthread_key_create(&gThreadHeapKey, &EndThreadHeap);
}
} // namespace

ThreadHeap* AttachThreadHeap()
{
    // A heap attached after the thread's own was torn down could outlive it, so the answer stays
    // null.
    if (tThreadHeapEnded)
        return nullptr;
    pthread_once(&gThreadHeapKeyOnce, &CreateThreadHeapKey);
    // From the C heap: the labelled heaps cannot serve their own bookkeeping.
    void* memory = std::calloc(1, sizeof(ThreadHeap));
    if (memory == nullptr)
        return nullptr;
    auto* heap = new (memory) ThreadHeap();
    {
        std::lock_guard<std::mutex> lock(gThreadHeapListLock);
        heap->next = gFirstThreadHeap;
        if (gFirstThreadHeap != nullptr)
            gFirstThreadHeap->previous = heap;
        gFirstThreadHeap = heap;
    }
    // The key's destructor runs only for a non-null value, so this store arranges the cleanup.
    pthread_setspecific(gThreadHeapKey, heap);
    tThreadHeap = heap;
    return heap;
}

std::mutex& ThreadHeapListLock()
{
    return gThreadHeapListLock;
}

// Hold ThreadHeapListLock while walking from here: ending threads unlink and free their heaps.
ThreadHeap* FirstThreadHeap()
{
    return gFirstThreadHeap;
}
