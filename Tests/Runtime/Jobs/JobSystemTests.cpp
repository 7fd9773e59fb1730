#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tests/Runtime/Jobs/JobTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

// ---- Helpers ----

namespace
{
constexpr uint64_t kWorkerTempSize = 0x40000;

std::unique_ptr<JobSystemQueue> MakeQueue(int32_t workers)
{
    return std::make_unique<JobSystemQueue>(workers, kWorkerTempSize, -1, 2, "Test Jobs", "Test Worker");
}

template <typename Condition> bool WaitUntil(Condition condition, double seconds = 10.0)
{
    for (int i = 0; i < int(seconds * 1000); ++i)
    {
        if (condition())
            return true;
        ThreadSleep(0.001);
    }
    return condition();
}

// Records the order in which jobs ran and on which threads.
struct RunLog
{
    Mutex lock;
    std::string order;
    std::vector<ThreadID> threads;

    void Record(char name)
    {
        MutexLock guard(lock);
        order += name;
        threads.push_back(CurrentThreadID());
    }
};

template <char Name> void RecordJob(void* log)
{
    static_cast<RunLog*>(log)->Record(Name);
}

template <char Name> void SlowRecordJob(void* log)
{
    ThreadSleep(0.02);
    static_cast<RunLog*>(log)->Record(Name);
}

void EmptyJob(void*) {}
} // namespace

// --- for-each and combine -----------------------------------------------------

// ---- Groups, fences and queues ----

namespace
{
struct ForEachRecord
{
    std::array<std::atomic<int>, 5> calls{};
    std::atomic<int> finished{0};
    std::atomic<int> combineCalls{0};
    std::atomic<int> finishedSeenByCombine{-1};
    std::atomic<bool> combineStarted{false};
    std::atomic<bool> releaseCombine{false};
};

void ForEachJob(void* data, uint32_t index)
{
    auto* record = static_cast<ForEachRecord*>(data);
    record->calls[index].fetch_add(1);
    record->finished.fetch_add(1);
}

void BlockingCombine(void* data)
{
    auto* record = static_cast<ForEachRecord*>(data);
    record->finishedSeenByCombine.store(record->finished.load());
    record->combineCalls.fetch_add(1);
    record->combineStarted.store(true);
    while (!record->releaseCombine.load())
        ThreadSleep(0.001);
}
} // namespace

TEST(JobSystemTest, ForEachRunsEveryIndexThenTheCombineOnceAndCompletesOnlyAfterIt)
{
    for (int32_t workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        auto queue = MakeQueue(workers);
        ForEachRecord record;
        JobGroupFence fence;
        queue->QueueJobForEach(fence, &ForEachJob, &record, 5, JobGroupFence(), &BlockingCombine);

        if (workers == 0)
        {
            // Nobody else can run it: the combine runs during the wait; release it up front.
            record.releaseCombine.store(true);
        }
        else
        {
            ASSERT_TRUE(WaitUntil([&] { return record.combineStarted.load(); }));
            EXPECT_FALSE(IsJobGroupFenceDone(fence));
            record.releaseCombine.store(true);
        }
        queue->WaitForGroup(fence);

        EXPECT_TRUE(IsJobGroupFenceDone(fence));
        for (auto& calls : record.calls)
            EXPECT_EQ(1, calls.load());
        EXPECT_EQ(1, record.combineCalls.load());
        EXPECT_EQ(5, record.finishedSeenByCombine.load());
    }
}

// --- dependencies ---------------------------------------------------------------

TEST(JobSystemTest, GroupAfterAPendingDeferredGroupStartsItAndRunsAfterIt)
{
    for (int32_t workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        auto queue = MakeQueue(workers);
        RunLog log;
        JobGroupFence first;
        JobGroupFence second;
        queue->QueueJob(first, &SlowRecordJob<'A'>, &log, kJobQueueDeferred);
        queue->QueueJobAfter(second, &RecordJob<'B'>, &log, first, kJobQueueImmediate);
        queue->WaitForGroup(second);

        EXPECT_EQ("AB", log.order);
        EXPECT_TRUE(IsJobGroupFenceDone(first));
    }
}

