#include "Runtime/Loading/PendingObjectTable.h"

#include "Runtime/BaseClasses/InstanceIDHashTable.h"

PendingObjectTable::PendingObjectTable() : m_Buckets(kMinBucketCount, PendingObject(), kMemSerialization) {}

PendingObject* PendingObjectTable::Find(int32_t instanceID)
{
    if (m_LiveCount == 0 || instanceID == kEmptyKey || instanceID == kDeletedKey)
        return nullptr;
    const uint32_t mask = GetBucketCount() - 1;
    uint32_t index = InstanceIDHashTable::Hash(uint32_t(instanceID)) & mask;
    for (uint32_t step = 1; step <= mask + 1; ++step)
    {
        PendingObject& bucket = m_Buckets[index];
        if (bucket.key == instanceID)
            return &bucket;
        if (bucket.key == kEmptyKey)
            return nullptr;
        index = (index + step) & mask;
    }
    return nullptr;
}

PendingObject& PendingObjectTable::Insert(int32_t instanceID)
{
    PrepareInsertion();
    const uint32_t mask = GetBucketCount() - 1;
    uint32_t index = InstanceIDHashTable::Hash(uint32_t(instanceID)) & mask;
    // Triangular probing over a power-of-two table visits every bucket, and the
    // table always keeps empty buckets, so this ends.
    for (uint32_t step = 1;; ++step)
    {
        PendingObject& bucket = m_Buckets[index];
        if (bucket.key == kEmptyKey || bucket.key == kDeletedKey)
        {
            if (bucket.key == kDeletedKey)
                --m_DeletedCount;
            bucket = PendingObject();
            bucket.key = instanceID;
            bucket.instanceID = instanceID;
            ++m_LiveCount;
            return bucket;
        }
        index = (index + step) & mask;
    }
}

void PendingObjectTable::Erase(PendingObject& entry)
{
    entry = PendingObject();
    entry.key = kDeletedKey;
    --m_LiveCount;
    ++m_DeletedCount;
    m_ErasedSinceInsert = true;
}

void PendingObjectTable::Clear()
{
    m_Buckets = dynamic_array<PendingObject>(kMinBucketCount, PendingObject(), kMemSerialization);
    m_LiveCount = 0;
    m_DeletedCount = 0;
    m_ErasedSinceInsert = false;
}

void PendingObjectTable::PrepareInsertion()
{
    const uint32_t live = m_LiveCount + 1;
    uint32_t target = GetBucketCount();
    while (live * 2 > target)
        target *= 2;
    if (m_ErasedSinceInsert)
    {
        while (target > kMinBucketCount && m_LiveCount * 5 < target && live * 2 <= target / 2)
            target /= 2;
        m_ErasedSinceInsert = false;
    }
    // Deleted markers count as occupied while probing: rebuild before they fill
    // the table, so that a search always meets an empty bucket.
    if (target != GetBucketCount() || (live + m_DeletedCount) * 2 > target)
        Rebuild(target);
}

void PendingObjectTable::Rebuild(uint32_t bucketCount)
{
    dynamic_array<PendingObject> old(bucketCount, PendingObject(), kMemSerialization);
    old.swap(m_Buckets);
    m_LiveCount = 0;
    m_DeletedCount = 0;
    const uint32_t mask = bucketCount - 1;
    for (const PendingObject& entry : old)
    {
        if (entry.key == kEmptyKey || entry.key == kDeletedKey)
            continue;
        uint32_t index = InstanceIDHashTable::Hash(uint32_t(entry.key)) & mask;
        for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = entry;
        ++m_LiveCount;
    }
}
