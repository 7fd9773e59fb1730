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

    // The bump and pop paths are inline and call nothing: label-1 memory is the
    // engine's fastest, and the memory manager takes them without a call.
    void* Allocate(uint64_t size, int alignment) override
    {
        void* block = AllocateInBlock(size, alignment);
        return block != nullptr ? block : AllocateOverflow(size, alignment);
    }
    // Null when the request does not fit the block.
    void* AllocateInBlock(uint64_t size, int alignment)
    {
        char* aligned = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(FreePosition()), alignment));
        const uint64_t headerSpace = AlignUp(kHeaderSize, uint64_t(alignment));
        const uint64_t needed = AlignDown(size + headerSpace + uint64_t(alignment) - 1, uint64_t(alignment));
        if (uint64_t(aligned - m_Block) >= m_BlockSize || uint64_t(m_Block + m_BlockSize - aligned) < needed)
            return nullptr;
        char* user = aligned + headerSpace;
        Header* header = HeaderOf(user);
        header->previousTop = m_Top;
        header->sizeWord = uint32_t(size * 2);
        m_Top = user;
        AddAllocationStatistics(size, kHeaderSize);
        return user;
    }
    bool TryDeallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return true;
        if (!InBlock(pointer))
            return DeallocateOverflow(pointer);
        DeallocateInBlock(pointer);
        return true;
    }
    // A block of the stack (InBlock said yes).
    void DeallocateInBlock(void* pointer)
    {
        Header* header = HeaderOf(pointer);
        RemoveAllocationStatistics(header->sizeWord >> 1, kHeaderSize);
        header->sizeWord |= kFreedBit;
        // Pop every freed block off the top; blocks freed out of order wait here.
        while (m_Top != nullptr && (HeaderOf(m_Top)->sizeWord & kFreedBit) != 0)
            m_Top = HeaderOf(m_Top)->previousTop;
    }
    void Deallocate(void* pointer) override { TryDeallocate(pointer); }
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    void PerFrameMaintenance(bool final) override;

    uint64_t GetStackBlockSize() const { return m_BlockSize; }
    // The size recorded in a stack block's header, read without an allocator.
    static uint64_t BlockSizeFromHeader(const void* pointer) { return HeaderOf(pointer)->sizeWord >> 1; }
    MemoryLabel GetOverflowLabel() const { return m_OverflowLabel; }
    bool InBlock(const void* pointer) const
    {
        auto* address = static_cast<const char*>(pointer);
        return address >= m_Block && address < m_Block + m_BlockSize;
    }

private:
    // Precedes every block: the previous top, then size × 2 with bit 0 set once freed.
    struct Header
    {
        char* previousTop;
        uint32_t sizeWord;
        uint32_t unused;
    };
    static constexpr uint64_t kHeaderSize = 16;
    static constexpr uint32_t kFreedBit = 1;
    static Header* HeaderOf(const void* pointer)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer))) - 1;
    }
    char* FreePosition() const { return m_Top != nullptr ? m_Top + (HeaderOf(m_Top)->sizeWord >> 1) : m_Block; }

    void* AllocateOverflow(uint64_t size, int alignment);
    bool DeallocateOverflow(void* pointer);
    BaseAllocator* OverflowAllocator() const;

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
    // The same from the thread-local cache only (no call): null when the answer is
    // not there.
    ThreadAllocator* CurrentIfCached() const { return tCache.owner == this ? tCache.allocator : nullptr; }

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
