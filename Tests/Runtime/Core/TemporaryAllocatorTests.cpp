/*
 * Tests the short-lived memory allocators: a stack that grows between frames, a linear allocator
 * shared by threads, a page table with a bump cursor, and a layout that packs several arrays into
 * one block. Most cases fill an allocator up to or just past a limit, then check where the next
 * block lands or what is logged. Requests that do not fit the stack or the linear allocator go to
 * an overflow label, and the tests follow such blocks until they are freed.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MultiArrayLayout.h"
#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr uint64_t kMegabyte = 1024 * 1024;
}

TEST(StackAllocatorTest, OverflowGoesToTheOverflowLabelAndTheNextMaintenanceGrows)
{
    struct Case
    {
        uint64_t first, second, grownTo;
    };
    // 1 MB + 600 KB doubles to 2 MB; 1 MB + 1.5 MB doubles to 2 MB then adds 1 MB.
    for (Case c : {Case{600 * 1024, 600 * 1024, 2 * kMegabyte}, Case{512 * 1024, 1536 * 1024, 3 * kMegabyte}})
    {
        StackAllocator stack(kMegabyte, kMemTempJobAlloc, "stack");
        void* a = stack.Allocate(c.first, 16);
        // Neither second request fits: after 600 KB of 1024 KB only 424 KB remain, and after 512
        // KB only 512 KB remain for 1536 KB.
        void* b = stack.Allocate(c.second, 16);
        EXPECT_TRUE(stack.InBlock(a));
        EXPECT_FALSE(stack.InBlock(b));
        // The overflow block belongs to the label given to the constructor, so that label's
        // allocator can tell its size.
        EXPECT_EQ(c.second, GetMemoryManager().GetAllocator(kMemTempJobAlloc)->GetBlockSize(b));
        stack.PerFrameMaintenance(false); // blocks still live: no growth
        EXPECT_EQ(kMegabyte, stack.GetStackBlockSize());
        stack.Deallocate(b);
        stack.Deallocate(a);
        // Growth needs both blocks gone, since a new stack block could not keep the addresses of
        // live ones.
        stack.PerFrameMaintenance(false);
        EXPECT_EQ(c.grownTo, stack.GetStackBlockSize());
    }
}

TEST(StackAllocatorTest, BlocksFreedOutOfOrderArePoppedOnceTheTopGoes)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "stack");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    // Freeing b and then a leaves c on top, so their space cannot be reclaimed yet. Freeing c lets
    // the stack drop all three at once.
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.Contains(c));
    stack.Deallocate(c);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    // Empty again: the next block starts where the first did.
    EXPECT_EQ(a, stack.Allocate(100, 16));
}

TEST(StackAllocatorTest, TopBlockGrowsInPlace)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "stack");
    void* a = stack.Allocate(100, 16);
    void* top = stack.Allocate(100, 16);
    // Nothing lies above the top block, so it can extend from 100 to 1000 bytes without changing
    // address.
    EXPECT_EQ(top, stack.Reallocate(top, 1000, 16));
    EXPECT_EQ(1000u, stack.GetBlockSize(top));
    void* moved = stack.Reallocate(a, 200, 16); // not the top: must move
    EXPECT_NE(a, moved);
    stack.Deallocate(moved);
    stack.Deallocate(top);
}

TEST(ThreadsafeLinearAllocatorTest, OversizedRequestsTakeTheOverflowLabel)
{
    ThreadsafeLinearAllocator allocator(0x40000, 64, "jobs");
    // Both sides of the limit: 262112 + 31 = 262143 still fits below 0x40000 (262144), while
    // 262113 + 31 = 262144 does not.
    void* fits = allocator.Allocate(262112, 16); // 262112 + 16 + 15 < 262144
    void* overflows = allocator.Allocate(262113, 16);
    EXPECT_TRUE(allocator.Contains(fits));
    EXPECT_EQ(1, allocator.GetOverflowCount());
    uint64_t tag;
    // The 8 bytes just before a block hold its tag. Bit 8 is set for this overflow block, and bits
    // 32 to 59 hold the live marker.
    std::memcpy(&tag, static_cast<char*>(overflows) - 8, 8);
    EXPECT_TRUE(tag & (1u << 8));
    EXPECT_EQ(uint32_t(ThreadsafeLinearAllocator::kLiveMarker), uint32_t((tag >> 32) & 0x0FFFFFFF));
    allocator.Deallocate(overflows);
    allocator.Deallocate(fits);
    EXPECT_EQ(0, allocator.GetOverflowCount());
}

TEST(ThreadsafeLinearAllocatorTest, DoubleFreeAndLeaksAreReported)
{
    ThreadsafeLinearAllocator allocator(0x40000, 64, "jobs");
    void* block = allocator.Allocate(64, 16);
    // The capture covers both frees, so a count of exactly one also shows that the first, valid
    // free logs nothing.
    LogCapture log;
    allocator.Deallocate(block);
    allocator.Deallocate(block);
    EXPECT_EQ(1u, log.CountContaining("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));

    // This block is left live on purpose, so that the maintenance call with true has a leak to
    // report.
    allocator.Allocate(64, 16);
    allocator.PerFrameMaintenance(true);
    EXPECT_TRUE(log.Contains("There are remaining Allocations on the JobTempAlloc. This is a leak"));
}

TEST(ThreadsafeLinearAllocatorTest, BlocksAreRecycledWhenTheirAllocationsAreGone)
{
    ThreadsafeLinearAllocator allocator(0x40000, 4, "jobs");
    for (int round = 0; round < 20; ++round)
    {
        std::vector<void*> blocks;
        // At most four 60000-byte allocations fit in a 262144-byte block, so ten need three blocks
        // (4 + 4 + 2). Twenty rounds stay within four blocks only if emptied ones are used again.
        for (int i = 0; i < 10; ++i)
            blocks.push_back(allocator.Allocate(60000, 16));
        for (void* block : blocks)
            allocator.Deallocate(block);
    }
    EXPECT_LE(allocator.GetBlockCount(), 4);
    EXPECT_EQ(0, allocator.GetOverflowCount());
}

TEST(ThreadsafeLinearAllocatorTest, StressManyThreadsAllocateAndFreeAcrossThreads)
{
    ThreadsafeLinearAllocator allocator(0x40000, 64, "jobs");
    std::atomic<void*> handoff[8] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i)
            {
                // Sizes run from 16 to 64 bytes in steps of 8.
                auto* block = static_cast<uint32_t*>(allocator.Allocate(16 + (i % 7) * 8, 16));
                block[0] = uint32_t(t * 100000 + i);
                // Free what the neighbour handed over: blocks travel between threads.
                void* previous = handoff[(t + 1) % 8].exchange(block);
                // Null comes back only from the first exchange on a slot; later ones return the
                // block stored before.
                if (previous != nullptr)
                    allocator.Deallocate(previous);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each slot still holds the last block stored in it, so eight are left, and the main thread
    // must free them before the total can reach zero.
    for (std::atomic<void*>& slot : handoff)
        allocator.Deallocate(slot.load());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(PageAllocatorTest, TheTableHoldsEightThousandOneHundredNinetyTwoPages)
{
    PageAllocator pages("TestPages", kMemDefault);
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, pages.AllocatePage(16));
    // Starts after the table is full, so only the request beyond the limit is counted.
    LogCapture log;
    EXPECT_EQ(nullptr, pages.AllocatePage(16));
    EXPECT_EQ(1u, log.CountContaining("TestPages Page Allocator out of memory. Maximum allowed memory: 256.0 MB"));
    pages.ReleaseAllPages();
    EXPECT_EQ(0, pages.GetPageCount());
}

TEST(PageAllocatorTest, CursorBumpsAndTakesLargerPagesForLargeRequests)
{
    PageAllocator pages("Cursor", kMemDefault);
    PageAllocatorCursor cursor(pages);
    auto* first = static_cast<char*>(cursor.Allocate(100));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 128);
    // The cursor adds no padding here: the second block starts exactly 100 bytes after the first.
    EXPECT_EQ(first + 100, cursor.Allocate(50));
    cursor.Allocate(0x10000); // bigger than a page: a page of its own size
    EXPECT_EQ(2, pages.GetPageCount());
}

TEST(MultiArrayLayoutTest, OneBlockHoldsTheRecordAndItsArrays)
{
    struct Record
    {
        float* positions;
        int* parents;
    };
    Record* record = nullptr;
    MultiArrayLayout::Entry entries[3];
    MultiArrayLayout layout(entries, 3);
    layout.Init();
    // A parent of -1 marks the root, whose first argument is the address of the pointer to fill
    // in. For the entries below, it is the offset of a pointer field inside the parent record.
    int32_t recordEntry = layout.AddArray(reinterpret_cast<uint64_t>(&record), -1, sizeof(Record), 1, 16);
    layout.AddArray(offsetof(Record, positions), recordEntry, sizeof(float), 10, 16);
    layout.AddArray(offsetof(Record, parents), recordEntry, sizeof(int), 3, 64);
    EXPECT_EQ(64u, layout.GetAlignment());
    void* block = layout.Allocate(kMemDefault);
    ASSERT_EQ(block, record);
    // With 8-byte pointers the record takes 16 bytes, so positions starts at 16 and its 40 bytes
    // end at 56. The 64-byte alignment of parents moves it to 64, and its 12 bytes bring the total
    // to 76.
    EXPECT_EQ(reinterpret_cast<char*>(block) + 16, reinterpret_cast<char*>(record->positions));
    EXPECT_EQ(reinterpret_cast<char*>(block) + 64, reinterpret_cast<char*>(record->parents));
    EXPECT_EQ(64u + 12, layout.GetTotalSize());
    FreeWithLabel(block, kMemDefault);
}