// A worker that goes to sleep as soon as it is idle must still be woken by every
// job queued afterwards, one at a time, with nobody waiting on the fence.
TEST(JobSystemTest, WorkerThatDoesNotSpinIsWokenForEachJobQueuedWhileItSleeps)
{
    auto queue = MakeQueue(1);
    queue->SetWorkersSpinBeforeSleep(false);
    RunLog log;
    for (int job = 0; job < 20; ++job)
    {
        ASSERT_TRUE(WaitUntil([&] { return queue->GetActiveWorkerCount() == 0; })) << "the worker sleeps, job " << job;
        JobGroupFence fence;
        queue->QueueJob(fence, &RecordJob<'A'>, &log, kJobQueueImmediate);
        ASSERT_TRUE(WaitUntil([&] {
            MutexLock guard(log.lock);
            return log.order.size() == size_t(job + 1);
        })) << "job " << job << " never ran";
        WaitForJobGroupFence(fence);
    }
    MutexLock guard(log.lock);
    EXPECT_EQ(std::set<ThreadID>(log.threads.begin(), log.threads.end()).count(CurrentThreadID()), 0u)
        << "every job ran on the worker";
}

TEST(JobSystemTest, ZeroWorkersRunTheJobOnTheWaitingThread)
{
    auto queue = MakeQueue(0);
    RunLog log;
    JobGroupFence fence;
    queue->QueueJob(fence, &RecordJob<'A'>, &log);
    EXPECT_FALSE(IsJobGroupFenceDone(fence));

    WaitForJobGroupFence(fence);

    EXPECT_TRUE(fence.IsEmpty());
    ASSERT_EQ("A", log.order);
    EXPECT_EQ(CurrentThreadID(), log.threads[0]);
}

TEST(JobSystemTest, ReusingAFenceFirstWaitsForTheJobItHeld)
{
    auto queue = MakeQueue(2);
    RunLog log;
    JobGroupFence fence;
    queue->QueueJob(fence, &SlowRecordJob<'A'>, &log, kJobQueueImmediate);
    queue->QueueJob(fence, &RecordJob<'B'>, &log, kJobQueueImmediate);
    {
        MutexLock guard(log.lock);
        EXPECT_EQ('A', log.order.at(0));
    }
    queue->WaitForGroup(fence);
    EXPECT_EQ("AB", log.order);
}

TEST(JobSystemTest, StaleFenceOfARecycledGroupReadsAsDone)
{
    auto queue = MakeQueue(0);
    std::atomic<int> runs{0};
    JobGroupFence first;
    queue->QueueJob(first, &CountJob, &runs);
    queue->WaitForGroup(first);
    const JobGroupFence stale = first;

    JobGroupFence reuse;
    queue->QueueJob(reuse, &CountJob, &runs);
    ASSERT_EQ(stale.group, reuse.group) << "the freed group should be the next one handed out";

    EXPECT_TRUE(IsJobGroupFenceDone(stale));
    EXPECT_FALSE(IsJobGroupFenceDone(reuse));
    queue->WaitForGroup(stale);
    EXPECT_EQ(1, runs.load()) << "waiting on the stale fence must not wait for the group's new use";
    queue->WaitForGroup(reuse);
    EXPECT_EQ(2, runs.load());
}

TEST(JobSystemTest, ShutdownLeavesQueuedJobsUnrunAndTheirFencesDone)
{
    auto other = MakeQueue(1); // keeps the shared pools, and so the groups, alive
    auto queue = MakeQueue(0);
    std::atomic<int> runs{0};
    JobGroupFence ran;
    JobGroupFence queued;
    queue->QueueJob(ran, &CountJob, &runs);
    queue->WaitForGroup(ran);
    queue->QueueJob(queued, &CountJob, &runs);

    queue->Shutdown();
    EXPECT_EQ(1, runs.load());
    EXPECT_TRUE(IsJobGroupFenceDone(queued));
    EXPECT_TRUE(IsJobGroupFenceDone(ran));
}

