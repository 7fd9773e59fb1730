#pragma once

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <cstddef>
#include <new>

// The pool of the nodes of one node type: a FixedBlockPool named "mempoolalloc"
// of 32 KB bubbles (label PoolAlloc), made on first use and handed to the pool
// registry, which frees it at static cleanup. Like every FixedBlockPool it takes
// no lock: the containers sharing a node type belong to one thread.
template <typename T> FixedBlockPool& GetMemoryPoolOf()
{
    static constexpr int32_t kBubbleSize = 32768;
    static FixedBlockPool* pool = [] {
        auto* created = NewWithLabel<FixedBlockPool>(kMemPoolAlloc, 0, "mempoolalloc", int32_t(sizeof(T)),
                                                     kBubbleSize, kMemPoolAlloc, 16);
        FixedBlockPool::Register(created);
        return created;
    }();
    return *pool;
}

// A standard allocator for node containers (sets, maps, lists): each node is a
// block of its type's pool; the rare request for several elements at once goes to
// the PoolAlloc label directly.
template <typename T> struct MemoryPoolAllocator
{
    using value_type = T;

    MemoryPoolAllocator() = default;
    template <typename U> MemoryPoolAllocator(const MemoryPoolAllocator<U>&) {}

    T* allocate(size_t count)
    {
        void* memory = count == 1 ? GetMemoryPoolOf<T>().Allocate()
                                  : AllocateWithOptions(count * sizeof(T), alignof(T), kMemPoolAlloc,
                                                        kAllocateOptionNone, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* pointer, size_t count)
    {
        if (count == 1)
            GetMemoryPoolOf<T>().Deallocate(pointer);
        else
            FreeWithLabel(pointer, kMemPoolAlloc);
    }

    template <typename U> bool operator==(const MemoryPoolAllocator<U>&) const { return true; }
};
