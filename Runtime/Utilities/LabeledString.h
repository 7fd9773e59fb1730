#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A string whose heap memory label is chosen per object: up to 7 characters
// inline, longer text on the heap, or a view of text it does not own (capacity 0
// with data elsewhere: never written in place, never freed). Returned by the
// formatting routines.
class LabeledString
{
public:
    explicit LabeledString(MemoryLabel label = kMemString) : m_Label(label) {}
    LabeledString(std::string_view text, MemoryLabel label) : m_Label(label) { assign(text.data(), text.size()); }
    LabeledString(const LabeledString& other) : m_Label(other.m_Label) { assign(other.data(), other.size()); }
    LabeledString(LabeledString&& other) noexcept;
    ~LabeledString();
    LabeledString& operator=(const LabeledString& other);
    LabeledString& operator=(LabeledString&& other) noexcept;

    // A string viewing text it does not own.
    static LabeledString View(const char* text, size_t length, MemoryLabel label);

    void assign(const char* text, size_t length);
    void reserve(size_t characters);
    void resize(size_t characters, bool geometric = false);
    void replace(size_t position, size_t count, const char* text, size_t length);
    void append(std::string_view text) { replace(m_Size, 0, text.data(), text.size()); }

    const char* c_str() const { return m_Data; }
    const char* data() const { return m_Data; }
    char* data() { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    MemoryLabel label() const { return m_Label; }
    bool is_inline() const { return m_Data == m_Storage.inlineText; }
    bool owns_data() const { return is_inline() || m_Storage.capacity != 0; }
    // Characters the storage holds without the NUL.
    size_t capacity() const;
    std::string_view view() const { return std::string_view(m_Data, m_Size); }
    operator std::string_view() const { return view(); }
    bool operator==(std::string_view other) const { return view() == other; }

    static constexpr size_t kInlineCapacity = 7;

private:
    void ChangeStorage(size_t characters);
    void ReleaseHeap();

    char* m_Data = m_Storage.inlineText;
    uint64_t m_Size = 0;
    union Storage
    {
        uint64_t capacity;
        char inlineText[8];
    } m_Storage{0};
    MemoryLabel m_Label;
};
