#include "Runtime/Core/Allocator/SmallBlockHeap.h"

#include <cstdlib>
#include <new>

namespace SmallBlockHeap::Detail
{
constinit SpanRange gSpanRanges[kSpanRangeCount];

namespace
{
// Spans come from the C heap in groups of 16: one allocation per megabyte.
constexpr uintptr_t kSpanGroupSize = 16 * kSpanSize;
constexpr int kSpansPerRange = 1 << (32 - kSpanShift);

// ---- Spans ----

struct SpanSource
{
    std::mutex lock;
    char* next = nullptr; // the group's next unused span
    char* end = nullptr;
    SpanHeader* newestGroup = nullptr;
};
constinit SpanSource gSpanSource;

std::atomic<uint64_t>* SpanBitsFor(uint32_t key)
{
    for (SpanRange& range : gSpanRanges)
    {
        std::atomic<uint64_t>* spans = range.spans.load(std::memory_order_acquire);
        if (spans == nullptr)
        {
            // The bits are zero, which is what zero-filled atomics hold.
            spans = static_cast<std::atomic<uint64_t>*>(std::calloc(kSpansPerRange / 64, sizeof(uint64_t)));
            if (spans == nullptr)
                return nullptr;
            range.key.store(key, std::memory_order_relaxed);
            range.spans.store(spans, std::memory_order_release);
            return spans;
        }
        if (range.key.load(std::memory_order_relaxed) == key)
            return spans;
    }
    return nullptr; // the spans lie in more ranges than the registry has room for
}

// Enters an initialised span in the registry; false when the registry has no room.
bool RegisterSpan(SpanHeader* span)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(span);
    std::atomic<uint64_t>* spans = SpanBitsFor(uint32_t(uint64_t(address) >> 32));
    if (spans == nullptr)
        return false;
    const uint32_t index = uint32_t(address) >> kSpanShift;
    spans[index >> 6].fetch_or(uint64_t(1) << (index & 63), std::memory_order_release);
    return true;
}

// A span for the class, entered in the registry; null when no memory is left.
SpanHeader* NewSpan(uint32_t classIndex)
{
    std::lock_guard<std::mutex> lock(gSpanSource.lock);
    if (gSpanSource.next == gSpanSource.end)
    {
        auto* group = static_cast<char*>(std::aligned_alloc(kSpanSize, kSpanGroupSize));
        if (group == nullptr)
            return nullptr;
        reinterpret_cast<SpanHeader*>(group)->previousGroup = gSpanSource.newestGroup;
        gSpanSource.newestGroup = reinterpret_cast<SpanHeader*>(group);
        gSpanSource.next = group;
        gSpanSource.end = group + kSpanGroupSize;
    }
    auto* span = reinterpret_cast<SpanHeader*>(gSpanSource.next);
    const uint32_t stride = uint32_t(kSlotPrefixSize + ClassSize(classIndex));
    span->classIndex = classIndex;
    span->stride = stride;
    span->slotCount = (uint32_t(kSpanSize) - kSpanHeaderSize) / stride;
    span->reciprocal = uint32_t(((uint64_t(1) << 32) + stride - 1) / stride);
    if (!RegisterSpan(span))
        return nullptr;
    gSpanSource.next += kSpanSize;
    return span;
}

// ---- The shared list of each class ----

struct alignas(64) SharedList
{
    std::mutex lock;
    SmallBlockSlot* fullChains = nullptr; // chains of kChainLength, linked through their heads' header word
    SmallBlockSlot* partial = nullptr;    // one chain of fewer
    uint32_t partialCount = 0;
    uint64_t freeSlots = 0;
    char* carve = nullptr; // the class's newest span's slots not yet handed out
    char* carveEnd = nullptr;
};
constinit SharedList gSharedLists[ThreadHeap::kSmallClassCount];

SmallBlockSlot* NextOf(SmallBlockSlot* slot)
{
    return reinterpret_cast<SmallBlockSlot*>(slot->link.load(std::memory_order_relaxed));
}

void LinkTo(SmallBlockSlot* slot, SmallBlockSlot* next)
{
    slot->link.store(reinterpret_cast<uint64_t>(next), std::memory_order_relaxed);
}

// Up to a chain of fresh slots from the class's newest span (or a new one); the
// caller holds the list's lock.
SmallBlockSlot* CarveChain(SharedList& shared, uint32_t classIndex, uint32_t* count)
{
    if (shared.carve == shared.carveEnd)
    {
        SpanHeader* span = NewSpan(classIndex);
        if (span == nullptr)
            return nullptr;
        shared.carve = reinterpret_cast<char*>(span) + kSpanHeaderSize;
        shared.carveEnd = shared.carve + uint64_t(span->slotCount) * span->stride;
    }
    const uint64_t stride = kSlotPrefixSize + ClassSize(classIndex);
    auto* first = reinterpret_cast<SmallBlockSlot*>(shared.carve);
    SmallBlockSlot* last = nullptr;
    uint32_t carved = 0;
    for (; carved < kChainLength && shared.carve != shared.carveEnd; ++carved, shared.carve += stride)
    {
        auto* slot = reinterpret_cast<SmallBlockSlot*>(shared.carve);
        ROVED_POISON_SMALL_BLOCK(BlockOf(slot), ClassSize(classIndex));
        if (last != nullptr)
            LinkTo(last, slot);
        last = slot;
    }
    LinkTo(last, nullptr);
    *count = carved;
    return first;
}

// A chain of free slots; null when no memory is left.
SmallBlockSlot* TakeChain(uint32_t classIndex, uint32_t* count)
{
    SharedList& shared = gSharedLists[classIndex];
    std::lock_guard<std::mutex> lock(shared.lock);
    SmallBlockSlot* chain = shared.fullChains;
    if (chain != nullptr)
    {
        shared.fullChains = reinterpret_cast<SmallBlockSlot*>(chain->header);
        *count = kChainLength;
    }
    else if (shared.partial != nullptr)
    {
        chain = shared.partial;
        *count = shared.partialCount;
        shared.partial = nullptr;
        shared.partialCount = 0;
    }
    else
    {
        // Fresh slots never were in the shared count.
        return CarveChain(shared, classIndex, count);
    }
    shared.freeSlots -= *count;
    return chain;
}

// Gives a null-terminated chain of free slots back to the class's shared list.
void ReturnChain(uint32_t classIndex, SmallBlockSlot* chain, uint32_t count)
{
    SharedList& shared = gSharedLists[classIndex];
    std::lock_guard<std::mutex> lock(shared.lock);
    shared.freeSlots += count;
    if (count == kChainLength)
    {
        chain->header = reinterpret_cast<uint64_t>(shared.fullChains);
        shared.fullChains = chain;
        return;
    }
    while (chain != nullptr)
    {
        SmallBlockSlot* slot = chain;
        chain = NextOf(slot);
        LinkTo(slot, shared.partial);
        shared.partial = slot;
        if (++shared.partialCount == kChainLength)
        {
            shared.partial->header = reinterpret_cast<uint64_t>(shared.fullChains);
            shared.fullChains = shared.partial;
            shared.partial = nullptr;
            shared.partialCount = 0;
        }
    }
}

// Cuts a list after its first `keep` slots; returns the rest.
SmallBlockSlot* CutAfter(SmallBlockSlot* head, uint32_t keep)
{
    SmallBlockSlot* last = head;
    for (uint32_t i = 1; i < keep; ++i)
        last = NextOf(last);
    SmallBlockSlot* rest = NextOf(last);
    LinkTo(last, nullptr);
    return rest;
}
} // namespace

