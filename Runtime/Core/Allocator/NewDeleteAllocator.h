#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"

// Serves label 8, the process's global new and delete, without statistics: blocks
// of 1-256 bytes at the default alignment from the small-block heap, the others
// straight from the C heap. The ownership test asks the heap for the block's size
// on the device; glibc has no safe query for foreign pointers, so here each C-heap
// block carries a 16-byte header (requested size, then a tag bound to the block's
// address) that answers Contains and GetBlockSize.
class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    const SmallBlockHeap::Route& GetSmallBlockRoute() const { return m_SmallBlocks; }

private:
    const SmallBlockHeap::Route m_SmallBlocks;
};
