/*
 * Hands out pages through a shared table and cuts them into blocks by moving a cursor forward.
 * Each cursor fills its own page without locking and turns to the shared PageAllocator only for
 * another. Blocks are never freed singly, and cursors must not use their old pages after
 * ReleaseAllPages.
 */
#include "Runtime/Core/Allocator/PageAllocator.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"

#include <algorithm>

PageAllocator::PageAllocator(const char* name, MemoryLabel label) : m_Label(label), m_Name(name)
{
}

PageAllocator::~PageAllocator()
{
    ReleaseAllPages();
}

void* PageAllocator::AllocatePage(uint32_t size)
{
    // The atomic increment gives each caller its own table slot. Refused calls raise the count
    // too, so ReleaseAllPages clamps it to kMaxPages.
    int32_t index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages)
    {
        const int64_t maximum = int64_t(kMaxPages) * int64_t(kDefaultPageSize);
        std::string message = Format("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
                                     FormatByteCount(maximum).c_str());
        LogMessage(message, kLogModeFatalError);
        return nullptr;
    }
    void* page = AllocateWithOptions(size, 128, m_Label, 0, "", __LINE__);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::ReleaseAllPages()
{
    int32_t count = std::min(m_PageCount.load(), kMaxPages);
    for (int32_t i = 0; i < count; ++i)
    {
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0);
}

PageAllocatorCursor::PageAllocatorCursor(PageAllocator& owner) : m_Owner(owner)
{
    AcquirePage(PageAllocator::kDefaultPageSize);
}

void PageAllocatorCursor::AcquirePage(uint32_t size)
{
    m_Page = static_cast<char*>(m_Owner.AllocatePage(size));
    // After a failure the null page makes the next Allocate try again.
    m_PageSize = m_Page != nullptr ? size : 0;
    m_Used = 0;
}

void* PageAllocatorCursor::Allocate(uint32_t bytes)
{
    // The old page's tail is abandoned: with 0x7000 of 0x8000 used, a request for 0x2000 starts a
    // new page.
    if (m_Page == nullptr || m_Used + bytes > m_PageSize)
        AcquirePage(std::max(bytes, PageAllocator::kDefaultPageSize));
    if (m_Page == nullptr)
        return nullptr;
    // No padding is added, so a block's alignment depends on the sizes taken before it.
    void* result = m_Page + m_Used;
    m_Used += bytes;
    return result;
}
