#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Object;

// An object produced from a file and waiting for integration. readRequested 0
// marks a placeholder (produced for a reference, not read yet); readComplete is
// set once its fields were read and its post-read step ran.
struct PendingObject
{
    int32_t key = -1; // the instance ID, or kEmptyKey / kDeletedKey
    int32_t instanceID = 0;
    const void* storedType = nullptr;
    Object* object = nullptr;
    uint8_t converted = 0;
    uint8_t readComplete = 0;
    uint8_t readRequested = 0;
};

// The persistent manager's table of pending objects by instance ID: open
// addressing with the instance-ID hash table's hash (Jenkins) and triangular probing.
// It grows before an insertion to keep the live entries under half of the
// buckets and, after erasures, shrinks at the next insertion while they are under
// a fifth (never below 32 buckets). The owner locks it.
class PendingObjectTable
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr uint32_t kMinBucketCount = 32;

    PendingObjectTable();

    PendingObject* Find(int32_t instanceID);
    // A new entry for an absent ID (its key and ID set, the rest default).
    PendingObject& Insert(int32_t instanceID);
    void Erase(PendingObject& entry);
    // Back to 32 empty buckets.
    void Clear();
    uint32_t Size() const { return m_LiveCount; }
    uint32_t GetBucketCount() const { return uint32_t(m_Buckets.size()); }

    // Visits every entry in bucket order; the visitor must not insert or erase.
    template <typename Visitor> void ForEach(Visitor&& visit)
    {
        for (PendingObject& bucket : m_Buckets)
        {
            if (bucket.key != kEmptyKey && bucket.key != kDeletedKey)
                visit(bucket);
        }
    }

private:
    void PrepareInsertion();
    void Rebuild(uint32_t bucketCount);

    dynamic_array<PendingObject> m_Buckets;
    uint32_t m_LiveCount = 0;
    uint32_t m_DeletedCount = 0;
    bool m_ErasedSinceInsert = false;
};
