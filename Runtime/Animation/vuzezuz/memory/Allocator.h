#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Every record of the animation runtime is created and destroyed through an
// allocator the caller passes in, so that one create routine can build its
// records under any memory label (the Animator's under Animation, a job's
// temporaries under TempAlloc). A record is destroyed with the allocator that made
// it, or one of the same label.
namespace vuzezuz::memory
{
class Allocator
{
public:
    // Never null: running out of memory is the memory manager's report.
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    // Null is ignored.
    virtual void Deallocate(void* pointer) = 0;

protected:
    // Allocators are plain members and locals, never deleted through this base.
    ~Allocator() = default;
};

class VuzezuzAllocator : public Allocator
{
public:
    explicit VuzezuzAllocator(MemoryLabel label) : m_Label(label) {}

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// ---- Records and arrays ----
// A record: value-initialised (zeroed), at least 8-aligned.
template <class T> T* NewRecord(Allocator& allocator)
{
    static_assert(std::is_trivially_destructible_v<T>);
    constexpr uint64_t alignment = alignof(T) > 8 ? alignof(T) : 8;
    void* memory = allocator.Allocate(sizeof(T), alignment);
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// An array of count zeroed elements at the given alignment; null for none.
template <class T> T* NewArray(Allocator& allocator, uint64_t count, uint64_t alignment = alignof(T))
{
    static_assert(std::is_trivially_destructible_v<T>);
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(T) * count, alignment);
    std::memset(memory, 0, sizeof(T) * count);
    T* elements = static_cast<T*>(memory);
    for (uint64_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}
} // namespace vuzezuz::memory
