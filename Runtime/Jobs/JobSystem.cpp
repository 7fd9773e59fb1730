#include "Runtime/Jobs/JobSystem.h"

#include "External/Platform/Semaphore.h"
#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/AtomicPair.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <algorithm>
#include <climits>
#include <pthread.h>

// ---- Jobs and groups ----

// One job. Bit 31 of the index word set: the function takes (userData, index).
struct JobNode
{
    JobNode* next;
    void* function;
    void* userData;
    uint32_t indexWord;
    JobGroup* group;
};

// The queue node that carries a group through the queues and the pool:
// {next, group, two words not read}; payload[0] is the group.
using JobGroupHolder = LockFreeQueueNode;

struct alignas(16) JobGroup
{
    AtomicPair state; // {job list, version}
    // Jobs not yet finished, +1 while a combine is pending; bit 31: a queue still
    // holds the group, so it must not be recycled yet.
    std::atomic<uint32_t> remaining;
    JobNode* tail;
    JobFunction combine;
    void* combineData;
    JobGroupHolder* holder;
    JobGroup* dependencyGroup; // null: none
    int32_t dependencyVersion;
    // Read by waiters holding stale fences while a new user rewrites them, hence atomic.
    std::atomic<int32_t> kind;
    std::atomic<JobSystemQueue*> queue;
    std::atomic<bool> isRoot;
};

