/*
 * Checks the memory manager through its labelled allocation functions, the global new and delete
 * operators, and its allocation counters. A request names a label, the label selects an allocator,
 * and the tests then ask that allocator about ownership, size or totals. Most tests share the
 * process's one manager with whatever threads are still running, so they compare differences or
 * look at single blocks rather than absolute totals. Tests of start-up options and shutdown build
 * a separate manager and call its methods directly, because the free functions go to the process's
 * manager.
 */
#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/HeapBlockHeader.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryLabelNames.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The total belongs to the allocator, not the label: labels mapped to the same allocator share it.
// Only the difference between two readings says something about one block.
uint64_t Used(MemoryLabel label)
{
    return GetMemoryManager().GetAllocator(label)->GetAllocatedMemorySize();
}

// A manager of its own, installed from the given command line, for examining
// the label mapping without disturbing the process's manager. Managers live for
// the whole process, so it is never destroyed.
MemoryManager& InstallSeparateManager(std::vector<const char*> arguments)
{
    // The options have to be in place before the manager is constructed and set up. The plain
    // runner command line is put back before returning, so later code does not see this test's
    // switches.
    SetCommandLine(int(arguments.size()), arguments.data());
    // Kept reachable to the end: managers are never destroyed.
    static auto* managers = new std::vector<void*>();
    // Raw memory from the C heap with placement new keeps the manager object itself out of the
    // operator new that the process's manager serves.
    managers->push_back(std::malloc(sizeof(MemoryManager)));
    auto* manager = new (managers->back()) MemoryManager();
    LogCapture ignoreTheSecondThreadTempAllocator;
    manager->SetupThreadTempAllocator(0x10000);
    static const char* const kRunner[] = {"tests"};
    SetCommandLine(1, kRunner);
    return *manager;
}
} // namespace

TEST(MemoryManagerTest, ZeroSizesAndAlignmentsAreRounded)
{
    // The two routes round zero differently: operator new gives a block of 4 bytes, the labelled
    // call below a block of 1. Neither returns null.
    void* fromNew = ::operator new(0);
    ASSERT_NE(nullptr, fromNew);
    EXPECT_EQ(4u, GetMemoryManager().FindOwningAllocator(fromNew)->GetBlockSize(fromNew));
    // Writes all four bytes, since the reported size must really be usable.
    std::memset(fromNew, 0x5A, 4);
    ::operator delete(fromNew);

    void* oneByte = AllocateWithOptions(0, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_EQ(1u, GetMemoryManager().GetAllocator(kMemDefault)->GetBlockSize(oneByte));
    FreeWithLabel(oneByte, kMemDefault);

    struct Case
    {
        int requested;
        uintptr_t rounded;
    };
    // Alignments are raised to at least 16 and then to a power of two: 4 becomes 16, 20 becomes
    // 32, and 64 stays as it is.
    for (Case c : {Case{4, 16}, Case{20, 32}, Case{64, 64}})
    {
        for (int i = 0; i < 8; ++i)
        {
            void* block = AllocateWithOptions(24, c.requested, kMemDefault, 0, "", __LINE__);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % c.rounded) << c.requested;
            FreeWithLabel(block, kMemDefault);
        }
    }
}

TEST(MemoryManagerTest, OverflowingSizesAreRefusedWithoutTheOutOfMemoryReport)
{
    // This is 2^64 - 100. The number itself is valid, but adding 100 or more bytes of overhead
    // wraps past zero, and an unchecked sum would ask for a tiny block.
    const uint64_t huge = ~uint64_t(0) - 99;
    {
        LogCapture log;
        // "May fail" lowers the overflow report to a warning but does not silence it; the result
        // is null in both cases.
        EXPECT_EQ(nullptr, AllocateWithOptions(huge, 16, kMemDefault, kAllocateOptionMayFail, "", __LINE__));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Overflow in memory allocator.", log.Entries()[0].message);
        EXPECT_EQ(kLogTypeWarning, log.Entries()[0].type);
    }
    {
        LogCapture log;
        EXPECT_EQ(nullptr, AllocateWithOptions(huge, 16, kMemDefault, kAllocateOptionNone, "", __LINE__));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
        // An overflow is refused before any allocator is tried, so the out-of-memory report must
        // not appear as well.
        EXPECT_FALSE(log.Contains("Could not allocate memory"));
    }
}

