/*
 * Routes each request to one of two sources: the small-block heap first, when it serves that size
 * and alignment, else the C heap through the Large methods. Later calls find the source from the
 * address alone, and the registry is consulted only for pointers outside the small-block heap.
 * Both sources feed m_Counters, from which the statistics are computed on demand.
 */
#pragma once

// Template definitions, for the explicit instantiation and for tests that
// supply their own memory source.
#include "Runtime/Core/Allocator/DefaultAllocator.h"

#include "Runtime/Core/Allocator/HeapBlockHeader.h"

#include <algorithm>
#include <cstring>

template <typename LowLevel>
RovedDefaultAllocator<LowLevel>::RovedDefaultAllocator(const char* name)
    : BaseAllocator(name), m_SmallBlocks{SmallBlockHeap::OwnerTag(GetAllocatorNumber()), &m_Counters}
{
}

// ---- Blocks ----

template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::Allocate(uint64_t size, int alignment)
{
    if (SmallBlockHeap::Serves(size, alignment))
    {
        // A small-block heap that has nothing to give is no failure yet: the request goes on to
        // the C heap.
        if (void* block = m_SmallBlocks.Allocate(size))
            return block;
    }
    return AllocateLarge(size, alignment);
}

template <typename LowLevel>
void RovedDefaultAllocator<LowLevel>::Deallocate(void* pointer)
{
    // Only OutsideHeap leads on to the C heap. For a pointer inside the small-block heap, TryFree
    // has the last word.
    if (pointer != nullptr && m_SmallBlocks.TryFree(pointer) == SmallBlockHeap::Ownership::OutsideHeap)
        DeallocateLarge(pointer, false);
}

template <typename LowLevel>
bool RovedDefaultAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    // Null counts as handled, so a caller trying several allocators stops here.
    if (pointer == nullptr)
        return true;
    const SmallBlockHeap::Ownership ownership = m_SmallBlocks.TryFree(pointer);
    if (ownership != SmallBlockHeap::Ownership::OutsideHeap)
        return ownership == SmallBlockHeap::Ownership::Owned;
    return DeallocateLarge(pointer, true);
}

template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!SmallBlockHeap::InHeap(pointer))
        return ReallocateLarge(pointer, size, alignment);
    if (m_SmallBlocks.TryResize(pointer, size, alignment))
        return pointer;
    // Allocate picks the source afresh, so a small block that outgrows its heap moves to the C
    // heap here.
    return ReallocateByCopy(pointer, size, alignment);
}

template <typename LowLevel>
bool RovedDefaultAllocator<LowLevel>::Contains(const void* pointer)
{
    const SmallBlockHeap::Ownership ownership = SmallBlockHeap::OwnershipOf(pointer, m_SmallBlocks.owner);
    if (ownership != SmallBlockHeap::Ownership::OutsideHeap)
        return ownership == SmallBlockHeap::Ownership::Owned;
    return m_Registry.Contains(pointer);
}

template <typename LowLevel>
uint64_t RovedDefaultAllocator<LowLevel>::GetBlockSize(const void* pointer)
{
    // Blocks of both sources go through this same header read, so both need the size in that form.
    return HeapBlockHeader::SizeOf(pointer);
}

// ---- Statistics ----

template <typename LowLevel>
uint64_t RovedDefaultAllocator<LowLevel>::GetReservedMemorySize() const
{
    return m_Counters.GetBytes() + uint64_t(m_Counters.GetCount()) * kBlockOverhead;
}

template <typename LowLevel>
uint64_t RovedDefaultAllocator<LowLevel>::GetBookkeepingSize() const
{
    return uint64_t(m_Counters.GetCount()) * kBlockOverhead + m_Registry.GetBookkeepingBytes();
}

// ---- C-heap blocks ----

template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::AllocateLarge(uint64_t size, int alignment)
{
    void* raw = LowLevel::Malloc(HeapBlockHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* user = HeapBlockHeader::Write(raw, size, alignment);
    m_Registry.Register(user);
    m_Counters.Add(size);
    return user;
}

// With checkOwner, only a block in the registry is freed; reports whether it was.
template <typename LowLevel>
bool RovedDefaultAllocator<LowLevel>::DeallocateLarge(void* pointer, bool checkOwner)
{
    // Unregister runs whether or not the owner is checked. It comes before Free, since a freed
    // address may at once be handed to another thread and registered again.
    if (!m_Registry.Unregister(pointer) && checkOwner)
        return false;
    // Size and raw start are both read from the block's header, so this has to come before Free.
    m_Counters.Remove(HeapBlockHeader::SizeOf(pointer));
    LowLevel::Free(HeapBlockHeader::RawOf(pointer));
    return true;
}

template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::ReallocateLarge(void* pointer, uint64_t size, int alignment)
{
    uint64_t oldSize = HeapBlockHeader::SizeOf(pointer);
    uint32_t oldGap = HeapBlockHeader::GapOf(pointer);
    char* oldRaw = HeapBlockHeader::RawOf(pointer);
    // Out of the registry before the heap can free the block: another thread's
    // allocation may take the address at once and register it as its own.
    m_Registry.Unregister(pointer);
    auto* raw = static_cast<char*>(LowLevel::Realloc(oldRaw, HeapBlockHeader::RawSizeFor(size, alignment)));
    if (raw == nullptr)
    {
        // A failed Realloc leaves the old block valid, so it returns to the registry with its
        // counts unchanged.
        m_Registry.Register(pointer);
        return nullptr;
    }

    uint32_t newGap = HeapBlockHeader::GapFor(raw, alignment);
    // Realloc keeps bytes at their distance from the raw start, so a changed gap misplaces them.
    // If the gap grows from 8 to 24, the data moves from raw + 16 to raw + 32. This precedes
    // Write, whose new header at raw + 24 would overwrite data not yet moved.
    if (newGap != oldGap)
        std::memmove(raw + newGap + HeapBlockHeader::kHeaderSize, raw + oldGap + HeapBlockHeader::kHeaderSize,
                     std::min(oldSize, size));
    void* user = HeapBlockHeader::Write(raw, size, alignment);
    m_Registry.Register(user);
    // Removing first keeps the high water honest: growing 100 bytes to 120 peaks at 120, not 220.
    m_Counters.Remove(oldSize);
    m_Counters.Add(size);
    return user;
}
