/*
 * Moves each load operation through two lists, m_Queued and then m_Taken, both guarded by m_Lock.
 * AddToQueue fills the first and raises m_WorkSignal; the loading thread takes an operation per
 * signal, performs it without the lock and marks it kPerformed. IntegrateFirst, called from the
 * frame update, the blocking wait and Stop, finishes the head of m_Taken on the main thread,
 * signals m_IntegrationDone if the loading thread waits for it, and drops the manager's reference.
 * IntegrateFirst also starts the thread, so queued work stays untouched until one of those callers
 * runs.
 */
#include "Runtime/Loading/PreloadManager.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingServices.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>

namespace
{
// Made on first use, which may be a loading job's thread as well as the main thread.
std::atomic<PreloadManager*> gPreloadManager{nullptr};
// Held while creating, so that two threads asking at the same time cannot make two managers.
std::mutex gPreloadManagerCreation;

// Milliseconds a frame may spend integrating, by loading-thread priority.
constexpr int32_t kIntegrationBudgets[5] = {2, 4, 10, 4, 50};
constexpr int32_t kDefaultIntegrationBudget = 4;
} // namespace

PreloadManager::PreloadManager() : m_Queued(kMemDynamicArray), m_Taken(kMemDynamicArray)
{
    SetName("RovedPreload");
    SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    // The thread must not outlive the manager it runs on.
    if (IsRunning())
        Stop();
}

int32_t PreloadManager::GetIntegrationBudget(int32_t priority)
{
    // Priority 2 gives 10 ms and 4 gives 50 ms; a value outside the table, such as -1 or 5, gives
    // 4 ms.
    return priority >= 0 && priority < 5 ? kIntegrationBudgets[priority] : kDefaultIntegrationBudget;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    MutexLock lock(m_Lock);
    operation->AddRef();
    m_Queued.push_back(operation);
    // One signal per operation, because ThreadMain processes a single operation per wake. Signals
    // raised before the thread exists wait in the semaphore.
    m_WorkSignal.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    MutexLock lock(m_Lock);
    return !m_Queued.empty() || !m_Taken.empty();
}

void PreloadManager::EnsureThreadRunning(int32_t flags)
{
    if (IsRunning() || (flags & kShuttingDown) != 0)
        return;
    {
        MutexLock lock(m_Lock);
        if (m_Queued.empty())
            return;
    }
    IScriptingLoadingServices* services = GetScriptingLoadingServices();
    // Stored before Start, because the new thread reads it as soon as it runs.
    m_ScriptingDomain = services != nullptr ? services->GetDomain() : nullptr;
    SetTempAllocatorSize(kTempAllocatorSize);
    Start(&ThreadEntry, this, kStackSize, 1);
}

void* PreloadManager::ThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->ThreadMain();
    return nullptr;
}

