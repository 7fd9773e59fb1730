#pragma once

#include "Runtime/Core/Allocator/AddressSanitizer.h"
#include "Runtime/Core/Allocator/AllocationCounters.h"
#include "Runtime/Core/Allocator/HeapBlockHeader.h"
#include "Runtime/Core/Allocator/ThreadHeap.h"

#include <atomic>
#include <cstdint>

#if ROVED_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define ROVED_POISON_SMALL_BLOCK(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define ROVED_UNPOISON_SMALL_BLOCK(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define ROVED_POISON_SMALL_BLOCK(address, size) ((void)(address), (void)(size))
#define ROVED_UNPOISON_SMALL_BLOCK(address, size) ((void)(address), (void)(size))
#endif

// The heap of the labelled allocators' blocks of 1-256 bytes at the default
// alignment: slots of 16 size classes, 16 bytes apart, carved from 64-KB spans the
// process keeps. Each thread keeps free slots of every class (ThreadHeap) and
// trades them with the class's shared list in chains, so the common allocation
// and free take no lock; a block freed on another thread than the one that
// allocated it simply joins the freeing thread's slots.
//
// A slot is a 16-byte prefix and the block. The prefix's second word is the block
// header (HeapBlockHeader: size × 2, no gap); its first word holds the owner's tag
// (odd) while the block lives and links the free slots (even) otherwise. Every
// span is entered in a lock-free registry, so whether an address starts a live
// block, and whose, is answered exactly without a lock: an interior, stale or
// foreign pointer is never taken for a block.
//
// Under AddressSanitizer the bytes of a free slot, and those past a live block's
// size, are poisoned.

// The prefix of every slot.
struct SmallBlockSlot
{
    std::atomic<uint64_t> link; // the owner's tag (odd) while the block lives, else the next free slot
    uint64_t header;            // the block header; in a shared list's chain head, the next chain
};

