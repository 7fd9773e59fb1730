#include "Runtime/Loading/PendingObjectTable.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <bit>

namespace
{
constexpr uint32_t kGroupBits = 9; // 512 buckets of 8 bytes: one page
constexpr uint32_t kFibonacciMultiplier = 0x9E3779B1u;

// 32 - log2(groups); 32 when the table holds a single group.
uint32_t GroupShiftFor(uint32_t bucketCount)
{
    const uint32_t bits = uint32_t(std::countr_zero(bucketCount));
    return 32u - (bits > kGroupBits ? bits - kGroupBits : 0u);
}
} // namespace

PendingObjectTable::PendingObjectTable()
    : m_Buckets(kMinBucketCount, Bucket(), kMemSerialization), m_Entries(kMemSerialization),
      m_GroupShift(GroupShiftFor(kMinBucketCount))
{
}

uint32_t PendingObjectTable::HomeBucket(int32_t instanceID) const
{
    // Instance IDs of stored objects are even: the bits above bit 0 pick the
    // bucket in the group, the bits above those pick the group.
    const uint32_t id = uint32_t(instanceID);
    const uint32_t inGroup = (id >> 1) & ((1u << kGroupBits) - 1);
    const uint32_t product = (id >> (kGroupBits + 1)) * kFibonacciMultiplier;
    // A shift by 32 (a table of one group) leaves group 0.
    const uint32_t group = uint32_t(uint64_t(product) >> m_GroupShift);
    return (group << kGroupBits | inGroup) & (GetBucketCount() - 1);
}

PendingObjectTable::Bucket* PendingObjectTable::FindBucket(int32_t instanceID)
{
    if (m_Entries.empty() || instanceID == kEmptyKey || instanceID == kDeletedKey)
        return nullptr;
    const uint32_t mask = GetBucketCount() - 1;
    uint32_t index = HomeBucket(instanceID);
    for (uint32_t step = 1; step <= mask + 1; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == instanceID)
            return &bucket;
        if (bucket.key == kEmptyKey)
            return nullptr;
        index = (index + step) & mask;
    }
    return nullptr;
}

PendingObject* PendingObjectTable::Find(int32_t instanceID)
{
    Bucket* bucket = FindBucket(instanceID);
    return bucket != nullptr ? &m_Entries[bucket->entry] : nullptr;
}

PendingObject& PendingObjectTable::Insert(int32_t instanceID)
{
    PrepareInsertion();
    const uint32_t mask = GetBucketCount() - 1;
    uint32_t index = HomeBucket(instanceID);
    // Triangular probing over a power-of-two table visits every bucket, and the
    // table always keeps empty buckets, so this ends.
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == kEmptyKey || bucket.key == kDeletedKey)
        {
            if (bucket.key == kDeletedKey)
                --m_DeletedCount;
            bucket.key = instanceID;
            bucket.entry = Size();
            PendingObject& entry = m_Entries.emplace_back();
            entry.instanceID = instanceID;
            return entry;
        }
        index = (index + step) & mask;
    }
}

void PendingObjectTable::Erase(PendingObject& entry)
{
    Bucket* bucket = FindBucket(entry.instanceID);
    ROVED_ASSERT(bucket != nullptr && &m_Entries[bucket->entry] == &entry);
    const uint32_t position = bucket->entry;
    bucket->key = kDeletedKey;
    ++m_DeletedCount;
    const uint32_t last = Size() - 1;
    if (position != last)
    {
        m_Entries[position] = m_Entries[last];
        FindBucket(m_Entries[position].instanceID)->entry = position;
    }
    m_Entries.pop_back();
    m_ErasedSinceInsert = true;
    if (m_Entries.empty())
        m_ReservedBucketCount = kMinBucketCount;
}

void PendingObjectTable::Clear()
{
    m_Buckets = dynamic_array<Bucket>(kMinBucketCount, Bucket(), kMemSerialization);
    m_Entries = dynamic_array<PendingObject>(kMemSerialization);
    m_DeletedCount = 0;
    m_GroupShift = GroupShiftFor(kMinBucketCount);
    m_ReservedBucketCount = kMinBucketCount;
    m_ErasedSinceInsert = false;
}

void PendingObjectTable::Reserve(uint32_t count)
{
    const uint32_t live = Size() + count;
    const uint32_t target = std::max(BucketCountFor(live), GetBucketCount());
    m_ReservedBucketCount = std::max(m_ReservedBucketCount, BucketCountFor(live));
    m_ErasedSinceInsert = false;
    m_Entries.reserve(live);
    // Deleted markers count as occupied: clear them now if the new entries could
    // fill the table with them.
    if (target != GetBucketCount() || (live + m_DeletedCount) * 2 > target)
        Rebuild(target);
}

uint32_t PendingObjectTable::BucketCountFor(uint32_t liveCount)
{
    uint32_t bucketCount = kMinBucketCount;
    while (liveCount * 2 > bucketCount)
        bucketCount *= 2;
    return bucketCount;
}

void PendingObjectTable::PrepareInsertion()
{
    const uint32_t live = Size() + 1;
    // Most insertions find room and nothing to shrink.
    if (!m_ErasedSinceInsert && (live + m_DeletedCount) * 2 <= GetBucketCount())
        return;
    uint32_t target = std::max(BucketCountFor(live), GetBucketCount());
    if (m_ErasedSinceInsert)
    {
        while (target > m_ReservedBucketCount && Size() * 5 < target && live * 2 <= target / 2)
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
    m_Buckets = dynamic_array<Bucket>(bucketCount, Bucket(), kMemSerialization);
    m_DeletedCount = 0;
    m_GroupShift = GroupShiftFor(bucketCount);
    // A shrunken index gives back the entries' spare room too.
    if (m_Entries.capacity() > bucketCount)
    {
        dynamic_array<PendingObject> packed(kMemSerialization);
        packed.reserve(bucketCount / 2);
        packed.assign(m_Entries.begin(), m_Entries.end());
        m_Entries.swap(packed);
    }
    const uint32_t mask = bucketCount - 1;
    for (uint32_t position = 0; position < Size(); ++position)
    {
        const int32_t key = m_Entries[position].instanceID;
        uint32_t index = HomeBucket(key);
        for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = Bucket{key, position};
    }
}
