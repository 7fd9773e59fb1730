#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include "Runtime/Core/Allocator/Memory.h"

namespace vuzezuz::memory
{
void* VuzezuzAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithOptions(size, int(alignment), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void VuzezuzAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}
} // namespace vuzezuz::memory
