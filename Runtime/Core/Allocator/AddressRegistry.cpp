/*
 * Remembers which 16-byte units are registered by setting one bit per unit in a radix tree, with
 * one tree for each 4-GB range in use. Register builds the missing nodes on the way down,
 * Unregister clears the bit and releases the nodes that became empty on the way up, and Contains
 * walks down without building. The count at the end of each node ties them together: it must match
 * the node's live children or set bits, or nodes would be released too early or not at all. The
 * sharded registry at the end picks a shard by address and runs the same calls under that shard's
 * lock.
 */
#include "Runtime/Core/Allocator/AddressRegistry.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Levels over the low 32 address bits: 25-31, 18-24, 13-17, then a leaf of 16
// 32-bit masks picked by bits 9-12 whose bits are picked by bits 4-8. Each node
// ends with a count of its live children (or, in a leaf, of its set bits).
constexpr int kLevel1Entries = 128;
// The entry counts belong with the shifts and masks in PathOf and with the word sizes in m_Spares;
// a change to one needs the others changed too.
constexpr int kLevel2Entries = 128;
constexpr int kLevel3Entries = 32;
constexpr int kLeafMasks = 16;

struct Path
{
    uint32_t level1, level2, level3, mask, bit;
};

// Address 0x12345670 gives level1 9, level2 13, level3 2, mask 11 and bit 7. The lowest four bits
// are dropped, so addresses within one 16-byte unit share a path.
Path PathOf(uintptr_t address)
{
    uint32_t low = uint32_t(address);
    return {(low >> 25) & 127, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

// The count sits in the word after the entries, which is why nodes are requested with entries + 1
// words.
uint64_t& CountOf(uint64_t* node, int entries)
{
    return node[entries];
}

// The checked zeroed allocation serving the nodes: never through the labelled
// allocators, which would recurse into this registry.
void* CheckedZeroedAllocate(uint64_t count, uint64_t size)
{
    uint64_t bytes;
    // The product is checked before use, as a wrapped one would allocate too little.
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        LogMessage("Overflow in memory allocator.", 0, __FILE__, __LINE__, kLogModeFatalError);
        return nullptr;
    }
    void* memory = std::malloc(bytes);
    // Zeroed memory is a valid empty node: null children or clear masks, and a count of 0.
    if (memory != nullptr)
        std::memset(memory, 0, bytes);
    return memory;
}
} // namespace

AddressRegistry::~AddressRegistry()
{
    // Spare nodes hang in no tree, so the walk below does not meet them again.
    for (SpareNodes& spares : m_Spares)
    {
        for (int i = 0; i < spares.count; ++i)
            std::free(spares.nodes[i]);
    }
    for (Region& region : m_Regions)
    {
        uint64_t* level1 = region.root;
        if (level1 == nullptr)
            continue;
        for (int a = 0; a < kLevel1Entries; ++a)
        {
            auto* level2 = reinterpret_cast<uint64_t*>(level1[a]);
            if (level2 == nullptr)
                continue;
            for (int b = 0; b < kLevel2Entries; ++b)
            {
                auto* level3 = reinterpret_cast<uint64_t*>(level2[b]);
                if (level3 == nullptr)
                    continue;
                // Leaves hold masks, not pointers, so the walk ends here. Empty slots are null,
                // which free accepts. Children go before the node that points to them.
                for (int c = 0; c < kLevel3Entries; ++c)
                    std::free(reinterpret_cast<uint64_t*>(level3[c]));
                std::free(level3);
            }
            std::free(level2);
        }
        std::free(level1);
    }
}

// NewNode and FreeNode use the result unchecked, so a node size without an entry in m_Spares would
// make them dereference null.
AddressRegistry::SpareNodes* AddressRegistry::SparesFor(int words)
{
    for (SpareNodes& spares : m_Spares)
    {
        if (spares.words == words)
            return &spares;
    }
    return nullptr;
}

