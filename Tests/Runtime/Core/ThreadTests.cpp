/*
 * Tests threads, sleep and priority arithmetic, the lock-free stack and queue, and
 * reference-counted objects shared between threads. Single-threaded cases pin down the exact order
 * and results first; stress cases then run many threads and count what comes out, so that a lost,
 * doubled or early-freed item shows up as a wrong total. The stack and queue link nodes that the
 * caller supplies, so much of the code deals with who owns a node and when it may be touched.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Filled in by the started thread and read by the test only after Join, so it needs no lock.
struct ThreadProbe
{
    std::string name;
    bool hadStack = false;
};

void* RecordNameAndStack(void* data)
{
    auto* probe = static_cast<ThreadProbe*>(data);
    // Linux keeps at most 15 characters of a thread name plus the terminator, so the 20-character
    // name set by the test comes back cut to 15.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    probe->name = name;
    void* block = AllocateWithOptions(64, 16, kMemTempAlloc, 0, "", __LINE__);
    // Has to run on the new thread itself, because the manager returns the temp allocator of the
    // calling thread.
    probe->hadStack = GetMemoryManager().GetThreadTempAllocator()->Contains(block);
    FreeWithLabel(block, kMemTempAlloc);
    return nullptr;
}
} // namespace

TEST(ThreadTest, LongNamesAreCutAndEveryThreadGetsItsOwnTempStack)
{
    ThreadProbe probe;
    Thread thread;
    thread.SetName("RovedGfxDeviceWorker");
    thread.Start(&RecordNameAndStack, &probe);
    thread.Join();
    EXPECT_EQ("RovedGfxDevice", probe.name.substr(0, 14));
    EXPECT_EQ(15u, probe.name.size());
    EXPECT_TRUE(probe.hadStack);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, JoinSignalsQuitAndJoiningANeverStartedThreadIsSilent)
{
    LogCapture log;
    Thread idle;
    idle.Join();
    EXPECT_EQ(0u, log.Count());

    Thread worker;
    worker.Start(
        [](void* self) -> void* {
            // The loop ends only on the quit signal, so Join(true) must raise it before waiting or
            // the test would hang.
            while (!static_cast<Thread*>(self)->IsQuitSignaled())
                ThreadSleep(0.001);
            return nullptr;
        },
        &worker);
    worker.Join(true);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(ThreadTest, JoiningItselfIsReported)
{
    // Static because the thread function is a lambda without captures, as a plain function pointer
    // requires. The flags are therefore reset below, so a repeated run in the same process starts
    // clean.
    static Thread thread;
    static std::atomic<bool> started, joined;
    started = false;
    joined = false;
    LogCapture log;
    thread.SetName("self");
    thread.Start(
        [](void*) -> void* {
            while (!started.load()) // until Start has returned and the handle is known
                ThreadSleep(0.001);
            thread.Join(false);
            joined = true;
            return nullptr;
        },
        nullptr);
    started = true;
    // Waits on the flag rather than joining, so the failed self-join has been logged before the
    // checks read the log.
    while (!joined.load())
        ThreadSleep(0.001);
    EXPECT_TRUE(log.Contains("***Thread 'self' tried to join itself!***"));
    EXPECT_TRUE(log.Contains("Error joining threads:"));
    // The thread kept its handle: another thread still joins it (the thread
    // sanitizer reports a thread nobody joined).
    thread.Join(false);
}

TEST(ThreadTest, SleepDurationArithmetic)
{
    struct Case
    {
        double seconds;
        int64_t wholeSeconds, nanoseconds;
    };
    // Fractions are cut to whole microseconds, not rounded: 0.4 microseconds becomes 0, and 0.01f,
    // slightly below 0.01 as a double, gives 9999 microseconds, or 9999000 ns.
    const Case cases[] = {{1.5, 1, 500000000}, {0.0000004, 0, 0}, {double(0.01f), 0, 9999000}, {2.0, 2, 0}};
    for (Case c : cases)
    {
        SleepDuration duration = ComputeSleepDuration(c.seconds);
        EXPECT_EQ(c.wholeSeconds, duration.seconds) << c.seconds;
        EXPECT_EQ(c.nanoseconds, duration.nanoseconds) << c.seconds;
    }
}

TEST(ThreadTest, PriorityMapping)
{
    struct Case
    {
        int32_t priority;
        int initial, expected;
    };
    // With a range of 15 to 47, below normal lies halfway between the minimum and the initial
    // priority, rounded down: (15 + 31) / 2 = 23 and (15 + 30) / 2 = 22. Highest gives the
    // maximum, normal keeps the initial value, and low and the raw value 3 give the minimum.
    const Case cases[] = {{Thread::kBelowNormalPriority, 31, 23}, {Thread::kBelowNormalPriority, 30, 22},
                          {Thread::kHighestPriority, 31, 47},     {Thread::kNormalPriority, 31, 31},
                          {Thread::kLowPriority, 31, 15},         {3, 31, 15}};
    for (Case c : cases)
        EXPECT_EQ(c.expected, Thread::MapPriority(c.priority, 15, 47, c.initial)) << c.priority;
}

TEST(LockFreeStackTest, LastInFirstOutAndPopAllKeepsTheChain)
{
    LockFreeStack* stack = CreateLockFreeStack();
    LockFreeNode a{}, b{}, c{};
    LockFreeStack::Push(stack, &a);
    LockFreeStack::Push(stack, &b);
    EXPECT_EQ(&b, LockFreeStack::Pop(stack));
    EXPECT_EQ(&a, LockFreeStack::Pop(stack));
    EXPECT_EQ(nullptr, LockFreeStack::Pop(stack));

    LockFreeStack::Push(stack, &a);
    LockFreeStack::Push(stack, &b);
    LockFreeStack::Push(stack, &c);
    // Takes the whole list in one step and leaves the stack empty. The nodes stay linked through
    // next, newest first.
    LockFreeNode* chain = LockFreeStack::PopAll(stack);
    ASSERT_EQ(&c, chain);
    EXPECT_EQ(&b, chain->next);
    EXPECT_EQ(&a, chain->next->next);
    EXPECT_TRUE(LockFreeStack::IsEmpty(stack));
    DestroyLockFreeStack(stack);
}

TEST(LockFreeQueueTest, FirstInFirstOutHandingBackTheFormerDummy)
{
    LockFreeQueue* queue = CreateLockFreeQueue();
    LockFreeQueueNode* firstDummy = queue->head;
    auto* a = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{nullptr, {1, 0, 0}});
    auto* b = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{nullptr, {2, 0, 0}});
    LockFreeQueue::Enqueue(queue, a);
    LockFreeQueue::Enqueue(queue, b);
    // Dequeue returns the old dummy carrying the payload of the node after it, and that node
    // becomes the new dummy. So the first call returns firstDummy with a's 1, the second returns a
    // with b's 2, and b stays behind. A payload therefore does not come back in the node that was
    // enqueued.
    LockFreeQueueNode* first = LockFreeQueue::Dequeue(queue);
    LockFreeQueueNode* second = LockFreeQueue::Dequeue(queue);
    EXPECT_EQ(firstDummy, first);
    EXPECT_EQ(1u, first->payload[0]);
    EXPECT_EQ(a, second);
    EXPECT_EQ(2u, second->payload[0]);
    EXPECT_EQ(nullptr, LockFreeQueue::Dequeue(queue));
    EXPECT_TRUE(LockFreeQueue::IsEmpty(queue));
    // b is the dummy now and goes with the queue; the nodes handed back are ours.
    DeleteWithLabel(first, kMemThread);
    DeleteWithLabel(second, kMemThread);
    DestroyLockFreeQueue(queue);
}

TEST(LockFreeStackTest, StressPushAndPopLoseNothing)
{
    constexpr int kThreads = 8, kNodesPerThread = 512, kRounds = 2000;
    struct CountedNode
    {
        // Must stay the first member, since the threads cast a LockFreeNode pointer back to its
        // CountedNode.
        LockFreeNode link;
        std::atomic<int> holders;
    };
    // Sized once and never resized, because the stack keeps the addresses of these 4096 nodes.
    std::vector<CountedNode> nodes(kThreads * kNodesPerThread);
    LockFreeStack* stack = CreateLockFreeStack();
    for (CountedNode& node : nodes)
        LockFreeStack::Push(stack, &node.link);
    std::atomic<bool> exclusive{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            std::vector<LockFreeNode*> held;
            for (int round = 0; round < kRounds; ++round)
            {
                for (int i = 0; i < 4; ++i)
                {
                    if (LockFreeNode* node = LockFreeStack::Pop(stack))
                    {
                        auto* counted = reinterpret_cast<CountedNode*>(node);
                        // fetch_add returns the count from before, so anything but 0 means another
                        // thread holds this node now.
                        if (counted->holders.fetch_add(1) != 0)
                            exclusive = false; // popped twice at once: the tag failed
                        held.push_back(node);
                    }
                }
                for (LockFreeNode* node : held)
                {
                    // The count must drop before the push: once the node is back on the stack,
                    // another thread may pop it and would see a holder that has already let go.
                    reinterpret_cast<CountedNode*>(node)->holders.fetch_sub(1);
                    LockFreeStack::Push(stack, node);
                }
                held.clear();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    size_t count = 0;
    for (LockFreeNode* node = LockFreeStack::PopAll(stack); node != nullptr; node = node->next)
        ++count;
    EXPECT_TRUE(exclusive.load());
    EXPECT_EQ(nodes.size(), count);
    DestroyLockFreeStack(stack);
}

TEST(LockFreeQueueTest, StressProducersAndConsumersDeliverEveryPayloadOnce)
{
    constexpr int kProducers = 4, kConsumers = 4, kPerProducer = 20000;
    LockFreeQueue* queue = CreateLockFreeQueue();
    // Nodes come from a lock-free free list, so dequeued nodes are recycled.
    LockFreeStack* pool = CreateLockFreeStack();
    // Lets the same memory serve as a pool node and a queue node, both linked through their first
    // word.
    static_assert(offsetof(LockFreeQueueNode, next) == 0);
    std::vector<LockFreeQueueNode> storage(4096);
    for (LockFreeQueueNode& node : storage)
        LockFreeStack::Push(pool, reinterpret_cast<LockFreeNode*>(&node));
    std::vector<std::atomic<int>> seen(kProducers * kPerProducer);
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
            {
                LockFreeNode* free;
                // The 80000 payloads pass through about 4096 nodes, so a producer may find the
                // pool empty and must wait for consumers to return some.
                while ((free = LockFreeStack::Pop(pool)) == nullptr)
                    CpuYield();
                auto* node = reinterpret_cast<LockFreeQueueNode*>(free);
                // Payload words are written atomically: a consumer that lost its
                // race may still be reading this recycled node.
                __atomic_store_n(&node->payload[0], uintptr_t(p * kPerProducer + i), __ATOMIC_RELAXED);
                LockFreeQueue::Enqueue(queue, node);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back([&] {
            // An empty queue does not mean the work is finished, so consumers stop on the shared
            // total instead.
            while (consumed.load() < kProducers * kPerProducer)
            {
                LockFreeQueueNode* node = LockFreeQueue::Dequeue(queue);
                if (node == nullptr)
                {
                    CpuYield();
                    continue;
                }
                // The payload has to be read before the node goes back to the pool, where a
                // producer may take it and overwrite it.
                seen[node->payload[0]].fetch_add(1);
                consumed.fetch_add(1);
                LockFreeStack::Push(pool, reinterpret_cast<LockFreeNode*>(node));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(1, seen[i].load()) << i;
    // The queue's first dummy travelled through the pool like any node; whichever
    // node is the dummy now, free the first one and only that.
    auto fromStorage = [&](const void* node) {
        return node >= storage.data() && node < storage.data() + storage.size();
    };
    // Destroying the queue frees its current dummy, which must not be a node inside the vector. If
    // it is one, the first dummy is in the pool: the loop finds and frees it, and a fresh heap
    // node takes over as dummy. Otherwise the dummy is still the first one and goes with the
    // queue.
    if (fromStorage(queue->head))
    {
        for (LockFreeNode* node = LockFreeStack::PopAll(pool); node != nullptr;)
        {
            // Read before the delete, which may free the node holding the link.
            LockFreeNode* next = node->next;
            if (!fromStorage(node))
                DeleteWithLabel(reinterpret_cast<LockFreeQueueNode*>(node), kMemThread);
            node = next;
        }
        // Head and tail must both point at the new dummy, which is how an empty queue looks.
        queue->head = queue->tail = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{});
    }
    DestroyLockFreeQueue(queue);
    DestroyLockFreeStack(pool);
}

namespace
{
// Counts destructor runs across threads. Each test sets it to zero first, as the tests share it.
std::atomic<int> gDestroyed{0};

class Shared : public ThreadSharedObject
{
public:
    ~Shared() override { gDestroyed.fetch_add(1); }
};
} // namespace

TEST(ThreadSharedObjectTest, DestroyedOnceOnTheLastRelease)
{
    gDestroyed = 0;
    auto* shared = NewWithLabel<Shared>(kMemDefault);
    shared->AddRef();
    shared->Release(kMemDefault);
    // A new object starts with one reference and AddRef makes two, so the first release must leave
    // it alive.
    EXPECT_EQ(0, gDestroyed.load());
    shared->Release(kMemDefault);
    EXPECT_EQ(1, gDestroyed.load());
}

TEST(ThreadSharedObjectTest, StressConcurrentReleasesDestroyExactlyOnce)
{
    gDestroyed = 0;
    constexpr int kObjects = 2000, kThreads = 4;
    std::vector<Shared*> objects;
    for (int i = 0; i < kObjects; ++i)
    {
        // Made with plain new to go with ReleaseSelfDeleting, where the test above pairs
        // NewWithLabel with a labelled Release.
        Shared* object = new Shared();
        // Starts at 1 because creation already counts as one reference: three more give four, one
        // for each thread.
        for (int t = 1; t < kThreads; ++t)
            object->AddRef();
        objects.push_back(object);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // All threads walk the objects in the same order, so their releases of one object tend
            // to collide. Each gives up one reference per object and does not touch it afterwards,
            // since any release may be the last.
            for (Shared* object : objects)
                object->ReleaseSelfDeleting();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kObjects, gDestroyed.load());
}