namespace
{
constexpr uint32_t kIndexedJobBit = 0x80000000u;
constexpr uint32_t kQueueHoldBit = 0x80000000u;
constexpr uint32_t kCountMask = 0x7FFFFFFFu;
// Removes one job and the queue's hold at once: used by the thread that took the
// group from a queue and runs its first job.
constexpr uint32_t kFirstJobAndHold = 0x80000001u;
constexpr int32_t kMaxJobSystemWorkers = 128;
constexpr uint64_t kJobWorkerTempAllocatorSize = 0x40000;
constexpr int kWorkerSpinsBeforeSleep = 2000;
// The main thread watches a group it waits for as long before it sleeps: the
// last jobs of a frame's batch mostly end within that, and a woken main thread
// may have to wait for a core on a busy machine.
constexpr int kMainThreadSpinsBeforeSleep = 2000;

// ---- Shared pools ----

// The free holders (each still attached to its group) and free job nodes are shared
// by every queue. They are freed when the last queue shuts down: freeing them while
// another queue runs would let a concurrent pop read a freed node.
struct JobPools
{
    LockFreeStack* holders = nullptr;
    LockFreeStack* nodes = nullptr;
    int32_t liveQueues = 0;
};

JobPools gPools;
constexpr int32_t kPrefilledJobNodes = 256;
constexpr int32_t kPrefilledJobGroups = 64;
JobSystemQueue* gMainQueue = nullptr;

Mutex& PoolsMutex()
{
    static Mutex mutex;
    return mutex;
}

// ---- Group state ----

template <typename Node> Node* LoadNext(Node* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

// Pooled nodes may still be read by a pop that lost its race, so links are atomic stores.
template <typename Node> void StoreNext(Node* node, Node* next)
{
    __atomic_store_n(&node->next, next, __ATOMIC_RELAXED);
}

// A failed compare-exchange of a waiter that lost against completion still counts
// as an atomic write of the state, so even the creator reads it atomically.
JobNode* FirstJobOf(const JobGroup* group)
{
    return __atomic_load_n(reinterpret_cast<JobNode* const*>(&group->state.pointer), __ATOMIC_ACQUIRE);
}

uint64_t GroupVersion(const JobGroup* group)
{
    const uint64_t version = __atomic_load_n(&group->state.word, __ATOMIC_ACQUIRE);
    AtomicPairDetail::AnnotateAcquire(&group->state);
    return version;
}

bool IsPendingFor(uint64_t version, int32_t fenceVersion)
{
    return int32_t(version) == fenceVersion - 2;
}

bool IsRunningFor(uint64_t version, int32_t fenceVersion)
{
    return int32_t(version) == fenceVersion - 1;
}

bool IsDoneFor(const JobGroup* group, int32_t fenceVersion)
{
    uint64_t version = GroupVersion(group);
    return !IsPendingFor(version, fenceVersion) && !IsRunningFor(version, fenceVersion);
}

// ---- Pool use ----

// A group with the holder that carries it through the pool.
JobGroupHolder* MakeGroupHolder()
{
    auto* group = NewWithLabel<JobGroup>(kMemThread);
    auto* holder = NewWithLabel<JobGroupHolder>(kMemThread, JobGroupHolder{nullptr, {0, 0, 0}});
    holder->payload[0] = reinterpret_cast<uintptr_t>(group);
    group->holder = holder;
    return holder;
}

void AcquirePools()
{
    MutexLock lock(PoolsMutex());
    if (gPools.liveQueues++ == 0)
    {
        gPools.holders = CreateLockFreeStack();
        gPools.nodes = CreateLockFreeStack();
        // Filled up front: otherwise the pool grows whenever a frame first needs
        // one node more than any frame before (a waiter's signal beside a
        // group's jobs), and now and then a steady frame allocates.
        for (int32_t i = 0; i < kPrefilledJobNodes; ++i)
            LockFreeStack::Push(gPools.nodes, reinterpret_cast<LockFreeNode*>(NewWithLabel<JobNode>(kMemThread)));
        // Groups likewise: a frame whose jobs overlap a little more than before
        // would otherwise make a group (and its holder) now and then.
        for (int32_t i = 0; i < kPrefilledJobGroups; ++i)
            LockFreeStack::Push(gPools.holders, reinterpret_cast<LockFreeNode*>(MakeGroupHolder()));
    }
}

void ReleasePools()
{
    MutexLock lock(PoolsMutex());
    if (--gPools.liveQueues != 0)
        return;
    auto* holder = reinterpret_cast<JobGroupHolder*>(LockFreeStack::PopAll(gPools.holders));
    while (holder != nullptr)
    {
        LockFreeQueueNode* next = holder->next;
        DeleteWithLabel(reinterpret_cast<JobGroup*>(holder->payload[0]), kMemThread);
        DeleteWithLabel(holder, kMemThread);
        holder = next;
    }
    auto* node = reinterpret_cast<JobNode*>(LockFreeStack::PopAll(gPools.nodes));
    while (node != nullptr)
    {
        JobNode* next = node->next;
        DeleteWithLabel(node, kMemThread);
        node = next;
    }
    DestroyLockFreeStack(gPools.holders);
    DestroyLockFreeStack(gPools.nodes);
    gPools.holders = nullptr;
    gPools.nodes = nullptr;
}

JobNode* AllocateJobNode()
{
    if (auto* node = reinterpret_cast<JobNode*>(LockFreeStack::Pop(gPools.nodes)))
        return node;
    return NewWithLabel<JobNode>(kMemThread);
}

void FreeJobNode(JobNode* node)
{
    LockFreeStack::Push(gPools.nodes, reinterpret_cast<LockFreeNode*>(node));
}

JobGroup* AllocateJobGroup()
{
    if (auto* holder = reinterpret_cast<JobGroupHolder*>(LockFreeStack::Pop(gPools.holders)))
    {
        auto* group = reinterpret_cast<JobGroup*>(holder->payload[0]);
        group->holder = holder;
        return group;
    }
    return reinterpret_cast<JobGroup*>(MakeGroupHolder()->payload[0]);
}

void FreeHolder(JobGroupHolder* holder)
{
    LockFreeStack::Push(gPools.holders, reinterpret_cast<LockFreeNode*>(holder));
}

// A queue node handed back by a dequeue carries the group; the group moves to it.
JobGroup* TakeGroupFromHolder(JobGroupHolder* holder)
{
    auto* group = reinterpret_cast<JobGroup*>(holder->payload[0]);
    group->holder = holder;
    return group;
}

// ---- Running a job ----

void SetJob(JobNode* node, void* function, void* userData, uint32_t indexWord)
{
    node->function = function;
    node->userData = userData;
    node->indexWord = indexWord;
}

int32_t KindForFlags(int32_t flags)
{
    return (flags & kJobQueueImmediate) ? kJobGroupImmediate : kJobGroupDeferred;
}

void SignalWaiter(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

void* WaiterSignalFunction()
{
    return reinterpret_cast<void*>(&SignalWaiter);
}

void CallJob(const JobNode* node)
{
    if (node->indexWord & kIndexedJobBit)
        reinterpret_cast<JobForEachFunction>(node->function)(node->userData, node->indexWord & kCountMask);
    else
        reinterpret_cast<JobFunction>(node->function)(node->userData);
}

// ---- Waiting ----

// Each thread's semaphore for sleeping on a group, made on its first sleep and
// freed when the thread ends.
Semaphore* GetThreadWaitSemaphore()
{
    static pthread_key_t key = []
    {
        pthread_key_t created;
        pthread_key_create(&created,
                           [](void* semaphore) { DeleteWithLabel(static_cast<Semaphore*>(semaphore), kMemThread); });
        return created;
    }();
    auto* semaphore = static_cast<Semaphore*>(pthread_getspecific(key));
    if (semaphore == nullptr)
    {
        semaphore = NewWithLabel<Semaphore>(kMemThread);
        pthread_setspecific(key, semaphore);
    }
    return semaphore;
}
} // namespace

// ---- Group operations on any thread ----

// The operations on groups that run on any thread, whichever queue the thread
// serves. They need the queues' ready stacks and counters.
struct JobSystemAccess
{
    static JobSystemQueue* QueueOf(const JobGroup* group) { return group->queue.load(std::memory_order_relaxed); }

    static void PushReady(JobNode* first, JobNode* last)
    {
        LockFreeStack::PushRange(QueueOf(first->group)->m_ReadyStack, reinterpret_cast<LockFreeNode*>(first),
                                 reinterpret_cast<LockFreeNode*>(last));
    }

    // Called with the group's hold bit owned by the caller.
    static void ReleaseQueueHold(JobGroup* group)
    {
        uint32_t remaining = group->remaining.fetch_add(kQueueHoldBit) + kQueueHoldBit;
        if (remaining != 0)
            return;
        // The thread that finished the last job may not have published completion yet.
        while (GroupVersion(group) & 1)
            CpuYield();
        FreeHolder(group->holder);
    }

    // Appends [first ... last] to a running group's continuation list; when the
    // group has meanwhile completed, the jobs are ready now.
    static void AppendContinuation(JobGroup* dependency, JobNode* first, JobNode* last, int32_t runningVersion)
    {
        AtomicPair state = LoadAtomicPair(&dependency->state);
        for (;;)
        {
            if (int32_t(state.word) != runningVersion)
            {
                PushReady(first, last);
                return;
            }
            StoreNext(last, static_cast<JobNode*>(state.pointer));
            if (CompareExchangeAtomicPair(&dependency->state, state, AtomicPair{first, state.word}))
                return;
        }
    }

    // Makes [first ... last] ready once the dependency {group, fenceVersion} is done.
    static void ChainAfterDependency(JobNode* first, JobNode* last, JobGroup* dependency, int32_t fenceVersion)
    {
        for (;;)
        {
            if (dependency == nullptr)
            {
                PushReady(first, last);
                return;
            }
            AtomicPair state = LoadAtomicPair(&dependency->state);
            if (IsPendingFor(state.word, fenceVersion))
            {
                AtomicPair claimed = state;
                if (CompareExchangeAtomicPair(&dependency->state, claimed, AtomicPair{nullptr, state.word + 1}) &&
                    state.pointer != nullptr)
                {
                    // The dependency now runs with an empty continuation list: wait
                    // in it, then start its own jobs after its own dependency.
                    AppendContinuation(dependency, first, last, fenceVersion - 1);
                    first = static_cast<JobNode*>(state.pointer);
                    last = dependency->tail;
                    fenceVersion = dependency->dependencyVersion;
                    dependency = dependency->dependencyGroup;
                    continue;
                }
                AppendContinuation(dependency, first, last, fenceVersion - 1);
                return;
            }
            if (IsRunningFor(state.word, fenceVersion))
            {
                AppendContinuation(dependency, first, last, fenceVersion - 1);
                return;
            }
            PushReady(first, last);
            return;
        }
    }

    // Claims a pending group whose state was read as expected. Without a dependency
    // its first job runs here and the rest become ready; with one, its jobs are
    // chained after it. Returns whether the job run here completed the group. With
    // the hold bit in decrement, the caller's hold is released in every case.
    static bool TryStartGroup(JobGroup* group, AtomicPair expected, uint32_t decrement)
    {
        AtomicPair claimed = expected;
        auto* list = static_cast<JobNode*>(expected.pointer);
        if (CompareExchangeAtomicPair(&group->state, claimed, AtomicPair{nullptr, expected.word + 1}) &&
            list != nullptr)
        {
            if (group->dependencyGroup == nullptr)
            {
                if (JobNode* rest = LoadNext(list))
                    PushReady(rest, group->tail);
                return RunJob(list, expected.word + 2, decrement);
            }
            ChainAfterDependency(list, group->tail, group->dependencyGroup, group->dependencyVersion);
        }
        if (decrement & kQueueHoldBit)
            ReleaseQueueHold(group);
        return false;
    }

    // Runs ready jobs (or starts the dependency) until the dependency is done.
    static void HelpUntilDone(JobSystemQueue* queue, JobGroup* dependency, int32_t fenceVersion)
    {
        for (;;)
        {
            AtomicPair state = LoadAtomicPair(&dependency->state);
            if (IsPendingFor(state.word, fenceVersion))
            {
                if (state.pointer == nullptr || !TryStartGroup(dependency, state, 1))
                    CpuYield();
                continue;
            }
            if (!IsRunningFor(state.word, fenceVersion))
                return;
            if (!RunOneReadyJob(queue))
                CpuYield();
        }
    }

    static bool RunOneReadyJob(JobSystemQueue* queue)
    {
        auto* job = reinterpret_cast<JobNode*>(LockFreeStack::Pop(queue->m_ReadyStack));
        if (job == nullptr)
            return false;
        RunJob(job, GroupVersion(job->group) + 1, 1);
        return true;
    }

    // Takes the continuation list, signals the waiters in it and makes its jobs ready.
    static void CompleteGroup(JobGroup* group, uint64_t completionVersion)
    {
        AtomicPair old = ExchangeAtomicPair(&group->state, AtomicPair{nullptr, completionVersion});
        JobNode* first = nullptr;
        JobNode* last = nullptr;
        int32_t count = 0;
        JobSystemQueue* target = nullptr;
        for (auto* node = static_cast<JobNode*>(old.pointer); node != nullptr;)
        {
            JobNode* next = LoadNext(node);
            if (node->function == WaiterSignalFunction())
            {
                auto* semaphore = static_cast<Semaphore*>(node->userData);
                FreeJobNode(node);
                semaphore->Signal();
            }
            else if (target != nullptr && QueueOf(node->group) != target)
            {
                // A job of another queue's group: it goes to its own queue's ready
                // stack. Once pushed it may run at once, so the queue is read first.
                JobSystemQueue* own = QueueOf(node->group);
                PushReady(node, node);
                own->WakeWorkers(1);
            }
            else
            {
                target = QueueOf(node->group);
                StoreNext(node, static_cast<JobNode*>(nullptr));
                if (last != nullptr)
                    StoreNext(last, node);
                else
                    first = node;
                last = node;
                ++count;
            }
            node = next;
        }
        if (first != nullptr)
        {
            PushReady(first, last);
            target->WakeWorkers(count);
        }
    }

    // Runs one job; returns whether it completed its group. decrement is taken
    // from the group's remaining count after the function.
    static bool RunJob(JobNode* job, uint64_t completionVersion, uint32_t decrement)
    {
        JobGroup* group = job->group;
        JobSystemQueue* queue = QueueOf(group);
        if (group->kind.load(std::memory_order_relaxed) != kJobGroupMainThread)
            queue->m_PendingJobs.fetch_sub(1);
        if (group->dependencyGroup != nullptr)
            HelpUntilDone(queue, group->dependencyGroup, group->dependencyVersion);

        CallJob(job);

        // Once this job is counted off, another thread may finish the group and
        // recycle it: nothing of it may be read afterwards unless this job was the
        // last (or the combine is left, which keeps it alive).
        const bool hasCombine = group->combine != nullptr;
        uint32_t remaining = group->remaining.fetch_sub(decrement) - decrement;
        if (hasCombine && (remaining & kCountMask) == 1)
        {
            group->combine(group->combineData);
            remaining = group->remaining.fetch_sub(1) - 1;
        }
        else if ((remaining & kCountMask) != 0)
        {
            FreeJobNode(job);
            return false;
        }
        CompleteGroup(group, completionVersion);
        // With a queue's hold still on it, the group is that queue's to recycle.
        if (remaining == 0)
            FreeHolder(group->holder);
        FreeJobNode(job);
        return true;
    }
};

// ---- Wake counter ----

JobWakeCounter::JobWakeCounter(int32_t maximum) : m_Maximum(maximum), m_Semaphore(NewWithLabel<Semaphore>(kMemThread))
{
}

JobWakeCounter::~JobWakeCounter()
{
    DeleteWithLabel(m_Semaphore, kMemThread);
}

void JobWakeCounter::Wake(int32_t n)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int32_t old = m_Count.load();
    int32_t raised;
    do
    {
        raised = int32_t(std::min<int64_t>(int64_t(old) + n, m_Maximum));
        if (raised <= old)
            return;
    } while (!m_Count.compare_exchange_weak(old, raised));
    // Every negative unit covered by the raise is a sleeper to wake.
    for (int32_t step = old; step < std::min(raised, 0); ++step)
        m_Semaphore->Signal();
}

void JobWakeCounter::Wait()
{
    int32_t old = m_Count.load();
    do
    {
        if (old - 1 == INT32_MIN)
            return;
    } while (!m_Count.compare_exchange_weak(old, old - 1));
    if (old <= 0)
        m_Semaphore->Wait();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// ---- Queue lifetime ----

JobSystemQueue::JobSystemQueue(int32_t workerCount, uint64_t tempAllocatorSize, int32_t firstProcessor,
                               int32_t /*flags*/, const char* queueName, const char* threadName)
    : m_WorkerCount(std::max(workerCount, 0)), m_WakeCounter(std::max(workerCount, 0)), m_QueueName(queueName),
      m_ThreadName(threadName)
{
    AcquirePools();
    m_ReadyStack = CreateLockFreeStack();
    m_DeferredQueue = CreateLockFreeQueue();
    m_MainThreadQueue = CreateLockFreeQueue();
    m_RootGroup = CreateGroup(0, JobGroupFence());
    m_RootGroup->isRoot.store(true, std::memory_order_relaxed);
    m_RootVersion = int32_t(GroupVersion(m_RootGroup));

    if (m_WorkerCount == 0)
        return;
    void* memory =
        AllocateWithOptions(sizeof(Thread) * m_WorkerCount, 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    m_Workers = static_cast<Thread*>(memory);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (&m_Workers[i]) Thread();
        worker->SetName(threadName);
        worker->SetTempAllocatorSize(tempAllocatorSize);
        // Processors past the mask's 32 bits get no affinity (the mask is only stored).
        const int32_t processor = firstProcessor + i;
        int32_t processorMask = firstProcessor >= 0 && processor < 32 ? int32_t(1u << processor) : -1;
        worker->Start(&WorkerEntry, this, 0, processorMask);
    }
}

JobSystemQueue::~JobSystemQueue()
{
    Shutdown(1);
}

// The root group is never scheduled; its fence carries the version it has, which
// reads as done, and as a dependency it stands for none.
JobGroupFence JobSystemQueue::GetRootFence() const
{
    return JobGroupFence{m_RootGroup, m_RootVersion};
}

void JobSystemQueue::Shutdown(int32_t quitMode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_QuitMode.store(quitMode);
    m_WakeCounter.Wake(m_WorkerCount);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].Join(true);
    for (int32_t i = m_WorkerCount - 1; i >= 0; --i)
        m_Workers[i].~Thread();
    FreeWithLabel(m_Workers, kMemThread);
    m_Workers = nullptr;

    while (ExecuteMainThreadJobs())
    {
    }
    DiscardDeferredGroups();
    FreeHolder(m_RootGroup->holder);
    m_RootGroup = nullptr;
    ReleasePools();
    DestroyLockFreeQueue(m_DeferredQueue);
    DestroyLockFreeStack(m_ReadyStack);
    DestroyLockFreeQueue(m_MainThreadQueue);
}

// Groups left in the deferred queue are not run; those already run (by threads that
// waited on them) only wait for the queue to release its hold. Either way they go
// back to the pool, so that nothing of them outlives the queue.
void JobSystemQueue::DiscardDeferredGroups()
{
    while (JobGroupHolder* holder = LockFreeQueue::Dequeue(m_DeferredQueue))
    {
        JobGroup* group = TakeGroupFromHolder(holder);
        AtomicPair state = LoadAtomicPair(&group->state);
        if (state.pointer != nullptr && (state.word & 1) == 0)
        {
            for (auto* node = static_cast<JobNode*>(state.pointer); node != nullptr;)
            {
                JobNode* next = LoadNext(node);
                FreeJobNode(node);
                node = next;
            }
            __atomic_store_n(&group->state.pointer, static_cast<JobNode*>(nullptr), __ATOMIC_RELAXED);
            __atomic_store_n(&group->state.word, state.word + 2, __ATOMIC_RELEASE);
            group->remaining.store(kQueueHoldBit);
        }
        JobSystemAccess::ReleaseQueueHold(group);
    }
}

void JobSystemQueue::SetWorkerPriority(int32_t priority)
{
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

// ---- Workers ----

void* JobSystemQueue::WorkerEntry(void* self)
{
    static_cast<JobSystemQueue*>(self)->WorkerLoop();
    return nullptr;
}

void JobSystemQueue::WorkerLoop()
{
    m_ActiveWorkers.fetch_add(1);
    while (m_QuitMode.load() != 1)
    {
        if (RunOneReadyJob() || ProcessOneDeferredHolder())
            continue;
        // Sleep only while there are fewer jobs than awake workers; otherwise jobs
        // waiting for their dependencies are about to become ready.
        if (m_PendingJobs.load() < m_ActiveWorkers.load() && !SpinForWork())
        {
            m_ActiveWorkers.fetch_sub(1);
            m_WakeCounter.Wait();
            m_ActiveWorkers.fetch_add(1);
        }
        else
        {
            ThreadSleep(0);
        }
    }
    m_ActiveWorkers.fetch_sub(1);
}

// Before a worker sleeps it watches the queues for a short while: a thread that
// schedules jobs one by one would otherwise pay a wake-up call for nearly every job.
bool JobSystemQueue::SpinForWork()
{
    const int spins = m_SpinBeforeSleep.load(std::memory_order_relaxed) ? kWorkerSpinsBeforeSleep : 0;
    for (int i = 0; i < spins; ++i)
    {
        if (!LockFreeStack::IsEmpty(m_ReadyStack) || !LockFreeQueue::IsEmpty(m_DeferredQueue) || m_QuitMode.load() == 1)
            return true;
        CpuYield();
    }
    return false;
}

void JobSystemQueue::WakeWorkers(int32_t jobCount)
{
    int32_t count = std::min(m_WorkerCount, jobCount);
    if (count > 0)
        m_WakeCounter.Wake(count);
}

// ---- Creating and scheduling groups ----

JobGroup* JobSystemQueue::CreateGroup(int32_t jobCount, const JobGroupFence& dependency)
{
    JobGroup* group = AllocateJobGroup();
    StoreNext(group->holder, static_cast<LockFreeQueueNode*>(nullptr));
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (int32_t i = 0; i < jobCount; ++i)
    {
        JobNode* node = AllocateJobNode();
        node->group = group;
        StoreNext(node, static_cast<JobNode*>(nullptr));
        if (last != nullptr)
            StoreNext(last, node);
        else
            first = node;
        last = node;
    }
    group->tail = last;
    group->remaining.store(uint32_t(jobCount), std::memory_order_relaxed);
    group->combine = nullptr;
    group->combineData = nullptr;
    JobGroup* dependencyGroup = dependency.group;
    if (dependencyGroup != nullptr && dependencyGroup->isRoot.load(std::memory_order_relaxed))
        dependencyGroup = nullptr;
    group->dependencyGroup = dependencyGroup;
    group->dependencyVersion = dependencyGroup != nullptr ? dependency.version : 0;
    group->kind.store(kJobGroupDeferred, std::memory_order_relaxed);
    group->queue.store(this, std::memory_order_relaxed);
    group->isRoot.store(false, std::memory_order_relaxed);
    __atomic_store_n(&group->state.pointer, first, __ATOMIC_RELEASE);
    return group;
}

JobGroupFence JobSystemQueue::ScheduleGroup(JobGroup* group, int32_t kind)
{
    AtomicPair state = LoadAtomicPair(&group->state);
    auto* first = static_cast<JobNode*>(state.pointer);
    if (first == nullptr)
    {
        FreeHolder(group->holder);
        return JobGroupFence();
    }
    JobGroupFence fence{group, int32_t(state.word + 2)};
    int32_t jobs =
        int32_t(group->remaining.load(std::memory_order_relaxed) & kCountMask) - (group->combine != nullptr ? 1 : 0);
    group->kind.store(kind, std::memory_order_relaxed);

    if (kind == kJobGroupMainThread)
    {
        // Running at once with its job kept aside (in tail): groups that depend on
        // it then wait in its continuation list and can never take its job away
        // from the main thread.
        group->remaining.fetch_or(kQueueHoldBit);
        __atomic_store_n(&group->state.pointer, static_cast<JobNode*>(nullptr), __ATOMIC_RELAXED);
        __atomic_store_n(&group->state.word, state.word + 1, __ATOMIC_RELEASE);
        LockFreeQueue::Enqueue(m_MainThreadQueue, group->holder);
        return fence;
    }

    m_PendingJobs.fetch_add(jobs);
    if (kind == kJobGroupImmediate)
    {
        __atomic_store_n(&group->state.pointer, static_cast<JobNode*>(nullptr), __ATOMIC_RELAXED);
        __atomic_store_n(&group->state.word, state.word + 1, __ATOMIC_RELEASE);
        JobSystemAccess::ChainAfterDependency(first, group->tail, group->dependencyGroup, group->dependencyVersion);
    }
    else
    {
        group->remaining.fetch_or(kQueueHoldBit);
        LockFreeQueue::Enqueue(m_DeferredQueue, group->holder);
    }
    WakeWorkers(jobs);
    return fence;
}

// ---- Helping and waiting ----

bool JobSystemQueue::RunOneReadyJob()
{
    return JobSystemAccess::RunOneReadyJob(this);
}

bool JobSystemQueue::ProcessOneDeferredHolder()
{
    JobGroupHolder* holder = LockFreeQueue::Dequeue(m_DeferredQueue);
    if (holder == nullptr)
        return false;
    JobGroup* group = TakeGroupFromHolder(holder);
    AtomicPair state = LoadAtomicPair(&group->state);
    if (state.pointer != nullptr && (state.word & 1) == 0)
        JobSystemAccess::TryStartGroup(group, state, kFirstJobAndHold);
    else
        JobSystemAccess::ReleaseQueueHold(group);
    return true;
}

// Every wait takes one holder off the deferred queue. Without workers only
// waiting threads run jobs, and this keeps deferred groups moving even when
// nobody waits on them in particular. With workers it returns the groups a
// waiting thread ran itself to the pool: their holders stay queued until someone
// takes them, and workers kept off the processors would otherwise leave them
// there while the thread schedules more, so that the pool grew by a group for
// nearly every job. A group still pending then has its jobs chained after its
// dependency, as a worker starting it would, so that no worker that pops one
// spins on a dependency another queue's workers are needed for.
void JobSystemQueue::StartOneDeferredGroupWithoutRunning()
{
    JobGroupHolder* holder = LockFreeQueue::Dequeue(m_DeferredQueue);
    if (holder == nullptr)
        return;
    JobGroup* group = TakeGroupFromHolder(holder);
    AtomicPair state = LoadAtomicPair(&group->state);
    if (state.pointer != nullptr && (state.word & 1) == 0)
    {
        AtomicPair claimed = state;
        if (CompareExchangeAtomicPair(&group->state, claimed, AtomicPair{nullptr, state.word + 1}))
        {
            auto* first = static_cast<JobNode*>(state.pointer);
            const int32_t jobs = int32_t(group->remaining.load(std::memory_order_relaxed) & kCountMask) -
                                 (group->combine != nullptr ? 1 : 0);
            if (m_WorkerCount == 0 || group->dependencyGroup == nullptr)
                JobSystemAccess::PushReady(first, group->tail);
            else
                JobSystemAccess::ChainAfterDependency(first, group->tail, group->dependencyGroup,
                                                      group->dependencyVersion);
            // A worker that found the deferred queue empty just before may have
            // gone to sleep: the jobs are on the ready stack now.
            WakeWorkers(jobs);
        }
    }
    JobSystemAccess::ReleaseQueueHold(group);
}

void JobSystemQueue::SleepUntilGroupCompletes(JobGroup* group, int32_t fenceVersion)
{
    Semaphore* semaphore = GetThreadWaitSemaphore();
    JobNode* signal = AllocateJobNode();
    SetJob(signal, WaiterSignalFunction(), semaphore, 0);
    signal->group = nullptr;
    AtomicPair state = LoadAtomicPair(&group->state);
    for (;;)
    {
        if (!IsRunningFor(state.word, fenceVersion))
        {
            FreeJobNode(signal);
            return;
        }
        StoreNext(signal, static_cast<JobNode*>(state.pointer));
        if (CompareExchangeAtomicPair(&group->state, state, AtomicPair{signal, state.word}))
            break;
    }
    semaphore->Wait();
}

void JobSystemQueue::WaitForGroup(const JobGroupFence& fence)
{
    if (JobGroup* group = fence.group)
    {
        const int32_t version = fence.version;
        bool completedHere = false;
        AtomicPair state = LoadAtomicPair(&group->state);
        if (IsPendingFor(state.word, version) && group->kind.load(std::memory_order_relaxed) != kJobGroupMainThread)
            completedHere = JobSystemAccess::TryStartGroup(group, state, 1);

        if (!completedHere && group->kind.load(std::memory_order_relaxed) == kJobGroupMainThread)
        {
            JobSystemQueue* owner = JobSystemAccess::QueueOf(group);
            while (!IsDoneFor(group, version))
            {
                bool ran = CurrentThreadIsMainThread() ? owner->ExecuteMainThreadJobs() : RunOneReadyJob();
                if (!ran)
                    CpuYield();
            }
        }
        int spins = 0;
        while (!completedHere && IsRunningFor(GroupVersion(group), version))
        {
            if (RunOneReadyJob())
                continue;
            if (CurrentThreadIsMainThread() && ++spins > kMainThreadSpinsBeforeSleep)
                SleepUntilGroupCompletes(group, version);
            else
                CpuYield();
        }
    }
    StartOneDeferredGroupWithoutRunning();
}

// ---- Queueing jobs ----

bool JobSystemQueue::ExecuteMainThreadJobs()
{
    JobGroupHolder* holder = LockFreeQueue::Dequeue(m_MainThreadQueue);
    if (holder == nullptr)
        return false;
    JobGroup* group = TakeGroupFromHolder(holder);
    JobSystemAccess::RunJob(group->tail, GroupVersion(group) + 1, kFirstJobAndHold);
    return true;
}

bool JobSystemQueue::ExecuteOneJobIfAvailable()
{
    return RunOneReadyJob() || ProcessOneDeferredHolder();
}

void JobSystemQueue::QueueJob(JobGroupFence& fence, JobFunction function, void* userData, int32_t flags)
{
    QueueJobAfter(fence, function, userData, JobGroupFence(), flags);
}

void JobSystemQueue::QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData,
                                   const JobGroupFence& dependency, int32_t flags)
{
    JobInfo job{function, userData};
    QueueJobArray(fence, &job, 1, dependency, flags);
}

// A group for a fence that first gives up the group it still holds.
JobGroup* JobSystemQueue::CreateGroupForFence(JobGroupFence& fence, int32_t jobCount, const JobGroupFence& dependency)
{
    if (!fence.IsEmpty())
        WaitForGroup(fence);
    return CreateGroup(jobCount, dependency);
}

void JobSystemQueue::QueueJobArray(JobGroupFence& fence, const JobInfo* jobs, int32_t count,
                                   const JobGroupFence& dependency, int32_t flags)
{
    if (count <= 0)
        return;
    JobGroup* group = CreateGroupForFence(fence, count, dependency);
    int32_t i = 0;
    for (JobNode* node = FirstJobOf(group); node != nullptr; node = LoadNext(node), ++i)
        SetJob(node, reinterpret_cast<void*>(jobs[i].function), jobs[i].userData, 0);
    fence = ScheduleGroup(group, KindForFlags(flags));
}

void JobSystemQueue::QueueJobForEach(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                                     const JobGroupFence& dependency, JobFunction combine, int32_t flags)
{
    if (count <= 0)
        return;
    JobGroup* group = CreateGroupForFence(fence, count, dependency);
    uint32_t index = 0;
    for (JobNode* node = FirstJobOf(group); node != nullptr; node = LoadNext(node), ++index)
        SetJob(node, reinterpret_cast<void*>(function), userData, index | kIndexedJobBit);
    if (combine != nullptr)
    {
        group->combine = combine;
        group->combineData = userData;
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    }
    fence = ScheduleGroup(group, KindForFlags(flags));
}

JobGroupFence JobSystemQueue::QueueMainThreadJob(JobFunction function, void* userData, const JobGroupFence& dependency)
{
    JobGroup* group = CreateGroup(1, dependency);
    SetJob(group->tail, reinterpret_cast<void*>(function), userData, 0);
    return ScheduleGroup(group, kJobGroupMainThread);
}

JobGroupFence JobSystemQueue::CreateHeldJob(JobFunction function, void* userData, const JobGroupFence& dependency,
                                            JobGroup* previous, JobGroup** created)
{
    JobGroup* group = CreateGroup(1, dependency);
    SetJob(group->tail, reinterpret_cast<void*>(function), userData, 0);
    group->remaining.fetch_or(kQueueHoldBit);
    if (previous != nullptr)
        StoreNext(previous->holder, group->holder);
    *created = group;
    return JobGroupFence{group, int32_t(GroupVersion(group) + 2)};
}

void JobSystemQueue::ScheduleHeldChain(JobGroup* first, JobGroup* last)
{
    int32_t jobs = 0;
    JobGroupHolder* lastHolder = first->holder;
    for (JobGroup* group = first;;)
    {
        group->kind.store(kJobGroupDeferred, std::memory_order_relaxed);
        jobs += int32_t(group->remaining.load() & kCountMask) - (group->combine != nullptr ? 1 : 0);
        lastHolder = group->holder;
        LockFreeQueueNode* next = LoadNext(group->holder);
        if (group == last || next == nullptr)
            break;
        group = reinterpret_cast<JobGroup*>(next->payload[0]);
    }
    m_PendingJobs.fetch_add(jobs);
    LockFreeQueue::EnqueueRange(m_DeferredQueue, first->holder, lastHolder);
    WakeWorkers(jobs);
}

// ---- The process's job system ----

void CreateJobSystem()
{
    CreateJobSystem(std::min(GetCPUCount() - 1, kMaxJobSystemWorkers));
}

void CreateJobSystem(int32_t workers)
{
    if (gMainQueue != nullptr)
        return;
    workers = std::clamp(workers, 0, int32_t(kMaxJobSystemWorkers));
    gMainQueue = NewWithLabel<JobSystemQueue>(kMemThread, workers, kJobWorkerTempAllocatorSize, -1, 3,
                                              "Roved Job System", "Worker Thread");
    // The creating thread waits on jobs every frame: its wait semaphore is made
    // now rather than by the first wait that has to sleep, in some later frame.
    GetThreadWaitSemaphore();
}

void DestroyJobSystem()
{
    if (gMainQueue == nullptr)
        return;
    gMainQueue->Shutdown(1);
    DeleteWithLabel(gMainQueue, kMemThread);
    gMainQueue = nullptr;
}

JobSystemQueue* GetJobSystemQueue()
{
    return gMainQueue;
}

int32_t GetJobSystemThreadCount()
{
    return gMainQueue != nullptr ? gMainQueue->GetWorkerCount() : 0;
}

void QueueJob(JobGroupFence& fence, JobFunction function, void* userData, int32_t flags)
{
    gMainQueue->QueueJob(fence, function, userData, flags);
}

void QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData, const JobGroupFence& dependency,
                   int32_t flags)
{
    gMainQueue->QueueJobAfter(fence, function, userData, dependency, flags);
}

