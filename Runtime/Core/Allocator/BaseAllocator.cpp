/*
 * Gives each allocator the next number of one shared counter, starting at 1, and builds default
 * freeing and resizing from the virtual calls. ReallocateByCopy needs the old block alive until
 * its size is read and its bytes are copied.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"

#include <algorithm>
#include <cstring>

namespace
{
std::atomic<uint32_t> gAllocatorCounter{0};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorNumber(gAllocatorCounter.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

void* BaseAllocator::ReallocateByCopy(void* pointer, uint64_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (pointer == nullptr || moved == nullptr)
        return moved;
    std::memcpy(moved, pointer, std::min(size, GetBlockSize(pointer)));
    Deallocate(pointer);
    return moved;
}
