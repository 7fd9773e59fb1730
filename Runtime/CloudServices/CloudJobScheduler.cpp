#include "Runtime/CloudServices/CloudJobScheduler.h"

namespace RovedEngine::CloudWebService
{
namespace
{
constexpr uint64_t kTemporaryAllocatorSize = 32768;
constexpr int32_t kQueueFlags = 2;
constexpr int32_t kBelowNormalPriority = 1;
} // namespace

bool CloudJobScheduler::Start()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Running)
        return false;
    m_Queue = new JobSystemQueue(1, kTemporaryAllocatorSize, -1, kQueueFlags, "CloudJobScheduler", "Worker Thread");
    m_Queue->SetWorkerPriority(kBelowNormalPriority);
    // Events come one by one from the main thread, which never waits for them: a
    // worker watching for the next one would only burn a core between them.
    m_Queue->SetWorkersSpinBeforeSleep(false);
    m_Last.Clear();
    m_Running = true;
    return true;
}

bool CloudJobScheduler::Stop()
{
    JobSystemQueue* queue;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return false;
        m_Running = false;
        queue = m_Queue;
    }
    // Jobs may still schedule more jobs while the earlier ones drain: wait until
    // the chain's last fence no longer moves.
    for (;;)
    {
        JobGroupFence last;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            last = m_Last;
        }
        if (!last.IsEmpty())
            queue->WaitForGroup(last);
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Last.group == last.group && m_Last.version == last.version)
        {
            m_Queue = nullptr;
            m_Last.Clear();
            break;
        }
    }
    queue->Shutdown();
    delete queue;
    return true;
}

bool CloudJobScheduler::Schedule(CloudJobFunction function, void* data)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Queue == nullptr)
        return false;
    JobGroupFence fresh;
    m_Queue->QueueJobAfter(fresh, function, data, m_Last, kJobQueueImmediate);
    m_Last = fresh;
    return true;
}

bool CloudJobScheduler::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}
} // namespace RovedEngine::CloudWebService
