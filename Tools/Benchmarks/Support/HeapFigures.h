#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdint>

// Heap statistics of every allocator but the per-thread temporary stacks, whose
// bump allocations are scratch memory: equal figures before and after a stretch
// of work mean it allocated nothing that outlived it.
struct HeapFigures
{
    uint64_t bytes = 0;
    uint64_t peak = 0;
    int64_t count = 0;
    bool operator==(const HeapFigures&) const = default;
};

inline HeapFigures ReadHeapFigures()
{
    MemoryManager& manager = GetMemoryManager();
    HeapFigures figures;
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        if (allocator == manager.GetThreadTempAllocator())
            continue;
        figures.bytes += allocator->GetAllocatedMemorySize();
        figures.peak += allocator->GetPeakAllocatedMemorySize();
        figures.count += allocator->GetNumberOfAllocations();
    }
    return figures;
}
