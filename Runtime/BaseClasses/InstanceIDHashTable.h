#pragma once

#include "Runtime/BaseClasses/MainThreadRetiredBlocks.h"

#include <atomic>
#include <cstdint>

class Object;

// The instance-ID map's table for the IDs its direct pages do not cover (odd IDs
// and IDs far from zero, as damaged files can name): an open-addressing hash table
// (Jenkins integer hash, triangular probing, power-of-two bucket counts). Its
// markers of empty and deleted buckets are IDs the map always keeps in its pages,
// so the empty marker is zero and a fresh table needs no fill.
//
// Writers (Insert, Erase) hold the registry lock. Find takes no lock: the main
// thread looks objects up while the loading thread may insert. So that such a
// reader never probes a table that is being rebuilt or freed, the buckets live in
// a table block published through one atomic pointer: a rebuild fills a fresh
// block and publishes it, and the replaced block is retired (MainThreadRetiredBlocks).
// Within a table a bucket's object is stored before its key, so a reader that
// sees the key also sees the object; a reader that sees an object also sees the
// erasure of the key that held the bucket before.
class InstanceIDHashTable
{
public:
    static constexpr int32_t kEmptyKey = 0;
    static constexpr int32_t kDeletedKey = 2;
    static constexpr uint32_t kMinBucketCount = 32;

    explicit InstanceIDHashTable(uint32_t bucketCount = kMinBucketCount);
    ~InstanceIDHashTable();
    InstanceIDHashTable(const InstanceIDHashTable&) = delete;
    InstanceIDHashTable& operator=(const InstanceIDHashTable&) = delete;

    // The object stored under the ID, or null.
    Object* Find(int32_t instanceID) const
    {
        if (m_LiveCount.load(std::memory_order_relaxed) == 0)
            return nullptr;
        const Table* table = m_Table.load(std::memory_order_acquire);
        uint32_t index = Hash(uint32_t(instanceID)) & table->mask;
        for (uint32_t step = 1;; ++step)
        {
            const Bucket& bucket = table->buckets[index];
            const int32_t key = bucket.key.load(std::memory_order_acquire);
            if (key == instanceID)
            {
                // The bucket may be erased and taken by another ID between the two
                // loads: the key read again after the object tells.
                Object* object = bucket.object.load(std::memory_order_acquire);
                return bucket.key.load(std::memory_order_relaxed) == instanceID ? object : nullptr;
            }
            if (key == kEmptyKey)
                return nullptr;
            index = (index + step) & table->mask;
        }
    }

    // Inserts the pair unless the ID is present (then nothing changes and false is
    // returned). May rebuild the table first. The ID is no marker, the object not null.
    bool Insert(int32_t instanceID, Object* object);
    // Removes the ID; false when it was absent.
    bool Erase(int32_t instanceID);

    uint32_t GetBucketCount() const { return m_Table.load(std::memory_order_relaxed)->mask + 1; }
    uint32_t GetLiveCount() const { return m_LiveCount.load(std::memory_order_relaxed); }

    // Visits every live (ID, object) pair in bucket order. Readers that are not the
    // main thread hold the registry lock.
    template <typename Visitor> void ForEach(Visitor&& visit) const
    {
        if (m_LiveCount.load(std::memory_order_relaxed) == 0)
            return;
        const Table* table = m_Table.load(std::memory_order_acquire);
        for (uint32_t i = 0; i <= table->mask; ++i)
        {
            const int32_t key = table->buckets[i].key.load(std::memory_order_acquire);
            if (key != kEmptyKey && key != kDeletedKey)
                visit(key, table->buckets[i].object.load(std::memory_order_relaxed));
        }
    }

    // Robert Jenkins' 32-bit integer hash.
    static uint32_t Hash(uint32_t a)
    {
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }

private:
    struct Bucket
    {
        std::atomic<int32_t> key;
        std::atomic<Object*> object;
    };
    struct Table
    {
        uint32_t mask;
        Bucket* buckets; // mask + 1 buckets, in the same block right after this header
    };

    static Table* AllocateTable(uint32_t bucketCount);
    // Index of the key's bucket, or of the bucket where it would go (first deleted
    // bucket on the way, else the empty bucket that ended the search).
    uint32_t FindInsertPosition(const Table& table, int32_t instanceID, bool& found) const;
    void ResizeBeforeInsert();
    void Rebuild(uint32_t bucketCount);

    std::atomic<Table*> m_Table;
    std::atomic<uint32_t> m_LiveCount{0};
    uint32_t m_UsedCount = 0; // live plus deleted buckets
    uint32_t m_DeletedCount = 0;
    bool m_ConsiderShrink = false;
    MainThreadRetiredBlocks m_RetiredTables;
};
