/*
 * Hands out memory by adding to the used-byte counter of one current block, and reclaims a block
 * as a whole once its count of live allocations is zero. Allocate takes its bytes from Reserve, or
 * from label 3 when Reserve returns null, and writes a 16-byte prefix just in front of the pointer
 * it returns. Deallocate reads that prefix to learn which block, frame and reservation the pointer
 * belongs to. A current block of -1 sends requests to label 3 until a Deallocate empties a block
 * and makes it current again.
 */
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Tag word after the size: bits 0-7 block index, bit 8 served by label 3, bits
// 9-31 distance from the reservation start, bits 32-59 marker, 60-63 frame index.
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr uint64_t kMarkerShift = 32;
constexpr uint64_t kMarkerMask = uint64_t(0x0FFFFFFF) << kMarkerShift;

// Sits directly before the user pointer, so it can be found from the pointer alone, whatever
// padding the alignment needed.
struct BlockPrefix
{
    uint64_t size;
    uint64_t tag;
};

BlockPrefix* BlockPrefixOf(const void* pointer)
{
    return reinterpret_cast<BlockPrefix*>(const_cast<char*>(static_cast<const char*>(pointer))) - 1;
}

uint32_t MarkerOf(uint64_t tag)
{
    return uint32_t((tag & kMarkerMask) >> kMarkerShift);
}
int BlockIndexOf(uint64_t tag)
{
    return int(tag & 0xFF);
}
uint64_t DistanceOf(uint64_t tag)
{
    return (tag >> 9) & 0x7FFFFF;
}
int FrameOf(uint64_t tag)
{
    return int(tag >> 60);
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks),
      m_Blocks(static_cast<Block*>(std::calloc(size_t(maxBlocks), sizeof(Block))))
{
    // calloc gives raw zeroed memory; placement new starts the lifetime of the atomics in it.
    for (int32_t i = 0; i < maxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    // Only the first block gets its memory up front; SwitchBlock makes the others when they are
    // needed.
    m_Blocks[0].memory = static_cast<char*>(std::malloc(size_t(blockSize)));
    m_BlockCount = 1;
    m_CurrentBlock = 0;
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    for (int32_t i = 0; i < m_BlockCount; ++i)
        std::free(m_Blocks[i].memory);
    std::free(m_Blocks);
}

// Under the lock: recycle an idle block or create one. False when none can be had.
bool ThreadsafeLinearAllocator::SwitchBlock(int32_t exhausted)
{
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        // The exhausted block is passed over even if its live count has just reached zero; the
        // caller wants a different one.
        if (i != exhausted && m_Blocks[i].liveAllocations.load() == 0)
        {
            // The counter is reset before the block becomes current, or the next reservation would
            // start from the old fill level.
            m_Blocks[i].usedBytes.store(0);
            m_CurrentBlock.store(i);
            return true;
        }
    }
    if (count >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(std::malloc(size_t(m_BlockSize)));
    if (memory == nullptr)
        return false;
    // The block is filled in before m_BlockCount grows, because Contains and the size queries read
    // up to that count without the lock.
    m_Blocks[count].memory = memory;
    m_Blocks[count].usedBytes.store(0);
    m_Blocks[count].liveAllocations.store(0);
    m_BlockCount.store(count + 1);
    m_CurrentBlock.store(count);
    return true;
}

// Reserves needed bytes in the current block; null when the overflow must serve.
char* ThreadsafeLinearAllocator::Reserve(uint64_t needed, uint64_t* tagBits)
{
    // The used counter is 32 bits wide, so larger requests must be turned away before the
    // narrowing below.
    if (needed >= uint64_t(m_BlockSize))
        return nullptr;
    for (;;)
    {
        int32_t current = m_CurrentBlock.load();
        if (current < 0)
            return nullptr;
        Block& block = m_Blocks[current];
        // The live count goes up before any bytes are taken, so from here on the block shows as
        // busy to SwitchBlock's test for zero.
        block.liveAllocations.fetch_add(1);
        // fetch_add returns the old value, so used is the end of this reservation: 100 bytes on
        // top of 400 give 500, and the reservation starts at 400.
        int32_t used = block.usedBytes.fetch_add(int32_t(needed)) + int32_t(needed);
        if (used <= m_BlockSize)
        {
            *tagBits = uint64_t(current);
            return block.memory + used - int32_t(needed);
        }
        // Only the live count is taken back. The used counter stays past the end, so later
        // requests fail here too until the block is recycled.
        block.liveAllocations.fetch_sub(1);
        MutexLock lock(m_Mutex);
        // Another thread may have switched blocks while this one waited for the lock; then the
        // loop simply tries the new current block.
        if (m_CurrentBlock.load() == current && !SwitchBlock(current))
        {
            m_CurrentBlock.store(-1);
            return nullptr;
        }
    }
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, int alignment)
{
    // The extra alignment + 15 bytes leave room for the prefix and the padding at any start
    // address.
    uint64_t needed = size + uint64_t(alignment) + 15;
    uint64_t tagBits = 0;
    char* reservation = Reserve(needed, &tagBits);
    if (reservation == nullptr)
    {
        // Raised before the call so that Contains already asks label 3 about the memory; taken
        // back if the call fails.
        m_OverflowCount.fetch_add(1);
        reservation = static_cast<char*>(AllocateWithOptions(needed, 16, kMemTempOverflow, 0, "", __LINE__));
        if (reservation == nullptr)
        {
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
        tagBits = kOverflowBit;
    }
    // The result lies at least 16 bytes into the reservation, so the prefix fits. With a
    // reservation at 0x1008 and alignment 16, 0x1027 rounds down to 0x1020: distance 24, prefix at
    // 0x1010.
    char* user = reinterpret_cast<char*>(
        AlignDown(reinterpret_cast<uintptr_t>(reservation) + uint64_t(alignment) + 15, uint64_t(alignment)));
    const int frame = m_FrameIndex;
    uint64_t distance = uint64_t(user - reservation);
    BlockPrefixOf(user)->size = size;
    // Block 2, distance 24 and frame 1 give 0x1D06F00D00003002.
    BlockPrefixOf(user)->tag = tagBits | (distance << 9) | (uint64_t(kLiveMarker) << kMarkerShift) | (uint64_t(frame) << 60);
    m_FrameCounters[frame].fetch_add(1);
    return user;
}

void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    BlockPrefix* prefix = BlockPrefixOf(pointer);
    uint64_t tag = prefix->tag;
    ROVED_CHECK_VOID(MarkerOf(tag) == kLiveMarker,
                     "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
    // A second free of the same pointer finds the freed marker and fails the check above. The
    // fields below come from the copy read before this write.
    prefix->tag = (tag & ~kMarkerMask) | (uint64_t(kFreedMarker) << kMarkerShift);
    // The frame comes from the tag, not from m_FrameIndex, which may have moved on since the
    // allocation.
    m_FrameCounters[FrameOf(tag)].fetch_sub(1);

    if (tag & kOverflowBit)
    {
        // Label 3 must get back the address it returned, which is the start of the reservation and
        // not the aligned user pointer.
        FreeWithLabel(static_cast<char*>(pointer) - DistanceOf(tag), kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }
    const int index = BlockIndexOf(tag);
    // While there is a current block, an emptied one is left for SwitchBlock to find; only with
    // none must it be put in place here.
    if (m_Blocks[index].liveAllocations.fetch_sub(1) - 1 == 0 && m_CurrentBlock.load() < 0)
    {
        MutexLock lock(m_Mutex);
        // Tested again under the lock, since another free may have installed a block in the
        // meantime.
        if (m_CurrentBlock.load() < 0)
        {
            m_Blocks[index].usedBytes.store(0);
            m_CurrentBlock.store(index);
        }
    }
}

// The result is true for any pointer, so it says nothing about ownership.
bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
    Deallocate(pointer);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    uint64_t oldSize = BlockPrefixOf(pointer)->size;
    // The prefix keeps the old size when shrinking in place: 100 bytes cut to 40 still report 100
    // and can grow back to 90 without a copy.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & uintptr_t(alignment - 1)) == 0)
        return pointer;
    return ReallocateByCopy(pointer, size, alignment);
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer)
{
    auto* address = static_cast<const char*>(pointer);
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if (address >= memory && address < memory + m_BlockSize)
            return true;
    }
    if (m_OverflowCount.load() > 0)
        return GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(pointer);
    return false;
}

uint64_t ThreadsafeLinearAllocator::GetBlockSize(const void* pointer)
{
    return BlockPrefixOf(pointer)->size;
}

uint64_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    uint64_t sum = 0;
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        // A block with one live allocation counts with all its used bytes, freed ones and padding
        // included. The minimum is needed because failed reservations push the counter past the
        // block size.
        if (m_Blocks[i].liveAllocations.load() > 0)
            sum += uint64_t(std::min(m_Blocks[i].usedBytes.load(), m_BlockSize));
    }
    return sum;
}

uint64_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return uint64_t(m_BlockCount.load()) * uint64_t(m_BlockSize);
}

void ThreadsafeLinearAllocator::PerFrameMaintenance(bool final)
{
    // Clears the counter that becomes current at the next call: at index 0 it clears 2 and moves
    // to 1, and the call after that moves to 2.
    m_FrameCounters[(m_FrameIndex + 2) % 3].store(0);
    m_FrameIndex = (m_FrameIndex + 1) % 3;
    if (!final)
        return;
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        ROVED_CHECK_VOID(m_Blocks[i].liveAllocations.load() <= 0,
                         "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                         "performance");
    }
}
