#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>

// Long-running work that must not hold up the frame-critical job workers goes to a
// second job queue of low-priority threads, one per processor. Work that must come
// back to the main thread afterwards is posted as a callback that the player loop
// runs once per frame.
class BackgroundJobQueue
{
public:
    using MainThreadCallback = void (*)(void* userData);

    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // False when already running.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_Running.load(); }
    // Null while stopped.
    JobSystemQueue* GetQueue() const { return m_Queue; }

    // Any thread. While stopped nothing is scheduled and the fence is empty.
    JobGroupFence ScheduleJob(JobFunction function, void* userData);
    // Any thread. While stopped the callback is dropped.
    void ScheduleMainThreadCallback(MainThreadCallback function, void* userData);
    // Main thread: runs the callbacks posted so far, in posting order and outside
    // the lock, so callbacks they post run in the next call.
    void ExecuteMainThreadCallbacks();

private:
    struct Callback
    {
        MainThreadCallback function;
        void* userData;
    };

    JobSystemQueue* m_Queue = nullptr;
    dynamic_array<Callback> m_Callbacks;
    Mutex m_Lock;
    std::atomic<bool> m_Running{false};
};

// The process's queue, created and started on first access.
BackgroundJobQueue& GetBackgroundJobQueue();
