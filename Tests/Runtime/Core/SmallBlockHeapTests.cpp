#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/HeapBlockHeader.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/SmallBlockHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <random>
#include <thread>
#include <vector>

namespace
{
using CountedAllocator = RovedDefaultAllocator<LowLevelAllocator>;

// An allocator's figures, compared whole.
struct Figures
{
    uint64_t bytes;
    int32_t count;
    bool operator==(const Figures&) const = default;
};

Figures FiguresOf(BaseAllocator& allocator)
{
    return {allocator.GetAllocatedMemorySize(), allocator.GetNumberOfAllocations()};
}

void RunOnThread(const std::function<void()>& body)
{
    std::thread thread(body);
    thread.join();
}
} // namespace

// ---- Ownership ----

// Only the start of a live block is a block: everything else near one, or a
// block of another owner, or a freed one, is refused without a lock, and the
// manager never hands such a pointer to the C heap.
TEST(SmallBlockHeapTest, OnlyTheStartOfALiveBlockOfTheOwnerIsOwned)
{
    CountedAllocator mine("mine");
    CountedAllocator other("other");
    auto* block = static_cast<char*>(mine.Allocate(100, 16));
    auto* freed = static_cast<char*>(mine.Allocate(100, 16));
    auto* others = static_cast<char*>(other.Allocate(100, 16));
    void* cHeap = std::malloc(100);
    mine.Deallocate(freed);

    struct Case
    {
        const void* pointer;
        SmallBlockHeap::Ownership expected;
    };
    const uint64_t owner = mine.GetSmallBlockRoute().owner;
    const Case cases[] = {
        {block, SmallBlockHeap::Ownership::Owned},
        {block + 16, SmallBlockHeap::Ownership::NotOwned},
        {block + 1, SmallBlockHeap::Ownership::NotOwned},
        {block - 16, SmallBlockHeap::Ownership::NotOwned}, // the slot's prefix
        {freed, SmallBlockHeap::Ownership::NotOwned},
        {others, SmallBlockHeap::Ownership::NotOwned},
        {reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(0xFFFF)),
         SmallBlockHeap::Ownership::NotOwned}, // the span header
        {cHeap, SmallBlockHeap::Ownership::OutsideHeap},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, SmallBlockHeap::OwnershipOf(c.pointer, owner)) << (&c - cases);
        EXPECT_EQ(c.expected == SmallBlockHeap::Ownership::Owned, mine.Contains(c.pointer)) << (&c - cases);
    }

    // Neither the allocator nor the manager frees a pointer that is no block.
    const Figures before = FiguresOf(mine);
    EXPECT_FALSE(mine.TryDeallocate(block + 16));
    FreeWithLabel(block + 16, kMemDefault);
    FreeWithLabel(freed, kMemDefault);
    EXPECT_EQ(before, FiguresOf(mine));
    EXPECT_TRUE(mine.Contains(block));

    std::free(cHeap);
    mine.Deallocate(block);
    other.Deallocate(others);
    EXPECT_EQ((Figures{0, 0}), FiguresOf(mine));
}

TEST(SmallBlockHeapTest, SlotsServeOneToTwoHundredFiftySixBytesAtTheDefaultAlignment)
{
    CountedAllocator allocator("sizes");
    struct Case
    {
        uint64_t size;
        int alignment;
        bool small;
    };
    const Case cases[] = {{1, 16, true}, {16, 16, true}, {17, 16, true}, {256, 16, true},
                          {257, 16, false}, {64, 32, false}, {0, 16, false}};
    for (const Case& c : cases)
    {
        void* block = allocator.Allocate(c.size, c.alignment);
        EXPECT_EQ(c.small, SmallBlockHeap::InHeap(block)) << c.size << " " << c.alignment;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % uint64_t(c.alignment));
        EXPECT_EQ(c.size, allocator.GetBlockSize(block));
        std::memset(block, 0x5A, c.size);
        allocator.Deallocate(block);
    }
    EXPECT_EQ((Figures{0, 0}), FiguresOf(allocator));
}