void QueueJobArray(JobGroupFence& fence, const JobInfo* jobs, int32_t count, const JobGroupFence& dependency,
                   int32_t flags)
{
    gMainQueue->QueueJobArray(fence, jobs, count, dependency, flags);
}

void QueueJobGroup(JobGroupFence& fence, const JobInfo* jobs, int32_t count, int32_t flags)
{
    gMainQueue->QueueJobArray(fence, jobs, count, JobGroupFence(), flags);
}

void QueueJobForEach(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                     JobFunction combine, int32_t flags)
{
    gMainQueue->QueueJobForEach(fence, function, userData, count, JobGroupFence(), combine, flags);
}

void QueueJobForEachAfter(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                          const JobGroupFence& dependency, JobFunction combine, int32_t flags)
{
    gMainQueue->QueueJobForEach(fence, function, userData, count, dependency, combine, flags);
}

JobGroupFence QueueMainThreadJob(JobFunction function, void* userData, const JobGroupFence& dependency)
{
    return gMainQueue->QueueMainThreadJob(function, userData, dependency);
}

namespace
{
// Waiting works through any queue; the main queue is used when there is one, so
// that the waiting thread helps with the engine's own jobs.
JobSystemQueue* WaitingQueueFor(const JobGroupFence& fence)
{
    if (gMainQueue != nullptr)
        return gMainQueue;
    return fence.group != nullptr ? JobSystemAccess::QueueOf(fence.group) : nullptr;
}
} // namespace

void WaitForJobGroupFence(JobGroupFence& fence)
{
    WaitForJobGroup(fence);
    fence.Clear();
}

void WaitForJobGroup(const JobGroupFence& fence)
{
    if (fence.IsEmpty())
        return;
    WaitingQueueFor(fence)->WaitForGroup(fence);
}

bool IsJobGroupFenceDone(const JobGroupFence& fence)
{
    return fence.IsEmpty() || IsDoneFor(fence.group, fence.version);
}

bool ExecuteMainThreadJobs()
{
    return gMainQueue != nullptr && gMainQueue->ExecuteMainThreadJobs();
}

bool ExecuteOneJobIfAvailable()
{
    return gMainQueue != nullptr && gMainQueue->ExecuteOneJobIfAvailable();
}
