/*
 * Drives the shared background job queue through its whole life: jobs run on worker threads and
 * are awaited through a fence, while callbacks wait in a list until the main thread executes them.
 * The fixture starts the queue before each test and stops it afterwards, so a test that stops it
 * midway can start it again. The last test is separate and checks, in a child process, how usable
 * processors are counted.
 */
#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class BackgroundJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { GetBackgroundJobQueue().Start(); }
    void TearDown() override { GetBackgroundJobQueue().Stop(); }
};

// Collects one letter per callback in running order. The callbacks run inside
// ExecuteMainThreadCallbacks on the test's own thread, so a plain string needs no lock.
std::string gCalls;

void AppendA(void*)
{
    gCalls += 'A';
}

void AppendB(void*)
{
    gCalls += 'B';
}

// Posts while the list is being executed, which is the case the next-call rule is about.
void AppendCAndPostB(void*)
{
    gCalls += 'C';
    GetBackgroundJobQueue().ScheduleMainThreadCallback(&AppendB, nullptr);
}
} // namespace

TEST_F(BackgroundJobQueueTest, RunsJobsOnOneWorkerPerProcessor)
{
    BackgroundJobQueue& background = GetBackgroundJobQueue();
    ASSERT_TRUE(background.IsRunning());
    EXPECT_FALSE(background.Start()) << "already running";
    EXPECT_EQ(GetCPUCount(), background.GetQueue()->GetWorkerCount());
    EXPECT_STREQ("Background Workers", background.GetQueue()->GetQueueName());

    struct Record
    {
        std::atomic<bool> ran{false};
        ThreadID thread{};
    } record;
    JobGroupFence fence = background.ScheduleJob(
        [](void* data)
        {
            auto* record = static_cast<Record*>(data);
            // Stored before the flag is raised, so whoever sees the flag set can also read the
            // thread.
            record->thread = CurrentThreadID();
            record->ran.store(true);
        },
        &record);
    ASSERT_FALSE(fence.IsEmpty());
    // Let the workers take it rather than this thread.
    for (int i = 0; i < 5000 && !record.ran.load(); ++i)
        ThreadSleep(0.001);
    // The job writes to a record on this stack, so the test may not return before it is done. The
    // loop above gives up after about 5 s.
    WaitForJobGroupFence(fence);
    EXPECT_TRUE(record.ran.load());
    EXPECT_FALSE(pthread_equal(record.thread, GetMainThreadID()));
}

TEST_F(BackgroundJobQueueTest, CallbackPostedByACallbackRunsInTheNextCall)
{
    BackgroundJobQueue& background = GetBackgroundJobQueue();
    gCalls.clear();
    background.ScheduleMainThreadCallback(&AppendA, nullptr);
    background.ScheduleMainThreadCallback(&AppendCAndPostB, nullptr);

    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ("AC", gCalls);
    background.ExecuteMainThreadCallbacks();
    // B was posted during the first call, so it runs in the second; the third finds nothing left.
    EXPECT_EQ("ACB", gCalls);
    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ("ACB", gCalls);
}

TEST_F(BackgroundJobQueueTest, StoppedQueueSchedulesNothingAndDropsCallbacks)
{
    BackgroundJobQueue& background = GetBackgroundJobQueue();
    background.Stop();
    EXPECT_FALSE(background.IsRunning());
    EXPECT_EQ(nullptr, background.GetQueue());

    std::atomic<int> runs{0};
    JobGroupFence fence =
        background.ScheduleJob([](void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, &runs);
    // An empty fence tells the caller that nothing was scheduled.
    EXPECT_TRUE(fence.IsEmpty());
    gCalls.clear();
    background.ScheduleMainThreadCallback(&AppendA, nullptr);

    EXPECT_TRUE(background.Start());
    background.ExecuteMainThreadCallbacks();
    // The callback posted while stopped was dropped rather than kept for the restart.
    EXPECT_EQ("", gCalls);
    EXPECT_EQ(0, runs.load());
}

// A process held to one processor (as a container or taskset does) sizes its
// pools from that one, not from every processor the machine has online.
TEST(ProcessorCount, FollowsTheProcessorsTheProcessMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(CountUsableProcessors(), CPU_COUNT(&allowed));
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    // The limit is set in a child so that the test process keeps all its processors.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        // The count travels back as the exit status, with 100 standing for a failed limit. _exit
        // skips the parent's exit handlers and buffered output.
        _exit(sched_setaffinity(0, sizeof(one), &one) == 0 ? CountUsableProcessors() : 100);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
