/*
 * Elements sit contiguously in one buffer. Operations that add elements check capacity() and call
 * Reallocate when room is short, which is also where a viewed buffer turns into an owned one;
 * ReleaseBuffer gives a buffer up. Ownership is kept in the top bit of m_Capacity, so code should
 * ask capacity() and owns_data() instead of reading the field. Any reallocation leaves earlier
 * pointers, references and iterators into the array stale.
 */
#pragma once

#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// The engine's growable array: its buffer is charged to a memory label
// ("DynamicArray" unless given), growth doubles, and it can view memory it does
// not own (capacity bit 63 set): such a buffer is never freed or reallocated, and
// the first growth copies the elements into an owned buffer.
template <typename T>
class dynamic_array
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}
    explicit dynamic_array(size_t count, MemoryLabel label = kMemDynamicArray) : m_Label(label) { resize(count); }
    dynamic_array(size_t count, const T& value, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        resize(count, value);
    }
    // The label has no default here: with one, `dynamic_array<int> a{kMemFile}` would
    // make a one-element array holding the label's number instead of an empty array.
    dynamic_array(std::initializer_list<T> values, MemoryLabel label) : m_Label(label)
    {
        assign(values.begin(), values.end());
    }
    // The copy takes the other array's label and owns its elements even when the other array only
    // views them.
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        // The source is left without a buffer, so its destructor frees nothing. A view moves as a
        // view, because the ownership bit travels inside m_Capacity.
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { ReleaseBuffer(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        // assign clears this array before it reads the source, so self-assignment would lose the
        // elements. The array keeps its own label.
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    // Keeps the array's own label.
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            // Rebuilding in place also takes over the other array's label, unlike copy assignment:
            // the buffer that comes across must be freed under the label it was allocated with.
            this->~dynamic_array();
            new (this) dynamic_array(std::move(other));
        }
        return *this;
    }

    // View memory this array does not own; it is never freed or written past.
    void assign_external(T* begin, T* end)
    {
        ReleaseBuffer();
        m_Data = begin;
        m_Size = size_t(end - begin);
        // The capacity equals the size, so the next push_back finds no room and copies the
        // elements into an owned buffer.
        m_Capacity = m_Size | kNotOwnedBit;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel get_label() const { return m_Label; }
    void set_label(MemoryLabel label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    void reserve(size_t count)
    {
        // The capacity of a view counts too, so a request that fits leaves the view in place.
        if (capacity() >= count)
            return;
        Reallocate(count);
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size + 1 > capacity())
        {
            // Build the element first: the arguments may refer into this array.
            T element(std::forward<Args>(args)...);
            Reallocate(GrowthCapacity());
            new (m_Data + m_Size) T(std::move(element));
        }
        else
        {
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        }
        // The size goes up only after the element has been constructed.
        return m_Data[m_Size++];
    }

    void pop_back()
    {
        // The array must not be empty, because the unsigned size would wrap around.
        --m_Size;
        m_Data[m_Size].~T();
    }

    template <typename Iterator>
    T* insert(T* position, Iterator first, Iterator last)
    {
        // Kept as an index because Reallocate may move the buffer and leave position stale.
        const size_t index = size_t(position - m_Data);
        const size_t count = size_t(std::distance(first, last));
        if (count == 0)
            return m_Data + index;
        // Doubling keeps repeated inserts cheap, and the maximum covers long ranges: adding 10
        // elements to a full array of 4 asks for 14, not 8.
        if (m_Size + count > capacity())
            Reallocate(std::max(m_Size + count, 2 * capacity()));
        // The slots of the gap hold no live elements, so the loop below constructs them instead of
        // assigning.
        OpenGap(index, count);
        T* target = m_Data + index;
        for (; first != last; ++first, ++target)
            new (target) T(*first);
        m_Size += count;
        return m_Data + index;
    }

    T* insert(T* position, const T& value) { return insert(position, &value, &value + 1); }

    T* erase(T* first, T* last)
    {
        const size_t count = size_t(last - first);
        T* end = m_Data + m_Size;
        // The tail moves down over the erased range, and the slots left over at the end are
        // destroyed. Erasing indices 1 and 2 of 6 elements moves 3, 4 and 5 to 1, 2 and 3, then
        // destroys slots 4 and 5.
        std::move(last, end, first);
        DestroyRange(end - count, end);
        m_Size -= count;
        return first;
    }
    T* erase(T* position) { return erase(position, position + 1); }

    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        const size_t count = size_t(std::distance(first, last));
        // With the size at 0, a Reallocate below has no old elements to carry over.
        clear();
        // A view is replaced even when it has room, so the new elements are not written into
        // memory the array does not own.
        if (count > capacity() || !owns_data())
            Reallocate(count);
        T* target = m_Data;
        for (; first != last; ++first, ++target)
            new (target) T(*first);
        m_Size = count;
    }

    void clear()
    {
        // The elements of a view belong to its owner and are not destroyed. In both cases the
        // buffer and its capacity stay for reuse.
        if (owns_data())
            DestroyRange(m_Data, m_Data + m_Size);
        m_Size = 0;
    }

    void resize(size_t count)
    {
        // The empty parentheses value-initialize, so new elements of a plain number type are zero.
        Resize(count, [](T* slot) { new (slot) T(); });
    }
    void resize(size_t count, const T& value)
    {
        Resize(count, [&value](T* slot) { new (slot) T(value); });
    }
    // Grows without constructing the new elements (plain data only).
    void resize_uninitialized(size_t count)
    {
        static_assert(std::is_trivially_copyable_v<T>, "resize_uninitialized needs plain data");
        if (count > capacity())
            Reallocate(count);
        m_Size = count;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        // The labels go along with the buffers, so each buffer is still freed under the label it
        // was allocated with.
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;
    static constexpr int kAlignment = alignof(T) > 16 ? int(alignof(T)) : 16;

    // Doubling drops the not-owned bit, so a viewed buffer of c grows to 2c.
    size_t GrowthCapacity() const
    {
        uint64_t doubled = m_Capacity << 1;
        // Doubling zero would never grow, so an empty array starts at 1 and goes on to 2, 4 and 8.
        return doubled == 0 ? 1 : size_t(doubled);
    }

    template <typename Construct>
    void Resize(size_t count, Construct construct)
    {
        // Shrinking destroys the surplus elements but keeps the capacity.
        if (count < m_Size)
        {
            DestroyRange(m_Data + count, m_Data + m_Size);
        }
        else
        {
            if (count > capacity())
                Reallocate(count);
            for (size_t i = m_Size; i < count; ++i)
                construct(m_Data + i);
        }
        m_Size = count;
    }

    // Changes the capacity to count, which must not be below m_Size, and keeps the elements. The
    // array owns its buffer afterwards.
    void Reallocate(size_t count)
    {
        // Only an owned buffer of plain data can be handed to the allocator to be resized as raw
        // bytes. A view, a first allocation or a type with its own move constructor needs a new
        // block and a move element by element.
        if (owns_data() && std::is_trivially_copyable_v<T> && m_Data != nullptr)
        {
            m_Data = static_cast<T*>(
                ReallocateWithOptions(m_Data, count * sizeof(T), kAlignment, m_Label, 0, "", __LINE__));
        }
        else
        {
            T* fresh = static_cast<T*>(AllocateWithOptions(count * sizeof(T), kAlignment, m_Label, 0, "", __LINE__));
            for (size_t i = 0; i < m_Size; ++i)
                new (fresh + i) T(std::move(m_Data[i]));
            // Must follow the loop, since it destroys the moved-from originals and frees an owned
            // block.
            ReleaseBuffer();
            m_Data = fresh;
        }
        // Set last because ReleaseBuffer zeroes the capacity. A plain count also has the not-owned
        // bit clear.
        m_Capacity = count;
    }

    // Moves the elements from index on up by count slots. The caller must already have made room
    // and updates m_Size itself.
    void OpenGap(size_t index, size_t count)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            // The old and new ranges overlap when the tail is longer than the gap, which memcpy
            // does not allow.
            std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
        }
        else
        {
            // Runs from the back so that no element is overwritten before it has moved: with 3
            // elements, index 1 and count 1, element 2 goes to slot 3 first, then element 1 to
            // slot 2.
            for (size_t i = m_Size; i > index; --i)
            {
                new (m_Data + i - 1 + count) T(std::move(m_Data[i - 1]));
                m_Data[i - 1].~T();
            }
        }
    }

    static void DestroyRange(T* first, T* last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (; first != last; ++first)
                first->~T();
        }
    }

    // Destroys and frees an owned buffer; a viewed one is left alone.
    void ReleaseBuffer()
    {
        if (owns_data() && m_Data != nullptr)
        {
            DestroyRange(m_Data, m_Data + m_Size);
            FreeWithLabel(m_Data, m_Label);
        }
        // m_Size is left alone: Reallocate still needs it after this call, and assign_external
        // sets its own.
        m_Data = nullptr;
        m_Capacity = 0;
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
