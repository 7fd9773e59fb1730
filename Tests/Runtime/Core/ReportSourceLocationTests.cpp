/*
 * Provokes five failures, in the allocators and the callback list, and checks how the console
 * reports them. Each trigger function below causes one failure, and a table pairs it with the
 * expected message and source path. One loop starts fresh captures, runs the trigger, then
 * requires the message once in the log and a nonzero line after the path in the console text.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Callbacks/FixedCallbackList.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

// The allocators and the callback lists reported their failures with an empty
// file and line 0; the console's long form now names the reporting source file.

namespace
{
void OverflowAllocation()
{
    // The size is 2^64 - 100, so adding 100 bytes or more of overhead wraps past zero.
    AllocateWithOptions(~uint64_t(0) - 99, 16, kMemDefault, kAllocateOptionMayFail, "", __LINE__);
}

void ExhaustPageTable()
{
    PageAllocator pages("LocatedPages", kMemDefault);
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        pages.AllocatePage(16);
    pages.AllocatePage(16);
    pages.ReleaseAllPages();
}

void FreeTwice()
{
    ThreadsafeLinearAllocator allocator(0x40000, 64, "located");
    void* block = allocator.Allocate(64, 16);
    allocator.Deallocate(block);
    allocator.Deallocate(block);
}

void LeakAtTheFinalFrame()
{
    ThreadsafeLinearAllocator allocator(0x40000, 64, "located");
    allocator.Allocate(64, 16);
    allocator.PerFrameMaintenance(true);
}

void NoCallback() {}

void OverfillCallbackList()
{
    FixedCallbackList<> list;
    // The <= makes one registration more than kMaxCallback, so only the last one finds the list
    // full.
    for (uint32_t i = 0; i <= FixedCallbackList<>::kMaxCallback; ++i)
        list.Register(&NoCallback);
}
} // namespace

TEST(ReportSourceLocationTest, FailuresThatHadNoLocationNameTheirSourceFile)
{
    struct Case
    {
        void (*trigger)();
        const char* message;
        const char* file;
    };
    const Case cases[] = {
        {&OverflowAllocation, "Overflow in memory allocator.", "Runtime/Core/Allocator/MemoryManager.cpp"},
        {&ExhaustPageTable, "LocatedPages Page Allocator out of memory.", "Runtime/Core/Allocator/PageAllocator.cpp"},
        {&FreeTwice, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!",
         "Runtime/Core/Allocator/ThreadsafeLinearAllocator.cpp"},
        {&LeakAtTheFinalFrame, "There are remaining Allocations on the JobTempAlloc.",
         "Runtime/Core/Allocator/ThreadsafeLinearAllocator.cpp"},
        {&OverfillCallbackList, "Callback registration failed. Increase kMaxCallback.",
         "Runtime/Core/Callbacks/GlobalCallbacks.cpp"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        LogCapture log;
        c.trigger();
        ASSERT_EQ(1u, log.CountContaining(c.message)) << c.message;
        const std::string& text = console.Text();
        // The path must follow "(Filename: " directly, so an absolute path or another prefix fails
        // the match.
        const size_t location = text.find(std::string("(Filename: ") + c.file + " Line: ");
        ASSERT_NE(std::string::npos, location) << text;
        // The search starts at the matched location, so earlier output cannot fail it. The space
        // before the 0 keeps a line such as 10 from matching.
        EXPECT_EQ(std::string::npos, text.find(" Line: 0)", location)) << text;
    }
}
