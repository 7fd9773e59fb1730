/*
 * Keeps one pointer per string and reads ownership from it: a pointer into the common string table
 * is left alone, and any other non-null pointer has a counted header directly before it.
 * AssignText creates a heap text with a count of one, and AssignShared adds a reference to an
 * existing one. Both give up the old text through Release, which frees the block with the label
 * kept in its header.
 */
#include "Runtime/BaseClasses/RefCountedString.h"

#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <atomic>
#include <cstring>

namespace
{
struct HeapHeader
{
    int32_t referenceCount;
    int32_t label;
};
static_assert(sizeof(HeapHeader) == 8);

HeapHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(text) - sizeof(HeapHeader));
}

bool IsHeapText(const char* text)
{
    return text != nullptr && !IsCommonString(text);
}
} // namespace

RefCountedString::RefCountedString() : m_Text(GetEmptyCommonString()) {}

void RefCountedString::Reset()
{
    Release();
    m_Text = GetEmptyCommonString();
}

void RefCountedString::Release()
{
    if (IsHeapText(m_Text))
    {
        HeapHeader* header = HeaderOf(m_Text);
        // fetch_sub returns the count before the decrement, so 1 means this was the last
        // reference. The acquire-release order makes other threads' earlier use of the block
        // complete before it is freed.
        if (std::atomic_ref<int32_t>(header->referenceCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
            FreeWithLabel(header, MemoryLabel(header->label));
    }
    m_Text = nullptr;
}

void RefCountedString::AssignShared(const RefCountedString& other)
{
    // Also covers self-assignment, where Release could free the very text about to be shared.
    if (other.m_Text == m_Text)
        return;
    Release();
    m_Text = other.m_Text;
    if (IsHeapText(m_Text))
        std::atomic_ref<int32_t>(HeaderOf(m_Text)->referenceCount).fetch_add(1, std::memory_order_relaxed);
}

void RefCountedString::CopyConstruct(const RefCountedString& other)
{
    // AssignShared compares and releases m_Text, so it must not see an uninitialised pointer.
    m_Text = nullptr;
    AssignShared(other);
}

const char* RefCountedString::AssignText(const char* text, MemoryLabel label)
{
    // The new text is made before the old one is released: it may be the old one.
    const char* replacement = CommonStringIndex::Find(text);
    if (replacement == nullptr)
    {
        const size_t length = std::strlen(text);
        // One block holds header, text and terminator: "abc" takes 8 + 3 + 1 = 12 bytes.
        auto* header = static_cast<HeapHeader*>(
            AllocateWithOptions(length + 1 + sizeof(HeapHeader), 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        header->referenceCount = 1;
        header->label = label;
        char* copy = reinterpret_cast<char*>(header + 1);
        std::memcpy(copy, text, length + 1);
        replacement = copy;
    }
    Release();
    m_Text = replacement;
    return m_Text;
}

bool RefCountedString::IsCommonString() const
{
    return ::IsCommonString(m_Text);
}

int32_t RefCountedString::GetRefCount() const
{
    return IsHeapText(m_Text) ? std::atomic_ref<int32_t>(HeaderOf(m_Text)->referenceCount).load() : 0;
}

int32_t RefCountedString::GetHeapLabel() const
{
    return IsHeapText(m_Text) ? HeaderOf(m_Text)->label : -1;
}