// --- main-thread jobs -------------------------------------------------------------

TEST(JobSystemTest, MainThreadJobsRunOnlyOnTheMainThread)
{
    auto queue = MakeQueue(2);
    EXPECT_FALSE(queue->ExecuteMainThreadJobs());

    RunLog log;
    JobGroupFence fence = queue->QueueMainThreadJob(&RecordJob<'M'>, &log, JobGroupFence());
    ThreadSleep(0.02);
    EXPECT_EQ("", log.order) << "workers must leave main-thread jobs alone";
    queue->WaitForGroup(fence);
    ASSERT_EQ("M", log.order);
    EXPECT_EQ(GetMainThreadID(), log.threads[0]);
    EXPECT_FALSE(queue->ExecuteMainThreadJobs());
}

TEST(JobSystemTest, GroupAfterAMainThreadJobWaitsForTheMainThreadToRunIt)
{
    // A worker that chained after the main-thread group must not take its job away
    // from the main thread: the dependent group waits until the frame runs it.
    auto queue = MakeQueue(2);
    RunLog log;
    JobGroupFence mainFence = queue->QueueMainThreadJob(&RecordJob<'M'>, &log, JobGroupFence());
    JobGroupFence after;
    queue->QueueJobAfter(after, &RecordJob<'W'>, &log, mainFence, kJobQueueDeferred);
    ThreadSleep(0.02);
    EXPECT_EQ("", log.order);

    EXPECT_TRUE(queue->ExecuteMainThreadJobs());
    queue->WaitForGroup(after);

    ASSERT_EQ("MW", log.order);
    EXPECT_EQ(GetMainThreadID(), log.threads[0]);
}

// --- waking workers ---------------------------------------------------------------

// ---- Sleeping workers ----

namespace
{
struct WakeRecord
{
    Mutex lock;
    std::set<ThreadID> threads;
    std::atomic<int> runs{0};
};

void SlowWakeJob(void* data, uint32_t)
{
    auto* record = static_cast<WakeRecord*>(data);
    {
        MutexLock guard(record->lock);
        record->threads.insert(CurrentThreadID());
    }
    ThreadSleep(0.001);
    record->runs.fetch_add(1);
}
} // namespace

TEST(JobSystemTest, HundredJobsWakeTheSleepingWorkersWhichSleepAgainAfterwards)
{
    auto queue = MakeQueue(3);
    ASSERT_TRUE(WaitUntil([&] { return queue->GetActiveWorkerCount() == 0; }));

    WakeRecord record;
    JobGroupFence fence;
    queue->QueueJobForEach(fence, &SlowWakeJob, &record, 100, JobGroupFence());
    // Poll without waiting on the fence, so that only the workers run jobs.
    ASSERT_TRUE(WaitUntil([&] { return IsJobGroupFenceDone(fence); }));

    EXPECT_EQ(100, record.runs.load());
    EXPECT_EQ(3u, record.threads.size());
    EXPECT_EQ(0u, record.threads.count(CurrentThreadID()));
    EXPECT_TRUE(WaitUntil([&] { return queue->GetActiveWorkerCount() == 0; }));
    EXPECT_EQ(0, queue->GetPendingJobCount());
}

// --- allocation ----------------------------------------------------------------------

// ---- Pools ----

namespace
{
void WaitForAllWorkers(void* started, uint32_t)
{
    auto* count = static_cast<std::atomic<int>*>(started);
    count->fetch_add(1);
    while (count->load() < 3)
        ThreadSleep(0.0001);
}
} // namespace

