#pragma once

#include "Runtime/Jobs/JobSystem.h"

#include <mutex>

namespace RovedEngine::CloudWebService
{
using CloudJobFunction = void (*)(void* data);

class ICloudJobScheduler
{
public:
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Schedule(CloudJobFunction function, void* data) = 0;
    virtual ~ICloudJobScheduler() = default;
};

// A private queue with one worker thread ("CloudJobScheduler", worker "Worker
// Thread"): the jobs of one cloud service run one after another, in the order
// queued, off the main thread.
class CloudJobScheduler final : public ICloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    ~CloudJobScheduler() override { Stop(); }
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    // False when already running.
    bool Start() override;
    // False when not running. Jobs still queued run before it returns: on the
    // worker, or on the calling thread when the worker had not taken them yet.
    bool Stop() override;
    // Only on a running scheduler (from any thread, also from a job).
    bool Schedule(CloudJobFunction function, void* data) override;
    bool IsRunning() const;

private:
    // Guards the queue pointer and the chain fence: jobs schedule from the worker
    // while the main thread schedules or stops.
    mutable std::mutex m_Mutex;
    bool m_Running = false;
    JobSystemQueue* m_Queue = nullptr;
    // Each job waits for the one queued before it, so order holds.
    JobGroupFence m_Last;
};
} // namespace RovedEngine::CloudWebService
