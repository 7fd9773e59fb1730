/*
 * Checks how jobs are gathered and handed to the workers: a batch holds jobs back until its limit,
 * a kick or its destruction, and a fence list joins several for-each groups under one fence. These
 * tests create and destroy the main job system around each case. The range tests need no workers:
 * they check the arithmetic that splits items into ranges, takes items back from them and packs
 * them into batches of fixed capacity.
 */
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Tests/Runtime/Jobs/JobTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// Ignores the index, so the counter ends at the total number of iterations over all groups.
void CountForEachJob(void* counter, uint32_t)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

// The batch and fence-list helpers work on the engine's main queue.
class JobBatchQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobSystem(); }
    void TearDown() override { DestroyJobSystem(); }

    // Jobs not handed over stay where they are: give workers time to (wrongly) run them.
    static void GiveWorkersTime() { ThreadSleep(0.02); }
};
} // namespace

TEST_F(JobBatchQueueTest, LimitHandsTheBatchOverAfterEveryFourthJob)
{
    std::atomic<int> runs{0};
    std::vector<JobGroupFence> fences(8);
    JobBatchQueue batch(0, 4);
    for (int i = 0; i < 3; ++i)
        batch.QueueJobAfter(fences[size_t(i)], &CountJob, &runs);
    // Three jobs stay below the limit of 4, so they are pending and no worker can see them.
    EXPECT_EQ(3, batch.GetPendingCount());
    GiveWorkersTime();
    EXPECT_EQ(0, runs.load());

    batch.QueueJobAfter(fences[3], &CountJob, &runs);
    EXPECT_EQ(0, batch.GetPendingCount());
    for (int i = 4; i < 8; ++i)
        batch.QueueJobAfter(fences[size_t(i)], &CountJob, &runs);
    // The eighth job completes a second group of four, so nothing is left for the destructor to
    // hand over.
    EXPECT_EQ(0, batch.GetPendingCount());
    for (JobGroupFence& fence : fences)
        WaitForJobGroupFence(fence);
    EXPECT_EQ(8, runs.load());
}

TEST_F(JobBatchQueueTest, WithoutLimitOnlyKickOrDestructionHandsOver)
{
    std::atomic<int> runs{0};
    std::vector<JobGroupFence> fences(6);
    {
        // The inner scope matters: its end destroys the batch, which hands over the last three
        // jobs. Only then can the waits below finish.
        JobBatchQueue batch(0, JobBatchQueue::kNeverKick);
        for (int i = 0; i < 3; ++i)
            batch.QueueJobAfter(fences[size_t(i)], &CountJob, &runs);
        GiveWorkersTime();
        EXPECT_EQ(0, runs.load());
        batch.Kick();
        EXPECT_EQ(0, batch.GetPendingCount());
        // Without worker threads nothing runs until someone waits, so this check is skipped.
        if (GetJobSystemThreadCount() > 0)
        {
            // Handed over: the workers run them without anyone waiting.
            for (int i = 0; i < 1000 && runs.load() < 3; ++i)
                ThreadSleep(0.001);
            EXPECT_EQ(3, runs.load());
        }
        for (int i = 3; i < 6; ++i)
            batch.QueueJobAfter(fences[size_t(i)], &CountJob, &runs);
        EXPECT_EQ(3, batch.GetPendingCount());
    }
    for (JobGroupFence& fence : fences)
        WaitForJobGroupFence(fence);
    EXPECT_EQ(6, runs.load());
}

TEST_F(JobBatchQueueTest, BatchedJobWaitsForItsDependency)
{
    struct Order
    {
        std::atomic<int> first{0};
        // Starts at -1 to tell a job that never ran from one that ran too early and saw 0.
        std::atomic<int> secondSawFirst{-1};
    } order;
    JobGroupFence first;
    QueueJob(
        first,
        [](void* data)
        {
            // The delay leaves time for the second job to overtake if its dependency were ignored.
            ThreadSleep(0.01);
            static_cast<Order*>(data)->first.store(1);
        },
        &order);
    JobGroupFence second;
    {
        JobBatchQueue batch;
        batch.QueueJobAfter(
            second,
            [](void* data)
            {
                auto* order = static_cast<Order*>(data);
                order->secondSawFirst.store(order->first.load());
            },
            &order, first);
    }
    // The batch was destroyed above, so the job has been handed over and this wait can end.
    WaitForJobGroupFence(second);
    EXPECT_EQ(1, order.secondSawFirst.load());
}