TEST(JobSystemTest, WarmPoolsScheduleJobsWithoutAllocating)
{
    constexpr int kJobs = 1000;
    auto queue = MakeQueue(3);
    std::vector<JobGroupFence> fences(kJobs);
    {
        // Warm the shared pools with more groups alive at once than the run below can have.
        auto idle = MakeQueue(0);
        std::vector<JobGroupFence> warm(kJobs + 100);
        for (JobGroupFence& fence : warm)
            idle->QueueJob(fence, &EmptyJob, nullptr);
        for (JobGroupFence& fence : warm)
            idle->WaitForGroup(fence);
    }
    // A thread's first sleep on a group makes its wait semaphore: warm that too,
    // waiting on a job a worker has already taken, so that this thread must sleep.
    std::atomic<bool> slowStarted{false};
    JobGroupFence slow;
    queue->QueueJob(
        slow,
        [](void* started)
        {
            static_cast<std::atomic<bool>*>(started)->store(true);
            ThreadSleep(0.02);
        },
        &slowStarted, kJobQueueImmediate);
    ASSERT_TRUE(WaitUntil([&] { return slowStarted.load(); }));
    queue->WaitForGroup(slow);
    // Workers set up their own allocators as they start: hold one job on each
    // worker at once, so that all have started, then let them settle.
    std::atomic<int> started{0};
    JobGroupFence everyWorker;
    queue->QueueJobForEach(everyWorker, &WaitForAllWorkers, &started, 3, JobGroupFence());
    ASSERT_TRUE(WaitUntil([&] { return IsJobGroupFenceDone(everyWorker); }));
    ASSERT_TRUE(WaitUntil([&] { return queue->GetActiveWorkerCount() == 0; }));
    BaseAllocator* threadAllocator = GetMemoryManager().GetAllocator(kMemThread);
    const int32_t before = threadAllocator->GetNumberOfAllocations();

    std::atomic<int> runs{0};
    for (JobGroupFence& fence : fences)
        queue->QueueJob(fence, &CountJob, &runs, kJobQueueImmediate);
    for (JobGroupFence& fence : fences)
        queue->WaitForGroup(fence);

    EXPECT_EQ(kJobs, runs.load());
    EXPECT_EQ(before, threadAllocator->GetNumberOfAllocations());
}

namespace
{
// Keeps a worker until released: [0] says it started, [1] lets it go.
void HoldWorkerUntilReleased(void* flags)
{
    auto* state = static_cast<std::array<std::atomic<bool>, 2>*>(flags);
    (*state)[0].store(true);
    while (!(*state)[1].load())
        ThreadSleep(0.0001);
}
} // namespace

// The waiting thread runs the deferred groups it waits on itself; their holders
// must come back to the pool even though no worker is free to take them off the
// deferred queue, or every round of jobs makes its groups anew.
TEST(JobSystemTest, DeferredGroupsAWaitingThreadRanReturnToThePoolWhileTheWorkerIsBusy)
{
    constexpr int kJobs = 1000;
    constexpr int kRounds = 4;
    auto queue = MakeQueue(1);
    std::array<std::atomic<bool>, 2> hold{};
    JobGroupFence holding;
    queue->QueueJob(holding, &HoldWorkerUntilReleased, &hold, kJobQueueImmediate);
    ASSERT_TRUE(WaitUntil([&] { return hold[0].load(); }));

    std::vector<JobGroupFence> fences(kJobs);
    auto runRound = [&]
    {
        for (JobGroupFence& fence : fences)
            queue->QueueJob(fence, &EmptyJob, nullptr);
        for (JobGroupFence& fence : fences)
            queue->WaitForGroup(fence);
    };
    runRound(); // the pools grow to one round's groups
    BaseAllocator* threadAllocator = GetMemoryManager().GetAllocator(kMemThread);
    const int32_t before = threadAllocator->GetNumberOfAllocations();
    for (int round = 0; round < kRounds; ++round)
        runRound();
    const int32_t after = threadAllocator->GetNumberOfAllocations();
    hold[1].store(true);
    queue->WaitForGroup(holding);

    EXPECT_EQ(before, after);
}

