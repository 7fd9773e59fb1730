#include "Runtime/Core/Allocator/BaseAllocator.h"

#include <algorithm>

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

void BaseAllocator::AddAllocationStatistics(uint64_t size, uint64_t overhead)
{
    m_AllocatedBytes += size;
    m_PeakAllocatedBytes = std::max(m_PeakAllocatedBytes, m_AllocatedBytes);
    m_NumberOfAllocations += 1;
    m_BookkeepingBytes += overhead;
}

void BaseAllocator::RemoveAllocationStatistics(uint64_t size, uint64_t overhead)
{
    m_AllocatedBytes -= size;
    m_NumberOfAllocations -= 1;
    m_BookkeepingBytes -= overhead;
}
