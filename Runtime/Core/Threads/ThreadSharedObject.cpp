/*
 * Drops one reference; fetch_sub returns the count before the subtraction, so the caller that
 * reads 1 destroys the object.
 */
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include "Runtime/Core/Allocator/Memory.h"

void ThreadSharedObject::Release(MemoryLabel label)
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        DeleteWithLabel(this, label);
}

void ThreadSharedObject::ReleaseSelfDeleting()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}
