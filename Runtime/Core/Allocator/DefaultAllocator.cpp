/*
 * Instantiates the default allocator over LowLevelAllocator, matching the header's extern
 * declaration.
 */
#include "Runtime/Core/Allocator/DefaultAllocatorImpl.h"

template class RovedDefaultAllocator<LowLevelAllocator>;
