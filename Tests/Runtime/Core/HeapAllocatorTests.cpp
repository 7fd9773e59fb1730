#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/DefaultAllocatorImpl.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"
#include "Runtime/Core/Allocator/Tlsf.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <random>
#include <vector>

namespace
{
// A heap whose realloc always moves the block, so a moving reallocation is
// exercised every time.
struct MovingHeap
{
    static void* Malloc(size_t size) { return std::malloc(size); }
    static void* Realloc(void* pointer, size_t size)
    {
        void* moved = std::malloc(size);
        std::memcpy(moved, pointer, std::min(size, malloc_usable_size(pointer)));
        std::free(pointer);
        return moved;
    }
    static void Free(void* pointer) { std::free(pointer); }
};

// A heap whose moving realloc hands the block it frees to the next allocation
// before the realloc returns, as another thread's allocation may take it.
struct ReusingHeap
{
    static inline void* s_Freed = nullptr;
    static inline std::function<void()> s_AfterFree;

    static void* Malloc(size_t size)
    {
        void* reused = s_Freed;
        s_Freed = nullptr;
        return reused != nullptr ? reused : std::malloc(size);
    }
    static void* Realloc(void* pointer, size_t size)
    {
        void* moved = std::malloc(size);
        std::memcpy(moved, pointer, std::min(size, malloc_usable_size(pointer)));
        s_Freed = pointer;
        if (s_AfterFree)
            s_AfterFree();
        return moved;
    }
    static void Free(void* pointer) { std::free(pointer); }
};

// A heap that cannot give blocks of a megabyte or more.
struct SmallHeap
{
    static void* Malloc(size_t size) { return size >= (1u << 20) ? nullptr : std::malloc(size); }
    static void* Realloc(void* pointer, size_t size) { return std::realloc(pointer, size); }
    static void Free(void* pointer) { std::free(pointer); }
};

using DefaultAllocator = RovedDefaultAllocator<LowLevelAllocator>;
using HeapAllocator = DynamicHeapAllocator<LowLevelAllocator>;
constexpr uint64_t kPoolSize = 1024 * 1024;
} // namespace

template class RovedDefaultAllocator<MovingHeap>;
template class RovedDefaultAllocator<ReusingHeap>;
template class DynamicHeapAllocator<SmallHeap>;

// Blocks past the small-block heap's 256 bytes come from the C heap.
TEST(DefaultAllocatorTest, BlockLayoutWithGapHeaderAndRegistry)
{
    DefaultAllocator allocator("test");
    auto* user = static_cast<unsigned char*>(allocator.Allocate(300, 16));
    const unsigned char* raw = user - 16; // malloc gives 16-aligned raw memory
    uint64_t header;
    std::memcpy(&header, user - 8, 8);
    EXPECT_EQ(300u * 2 + 1, header); // size × 2 with the gap flag
    uint32_t gap;
    std::memcpy(&gap, raw + 4, 4);
    EXPECT_EQ(8u, gap);
    EXPECT_EQ(0xAA, raw[0]);
    EXPECT_EQ(0xAA, raw[3]);
    EXPECT_EQ(300u, allocator.GetBlockSize(user));
    EXPECT_TRUE(allocator.Contains(user));
    EXPECT_FALSE(allocator.Contains(user + 16));
    EXPECT_EQ(300u, allocator.GetAllocatedMemorySize());
    allocator.Deallocate(user);
    EXPECT_FALSE(allocator.Contains(user));
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(DefaultAllocatorTest, MovingReallocationKeepsTheBytesAndTheRegistryFollows)
{
    RovedDefaultAllocator<MovingHeap> allocator("moving");
    auto* block = static_cast<unsigned char*>(allocator.Allocate(100, 64));
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<unsigned char>(i);
    auto* grown = static_cast<unsigned char*>(allocator.Reallocate(block, 1000, 64));
    ASSERT_NE(block, grown);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 64);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(i, grown[i]);
    EXPECT_TRUE(allocator.Contains(grown));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(1000u, allocator.GetBlockSize(grown));
    allocator.Deallocate(grown);
}

