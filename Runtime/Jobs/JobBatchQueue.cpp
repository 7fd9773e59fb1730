/*
 * Gathers jobs into a chain of held groups that reaches the deferred queue in one operation,
 * merges the fences of many scheduling calls into one, and does the index arithmetic for splitting
 * loops into ranges and batches. A kick hands the chain over and empties the batch. A fence list
 * is created, filled by for-each calls and then released, after which a cleanup job owns its
 * memory. Ranges are filled first, then jobs shrink their counts, and the kept items are gathered
 * or taken from the end.
 */
#include "Runtime/Jobs/JobBatchQueue.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// ---- Batch queue ----

JobBatchQueue::JobBatchQueue(int32_t /*flags*/, int32_t limit) : m_Limit(limit)
{
    // Without a job system the batch stays empty: nothing can be queued into it.
    JobSystemQueue* queue = GetJobSystemQueue();
    // The root fence counts as no dependency when a group is created, so jobs queued without one
    // need not wait for anything.
    if (queue != nullptr)
        m_DefaultDependency = queue->GetRootFence();
    if (m_Limit == kKickAtWorkerCount)
        m_Limit = std::max(queue != nullptr ? queue->GetWorkerCount() : 0, 1);
}

JobBatchQueue::~JobBatchQueue()
{
    // Held groups are not in the deferred queue yet, so without this kick no worker would pick
    // them up.
    if (m_Pending > 0)
        Kick();
}

void JobBatchQueue::QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData,
                                  const JobGroupFence& dependency)
{
    if (!fence.IsEmpty())
        WaitForJobGroupFence(fence);
    JobGroup* group;
    // Passing m_Last links the new group behind it, which builds the chain that Kick hands over.
    // The fence is valid at once, before the kick.
    fence = GetJobSystemQueue()->CreateHeldJob(function, userData,
                                               dependency.IsEmpty() ? m_DefaultDependency : dependency, m_Last, &group);
    if (m_First == nullptr)
        m_First = group;
    m_Last = group;
    m_Pending += 1;
    // With a limit of 4 the fourth pending job kicks the batch; with kNeverKick only Kick or the
    // destructor does.
    if (m_Limit != kNeverKick && m_Pending >= m_Limit)
        Kick();
}

void JobBatchQueue::Kick()
{
    if (m_First != nullptr && m_Pending > 0)
        GetJobSystemQueue()->ScheduleHeldChain(m_First, m_Last);
    m_Pending = 0;
    m_First = nullptr;
    m_Last = nullptr;
}

// ---- Fence lists ----

struct JobFenceList
{
    int32_t capacity;
    int32_t count;
    int32_t released;
    JobGroupFence fences[1]; // capacity entries follow
};

