/*
 * Blocks are handed out from a free list threaded through the free blocks themselves, so the list
 * needs no memory of its own. Allocate pops the head and, when the list is empty, has AddBubble
 * carve up a new chunk. Deallocate pushes a block back on the front, so the block freed last is
 * the next one handed out. Reset gives all chunks back at once, whether or not their blocks were
 * returned.
 */
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
// A free block has to hold the link to the next one, and a pointer takes 8 bytes on a 64-bit
// platform.
constexpr int32_t kMinimumBlockSize = 8;
constexpr int32_t kBubbleGranularity = 4096;

int32_t RoundUpToBubbleGranularity(int32_t size)
{
    // Sizes 1 to 4096 give 4096, and 4097 gives 8192.
    return (size + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity;
}

// A free block's first word links to the next free block. Blocks need not be
// pointer-aligned, hence the byte copies.
void* NextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof next);
}

// The pools handed over with FixedBlockPool::Register; it owns them.
struct PoolRegistry
{
    std::vector<FixedBlockPool*> pools;

    // Deleting a pool runs its Reset, so its bubbles are freed with it.
    ~PoolRegistry()
    {
        for (FixedBlockPool* pool : pools)
            DeleteWithLabel(pool, kMemPoolAlloc);
    }
};

StaticObjectHolder<PoolRegistry> gPoolRegistry(kMemPoolAlloc, "FixedBlockPoolRegistry", "Utilities",
                                               StaticObjectCreation::InStaticInitialization);
} // namespace

FixedBlockPool::FixedBlockPool(int /*flag*/, const char* /*name*/, int32_t blockSize, int32_t bubbleSize,
                               MemoryLabel label, int32_t alignment)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize), m_Bubbles(label),
      m_Alignment(alignment), m_Label(label)
{
    // A bubble smaller than one block would hold no block at all.
    m_BubbleSize = RoundUpToBubbleGranularity(bubbleSize < m_BlockSize ? m_BlockSize : bubbleSize);
    // The division drops the remainder: 48-byte blocks in a 32768-byte bubble give 682, and the
    // last 32 bytes stay unused.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

void* FixedBlockPool::Allocate(size_t size)
{
    ROVED_CHECK(size <= size_t(m_BlockSize), nullptr,
                "requested larger amount than block size! requested: %d, blocksize: %d", int(size), m_BlockSize);
    if (m_FreeList == nullptr)
        AddBubble();
    // The list is still empty when AddBubble could not grow the pool.
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = NextFree(block);
    return block;
}

void FixedBlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the start of the block, so its old contents are lost from here on.
    SetNextFree(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockPool::AddBubble()
{
    if (!m_CanGrow)
        return;
    auto* bubble = static_cast<uint8_t*>(
        AllocateWithOptions(uint64_t(m_BubbleSize), m_Alignment, m_Label, kAllocateOptionMayFail, __FILE__, __LINE__));
    ROVED_CHECK_VOID(bubble != nullptr, "out of memory!");
    m_Bubbles.push_back(bubble);
    // Chains the new blocks in address order, so a fresh bubble is handed out from its start.
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNextFree(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    SetNextFree(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

void FixedBlockPool::Reset()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear();
    // The old list ran through the bubbles just freed. The pool stays usable, and the next
    // Allocate adds a new bubble.
    m_FreeList = nullptr;
}

void FixedBlockPool::Register(FixedBlockPool* pool)
{
    gPoolRegistry.Get()->pools.push_back(pool);
}
