#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// The engine's four allocation entry points. Every allocation and free names a
// memory label; frees with labels 0, 2 and 3 must name the label of the
// allocation, and label-1 memory is freed on the thread that allocated it.
// Callable from any thread.

enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionMayFail = 1, // failure returns null without the out-of-memory report
};

void* AllocateWithOptions(uint64_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
void* AllocateAligned(uint64_t size, MemoryLabel label, int alignment, const char* file, int line);
// count × elementSize, zero-filled; an overflowing product is refused like any
// other oversized request.
void* AllocateArrayZeroed(uint64_t count, uint64_t elementSize, int alignment, MemoryLabel label, int options,
                          const char* file, int line);
void* ReallocateWithOptions(void* pointer, uint64_t size, int alignment, MemoryLabel label, int options,
                            const char* file, int line);
void FreeWithLabel(void* pointer, MemoryLabel label);
void FreeWithLabelNoexcept(void* pointer, MemoryLabel label) noexcept;

#define ROVED_MALLOC(label, size) AllocateWithOptions((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ROVED_MALLOC_ALIGNED(label, size, alignment)                                                                 \
    AllocateWithOptions((size), (alignment), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ROVED_REALLOC(label, pointer, size)                                                                          \
    ReallocateWithOptions((pointer), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ROVED_FREE(label, pointer) FreeWithLabel((pointer), (label))

// Constructs a T in memory of the given label; null when the memory cannot be had.
template <typename T, typename... Args>
T* NewWithLabel(MemoryLabel label, Args&&... args)
{
    constexpr int alignment = alignof(T) > 16 ? int(alignof(T)) : 16;
    void* memory = AllocateWithOptions(sizeof(T), alignment, label, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

// Destroys an object made by NewWithLabel and frees it with the same label.
template <typename T>
void DeleteWithLabel(T* object, MemoryLabel label)
{
    if (object == nullptr)
        return;
    void* memory;
    if constexpr (std::is_polymorphic_v<T>)
        memory = dynamic_cast<void*>(object);
    else
        memory = object;
    object->~T();
    FreeWithLabel(memory, label);
}