TEST(DefaultAllocatorTest, ABlockAtTheAddressAReallocationFreedStaysRegistered)
{
    RovedDefaultAllocator<ReusingHeap> allocator("reusing");
    void* block = allocator.Allocate(300, 16); // a C-heap block
    void* reused = nullptr;
    ReusingHeap::s_AfterFree = [&] { reused = allocator.Allocate(300, 16); };
    void* grown = allocator.Reallocate(block, 1000, 16);
    ReusingHeap::s_AfterFree = nullptr;
    ASSERT_EQ(block, reused) << "the new block took the freed address";
    EXPECT_TRUE(allocator.Contains(reused));
    EXPECT_TRUE(allocator.Contains(grown));
    EXPECT_EQ(2, allocator.GetNumberOfAllocations());
    EXPECT_TRUE(allocator.TryDeallocate(reused));
    EXPECT_TRUE(allocator.TryDeallocate(grown));
}

TEST(DefaultAllocatorTest, RegistryNodesAreReleasedWithTheirLastBlock)
{
    DefaultAllocator allocator("nodes");
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(allocator.Allocate(16 + i % 300, 16));
    for (void* block : blocks)
        ASSERT_TRUE(allocator.Contains(block));
    EXPECT_GT(allocator.GetBookkeepingSize(), 2000u * DefaultAllocator::kBlockOverhead);
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(0u, allocator.GetBookkeepingSize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(NewDeleteAllocatorTest, OwnsItsBlocksOnlyWhileTheyLive)
{
    IphoneNewLabelAllocator allocator("new_delete");
    DefaultAllocator other("other");
    void* mine = allocator.Allocate(40, 16);
    void* aligned = allocator.Allocate(40, 128);
    void* foreign = other.Allocate(40, 16);
    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_TRUE(allocator.Contains(aligned));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 128);
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_EQ(40u, allocator.GetBlockSize(mine));
    void* grown = allocator.Reallocate(mine, 4000, 16);
    EXPECT_EQ(4000u, allocator.GetBlockSize(grown));
    allocator.Deallocate(grown);
    allocator.Deallocate(aligned);
    other.Deallocate(foreign);
}

TEST(DynamicHeapAllocatorTest, PoolsServeSmallRequestsAndLargeOnesBypassThem)
{
    HeapAllocator allocator(kPoolSize, 0, true, "heap");
    void* small = allocator.Allocate(100, 16);
    EXPECT_EQ(1, allocator.GetPoolCount());
    EXPECT_EQ(kPoolSize, allocator.GetReservedMemorySize());

    void* quarter = allocator.Allocate(300 * 1024, 16); // fits the first pool
    EXPECT_EQ(1, allocator.GetPoolCount());
    EXPECT_EQ(kPoolSize, allocator.GetReservedMemorySize());

    void* big = allocator.Allocate(2 * kPoolSize, 16); // always a large block
    EXPECT_EQ(1, allocator.GetPoolCount());
    EXPECT_EQ(kPoolSize + 2 * kPoolSize, allocator.GetReservedMemorySize());
    EXPECT_TRUE(allocator.Contains(big));
    EXPECT_EQ(2 * kPoolSize, allocator.GetBlockSize(big));

    allocator.Deallocate(big);
    allocator.Deallocate(quarter);
    EXPECT_EQ(kPoolSize, allocator.GetReservedMemorySize());
    allocator.Deallocate(small); // the pool's last block releases the pool
    EXPECT_EQ(0, allocator.GetPoolCount());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
}

TEST(DynamicHeapAllocatorTest, QuarterPoolRequestsNeverOpenAnotherPool)
{
    HeapAllocator allocator(kPoolSize, 0, true, "heap");
    EXPECT_NE(nullptr, allocator.Allocate(300 * 1024, 16)); // no pool yet: a large block, none created
    EXPECT_EQ(0, allocator.GetPoolCount());
    std::vector<void*> blocks{allocator.Allocate(100, 16)}; // opens the pool
    for (int i = 0; i < 3; ++i)
        blocks.push_back(allocator.Allocate(300 * 1024, 16));
    void* fourth = allocator.Allocate(300 * 1024, 16); // the pool is full: large block
    EXPECT_EQ(1, allocator.GetPoolCount());
    EXPECT_EQ(kPoolSize + 2 * 300 * 1024, allocator.GetReservedMemorySize());
    allocator.Deallocate(fourth);
    for (void* block : blocks)
        allocator.Deallocate(block);
}

TEST(DynamicHeapAllocatorTest, ReallocationKeepsContentAcrossPoolAndLargeBlocks)
{
    HeapAllocator allocator(kPoolSize, 0, true, "heap");
    auto* block = static_cast<char*>(allocator.Allocate(64, 16));
    std::strcpy(block, "kept across moves");
    block = static_cast<char*>(allocator.Reallocate(block, 4096, 16));
    EXPECT_STREQ("kept across moves", block);
    block = static_cast<char*>(allocator.Reallocate(block, 3 * kPoolSize, 16));
    EXPECT_STREQ("kept across moves", block);
    EXPECT_EQ(nullptr, allocator.Reallocate(block, 0, 16));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DynamicHeapAllocatorTest, LargeAllocationProbesFourTimesThenGivesUp)
{
    DynamicHeapAllocator<SmallHeap> allocator(kPoolSize / 4, 0, true, "small");
    ConsoleCapture console;
    EXPECT_EQ(nullptr, allocator.Allocate(2 * kPoolSize, 16));
    const std::string& text = console.Text();
    for (int attempt = 1; attempt <= 4; ++attempt)
    {
        std::string probe = "DynamicHeapAllocator allocation probe " + std::to_string(attempt) +
                            " failed - Could not get memory for large allocation 2097152.\n";
        EXPECT_NE(std::string::npos, text.find(probe)) << attempt;
    }
    EXPECT_NE(std::string::npos,
              text.find("DynamicHeapAllocator out of memory - Could not get memory for large allocation 2097152!\n"));
}

TEST(TlsfTest, PoolBelowTheMinimumIsRefused)
{
    std::vector<unsigned char> memory(8192);
    ConsoleCapture console;
    EXPECT_EQ(nullptr, tlsf_create(memory.data(), kTlsfMinimumPoolSize - 1));
    EXPECT_EQ("tlsf_create: Pool size must be at least 6576 bytes.\n", console.Text());
    EXPECT_NE(nullptr, tlsf_create(memory.data(), kTlsfMinimumPoolSize));
}

TEST(TlsfTest, RandomWorkloadKeepsThePoolConsistentAndFreesBackToOneBlock)
{
    std::vector<uint64_t> memory(512 * 1024 / 8);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.size() * 8);
    ASSERT_NE(nullptr, tlsf);
    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = 1 + random() % 2000;
            size_t alignment = size_t(8) << (random() % 5);
            auto* block = static_cast<unsigned char*>(tlsf_memalign(tlsf, alignment, size));
            if (block == nullptr)
                continue;
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment);
            ASSERT_GE(tlsf_block_size(block), size);
            std::memset(block, int(size & 0xFF), size);
            live.emplace_back(block, size);
        }
        else
        {
            size_t index = random() % live.size();
            auto [block, size] = live[index];
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(int(size & 0xFF), block[i]);
            tlsf_free(tlsf, block);
            live[index] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(0, tlsf_check(tlsf));
    for (auto [block, size] : live)
        tlsf_free(tlsf, block);
    int freeBlocks = 0;
    tlsf_walk_pool(
        tlsf, [](void*, size_t, int used, void* count) { *static_cast<int*>(count) += used ? 100 : 1; }, &freeBlocks);
    EXPECT_EQ(1, freeBlocks);
}

TEST(DebugAllocatorTest, BlocksEndAtTheGuardPage)
{
    DebugAllocator allocator("debug");
    auto* block = static_cast<char*>(allocator.Allocate(4096, 16));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(4096u, allocator.GetBlockSize(block));
    std::memset(block, 1, 4096);
    EXPECT_EQ(0u, (reinterpret_cast<uintptr_t>(block) + 4096) % 4096);
    block = static_cast<char*>(allocator.Reallocate(block, 8192, 16));
    EXPECT_EQ(1, block[4095]);
    allocator.Deallocate(block);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(DebugAllocatorDeathTest, WritingPastTheBlockFaultsInGuardModeTwo)
{
    auto overrun = [](int mode) {
        DebugAllocator allocator("debug");
        allocator.SetGuardMode(mode);
        auto* block = static_cast<volatile char*>(allocator.Allocate(4096, 16));
        block[4096] = 1;
        std::exit(0);
    };
    EXPECT_DEATH(overrun(2), ""); // a fault (a sanitizer may report it before dying)
    EXPECT_EXIT(overrun(0), ::testing::ExitedWithCode(0), "");
}