uint64_t* AddressRegistry::NewNode(int words)
{
    SpareNodes* spares = SparesFor(words);
    // A spare needs no clearing, because nodes are handed to FreeNode when their last child or bit
    // is gone.
    uint64_t* node = spares->count > 0 ? spares->nodes[--spares->count]
                                       : static_cast<uint64_t*>(CheckedZeroedAllocate(uint64_t(words), sizeof(uint64_t)));
    if (node != nullptr)
        m_NodeBytes += uint64_t(words) * sizeof(uint64_t);
    return node;
}

void AddressRegistry::FreeNode(uint64_t* node, int words)
{
    SpareNodes* spares = SparesFor(words);
    if (spares->count < kSpareNodesPerSize)
        spares->nodes[spares->count++] = node;
    else
        std::free(node);
    // Subtracted even when the node is kept as a spare, so the byte count covers nodes in the
    // trees, not parked ones.
    m_NodeBytes -= uint64_t(words) * sizeof(uint64_t);
}

AddressRegistry::Region* AddressRegistry::FindRegion(uint32_t key) const
{
    const Region& last = m_Regions[m_LastRegion];
    // The root must be tested as well as the key: a released region keeps its old key, and an
    // unused one has key 0, which is also the key of the lowest 4 GB.
    if (last.root != nullptr && last.key == key)
        return const_cast<Region*>(&last);
    for (int i = 0; i < m_RegionLimit; ++i)
    {
        const Region& region = m_Regions[i];
        if (region.root != nullptr && region.key == key)
        {
            // This write happens in a const method, so even Contains needs the owner's lock.
            m_LastRegion = i;
            return const_cast<Region*>(&region);
        }
    }
    return nullptr;
}

bool AddressRegistry::Register(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    uint32_t key = uint32_t(uint64_t(address) >> 32);
    Region* region = FindRegion(key);
    if (region == nullptr)
    {
        // The search starts at 0, so slots of released regions are used again before the limit
        // grows.
        for (int i = 0; i < kRegionCount; ++i)
        {
            if (m_Regions[i].root == nullptr)
            {
                region = &m_Regions[i];
                if (i >= m_RegionLimit)
                    m_RegionLimit = i + 1;
                break;
            }
        }
        ROVED_CHECK(region != nullptr, false, "Using memoryadresses from more that 16GB of memory");
        region->root = NewNode(kLevel1Entries + 1);
        // The root is still null here, so the slot stays free for a later attempt.
        if (region->root == nullptr)
            return false;
        region->key = key;
    }

    // A first block in a new range needs one node per level: 129 + 129 + 33 + 17 words, or 2464
    // bytes. Later blocks nearby share these nodes.
    Path path = PathOf(address);
    uint64_t* level1 = region->root;
    auto* level2 = reinterpret_cast<uint64_t*>(level1[path.level1]);
    if (level2 == nullptr)
    {
        level2 = NewNode(kLevel2Entries + 1);
        if (level2 == nullptr)
            return false;
        level1[path.level1] = reinterpret_cast<uint64_t>(level2);
        ++CountOf(level1, kLevel1Entries);
    }
    auto* level3 = reinterpret_cast<uint64_t*>(level2[path.level2]);
    if (level3 == nullptr)
    {
        level3 = NewNode(kLevel3Entries + 1);
        if (level3 == nullptr)
            return false;
        level2[path.level2] = reinterpret_cast<uint64_t>(level3);
        ++CountOf(level2, kLevel2Entries);
    }
    auto* leaf = reinterpret_cast<uint64_t*>(level3[path.level3]);
    if (leaf == nullptr)
    {
        leaf = NewNode(kLeafMasks + 1);
        if (leaf == nullptr)
            return false;
        level3[path.level3] = reinterpret_cast<uint64_t>(leaf);
        ++CountOf(level3, kLevel3Entries);
    }
    uint64_t bit = uint64_t(1) << path.bit;
    // Registering a unit twice changes nothing and returns true, so a single Unregister removes
    // it. One bit is set whatever the block's size, as the size is not known here.
    if ((leaf[path.mask] & bit) == 0)
    {
        leaf[path.mask] |= bit;
        ++CountOf(leaf, kLeafMasks);
    }
    return true;
}

