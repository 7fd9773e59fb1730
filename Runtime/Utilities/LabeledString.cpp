/*
 * Holds text in one of three places, told apart by m_Data and m_Storage: inline in the object, in
 * a heap block freed under m_Label, or elsewhere as a view. capacity and inlineText share the same
 * eight bytes, so the order in which they are written matters. replace goes through resize, which
 * calls ChangeStorage when the text must grow or become owned; assign picks its storage itself.
 * Capacities leave out the NUL, so heap blocks are one byte larger.
 */
#include "Runtime/Utilities/LabeledString.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cstring>
#include <string>

LabeledString::LabeledString(LabeledString&& other) noexcept : m_Label(other.m_Label)
{
    // Inline text lives inside the object, so its bytes are copied and m_Data stays on this
    // object's own buffer; heap and view pointers are simply taken over.
    if (other.is_inline())
    {
        std::memcpy(m_Storage.inlineText, other.m_Storage.inlineText, sizeof m_Storage.inlineText);
        m_Size = other.m_Size;
    }
    else
    {
        m_Data = other.m_Data;
        m_Size = other.m_Size;
        m_Storage.capacity = other.m_Storage.capacity;
        other.m_Data = other.m_Storage.inlineText;
        other.m_Storage.capacity = 0;
    }
    other.m_Size = 0;
    other.m_Data[0] = '\0';
}

LabeledString::~LabeledString()
{
    ReleaseHeap();
}

LabeledString& LabeledString::operator=(const LabeledString& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

LabeledString& LabeledString::operator=(LabeledString&& other) noexcept
{
    if (this != &other)
    {
        // Rebuilding through the move constructor also takes over the other string's label, since
        // a heap block must be freed under the label it was made with. Copy assignment keeps this
        // object's label.
        ReleaseHeap();
        new (this) LabeledString(std::move(other));
    }
    return *this;
}

LabeledString LabeledString::View(const char* text, size_t length, MemoryLabel label)
{
    LabeledString view(label);
    view.m_Data = const_cast<char*>(text);
    view.m_Size = length;
    view.m_Storage.capacity = 0;
    return view;
}

void LabeledString::ReleaseHeap()
{
    if (!is_inline() && m_Storage.capacity != 0)
        FreeWithLabel(m_Data, m_Label);
}

size_t LabeledString::capacity() const
{
    if (is_inline())
        return kInlineCapacity;
    return m_Storage.capacity != 0 ? m_Storage.capacity : m_Size;
}

void LabeledString::assign(const char* text, size_t length)
{
    if (text >= m_Data && text < m_Data + m_Size)
    {
        // A piece of our own text: keep it, moved to the front.
        const size_t kept = std::min<size_t>(m_Size, length);
        if (owns_data())
        {
            std::memmove(m_Data, text, kept);
            m_Size = kept;
            m_Data[kept] = '\0';
            return;
        }
        std::string copy(text, kept);
        ReleaseHeap();
        m_Data = m_Storage.inlineText;
        m_Storage.capacity = 0;
        // With size 0 the nested call finds no text of its own and cannot come back to this
        // branch.
        m_Size = 0;
        assign(copy.data(), copy.size());
        return;
    }
    // A heap string keeps its block for shorter text, even for text that would fit inline.
    if (owns_data() && length <= capacity())
    {
        std::memcpy(m_Data, text, length);
        m_Data[length] = '\0';
        m_Size = length;
        return;
    }
    ReleaseHeap();
    if (length <= kInlineCapacity)
    {
        m_Data = m_Storage.inlineText;
        m_Storage.capacity = 0;
    }
    else
    {
        m_Data = static_cast<char*>(AllocateWithOptions(length + 1, 16, m_Label, 0, "", __LINE__));
        m_Storage.capacity = length;
    }
    std::memcpy(m_Data, text, length);
    m_Data[length] = '\0';
    m_Size = length;
}

void LabeledString::ChangeStorage(size_t characters)
{
    if (is_inline())
    {
        if (characters <= kInlineCapacity)
            return;
        char* heap = static_cast<char*>(AllocateWithOptions(characters + 1, 16, m_Label, 0, "", __LINE__));
        // The copy comes before capacity is set, because that write overlays the inline
        // characters; the extra byte is the NUL.
        std::memcpy(heap, m_Storage.inlineText, m_Size + 1);
        m_Data = heap;
        m_Storage.capacity = characters;
        return;
    }
    if (m_Storage.capacity != 0)
    {
        if (characters <= m_Storage.capacity)
            return;
        m_Data = static_cast<char*>(ReallocateWithOptions(m_Data, characters + 1, 16, m_Label, 0, "", __LINE__));
        m_Storage.capacity = characters;
        return;
    }
    // Not owned: take a copy of our own.
    const char* viewed = m_Data;
    if (characters > kInlineCapacity)
    {
        char* heap = static_cast<char*>(AllocateWithOptions(characters + 1, 16, m_Label, 0, "", __LINE__));
        // Viewed text need not end in a NUL, so one is added after the copy.
        std::memcpy(heap, viewed, m_Size);
        heap[m_Size] = '\0';
        m_Data = heap;
        m_Storage.capacity = characters;
    }
    else
    {
        // Cleared first, as a later write would wipe the copied text.
        m_Storage.capacity = 0;
        std::memcpy(m_Storage.inlineText, viewed, m_Size);
        m_Storage.inlineText[m_Size] = '\0';
        m_Data = m_Storage.inlineText;
    }
}

void LabeledString::reserve(size_t characters)
{
    if (characters < capacity())
        return;
    ChangeStorage(characters);
}

void LabeledString::resize(size_t characters, bool geometric)
{
    const size_t current = capacity();
    if (characters > current || !owns_data())
    {
        // With capacity 7, a geometric resize to 10 makes room for 14, while one to 20 makes room
        // for 20.
        size_t target = characters;
        if (geometric && characters < 2 * current)
            target = 2 * current;
        // Never below the current size: a viewed text is copied whole first.
        ChangeStorage(std::max({target, characters, size_t(m_Size)}));
    }
    m_Size = characters;
    m_Data[characters] = '\0';
}

void LabeledString::replace(size_t position, size_t count, const char* text, size_t length)
{
    if (position > m_Size)
        return;
    if (!owns_data())
        ChangeStorage(m_Size);
    count = std::min<size_t>(count, m_Size - position);
    const std::string inserted(text, length); // the text may live in this string
    const size_t tail = m_Size - position - count;
    const size_t newSize = m_Size - count + length;
    if (length < count)
    {
        // Replacing 3 characters of "abcdef" from position 1 with "X" gives size 4. The tail "ef"
        // must move first, because resize writes its NUL at index 4, on top of the "e".
        std::memmove(m_Data + position + length, m_Data + position + count, tail);
        resize(newSize, true);
    }
    else
    {
        resize(newSize, true);
        // resize may have moved the block, so both addresses are computed from m_Data after it.
        std::memmove(m_Data + position + length, m_Data + position + count, tail);
    }
    std::memcpy(m_Data + position, inserted.data(), length);
}