namespace SmallBlockHeap
{
constexpr uint64_t kMaxSize = 16 * ThreadHeap::kSmallClassCount;
constexpr uint64_t kSlotPrefixSize = sizeof(SmallBlockSlot);
// A thread keeps at most this many free slots of a class and trades them in
// chains of half as many.
constexpr uint32_t kChainLength = 32;
constexpr uint32_t kMaxCachedSlots = 2 * kChainLength;

// The tag of the owner with this unique number (BaseAllocator::GetAllocatorNumber).
constexpr uint64_t OwnerTag(uint32_t allocatorNumber)
{
    return (uint64_t(allocatorNumber) << 1) | 1;
}

// Whether the heap serves a request (sizes 1-256, alignment 16).
inline bool Serves(uint64_t size, int alignment)
{
    return size - 1 < kMaxSize && alignment == 16;
}

enum class Ownership
{
    Owned,      // a live block of the owner starts at the address
    NotOwned,   // the address lies in the heap, but no live block of the owner starts there
    OutsideHeap // the address is none of the heap's: other allocators decide
};

// ---- Spans and their registry ----

namespace Detail
{
constexpr int kSpanShift = 16;
constexpr uintptr_t kSpanSize = uintptr_t(1) << kSpanShift;
// The span header, then the slots. The header has a cache line of its own: every
// free reads it, and a slot sharing its line would be written by whichever thread
// owns that slot.
constexpr uint32_t kSpanHeaderSize = 64;
constexpr uint32_t kFirstBlockOffset = kSpanHeaderSize + uint32_t(kSlotPrefixSize);

struct SpanHeader
{
    uint32_t classIndex;
    uint32_t stride;     // slot prefix plus the class's block size
    uint32_t slotCount;
    uint32_t reciprocal; // ceil(2^32 / stride): a slot index by one multiplication
    // In the first span of a group: the group allocated before, so every group
    // stays reachable (leak checkers scan them).
    SpanHeader* previousGroup;
};
static_assert(sizeof(SpanHeader) <= kSpanHeaderSize);

// One 4-GB range of the address space: a bit per 64-KB span. Ranges are claimed in
// order and never given up, so a lookup stops at the first unclaimed one.
struct SpanRange
{
    std::atomic<std::atomic<uint64_t>*> spans{nullptr};
    std::atomic<uint32_t> key{0}; // the address bits above the low 32
};
constexpr int kSpanRangeCount = 64;
extern SpanRange gSpanRanges[kSpanRangeCount];

inline const SpanHeader* FindSpan(const void* pointer)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    const uint32_t key = uint32_t(uint64_t(address) >> 32);
    const uint32_t index = uint32_t(address) >> kSpanShift;
    for (const SpanRange& range : gSpanRanges)
    {
        std::atomic<uint64_t>* spans = range.spans.load(std::memory_order_acquire);
        if (spans == nullptr)
            return nullptr;
        if (range.key.load(std::memory_order_relaxed) != key)
            continue;
        if (((spans[index >> 6].load(std::memory_order_acquire) >> (index & 63)) & 1) == 0)
            return nullptr;
        return reinterpret_cast<const SpanHeader*>(address & ~(kSpanSize - 1));
    }
    return nullptr;
}

inline SmallBlockSlot* SlotOf(const void* block)
{
    return reinterpret_cast<SmallBlockSlot*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

inline void* BlockOf(SmallBlockSlot* slot)
{
    return slot + 1;
}

inline uint32_t ClassOf(const void* block)
{
    return reinterpret_cast<const SpanHeader*>(reinterpret_cast<uintptr_t>(block) & ~(kSpanSize - 1))->classIndex;
}

constexpr uint64_t ClassSize(uint32_t classIndex)
{
    return 16 * uint64_t(classIndex + 1);
}

// ---- The shared paths ----

// Fills the thread's empty list of the class; null when no memory is left.
SmallBlockSlot* Refill(ThreadHeap::FreeList& list, uint32_t classIndex);
// Hands the thread's oldest free slots of the class to the shared list.
void ReleaseOldest(ThreadHeap::FreeList& list, uint32_t classIndex);
// Threads without a heap of their own (ending threads) use the shared lists directly.
SmallBlockSlot* TakeShared(uint32_t classIndex);
void FreeShared(SmallBlockSlot* slot, uint32_t classIndex);
// An ending thread's free slots go back to the shared lists.
void ReturnThreadSlots(ThreadHeap& heap);

inline uint32_t ClassIndexOf(uint64_t size)
{
    return uint32_t((size - 1) >> 4);
}

// The slot after the one taken is fetched for writing while the caller uses its
// block: slots freed on another thread, or long ago, are out of the cache, and a
// bulk allocation (a million objects loaded) otherwise waits for each one's link
// and then again for its first lines when the block is constructed.
inline SmallBlockSlot* PopFree(ThreadHeap::FreeList& list)
{
    SmallBlockSlot* slot = list.head;
    list.head = reinterpret_cast<SmallBlockSlot*>(slot->link.load(std::memory_order_relaxed));
    --list.count;
    // The list may now be empty: the second address is computed as an integer, as
    // pointer arithmetic on null is undefined (a prefetch of any address is harmless).
    __builtin_prefetch(list.head, 1);
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(list.head) + 64), 1);
    return slot;
}

inline void PushFree(ThreadHeap::FreeList& list, SmallBlockSlot* slot)
{
    slot->link.store(reinterpret_cast<uint64_t>(list.head), std::memory_order_relaxed);
    list.head = slot;
    ++list.count;
}

inline void* Claim(SmallBlockSlot* slot, uint64_t size, uint64_t ownerTag)
{
    slot->link.store(ownerTag, std::memory_order_relaxed);
    slot->header = size * 2;
    void* block = BlockOf(slot);
    ROVED_UNPOISON_SMALL_BLOCK(block, size);
    return block;
}
} // namespace Detail

// ---- Finding blocks ----