namespace
{
constexpr uint64_t kFenceListHeaderSize = 32;

uint64_t FenceListBytes(int32_t capacity)
{
    // Widened before multiplying so that a large capacity cannot overflow 32 bits. Capacity 4
    // gives 4 * 16 + 32 = 96 bytes.
    return uint64_t(capacity) * sizeof(JobGroupFence) + kFenceListHeaderSize;
}

JobFenceList* AllocateFenceList(int32_t capacity)
{
    static_assert(sizeof(JobGroupFence) == 16 && offsetof(JobFenceList, fences) <= kFenceListHeaderSize);
    auto* list = static_cast<JobFenceList*>(
        AllocateWithOptions(FenceListBytes(capacity), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    list->capacity = capacity;
    list->count = 0;
    list->released = 0;
    return list;
}

// Waits for every fence of the list in order, then frees it.
void CleanUpFenceList(void* userData)
{
    auto* list = static_cast<JobFenceList*>(userData);
    // The first fence is already done, being this job's dependency. While waiting for the others,
    // the thread helps to run ready jobs.
    for (int32_t i = 0; i < list->count; ++i)
        WaitForJobGroup(list->fences[i]);
    FreeWithLabel(list, kMemTempJobAlloc);
}
} // namespace

void CreateJobFenceList(JobFenceListReference& reference, int32_t capacity)
{
    if (!reference.fence.IsEmpty())
        WaitForJobGroupFence(reference.fence);
    if (capacity > 0)
        reference.list = AllocateFenceList(capacity);
}

void QueueJobForEachIntoList(JobFenceListReference& reference, JobForEachFunction function, void* userData,
                             int32_t count, const JobGroupFence& dependency, JobFunction combine, int32_t flags)
{
    JobGroupFence fence;
    QueueJobForEachAfter(fence, function, userData, count, dependency, combine, flags);
    // A count of zero or less schedules nothing and leaves the fence empty, so no list is made for
    // it.
    if (fence.IsEmpty())
        return;
    JobFenceList*& list = reference.list;
    if (list == nullptr)
        list = AllocateFenceList(1);
    if (list->count == list->capacity)
    {
        // Recording past the capacity would write beyond the block: grow it instead.
        JobFenceList* larger = AllocateFenceList(list->capacity * 2);
        std::memcpy(larger->fences, list->fences, sizeof(JobGroupFence) * size_t(list->count));
        larger->count = list->count;
        FreeWithLabel(list, kMemTempJobAlloc);
        list = larger;
    }
    list->fences[list->count++] = fence;
}

void ReleaseJobFenceList(JobFenceListReference& reference, int32_t flags)
{
    JobFenceList* list = reference.list;
    if (list == nullptr)
        return;
    // From here the cleanup job owns the list and may free it as soon as it is queued, so the
    // reference must let go first.
    reference.list = nullptr;
    list->released = 1;
    JobGroupFence firstFence = list->count > 0 ? list->fences[0] : JobGroupFence();
    QueueJobAfter(reference.fence, &CleanUpFenceList, list, firstFence, flags);
}

// ---- Job ranges ----

int32_t CalculateJobRangeCountForWorkers(int32_t itemCount, int32_t minimumItemsPerJob, int32_t workerCount)
{
    if (workerCount <= 0)
        return 1;
    // A minimum below one item per job would divide by zero.
    minimumItemsPerJob = std::max(minimumItemsPerJob, 1);
    int32_t byItems = (itemCount + minimumItemsPerJob - 1) / minimumItemsPerJob;
    // 100 items, at least 10 per job and 3 workers give min(8, 10, 16) = 8 ranges.
    return std::min({2 * workerCount + 2, byItems, 16});
}

int32_t CalculateJobRangeCount(int32_t itemCount, int32_t minimumItemsPerJob)
{
    return CalculateJobRangeCountForWorkers(itemCount, minimumItemsPerJob, GetJobSystemThreadCount());
}

int32_t FillJobRanges(JobRange* ranges, int32_t itemCount, int32_t rangeCount)
{
    int32_t perRange = rangeCount != 0 ? (itemCount + rangeCount - 1) / rangeCount : 0;
    // Rounding up can need fewer ranges than asked: 9 items in 6 ranges give 2 per range, hence 5
    // ranges of 2, 2, 2, 2 and 1.
    int32_t count = perRange != 0 ? (itemCount + perRange - 1) / perRange : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        uint64_t start = uint64_t(i) * uint64_t(perRange);
        uint64_t length = i == count - 1 ? uint64_t(itemCount) - start : uint64_t(perRange);
        ranges[i] = JobRange{start, length, uint64_t(count)};
    }
    return count;
}

int32_t SplitIntoJobRanges(JobRange* ranges, int32_t itemCount, int32_t minimumItemsPerJob)
{
    return FillJobRanges(ranges, itemCount, CalculateJobRangeCount(itemCount, minimumItemsPerJob));
}

int32_t CountCompactedItems(const JobRange* ranges, int32_t rangeCount)
{
    for (int32_t i = rangeCount - 1; i >= 0; --i)
    {
        // The result is an end index, not a total: gaps left in earlier ranges are included.
        if (ranges[i].count != 0)
            return int32_t(ranges[i].start) + int32_t(ranges[i].count);
    }
    return 0;
}

int32_t GatherKeptItems(int32_t* items, const JobRange* ranges, int32_t rangeCount)
{
    if (rangeCount <= 0)
        return 0;
    int32_t size = int32_t(ranges[0].count);
    for (int32_t r = 1; r < rangeCount; ++r)
    {
        // Source and destination may overlap, hence memmove. Ranges must be in ascending order, so
        // that no move overwrites items still to be moved. With {0, 2} and {4, 3}, items 4 to 6
        // move to 2 to 4.
        std::memmove(items + ranges[0].start + size, items + ranges[r].start, size_t(ranges[r].count) * sizeof(int32_t));
        size += int32_t(ranges[r].count);
    }
    return size;
}

int32_t TakeLastItemAbove(JobRange* ranges, int32_t rangeCount, int32_t floor)
{
    for (int32_t i = rangeCount - 1; i > floor; --i)
    {
        if (ranges[i].count != 0)
        {
            // Lowered first, so that start + count is the removed item's index: start 8 with count
            // 3 returns 10.
            ranges[i].count -= 1;
            return int32_t(ranges[i].start) + int32_t(ranges[i].count);
        }
    }
    return -1;
}

JobBatchAppendResult AppendToJobBatches(JobBatchCursor& cursor, uint64_t n, dynamic_array<JobBatchOutputRecord>& output,
                                        dynamic_array<uint64_t>& itemIndices)
{
    JobBatchAppendResult result{output.size(), 0};
    for (uint64_t done = 0; done < n;)
    {
        // A new cursor counts as full, so its first append opens a batch and currentBatch wraps
        // from its maximum to 0.
        if (cursor.usedInCurrentBatch >= cursor.batchCapacity)
        {
            cursor.currentBatch += 1;
            cursor.batches.push_back(JobBatchRecord{output.size(), 0, 0});
            cursor.usedInCurrentBatch = 0;
        }
        // With capacity 10, 7 used and n = 15, the pieces are {0, 3}, {3, 10} and {13, 2}, and two
        // batches are opened.
        uint64_t chunk = std::min(cursor.batchCapacity - cursor.usedInCurrentBatch, n - done);
        output.push_back(JobBatchOutputRecord{done, chunk, 0});
        itemIndices.push_back(cursor.itemCounter);
        cursor.batches[cursor.currentBatch].recordCount += 1;
        cursor.usedInCurrentBatch += chunk;
        done += chunk;
        result.addedRecords += 1;
    }
    // Advances once per call, even when n is 0, so the stored indices match the order of the
    // calls.
    cursor.itemCounter += 1;
    return result;
}