void PreloadManager::ThreadMain()
{
    // Loads may run managed constructors: the thread joins the scripting domain.
    IScriptingLoadingServices* services = GetScriptingLoadingServices();
    if (m_ScriptingDomain != nullptr && services != nullptr)
        services->AttachCurrentThread(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;
    for (;;)
    {
        m_WorkSignal.Wait();
        GetGlobalCallbacks().loadingThreadWoke.Invoke();
        // Tested before taking work: once quit is signaled, nothing more leaves m_Queued and Stop
        // can cancel the rest.
        if (IsQuitSignaled())
        {
            if (services != nullptr)
                services->DetachCurrentThread();
            return;
        }
        ProcessSingleOperation();
        GetMemoryManager().ThreadTempMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::TakeHighestPriority()
{
    MutexLock lock(m_Lock);
    if (m_Queued.empty())
        return nullptr;
    // The first of the highest priority: ties go to the earliest added.
    size_t best = 0;
    // The strict comparison keeps the earlier entry: priorities 1, 3, 3 select index 1.
    for (size_t i = 1; i < m_Queued.size(); ++i)
    {
        if (m_Queued[i]->GetPriority() > m_Queued[best]->GetPriority())
            best = i;
    }
    PreloadManagerOperation* operation = m_Queued[best];
    // Both lists change under the same lock, so IsLoadingOrQueued cannot catch the operation in
    // neither of them.
    m_Queued.erase(m_Queued.begin() + best);
    m_Taken.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = TakeHighestPriority();
    if (operation == nullptr)
        return;
    // Runs without m_Lock, so a long load does not block AddToQueue or the main thread's checks.
    operation->Perform();
    // Asked before the state changes: once performed, the main thread may
    // integrate and release the operation at any moment.
    const bool noWait = operation->NoIntegrationWait();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    operation->SetLoadingState(PreloadManagerOperation::kPerformed);
    {
        // Counting under the mutex keeps a waiter from missing the notification between its test
        // and its sleep.
        std::lock_guard<std::mutex> lock(m_PerformedMutex);
        ++m_PerformedCount;
    }
    m_Performed.notify_all();
    // IntegrateFirst signals on the same NoIntegrationWait answer, which keeps waits and signals
    // paired. Operations that need no wait let the thread go on, so m_Taken can hold several.
    if (!noWait)
        m_IntegrationDone.Wait();
}

bool PreloadManager::IntegrateFirst(int32_t flags, int32_t budgetMilliseconds)
{
    EnsureThreadRunning(flags);
    if (IAsyncUploadService* uploads = GetAsyncUploadService())
        uploads->Step();
    if (ISubstanceSystem* substances = GetSubstanceSystem(); substances != nullptr && substances->IsBusy())
        substances->Integrate(1);

    PreloadManagerOperation* operation = nullptr;
    {
        MutexLock lock(m_Lock);
        if (m_Taken.empty())
            return false;
        // Usable after the lock is dropped: the loading thread only appends to m_Taken, and
        // entries are removed only further down in this function.
        operation = m_Taken[0];
    }
    // Asked even while the operation is performed, so that it can integrate
    // partial results every frame.
    const int32_t state = operation->GetLoadingState();
    if (!operation->CanIntegrate(float(budgetMilliseconds)))
        return false;
    // Both flags must override a held-back scene activation; otherwise the operation would stay in
    // m_Taken and the loops in Stop and WaitForAllAsyncOperationsToComplete would not end.
    const bool ignoreActivation = (flags & (kShuttingDown | kCompleteNow)) != 0;
    if (state != PreloadManagerOperation::kPerformed || (!ignoreActivation && !operation->GetAllowSceneActivation()))
        return false;
    {
        MutexLock lock(m_Lock);
        m_Taken.erase(m_Taken.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->NoIntegrationWait())
        m_IntegrationDone.Signal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    operation->SetLoadingState(PreloadManagerOperation::kIntegrated);
    operation->InvokeCoroutine();
    // Comes last because it may drop the final reference; the state change and the coroutine still
    // need the operation.
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool completeNow = false;
    {
        MutexLock lock(m_Lock);
        for (PreloadManagerOperation* operation : m_Queued)
            completeNow = completeNow || operation->MustCompleteNow();
        for (PreloadManagerOperation* operation : m_Taken)
            completeNow = completeNow || operation->MustCompleteNow();
    }
    if (completeNow)
    {
        // Called after the scan has released m_Lock, which the loading thread needs to take
        // further operations.
        WaitForAllAsyncOperationsToComplete();
        return;
    }

    const int32_t budget = GetIntegrationBudget(GetPriority());
    const uint64_t start = GetMonotonicTicks();
    int32_t remaining = budget;
    while (IntegrateFirst(0, remaining))
    {
        const int64_t elapsed = int64_t(MachTimeToNanoseconds(GetMonotonicTicks() - start) / 1000000);
        // Measured from the start of the loop, not per operation: with a budget of 10, 4 ms spent
        // leaves 6, and 10 ms or more ends the frame's work. The test follows the integration, so
        // one ready operation gets through however long it takes.
        remaining = budget - int32_t(elapsed);
        if (remaining < 1)
            break;
    }
}

bool PreloadManager::IsFirstTakenPerformed()
{
    MutexLock lock(m_Lock);
    return !m_Taken.empty() && m_Taken[0]->GetLoadingState() == PreloadManagerOperation::kPerformed;
}

uint64_t PreloadManager::GetPerformedCount()
{
    std::lock_guard<std::mutex> lock(m_PerformedMutex);
    return m_PerformedCount;
}

void PreloadManager::WaitForPerformed(uint64_t seen, double seconds)
{
    std::unique_lock<std::mutex> lock(m_PerformedMutex);
    // The predicate is checked before sleeping: with seen at 3 and the count already at 4, this
    // returns at once.
    m_Performed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_PerformedCount != seen; });
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t priority = GetPriority();
    SetPriority(kHighestPriority);
    while (IsLoadingOrQueued())
    {
        // What is ready is integrated at once. An operation that is performed
        // but asks for another round (queues draining, uploads) is asked again
        // shortly; otherwise the loading thread is given the polling interval,
        // and its next performed operation ends the wait early.
        const uint64_t performed = GetPerformedCount();
        // The count is read before this attempt, so an operation performed during it still cuts
        // the wait below short.
        if (IntegrateFirst(kCompleteNow, INT_MAX))
            continue;
        if (IsFirstTakenPerformed())
            ThreadSleep(0.001);
        else
            WaitForPerformed(performed, 0.011);
    }
    // UpdatePreloading derives its budget from this priority, so the raised value must not remain.
    SetPriority(priority);
}

void PreloadManager::Stop()
{
    // Quit is set before the signal, so that the woken thread finds it and leaves.
    SignalQuit();
    m_WorkSignal.Signal();
    for (;;)
    {
        bool taken = false;
        {
            MutexLock lock(m_Lock);
            taken = !m_Taken.empty();
        }
        if (!IsRunning() && !taken)
            break;
        // Integration has to go on while the thread is ending, since it may be blocked on
        // m_IntegrationDone and would then never reach its quit test.
        IntegrateFirst(kShuttingDown, INT_MAX);
        ThreadSleep(0.01);
    }
    Join(false);
    // Discards the signals of operations that were never performed, so a thread started later does
    // not wake for them.
    m_WorkSignal.Reset();
    MutexLock lock(m_Lock);
    for (PreloadManagerOperation* operation : m_Queued)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_Queued.clear();
    m_ScriptingDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    PreloadManager* manager = gPreloadManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    std::lock_guard<std::mutex> lock(gPreloadManagerCreation);
    // Looked up again under the mutex, since another thread may have created the manager in the
    // meantime.
    manager = gPreloadManager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = NewWithLabel<PreloadManager>(kMemManager);
        gPreloadManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager.load(std::memory_order_acquire);
}

void DestroyPreloadManager()
{
    // The pointer is cleared before deletion, so GetPreloadManagerPtr already returns null while
    // the destructor runs.
    PreloadManager* manager = gPreloadManager.exchange(nullptr, std::memory_order_acq_rel);
    DeleteWithLabel(manager, kMemManager);
}

void StopPreloadManager()
{
    // Uses the pointer getter, which never creates, so that shutdown does not build a manager just
    // to stop it.
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->Stop();
}
