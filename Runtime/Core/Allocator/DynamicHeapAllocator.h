#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// Pools managed by TLSF for small and medium requests, the C heap for large ones.
// Serves every label before the memory manager is installed and after it shuts
// down; a pool is released as soon as its last block is freed.
template <typename LowLevel>
class DynamicHeapAllocator final : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint64_t poolSize, uint64_t threshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    bool ValidatePointer(const void* pointer) override;

    int GetPoolCount() const;

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        void* tlsf;
        char* memory;
        uint32_t memorySize;
        uint32_t liveAllocations;
    };
    struct LargeBlock
    {
        LargeBlock* next;
        void* raw;
        void* user;
        uint64_t rawSize;
        uint64_t requestedSize;
    };

    // Circular doubly linked list with its first pool as head.
    struct PoolList
    {
        Pool* head = nullptr;
    };

    class ScopedLock;

    void* AllocateFromPools(PoolList& list, uint64_t size, uint64_t searchSize, int alignment);
    void* AllocateLargeBlock(uint64_t size, int alignment);
    Pool* CreatePool(PoolList& list, uint64_t size);
    Pool* FindPool(const void* pointer) const;
    PoolList* ListOf(const Pool* pool);
    LargeBlock* FindLargeBlock(const void* pointer) const;
    void ReleasePool(Pool* pool);
    static void Unlink(PoolList& list, Pool* pool);
    static void PushFront(PoolList& list, Pool* pool);
    void NoteAllocation(uint64_t bytes);

    uint64_t m_PoolSize;
    uint64_t m_Threshold;
    bool m_UseLocking;
    PoolList m_Lists[2];
    LargeBlock* m_LargeBlocks = nullptr;
    mutable Mutex m_Mutex;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
