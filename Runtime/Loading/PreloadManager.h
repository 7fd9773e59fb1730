#pragma once

#include "External/Platform/Semaphore.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class PreloadManagerOperation;

// Runs asynchronous load work. Each operation is performed on the one loading
// thread "RovedPreload", highest priority first and one at a time, then
// integrated on the main thread strictly in the order the operations were taken,
// within a per-frame budget chosen by the loading thread's priority. The thread
// starts with the first integration attempt that finds work.
class PreloadManager : public Thread
{
public:
    // Flags of IntegrateFirst.
    enum IntegrateFlags : int32_t
    {
        kShuttingDown = 1, // never start the thread, ignore scene activation
        kCompleteNow = 2,  // ignore scene activation
    };
    static constexpr uint32_t kStackSize = 131072;
    static constexpr uint64_t kTempAllocatorSize = 262144;

    PreloadManager();
    ~PreloadManager();

    // Any thread; the manager holds a reference until the operation is integrated.
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once per frame.
    void UpdatePreloading();
    // Main thread; returns when nothing is queued or taken any more.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    // Integrates the first taken operation when it is performed and may integrate.
    bool IntegrateFirst(int32_t flags, int32_t budgetMilliseconds);
    // Engine shutdown: the thread ends, taken operations are integrated, queued
    // ones are cancelled without being performed.
    void Stop();

    // The per-frame integration budget of a loading-thread priority.
    static int32_t GetIntegrationBudget(int32_t priority);

    // How many operations the loading thread has performed so far. A main thread
    // with nothing to integrate sleeps in WaitForPerformed rather than polling.
    uint64_t GetPerformedCount();
    // Returns once the loading thread has performed more than `seen` operations,
    // or after the interval.
    void WaitForPerformed(uint64_t seen, double seconds);

private:
    static void* ThreadEntry(void* self);
    void ThreadMain();
    void ProcessSingleOperation();
    PreloadManagerOperation* TakeHighestPriority();
    void EnsureThreadRunning(int32_t flags);
    bool IsFirstTakenPerformed();

    Semaphore m_WorkSignal;
    Semaphore m_IntegrationDone;
    Mutex m_Lock;
    dynamic_array<PreloadManagerOperation*> m_Queued;
    dynamic_array<PreloadManagerOperation*> m_Taken;
    ScriptingDomainPtr m_ScriptingDomain = nullptr;
    // Operations performed so far: the main thread completing everything waits
    // on it rather than sleeping through work that is already done.
    std::mutex m_PerformedMutex;
    std::condition_variable m_Performed;
    uint64_t m_PerformedCount = 0;
};

// The engine's preload manager, created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void DestroyPreloadManager();
// Engine shutdown: stops the preload manager's thread when it exists.
void StopPreloadManager();
