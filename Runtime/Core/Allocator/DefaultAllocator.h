#pragma once

#include "Runtime/Core/Allocator/AddressRegistry.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// The default allocator of almost every label: a thin layer over the C heap that
// can tell in constant time whether a pointer is one of its blocks.
//
// Block layout: an 8-byte header (requested size × 2, bit 0 = gap present) right
// before the returned pointer; when the alignment needs a gap, the gap bytes are
// filled with 0xAA and the 32-bit word before the header holds the gap length.
template <typename LowLevel>
class RovedDefaultAllocator final : public BaseAllocator
{
public:
    explicit RovedDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    uint64_t GetBookkeepingSize() const override { return m_BookkeepingBytes + m_Registry.GetBookkeepingBytes(); }

    // Per-block overhead counted in the statistics.
    static constexpr uint64_t kBlockOverhead = 23;

private:
    Mutex m_Mutex;
    AddressRegistry m_Registry;
};

extern template class RovedDefaultAllocator<LowLevelAllocator>;