// --- stress ---------------------------------------------------------------------------

// ---- Stress ----

namespace
{
// One link of a chain: its jobs check that the previous link finished, and the
// link marks itself finished when its last job (or its combine) is done.
struct ChainLink
{
    std::atomic<int>* previousFinished = nullptr;
    std::atomic<int> finished{0};
    std::atomic<int> jobsRun{0};
    std::atomic<int>* errors = nullptr;
    int jobCount = 1;
};

void CheckPrevious(ChainLink* link)
{
    if (link->previousFinished != nullptr && link->previousFinished->load() != 1)
        link->errors->fetch_add(1);
}

void ChainSingleJob(void* data)
{
    auto* link = static_cast<ChainLink*>(data);
    CheckPrevious(link);
    link->jobsRun.fetch_add(1);
    link->finished.store(1);
}

void ChainForEachJob(void* data, uint32_t)
{
    auto* link = static_cast<ChainLink*>(data);
    CheckPrevious(link);
    link->jobsRun.fetch_add(1);
}

void ChainCombine(void* data)
{
    auto* link = static_cast<ChainLink*>(data);
    if (link->jobsRun.load() != link->jobCount)
        link->errors->fetch_add(1);
    link->finished.store(1);
}

struct ChainRunner
{
    JobSystemQueue* queue;
    int rounds;
    int length;
    std::atomic<int>* errors;
    uint32_t seed;

    void Run()
    {
        for (int round = 0; round < rounds; ++round)
        {
            std::vector<ChainLink> links(static_cast<size_t>(length));
            JobGroupFence previous;
            std::vector<JobGroupFence> fences(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
            {
                seed = seed * 1103515245u + 12345u;
                ChainLink& link = links[size_t(i)];
                link.errors = errors;
                link.previousFinished = i > 0 ? &links[size_t(i) - 1].finished : nullptr;
                int32_t flags = (seed >> 8) & 1 ? kJobQueueImmediate : kJobQueueDeferred;
                if ((seed >> 9) % 3 == 0)
                {
                    link.jobCount = 1 + int((seed >> 12) % 6);
                    queue->QueueJobForEach(fences[size_t(i)], &ChainForEachJob, &link, link.jobCount, previous,
                                           &ChainCombine, flags);
                }
                else
                {
                    queue->QueueJobAfter(fences[size_t(i)], &ChainSingleJob, &link, previous, flags);
                }
                previous = fences[size_t(i)];
                // Now and then wait on a link in the middle of the chain.
                if ((seed >> 16) % 7 == 0 && i > 2)
                    queue->WaitForGroup(fences[size_t(i) - 2]);
            }
            queue->WaitForGroup(previous);
            for (const ChainLink& link : links)
            {
                if (link.finished.load() != 1)
                    errors->fetch_add(1);
            }
        }
    }

    static void* Entry(void* self)
    {
        static_cast<ChainRunner*>(self)->Run();
        return nullptr;
    }
};
} // namespace

TEST(JobSystemStressTest, DependencyChainsScheduledFromSeveralThreadsRunInOrder)
{
    auto queue = MakeQueue(3);
    std::atomic<int> errors{0};
    constexpr int kSchedulers = 3;
    ChainRunner runners[kSchedulers + 1];
    Thread threads[kSchedulers];
    for (int i = 0; i <= kSchedulers; ++i)
        runners[i] = ChainRunner{queue.get(), 200, 32, &errors, uint32_t(i * 7919 + 1)};
    for (int i = 0; i < kSchedulers; ++i)
        threads[i].Start(&ChainRunner::Entry, &runners[i]);
    runners[kSchedulers].Run(); // the main thread schedules too, and sleeps while it waits
    for (Thread& thread : threads)
        thread.Join(false);

    EXPECT_EQ(0, errors.load());
    EXPECT_TRUE(WaitUntil([&] { return queue->GetPendingJobCount() == 0; }));
}
