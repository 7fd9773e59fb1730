/*
 * Finds the shared table pointer for a text through a small hash index. Build and Destroy are
 * registered as a static initialisation and cleanup pair, and Find builds the index itself if it
 * is called earlier. The index holds pointers into the constant table and copies no text.
 */
#include "Runtime/BaseClasses/CommonString.h"

#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstring>

namespace
{
constexpr uint32_t kBucketCount = 19;

struct IndexEntry
{
    uint32_t hash;
    const char* entry;
};

dynamic_array<IndexEntry>* gBuckets;

void BuildIndex(void*)
{
    CommonStringIndex::Build();
}

void DestroyIndex(void*)
{
    CommonStringIndex::Destroy();
}

[[maybe_unused]] const int gIndexRegistration = (RegisterStaticInitAndCleanup(&BuildIndex, &DestroyIndex, 0), 0);
} // namespace

uint32_t CommonStringIndex::Hash(const char* text)
{
    uint32_t h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        // Each step leaves h below 2^28, so the shift by four loses no bits. For "ab", 97 * 16 +
        // 98 = 1650, which falls in bucket 1650 % 19 = 16.
        h = (h << 4) + *c;
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

void CommonStringIndex::Build()
{
    if (gBuckets != nullptr)
        return;
    gBuckets = static_cast<dynamic_array<IndexEntry>*>(
        ROVED_MALLOC(kMemString, sizeof(dynamic_array<IndexEntry>) * kBucketCount));
    // The buckets are constructed in raw memory, so Destroy must run their destructors by hand
    // before freeing it.
    for (uint32_t i = 0; i < kBucketCount; ++i)
        new (&gBuckets[i]) dynamic_array<IndexEntry>(kMemString);

    // Two passes, so that each bucket's storage holds exactly its entries.
    size_t counts[kBucketCount] = {};
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t offset = 0; offset < kCommonStringTableSize; offset += std::strlen(CommonStringTable + offset) + 1)
        {
            const char* entry = CommonStringTable + offset;
            const uint32_t hash = Hash(entry);
            if (pass == 0)
                ++counts[hash % kBucketCount];
            else
                gBuckets[hash % kBucketCount].push_back(IndexEntry{hash, entry});
        }
        for (uint32_t i = 0; pass == 0 && i < kBucketCount; ++i)
            gBuckets[i].reserve(counts[i]);
    }
}

void CommonStringIndex::Destroy()
{
    if (gBuckets == nullptr)
        return;
    for (uint32_t i = 0; i < kBucketCount; ++i)
        gBuckets[i].~dynamic_array<IndexEntry>();
    ROVED_FREE(kMemString, gBuckets);
    gBuckets = nullptr;
}

const char* CommonStringIndex::Find(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // A pointer into the table comes back unchanged, even one into the middle of an entry.
    if (IsCommonString(text))
        return text;
    if (gBuckets == nullptr)
        Build();
    const uint32_t hash = Hash(text);
    for (const IndexEntry& entry : gBuckets[hash % kBucketCount])
    {
        // Different texts can share a hash, so equal hashes still need the text comparison.
        if (entry.hash == hash && std::strcmp(entry.entry, text) == 0)
            return entry.entry;
    }
    return nullptr;
}
