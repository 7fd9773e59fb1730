#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// A pool of equal-sized blocks carved from larger chunks ("bubbles", a multiple of
// 4 KB each). Allocation and release move one pointer; memory goes back to the
// system only on Reset. Not locked: one owner per pool.
class FixedBlockPool
{
public:
    // flag and name describe the pool to its creator and are not kept. Blocks are
    // at least 8 bytes; a bubble holds at least one block.
    FixedBlockPool(int flag, const char* name, int32_t blockSize, int32_t bubbleSize, MemoryLabel label,
                   int32_t alignment = 16);
    ~FixedBlockPool() { Reset(); }
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // Null when size exceeds the block size (logged) or when no memory can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(size_t(m_BlockSize)); }
    void Deallocate(void* block);
    // Frees every bubble; blocks handed out before are gone.
    void Reset();

    // Hands the pool to the registry, which destroys and frees it (label
    // "PoolAlloc") at static cleanup. The pool must come from NewWithLabel(kMemPoolAlloc, ...).
    static void Register(FixedBlockPool* pool);

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBubbleSize() const { return m_BubbleSize; }
    int32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AddBubble();

    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList = nullptr;
    bool m_CanGrow = true;
    int32_t m_Alignment;
    MemoryLabel m_Label;
};
