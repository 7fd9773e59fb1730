/*
 * Manages one pool as a chain of physically adjacent blocks, with the free ones also linked into
 * lists by size class. Two levels of bitmaps say which lists hold blocks, so a search is a few bit
 * scans and no list is walked. Allocation takes a block off its list, splits off what is not
 * needed and marks it used; a free merges the block with its free neighbours and lists the result.
 * Any change of a block's size must happen while it is off the lists, because its list is worked
 * out from its size. Nothing here locks, so callers must not use one pool from two threads at
 * once.
 */
#include "Runtime/Core/Allocator/Tlsf.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kSlIndexCountLog2 = 5;
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kFlIndexMax = 32;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
// 5 + 3 = 8, so sizes below 256 share first level 0, and 32 - 8 + 1 = 25 first levels cover the
// rest up to the limit.
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// Block sizes are multiples of 8, which leaves the low bits of the size word free for these flags.
constexpr size_t kBlockFreeBit = 1;
constexpr size_t kBlockPrevFreeBit = 2;

// ---- Block headers and pool control ----

struct BlockHeader
{
    BlockHeader* prevPhysical; // valid only when the previous block is free
    size_t size;               // low bits: this block free, previous block free
    BlockHeader* nextFree;     // valid only when this block is free
    BlockHeader* prevFree;
};

// A used block costs only its size word; the other header fields lie in payload that is unused at
// the time.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// 32 - 8 = 24 bytes: a free block's payload must hold its two list links and, in its last word,
// the next block's prevPhysical.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// One size word for the first block and one for the sentinel at the end.
constexpr size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

struct Control
{
    // Stands for the end of every free list in place of a null pointer, so links can be written
    // without testing for an end.
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

// 6536 bytes of control structure, 16 of pool overhead and 24 for the smallest block make 6576.
static_assert(sizeof(Control) + kPoolOverhead + kBlockSizeMin == kTlsfMinimumPoolSize);

// ---- Bit scans ----

int FindFirstSet(uint32_t word)
{
    // The builtin is undefined for zero, hence the separate -1.
    return word == 0 ? -1 : __builtin_ctz(word);
}

int FindLastSet(size_t word)
{
    return word == 0 ? -1 : 63 - __builtin_clzll(word);
}

// ---- Block fields ----

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kBlockFreeBit | kBlockPrevFreeBit);
}
void SetBlockSize(BlockHeader* block, size_t size)
{
    // Keeps both flags; on memory that was payload before, the size word must be cleared first, as
    // Split does.
    block->size = size | (block->size & (kBlockFreeBit | kBlockPrevFreeBit));
}
bool IsLast(const BlockHeader* block)
{
    // Size 0 occurs only in the sentinel that AddPool puts at the end of the pool.
    return BlockSize(block) == 0;
}
bool IsFree(const BlockHeader* block)
{
    return block->size & kBlockFreeBit;
}
void SetFree(BlockHeader* block)
{
    block->size |= kBlockFreeBit;
}
void SetUsed(BlockHeader* block)
{
    block->size &= ~kBlockFreeBit;
}
bool IsPrevFree(const BlockHeader* block)
{
    return block->size & kBlockPrevFreeBit;
}
void SetPrevFree(BlockHeader* block)
{
    block->size |= kBlockPrevFreeBit;
}
void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kBlockPrevFreeBit;
}

BlockHeader* BlockFromPointer(const void* pointer)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - kBlockStartOffset);
}
void* BlockToPointer(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* pointer, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}
// The next header begins in the last word of this payload. A block at 0x1000 with size 64 has its
// payload at 0x1010 and the next header at 0x1048, whose size word at 0x1050 follows the payload
// directly.
BlockHeader* NextBlock(const BlockHeader* block)
{
    return OffsetToBlock(BlockToPointer(block), ptrdiff_t(BlockSize(block) - kBlockHeaderOverhead));
}
BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    // This overwrites the last word of the block's payload, so the block must not be in use by a
    // caller.
    next->prevPhysical = block;
    return next;
}
// The free state is kept twice, in the block and in its successor, and MergePrevious relies on the
// second copy. The two must change together.
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}
// From here on the last payload word belongs to the caller, and the next block's prevPhysical must
// not be read.
void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(NextBlock(block));
    SetUsed(block);
}

// ---- Sizes and alignment ----