TEST(SmallBlockHeapTest, ReallocationStaysInTheSlotWhileItsClassHoldsTheSize)
{
    CountedAllocator allocator("resize");
    auto* block = static_cast<char*>(allocator.Allocate(20, 16));
    std::memcpy(block, "kept across resizes", 20);

    EXPECT_EQ(block, allocator.Reallocate(block, 32, 16)); // the 32-byte class holds it
    EXPECT_EQ(32u, allocator.GetBlockSize(block));
    EXPECT_EQ((Figures{32, 1}), FiguresOf(allocator));

    auto* moved = static_cast<char*>(allocator.Reallocate(block, 200, 16));
    EXPECT_NE(block, moved);
    EXPECT_STREQ("kept across resizes", moved);
    EXPECT_FALSE(allocator.Contains(block));

    auto* large = static_cast<char*>(allocator.Reallocate(moved, 5000, 16));
    EXPECT_FALSE(SmallBlockHeap::InHeap(large));
    EXPECT_STREQ("kept across resizes", large);
    EXPECT_EQ((Figures{5000, 1}), FiguresOf(allocator));
    allocator.Deallocate(large);
}

// ---- Threads ----

// A block freed on another thread joins that thread's free slots, which hand it
// out next; the owner's figures come out exact either way.
TEST(SmallBlockHeapTest, ABlockFreedOnAnotherThreadIsReusedThere)
{
    CountedAllocator allocator("cross-thread");
    std::vector<void*> blocks;
    RunOnThread([&] {
        for (int i = 0; i < 100; ++i)
            blocks.push_back(allocator.Allocate(48, 16));
    });
    EXPECT_EQ((Figures{4800, 100}), FiguresOf(allocator));

    RunOnThread([&] {
        for (void* block : blocks)
            EXPECT_TRUE(allocator.TryDeallocate(block));
        EXPECT_EQ((Figures{0, 0}), FiguresOf(allocator));
        void* again = allocator.Allocate(48, 16);
        EXPECT_EQ(blocks.back(), again);
        allocator.Deallocate(again);
    });
    for (void* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ((Figures{0, 0}), FiguresOf(allocator));
}

// An ending thread's free slots go back to the shared list of their class.
TEST(SmallBlockHeapTest, AnEndingThreadHandsItsFreeSlotsBack)
{
    constexpr uint64_t kSize = 240; // a class little else uses
    CountedAllocator allocator("ending");
    uint64_t sharedAtTheEnd = 0;
    uint32_t keptAtTheEnd = 0;
    RunOnThread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.push_back(allocator.Allocate(kSize, 16));
        for (void* block : blocks)
            allocator.Deallocate(block);
        keptAtTheEnd = SmallBlockHeap::ThreadFreeSlotCount(kSize);
        sharedAtTheEnd = SmallBlockHeap::SharedFreeSlotCount(kSize);
    });
    EXPECT_GT(keptAtTheEnd, 0u);
    EXPECT_EQ(sharedAtTheEnd + keptAtTheEnd, SmallBlockHeap::SharedFreeSlotCount(kSize));
}

namespace
{
// Frees and allocates from a thread-exit handler that runs after the thread's
// heap has ended (keys' handlers run in the order the keys were made).
struct LateExitHandler
{
    CountedAllocator* allocator;
    bool usedTheSharedLists = false;

    static void Run(void* self)
    {
        auto* handler = static_cast<LateExitHandler*>(self);
        void* block = handler->allocator->Allocate(80, 16);
        handler->allocator->Deallocate(block);
        // A thread with a heap would keep the freed slot.
        handler->usedTheSharedLists = SmallBlockHeap::ThreadFreeSlotCount(80) == 0;
    }
};
} // namespace

TEST(SmallBlockHeapTest, ExitHandlersAfterTheThreadHeapEndsUseTheSharedLists)
{
    CountedAllocator allocator("late");
    void* first = allocator.Allocate(80, 16); // the thread heaps' key exists before this test's
    allocator.Deallocate(first);
    pthread_key_t key;
    ASSERT_EQ(0, pthread_key_create(&key, &LateExitHandler::Run));
    LateExitHandler handler{&allocator};
    RunOnThread([&] {
        allocator.Deallocate(allocator.Allocate(80, 16));
        pthread_setspecific(key, &handler);
    });
    pthread_key_delete(key);
    EXPECT_TRUE(handler.usedTheSharedLists);
    EXPECT_EQ((Figures{0, 0}), FiguresOf(allocator));
}

