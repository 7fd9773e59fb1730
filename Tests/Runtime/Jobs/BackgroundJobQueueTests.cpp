#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
class BackgroundJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { GetBackgroundJobQueue().Start(); }
    void TearDown() override { GetBackgroundJobQueue().Stop(); }
};

std::string gCalls;

void AppendA(void*)
{
    gCalls += 'A';
}

void AppendB(void*)
{
    gCalls += 'B';
}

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
            record->thread = CurrentThreadID();
            record->ran.store(true);
        },
        &record);
    ASSERT_FALSE(fence.IsEmpty());
    // Let the workers take it rather than this thread.
    for (int i = 0; i < 5000 && !record.ran.load(); ++i)
        ThreadSleep(0.001);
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
    EXPECT_TRUE(fence.IsEmpty());
    gCalls.clear();
    background.ScheduleMainThreadCallback(&AppendA, nullptr);

    EXPECT_TRUE(background.Start());
    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ("", gCalls);
    EXPECT_EQ(0, runs.load());
}
