/*
 * Manages the storage behind the engine string: allocating, growing, shrinking, moving and freeing
 * text. Editing calls funnel into a few helpers: insert goes through replace, the fill constructor
 * through append and resize, and an edit that outgrows its buffer through Grow. Each path must
 * leave either inline text or one owned heap block, with a terminator after the last character.
 * Both states share the same bytes, so code that switches between them must first save what it
 * still needs.
 */
#include "Runtime/Utilities/EngineString.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace
{
// A string fails the way the engine's allocation does: the failure is reported,
// then the standard exception is thrown (a length error where std::string throws
// one, std::bad_alloc where new would); built without exceptions, the process
// ends after the report.
template <class Exception> [[noreturn, gnu::cold, gnu::noinline]] void Fail(const char* message)
{
    ErrorString(message);
#if defined(__cpp_exceptions)
    throw Exception(message);
#else
    std::abort();
#endif
}

[[noreturn]] void ThrowLengthError()
{
    Fail<std::length_error>("engine string too long");
}

// The heap block of a string's text. The allocator has reported a failure
// already; the string then fails as new does.
char* AllocateText(size_t bytes, MemoryLabel label)
{
    void* block = AllocateWithOptions(bytes, 16, label, 0, "", __LINE__);
    if (block == nullptr) [[unlikely]]
    {
#if defined(__cpp_exceptions)
        throw std::bad_alloc();
#else
        std::abort();
#endif
    }
    return static_cast<char*>(block);
}

// Rounds up to a multiple of 16 that leaves room for the terminator: 31 characters give 32 bytes,
// 32 give 48.
size_t RoundedAllocationSize(size_t characters)
{
    return (characters + 16) & ~size_t(15);
}
} // namespace

template <MemoryLabel Label>
BasicEngineString<Label>::BasicEngineString(const char* text, size_t length)
{
    if (length > kMaxLength)
        ThrowLengthError();
    if (length <= kInlineCapacity)
    {
        std::memcpy(m_Short.text, text, length);
        SetInlineLength(length);
        return;
    }
    size_t bytes = RoundedAllocationSize(length);
    char* heap = AllocateText(bytes, Label);
    std::memcpy(heap, text, length);
    heap[length] = '\0';
    m_Long = Long{heap, length, bytes | kLongFlag};
}

template <MemoryLabel Label>
BasicEngineString<Label>::BasicEngineString(size_t count, char c)
{
    // append reads the current size, so the length byte has to be valid before the call.
    SetInlineLength(0);
    append(count, c);
}

// No pointer in the object refers to the object itself, so its bytes can be copied as they are.
// Resetting the source leaves the heap block with one owner.
template <MemoryLabel Label>
BasicEngineString<Label>::BasicEngineString(BasicEngineString&& other) noexcept
{
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof *this);
    other.SetInlineLength(0);
}

template <MemoryLabel Label>
BasicEngineString<Label>::~BasicEngineString()
{
    ReleaseHeap();
}

template <MemoryLabel Label>
BasicEngineString<Label>& BasicEngineString<Label>::operator=(BasicEngineString&& other) noexcept
{
    // Without this test a self-move would free the text and leave the string empty.
    if (this != &other)
    {
        ReleaseHeap();
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof *this);
        other.SetInlineLength(0);
    }
    return *this;
}

template <MemoryLabel Label>
void BasicEngineString<Label>::ReleaseHeap()
{
    if (IsLong())
        FreeWithLabel(m_Long.text, Label);
}

template <MemoryLabel Label>
void BasicEngineString<Label>::SetSize(size_t length)
{
    if (IsLong())
    {
        m_Long.size = length;
        m_Long.text[length] = '\0';
    }
    else
    {
        SetInlineLength(length);
    }
}

template <MemoryLabel Label>
size_t BasicEngineString<Label>::GrownAllocationSize(size_t currentCapacity, size_t extra)
{
    // Here extra is how far the new size exceeds the capacity, not the current size.
    if (extra > 0x7FFFFFEE - currentCapacity)
        ThrowLengthError();
    // At least doubling keeps repeated appends cheap. Going from inline 22 to 30 characters, extra
    // is 8, the larger of 30 and 44 is 44, and that rounds to 48 bytes.
    size_t requested = std::max(currentCapacity + extra, 2 * currentCapacity);
    // From about half the limit on, doubling gives way to one fixed largest block.
    if (currentCapacity >= 0x3FFFFFE7)
        return 0x7FFFFFEF;
    if (requested < 23)
        return 23;
    return RoundedAllocationSize(requested);
}

// Moves to a larger heap buffer holding: the first keepPrefix characters, the
// inserted text, then the last keepTail characters of the current text.
template <MemoryLabel Label>
void BasicEngineString<Label>::Grow(size_t newSize, size_t keepPrefix, const char* insert, size_t insertLength,
                                    size_t keepTail)
{
    const size_t current = capacity();
    size_t bytes = GrownAllocationSize(current, newSize - current);
    char* heap = AllocateText(bytes, Label);
    const char* old = data();
    const size_t oldSize = size();
    // The copies come before the old buffer is released and the union rewritten: insert may point
    // into the current text, and inline text shares its bytes with m_Long.
    std::memcpy(heap, old, keepPrefix);
    std::memcpy(heap + keepPrefix, insert, insertLength);
    std::memcpy(heap + keepPrefix + insertLength, old + oldSize - keepTail, keepTail);
    heap[newSize] = '\0';
    ReleaseHeap();
    m_Long = Long{heap, newSize, bytes | kLongFlag};
}

