#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>

// One allocation holding a record and the arrays it points to. Each entry names
// where its array's address goes: an absolute address (parent -1) or an offset
// inside its parent entry's memory.
struct MultiArrayLayout
{
    struct Entry
    {
        int32_t parent;
        uint64_t offset;
        uint64_t byteSize;
        uint64_t pointerField;
    };

    // The caller provides room for its entries.
    MultiArrayLayout(Entry* entries, uint64_t capacity) : m_Entries(entries), m_Capacity(capacity) {}

    void Init();
    // Returns the entry's index.
    int32_t AddArray(uint64_t pointerField, int32_t parent, uint64_t elementSize, uint64_t count, uint64_t alignment);
    // One block; writes each array's address into its pointer field. Null on failure.
    void* Allocate(MemoryLabel label);

    uint64_t GetTotalSize() const { return m_TotalSize; }
    uint64_t GetAlignment() const { return m_LargestAlignment; }
    const Entry& GetEntry(int32_t index) const { return m_Entries[index]; }

private:
    Entry* m_Entries;
    uint64_t m_Capacity;
    uint64_t m_TotalSize = 0;
    uint64_t m_Count = 0;
    uint64_t m_LargestAlignment = 4;
};