TEST_F(JobBatchQueueTest, FenceListWaitsForEveryForEachEvenBeyondItsCapacity)
{
    std::atomic<int> runs{0};
    JobFenceListReference reference;
    // Room for 2 fences, though 5 groups follow. All must still be covered: 5 × 10 = 50 runs.
    CreateJobFenceList(reference, 2);
    ASSERT_NE(nullptr, reference.list);
    for (int i = 0; i < 5; ++i)
        QueueJobForEachIntoList(reference, &CountForEachJob, &runs, 10, JobGroupFence());
    ReleaseJobFenceList(reference);
    // Releasing gives up the list but leaves one fence in the reference, which stands for all the
    // groups.
    EXPECT_EQ(nullptr, reference.list);
    ASSERT_FALSE(reference.fence.IsEmpty());

    WaitForJobGroupFence(reference.fence);
    EXPECT_EQ(50, runs.load());
}

TEST_F(JobBatchQueueTest, NewFenceListFirstWaitsForThePreviousOne)
{
    std::atomic<int> runs{0};
    JobFenceListReference reference;
    CreateJobFenceList(reference, 4);
    for (int i = 0; i < 3; ++i)
        QueueJobForEachIntoList(reference, &CountForEachJob, &runs, 20, JobGroupFence());
    ReleaseJobFenceList(reference);

    // The reference still carries the fence of the earlier groups, so creating a list waits for
    // them first: 3 × 20 = 60 runs are done with no explicit wait here.
    CreateJobFenceList(reference, 0);
    EXPECT_EQ(60, runs.load());
    EXPECT_TRUE(reference.fence.IsEmpty());
    EXPECT_EQ(nullptr, reference.list) << "capacity 0 leaves the reference empty";
}

TEST(JobRangeTest, RangeCountFollowsWorkersItemsAndTheCap)
{
    struct Case
    {
        int32_t items, minimum, workers, expected;
    };
    // The result is the smaller of the jobs the items can fill and the jobs the workers can use.
    // 25 items at 10 each fill 3, below the 8 that three workers allow. Without workers the
    // formula 2 × 0 + 2 would give 2, yet a single range is expected.
    const Case cases[] = {
        {1000, 10, 3, 8},                  // 2 × 3 + 2
        {1000, 10, 7, 16},                 // the cap
        {1000, 10, 0, 1},                  // no workers
        {5, 10, 3, 1},                     // too few items for two jobs
        {25, 10, 3, 3},                    // ceil(25 ÷ 10)
        {0, 10, 3, 0},     {100, 0, 3, 8}, // a zero minimum counts as one item per job instead of dividing by zero
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, CalculateJobRangeCountForWorkers(c.items, c.minimum, c.workers))
            << c.items << " items, minimum " << c.minimum << ", " << c.workers << " workers";
    }
}

TEST(JobRangeTest, FillJobRangesWritesEqualRangesWithAShorterLast)
{
    struct Case
    {
        int32_t items, rangeCount;
        std::vector<std::pair<uint64_t, uint64_t>> expected;
    };
    // The range size is items ÷ ranges, rounded up. 10 in 4 gives 3, 3, 3 and 1. 10 in 6 gives
    // size 2, which is used up after five ranges, so fewer may be written than were asked for.
    const Case cases[] = {
        {10, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {10, 6, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}}},
        {7, 1, {{0, 7}}},
        {0, 4, {}},
        {10, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " items in " << c.rangeCount << " ranges");
        // Filled with 99 so that an entry beyond the written ones shows whether it was touched.
        std::vector<JobRange> ranges(16, JobRange{99, 99, 99});
        int32_t written = FillJobRanges(ranges.data(), c.items, c.rangeCount);
        ASSERT_EQ(int32_t(c.expected.size()), written);
        for (int32_t i = 0; i < written; ++i)
        {
            EXPECT_EQ(c.expected[size_t(i)].first, ranges[size_t(i)].start);
            EXPECT_EQ(c.expected[size_t(i)].second, ranges[size_t(i)].count);
            // Each range stores the number written, 5 in the second case, and not the 6 requested.
            EXPECT_EQ(uint64_t(written), ranges[size_t(i)].rangeCount);
        }
        EXPECT_EQ(99u, ranges[size_t(written)].start) << "nothing written past the ranges";
    }
}

