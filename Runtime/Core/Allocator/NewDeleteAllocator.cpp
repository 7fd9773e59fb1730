/*
 * Serves each request from the small-block heap when it can and otherwise from the C heap, behind
 * a header. Freeing, resizing and ownership tests first ask whether the pointer lies in the
 * small-block heap, because blocks there lack this header. For the rest, the header's second word
 * proves ownership and tells how far back the C heap's own pointer lies.
 */
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"

#include "Runtime/Core/Allocator/HeapBlockHeader.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr uint64_t kTag = 0x4E4557ABull << 32;
constexpr uint64_t kPrefixMask = 0xFFFFFFFFull;

uint64_t* HeaderOf(const void* pointer)
{
    return reinterpret_cast<uint64_t*>(const_cast<void*>(pointer)) - 2;
}

// The prefix sits in the low 32 bits and the tag above them. XOR with the address ties the word to
// this block, and a second XOR with the same address recovers both.
uint64_t TagFor(const void* user, uint64_t prefix)
{
    return (kTag | prefix) ^ reinterpret_cast<uintptr_t>(user);
}

// The prefix keeps the user pointer aligned and leaves room for the header.
uint64_t PrefixFor(int alignment)
{
    return uint64_t(std::max(alignment, 16));
}

// The header ends where the user's memory starts: with prefix 64 the user gets raw + 64 and the
// header lies at raw + 48.
void* Place(void* raw, uint64_t size, uint64_t prefix)
{
    char* user = static_cast<char*>(raw) + prefix;
    HeaderOf(user)[0] = size;
    HeaderOf(user)[1] = TagFor(user, prefix);
    return user;
}

void* AllocateRaw(uint64_t size, uint64_t prefix)
{
    // glibc's malloc already aligns to 16.
    if (prefix <= 16)
        return std::malloc(size + prefix);
    void* raw = nullptr;
    // With raw aligned to the prefix, raw + prefix is aligned as well.
    if (posix_memalign(&raw, prefix, size + prefix) != 0)
        return nullptr;
    return raw;
}

uint64_t PrefixOf(const void* pointer)
{
    return (HeaderOf(pointer)[1] ^ reinterpret_cast<uintptr_t>(pointer)) & kPrefixMask;
}

bool HasNewDeleteTag(const void* pointer)
{
    // Blocks are at least 16-aligned, so null and misaligned pointers are refused before the
    // header is read.
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    uint64_t word = HeaderOf(pointer)[1] ^ reinterpret_cast<uintptr_t>(pointer);
    return (word & ~kPrefixMask) == kTag;
}

void FreeTagged(void* pointer)
{
    uint64_t prefix = PrefixOf(pointer);
    HeaderOf(pointer)[1] = 0; // a stale pointer must not pass for a live block
    std::free(static_cast<char*>(pointer) - prefix);
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name), m_SmallBlocks{SmallBlockHeap::OwnerTag(GetAllocatorNumber())}
{
}

void* IphoneNewLabelAllocator::Allocate(uint64_t size, int alignment)
{
    if (SmallBlockHeap::Serves(size, alignment))
    {
        // When the small-block heap has no slot to give, the request falls through to the C heap.
        if (void* block = m_SmallBlocks.Allocate(size))
            return block;
    }
    uint64_t prefix = PrefixFor(alignment);
    void* raw = AllocateRaw(size, prefix);
    return raw == nullptr ? nullptr : Place(raw, size, prefix);
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (SmallBlockHeap::InHeap(pointer))
        return m_SmallBlocks.TryResize(pointer, size, alignment) ? pointer : ReallocateByCopy(pointer, size, alignment);
    uint64_t prefix = PrefixFor(alignment);
    uint64_t oldPrefix = PrefixOf(pointer);
    // realloc keeps only malloc's alignment and moves the prefix along with the data, so both
    // blocks must use the 16-byte prefix. Others are copied.
    if (prefix <= 16 && oldPrefix == prefix)
    {
        // Cleared beforehand, since the old memory can't be touched once realloc succeeds. On
        // failure the old block is still live and gets its tag back.
        HeaderOf(pointer)[1] = 0;
        void* raw = std::realloc(static_cast<char*>(pointer) - oldPrefix, size + prefix);
        if (raw == nullptr)
        {
            HeaderOf(pointer)[1] = TagFor(pointer, oldPrefix);
            return nullptr;
        }
        return Place(raw, size, prefix);
    }
    return ReallocateByCopy(pointer, size, alignment);
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr && m_SmallBlocks.TryFree(pointer) == SmallBlockHeap::Ownership::OutsideHeap)
        FreeTagged(pointer);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* pointer)
{
    const SmallBlockHeap::Ownership ownership = m_SmallBlocks.TryFree(pointer);
    if (ownership != SmallBlockHeap::Ownership::OutsideHeap)
        return ownership == SmallBlockHeap::Ownership::Owned;
    // Unlike Deallocate, this accepts foreign pointers, so the tag is tested before anything is
    // freed.
    if (!HasNewDeleteTag(pointer))
        return false;
    FreeTagged(pointer);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer)
{
    const SmallBlockHeap::Ownership ownership = SmallBlockHeap::OwnershipOf(pointer, m_SmallBlocks.owner);
    if (ownership != SmallBlockHeap::Ownership::OutsideHeap)
        return ownership == SmallBlockHeap::Ownership::Owned;
    return HasNewDeleteTag(pointer);
}

uint64_t IphoneNewLabelAllocator::GetBlockSize(const void* pointer)
{
    return SmallBlockHeap::InHeap(pointer) ? HeapBlockHeader::SizeOf(pointer) : HeaderOf(pointer)[0];
}
