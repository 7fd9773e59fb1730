#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdint>

// The bytes the allocator of the label currently has handed out.
inline uint64_t LiveBytes(MemoryLabel label)
{
    return GetMemoryManager().GetAllocator(label)->GetAllocatedMemorySize();
}
