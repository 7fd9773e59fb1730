#include "External/Platform/PlatformTime.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Tests/Support/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
struct RecordingMessage : MainThreadMessage
{
    RecordingMessage(std::vector<int>* log, int value, int* destroyed) : log(log), value(value), destroyed(destroyed) {}
    ~RecordingMessage() override { ++*destroyed; }
    void Execute() override { log->push_back(value); }

    std::vector<int>* log;
    int value;
    int* destroyed;
};
} // namespace

TEST(MainThreadMessageQueueTest, DrainRunsAndDestroysInQueueOrder)
{
    std::vector<int> log;
    log.reserve(10); // no growth between the two measurements
    int destroyed = 0;
    // Queue nodes are pooled for reuse; warm the pool so that only messages count.
    for (int i = 0; i < 5; ++i)
        QueueMainThreadMessage<RecordingMessage>(&log, -1, &destroyed);
    DrainMessageQueue();
    log.clear();
    destroyed = 0;
    const uint64_t before = LiveBytes(kMemMessageLoop);
    for (int i = 0; i < 5; ++i)
        QueueMainThreadMessage<RecordingMessage>(&log, i, &destroyed);
    EXPECT_GT(LiveBytes(kMemMessageLoop), before);
    EXPECT_TRUE(log.empty()) << "nothing runs before the drain";

    DrainMessageQueue();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), log);
    EXPECT_EQ(5, destroyed);
    EXPECT_EQ(before, LiveBytes(kMemMessageLoop)) << "messages are freed with their label";

    DrainMessageQueue(); // empty queue: nothing happens
    EXPECT_EQ(5u, log.size());
}

namespace
{
struct CountingMessage : MainThreadMessage
{
    explicit CountingMessage(std::atomic<int>* executed) : executed(executed) {}
    void Execute() override { executed->fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int>* executed;
};

struct Producer
{
    std::atomic<int>* executed;
    int count;
};

void* Produce(void* userData)
{
    auto* producer = static_cast<Producer*>(userData);
    for (int i = 0; i < producer->count; ++i)
        QueueMainThreadMessage<CountingMessage>(producer->executed);
    return nullptr;
}
} // namespace

// Producers on several threads while the main thread drains: every message runs
// exactly once.
TEST(MainThreadMessageQueueTest, StressManyProducersOneDrainingThread)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    std::atomic<int> executed{0};
    Producer producer{&executed, kPerThread};
    Thread threads[kThreads];
    for (Thread& thread : threads)
        thread.Start(&Produce, &producer);
    // A lost message would keep the count short: give up after a generous deadline.
    const double deadline = GetTimeSinceStartup() + 60.0;
    while (executed.load() < kThreads * kPerThread && GetTimeSinceStartup() < deadline)
        DrainMessageQueue();
    for (Thread& thread : threads)
        thread.Join(false);
    DrainMessageQueue();
    EXPECT_EQ(kThreads * kPerThread, executed.load());
}
