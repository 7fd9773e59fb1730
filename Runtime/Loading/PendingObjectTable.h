#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Object;

// An object produced from a file and waiting for integration. readRequested 0
// marks a placeholder (produced for a reference, not read yet); readComplete is
// set once its fields were read and its post-read step ran. classID is the
// object's own (its flags' class ID), kept here so that queueing the object for
// integration need not touch its memory.
struct PendingObject
{
    int32_t instanceID = 0;
    int32_t classID = 0;
    uint8_t converted = 0;
    uint8_t readComplete = 0;
    uint8_t readRequested = 0;
    const void* storedType = nullptr;
    Object* object = nullptr;
};

// The persistent manager's table of pending objects by instance ID. The entries
// lie packed in one array (in insertion order; an erasure moves the last entry
// into the gap) and an open-addressing index of 8-byte buckets (ID, entry
// position) finds them with triangular probing. A load reads a file's objects in
// ID order and their references mostly point nearby, so 512 consecutive even IDs
// share one 4 KiB group of buckets, which the lookups walk in order, and the
// groups are spread by Fibonacci hashing of the rest of the ID.
//
// The index grows before an insertion to keep the live entries under half of the
// buckets and, after erasures, shrinks at the next insertion while they are under
// a fifth (never below 32 buckets, nor below a reservation while entries remain).
// Pointers to entries stay valid until the next insertion or erasure. The owner
// locks it.
class PendingObjectTable
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr uint32_t kMinBucketCount = 32;

    PendingObjectTable();

    PendingObject* Find(int32_t instanceID);
    // A new entry for an absent ID (its ID set, the rest default).
    PendingObject& Insert(int32_t instanceID);
    void Erase(PendingObject& entry);
    // Back to 32 empty buckets.
    void Clear();
    // Makes room for count more entries at once, so that inserting them never
    // rebuilds the index; the room stays until the table is empty again.
    void Reserve(uint32_t count);
    uint32_t Size() const { return uint32_t(m_Entries.size()); }
    uint32_t GetBucketCount() const { return uint32_t(m_Buckets.size()); }

    // Visits every entry in table order; the visitor must not insert or erase.
    template <typename Visitor> void ForEach(Visitor&& visit)
    {
        for (PendingObject& entry : m_Entries)
            visit(entry);
    }

private:
    struct Bucket
    {
        int32_t key = kEmptyKey; // the instance ID, or kEmptyKey / kDeletedKey
        uint32_t entry = 0;      // position in m_Entries
    };

    uint32_t HomeBucket(int32_t instanceID) const;
    // The bucket holding the ID, or null.
    Bucket* FindBucket(int32_t instanceID);
    static uint32_t BucketCountFor(uint32_t liveCount);
    void PrepareInsertion();
    void Rebuild(uint32_t bucketCount);

    dynamic_array<Bucket> m_Buckets;
    dynamic_array<PendingObject> m_Entries;
    uint32_t m_DeletedCount = 0;
    // Fibonacci hashing keeps the top bits of the product: 32 - log2(groups).
    uint32_t m_GroupShift = 0;
    // Shrinking stops here while entries remain (see Reserve).
    uint32_t m_ReservedBucketCount = kMinBucketCount;
    bool m_ErasedSinceInsert = false;
};
