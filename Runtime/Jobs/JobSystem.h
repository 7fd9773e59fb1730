#pragma once

#include <atomic>
#include <cstdint>

// Small units of work (a function and a pointer) run on a fixed set of worker
// threads, scheduled in groups. Scheduling hands back a fence {group, version};
// waiting on it runs queued jobs instead of idling. A group may wait for another
// group (its dependency) before it starts. Everything is lock-free: the queues are
// the engine's lock-free stack and queue, and a group's state is one 128-bit word
// {job list, version} changed only by compare-exchange.
//
// Versions: a group scheduled at version v hands out the fence {group, v + 2}. For
// that fence, v means pending (the list holds the group's own jobs), v + 1 running
// (the list holds continuations: jobs of groups waiting for it, and waiter
// signals), anything else done. Completion stores v + 2 and a recycled group starts
// its next use from there, so a stale fence always reads as done.

struct JobGroup;
struct LockFreeStack;
struct LockFreeQueue;
struct LockFreeQueueNode;
struct JobNode;
class Semaphore;
class Thread;

struct JobGroupFence
{
    JobGroup* group = nullptr;
    int32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    void Clear() { *this = JobGroupFence(); }
};

using JobFunction = void (*)(void* userData);
using JobForEachFunction = void (*)(void* userData, uint32_t index);

struct JobInfo
{
    JobFunction function;
    void* userData;
};

enum JobQueueFlags : int32_t
{
    // The group waits in the deferred queue until a worker or a waiting thread takes it.
    kJobQueueDeferred = 0,
    // The group's jobs are made ready (or chained after the dependency) at once.
    kJobQueueImmediate = 1,
    // Only suppresses the root dependency, which means "none" anyway.
    kJobQueueNoRootDependency = 2,
};

enum JobGroupKind : int32_t
{
    kJobGroupDeferred = 0,
    kJobGroupImmediate = 1,
    kJobGroupMainThread = 4,
};

// Counts wake-ups for sleeping workers: a positive count is wake-ups nobody has
// taken yet (at most one per worker), a negative count is the number of sleepers.
class JobWakeCounter
{
public:
    explicit JobWakeCounter(int32_t maximum);
    ~JobWakeCounter();
    JobWakeCounter(const JobWakeCounter&) = delete;
    JobWakeCounter& operator=(const JobWakeCounter&) = delete;

    // Raises the count by n, never above the maximum, and signals every sleeper that covers.
    void Wake(int32_t n);
    // Takes a wake-up, sleeping until one comes when none is there.
    void Wait();
    int32_t GetCount() const { return m_Count.load(); }

private:
    std::atomic<int32_t> m_Count{0};
    int32_t m_Maximum;
    Semaphore* m_Semaphore;
};

class JobSystemQueue
{
public:
    // firstProcessor >= 0 gives worker i the processor mask 1 << (firstProcessor + i)
    // (stored, not applied). flags change nothing here.
    JobSystemQueue(int32_t workerCount, uint64_t tempAllocatorSize, int32_t firstProcessor, int32_t flags,
                   const char* queueName, const char* threadName);
    ~JobSystemQueue();
    JobSystemQueue(const JobSystemQueue&) = delete;
    JobSystemQueue& operator=(const JobSystemQueue&) = delete;

    // Stops the workers after the job each is running, runs the remaining
    // main-thread groups and releases the queue. Jobs still queued are not run
    // (their fences read as done). A second call does nothing.
    void Shutdown(int32_t quitMode = 1);
    void SetWorkerPriority(int32_t priority);
    // Idle workers watch the queues for a short while before they sleep, which
    // spares a caller that schedules jobs one by one a wake-up call per job at the
    // cost of the watching. A background queue whose jobs nobody waits for within
    // a frame turns it off: its workers go to sleep as soon as they are idle.
    void SetWorkersSpinBeforeSleep(bool spin) { m_SpinBeforeSleep.store(spin, std::memory_order_relaxed); }

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    int32_t GetActiveWorkerCount() const { return m_ActiveWorkers.load(); }
    int32_t GetPendingJobCount() const { return m_PendingJobs.load(); }
    const char* GetQueueName() const { return m_QueueName; }
    const char* GetThreadName() const { return m_ThreadName; }
    // Depending on the root fence means depending on nothing; it reads as done.
    JobGroupFence GetRootFence() const;

