#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Bump allocation over 128-byte-aligned pages that are released all at once.
class PageAllocator
{
public:
    PageAllocator(const char* name, MemoryLabel label);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // Thread-safe. Null (with a message) once the page table is full.
    void* AllocatePage(uint32_t size);
    void ReleaseAllPages();
    int32_t GetPageCount() const { return m_PageCount.load(); }

    static constexpr int32_t kMaxPages = 8192;
    static constexpr uint32_t kDefaultPageSize = 0x8000;

private:
    MemoryLabel m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages] = {};
    std::atomic<int32_t> m_PageCount{0};
};

// One thread's cursor into a PageAllocator.
class PageAllocatorCursor
{
public:
    explicit PageAllocatorCursor(PageAllocator& owner);

    // Takes n bytes, acquiring a new page (at least the default size) when the
    // current one is full; null when no page can be had.
    void* Allocate(uint32_t bytes);
    void AcquirePage(uint32_t size);

private:
    uint32_t m_Used = 0;
    char* m_Page = nullptr;
    uint32_t m_PageSize = 0;
    PageAllocator& m_Owner;
};
