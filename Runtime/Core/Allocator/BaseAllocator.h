#pragma once

#include "Runtime/Core/Utility/NonCopyable.h"
#include <atomic>
#include <cstddef>
#include <cstdint>

// The interface behind every memory label. Statistics are plain counters updated
// by each allocator under its own lock (or atomically where it has none).
class BaseAllocator : public NonCopyable
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    virtual void* Allocate(uint64_t size, int alignment) = 0;
    virtual void* Reallocate(void* pointer, uint64_t size, int alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // Deallocates when the pointer is this allocator's; reports whether it was.
    virtual bool TryDeallocate(void* pointer);
    virtual bool Contains(const void* pointer) = 0;
    // The size requested for the block.
    virtual uint64_t GetBlockSize(const void* pointer) = 0;
    virtual bool IsActive() { return true; }
    virtual bool ValidatePointer(const void*) { return true; }
    virtual uint64_t GetAllocatedMemorySize() const { return m_AllocatedBytes; }
    virtual uint64_t GetReservedMemorySize() const { return m_ReservedBytes; }
    virtual uint64_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes; }
    virtual uint64_t GetBookkeepingSize() const { return m_BookkeepingBytes; }
    virtual int32_t GetNumberOfAllocations() const { return m_NumberOfAllocations; }
    // Spare slots of the interface: no allocator gives them work.
    virtual void SpareHookA() {}
    virtual void SpareHookB() {}
    // Only the thread temp allocator keeps per-thread allocators.
    virtual void AttachThread(BaseAllocator*) {}
    virtual void DetachThread() {}
    // Only the temporary allocators have per-frame work.
    virtual void PerFrameMaintenance(bool /*final*/) {}
    virtual bool SpareQuery() const { return false; }

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorNumber() const { return m_AllocatorNumber; }

protected:
    // The reallocation of a block that cannot be resized where it lies: a new block,
    // the smaller of the two sizes copied into it, the old block freed. Without a
    // pointer, a plain allocation; when the new block cannot be had, null and the old
    // block untouched.
    void* ReallocateByCopy(void* pointer, uint64_t size, int alignment);

    // Callers hold the allocator's lock.
    void AddAllocationStatistics(uint64_t size, uint64_t overhead)
    {
        m_AllocatedBytes += size;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        m_NumberOfAllocations += 1;
        m_BookkeepingBytes += overhead;
    }
    void RemoveAllocationStatistics(uint64_t size, uint64_t overhead)
    {
        m_AllocatedBytes -= size;
        m_NumberOfAllocations -= 1;
        m_BookkeepingBytes -= overhead;
    }

    const char* m_Name;
    uint32_t m_AllocatorNumber;
    int32_t m_NumberOfAllocations = 0;
    uint64_t m_AllocatedBytes = 0;
    uint64_t m_ReservedBytes = 0;
    uint64_t m_PeakAllocatedBytes = 0;
    uint64_t m_BookkeepingBytes = 0;
};

// Rounds an alignment the way every allocation path does: at least 16, a multiple of 16.
inline int RoundAlignment(int alignment)
{
    return ((alignment - 1) | 15) + 1;
}

inline uintptr_t AlignDown(uintptr_t value, uintptr_t alignment)
{
    return value & ~(alignment - 1);
}

inline uintptr_t AlignUp(uintptr_t value, uintptr_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
