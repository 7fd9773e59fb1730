#pragma once

#include "Runtime/Core/Allocator/AddressRegistry.h"
#include "Runtime/Core/Allocator/AllocationCounters.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"

// The default allocator of almost every label. Blocks of 1-256 bytes at the
// default alignment come from the small-block heap (per-thread free slots, no
// lock); the others are a thin layer over the C heap, entered in an address
// registry in shards. Either way the allocator tells exactly, without touching the block's
// memory first, whether a pointer starts one of its live blocks.
//
// A C-heap block: an 8-byte header (requested size × 2, bit 0 = gap present) right
// before the returned pointer; when the alignment needs a gap, the gap bytes are
// filled with 0xAA and the 32-bit word before the header holds the gap length.
//
// Statistics are counted per thread (AllocationCounters); reserved bytes and
// bookkeeping count kBlockOverhead per block.
template <typename LowLevel>
class RovedDefaultAllocator final : public BaseAllocator
{
public:
    explicit RovedDefaultAllocator(const char* name);

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    uint64_t GetAllocatedMemorySize() const override { return m_Counters.GetBytes(); }
    uint64_t GetReservedMemorySize() const override;
    uint64_t GetPeakAllocatedMemorySize() const override { return m_Counters.GetPeakBytes(); }
    uint64_t GetBookkeepingSize() const override;
    int32_t GetNumberOfAllocations() const override { return int32_t(m_Counters.GetCount()); }
    const SmallBlockHeap::Route& GetSmallBlockRoute() const { return m_SmallBlocks; }

    // Per-block overhead counted in the statistics.
    static constexpr uint64_t kBlockOverhead = 23;

private:
    void* AllocateLarge(uint64_t size, int alignment);
    void* ReallocateLarge(void* pointer, uint64_t size, int alignment);
    bool DeallocateLarge(void* pointer, bool checkOwner);

    AllocationCounters m_Counters;
    const SmallBlockHeap::Route m_SmallBlocks;
    ShardedAddressRegistry m_Registry; // of the C-heap blocks
};

extern template class RovedDefaultAllocator<LowLevelAllocator>;
