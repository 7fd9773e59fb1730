/*
 * Keeps written data in separately allocated 256-byte blocks, reached through an array of
 * pointers. InitWriting sets the block count, and LockCacheBlock adds blocks when a write runs
 * past it. Growing moves only the pointer array, so block addresses from earlier locks stay valid.
 */
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>

namespace
{
constexpr size_t kInitialBlockCapacity = 256;
constexpr int kBlockAlignment = 16;
} // namespace

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(kInitialBlockCapacity);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // The array holds raw pointers, so the blocks have to be freed explicitly.
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    // Surplus blocks are freed while the array still holds their pointers.
    for (size_t i = count; i < m_Blocks.size(); ++i)
        FreeWithLabel(m_Blocks[i], m_Label);
    const size_t previous = m_Blocks.size();
    if (count > m_Blocks.capacity())
        m_Blocks.reserve(std::max(count, 2 * m_Blocks.capacity()));
    m_Blocks.resize(count, nullptr);
    for (size_t i = previous; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(
            AllocateWithOptions(kBlockSize, kBlockAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
}

bool BlockMemoryCacheWriter::InitWriting(uint64_t size)
{
    m_Size = size;
    // Sizes 0 to 255 give one block, 256 gives two.
    ResizeBlocks(size_t(size / kBlockSize + 1));
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    if (size_t(block) >= m_Blocks.size())
        ResizeBlocks(size_t(block) + 1);
    *begin = m_Blocks[size_t(block)];
    *end = *begin + kBlockSize;
    ++m_LockedBlocks;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int32_t)
{
    --m_LockedBlocks;
}
