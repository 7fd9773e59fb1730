/*
 * Serves a request from a TLSF pool where it can and otherwise from a separately recorded C-heap
 * block. Allocate picks one of two pool lists by the rounded size, and AllocateFromPools searches
 * that list, moving the pool that served to the front. Freeing and resizing look for the owner by
 * address, first among the pools, then among the large blocks. The lists, records and statistics
 * share one mutex; the private helpers take no lock and rely on their caller for it.
 */
#pragma once

// Template definitions, for the explicit instantiation and for tests that
// supply their own memory source.
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Core/Allocator/HeapBlockHeader.h"
#include "Runtime/Core/Allocator/Tlsf.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <algorithm>

// Holds the mutex for a scope, or does nothing when take is false. The choice is kept as a null
// pointer, so the destructor releases exactly what the constructor took.
template <typename LowLevel>
class DynamicHeapAllocator<LowLevel>::ScopedLock
{
public:
    ScopedLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~ScopedLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }

private:
    Mutex* m_Mutex;
};

// ---- Lifetime ----

template <typename LowLevel>
DynamicHeapAllocator<LowLevel>::DynamicHeapAllocator(uint64_t poolSize, uint64_t threshold, bool useLocking,
                                                     const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_Threshold(threshold), m_UseLocking(useLocking)
{
}

// Returns the memory of every pool and large block still listed, so blocks not yet freed die with
// the allocator. No lock is taken: no other thread may be using it by now.
template <typename LowLevel>
DynamicHeapAllocator<LowLevel>::~DynamicHeapAllocator()
{
    for (PoolList& list : m_Lists)
    {
        while (list.head != nullptr)
        {
            Pool* pool = list.head;
            // Unlink reads the pool's links, so it must come before the record is freed.
            Unlink(list, pool);
            LowLevel::Free(pool->memory);
            LowLevel::Free(pool);
        }
    }
    while (m_LargeBlocks != nullptr)
    {
        LargeBlock* block = m_LargeBlocks;
        m_LargeBlocks = block->next;
        LowLevel::Free(block->raw);
        LowLevel::Free(block);
    }
}

// ---- Pool lists ----

template <typename LowLevel>
void DynamicHeapAllocator<LowLevel>::Unlink(PoolList& list, Pool* pool)
{
    // A pool that is its own neighbour is the only one in the ring.
    if (pool->next == pool)
    {
        list.head = nullptr;
        return;
    }
    pool->previous->next = pool->next;
    pool->next->previous = pool->previous;
    if (list.head == pool)
        list.head = pool->next;
}

template <typename LowLevel>
void DynamicHeapAllocator<LowLevel>::PushFront(PoolList& list, Pool* pool)
{
    if (list.head == nullptr)
    {
        pool->previous = pool->next = pool;
    }
    else
    {
        pool->next = list.head;
        // The old head's previous is the tail, so the new pool goes between tail and head and the
        // ring stays closed.
        pool->previous = list.head->previous;
        list.head->previous->next = pool;
        list.head->previous = pool;
    }
    list.head = pool;
}

template <typename LowLevel>
void DynamicHeapAllocator<LowLevel>::NoteAllocation(uint64_t bytes)
{
    m_AllocatedBytes += bytes;
    m_PeakAllocatedBytes = std::max(m_PeakAllocatedBytes, m_AllocatedBytes);
}

template <typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::CreatePool(PoolList& list,
                                                                                          uint64_t size)
{
    // Halves the pool while memory is short, but keeps it larger than the request. With 16 MiB
    // pools and a 1 MiB request it tries 16, 8, 4 and finally 2 MiB.
    uint64_t bytes = m_PoolSize;
    void* memory = LowLevel::Malloc(bytes);
    while (memory == nullptr && bytes > size * 2)
    {
        bytes /= 2;
        memory = LowLevel::Malloc(bytes);
    }
    if (memory == nullptr)
        return nullptr;
    void* tlsf = tlsf_create(memory, bytes);
    auto* pool = static_cast<Pool*>(LowLevel::Malloc(sizeof(Pool)));
    // A pool needs both its TLSF control and its record; if either is missing, nothing is linked
    // or counted.
    if (tlsf == nullptr || pool == nullptr)
    {
        LowLevel::Free(memory);
        LowLevel::Free(pool);
        return nullptr;
    }
    *pool = Pool{nullptr, nullptr, tlsf, static_cast<char*>(memory), uint32_t(bytes), 0};
    // The whole pool counts as reserved from here on. Its size is kept in 32 bits, so pools must
    // stay below 4 GiB.
    m_ReservedBytes += bytes;
    PushFront(list, pool);
    return pool;
}

// ---- Allocating ----

template <typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateFromPools(PoolList& list, uint64_t size, uint64_t searchSize,
                                                        int alignment)
{
    void* result = nullptr;
    Pool* servedBy = nullptr;
    // The head is the pool that served or was created last, so it is tried first. With 16 MiB
    // pools, a 3 MiB request may go on to the other pools, a 4 MiB one tries only the head, and a
    // 16 MiB one tries none.
    if (size < m_PoolSize && list.head != nullptr)
    {
        result = tlsf_memalign(list.head->tlsf, size_t(alignment), size_t(searchSize));
        servedBy = list.head;
    }
    // Requests of a fourth of the pool or more never search further pools or
    // create one: they become large blocks.
    if (result == nullptr && size < m_PoolSize / 4)
    {
        servedBy = nullptr;
        if (list.head != nullptr)
        {
            // Goes backwards from the tail and ends with the head, which has already failed once.
            for (Pool* pool = list.head->previous;; pool = pool->previous)
            {
                result = tlsf_memalign(pool->tlsf, size_t(alignment), size_t(searchSize));
                if (result != nullptr)
                {
                    // Relinking changes the ring being walked, which is harmless only because the
                    // loop ends right after.
                    Unlink(list, pool);
                    PushFront(list, pool);
                    servedBy = pool;
                    break;
                }
                if (pool == list.head)
                    break;
            }
        }
        if (result == nullptr)
        {
            Pool* pool = CreatePool(list, size);
            if (pool != nullptr)
            {
                result = tlsf_memalign(pool->tlsf, size_t(alignment), size_t(searchSize));
                servedBy = pool;
            }
        }
    }
    if (result == nullptr)
        return nullptr;
    servedBy->liveAllocations += 1;
    // Counts the size TLSF gave, not the size asked for. TryDeallocate subtracts the same figure,
    // so the two cancel out.
    NoteAllocation(tlsf_block_size(result));
    return result;
}

template <typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateLargeBlock(uint64_t size, int alignment)
{
    uint64_t rawSize = HeapBlockHeader::RawSizeFor(size, alignment);
    void* raw = nullptr;
    // Up to five tries, with waits of 0.05, 0.1, 0.15 and 0.2 in between. The lock taken by
    // Allocate stays held throughout.
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        raw = LowLevel::Malloc(rawSize);
        if (raw != nullptr)
            break;
        if (attempt == 5)
        {
            PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                         static_cast<unsigned long long>(size));
            return nullptr;
        }
        PrintConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
                     "%llu.\n",
                     attempt, static_cast<unsigned long long>(size));
        ThreadSleep(attempt * 0.05);
    }
    // The record lives outside the block. Without one the block could not be found again, so the
    // raw memory is given back.
    auto* record = static_cast<LargeBlock*>(LowLevel::Malloc(sizeof(LargeBlock)));
    if (record == nullptr)
    {
        LowLevel::Free(raw);
        return nullptr;
    }
    void* user = HeapBlockHeader::Write(raw, size, alignment);
    *record = LargeBlock{m_LargeBlocks, raw, user, rawSize, size};
    m_LargeBlocks = record;
    // Only the requested bytes count as reserved; header and alignment room go to bookkeeping.
    // TryDeallocate undoes exactly this split.
    m_ReservedBytes += size;
    m_BookkeepingBytes += rawSize - size;
    NoteAllocation(size);
    return user;
}

