#pragma once

#include "Runtime/Core/Allocator/Memory.h"

#include <cstddef>

// Standard-container allocator that charges its memory to one memory label, for
// containers whose nodes must be accounted to a named label.
template <typename T> class LabelledStlAllocator
{
public:
    using value_type = T;

    explicit LabelledStlAllocator(MemoryLabel label) noexcept : m_Label(label) {}
    template <typename U>
    LabelledStlAllocator(const LabelledStlAllocator<U>& other) noexcept : m_Label(other.GetLabel())
    {
    }

    T* allocate(size_t count)
    {
        constexpr int alignment = alignof(T) > 16 ? int(alignof(T)) : 16;
        return static_cast<T*>(AllocateWithOptions(uint64_t(count) * sizeof(T), alignment, m_Label, kAllocateOptionNone,
                                                   __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabelNoexcept(pointer, m_Label); }

    MemoryLabel GetLabel() const noexcept { return m_Label; }

    template <typename U> bool operator==(const LabelledStlAllocator<U>& other) const noexcept
    {
        return m_Label == other.GetLabel();
    }

private:
    MemoryLabel m_Label;
};
