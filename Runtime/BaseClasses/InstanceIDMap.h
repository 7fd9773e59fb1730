#pragma once

#include "Runtime/BaseClasses/InstanceIDHashTable.h"
#include "Runtime/BaseClasses/MainThreadRetiredBlocks.h"

#include <atomic>
#include <cstdint>

class Object;

// The registry's map from instance ID to live object. IDs are handed out in order
// (runtime objects: -12, -14, ... ; objects of serialized files: 2, 4, ..., whole
// blocks for a scene file), so the live IDs crowd two dense ranges around zero.
// An even ID of those ranges has a slot of its own: the slots of 512 neighbouring
// IDs form a page, one directory of pages per sign. A slot holds the object
// pointer alone, null when empty, so fresh zeroed memory is an empty page, a lookup
// goes straight from the directory to the page to the slot, and neighbours share
// cache lines. Pages are allocated when an ID of theirs arrives and freed when
// their last ID leaves; the empty map owns no page. Every other ID (odd, or beyond
// the ranges, as damaged files can name) goes to the fallback hash table.
//
// Writers (Insert, Erase) hold the registry lock. Find takes no lock: the main
// thread looks objects up while the loading thread may insert. A reader reaches a
// slot through the directory pointer and the page pointer, each published with
// release after its block is filled. A replaced directory and a freed page are
// retired (MainThreadRetiredBlocks), so a block the reader still holds stays
// readable. A slot belongs to one ID only, so a lookup racing with an erasure and
// a reuse answers that ID's object or null, never another ID's object.
class InstanceIDMap
{
public:
    static constexpr uint32_t kPageSlotShift = 9;
    static constexpr uint32_t kPageSlotCount = 1u << kPageSlotShift;
    // Slots per sign: even IDs in [-2 * kDirectSlotCount, 2 * kDirectSlotCount) are
    // direct. The bound caps a directory at 32,768 pages (512 KB).
    static constexpr uint32_t kDirectSlotCount = 1u << 24;

    InstanceIDMap();
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // The object stored under the ID, or null.
    Object* Find(int32_t instanceID) const
    {
        const DirectPosition position = PositionOf(instanceID);
        if (!position.direct)
            return m_Fallback.Find(instanceID);
        const Directory* directory = m_Directories[position.sign].load(std::memory_order_acquire);
        const uint32_t pageIndex = position.slot >> kPageSlotShift;
        if (pageIndex >= directory->pageCount)
            return nullptr;
        const Page* page = directory->Entries()[pageIndex].page.load(std::memory_order_acquire);
        if (page == nullptr)
            return nullptr;
        return page->slots[position.slot & (kPageSlotCount - 1)].load(std::memory_order_acquire);
    }

    // Inserts the pair unless the ID is present (then nothing changes and false is
    // returned). The object is not null.
    bool Insert(int32_t instanceID, Object* object);
    // Removes the ID; false when it was absent.
    bool Erase(int32_t instanceID);

    uint32_t GetLiveCount() const
    {
        return m_DirectLiveCount.load(std::memory_order_relaxed) + m_Fallback.GetLiveCount();
    }
    // Counts the erasures so far. A reader that saw an ID's object in the map, and
    // later reads the same count, knows that object is still the ID's and alive.
    uint64_t GetEraseCount() const { return m_EraseCount.load(std::memory_order_acquire); }
    // Pages allocated now (for writers and tests).
    uint32_t GetPageCount() const { return m_PageCount; }

    // Visits every live (ID, object) pair: the allocated pages' filled slots, then
    // the fallback's entries. Readers that are not the main thread hold the
    // registry lock.
    template <typename Visitor> void ForEach(Visitor&& visit) const
    {
        for (uint32_t sign = 0; sign < 2; ++sign)
        {
            const Directory* directory = m_Directories[sign].load(std::memory_order_acquire);
            for (uint32_t pageIndex = 0; pageIndex < directory->pageCount; ++pageIndex)
            {
                const Page* page = directory->Entries()[pageIndex].page.load(std::memory_order_acquire);
                if (page == nullptr)
                    continue;
                for (uint32_t i = 0; i < kPageSlotCount; ++i)
                {
                    if (Object* object = page->slots[i].load(std::memory_order_acquire))
                        visit(IDOf(sign, (pageIndex << kPageSlotShift) + i), object);
                }
            }
        }
        m_Fallback.ForEach(visit);
    }

private:
    struct Page
    {
        std::atomic<Object*> slots[kPageSlotCount];
    };
    struct PageEntry
    {
        std::atomic<Page*> page;
        uint32_t liveCount; // writers only
    };
    // A header followed, in the same block, by pageCount entries.
    struct alignas(16) Directory
    {
        uint32_t pageCount;

        PageEntry* Entries() { return reinterpret_cast<PageEntry*>(this + 1); }
        const PageEntry* Entries() const { return reinterpret_cast<const PageEntry*>(this + 1); }
    };
    struct DirectPosition
    {
        bool direct;
        uint32_t sign; // 1 for negative IDs
        uint32_t slot; // |ID| / 2 - 1 for negative IDs, ID / 2 for the others
    };

    static DirectPosition PositionOf(int32_t instanceID)
    {
        const uint32_t bits = uint32_t(instanceID);
        // Flipping the bits of a negative even ID gives 2 * slot + 1: -2 -> slot 0.
        const uint32_t slot = (bits ^ uint32_t(instanceID >> 31)) >> 1;
        return DirectPosition{(bits & 1) == 0 && slot < kDirectSlotCount, bits >> 31, slot};
    }
    static int32_t IDOf(uint32_t sign, uint32_t slot)
    {
        const uint32_t doubled = slot << 1;
        return int32_t(sign != 0 ? ~(doubled | 1) : doubled);
    }

    // The entry of the page that holds the slot, directory grown and page
    // allocated as needed.
    PageEntry& EntryForInsert(uint32_t sign, uint32_t pageIndex);
    // Erase's removal; Erase counts it.
    bool EraseFromSlotOrFallback(int32_t instanceID);
    void GrowDirectory(uint32_t sign, uint32_t pageCount);

    static Directory sNoPages;

    std::atomic<Directory*> m_Directories[2];
    std::atomic<uint32_t> m_DirectLiveCount{0};
    std::atomic<uint64_t> m_EraseCount{0};
    uint32_t m_PageCount = 0;
    InstanceIDHashTable m_Fallback;
    MainThreadRetiredBlocks m_Retired;
};