template <typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::Allocate(uint64_t size, int alignment)
{
    ScopedLock lock(m_Mutex, m_UseLocking);
    // The mask arithmetic in AlignUp needs a power of two as alignment.
    uint64_t searchSize = AlignUp(size, uint64_t(alignment));
    if (searchSize > 32)
    {
        // Round up the way TLSF searches, so the request fits the class found.
        uint64_t round = (uint64_t(1) << (63 - __builtin_clzll(searchSize) - 5)) - 1;
        // Up to 32 bytes no rounding is needed, and below 32 the shift would be negative. Above,
        // sizes go up to the next of 32 steps per power of two: 5000 at alignment 16 becomes 5008,
        // the step between 4096 and 8192 is 128, and the search size is 5120.
        if (round > ~uint64_t(0) - searchSize)
        {
            LogMessage("Size overflow in allocator.", 0, __FILE__, __LINE__, kLogModeFatalError);
            return nullptr;
        }
        searchSize = (searchSize + round) & ~round;
    }
    // The rounded size picks the list, so requests below the threshold and those at or above it
    // never share a pool.
    PoolList& list = m_Lists[searchSize < m_Threshold ? 0 : 1];
    void* result = AllocateFromPools(list, size, searchSize, alignment);
    // Also catches small requests for which no pool had room and none could be created.
    if (result == nullptr)
        result = AllocateLargeBlock(size, alignment);
    if (result != nullptr)
        m_NumberOfAllocations += 1;
    return result;
}

// ---- Finding blocks ----

template <typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::FindPool(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    for (const PoolList& list : m_Lists)
    {
        Pool* pool = list.head;
        if (pool == nullptr)
            continue;
        do
        {
            // Matches any address within the pool, not just the start of a block, whereas
            // FindLargeBlock wants the exact user pointer.
            if (address >= pool->memory && address < pool->memory + pool->memorySize)
                return pool;
            pool = pool->next;
        } while (pool != list.head);
    }
    return nullptr;
}

