// The job system under the load a player frame gives it: chains of groups
// (a for-each with a combine, then steps each after the one before) scheduled by
// several threads at once, fences waited in the middle and at the end, main-thread
// jobs handed over by another queue's jobs, and more workers than processors, so
// that threads are preempted inside the queues' operations. A watchdog fails the
// run instead of letting a hang stall the suite. ROVED_JOB_STRESS_SECONDS sets how
// long it runs (2 s by default); Tools/run-stress.sh runs a long form in copies.

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace job_stress
{
constexpr uint64_t kWorkerTempSize = 0x40000;
constexpr double kDefaultSeconds = 2.0;
// The watchdog's margin beyond the run's own time.
constexpr double kStuckSeconds = 30.0;

double StressSeconds()
{
    const char* text = std::getenv("ROVED_JOB_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : kDefaultSeconds;
}

// ---- One frame's chain ----

// Every job checks that the step before it is done.
struct Frame
{
    std::atomic<int> fills{0};
    std::atomic<int> stage{0};
    std::atomic<int>* errors = nullptr;
    int fillCount = 1;
};

void Fill(void* data, uint32_t)
{
    auto* frame = static_cast<Frame*>(data);
    if (frame->stage.load() != 0)
        frame->errors->fetch_add(1);
    frame->fills.fetch_add(1);
}

void Combine(void* data)
{
    auto* frame = static_cast<Frame*>(data);
    if (frame->fills.load() != frame->fillCount)
        frame->errors->fetch_add(1);
    frame->stage.store(1);
}

template <int Stage> void Step(void* data)
{
    auto* frame = static_cast<Frame*>(data);
    if (frame->stage.load() != Stage - 1)
        frame->errors->fetch_add(1);
    frame->stage.store(Stage);
}

// ---- Main-thread jobs handed over by another queue ----

struct Handover
{
    JobSystemQueue* mainQueue;
    std::atomic<int> queued{0};
    std::atomic<int> finished{0};
};

void FinishOnMainThread(void* data)
{
    static_cast<Handover*>(data)->finished.fetch_add(1);
}

void HandOverToMainThread(void* data)
{
    auto* handover = static_cast<Handover*>(data);
    handover->queued.fetch_add(1);
    handover->mainQueue->QueueMainThreadJob(&FinishOnMainThread, handover, JobGroupFence());
}

// ---- Scheduling threads ----

struct Scheduler
{
    JobSystemQueue* queue;
    std::atomic<bool>* stop;
    std::atomic<int>* errors;
    std::atomic<long>* frames;
    uint32_t seed;

    uint32_t Next()
    {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    }

    void RunFrame()
    {
        Frame frame;
        frame.errors = errors;
        frame.fillCount = 1 + int(Next() % 4);
        JobGroupFence ranges;
        queue->QueueJobForEach(ranges, &Fill, &frame, frame.fillCount, JobGroupFence(), &Combine);
        JobGroupFence sorted;
        queue->QueueJobAfter(sorted, &Step<2>, &frame, ranges);
        JobGroupFence built;
        queue->QueueJobAfter(built, &Step<3>, &frame, sorted);
        JobGroupFence geometry;
        queue->QueueJobAfter(geometry, &Step<4>, &frame, built);
        if (Next() % 2 == 0)
            queue->WaitForGroup(built);
        if (CurrentThreadIsMainThread() && Next() % 3 == 0)
            queue->WaitForGroup(queue->QueueMainThreadJob(&Step<5>, &frame, geometry));
        else
            queue->WaitForGroup(geometry);
        if (frame.stage.load() < 4)
            errors->fetch_add(1);
        frames->fetch_add(1);
    }

    static void* RunFrames(void* self)
    {
        auto* scheduler = static_cast<Scheduler*>(self);
        while (!scheduler->stop->load())
            scheduler->RunFrame();
        return nullptr;
    }
};

struct HandoverScheduler
{
    JobSystemQueue* queue;
    std::atomic<bool>* stop;
    Handover* handover;

    static void* Run(void* self)
    {
        auto* scheduler = static_cast<HandoverScheduler*>(self);
        while (!scheduler->stop->load())
        {
            JobGroupFence fences[4];
            for (JobGroupFence& fence : fences)
                scheduler->queue->QueueJob(fence, &HandOverToMainThread, scheduler->handover);
            for (JobGroupFence& fence : fences)
                scheduler->queue->WaitForGroup(fence);
        }
        return nullptr;
    }
};

// Aborts the process, saying how far the run got, unless it finishes in time.
class Watchdog
{
public:
    Watchdog(double seconds, const std::atomic<long>& frames)
        : m_Thread(
              [this, seconds, &frames]
              {
                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
                  while (!m_Finished.load())
                  {
                      if (std::chrono::steady_clock::now() > deadline)
                      {
                          std::fprintf(stderr, "The job stress run is stuck after %ld frames\n", frames.load());
                          std::abort();
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  }
              })
    {
    }
    ~Watchdog()
    {
        m_Finished.store(true);
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Finished{false};
    std::thread m_Thread;
};
} // namespace job_stress

TEST(JobSystemStressTest, FrameChainsOnTwoQueuesWithMoreWorkersThanProcessorsAllRunInOrder)
{
    using namespace job_stress;
    // Both queues share the group and job pools, as the engine's queues do.
    JobSystemQueue frameQueue(14, kWorkerTempSize, -1, 2, "Frame Jobs", "Frame Worker");
    JobSystemQueue sideQueue(15, kWorkerTempSize, -1, 2, "Side Jobs", "Side Worker");
    std::atomic<bool> stop{false};
    std::atomic<int> errors{0};
    std::atomic<long> frames{0};
    Handover handover{&frameQueue};
    const double seconds = StressSeconds();
    {
        Watchdog watchdog(seconds + kStuckSeconds, frames);
        constexpr int kFrameThreads = 3;
        Scheduler schedulers[kFrameThreads + 2];
        for (int i = 0; i < kFrameThreads + 2; ++i)
            schedulers[i] = Scheduler{i == kFrameThreads ? &sideQueue : &frameQueue, &stop, &errors, &frames,
                                      uint32_t(i * 7919 + 3)};
        Thread threads[kFrameThreads + 1];
        for (int i = 0; i <= kFrameThreads; ++i)
            threads[i].Start(&Scheduler::RunFrames, &schedulers[i]);
        HandoverScheduler handoverScheduler{&sideQueue, &stop, &handover};
        Thread handoverThread;
        handoverThread.Start(&HandoverScheduler::Run, &handoverScheduler);

        // This thread is the main thread: it runs frames too, and the handed-over jobs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            schedulers[kFrameThreads + 1].RunFrame();
            while (frameQueue.ExecuteMainThreadJobs())
            {
            }
        }
        stop.store(true);
        for (Thread& thread : threads)
            thread.Join(false);
        handoverThread.Join(false);
        while (frameQueue.ExecuteMainThreadJobs())
        {
        }
    }
    EXPECT_EQ(0, errors.load());
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(handover.queued.load(), handover.finished.load());
    // A job lost in a queue would stay counted as pending.
    EXPECT_EQ(0, frameQueue.GetPendingJobCount());
    EXPECT_EQ(0, sideQueue.GetPendingJobCount());
}
