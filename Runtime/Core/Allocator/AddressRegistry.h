#pragma once

#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>

// Constant-time membership of 16-byte address units handed out by one allocator:
// per 4-GB range of the address space a four-level radix tree over the low 32
// address bits, whose leaves are bit masks. Not thread-safe: the owner locks.
class AddressRegistry
{
public:
    AddressRegistry() = default;
    ~AddressRegistry();
    AddressRegistry(const AddressRegistry&) = delete;
    AddressRegistry& operator=(const AddressRegistry&) = delete;

    // False when the address lies in a 4-GB range beyond the registry's capacity
    // (logged once per call); the block is then untracked.
    bool Register(const void* pointer);
    // Returns whether the pointer was registered.
    bool Unregister(const void* pointer);
    bool Contains(const void* pointer) const;

    // Bytes held by the tree nodes.
    uint64_t GetBookkeepingBytes() const { return m_NodeBytes; }

    // The iOS address space needs five 4-GB ranges at most; a 64-bit Linux process
    // spreads its heap (brk heap, per-thread arenas, mapped large blocks) over many
    // more, so the registry has room for more ranges here.
    static constexpr int kRegionCount = 64;

private:
    struct Region
    {
        uint32_t key;
        uint64_t* root;
    };

    Region* FindRegion(uint32_t key) const;
    uint64_t* NewNode(int words);
    void FreeNode(uint64_t* node, int words);

    // A released node is all zeros again; a few are kept for reuse, so a block
    // allocated and freed over and over does not rebuild its path each time.
    static constexpr int kSpareNodesPerSize = 4;
    struct SpareNodes
    {
        int words;
        int count;
        uint64_t* nodes[kSpareNodesPerSize];
    };
    SpareNodes* SparesFor(int words);

    SpareNodes m_Spares[3] = {{129, 0, {}}, {33, 0, {}}, {17, 0, {}}};
    Region m_Regions[kRegionCount] = {};
    int m_RegionLimit = 0; // regions at or above this index have never been used
    mutable int m_LastRegion = 0; // most blocks come from the range used last
    uint64_t m_NodeBytes = 0;
};

// The registry of blocks that any thread allocates and frees: shards by address,
// each under a lock of its own, so threads seldom meet on one lock. The blocks a
// leaf of the tree covers (8 KB of addresses) share a shard; the shard mixes in
// the higher address bits, as the C heap gives each thread an arena of its own
// at the same offsets from an aligned base.
class ShardedAddressRegistry
{
public:
    bool Register(const void* pointer);
    bool Unregister(const void* pointer);
    bool Contains(const void* pointer);
    uint64_t GetBookkeepingBytes() const;

    static constexpr int kShardBits = 3;
    static constexpr int kShardCount = 1 << kShardBits;

private:
    struct alignas(64) Shard
    {
        mutable Mutex mutex;
        AddressRegistry registry;
    };
    Shard& ShardOf(const void* pointer)
    {
        const uint64_t leaf = uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 13;
        return m_Shards[(leaf * 0x9E3779B97F4A7C15ull) >> (64 - kShardBits)];
    }

    Shard m_Shards[kShardCount];
};
