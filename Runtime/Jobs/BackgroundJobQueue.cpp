/*
 * Runs jobs on a low-priority worker queue of its own and brings follow-up work back to the main
 * thread through a locked callback list. The running flag gates both paths, and construction and
 * destruction start and stop the workers.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr uint64_t kBackgroundWorkerTempAllocatorSize = 0x8000;

StaticObjectHolder<BackgroundJobQueue> gBackgroundJobQueue(kMemJobScheduler, "BackgroundJobQueue", "Jobs",
                                                           StaticObjectCreation::OnFirstAccess);
} // namespace

BackgroundJobQueue& GetBackgroundJobQueue()
{
    return *gBackgroundJobQueue.Get();
}

BackgroundJobQueue::BackgroundJobQueue()
{
    Start();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Stop();
}

bool BackgroundJobQueue::Start()
{
    if (m_Running.load())
        return false;
    m_Queue = NewWithLabel<JobSystemQueue>(kMemJobScheduler, GetCPUCount(), kBackgroundWorkerTempAllocatorSize, -1, 2,
                                           "Background Workers", "BackgroundWorker");
    m_Queue->SetWorkerPriority(Thread::kLowPriority);
    // Set last, so a thread that reads true finds a fully set up queue.
    m_Running.store(true);
    return true;
}

void BackgroundJobQueue::Stop()
{
    if (!m_Running.load())
        return;
    // Cleared before the shutdown, so calls that arrive from here on schedule nothing.
    m_Running.store(false);
    m_Queue->Shutdown(1);
    DeleteWithLabel(m_Queue, kMemJobScheduler);
    m_Queue = nullptr;
}

JobGroupFence BackgroundJobQueue::ScheduleJob(JobFunction function, void* userData)
{
    JobGroupFence fence;
    if (m_Running.load())
        m_Queue->QueueJob(fence, function, userData, kJobQueueDeferred);
    return fence;
}

void BackgroundJobQueue::ScheduleMainThreadCallback(MainThreadCallback function, void* userData)
{
    if (!m_Running.load())
        return;
    MutexLock lock(m_Lock);
    m_Callbacks.push_back(Callback{function, userData});
}

void BackgroundJobQueue::ExecuteMainThreadCallbacks()
{
    if (!m_Running.load())
        return;
    dynamic_array<Callback> callbacks;
    {
        MutexLock lock(m_Lock);
        // The whole batch is taken at once, so a callback can post another without meeting a held
        // lock.
        callbacks.swap(m_Callbacks);
    }
    for (const Callback& callback : callbacks)
        callback.function(callback.userData);
}