inline Ownership OwnershipOf(const void* pointer, uint64_t ownerTag)
{
    using namespace Detail;
    const SpanHeader* span = FindSpan(pointer);
    if (span == nullptr)
        return Ownership::OutsideHeap;
    // An address before the first block wraps to an offset past the last slot.
    const uint32_t offset = uint32_t(reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(span)) -
                            kFirstBlockOffset;
    const uint32_t index = uint32_t((uint64_t(offset) * span->reciprocal) >> 32);
    if (index >= span->slotCount || index * span->stride != offset)
        return Ownership::NotOwned;
    return SlotOf(pointer)->link.load(std::memory_order_relaxed) == ownerTag ? Ownership::Owned
                                                                             : Ownership::NotOwned;
}

// Whether the address lies in one of the heap's spans.
inline bool InHeap(const void* pointer)
{
    return Detail::FindSpan(pointer) != nullptr;
}

// ---- An owner's blocks ----

// How one allocator's blocks here are owned and counted. The allocator serves its
// small blocks through it, and the memory manager's label table holds a copy, so
// the common request of a label takes no call into the allocator. The cached
// allocation and free call nothing, so their callers need not save registers.
struct Route
{
    uint64_t owner = 0;                     // 0: no blocks here
    AllocationCounters* counters = nullptr; // null: the blocks are not counted

    // A block of the size (Serves said yes) from the calling thread's free slots;
    // null when it has none of the class.
    void* AllocateCached(uint64_t size) const
    {
        using namespace Detail;
        ThreadHeap* heap = tThreadHeap;
        const uint32_t classIndex = ClassIndexOf(size);
        if (heap == nullptr || heap->freeLists[classIndex].head == nullptr)
            return nullptr;
        if (counters != nullptr)
            counters->Add(*heap, size);
        return Claim(PopFree(heap->freeLists[classIndex]), size, owner);
    }
    // A block of the size (Serves said yes); null when no memory is left.
    void* Allocate(uint64_t size) const
    {
        void* block = AllocateCached(size);
        return block != nullptr ? block : AllocateSlow(size);
    }

    // Frees the block into the calling thread's free slots when it is one of the
    // owner's and the thread has room; reports whether it did.
    bool FreeCached(void* pointer) const
    {
        return owner != 0 && OwnershipOf(pointer, owner) == Ownership::Owned && FreeOwnedCached(pointer);
    }
    // Frees the block when it is one of the owner's; reports whose it was.
    Ownership TryFree(void* pointer) const
    {
        const Ownership ownership = owner != 0 ? OwnershipOf(pointer, owner) : Ownership::OutsideHeap;
        if (ownership == Ownership::Owned && !FreeOwnedCached(pointer))
            FreeSlow(pointer);
        return ownership;
    }

    // Resizes a block of the owner's where it lies, when its slot holds the new
    // size (1-256 bytes at alignment 16); reports whether it did.
    bool TryResize(void* block, uint64_t size, int alignment) const;

private:
    bool FreeOwnedCached(void* block) const
    {
        using namespace Detail;
        ThreadHeap* heap = tThreadHeap;
        const uint32_t classIndex = ClassOf(block);
        if (heap == nullptr || heap->freeLists[classIndex].count == kMaxCachedSlots)
            return false;
        if (counters != nullptr)
            counters->Remove(*heap, HeapBlockHeader::SizeOf(block));
        ROVED_POISON_SMALL_BLOCK(block, ClassSize(classIndex));
        PushFree(heap->freeLists[classIndex], SlotOf(block));
        return true;
    }
    void* AllocateSlow(uint64_t size) const;
    void FreeSlow(void* block) const;
};

// ---- For tests ----

// Free slots of the size's class in the shared list.
uint64_t SharedFreeSlotCount(uint64_t size);
// Free slots of the size's class that the calling thread keeps.
uint32_t ThreadFreeSlotCount(uint64_t size);
} // namespace SmallBlockHeap
