#include "Runtime/CloudServices/CloudJobScheduler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using RovedEngine::CloudWebService::CloudJobScheduler;

namespace
{
struct Recorder
{
    std::mutex mutex;
    std::vector<int> order;
    CloudJobScheduler* scheduler = nullptr;
    int chained = 0;
};

struct Job
{
    Recorder* recorder;
    int value;
};

void RecordJob(void* data)
{
    Job* job = static_cast<Job*>(data);
    std::lock_guard<std::mutex> lock(job->recorder->mutex);
    job->recorder->order.push_back(job->value);
}

// Schedules itself again from the worker until the count runs out.
void ChainJob(void* data)
{
    Recorder* recorder = static_cast<Recorder*>(data);
    if (++recorder->chained < 50)
        recorder->scheduler->Schedule(ChainJob, recorder);
}

TEST(CloudJobScheduler, StartsOnceAndRefusesToStopTwice)
{
    CloudJobScheduler scheduler;
    EXPECT_FALSE(scheduler.Stop());
    EXPECT_TRUE(scheduler.Start());
    EXPECT_FALSE(scheduler.Start());
    EXPECT_TRUE(scheduler.Stop());
    EXPECT_FALSE(scheduler.Stop());
    EXPECT_FALSE(scheduler.Schedule(RecordJob, nullptr));
}

TEST(CloudJobScheduler, RunsJobsInOrderAndDrainsThemAtStop)
{
    Recorder recorder;
    std::vector<Job> jobs;
    for (int i = 0; i < 200; ++i)
        jobs.push_back({&recorder, i});
    CloudJobScheduler scheduler;
    ASSERT_TRUE(scheduler.Start());
    for (Job& job : jobs)
        ASSERT_TRUE(scheduler.Schedule(RecordJob, &job));
    ASSERT_TRUE(scheduler.Stop());
    ASSERT_EQ(200u, recorder.order.size());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(i, recorder.order[size_t(i)]);
}

TEST(CloudJobScheduler, JobsScheduledByJobsRunBeforeStopReturns)
{
    Recorder recorder;
    CloudJobScheduler scheduler;
    recorder.scheduler = &scheduler;
    ASSERT_TRUE(scheduler.Start());
    scheduler.Schedule(ChainJob, &recorder);
    scheduler.Stop();
    EXPECT_EQ(50, recorder.chained);
}
} // namespace