// ---- Accounting ----

// The peak is read after the blocks are gone: each thread's high water keeps it.
TEST(SmallBlockHeapTest, ThePeakOutlivesTheBlocksOnEveryThread)
{
    CountedAllocator allocator("peak");
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(allocator.Allocate(100, 16));
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(1000u, allocator.GetPeakAllocatedMemorySize());

    RunOnThread([&] {
        void* large = allocator.Allocate(3000, 16);
        allocator.Deallocate(large);
    });
    EXPECT_EQ(3000u, allocator.GetPeakAllocatedMemorySize());
    EXPECT_EQ((Figures{0, 0}), FiguresOf(allocator));
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
}

// Threads allocating, trading and freeing blocks of several labels at once: no
// block is handed out twice (each carries its owner's pattern to the end), and
// every figure comes back exact once they are done. Under ThreadSanitizer this
// also checks the thread caches, the shared lists and the counters for races.
TEST(SmallBlockHeapStressTest, ThreadsTradingBlocksKeepThemApartAndTheFiguresExact)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 3; // threads end and new ones start between rounds
    constexpr int kStepsPerRound = 4000;
    CountedAllocator counted("stress");
    BaseAllocator* baseObject = GetMemoryManager().GetAllocator(kMemBaseObject);
    const Figures baseObjectBefore = FiguresOf(*baseObject);

    struct Block
    {
        unsigned char* memory;
        uint64_t size;
        int kind; // 0: the counted allocator, 1: label BaseObject, 2: global new
        unsigned char pattern;
    };
    std::mutex exchangeLock;
    std::vector<Block> exchange;

    auto allocate = [&](std::mt19937& random) {
        Block block{nullptr, 1 + random() % 300, int(random() % 3), static_cast<unsigned char>(random())};
        switch (block.kind)
        {
        case 0: block.memory = static_cast<unsigned char*>(counted.Allocate(block.size, 16)); break;
        case 1: block.memory = static_cast<unsigned char*>(ROVED_MALLOC(kMemBaseObject, block.size)); break;
        default: block.memory = static_cast<unsigned char*>(::operator new(block.size)); break;
        }
        std::memset(block.memory, block.pattern, block.size);
        return block;
    };
    auto release = [&](const Block& block) {
        for (uint64_t i = 0; i < block.size; ++i)
            ASSERT_EQ(block.pattern, block.memory[i]);
        switch (block.kind)
        {
        case 0: ASSERT_TRUE(counted.TryDeallocate(block.memory)); break;
        case 1: ROVED_FREE(kMemBaseObject, block.memory); break;
        default: ::operator delete(block.memory); break;
        }
    };

    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, seed = round * kThreads + t] {
                std::mt19937 random(seed);
                std::vector<Block> mine;
                for (int step = 0; step < kStepsPerRound; ++step)
                {
                    const unsigned choice = random() % 8;
                    if (choice < 4 || mine.empty())
                    {
                        mine.push_back(allocate(random));
                    }
                    else if (choice < 6)
                    {
                        const size_t index = random() % mine.size();
                        release(mine[index]);
                        mine[index] = mine.back();
                        mine.pop_back();
                    }
                    else
                    {
                        // Hand one block over and take another thread's, if any.
                        std::lock_guard<std::mutex> lock(exchangeLock);
                        exchange.push_back(mine.back());
                        mine.pop_back();
                        const size_t index = random() % exchange.size();
                        mine.push_back(exchange[index]);
                        exchange[index] = exchange.back();
                        exchange.pop_back();
                    }
                }
                // Half stays behind for the next round's threads to free.
                std::lock_guard<std::mutex> lock(exchangeLock);
                for (size_t i = 0; i < mine.size(); ++i)
                {
                    if (i % 2 == 0)
                        release(mine[i]);
                    else
                        exchange.push_back(mine[i]);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const Block& block : exchange)
        release(block);
    EXPECT_EQ((Figures{0, 0}), FiguresOf(counted));
    EXPECT_EQ(baseObjectBefore, FiguresOf(*baseObject));
}
