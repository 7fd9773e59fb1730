/*
 * Lays several arrays out in one block: AddArray turns their sizes into aligned offsets, and
 * Allocate, called last, turns those offsets into addresses and stores them in the pointer fields.
 */
#include "Runtime/Core/Allocator/MultiArrayLayout.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>

void MultiArrayLayout::Init()
{
    m_TotalSize = 0;
    m_Count = 0;
    m_LargestAlignment = 4;
}

int32_t MultiArrayLayout::AddArray(uint64_t pointerField, int32_t parent, uint64_t elementSize, uint64_t count,
                                   uint64_t alignment)
{
    if (m_Count == m_Capacity)
        return -1;
    Entry& entry = m_Entries[m_Count];
    entry.parent = parent;
    entry.pointerField = pointerField;
    entry.byteSize = elementSize * count;
    // Rounds up to the alignment, a power of two: 20 bytes with alignment 16 become (20 + 15) &
    // ~15 = 32.
    m_TotalSize = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    entry.offset = m_TotalSize;
    m_TotalSize += entry.byteSize;
    // Keeps the larger power of two: 4 and 16 give (3 | 15) + 1 = 16.
    m_LargestAlignment = ((m_LargestAlignment - 1) | (alignment - 1)) + 1;
    return int32_t(m_Count++);
}

void* MultiArrayLayout::Allocate(MemoryLabel label)
{
    auto* block = static_cast<char*>(AllocateWithOptions(m_TotalSize, int(m_LargestAlignment), label, 0, "", __LINE__));
    if (block == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < m_Count; ++i)
    {
        const Entry& entry = m_Entries[i];
        char* address = block + entry.offset;
        // A parent lies in this same block, so its offset alone locates the field.
        char* field = entry.parent == -1 ? reinterpret_cast<char*>(entry.pointerField)
                                         : block + m_Entries[entry.parent].offset + entry.pointerField;
        std::memcpy(field, &address, sizeof address);
    }
    return block;
}