// A pool does not record its list, but Unlink needs it to move the head, so both rings are
// searched for the pool.
template <typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::PoolList* DynamicHeapAllocator<LowLevel>::ListOf(const Pool* pool)
{
    for (PoolList& list : m_Lists)
    {
        Pool* candidate = list.head;
        if (candidate == nullptr)
            continue;
        do
        {
            if (candidate == pool)
                return &list;
            candidate = candidate->next;
        } while (candidate != list.head);
    }
    return nullptr;
}

template <typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::LargeBlock*
DynamicHeapAllocator<LowLevel>::FindLargeBlock(const void* pointer) const
{
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; block = block->next)
    {
        if (block->user == pointer)
            return block;
    }
    return nullptr;
}

template <typename LowLevel>
void DynamicHeapAllocator<LowLevel>::ReleasePool(Pool* pool)
{
    // The pool must still be in a list, as the result of ListOf is dereferenced unchecked. Its
    // size is read before the record is freed.
    Unlink(*ListOf(pool), pool);
    m_ReservedBytes -= pool->memorySize;
    LowLevel::Free(pool->memory);
    LowLevel::Free(pool);
}

// ---- Freeing and resizing ----

template <typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    ScopedLock lock(m_Mutex, m_UseLocking);
    if (Pool* pool = FindPool(pointer))
    {
        // The block's size has to be read before tlsf_free, which may merge the block with its
        // neighbours.
        m_AllocatedBytes -= tlsf_block_size(pointer);
        m_NumberOfAllocations -= 1;
        pool->liveAllocations -= 1;
        tlsf_free(pool->tlsf, pointer);
        // Last, because releasing the pool frees the memory and the record used above.
        if (pool->liveAllocations == 0)
            ReleasePool(pool);
        return true;
    }
    // Walks the links rather than the blocks, so the first record is unhooked like any other,
    // without tracking a predecessor.
    for (LargeBlock** link = &m_LargeBlocks; *link != nullptr; link = &(*link)->next)
    {
        LargeBlock* block = *link;
        if (block->user != pointer)
            continue;
        m_AllocatedBytes -= block->requestedSize;
        m_BookkeepingBytes -= block->rawSize - block->requestedSize;
        m_NumberOfAllocations -= 1;
        m_ReservedBytes -= block->requestedSize;
        *link = block->next;
        LowLevel::Free(block->raw);
        LowLevel::Free(block);
        return true;
    }
    return false;
}

template <typename LowLevel>
void DynamicHeapAllocator<LowLevel>::Deallocate(void* pointer)
{
    // A pointer found in neither the pools nor the records is left alone and changes no
    // statistics.
    TryDeallocate(pointer);
}

template <typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    // Size zero frees the block and returns null, so null does not always mean failure here.
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }
    ScopedLock lock(m_Mutex, m_UseLocking);
    if (Pool* pool = FindPool(pointer))
    {
        uint64_t oldSize = tlsf_block_size(pointer);
        void* resized = tlsf_realloc(pool->tlsf, pointer, size_t(alignment), size_t(AlignUp(size, alignment)));
        // Still one block in the same pool, so only the byte figures change, not the block counts.
        if (resized != nullptr)
        {
            NoteAllocation(tlsf_block_size(resized));
            m_AllocatedBytes -= oldSize;
            return resized;
        }
    }
    // A large block, or a pool block that cannot grow in its pool.
    return ReallocateByCopy(pointer, size, alignment);
}

// ---- Queries ----

template <typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::Contains(const void* pointer)
{
    // Off the main thread the lock is taken even when the allocator was set up without locking.
    ScopedLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    return FindPool(pointer) != nullptr || FindLargeBlock(pointer) != nullptr;
}

template <typename LowLevel>
uint64_t DynamicHeapAllocator<LowLevel>::GetBlockSize(const void* pointer)
{
    ScopedLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    if (FindPool(pointer) != nullptr)
        return tlsf_block_size(pointer);
    return HeapBlockHeader::SizeOf(pointer);
}

template <typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::ValidatePointer(const void*)
{
    // Locks whatever m_UseLocking says, since the walk needs every ring and pool to hold still.
    MutexLock lock(m_Mutex);
    for (PoolList& list : m_Lists)
    {
        Pool* pool = list.head;
        if (pool == nullptr)
            continue;
        do
        {
            tlsf_check(pool->tlsf);
            tlsf_walk_pool(pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
            pool = pool->next;
        } while (pool != list.head);
    }
    return true;
}

template <typename LowLevel>
int DynamicHeapAllocator<LowLevel>::GetPoolCount() const
{
    MutexLock lock(m_Mutex);
    int count = 0;
    for (const PoolList& list : m_Lists)
    {
        Pool* pool = list.head;
        if (pool == nullptr)
            continue;
        // A ring has no null end, so the walk stops on returning to the head; empty lists were
        // skipped above.
        do
        {
            ++count;
            pool = pool->next;
        } while (pool != list.head);
    }
    return count;
}
