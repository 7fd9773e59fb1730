#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>

// An immutable name shared by pointer. The text either is an entry of the common
// string table (never counted, never freed) or lives on the heap right after an
// 8-byte header {int32 reference count, int32 memory label}; heap texts are
// counted with atomic operations, so strings on different threads may share one.
// A single RefCountedString is not meant to be assigned from two threads at once.
class RefCountedString
{
public:
    // Points at the table's empty string.
    RefCountedString();
    RefCountedString(const RefCountedString& other) { CopyConstruct(other); }
    RefCountedString& operator=(const RefCountedString& other)
    {
        AssignShared(other);
        return *this;
    }
    ~RefCountedString() { Release(); }

    // Releases the current text and points at the empty common string.
    void Reset();
    // Drops this string's reference and leaves it without text (null).
    void Release();
    // Shares other's text.
    void AssignShared(const RefCountedString& other);
    void CopyConstruct(const RefCountedString& other);
    // Sets the text from a C string (never null): a common name points into the
    // table, any other text is copied into a heap block with the given label.
    const char* AssignText(const char* text, MemoryLabel label);

    const char* c_str() const { return m_Text; }
    bool IsCommonString() const;
    // Reference count of a heap text; 0 for a common string or no text.
    int32_t GetRefCount() const;
    // Label of a heap text's block; -1 for a common string or no text.
    int32_t GetHeapLabel() const;

private:
    const char* m_Text;
};