// ---- The shared paths ----

SmallBlockSlot* Refill(ThreadHeap::FreeList& list, uint32_t classIndex)
{
    list.head = TakeChain(classIndex, &list.count);
    if (list.head == nullptr)
        list.count = 0;
    return list.head;
}

void ReleaseOldest(ThreadHeap::FreeList& list, uint32_t classIndex)
{
    // The newest slots stay: they are the likeliest still in this processor's cache.
    const uint32_t keep = list.count - kChainLength;
    ReturnChain(classIndex, CutAfter(list.head, keep), kChainLength);
    list.count = keep;
}

SmallBlockSlot* TakeShared(uint32_t classIndex)
{
    uint32_t count = 0;
    SmallBlockSlot* chain = TakeChain(classIndex, &count);
    if (chain != nullptr && count > 1)
        ReturnChain(classIndex, NextOf(chain), count - 1);
    return chain;
}

void FreeShared(SmallBlockSlot* slot, uint32_t classIndex)
{
    LinkTo(slot, nullptr);
    ReturnChain(classIndex, slot, 1);
}

void ReturnThreadSlots(ThreadHeap& heap)
{
    for (uint32_t classIndex = 0; classIndex < ThreadHeap::kSmallClassCount; ++classIndex)
    {
        ThreadHeap::FreeList& list = heap.freeLists[classIndex];
        while (list.count > kChainLength)
            ReleaseOldest(list, classIndex);
        if (list.count > 0)
            ReturnChain(classIndex, list.head, list.count);
        list = {};
    }
}
} // namespace SmallBlockHeap::Detail

