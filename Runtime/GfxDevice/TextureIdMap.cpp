/*
 * Keeps the hash table's probe chains intact while entries come and go. Live entries and erased
 * markers together fill at most half the buckets, so a probe loop that finds no match still ends
 * at an empty one. Insert restores that limit through Rehash, which also drops the markers, and
 * Erase shrinks a sparse table. The two marker values must not be used as keys.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>

TextureIdMap::TextureIdMap(MemoryLabel label) : m_Label(label)
{
    Rehash(kMinBucketCount);
}

TextureIdMap::~TextureIdMap()
{
    ROVED_FREE(m_Label, m_Buckets);
}

void* TextureIdMap::FindPastHome(uint32_t key, uint32_t home) const
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = home;
    // The caller has already compared the home bucket's key, so here it is only tested for being
    // empty. From home 5 the search visits 6, 8, 11 and so on; erased buckets do not stop it.
    for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
    {
        index = (index + step) & mask;
        if (m_Buckets[index].key == key)
            return m_Buckets[index].value;
    }
    return nullptr;
}

void TextureIdMap::Insert(uint32_t key, void* value)
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = Hash(key) & mask;
    // Doubles as "none seen", since no bucket index gets that high.
    uint32_t firstErased = kEmptyKey;
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
        {
            bucket.value = value;
            return;
        }
        // The search goes on past an erased bucket, because the key may sit further along and
        // storing it here at once would leave it in the table twice.
        if (bucket.key == kErasedKey && firstErased == kEmptyKey)
            firstErased = index;
        if (bucket.key == kEmptyKey)
            break;
        index = (index + step) & mask;
    }

    // Reusing an erased bucket keeps the load where it was; a fresh one may push
    // the table over half full.
    if (firstErased != kEmptyKey)
    {
        m_Buckets[firstErased] = Bucket{key, 0, value};
        --m_Erased;
        ++m_Count;
        return;
    }
    // With 32 buckets and 16 live entries, one more gives 34 > 32 and the table doubles to 64.
    // With 10 live and 6 erased the load is the same, but 11 * 2 = 22 fits, so the size stays 32.
    // Either way the repeated Insert finds room and does not rehash again.
    if ((m_Count + m_Erased + 1) * 2 > m_BucketCount)
    {
        // Erased markers count towards the load; when they make up the excess a
        // rehash at the same size clears them instead of growing.
        const uint32_t size = (m_Count + 1) * 2 > m_BucketCount ? m_BucketCount * 2 : m_BucketCount;
        Rehash(size);
        Insert(key, value);
        return;
    }
    m_Buckets[index] = Bucket{key, 0, value};
    ++m_Count;
}

bool TextureIdMap::Erase(uint32_t key)
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = Hash(key) & mask;
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == kEmptyKey)
            return false;
        if (bucket.key == key)
        {
            // Marked erased rather than empty: an empty bucket would end the search for keys that
            // were placed beyond this one.
            bucket.key = kErasedKey;
            bucket.value = nullptr;
            --m_Count;
            ++m_Erased;
            break;
        }
        index = (index + step) & mask;
    }
    // At 64 buckets, 13 entries stay (65) and 12 shrink the table to 32 (60 < 64).
    if (m_BucketCount > kMinBucketCount && m_Count * 5 < m_BucketCount)
        Rehash(m_BucketCount / 2); // under a fifth of the old size is under half of the new one
    return true;
}

void TextureIdMap::Rehash(uint32_t bucketCount)
{
    Bucket* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;

    m_Buckets = static_cast<Bucket*>(ROVED_MALLOC(m_Label, sizeof(Bucket) * bucketCount));
    for (uint32_t i = 0; i < bucketCount; ++i)
        m_Buckets[i] = Bucket{kEmptyKey, 0, nullptr};
    m_BucketCount = bucketCount;
    m_Erased = 0;

    const uint32_t mask = bucketCount - 1;
    // Only live entries move, so m_Count stays right. On the constructor's call oldCount is 0 and
    // nothing is copied.
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        const Bucket& bucket = old[i];
        if (bucket.key == kEmptyKey || bucket.key == kErasedKey)
            continue;
        uint32_t index = Hash(bucket.key) & mask;
        // Keys in the old table are unique, so the first empty bucket will do without comparing
        // keys.
        for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = bucket;
    }
    ROVED_FREE(m_Label, old);
}

// ---- The process-wide map ----
namespace
{
TextureIdMap* gTextureIdMap;
}

TextureIdMap* GetTextureIdMap()
{
    return gTextureIdMap;
}

void CreateTextureIdMap()
{
    if (gTextureIdMap == nullptr)
        gTextureIdMap = NewWithLabel<TextureIdMap>(kMemRenderer, kMemRenderer);
}

void DestroyTextureIdMap()
{
    DeleteWithLabel(gTextureIdMap, kMemRenderer);
    gTextureIdMap = nullptr;
}