TEST(MemoryManagerTest, ArrayProductThatOverflowsIsRefused)
{
    LogCapture log;
    // The product is 2^66, which is 0 in 64 bits. Without the check this would pass as a zero-size
    // request and return a block far too small for the array.
    EXPECT_EQ(nullptr, AllocateArrayZeroed(uint64_t(1) << 33, uint64_t(1) << 33, 16, kMemDefault,
                                           kAllocateOptionNone, "", __LINE__));
    EXPECT_TRUE(log.Contains("Overflow in memory allocator."));

    // An ordinary product, 100 * 3 = 300 bytes, succeeds and every byte reads as zero.
    auto* zeroed = static_cast<unsigned char*>(AllocateArrayZeroed(100, 3, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(nullptr, zeroed);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(0, zeroed[i]);
    FreeWithLabel(zeroed, kMemDefault);
}

TEST(MemoryManagerTest, OutOfMemoryReportNamesTheLabelAndAllocators)
{
    ConsoleCapture console;
    LogCapture log;
    // 2^62 is 4611686018427387904, the figure in the report. It leaves room for overhead without
    // wrapping, so it passes the overflow check and fails only when the memory is requested. The
    // report shows alignment 16 for the requested 8 because it prints the rounded value.
    const uint64_t impossible = uint64_t(1) << 62;
    EXPECT_EQ(nullptr, AllocateWithOptions(impossible, 8, kMemBaseObject, 0, "SomeFile.cpp", 42));
    const std::string& text = console.Text();
    EXPECT_NE(std::string::npos, text.find("Could not allocate memory: System out of memory!\n"));
    EXPECT_NE(std::string::npos,
              text.find("Trying to allocate: 4611686018427387904B with 16 alignment. MemoryLabel: BaseObject\n"));
    EXPECT_NE(std::string::npos, text.find("Allocation happend at: Line:42 in SomeFile.cpp\n"));
    EXPECT_NE(std::string::npos, text.find("[ ALLOC_GAMEOBJECT ] used: "));
    // The whole overview arrives as one record, not one for each allocator.
    EXPECT_EQ(1u, log.CountContaining("Memory overview"));

    // With "may fail" there is no report at all.
    log.Clear();
    EXPECT_EQ(nullptr, AllocateWithOptions(impossible, 8, kMemBaseObject, kAllocateOptionMayFail, "", 0));
    EXPECT_EQ(0u, log.Count());
}

TEST(MemoryManagerTest, FailedNewIsReportedAndThrownWhileNothrowNewReturnsNull)
{
    const size_t impossible = size_t(1) << 62;
    ConsoleCapture console;
    LogCapture log;
    // A container that cannot grow throws instead of writing through null.
    std::vector<char> bytes;
    // 2^62 is still below the vector's own maximum size, so reserve really calls operator new and
    // the exception is bad_alloc, not length_error.
    EXPECT_THROW(bytes.reserve(impossible), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](impossible), std::bad_alloc);
    EXPECT_THROW((void)::operator new(impossible, std::align_val_t(64)), std::bad_alloc);
    // A size no allocator can take, read at run time so the compiler does not refuse it.
    volatile size_t overflowing = ~size_t(0) - 8;
    EXPECT_THROW((void)::operator new(overflowing), std::bad_alloc);
    // Three throwing requests ran out of memory: the vector's, the array form and the aligned
    // form. The fourth size overflowed, so it is counted under the other message.
    EXPECT_EQ(3u, log.CountContaining("Could not allocate memory: System out of memory!"));
    EXPECT_EQ(1u, log.CountContaining("Overflow in memory allocator."));

    // Starts the count afresh, so the three expected below come from the nothrow forms alone. They
    // return null but are reported all the same.
    log.Clear();
    EXPECT_EQ(nullptr, ::operator new(impossible, std::nothrow));
    EXPECT_EQ(nullptr, ::operator new[](impossible, std::nothrow));
    EXPECT_EQ(nullptr, ::operator new(impossible, std::align_val_t(64), std::nothrow));
    EXPECT_EQ(3u, log.CountContaining("Could not allocate memory"));
}

TEST(MemoryManagerTest, BlockFreedWithTheWrongLabelIsFoundByItsOwner)
{
    const uint64_t before = Used(kMemDefault);
    void* block = AllocateWithOptions(100, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_EQ(before + 100, Used(kMemDefault));
    // The label given here maps to another allocator than the block's own. The free must search
    // for the real owner, and the default allocator's total returning to its start shows that it
    // did.
    FreeWithLabel(block, kMemBaseObject);
    EXPECT_EQ(before, Used(kMemDefault));
}

TEST(MemoryManagerTest, ReallocateUnderAnotherLabelMovesTheBlockAndKeepsItsBytes)
{
    auto* block = static_cast<char*>(AllocateWithOptions(64, 16, kMemDefault, 0, "", __LINE__));
    // Eight bytes are the seven letters and the terminator, so the string comparison after the
    // move also covers the end of the text.
    std::memcpy(block, "payload", 8);
    // The two labels have different allocators, so the block cannot grow in place: the bytes are
    // copied to the new owner. The old pointer must not be used or freed afterwards.
    auto* moved = static_cast<char*>(ReallocateWithOptions(block, 256, 16, kMemBaseObject, 0, "", __LINE__));
    EXPECT_STREQ("payload", moved);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemBaseObject)->Contains(moved));
    FreeWithLabel(moved, kMemBaseObject);
}

