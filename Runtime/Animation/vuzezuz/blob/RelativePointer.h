#pragma once

#include <cstddef>
#include <cstdint>

// The animation runtime's records link to each other through self-relative
// offsets: a field stores the distance from its own address to its target, so a
// record copied byte for byte together with everything it reaches (one block)
// still resolves every link, and a constant can be loaded, shared and
// snapshotted without fix-ups. Assigning one field from another re-targets it
// (the stored offsets then differ), it never copies the offset.
namespace vuzezuz
{
template <class T> class RelativePointer
{
public:
    RelativePointer() = default;
    RelativePointer(const RelativePointer&) = delete;
    RelativePointer& operator=(const RelativePointer& other)
    {
        Set(other.Get());
        return *this;
    }
    RelativePointer& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        // Unsigned arithmetic: an offset read from a damaged file wraps instead of
        // overflowing (such a pointer is rejected by the reader's checks before use).
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + uint64_t(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : int64_t(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};

// A count and a relative pointer to that many contiguous elements; an empty
// array has count 0 and a null pointer.
template <class T> struct BlobArray
{
    uint32_t count = 0;
    RelativePointer<T> data;

    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
    T& operator[](size_t index) const { return data.Get()[index]; }
    bool empty() const { return count == 0; }
    uint32_t size() const { return count; }
};

// An array of relative pointer slots, each relative to its own slot: for
// elements that are records of varying size.
template <class T> using RelativePointerArray = BlobArray<RelativePointer<T>>;
} // namespace vuzezuz
