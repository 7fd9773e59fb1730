/*
 * Defines a text type whose allocation label is a template argument, along with its comparison,
 * concatenation and hashing. Accessors test the storage mode on each call and then read the
 * matching half of a union, while searches and comparisons work on a string_view of the text.
 * Growing, reserving, moving, swapping or destroying a string can invalidate pointers and views
 * taken from it.
 */
#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The engine's string: up to 22 characters inline, longer text on the heap under
// the type's memory label. Three machine words; the top bit of the last byte tells
// the modes apart (set: heap text, whose allocation size is in the capacity word).
// Growth is geometric; construction and reserve fit exactly.
template <MemoryLabel Label>
class BasicEngineString
{
public:
    static constexpr size_t npos = size_t(-1);
    static constexpr size_t kInlineCapacity = 22;
    // Rounded up with its terminator this makes 0x7FFFFFF0 bytes, still below 2^31.
    static constexpr size_t kMaxLength = 0x7FFFFFEF;
    static constexpr MemoryLabel kLabel = Label;

    BasicEngineString() noexcept { SetInlineLength(0); }
    // text must be a terminated string, not null, because its length is counted.
    BasicEngineString(const char* text) : BasicEngineString(text, std::char_traits<char>::length(text)) {}
    BasicEngineString(const char* text, size_t length);
    BasicEngineString(std::string_view text) : BasicEngineString(text.data(), text.size()) {}
    explicit BasicEngineString(const std::string& text) : BasicEngineString(text.data(), text.size()) {}
    BasicEngineString(size_t count, char c);
    // Sized by the source's length, not its capacity, so a short text held on the heap is copied
    // inline.
    BasicEngineString(const BasicEngineString& other) : BasicEngineString(other.data(), other.size()) {}
    BasicEngineString(BasicEngineString&& other) noexcept;
    ~BasicEngineString();

    BasicEngineString& operator=(const BasicEngineString& other) { return Assign(other.data(), other.size()); }
    BasicEngineString& operator=(BasicEngineString&& other) noexcept;
    BasicEngineString& operator=(std::string_view text) { return Assign(text.data(), text.size()); }
    BasicEngineString& operator=(const char* text) { return Assign(text, std::char_traits<char>::length(text)); }

    BasicEngineString& Assign(const char* text, size_t length);
    BasicEngineString& Append(const char* text, size_t length);
    BasicEngineString& assign(std::string_view text) { return Assign(text.data(), text.size()); }
    BasicEngineString& append(std::string_view text) { return Append(text.data(), text.size()); }
    BasicEngineString& append(size_t count, char c);
    BasicEngineString& operator+=(std::string_view text) { return Append(text.data(), text.size()); }
    // c is a copy, so appending one of the string's own characters works even when the buffer
    // moves.
    BasicEngineString& operator+=(char c) { return Append(&c, 1); }
    void push_back(char c) { Append(&c, 1); }
    // Needs a non-empty string, since size() - 1 wraps at zero.
    void pop_back() { SetSize(size() - 1); }
    void insert(size_t position, std::string_view text);
    void erase(size_t position, size_t count = npos);
    void replace(size_t position, size_t count, std::string_view text);
    void resize(size_t length, char fill = '\0');
    // Keeps a heap block for reuse; reserve(0) afterwards frees it and returns to inline storage.
    void clear() { SetSize(0); }
    // Can shrink: a target that fits inline moves the text back inline.
    void reserve(size_t capacity);

    const char* c_str() const { return data(); }
    const char* data() const { return IsLong() ? m_Long.text : m_Short.text; }
    char* data() { return IsLong() ? m_Long.text : m_Short.text; }
    size_t size() const { return IsLong() ? m_Long.size : size_t(ShortLengthByte()); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    // One byte of the block belongs to the terminator: 48 bytes hold 47 characters.
    size_t capacity() const { return IsLong() ? (m_Long.capacityWord & ~kLongFlag) - 1 : kInlineCapacity; }
    // Bytes of the heap allocation, 0 when inline.
    size_t allocated_bytes() const { return IsLong() ? (m_Long.capacityWord & ~kLongFlag) : 0; }
    bool is_inline() const { return !IsLong(); }

    // No bounds check. Index size() is the terminator and must stay zero for c_str().
    char& operator[](size_t index) { return data()[index]; }
    char operator[](size_t index) const { return data()[index]; }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }
    char* begin() { return data(); }
    char* end() { return data() + size(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }

    operator std::string_view() const { return std::string_view(data(), size()); }
    std::string_view view() const { return std::string_view(data(), size()); }
    std::string str() const { return std::string(data(), size()); }

    size_t find(std::string_view text, size_t position = 0) const { return view().find(text, position); }
    size_t find(char c, size_t position = 0) const { return view().find(c, position); }
    size_t rfind(std::string_view text, size_t position = npos) const { return view().rfind(text, position); }
    size_t rfind(char c, size_t position = npos) const { return view().rfind(c, position); }
    size_t find_first_of(std::string_view set, size_t position = 0) const { return view().find_first_of(set, position); }
    size_t find_last_of(std::string_view set, size_t position = npos) const { return view().find_last_of(set, position); }
    BasicEngineString substr(size_t position, size_t count = npos) const;
    int compare(std::string_view other) const { return view().compare(other); }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }

