#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <pthread.h>

// Label-1 memory of one thread: a bump stack over one malloc'd block. Requests
// that do not fit go to the overflow label; the next maintenance after the stack
// empties grows the block to cover the overflow seen. Used by its own thread only.
class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(uint64_t blockSize, MemoryLabel overflowLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    void PerFrameMaintenance(bool final) override;

    uint64_t GetStackBlockSize() const { return m_BlockSize; }
    MemoryLabel GetOverflowLabel() const { return m_OverflowLabel; }
    bool InBlock(const void* pointer) const;

private:
    BaseAllocator* OverflowAllocator() const;
    char* FreePosition() const;
    void Pop();

    char* m_Block;
    uint64_t m_BlockSize;
    MemoryLabel m_OverflowLabel;
    char* m_Top = nullptr;
    int64_t m_OverflowBytes = 0;
    int64_t m_OverflowPeak = 0;
};

// Routes label 1 to the calling thread's own StackAllocator. Threads without one
// get null, and the manager serves them from label 3.
template <typename ThreadAllocator>
class TLSAllocator final : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    bool IsActive() override { return Current() != nullptr; }
    uint64_t GetAllocatedMemorySize() const override;
    uint64_t GetReservedMemorySize() const override;
    uint64_t GetBookkeepingSize() const override;
    void AttachThread(BaseAllocator* allocator) override;
    void DetachThread() override;
    void PerFrameMaintenance(bool final) override;

    // The calling thread's allocator, null when it has none. The first instance to
    // attach on a thread is answered from a thread-local cache; a further instance
    // (there is one per process, tests aside) asks its platform key.
    ThreadAllocator* Current() const
    {
        if (tCache.owner == this)
            return tCache.allocator;
        return static_cast<ThreadAllocator*>(pthread_getspecific(m_Key));
    }

    static constexpr int kMaxThreads = 128;

private:
    struct ThreadCache
    {
        const TLSAllocator* owner;
        ThreadAllocator* allocator;
    };
    static inline thread_local constinit ThreadCache tCache{nullptr, nullptr};

    pthread_key_t m_Key;
    mutable Mutex m_TableMutex;
    ThreadAllocator* m_Table[kMaxThreads] = {};
};

extern template class TLSAllocator<StackAllocator>;