    // Each stores the new fence in fence, first waiting for the group the fence
    // still holds. Flags: JobQueueFlags. An empty dependency means none.
    void QueueJob(JobGroupFence& fence, JobFunction function, void* userData, int32_t flags = kJobQueueDeferred);
    void QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData, const JobGroupFence& dependency,
                       int32_t flags = kJobQueueDeferred);
    // One group of count jobs; count 0 schedules nothing and leaves the fence alone.
    void QueueJobArray(JobGroupFence& fence, const JobInfo* jobs, int32_t count, const JobGroupFence& dependency,
                       int32_t flags = kJobQueueDeferred);
    // function(userData, i) for i in [0, count), then combine(userData) once after
    // all of them on the thread that finished the last; the fence is done only after
    // the combine. count 0 schedules nothing and leaves the fence alone.
    void QueueJobForEach(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                         const JobGroupFence& dependency, JobFunction combine = nullptr,
                         int32_t flags = kJobQueueDeferred);
    // A job only the main thread runs (in ExecuteMainThreadJobs or while it waits).
    JobGroupFence QueueMainThreadJob(JobFunction function, void* userData, const JobGroupFence& dependency);

    // Returns when the fence's group is done, running queued jobs meanwhile.
    void WaitForGroup(const JobGroupFence& fence);
    // Runs one main-thread group; false when there is none.
    bool ExecuteMainThreadJobs();
    // Runs one ready job or starts one deferred group; whether it did.
    bool ExecuteOneJobIfAvailable();

    // For job batches: a one-job group held as if queued (it starts only when
    // handed over or waited on), linked after previous so that a batch forms a chain.
    JobGroupFence CreateHeldJob(JobFunction function, void* userData, const JobGroupFence& dependency,
                                JobGroup* previous, JobGroup** created);
    // Hands a chain of held groups (first ... last) to the workers in one step.
    void ScheduleHeldChain(JobGroup* first, JobGroup* last);

private:
    friend struct JobSystemAccess;

    static void* WorkerEntry(void* self);
    void WorkerLoop();
    bool SpinForWork();

    JobGroup* CreateGroup(int32_t jobCount, const JobGroupFence& dependency);
    JobGroup* CreateGroupForFence(JobGroupFence& fence, int32_t jobCount, const JobGroupFence& dependency);
    JobGroupFence ScheduleGroup(JobGroup* group, int32_t kind);
    void WakeWorkers(int32_t jobCount);
    bool RunOneReadyJob();
    bool ProcessOneDeferredHolder();
    void StartOneDeferredGroupWithoutRunning();
    void DiscardDeferredGroups();
    void SleepUntilGroupCompletes(JobGroup* group, int32_t fenceVersion);

    LockFreeStack* m_ReadyStack;
    LockFreeQueue* m_DeferredQueue;
    LockFreeQueue* m_MainThreadQueue;
    JobGroup* m_RootGroup;
    int32_t m_RootVersion;
    int32_t m_WorkerCount;
    Thread* m_Workers = nullptr;
    JobWakeCounter m_WakeCounter;
    std::atomic<int32_t> m_PendingJobs{0};
    std::atomic<int32_t> m_ActiveWorkers{0};
    std::atomic<int32_t> m_QuitMode{0};
    std::atomic<bool> m_SpinBeforeSleep{true};
    bool m_ShutDown = false;
    const char* m_QueueName;
    const char* m_ThreadName;
};

// The engine's main queue ("Roved Job System", workers "Worker Thread"):
// min(processors - 1, 128) workers with 256 KB temporary allocators each.
void CreateJobSystem();
// The same with a given number of worker threads (tests and benchmarks compare counts).
void CreateJobSystem(int32_t workerCount);
void DestroyJobSystem();
// Null before CreateJobSystem and after DestroyJobSystem.
JobSystemQueue* GetJobSystemQueue();
// 0 without a job system.
int32_t GetJobSystemThreadCount();

// Scheduling on the main queue (see the JobSystemQueue members).
void QueueJob(JobGroupFence& fence, JobFunction function, void* userData, int32_t flags = kJobQueueDeferred);
void QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData, const JobGroupFence& dependency,
                   int32_t flags = kJobQueueDeferred);
void QueueJobArray(JobGroupFence& fence, const JobInfo* jobs, int32_t count, const JobGroupFence& dependency,
                   int32_t flags = kJobQueueDeferred);
void QueueJobGroup(JobGroupFence& fence, const JobInfo* jobs, int32_t count, int32_t flags = kJobQueueDeferred);
void QueueJobForEach(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                     JobFunction combine = nullptr, int32_t flags = kJobQueueDeferred);
void QueueJobForEachAfter(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                          const JobGroupFence& dependency, JobFunction combine = nullptr,
                          int32_t flags = kJobQueueDeferred);
JobGroupFence QueueMainThreadJob(JobFunction function, void* userData, const JobGroupFence& dependency = {});

// Waits until done, then empties the fence.
void WaitForJobGroupFence(JobGroupFence& fence);
// Waits until done; keeps the fence.
void WaitForJobGroup(const JobGroupFence& fence);
// True when the fence is empty or its group is done.
bool IsJobGroupFenceDone(const JobGroupFence& fence);
bool ExecuteMainThreadJobs();
bool ExecuteOneJobIfAvailable();
