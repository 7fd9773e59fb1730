#include "Runtime/BaseClasses/InstanceIDMap.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <bit>
#include <new>

namespace
{
// A directory's first growth covers this many pages (2 MB of IDs per sign).
constexpr uint32_t kMinDirectoryPageCount = 8;
} // namespace

InstanceIDMap::Directory InstanceIDMap::sNoPages{0};

InstanceIDMap::InstanceIDMap() : m_Directories{&sNoPages, &sNoPages}, m_Retired(kMemSTL) {}

InstanceIDMap::~InstanceIDMap()
{
    for (std::atomic<Directory*>& slot : m_Directories)
    {
        Directory* directory = slot.load(std::memory_order_relaxed);
        if (directory == &sNoPages)
            continue;
        for (uint32_t i = 0; i < directory->pageCount; ++i)
        {
            if (Page* page = directory->Entries()[i].page.load(std::memory_order_relaxed))
                FreeWithLabel(page, kMemSTL);
        }
        FreeWithLabel(directory, kMemSTL);
    }
}

// ---- Changes ----

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    ROVED_ASSERT(object != nullptr);
    m_Retired.ReleaseOnMainThread();
    const DirectPosition position = PositionOf(instanceID);
    if (!position.direct)
        return m_Fallback.Insert(instanceID, object);

    PageEntry& entry = EntryForInsert(position.sign, position.slot >> kPageSlotShift);
    std::atomic<Object*>& slot =
        entry.page.load(std::memory_order_relaxed)->slots[position.slot & (kPageSlotCount - 1)];
    if (slot.load(std::memory_order_relaxed) != nullptr)
        return false;
    // Released: a reader that sees the pointer sees the object it was given.
    slot.store(object, std::memory_order_release);
    ++entry.liveCount;
    m_DirectLiveCount.store(m_DirectLiveCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}

bool InstanceIDMap::Erase(int32_t instanceID)
{
    m_Retired.ReleaseOnMainThread();
    const bool erased = EraseFromSlotOrFallback(instanceID);
    if (erased)
        m_EraseCount.store(m_EraseCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return erased;
}

bool InstanceIDMap::EraseFromSlotOrFallback(int32_t instanceID)
{
    const DirectPosition position = PositionOf(instanceID);
    if (!position.direct)
        return m_Fallback.Erase(instanceID);

    Directory& directory = *m_Directories[position.sign].load(std::memory_order_relaxed);
    const uint32_t pageIndex = position.slot >> kPageSlotShift;
    if (pageIndex >= directory.pageCount)
        return false;
    PageEntry& entry = directory.Entries()[pageIndex];
    Page* page = entry.page.load(std::memory_order_relaxed);
    if (page == nullptr)
        return false;
    std::atomic<Object*>& slot = page->slots[position.slot & (kPageSlotCount - 1)];
    if (slot.load(std::memory_order_relaxed) == nullptr)
        return false;

    slot.store(nullptr, std::memory_order_release);
    m_DirectLiveCount.store(m_DirectLiveCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (--entry.liveCount == 0)
    {
        // Runtime IDs are never handed out again, so an emptied page behind them
        // would stay empty: it goes at once.
        entry.page.store(nullptr, std::memory_order_release);
        m_Retired.Retire(page);
        --m_PageCount;
    }
    return true;
}

// ---- Pages and directories ----

InstanceIDMap::PageEntry& InstanceIDMap::EntryForInsert(uint32_t sign, uint32_t pageIndex)
{
    if (pageIndex >= m_Directories[sign].load(std::memory_order_relaxed)->pageCount)
        GrowDirectory(sign, pageIndex + 1);
    PageEntry& entry = m_Directories[sign].load(std::memory_order_relaxed)->Entries()[pageIndex];
    if (entry.page.load(std::memory_order_relaxed) == nullptr)
    {
        void* block = AllocateWithOptions(sizeof(Page), 64, kMemSTL, kAllocateOptionNone, __FILE__, __LINE__);
        // Value-initialised slots are null: empty. Published with release after.
        entry.page.store(new (block) Page(), std::memory_order_release);
        ++m_PageCount;
    }
    return entry;
}

void InstanceIDMap::GrowDirectory(uint32_t sign, uint32_t pageCount)
{
    Directory* old = m_Directories[sign].load(std::memory_order_relaxed);
    const uint32_t newCount = std::max({std::bit_ceil(pageCount), 2 * old->pageCount, kMinDirectoryPageCount});
    void* block = AllocateWithOptions(sizeof(Directory) + uint64_t(newCount) * sizeof(PageEntry), alignof(Directory),
                                      kMemSTL, kAllocateOptionNone, __FILE__, __LINE__);
    Directory* fresh = new (block) Directory{newCount};
    PageEntry* entries = fresh->Entries();
    for (uint32_t i = 0; i < newCount; ++i)
    {
        const bool copied = i < old->pageCount;
        new (&entries[i]) PageEntry{{copied ? old->Entries()[i].page.load(std::memory_order_relaxed) : nullptr},
                                    copied ? old->Entries()[i].liveCount : 0};
    }
    // Publishing with release makes the filled directory visible to lock-free readers.
    m_Directories[sign].store(fresh, std::memory_order_release);
    if (old != &sNoPages)
        m_Retired.Retire(old);
}
