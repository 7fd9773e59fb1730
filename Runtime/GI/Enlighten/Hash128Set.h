#pragma once

#include "External/GIKit/GeoCore.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The GI code's sets of systems, probe sets and lights: an array of records whose
// first 16 bytes are the key, sorted and cleaned of duplicate keys only when read
// (so a run of appends costs one sort), with a cached combined hash of the keys
// that lets two sets be compared in one step before they are diffed.
//
// Keys order as two unsigned 64-bit words, the first 8 bytes first.
namespace GIKeys
{
struct Key
{
    uint64_t first;
    uint64_t second;
};

template <class Record> Key KeyOf(const Record& record)
{
    static_assert(sizeof(Record) >= 16 && std::is_trivially_copyable_v<Record>);
    Key key;
    std::memcpy(&key, &record, 16);
    return key;
}

inline bool Less(const Key& a, const Key& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

inline bool Equal(const Key& a, const Key& b)
{
    return a.first == b.first && a.second == b.second;
}
} // namespace GIKeys

template <class Record> class KeyedRecordSet
{
public:
    explicit KeyedRecordSet(MemoryLabel label = kMemDefault) : m_Items(label) {}

    // Sorts by key and keeps the first record of each key.
    static constexpr size_t kInPlaceSortLimit = 64;
    static constexpr size_t kKeysPerHashRun = 32;

    void Sort()
    {
        if (!m_SortPending)
            return;
        if (m_Items.size() >= 2)
        {
            const auto less = [](const Record& a, const Record& b) {
                return GIKeys::Less(GIKeys::KeyOf(a), GIKeys::KeyOf(b));
            };
            // Small sets (a frame's lights) sort in place: the library's stable sort
            // takes a heap buffer on every call.
            if (m_Items.size() <= kInPlaceSortLimit)
            {
                for (size_t i = 1; i < m_Items.size(); ++i)
                {
                    const Record record = m_Items[i];
                    size_t j = i;
                    for (; j > 0 && less(record, m_Items[j - 1]); --j)
                        m_Items[j] = m_Items[j - 1];
                    m_Items[j] = record;
                }
            }
            else
                std::stable_sort(m_Items.begin(), m_Items.end(), less);
            auto last = std::unique(m_Items.begin(), m_Items.end(), [](const Record& a, const Record& b) {
                return GIKeys::Equal(GIKeys::KeyOf(a), GIKeys::KeyOf(b));
            });
            m_Items.resize(size_t(last - m_Items.begin()));
        }
        m_SortPending = false;
    }

    // The record's position, or size() when the key is absent.
    template <class Key> size_t Find(const Key& key)
    {
        Sort();
        const GIKeys::Key wanted = GIKeys::KeyOf(key);
        auto found = std::lower_bound(m_Items.begin(), m_Items.end(), wanted, [](const Record& record, const GIKeys::Key& k) {
            return GIKeys::Less(GIKeys::KeyOf(record), k);
        });
        return found != m_Items.end() && GIKeys::Equal(GIKeys::KeyOf(*found), wanted) ? size_t(found - m_Items.begin())
                                                                                      : m_Items.size();
    }

    void Append(const Record* records, size_t count)
    {
        if (count == 0)
            return;
        if (m_Items.size() + count > m_Items.capacity())
        {
            size_t capacity = m_Items.capacity() == 0 ? 1 : m_Items.capacity();
            while (capacity < m_Items.size() + count)
                capacity *= 2;
            m_Items.reserve(capacity);
        }
        for (size_t i = 0; i < count; ++i)
            m_Items.push_back(records[i]);
        MarkChanged();
    }
    void Append(const Record& record) { Append(&record, 1); }
    void Reserve(size_t count) { m_Items.reserve(count); }

    // The last record moves into the removed one's place.
    template <class Key> void Remove(const Key& key)
    {
        const size_t index = Find(key);
        if (index == m_Items.size())
            return;
        m_Items[index] = m_Items.back();
        m_Items.pop_back();
        MarkChanged();
    }

    // Removes the present keys of the list, from the highest position down.
    template <class Key> void RemoveMany(const Key* keys, size_t count)
    {
        dynamic_array<size_t> positions(kMemTempAlloc);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t index = Find(keys[i]);
            if (index != m_Items.size())
                positions.push_back(index);
        }
        if (positions.empty())
            return;
        std::sort(positions.begin(), positions.end());
        for (size_t i = positions.size(); i-- > 0;)
        {
            m_Items[positions[i]] = m_Items.back();
            m_Items.pop_back();
        }
        MarkChanged();
    }

    void Clear()
    {
        m_Items = dynamic_array<Record>(m_Items.get_label());
        MarkChanged();
    }
    // Empties the set and keeps its storage for the next fill.
    void Reset()
    {
        m_Items.clear();
        MarkChanged();
    }