// ---- An owner's blocks ----

void* SmallBlockHeap::Route::AllocateSlow(uint64_t size) const
{
    using namespace Detail;
    const uint32_t classIndex = ClassIndexOf(size);
    ThreadHeap* heap = CurrentThreadHeap();
    SmallBlockSlot* slot;
    if (heap == nullptr)
        slot = TakeShared(classIndex);
    else if (heap->freeLists[classIndex].head != nullptr || Refill(heap->freeLists[classIndex], classIndex) != nullptr)
        slot = PopFree(heap->freeLists[classIndex]);
    else
        slot = nullptr;
    if (slot == nullptr)
        return nullptr;
    if (counters != nullptr)
        counters->Add(size);
    return Claim(slot, size, owner);
}

void SmallBlockHeap::Route::FreeSlow(void* block) const
{
    using namespace Detail;
    if (counters != nullptr)
        counters->Remove(HeapBlockHeader::SizeOf(block));
    const uint32_t classIndex = ClassOf(block);
    ROVED_POISON_SMALL_BLOCK(block, ClassSize(classIndex));
    ThreadHeap* heap = CurrentThreadHeap();
    if (heap == nullptr)
        return FreeShared(SlotOf(block), classIndex);
    ThreadHeap::FreeList& list = heap->freeLists[classIndex];
    PushFree(list, SlotOf(block));
    if (list.count > kMaxCachedSlots)
        ReleaseOldest(list, classIndex);
}

bool SmallBlockHeap::Route::TryResize(void* block, uint64_t size, int alignment) const
{
    using namespace Detail;
    const uint64_t classSize = ClassSize(ClassOf(block));
    if (alignment != 16 || size == 0 || size > classSize)
        return false;
    if (counters != nullptr)
    {
        counters->Remove(HeapBlockHeader::SizeOf(block));
        counters->Add(size);
    }
    ROVED_POISON_SMALL_BLOCK(block, classSize);
    ROVED_UNPOISON_SMALL_BLOCK(block, size);
    SlotOf(block)->header = size * 2;
    return true;
}

// ---- For tests ----

uint64_t SmallBlockHeap::SharedFreeSlotCount(uint64_t size)
{
    Detail::SharedList& shared = Detail::gSharedLists[(size - 1) >> 4];
    std::lock_guard<std::mutex> lock(shared.lock);
    return shared.freeSlots;
}

uint32_t SmallBlockHeap::ThreadFreeSlotCount(uint64_t size)
{
    ThreadHeap* heap = CurrentThreadHeap();
    return heap != nullptr ? heap->freeLists[(size - 1) >> 4].count : 0;
}