size_t AlignUpSize(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
size_t AlignDownSize(size_t value, size_t alignment)
{
    return value - (value & (alignment - 1));
}
char* AlignPointer(char* pointer, size_t alignment)
{
    return reinterpret_cast<char*>(AlignUpSize(reinterpret_cast<uintptr_t>(pointer), alignment));
}

// Returns 0 for a request of 0 and for a rounded size of 2^32 or more, which LocateFree turns into
// null. A request of 1 becomes 24, and 30 becomes 32.
size_t AdjustRequestSize(size_t size, size_t alignment)
{
    if (size == 0)
        return 0;
    size_t aligned = AlignUpSize(size, alignment);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned > kBlockSizeMin ? aligned : kBlockSizeMin;
}

// ---- Free lists ----

void MappingInsert(size_t size, int* fl, int* sl)
{
    // Below 256 the classes are 8 bytes apart, so each holds a single block size: 24 goes to list
    // 3.
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size) / int(kSmallBlockSize / kSlIndexCount);
        return;
    }
    // The highest set bit picks the first level and the five bits below it the second. For 1000
    // the highest bit is 9, so fl is 2; 1000 >> 4 is 62, and dropping the top bit gives sl 30, the
    // list for 992 to 1007.
    int f = FindLastSet(size);
    *sl = int(size >> (f - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
    *fl = f - (kFlIndexShift - 1);
}

void MappingSearch(size_t size, int* fl, int* sl)
{
    // Rounds up to the next class so that any block in the list found is large enough. 1000
    // becomes 1015 and maps to sl 31, which starts at 1008; list 30 could hold a block of only
    // 992.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (FindLastSet(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fl, int* sl)
{
    // Rounding up a size just under 2^32 can carry into first level 25, one past the table.
    if (*fl >= kFlIndexCount)
        return nullptr;
    // Masks off the lists of smaller sizes within this first level.
    uint32_t slMap = control->slBitmap[*fl] & (~0u << *sl);
    if (slMap == 0)
    {
        // Every block in a higher first level is large enough, so the lowest set bit gives the
        // closest fit.
        uint32_t flMap = *fl + 1 >= 32 ? 0 : control->flBitmap & (~0u << (*fl + 1));
        if (flMap == 0)
            return nullptr;
        *fl = FindFirstSet(flMap);
        slMap = control->slBitmap[*fl];
    }
    *sl = FindFirstSet(slMap);
    return control->blocks[*fl][*sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    // Either neighbour may be the null block, whose links then take the write and mean nothing.
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            // A bit left set for an empty list would make the search return the null block as if
            // it were memory.
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Must run before the block's size changes, or it would look in the wrong list.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// ---- Splitting and merging ----

bool CanSplit(const BlockHeader* block, size_t size)
{
    // The remainder needs its own size word and at least 24 bytes: a block of 128 split at 64
    // leaves 128 - 72 = 56.
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Leaves the remainder marked free but on no list, and does not touch the first part's flags; the
// Trim functions finish both.
BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPointer(block), ptrdiff_t(size - kBlockHeaderOverhead));
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    // This word was payload until now, and SetBlockSize would keep its low bits as flags.
    remaining->size = 0;
    SetBlockSize(remaining, remainSize);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* previous, BlockHeader* block)
{
    // Both terms are multiples of 8, so the sum leaves the flags alone. Sizes 64 and 56 join to
    // 128, the absorbed size word included.
    previous->size += BlockSize(block) + kBlockHeaderOverhead;
    LinkNext(previous);
    return previous;
}

BlockHeader* MergePrevious(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        BlockHeader* previous = block->prevPhysical;
        BlockRemove(control, previous);
        block = Absorb(previous, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    // The sentinel is marked used, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

// For a block still marked free. Its successor is in use, since free neighbours are merged, so the
// remainder needs no merge.
void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

// For a block in use, whose successor may be free; the remainder has to be merged with it to keep
// two free blocks from lying side by side.
void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (CanSplit(block, size))
    {
        // The front part gives up one word for the remainder's size, so the remainder's payload
        // starts exactly size bytes further on: a gap of 32 leaves a front block of 24.
        remaining = Split(block, size - kBlockHeaderOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

// ---- Allocation steps ----

BlockHeader* LocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;
    // The search has already worked out the indexes, and they may differ from those of the
    // requested size.
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPointer(block);
}

void AddPool(Control* control, void* memory, size_t bytes)
{
    size_t poolBytes = AlignDownSize(bytes - kPoolOverhead, kAlignSize);
    // The first block's header starts one word before the pool so its
    // prevPhysical field (never read: the pool has no previous block) lies outside.
    BlockHeader* block = OffsetToBlock(memory, -ptrdiff_t(kBlockHeaderOverhead));
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    // Keeps MergePrevious from following the word in front of the pool, which is the last list
    // head of the control structure.
    SetPrevUsed(block);
    BlockInsert(control, block);

    // The empty used block at the end gives the last real block a successor to hold its flags, and
    // ends tlsf_walk_pool.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
}

Control* ControlOf(tlsf_t tlsf)
{
    return static_cast<Control*>(tlsf);
}

void PrintBlock(void* pointer, size_t size, int used, void*)
{
    PrintConsole("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", unsigned(size),
                 static_cast<void*>(BlockFromPointer(pointer)));
}
} // namespace

// ---- Public interface ----

size_t tlsf_size()
{
    return sizeof(Control);
}

// The memory must start on an 8-byte boundary, since payload addresses are counted from it and
// memalign relies on their being aligned.
tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if (bytes < kTlsfMinimumPoolSize)
    {
        PrintConsole("tlsf_create: Pool size must be at least %d bytes.\n", int(kTlsfMinimumPoolSize));
        return nullptr;
    }
    auto* control = static_cast<Control*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }
    size_t poolBytes = bytes - sizeof(Control);
    if (poolBytes - kPoolOverhead > kBlockSizeMax)
        poolBytes = kBlockSizeMax + kPoolOverhead - kAlignSize;
    AddPool(control, static_cast<char*>(memory) + sizeof(Control), poolBytes);
    return control;
}

// The alignment must be a power of two. Above 8, the search asks for enough extra room to move the
// start forward and still leave a free block in front: alignment 64 and size 100 give 104 + 64 +
// 32 = 200, rounded to 256.
void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size)
{
    Control* control = ControlOf(tlsf);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    const size_t gapMinimum = sizeof(BlockHeader);
    size_t sizeWithGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    size_t alignedSize = (adjust != 0 && alignment > kAlignSize) ? sizeWithGap : adjust;

    BlockHeader* block = LocateFree(control, alignedSize);
    if (block == nullptr)
        return nullptr;
    char* pointer = static_cast<char*>(BlockToPointer(block));
    char* aligned = AlignPointer(pointer, alignment);
    size_t gap = size_t(aligned - pointer);
    // A gap under 32 bytes cannot become a block, so the start moves on to a later boundary. With
    // a payload at 0x1030 and alignment 64 the gap is 16; the start goes from 0x1040 to 0x1080 and
    // the gap becomes 80.
    if (gap != 0 && gap < gapMinimum)
    {
        size_t gapRemain = gapMinimum - gap;
        size_t offset = gapRemain > alignment ? gapRemain : alignment;
        aligned = AlignPointer(aligned + offset, alignment);
        gap = size_t(aligned - pointer);
    }
    if (gap != 0)
        block = TrimFreeLeading(control, block, gap);
    return PrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* pointer)
{
    if (pointer == nullptr)
        return;
    Control* control = ControlOf(tlsf);
    BlockHeader* block = BlockFromPointer(pointer);
    // The block is marked first because merging and linking rely on the flags. It is listed last,
    // when its final size is known.
    MarkAsFree(block);
    block = MergePrevious(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t alignment, size_t size)
{
    if (pointer == nullptr)
        return tlsf_memalign(tlsf, alignment, size);
    if (size == 0)
    {
        tlsf_free(tlsf, pointer);
        return nullptr;
    }
    Control* control = ControlOf(tlsf);
    BlockHeader* block = BlockFromPointer(pointer);
    BlockHeader* next = NextBlock(block);
    size_t current = BlockSize(block);
    // Means something only when the next block is free, which the test below checks before using
    // it.
    size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;

    if (!aligned || (adjust > current && (!IsFree(next) || adjust > combined)))
    {
        void* moved = tlsf_memalign(tlsf, alignment, size);
        if (moved != nullptr)
        {
            // The requested size is not stored, so the copy takes the old block's full size, or
            // the new size if that is smaller.
            std::memcpy(moved, pointer, current < size ? current : size);
            tlsf_free(tlsf, pointer);
        }
        // When no new block was found this is null, and the old block stays valid with its
        // contents.
        return moved;
    }
    if (adjust > current)
    {
        MergeNext(control, block);
        // The block was in use already; this clears the previous-free flag in the block after the
        // absorbed one.
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return pointer;
}

size_t tlsf_block_size(const void* pointer)
{
    // This is the rounded size, which can exceed the request: 1 byte reports 24 or more.
    return pointer == nullptr ? 0 : BlockSize(BlockFromPointer(pointer));
}

// ---- Checking and walking ----

int tlsf_check(tlsf_t tlsf)
{
    Control* control = ControlOf(tlsf);
    int faults = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool flBit = control->flBitmap & (1u << i);
            const bool slBit = control->slBitmap[i] & (1u << j);
            BlockHeader* block = control->blocks[i][j];
            // Tested once for each second-level list, so one wrong first-level bit adds 32 to the
            // result.
            if (!flBit && control->slBitmap[i] != 0)
                ++faults;
            if (!slBit && block != &control->nullBlock)
                ++faults;
            if (!slBit)
                continue;
            if (block == &control->nullBlock)
                ++faults;
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                int fl, sl;
                // A listed block must be free, known as free to its successor, and without free
                // neighbours, which should have been merged into it.
                if (!IsFree(block) || IsPrevFree(block) || !IsPrevFree(NextBlock(block)) ||
                    IsFree(NextBlock(block)) || BlockSize(block) < kBlockSizeMin)
                    ++faults;
                MappingInsert(BlockSize(block), &fl, &sl);
                if (fl != i || sl != j)
                    ++faults;
            }
        }
    }
    return faults;
}

void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = &PrintBlock;
    char* pool = static_cast<char*>(tlsf) + sizeof(Control);
    BlockHeader* block = OffsetToBlock(pool, -ptrdiff_t(kBlockHeaderOverhead));
    while (block != nullptr && !IsLast(block))
    {
        // The block's size is read again after the call, so a walker must not free or resize
        // blocks.
        walker(BlockToPointer(block), BlockSize(block), !IsFree(block), user);
        block = NextBlock(block);
    }
}
