#include "Runtime/Core/Allocator/BaseAllocator.h"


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
