/*
 * Each link is an entry in a list plus a record of that entry's position on the partner's side.
 * Removal fills the hole with the last entry, so the work here is mostly keeping the partner's
 * recorded position in step with entries that move.
 */
#include "Runtime/Utilities/Containers/LinkList.h"

void LinkSlot::Unlink()
{
    if (m_Owner != nullptr)
        m_Owner->RemoveAt(m_Index);
    // RemoveAt drops only the list's entry, so the slot's own side is reset here.
    m_Owner = nullptr;
    m_Index = -1;
}

void LinkList::AddSlot(LinkSlot& slot)
{
    slot.Unlink();
    slot.m_Owner = this;
    slot.m_Index = int32_t(m_Entries.size());
    m_Entries.push_back(Entry{&slot, -1});
}

void LinkList::AddPair(LinkList& a, LinkList& b)
{
    const int32_t indexInA = int32_t(a.m_Entries.size());
    const int32_t indexInB = int32_t(b.m_Entries.size());
    a.m_Entries.push_back(Entry{&b, indexInB});
    b.m_Entries.push_back(Entry{&a, indexInA});
}

void LinkList::RemoveAt(int32_t index)
{
    const int32_t last = int32_t(m_Entries.size()) - 1;
    if (index != last)
    {
        // The moved entry's partner still records the old position. Removing index 1 of 4 moves
        // entry 3 to 1, and its partner's record changes from 3 to 1.
        const Entry moved = m_Entries[size_t(last)];
        m_Entries[size_t(index)] = moved;
        if (moved.backIndex == -1)
            static_cast<LinkSlot*>(moved.peer)->m_Index = index;
        else
            static_cast<LinkList*>(moved.peer)->m_Entries[size_t(moved.backIndex)].backIndex = index;
    }
    m_Entries.pop_back();
}

void LinkList::Clear()
{
    // A removal in a peer list can rewrite the backIndex of a later entry of this
    // list, so each entry is read afresh.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.backIndex == -1)
        {
            auto* slot = static_cast<LinkSlot*>(entry.peer);
            slot->m_Owner = nullptr;
            slot->m_Index = -1;
        }
        else
        {
            static_cast<LinkList*>(entry.peer)->RemoveAt(entry.backIndex);
        }
    }
    // Swapping with an empty array lets the destructor free the storage, which clear() would keep.
    dynamic_array<Entry> released(m_Entries.get_label());
    m_Entries.swap(released);
}