TEST(JobRangeTest, CompactionTakesItemsFromTheLastNonEmptyRangeAboveTheFloor)
{
    JobRange ranges[] = {{0, 2, 3}, {10, 0, 3}, {20, 3, 3}};
    // The end of the last range that has items: 20 + 3 = 23. The empty range in the middle does
    // not matter.
    EXPECT_EQ(23, CountCompactedItems(ranges, 3));
    // Only ranges with an index above the floor may give items, and none lies above 2.
    EXPECT_EQ(-1, TakeLastItemAbove(ranges, 3, 2));

    // Takes the last item, 20 + 3 - 1 = 22, and shortens its range by one. Further calls give 21
    // and 20, then skip the empty range 1.
    EXPECT_EQ(22, TakeLastItemAbove(ranges, 3, 0));
    EXPECT_EQ(2u, ranges[2].count);
    EXPECT_EQ(21, TakeLastItemAbove(ranges, 3, 0));
    EXPECT_EQ(20, TakeLastItemAbove(ranges, 3, 0));
    EXPECT_EQ(-1, TakeLastItemAbove(ranges, 3, 0)) << "range 0 is the floor and keeps its items";
    EXPECT_EQ(2, CountCompactedItems(ranges, 3));

    JobRange empty[] = {{0, 0, 2}, {5, 0, 2}};
    // With all ranges empty the answer is 0, although the second one starts at 5.
    EXPECT_EQ(0, CountCompactedItems(empty, 2));
}

TEST(JobRangeTest, AppendToJobBatchesSplitsAnItemAcrossBatches)
{
    JobBatchCursor cursor(64);
    dynamic_array<JobBatchOutputRecord> output;
    dynamic_array<uint64_t> items;

    // 130 units of item 0 fill two batches and start a third.
    JobBatchAppendResult first = AppendToJobBatches(cursor, 130, output, items);
    EXPECT_EQ(0u, first.firstOutputRecord);
    // 130 = 64 + 64 + 2, one record for each batch touched.
    EXPECT_EQ(3u, first.addedRecords);
    ASSERT_EQ(3u, cursor.batches.size());
    EXPECT_EQ(2u, cursor.usedInCurrentBatch);

    // Leave the third batch with 60 used: 10 more go 4 here and 6 into a new batch.
    cursor.usedInCurrentBatch = 60;
    JobBatchAppendResult second = AppendToJobBatches(cursor, 10, output, items);
    EXPECT_EQ(3u, second.firstOutputRecord);
    EXPECT_EQ(2u, second.addedRecords);

    struct Expected
    {
        uint64_t start, count, item;
    };
    // Starts count from the beginning of each item, so item 1 starts at 0 again although it shares
    // the third batch with the end of item 0.
    const Expected expected[] = {{0, 64, 0}, {64, 64, 0}, {128, 2, 0}, {0, 4, 1}, {4, 6, 1}};
    ASSERT_EQ(std::size(expected), output.size());
    for (size_t i = 0; i < output.size(); ++i)
    {
        EXPECT_EQ(expected[i].start, output[i].start) << i;
        EXPECT_EQ(expected[i].count, output[i].count) << i;
        EXPECT_EQ(expected[i].item, items[i]) << i;
    }
    ASSERT_EQ(4u, cursor.batches.size());
    // The third batch holds two records, the last of item 0 and the first of item 1, so the fourth
    // begins at output record 4.
    EXPECT_EQ(2u, cursor.batches[2].recordCount);
    EXPECT_EQ(4u, cursor.batches[3].firstOutputRecord);
    EXPECT_EQ(1u, cursor.batches[3].recordCount);
    EXPECT_EQ(2u, cursor.itemCounter);
}

// A frame pass that opens a batch may run where no job system was made: the
// batch is then empty and handing it over does nothing.
TEST_F(JobBatchQueueTest, ABatchOpenedWithoutAJobSystemIsEmpty)
{
    // SetUp made a job system, so it is removed first and made again at the end for TearDown to
    // destroy.
    DestroyJobSystem();
    {
        JobBatchQueue batch;
        EXPECT_EQ(1, batch.GetLimit());
        batch.Kick();
        EXPECT_EQ(0, batch.GetPendingCount());
    }
    CreateJobSystem();
}