    Hash128 GetCombinedHash()
    {
        Sort();
        if (m_HashStale)
        {
            // The keys in order, hashed a run at a time (each run's call seeded with
            // the previous result): one call for a frame's lights instead of one per key.
            uint64_t first = 0, second = 0;
            alignas(16) uint8_t run[kKeysPerHashRun * 16];
            size_t inRun = 0;
            for (const Record& record : m_Items)
            {
                std::memcpy(run + inRun * 16, &record, 16);
                if (++inRun == kKeysPerHashRun)
                {
                    SpookyHash128(run, sizeof(run), &first, &second);
                    inRun = 0;
                }
            }
            if (inRun != 0)
                SpookyHash128(run, inRun * 16, &first, &second);
            m_CombinedHash = m_Items.empty() ? Hash128() : Hash128(first, second);
            m_HashStale = false;
        }
        return m_CombinedHash;
    }

    size_t size()
    {
        Sort();
        return m_Items.size();
    }
    bool empty() { return size() == 0; }
    const Record& operator[](size_t index)
    {
        Sort();
        return m_Items[index];
    }
    const dynamic_array<Record>& Items()
    {
        Sort();
        return m_Items;
    }
    bool IsSortPending() const { return m_SortPending; }

    // What differs between the current set and the wanted one: keys only in wanted
    // go to toAdd (as the wanted set's records), records only in current to
    // toRemove. Equal combined hashes answer 0 at once.
    template <class Wanted, class Added>
    static size_t Diff(KeyedRecordSet& current, KeyedRecordSet<Wanted>& wanted, dynamic_array<Added>& toAdd,
                       dynamic_array<Record>& toRemove)
    {
        toAdd.clear();
        toRemove.clear();
        // Sets of one size are compared key by key first: a steady frame's sets are
        // equal, and that answer needs no hashing.
        if (current.size() == wanted.size())
        {
            const dynamic_array<Record>& have = current.Items();
            const dynamic_array<Wanted>& want = wanted.Items();
            size_t same = 0;
            while (same < have.size() && GIKeys::Equal(GIKeys::KeyOf(have[same]), GIKeys::KeyOf(want[same])))
                ++same;
            if (same == have.size())
                return 0;
        }
        if (current.GetCombinedHash() == wanted.GetCombinedHash())
            return 0;
        const dynamic_array<Record>& have = current.Items();
        const dynamic_array<Wanted>& want = wanted.Items();
        size_t i = 0, j = 0;
        while (i < have.size() || j < want.size())
        {
            if (j == want.size() || (i < have.size() && GIKeys::Less(GIKeys::KeyOf(have[i]), GIKeys::KeyOf(want[j]))))
                toRemove.push_back(have[i++]);
            else if (i == have.size() || GIKeys::Less(GIKeys::KeyOf(want[j]), GIKeys::KeyOf(have[i])))
                toAdd.push_back(AsAdded<Added>(want[j++]));
            else
            {
                ++i;
                ++j;
            }
        }
        return toAdd.size() + toRemove.size();
    }

private:
    template <class Added, class Wanted> static Added AsAdded(const Wanted& record)
    {
        if constexpr (std::is_same_v<Added, Wanted>)
            return record;
        else
        {
            Added key;
            std::memcpy(&key, &record, 16);
            return key;
        }
    }

    void MarkChanged()
    {
        m_SortPending = true;
        m_HashStale = true;
    }

    dynamic_array<Record> m_Items;
    bool m_SortPending = false;
    Hash128 m_CombinedHash;
    bool m_HashStale = false;
};

using Hash128Set = KeyedRecordSet<Hash128>;
// The record form: systems and probe sets as they were handed to the kit, lights
// by their parameter hash.
template <class Record> using GuidSet = KeyedRecordSet<Record>;

struct LoadedEntry
{
    Hash128 dataHash;
    Geo::GeoGuid guid;
};

struct LightEntry
{
    Hash128 parameterHash;
    int32_t instanceID = 0;
    int32_t pad = 0;
};

inline bool Hash128SetsEqual(Hash128Set& a, Hash128Set& b)
{
    return a.GetCombinedHash() == b.GetCombinedHash();
}

// A sorted vector of hashes (pending material refreshes and albedo updates):
// insertion keeps it sorted and free of duplicates; emptying keeps the storage.
class SortedHash128Vector
{
public:
    SortedHash128Vector() : m_Items(kMemGI) {}
    void Insert(const Hash128& hash)
    {
        const GIKeys::Key key = GIKeys::KeyOf(hash);
        auto found = std::lower_bound(m_Items.begin(), m_Items.end(), key, [](const Hash128& item, const GIKeys::Key& k) {
            return GIKeys::Less(GIKeys::KeyOf(item), k);
        });
        if (found != m_Items.end() && GIKeys::Equal(GIKeys::KeyOf(*found), key))
            return;
        m_Items.insert(found, hash);
    }
    void Clear() { m_Items.clear(); }
    const dynamic_array<Hash128>& Items() const { return m_Items; }

private:
    dynamic_array<Hash128> m_Items;
};
