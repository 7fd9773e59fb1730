#pragma once

#include "External/GIKit/EnlightenUpdate.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Thread;
class Semaphore;

// The engine's thread group for the kit's solver: a pool of "EnlightenWorker"
// threads, each running the task it is handed while the calling thread waits.
class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // Allocated with label GI; no thread runs until the kit starts them.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    ~HLRTThreadGroup() override;
    void StartThreads() override;
    void StopThreads() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void ExecuteTasks(Enlighten::TaskRecord* tasks) override;

    struct WorkerRecord;

private:
    explicit HLRTThreadGroup(int32_t threadCount);
    static void* WorkerEntry(void* userData);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads{kMemDynamicArray};
    dynamic_array<WorkerRecord*> m_Workers{kMemDynamicArray};
};

// The engine's update manager: the kit's, except that every system it creates is
// the engine's atlased system.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Through the kit's allocator ("HLRTManager (properties)").
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    void Update() override;
    Enlighten::BaseSystem* CreateSystem(const Enlighten::SystemDescription& description) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties);
};

// The GI thread count for n processors at a CPU usage percentage: n × usage / 100
// (usage limited to 0..100) truncated, at most n, and 1 below 2.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount, float usagePercent);