bool AddressRegistry::Unregister(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    Region* region = FindRegion(uint32_t(uint64_t(address) >> 32));
    if (region == nullptr)
        return false;
    Path path = PathOf(address);
    uint64_t* level1 = region->root;
    auto* level2 = reinterpret_cast<uint64_t*>(level1[path.level1]);
    if (level2 == nullptr)
        return false;
    auto* level3 = reinterpret_cast<uint64_t*>(level2[path.level2]);
    if (level3 == nullptr)
        return false;
    auto* leaf = reinterpret_cast<uint64_t*>(level3[path.level3]);
    if (leaf == nullptr)
        return false;
    uint64_t bit = uint64_t(1) << path.bit;
    // A second Unregister of the same pointer stops here, before the counts are touched.
    if ((leaf[path.mask] & bit) == 0)
        return false;
    leaf[path.mask] &= ~bit;

    // Release every node whose last live child went away.
    if (--CountOf(leaf, kLeafMasks) != 0)
        return true;
    FreeNode(leaf, kLeafMasks + 1);
    // The slot must be cleared before the parent itself may be released below, since a parent kept
    // as a spare has to be all zeros.
    level3[path.level3] = 0;
    if (--CountOf(level3, kLevel3Entries) != 0)
        return true;
    FreeNode(level3, kLevel3Entries + 1);
    level2[path.level2] = 0;
    if (--CountOf(level2, kLevel2Entries) != 0)
        return true;
    FreeNode(level2, kLevel2Entries + 1);
    level1[path.level1] = 0;
    if (--CountOf(level1, kLevel1Entries) != 0)
        return true;
    FreeNode(level1, kLevel1Entries + 1);
    // A null root marks the region slot as free.
    region->root = nullptr;
    return true;
}

bool AddressRegistry::Contains(const void* pointer) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    // PathOf would drop these bits, and a pointer into the middle of a registered unit would be
    // taken for its start.
    if ((address & 15) != 0)
        return false;
    const Region* region = FindRegion(uint32_t(uint64_t(address) >> 32));
    if (region == nullptr)
        return false;
    Path path = PathOf(address);
    auto* level2 = reinterpret_cast<const uint64_t*>(region->root[path.level1]);
    if (level2 == nullptr)
        return false;
    auto* level3 = reinterpret_cast<const uint64_t*>(level2[path.level2]);
    if (level3 == nullptr)
        return false;
    auto* leaf = reinterpret_cast<const uint64_t*>(level3[path.level3]);
    if (leaf == nullptr)
        return false;
    return (leaf[path.mask] >> path.bit) & 1;
}

// ---- Shards ----

bool ShardedAddressRegistry::Register(const void* pointer)
{
    // The shard depends on the address alone, so a block freed by another thread is looked up
    // where it was registered.
    Shard& shard = ShardOf(pointer);
    MutexLock lock(shard.mutex);
    return shard.registry.Register(pointer);
}

bool ShardedAddressRegistry::Unregister(const void* pointer)
{
    Shard& shard = ShardOf(pointer);
    MutexLock lock(shard.mutex);
    return shard.registry.Unregister(pointer);
}

bool ShardedAddressRegistry::Contains(const void* pointer)
{
    Shard& shard = ShardOf(pointer);
    MutexLock lock(shard.mutex);
    return shard.registry.Contains(pointer);
}

uint64_t ShardedAddressRegistry::GetBookkeepingBytes() const
{
    uint64_t bytes = 0;
    for (const Shard& shard : m_Shards)
    {
        // The shards are locked one after the other, so with other threads at work the sum is not
        // the state of a single moment.
        MutexLock lock(shard.mutex);
        bytes += shard.registry.GetBookkeepingBytes();
    }
    return bytes;
}
