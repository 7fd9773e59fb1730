// A managed object reachable only from a GC handle, and the release of its native
// record, which its finalizer hands from the finalizer thread to the main thread.

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
struct NativeRecord
{
    std::atomic<bool> finalizerRan{false};
    std::atomic<bool> finalizerOnFinalizerThread{false};
    // Finalizers call into the engine, whose temporary blocks come from the
    // calling engine thread's own stack.
    std::atomic<bool> finalizerTempFromItsStack{false};
    char finalizerThreadName[16] = {};
    std::atomic<bool> released{false};
    std::atomic<bool> releasedOnMainThread{false};
};

void ReleaseNow(void* record)
{
    auto* native = static_cast<NativeRecord*>(record);
    native->releasedOnMainThread = CurrentThreadIsMainThread();
    native->released = true;
}

// The engine side of the holder's release call: it runs in the finalizer.
void ReleaseRecord(void* record)
{
    auto* native = static_cast<NativeRecord*>(record);
    native->finalizerOnFinalizerThread = ri2var::CurrentThreadIsFinalizerThread();
    const uint64_t heapBlocks = MemoryManager::GetThreadAllocationCount();
    void* scratch = ROVED_MALLOC(kMemTempAlloc, 64);
    ROVED_FREE(kMemTempAlloc, scratch);
    native->finalizerTempFromItsStack = MemoryManager::GetThreadAllocationCount() == heapBlocks;
    pthread_getname_np(pthread_self(), native->finalizerThreadName, sizeof(native->finalizerThreadName));
    native->finalizerRan = true;
    ScriptingReleaseOnMainThread(&ReleaseNow, record);
}

class FinalizerReleaseTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MonoTests::EnsureRuntime();
        RegisterInternalCall(MonoTests::EngineCalls::ReleaseRecord, &ReleaseRecord);
    }
};
} // namespace

TEST_F(FinalizerReleaseTest, HandleKeepsTheObjectThenTheFinalizerReleasesOnTheMainThread)
{
#if defined(__SANITIZE_THREAD__)
    // The collector stops the finalizer thread with a signal; the thread sanitizer
    // holds a signal back while its thread waits for a lock, and the finalizer
    // thread may be waiting for the collector's lock.
    GTEST_SKIP() << "the collector's stop signals cannot reach a thread waiting for a lock under the thread sanitizer";
#endif
    NativeRecord record;
    ScriptingGCHandle handle = 0;
    RunOnAttachedThread(
        [&]
        {
            auto* holder = ri2var::New<MonoTests::NativeHolder>();
            holder->m_Record = &record;
            handle = ScriptingGCHandleNew(ToScripting(holder));
        });

    for (int i = 0; i < 3; ++i)
    {
        ScriptingGCCollect();
        ri2var::WaitForPendingFinalizers();
    }
    EXPECT_FALSE(record.finalizerRan);
    // Read on another thread: a copy of the pointer left on this stack would keep
    // the object alive for the conservative collector.
    RunOnAttachedThread([&] { EXPECT_NE(ScriptingGCHandleGetTarget(handle), nullptr); });

    ScriptingGCHandleFree(handle);
    ASSERT_TRUE(CollectUntil([&] { return record.finalizerRan.load(); }));
    EXPECT_TRUE(record.finalizerOnFinalizerThread);
    EXPECT_TRUE(record.finalizerTempFromItsStack);
    EXPECT_STREQ(record.finalizerThreadName, "GC Finalizer");
    // The engine-side release waits for the main thread.
    EXPECT_FALSE(record.released);
    DrainMessageQueue();
    EXPECT_TRUE(record.released);
    EXPECT_TRUE(record.releasedOnMainThread);
}

// A collection ends on the finalizer thread whenever it ends, so a heap block
// taken there would land in whichever frame that was: a finalizer resolving its
// call on first use (a long signature, found by the name before its parenthesis)
// and the releases it hands over take none, and the releases run on the main
// thread in the order they came.
TEST_F(FinalizerReleaseTest, WhatAFinalizerDoesOnItsThreadTakesNoHeapBlockAndItsReleasesRunInOrder)
{
    static std::vector<int> released;
    released.clear();
    released.reserve(16);
    static int records[12];
    ri2var::AddInternalCall("Tests.FinalizerRelease::ReleaseTheRecordOfItsHolder", reinterpret_cast<const void*>(&ReleaseNow));
    const void* resolved = nullptr;
    uint64_t blocks = ~uint64_t(0);
    std::thread finalizing(
        [&]
        {
            const uint64_t before = MemoryManager::GetThreadAllocationCount();
            resolved = ri2var::LookupInternalCall("Tests.FinalizerRelease::ReleaseTheRecordOfItsHolder(System.IntPtr)");
            for (int& record : records)
                ScriptingReleaseOnMainThread([](void* r) { released.push_back(int(static_cast<int*>(r) - records)); },
                                             &record);
            blocks = MemoryManager::GetThreadAllocationCount() - before;
        });
    finalizing.join();
    EXPECT_EQ(reinterpret_cast<const void*>(&ReleaseNow), resolved);
    EXPECT_EQ(0u, blocks);
    EXPECT_TRUE(released.empty());
    DrainMessageQueue();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), released);
}
