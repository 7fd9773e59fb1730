/*
 * Instantiates the dynamic heap over LowLevelAllocator, matching the header's extern declaration.
 */
#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;
