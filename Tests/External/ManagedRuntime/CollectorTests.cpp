// The collected heap: GC handles, finalization on the finalizer thread, attached
// threads and the liveness scan.

#include "External/ManagedRuntime/Collections.h"
#include "Tests/External/ManagedRuntime/FinalizerRecord.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
class CollectorTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }
    void SetUp() override { ResetFinalizerRecord(); }

    // A finalizable object reachable only from the returned handle.
    static uint32_t NewHandledFinalizable(int32_t token)
    {
        uint32_t handle = 0;
        RunOnAttachedThread(
            [&]
            {
                auto* object = New<Finalizable>();
                object->m_Token = token;
                handle = GCHandleNew(object, true);
            });
        return handle;
    }
};

std::vector<System::Object*> gReported;

void Report(System::Object** objects, int32_t count, void*)
{
    gReported.insert(gReported.end(), objects, objects + count);
}
} // namespace

TEST_F(CollectorTest, HandleKeepsAnObjectAliveUntilFreedThenItIsFinalizedOnTheFinalizerThread)
{
    const uint32_t handle = NewHandledFinalizable(101);
    for (int i = 0; i < 3; ++i)
    {
        GCCollect();
        WaitForPendingFinalizers();
    }
    EXPECT_EQ(FinalizedCount(101), 0);
    // Read on another thread: a copy of the pointer left on this stack would keep
    // the object alive for the conservative collector.
    RunOnAttachedThread([&] { EXPECT_EQ(reinterpret_cast<Finalizable*>(GCHandleGetTarget(handle))->m_Token, 101); });

    GCHandleFree(handle);
    EXPECT_EQ(GCHandleGetTarget(handle), nullptr);
    EXPECT_TRUE(CollectUntil([] { return FinalizedCount(101) == 1; }));
    EXPECT_TRUE(AllFinalizersRanOnFinalizerThread());
}

TEST_F(CollectorTest, SuppressedFinalizerDoesNotRun)
{
    uint32_t handle = 0;
    RunOnAttachedThread(
        [&]
        {
            auto* object = New<Finalizable>();
            object->m_Token = 202;
            System::GC::SuppressFinalize(object);
            handle = GCHandleNew(object, true);
        });
    GCHandleFree(handle);
    // A finalizable sibling shows that collections with finalization did happen.
    GCHandleFree(NewHandledFinalizable(203));
    EXPECT_TRUE(CollectUntil([] { return FinalizedCount(203) == 1; }));
    EXPECT_EQ(FinalizedCount(202), 0);
}

TEST_F(CollectorTest, FreedHandlesAreReusedAndFreeingTwiceIsHarmless)
{
    uint32_t first = GCHandleNew(StringNew("a"), true);
    GCHandleFree(first);
    GCHandleFree(first);
    uint32_t second = GCHandleNew(StringNew("b"), true);
    uint32_t third = GCHandleNew(StringNew("c"), true);
    EXPECT_EQ(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(StringToUTF8(reinterpret_cast<System::String*>(GCHandleGetTarget(third))), "c");
    GCHandleFree(second);
    GCHandleFree(third);
    EXPECT_EQ(GCHandleGetTarget(0), nullptr);
}

TEST_F(CollectorTest, TotalMemoryCountsWhatIsAllocatedAndNeverTheWholeHeap)
{
    const int64_t before = System::GC::GetTotalMemory(true);
    uint32_t handle = GCHandleNew(NewArray<uint8_t>(4 << 20), true);
    const int64_t holding = System::GC::GetTotalMemory(false);
    EXPECT_GE(holding - before, int64_t(4) << 20);
    EXPECT_LE(holding, GCGetHeapSize());
    GCHandleFree(handle);
}

TEST_F(CollectorTest, AttachedThreadsAllocateWhileOthersCollect)
{
#if defined(__SANITIZE_THREAD__)
    // The collector stops the other threads with a signal; the thread sanitizer
    // holds a signal back until its thread calls into the C library, which
    // threads allocating from their own free lists never do, and the collector
    // gives up.
    GTEST_SKIP() << "the collector's stop signals cannot reach threads under the thread sanitizer";
#endif
    using System::Collections::Generic::List;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back(
            [&]
            {
                RuntimeThread* attached = ThreadAttach(GetRootDomain());
                EXPECT_EQ(ThreadGetCurrent(), attached);
                do
                {
                    // Reachable only from this thread's stack while the main thread collects.
                    auto* animals = New<List<Animal*>>();
                    for (int32_t i = 0; i < 100; ++i)
                        animals->Add(New<Animal>(StringNew("a"), i));
                    for (int32_t i = 0; i < 100; ++i)
                    {
                        Animal* animal = animals->get_Item(i);
                        if (animal->m_Legs != i || StringToUTF8(animal->m_Name) != "a")
                            ++failures;
                    }
                } while (!stop.load());
                ThreadDetach(attached);
                EXPECT_EQ(ThreadGetCurrent(), nullptr);
            });
    }
    for (int i = 0; i < 20; ++i)
        GCCollect();
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(CollectorTest, LivenessScanReportsReachableObjectsOfTheFilterClass)
{
    using System::Collections::Generic::List;
    Dog* inList = New<Dog>(StringNew("listed"), 4);
    Dog* inField = New<Dog>(StringNew("field"), 4);
    Dog* unreachable = New<Dog>(StringNew("lost"), 4);
    Dog* fromStatic = New<Dog>(StringNew("static"), 4);
    auto* root = New<List<System::Object*>>();
    root->Add(inList);
    root->Add(StringNew("not a dog"));
    auto* holder = New<Animal>(StringNew("holder"), 2);
    holder->m_Friend = inField;
    root->Add(holder);
    Animal::s_Shared = fromStatic;

    gReported.clear();
    LivenessState* state = LivenessBegin(ClassOf<Dog>(), 2, &Report, nullptr, nullptr, nullptr);
    LivenessFromRoot(root, state);
    LivenessFromStatics(state);
    LivenessFinalize(state);
    Animal::s_Shared = nullptr;

    auto reported = [](System::Object* o) { return std::count(gReported.begin(), gReported.end(), o) == 1; };
    EXPECT_TRUE(reported(inList));
    EXPECT_TRUE(reported(inField));
    EXPECT_TRUE(reported(fromStatic));
    EXPECT_FALSE(reported(unreachable));
    EXPECT_FALSE(reported(holder));
}

// Shutting the runtime down finalizes every object still registered, reachable
// or not, so what finalizers release (the native records of managed objects) is
// not left behind at exit; objects made by those last finalizers are not
// registered again, so the pass ends.
TEST(RuntimeShutdown, FinalizesEveryObjectStillAlive)
{
    ExpectZeroFromProcessOfItsOwn(
        []
        {
            EnsureRuntime();
            ResetFinalizerRecord();
            uint32_t reachable = 0;
            RunOnAttachedThread(
                [&]
                {
                    auto* object = New<Finalizable>();
                    object->m_Token = 301;
                    reachable = GCHandleNew(object, false);
                    New<Finalizable>()->m_Token = 302;
                });
            Shutdown();
            const bool finalized = FinalizedCount(301) == 1 && FinalizedCount(302) == 1 &&
                                   AllFinalizersRanOnFinalizerThread();
            if (!finalized)
                std::fprintf(stderr, "finalized at shutdown: %d and %d\n", FinalizedCount(301), FinalizedCount(302));
            return finalized ? 0 : 1;
        });
}
