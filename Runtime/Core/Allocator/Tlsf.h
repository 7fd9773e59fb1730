#pragma once

#include <cstddef>

// Two-level segregated fit allocator over one memory pool, after the published
// TLSF 3.0 design, 64-bit build: 32 second-level classes, 8-byte alignment, blocks
// up to 4 GB. The control structure sits at the start of the pool's own memory,
// so a pool must be at least kTlsfMinimumPoolSize bytes.
using tlsf_t = void*;

constexpr size_t kTlsfMinimumPoolSize = 6576;

// Null (with a console message) when the memory is smaller than the minimum.
tlsf_t tlsf_create(void* memory, size_t bytes);
void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size);
// Null pointer: memalign. Size 0: free, returns null. Otherwise in place when the
// pointer already has the alignment and the block (or it and a free neighbour)
// is large enough; else a new block, a copy and a free.
void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t alignment, size_t size);
void tlsf_free(tlsf_t tlsf, void* pointer);
size_t tlsf_block_size(const void* pointer);
// Consistency walk of the free lists and bitmaps; returns the number of faults.
int tlsf_check(tlsf_t tlsf);

using tlsf_walker = void (*)(void* pointer, size_t size, int used, void* user);
// Walks every block of the pool; a null walker prints each block.
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
// The bytes the control structure takes at the start of the pool.
size_t tlsf_size();