    void swap(BasicEngineString& other) noexcept;

private:
    // Block sizes stay far below bit 63, so the flag and the size can share one word.
    static constexpr size_t kLongFlag = size_t(1) << 63;

    struct Long
    {
        char* text;
        size_t size;
        size_t capacityWord; // allocation size | kLongFlag
    };
    struct Short
    {
        char text[kInlineCapacity + 1];
        unsigned char length; // top bit clear
    };
    // Both views take 24 bytes with 64-bit words. In little-endian order the top byte of
    // capacityWord lies on Short::length: a 48-byte block stores 0x80 there, whereas inline
    // lengths reach only 22, or 0x16. Changing the order or size of the fields breaks this test of
    // the mode.
    union
    {
        Long m_Long;
        Short m_Short;
    };

    bool IsLong() const { return (m_Short.length & 0x80) != 0; }
    unsigned char ShortLengthByte() const { return m_Short.length; }
    // Also clears the long flag without freeing anything, so a heap pointer must be saved or
    // handed over first. Length 22 puts the terminator in the last slot of text.
    void SetInlineLength(size_t length)
    {
        m_Short.length = static_cast<unsigned char>(length);
        m_Short.text[length] = '\0';
    }
    // Sets size and terminator without allocating, so length must already fit in capacity().
    void SetSize(size_t length);
    void Grow(size_t newSize, size_t keepPrefix, const char* insert, size_t insertLength, size_t keepTail);
    // Frees the block but leaves the fields stale; unless the object is ending, the caller must
    // overwrite them straight away.
    void ReleaseHeap();
    static size_t GrownAllocationSize(size_t currentCapacity, size_t extra);
};

using EngineString = BasicEngineString<kMemString>;
using TempEngineString = BasicEngineString<kMemTempAlloc>;

// Stops other sources from instantiating the members again. A further label needs a line here and
// one beside the definitions, or its out-of-line members fail to link.
extern template class BasicEngineString<kMemString>;
extern template class BasicEngineString<kMemTempAlloc>;

template <MemoryLabel L>
bool operator==(const BasicEngineString<L>& a, std::string_view b)
{
    return a.view() == b;
}
template <MemoryLabel L>
bool operator==(const BasicEngineString<L>& a, const char* b)
{
    return a.view() == std::string_view(b);
}
template <MemoryLabel L, MemoryLabel M>
bool operator==(const BasicEngineString<L>& a, const BasicEngineString<M>& b)
{
    return a.view() == b.view();
}
// Orders by unsigned byte values, so a prefix comes before longer text and non-ASCII bytes after
// ASCII.
template <MemoryLabel L, MemoryLabel M>
bool operator<(const BasicEngineString<L>& a, const BasicEngineString<M>& b)
{
    return a.view() < b.view();
}
template <MemoryLabel L>
BasicEngineString<L> operator+(const BasicEngineString<L>& a, std::string_view b)
{
    BasicEngineString<L> result;
    // One reservation covers both appends: 20 plus 10 characters take a single 32-byte block.
    result.reserve(a.size() + b.size());
    result.Append(a.data(), a.size());
    result.Append(b.data(), b.size());
    return result;
}

// Hashing for unordered containers keyed by engine strings.
template <MemoryLabel L>
struct std::hash<BasicEngineString<L>>
{
    // Hashes the characters alone, so equal texts agree whatever their label or storage mode.
    size_t operator()(const BasicEngineString<L>& text) const noexcept
    {
        return std::hash<std::string_view>()(text.view());
    }
};
