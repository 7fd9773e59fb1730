#include "Runtime/BaseClasses/InstanceIDHashTable.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <new>

namespace
{
// The table header occupies the first 16 bytes of its block, the buckets follow.
constexpr size_t kHashTableHeaderSize = 16;
} // namespace

InstanceIDHashTable::InstanceIDHashTable(uint32_t bucketCount) : m_RetiredTables(kMemSTL)
{
    uint32_t count = kMinBucketCount;
    while (count < bucketCount)
        count *= 2;
    m_Table.store(AllocateTable(count), std::memory_order_release);
}

InstanceIDHashTable::~InstanceIDHashTable()
{
    FreeWithLabel(m_Table.load(std::memory_order_relaxed), kMemSTL);
}

InstanceIDHashTable::Table* InstanceIDHashTable::AllocateTable(uint32_t bucketCount)
{
    static_assert(sizeof(Table) <= kHashTableHeaderSize);
    static_assert(sizeof(Bucket) == 16);
    void* block = AllocateWithOptions(kHashTableHeaderSize + uint64_t(bucketCount) * sizeof(Bucket), 16, kMemSTL,
                                      kAllocateOptionNone, __FILE__, __LINE__);
    Table* table = new (block) Table;
    table->mask = bucketCount - 1;
    table->buckets = reinterpret_cast<Bucket*>(static_cast<char*>(block) + kHashTableHeaderSize);
    // Value-initialised buckets are zero: empty.
    static_assert(kEmptyKey == 0);
    for (uint32_t i = 0; i < bucketCount; ++i)
        new (&table->buckets[i]) Bucket();
    return table;
}

uint32_t InstanceIDHashTable::FindInsertPosition(const Table& table, int32_t instanceID, bool& found) const
{
    const bool hasDeleted = m_DeletedCount != 0;
    uint32_t firstDeleted = UINT32_MAX;
    uint32_t index = Hash(uint32_t(instanceID)) & table.mask;
    for (uint32_t step = 1;; ++step)
    {
        const int32_t key = table.buckets[index].key.load(std::memory_order_relaxed);
        if (key == instanceID)
        {
            found = true;
            return index;
        }
        if (key == kEmptyKey)
        {
            found = false;
            return firstDeleted != UINT32_MAX ? firstDeleted : index;
        }
        if (hasDeleted && key == kDeletedKey && firstDeleted == UINT32_MAX)
            firstDeleted = index;
        index = (index + step) & table.mask;
    }
}

bool InstanceIDHashTable::Insert(int32_t instanceID, Object* object)
{
    ROVED_ASSERT(instanceID != kEmptyKey && instanceID != kDeletedKey && object != nullptr);
    m_RetiredTables.ReleaseOnMainThread();
    ResizeBeforeInsert();

    Table& table = *m_Table.load(std::memory_order_relaxed);
    bool found = false;
    const uint32_t index = FindInsertPosition(table, instanceID, found);
    if (found)
        return false;

    Bucket& bucket = table.buckets[index];
    if (bucket.key.load(std::memory_order_relaxed) == kDeletedKey)
        --m_DeletedCount;
    else
        ++m_UsedCount;
    // The object first: a reader that sees the key must see its object. Released,
    // so that a reader that sees it also sees an earlier erasure of this bucket.
    bucket.object.store(object, std::memory_order_release);
    bucket.key.store(instanceID, std::memory_order_release);
    m_LiveCount.store(m_UsedCount - m_DeletedCount, std::memory_order_relaxed);
    return true;
}

bool InstanceIDHashTable::Erase(int32_t instanceID)
{
    m_RetiredTables.ReleaseOnMainThread();
    if (m_LiveCount.load(std::memory_order_relaxed) == 0)
        return false;

    Table& table = *m_Table.load(std::memory_order_relaxed);
    bool found = false;
    const uint32_t index = FindInsertPosition(table, instanceID, found);
    if (!found)
        return false;

    Bucket& bucket = table.buckets[index];
    bucket.key.store(kDeletedKey, std::memory_order_release);
    bucket.object.store(nullptr, std::memory_order_release);
    ++m_DeletedCount;
    m_LiveCount.store(m_UsedCount - m_DeletedCount, std::memory_order_relaxed);
    m_ConsiderShrink = true;
    return true;
}

void InstanceIDHashTable::ResizeBeforeInsert()
{
    uint32_t bucketCount = GetBucketCount();
    const uint32_t live = m_UsedCount - m_DeletedCount;

    if (m_ConsiderShrink)
    {
        m_ConsiderShrink = false;
        if (live < bucketCount / 5 && bucketCount > kMinBucketCount)
        {
            uint32_t newCount = bucketCount / 2;
            while (newCount > kMinBucketCount && live < newCount / 5)
                newCount /= 2;
            Rebuild(newCount);
            bucketCount = newCount;
        }
    }

    if (m_UsedCount + 1 > bucketCount / 2)
    {
        uint32_t newCount = kMinBucketCount;
        while (!(live + 1 < newCount / 2))
            newCount *= 2;
        Rebuild(newCount);
    }
}

void InstanceIDHashTable::Rebuild(uint32_t bucketCount)
{
    Table* old = m_Table.load(std::memory_order_relaxed);
    Table* fresh = AllocateTable(bucketCount);
    for (uint32_t i = 0; i <= old->mask; ++i)
    {
        const int32_t key = old->buckets[i].key.load(std::memory_order_relaxed);
        if (key == kEmptyKey || key == kDeletedKey)
            continue;
        uint32_t index = Hash(uint32_t(key)) & fresh->mask;
        for (uint32_t step = 1; fresh->buckets[index].key.load(std::memory_order_relaxed) != kEmptyKey; ++step)
            index = (index + step) & fresh->mask;
        fresh->buckets[index].object.store(old->buckets[i].object.load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
        fresh->buckets[index].key.store(key, std::memory_order_relaxed);
    }
    m_UsedCount -= m_DeletedCount;
    m_DeletedCount = 0;

    // Publishing with release makes the filled table visible to lock-free readers.
    m_Table.store(fresh, std::memory_order_release);
    m_RetiredTables.Retire(old);
}