TEST(MemoryManagerTest, TempLabelOnAThreadWithoutAStackIsServedAsOverflow)
{
    std::thread bare(
        []
        {
            // The overflow allocator's totals are the whole process's: worker threads
            // left running by earlier tests may overflow their stacks meanwhile, so only
            // this block is looked at.
            BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
            // This thread never set up a temp allocator, so the temp label has no stack to draw on
            // and the request goes to the overflow label's allocator instead.
            void* block = AllocateWithOptions(1000, 16, kMemTempAlloc, 0, "", __LINE__);
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(overflow->Contains(block));
            EXPECT_EQ(1000u, overflow->GetBlockSize(block));
            // Freed under the label it was requested with; the caller need not know that the block
            // overflowed.
            FreeWithLabel(block, kMemTempAlloc);
        });
    bare.join();
}

TEST(MemoryManagerTest, MainThreadTempAllocationsComeFromItsStack)
{
    // The counterpart of the bare thread: this one has its stack, and the block must lie inside
    // it.
    BaseAllocator* threadTemp = GetMemoryManager().GetThreadTempAllocator();
    void* block = AllocateWithOptions(256, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_TRUE(threadTemp->Contains(block));
    FreeWithLabel(block, kMemTempAlloc);
}

TEST(MemoryManagerTest, HeapAllocationsAreCountedPerThreadAndForTheProcessAfterTheirThreadEnded)
{
    const uint64_t processBefore = MemoryManager::GetProcessAllocationCount();
    const uint64_t threadBefore = MemoryManager::GetThreadAllocationCount();
    FreeWithLabel(AllocateWithOptions(256, 16, kMemTempAlloc, 0, "", __LINE__), kMemTempAlloc);
    EXPECT_EQ(threadBefore, MemoryManager::GetThreadAllocationCount()) << "a block of the thread's stack";
    void* block = AllocateWithOptions(64, 16, kMemDefault, 0, "", __LINE__);
    block = ReallocateWithOptions(block, 4096, 16, kMemDefault, 0, "", __LINE__);
    FreeWithLabel(block, kMemDefault);
    // The allocation and the reallocation count one each, the free counts nothing: 2 in all.
    EXPECT_EQ(threadBefore + 2, MemoryManager::GetThreadAllocationCount());

    // Per-frame job data comes from the job-temp allocator's own blocks; a
    // request larger than a block overflows to the heap and is counted.
    const uint64_t beforeJobTemp = MemoryManager::GetThreadAllocationCount();
    void* jobBlock = AllocateWithOptions(512, 16, kMemTempJobAlloc, 0, "", __LINE__);
    jobBlock = ReallocateWithOptions(jobBlock, 1024, 16, kMemTempJobAlloc, 0, "", __LINE__);
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
    EXPECT_EQ(beforeJobTemp, MemoryManager::GetThreadAllocationCount()) << "within the job-temp blocks";
    // 0x80000 is 524288 bytes, more than one job-temp block holds, so this request reaches the
    // heap and raises the count by 1.
    FreeWithLabel(AllocateWithOptions(0x80000, 16, kMemTempJobAlloc, 0, "", __LINE__), kMemTempJobAlloc);
    EXPECT_EQ(beforeJobTemp + 1, MemoryManager::GetThreadAllocationCount()) << "overflowing them";

    uint64_t workerAllocations = 0;
    std::thread worker(
        [&]
        {
            const uint64_t start = MemoryManager::GetThreadAllocationCount();
            for (int i = 0; i < 3; ++i)
                FreeWithLabel(AllocateWithOptions(32, 16, kMemDefault, 0, "", __LINE__), kMemDefault);
            // Taken as a difference on the worker itself, because the counter belongs to the
            // calling thread. The main thread reads the result only after the join.
            workerAllocations = MemoryManager::GetThreadAllocationCount() - start;
        });
    worker.join();
    EXPECT_EQ(3u, workerAllocations);
    // Threads left running by earlier tests may allocate meanwhile, and starting the
    // worker allocates: at least this thread's two and the ended worker's three.
    EXPECT_GE(MemoryManager::GetProcessAllocationCount() - processBefore, 5u);
}

// Each label's heap blocks and the bytes asked for, small blocks (served from
// the thread's own slots) and large ones alike, a reallocation at its new size,
// a custom label as "Default"; blocks of the thread's stack are not the heap.
// Other threads may allocate meanwhile: the counts grow by at least these.
TEST(MemoryManagerTest, HeapAllocationsAreCountedByLabelWithTheirBytes)
{
    // Read before the worker starts and again after it has ended, so the difference also shows
    // that a finished thread's counts are kept.
    const MemoryManager::LabelAllocations before = MemoryManager::GetProcessLabelAllocations();
    std::thread worker(
        []
        {
            FreeWithLabel(AllocateWithOptions(48, 16, kMemPhysics, 0, "", __LINE__), kMemPhysics);
            FreeWithLabel(AllocateWithOptions(100000, 16, kMemPhysics, 0, "", __LINE__), kMemPhysics);
            void* block = AllocateWithOptions(64, 16, kMemPhysics, 0, "", __LINE__);
            // The reallocation counts as a further block at its full new size, not at the growth.
            // With the 48, 100000 and 64 byte requests that makes 4 blocks and 48 + 100000 + 64 +
            // 5000 = 105112 bytes.
            FreeWithLabel(ReallocateWithOptions(block, 5000, 16, kMemPhysics, 0, "", __LINE__), kMemPhysics);
            // A label past the built-in range has no entry of its own; its 40 bytes are expected
            // under the default label.
            const MemoryLabel custom = MemoryLabel(kMemLabelCount + 3);
            FreeWithLabel(AllocateWithOptions(40, 16, custom, 0, "", __LINE__), custom);
            FreeWithLabel(AllocateWithOptions(256, 16, kMemTempAlloc, 0, "", __LINE__), kMemTempAlloc);
        });
    worker.join();
    const MemoryManager::LabelAllocations after = MemoryManager::GetProcessLabelAllocations();
    EXPECT_GE(after.blocks[kMemPhysics] - before.blocks[kMemPhysics], 4u);
    EXPECT_GE(after.bytes[kMemPhysics] - before.bytes[kMemPhysics], 48u + 100000u + 64u + 5000u);
    EXPECT_GE(after.blocks[kMemDefault] - before.blocks[kMemDefault], 1u);
    EXPECT_GE(after.bytes[kMemDefault] - before.bytes[kMemDefault], 40u);
}

TEST(MemoryManagerTest, DefaultSetMapsLabelsToTheirAllocators)
{
    MemoryManager& memory = GetMemoryManager();
    struct Case
    {
        MemoryLabel label;
        const char* allocator;
    };
    // Several labels may share an allocator, as the default and temp overflow labels do, so the
    // name identifies the allocator and not the label.
    const Case cases[] = {{kMemDefault, "ALLOC_DEFAULT"},       {kMemTempOverflow, "ALLOC_DEFAULT"},
                          {kMemTempJobAlloc, "ALLOC_TEMP_JOB"}, {kMemNewDelete, "IOS new_delete"},
                          {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemTexture, "ALLOC_GFX"},
                          {kMemVertexData, "ALLOC_GFX"},        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
                          {kMemTempAlloc, "ALLOC_TEMP_THREAD"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.allocator, memory.GetAllocator(c.label)->GetName()) << GetMemoryLabelName(c.label);
    // Matches the seven different names in the table above. It is an ASSERT because index 6 below
    // is valid only with that count.
    ASSERT_EQ(7, memory.GetRegisteredAllocatorCount());
    EXPECT_STREQ("ALLOC_DEFAULT", memory.GetRegisteredAllocator(0)->GetName());
    EXPECT_STREQ("ALLOC_TEMP_THREAD", memory.GetRegisteredAllocator(6)->GetName());
}

TEST(MemoryManagerTest, DebugAllocatorSwitchMapsEveryLabelWithItsGuardMode)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int guardMode;
    };
    // Only 0 and 1 are taken as given. A missing value and the out-of-range 7 both give mode 2,
    // and "0" still turns the allocator on, with guard mode 0.
    const Case cases[] = {{{"player", "-debugallocator", "1"}, 1},
                          {{"player", "-debugallocator"}, 2},
                          {{"player", "-debugallocator", "7"}, 2},
                          {{"player", "-debugallocator", "0"}, 0}};
    for (const Case& c : cases)
    {
        MemoryManager& manager = InstallSeparateManager(c.arguments);
        ASSERT_TRUE(manager.IsDebugAllocatorActive());
        // The cast gives null if the default label is served by any other kind of allocator, which
        // the ASSERT catches before the pointer is used.
        auto* debug = dynamic_cast<DebugAllocator*>(manager.GetAllocator(kMemDefault));
        ASSERT_NE(nullptr, debug);
        EXPECT_EQ(c.guardMode, debug->GetGuardMode());
        for (int label = 0; label < kMemLabelCount; ++label)
        {
            // The temp label is left out of the mapping comparison; the block allocated below
            // shows where its requests end up.
            if (label != kMemTempAlloc)
            {
                EXPECT_EQ(debug, manager.GetAllocator(label)) << label;
            }
        }
        // No thread gets a stack: label 1 falls through to the debug allocator.
        void* block = manager.Allocate(100, 16, kMemTempAlloc, 0, "", __LINE__);
        EXPECT_TRUE(debug->Contains(block));
        manager.Deallocate(block, kMemTempAlloc);
    }
}

