#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class LinkList;

// Two-way links between objects that must learn when their partners go away.
// Every link is stored on both sides and each side records the other side's
// position, so unlinking is constant time. A LinkSlot is a single link; a LinkList
// holds any number of links to slots and to other lists. Destroying either side
// unlinks it, so no partner is ever left pointing at a dead object.
class LinkSlot
{
public:
    LinkSlot() = default;
    ~LinkSlot() { Unlink(); }
    LinkSlot(const LinkSlot&) = delete;
    LinkSlot& operator=(const LinkSlot&) = delete;

    void Unlink();
    bool IsLinked() const { return m_Owner != nullptr; }
    LinkList* GetOwner() const { return m_Owner; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class LinkList;
    LinkList* m_Owner = nullptr;
    int32_t m_Index = -1;
};

class LinkList
{
public:
    // backIndex -1: peer is a LinkSlot; otherwise peer is a LinkList and backIndex
    // is the position of the matching entry in it.
    struct Entry
    {
        void* peer;
        int32_t backIndex;
    };

    explicit LinkList(MemoryLabel label = kMemDynamicArray) : m_Entries(label) {}
    ~LinkList() { Clear(); }
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    // Links a slot to this list, first unlinking it from any list it is in.
    void AddSlot(LinkSlot& slot);
    // Links two lists with each other.
    static void AddPair(LinkList& a, LinkList& b);
    // Unlinks every entry and frees the storage.
    void Clear();
    // Removes one entry by moving the last one into its place (order is not kept).
    void RemoveAt(int32_t index);

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const Entry& operator[](size_t index) const { return m_Entries[index]; }

    // Views storage this list does not own; the first growth copies it into an owned block.
    void AssignExternal(Entry* begin, Entry* end) { m_Entries.assign_external(begin, end); }

private:
    dynamic_array<Entry> m_Entries;
};