// Reuses the present buffer when the text fits, so a heap string stays on the heap even for short
// text. memmove allows text to be part of this string.
template <MemoryLabel Label>
BasicEngineString<Label>& BasicEngineString<Label>::Assign(const char* text, size_t length)
{
    if (length > kMaxLength)
        ThrowLengthError();
    if (length <= capacity())
    {
        std::memmove(data(), text, length);
        SetSize(length);
    }
    else
    {
        Grow(length, 0, text, length, 0);
    }
    return *this;
}

template <MemoryLabel Label>
BasicEngineString<Label>& BasicEngineString<Label>::Append(const char* text, size_t length)
{
    const size_t oldSize = size();
    // Written as a subtraction so that a huge length cannot wrap the sum.
    if (length > kMaxLength - oldSize)
        ThrowLengthError();
    if (oldSize + length <= capacity())
    {
        std::memmove(data() + oldSize, text, length);
        SetSize(oldSize + length);
    }
    else
    {
        Grow(oldSize + length, oldSize, text, length, 0);
    }
    return *this;
}

template <MemoryLabel Label>
BasicEngineString<Label>& BasicEngineString<Label>::append(size_t count, char c)
{
    const size_t oldSize = size();
    resize(oldSize + count, c);
    return *this;
}

template <MemoryLabel Label>
void BasicEngineString<Label>::insert(size_t position, std::string_view text)
{
    replace(position, 0, text);
}

// Closes the gap in place and never reallocates: erase(1, 2) on "abcdef" moves three characters
// down to give "adef". A position at or past the end does nothing.
template <MemoryLabel Label>
void BasicEngineString<Label>::erase(size_t position, size_t count)
{
    const size_t oldSize = size();
    if (position >= oldSize)
        return;
    // Clamping to the remainder lets npos mean the rest of the string.
    count = std::min(count, oldSize - position);
    char* text = data();
    std::memmove(text + position, text + position + count, oldSize - position - count);
    SetSize(oldSize - count);
}

template <MemoryLabel Label>
void BasicEngineString<Label>::replace(size_t position, size_t count, std::string_view text)
{
    const size_t oldSize = size();
    // A position equal to the size appends; one beyond it is ignored without a report.
    if (position > oldSize)
        return;
    count = std::min(count, oldSize - position);
    const size_t tail = oldSize - position - count;
    const size_t newSize = oldSize - count + text.size();
    if (newSize > kMaxLength)
        ThrowLengthError();
    if (newSize > capacity())
    {
        // The inserted text may live in this string: copy it aside first.
        std::string copy(text);
        Grow(newSize, position, copy.data(), copy.size(), tail);
        return;
    }
    std::string copy(text);
    char* buffer = data();
    // The tail moves before the text is written. For replace(1, 2, "XYZ") on "abcdef", "def" first
    // shifts from index 3 to 4, because the new text covers index 3 and would overwrite the d; the
    // result is "aXYZdef".
    std::memmove(buffer + position + copy.size(), buffer + position + count, tail);
    std::memcpy(buffer + position, copy.data(), copy.size());
    SetSize(newSize);
}

template <MemoryLabel Label>
void BasicEngineString<Label>::resize(size_t length, char fill)
{
    const size_t oldSize = size();
    if (length <= oldSize)
    {
        SetSize(length);
        return;
    }
    // Grow keeps the old characters and puts the terminator at the new length; the gap between
    // them is filled by the memset below.
    if (length > capacity())
        Grow(length, oldSize, "", 0, 0);
    std::memset(data() + oldSize, fill, length - oldSize);
    SetSize(length);
}

template <MemoryLabel Label>
void BasicEngineString<Label>::reserve(size_t requested)
{
    if (requested >= 0x7FFFFFF0)
        ThrowLengthError();
    const size_t target = std::max(requested, size());
    const size_t newCapacity = target < 23 ? kInlineCapacity : RoundedAllocationSize(target) - 1;
    if (newCapacity == capacity())
        return;
    const size_t length = size();
    if (newCapacity == kInlineCapacity)
    {
        // Pointer and length are taken out beforehand, since writing the inline text overwrites
        // the m_Long fields.
        char* heap = m_Long.text;
        std::memcpy(m_Short.text, heap, length);
        SetInlineLength(length);
        FreeWithLabel(heap, Label);
        return;
    }
    char* heap = AllocateText(newCapacity + 1, Label);
    std::memcpy(heap, data(), length + 1);
    ReleaseHeap();
    m_Long = Long{heap, length, (newCapacity + 1) | kLongFlag};
}

template <MemoryLabel Label>
BasicEngineString<Label> BasicEngineString<Label>::substr(size_t position, size_t count) const
{
    std::string_view whole = view();
    // Checked here so that the failure goes through Fail and is logged; a position equal to the
    // size yields an empty string.
    if (position > whole.size())
        Fail<std::out_of_range>("engine string substr");
    std::string_view part = whole.substr(position, count);
    return BasicEngineString(part.data(), part.size());
}

// Exchanges the raw bytes, so heap blocks change owner without allocation, while inline characters
// change address.
template <MemoryLabel Label>
void BasicEngineString<Label>::swap(BasicEngineString& other) noexcept
{
    unsigned char temporary[sizeof *this];
    std::memcpy(temporary, static_cast<void*>(this), sizeof *this);
    std::memcpy(static_cast<void*>(this), static_cast<void*>(&other), sizeof *this);
    std::memcpy(static_cast<void*>(&other), temporary, sizeof *this);
}

template class BasicEngineString<kMemString>;
template class BasicEngineString<kMemTempAlloc>;
