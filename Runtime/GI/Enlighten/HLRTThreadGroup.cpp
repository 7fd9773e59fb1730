/*
 * Runs the kit's solver tasks on a fixed pool of threads and supplies the update manager that
 * creates atlased systems. Each worker has a record with a task pointer and two semaphores: the
 * caller fills in the task and signals start, the worker runs it and signals done. ExecuteTasks
 * returns after every running worker has answered, so between calls the workers sit waiting on
 * start. StopThreads wakes them through the same semaphore, with the quit flag set beforehand.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include <algorithm>
#include <new>

struct HLRTThreadGroup::WorkerRecord
{
    Thread* thread = nullptr;
    Enlighten::TaskRecord* task = nullptr;
    Semaphore start;
    Semaphore done;
};

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    void* memory = ROVED_MALLOC(kMemGI, sizeof(HLRTThreadGroup));
    return new (memory) HLRTThreadGroup(threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount) : m_ThreadCount(threadCount) {}

void HLRTThreadGroup::Release()
{
    // The group frees its own memory here, so the pointer is dead once this returns.
    this->~HLRTThreadGroup();
    ROVED_FREE(kMemGI, this);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopThreads();
}

void HLRTThreadGroup::StartThreads()
{
    // A restart first joins and frees the old workers; on a fresh group this does nothing.
    StopThreads();
    m_Threads.resize(size_t(std::max(m_ThreadCount, 0)), nullptr);
    m_Workers.resize(size_t(std::max(m_ThreadCount, 0)), nullptr);
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        m_Threads[i] = new (ROVED_MALLOC(kMemGI, sizeof(Thread))) Thread();
        m_Workers[i] = new (ROVED_MALLOC(kMemGI, sizeof(WorkerRecord))) WorkerRecord();
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        WorkerRecord& record = *m_Workers[i];
        record.task = nullptr;
        // The record must be complete before Start, because the new thread reads its thread
        // pointer straight away.
        record.thread = m_Threads[i];
        record.start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Set before the start: the thread object's fields are not safe to change
        // from the new thread while Start still writes them.
        m_Threads[i]->SetPriority(Thread::kBelowNormalPriority);
        m_Threads[i]->Start(&WorkerEntry, &record, 0, -1);
    }
}

void* HLRTThreadGroup::WorkerEntry(void* userData)
{
    WorkerRecord& record = *static_cast<WorkerRecord*>(userData);
    Thread& thread = *record.thread;
    PrintConsole("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(CurrentThreadID()),
                 thread.GetPriority());
    while (!thread.IsQuitSignaled())
    {
        record.start.Wait();
        // The wake-up may come from StopThreads, which hands over no task, so quit is tested again
        // before the task is looked at.
        if (thread.IsQuitSignaled())
            break;
        if (Enlighten::TaskRecord* task = record.task)
        {
            // One step runs before the stop query is asked, so even a task that is already told to
            // stop does one step. A null query means running until the steps report that nothing
            // is left.
            while (task->m_Worker->ExecuteTaskStep(task->m_ThreadIndex) &&
                   (task->m_StopQuery == nullptr || !task->m_StopQuery->ShouldStop()))
            {
            }
        }
        record.task = nullptr;
        // The start semaphore is cleared before done is signalled: once the caller sees done it
        // may signal start again, and a later reset would wipe out that wake-up.
        record.start.Reset();
        record.done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::ExecuteTasks(Enlighten::TaskRecord* tasks)
{
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        if (m_Workers[i] == nullptr)
            continue;
        // Worker i takes tasks[i], so the array needs at least as many records as there are
        // workers, and must stay alive until this call returns.
        m_Workers[i]->task = tasks + i;
        // Reset before start is signalled, since a fast worker could otherwise finish first and
        // have its done signal erased, leaving the wait below hanging.
        m_Workers[i]->done.Reset();
        m_Workers[i]->start.Signal();
    }
    for (WorkerRecord* record : m_Workers)
        if (record != nullptr)
            record->done.Wait();
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i] == nullptr)
            continue;
        // Quit is set before the wake-up, so a worker leaving its wait finds the flag and exits.
        m_Threads[i]->SignalQuit();
        m_Workers[i]->start.Signal();
        m_Threads[i]->Join(true);
    }
    // Freed only after all joins, as a running worker still uses its thread object and record. The
    // pointers become null, which makes a second stop harmless and lets ExecuteTasks skip the
    // slots.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i] != nullptr)
        {
            m_Threads[i]->~Thread();
            ROVED_FREE(kMemGI, m_Threads[i]);
            m_Threads[i] = nullptr;
        }
        if (m_Workers[i] != nullptr)
        {
            m_Workers[i]->~WorkerRecord();
            ROVED_FREE(kMemGI, m_Workers[i]);
            m_Workers[i] = nullptr;
        }
    }
}

// ---- HLRTManager ----
HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties)
    : Enlighten::MultithreadCpuUpdateManager(properties)
{
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(HLRTManager), 8, "HLRTManager (properties)");
    return memory == nullptr ? nullptr : new (memory) HLRTManager(properties);
}

void HLRTManager::Release()
{
    // Threads are stopped while the object is still whole, before its destructor runs.
    StopThreads();
    this->~HLRTManager();
    Geo::GeoAlignedFree(this, "HLRTManager this");
}

void HLRTManager::Update()
{
    Enlighten::MultithreadCpuUpdateManager::Update();
}

Enlighten::BaseSystem* HLRTManager::CreateSystem(const Enlighten::SystemDescription& description)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(AtlasedSystem), 8, "AtlasedSystem");
    return memory == nullptr ? nullptr : new (memory) AtlasedSystem(description);
}

int32_t ComputeGIWorkerThreadCount(int32_t processorCount, float usagePercent)
{
    const float share = std::clamp(usagePercent / 100.0f, 0.0f, 1.0f);
    // The cast truncates: 6 processors at 50 percent give 3, while 4 at 25 percent give 1, and a
    // result of 0 is raised to 1 below.
    int32_t count = std::min(int32_t(float(processorCount) * share), processorCount);
    return count < 2 ? 1 : count;
}
