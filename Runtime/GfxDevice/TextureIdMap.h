#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>

// The map from texture IDs to each device's per-texture record (or the native
// pointer the base device is given). Open addressing over a power-of-two bucket
// array: 16-byte buckets {key, value}, -1 marks an empty bucket and -2 an erased
// one. The table doubles when its entries reach half the buckets and halves when
// they fall under a fifth, never below 32 buckets. Keys are hashed with Robert
// Jenkins' 32-bit integer hash and probed triangularly (1, 2, 3 ... buckets on), which
// visits every bucket of a power-of-two table. Not locked: only the thread that
// drives the real device uses it.
class TextureIdMap
{
public:
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
    static constexpr uint32_t kErasedKey = 0xFFFFFFFEu;
    static constexpr uint32_t kMinBucketCount = 32;

    explicit TextureIdMap(MemoryLabel label = kMemRenderer);
    ~TextureIdMap();
    TextureIdMap(const TextureIdMap&) = delete;
    TextureIdMap& operator=(const TextureIdMap&) = delete;

    // Null when the ID has no entry. Most IDs sit in their home bucket (three in
    // four at the highest load), so that test is made first and inline.
    void* Find(uint32_t key) const
    {
        const uint32_t home = Hash(key) & (m_BucketCount - 1);
        const Bucket& bucket = m_Buckets[home];
        if (__builtin_expect(bucket.key == key, 1))
            return bucket.value;
        return FindPastHome(key, home);
    }
    // Replaces the value of a present ID.
    void Insert(uint32_t key, void* value);
    // Nothing for an absent ID; answers whether one was erased.
    bool Erase(uint32_t key);

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetBucketCount() const { return m_BucketCount; }

    static uint32_t Hash(uint32_t a)
    {
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }

private:
    struct Bucket
    {
        uint32_t key;
        uint32_t padding;
        void* value;
    };
    static_assert(sizeof(Bucket) == 16);

    void Rehash(uint32_t bucketCount);
    void* FindPastHome(uint32_t key, uint32_t home) const;

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Count = 0;
    uint32_t m_Erased = 0; // erased markers still in the table
    MemoryLabel m_Label;
};

// The process-wide map; null until the device set-up creates it.
TextureIdMap* GetTextureIdMap();
void CreateTextureIdMap();
void DestroyTextureIdMap();