TEST(MemoryManagerTest, AfterShutdownTheFallbackServesAndForeignFreesAreIgnored)
{
    MemoryManager& manager = InstallSeparateManager({"player"});
    // One block from each source, taken while the manager is live, to be handed back after
    // shutdown.
    void* before = manager.Allocate(512, 16, kMemDefault, 0, "", __LINE__);     // from the C heap
    void* smallBefore = manager.Allocate(64, 16, kMemDefault, 0, "", __LINE__); // from the small-block heap
    // Releasing this thread's temp allocator is also what shuts the manager down, as the next line
    // confirms.
    manager.ReleaseThreadTempAllocator();
    EXPECT_FALSE(manager.IsInitialized());

    // Allocation still works after shutdown, and the fallback both serves this block and takes it
    // back.
    void* after = manager.Allocate(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_TRUE(manager.GetFallbackAllocator()->Contains(after));
    manager.Deallocate(after, kMemDefault);
    // Owned by no live allocator: nothing happens, and both stay intact.
    manager.Deallocate(before, kMemDefault);
    manager.Deallocate(smallBefore, kMemDefault);
    // The sizes are read from the headers kept with the blocks, so finding 512 and 64 unchanged
    // shows that the ignored frees did not touch them.
    EXPECT_EQ(512u, HeapBlockHeader::SizeOf(before));
    EXPECT_EQ(64u, HeapBlockHeader::SizeOf(smallBefore));
    // The manager no longer frees this block, so the test does, using the raw address, since the C
    // heap does not know the pointer handed to callers. The small block was not a C heap
    // allocation of its own and must not be passed to free.
    std::free(HeapBlockHeader::RawOf(before));
}
