#pragma once

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// Collects many small job groups and hands them to the main queue's workers in one
// step (one queue operation, one wake-up call) instead of waking workers per group.
// Belongs to the thread that fills it.
class JobBatchQueue
{
public:
    static constexpr int32_t kNeverKick = -1;
    static constexpr int32_t kKickAtWorkerCount = -2; // the main queue's worker count, or 1 without workers

    explicit JobBatchQueue(int32_t flags = 0, int32_t limit = kKickAtWorkerCount);
    ~JobBatchQueue();
    JobBatchQueue(const JobBatchQueue&) = delete;
    JobBatchQueue& operator=(const JobBatchQueue&) = delete;

    // Queues one job without waking anyone; hands the batch over once limit jobs
    // are pending. First waits for the group the fence still holds.
    void QueueJobAfter(JobGroupFence& fence, JobFunction function, void* userData,
                       const JobGroupFence& dependency = JobGroupFence());
    void Kick();

    int32_t GetPendingCount() const { return m_Pending; }
    int32_t GetLimit() const { return m_Limit; }

private:
    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    JobGroupFence m_DefaultDependency;
    int32_t m_Limit;
    int32_t m_Pending = 0;
};

// A fence list collects the fences of many scheduling calls so that one fence
// waits for all of them. The reference holds the list while it is filled; after
// ReleaseJobFenceList it holds the fence of the job that waits for the list's
// fences and frees it, so waiting on reference.fence waits for everything.
struct JobFenceList;
struct JobFenceListReference
{
    JobGroupFence fence;
    JobFenceList* list = nullptr;
};

// Waits for a previous list's cleanup job still held; capacity 0 leaves the
// reference empty. The list grows when more fences come than its capacity.
void CreateJobFenceList(JobFenceListReference& reference, int32_t capacity);
void QueueJobForEachIntoList(JobFenceListReference& reference, JobForEachFunction function, void* userData,
                             int32_t count, const JobGroupFence& dependency, JobFunction combine = nullptr,
                             int32_t flags = kJobQueueDeferred);
void ReleaseJobFenceList(JobFenceListReference& reference, int32_t flags = kJobQueueDeferred);

// Splitting a loop over items into contiguous ranges for parallel jobs.
struct JobRange
{
    uint64_t start;
    uint64_t count;
    uint64_t rangeCount;
};

// min(2 × workers + 2, ceil(items ÷ minimumPerJob), 16) with the main queue's
// workers; 1 without workers.
int32_t CalculateJobRangeCount(int32_t itemCount, int32_t minimumItemsPerJob);
int32_t CalculateJobRangeCountForWorkers(int32_t itemCount, int32_t minimumItemsPerJob, int32_t workerCount);
// Writes equal ranges (the last may be shorter); returns how many, which may be
// fewer than rangeCount. ranges must have room for rangeCount entries.
int32_t FillJobRanges(JobRange* ranges, int32_t itemCount, int32_t rangeCount);
int32_t SplitIntoJobRanges(JobRange* ranges, int32_t itemCount, int32_t minimumItemsPerJob);

// After parallel filtering each range's job keeps its items at the front of its
// range and sets count to what it kept.
// The end of the kept items of the last non-empty range; 0 when all are empty.
int32_t CountCompactedItems(const JobRange* ranges, int32_t rangeCount);
// Moves the kept items of every range behind those of the first, so that they are
// contiguous from the first range's start; returns their number.
int32_t GatherKeptItems(int32_t* items, const JobRange* ranges, int32_t rangeCount);
// Removes the last item of the last non-empty range above floor and returns its
// index; -1 when there is none.
int32_t TakeLastItemAbove(JobRange* ranges, int32_t rangeCount, int32_t floor);

// Distributes per-item work over batches of a fixed capacity.
struct JobBatchRecord
{
    uint64_t firstOutputRecord;
    uint64_t recordCount;
    uint64_t userWord;
};

struct JobBatchOutputRecord
{
    uint64_t start;
    uint64_t count;
    uint64_t userWord;
};

struct JobBatchCursor
{
    explicit JobBatchCursor(uint64_t batchCapacity)
        : currentBatch(~uint64_t(0)), usedInCurrentBatch(batchCapacity), batchCapacity(batchCapacity)
    {
    }

    uint64_t currentBatch; // the first append opens batch 0
    uint64_t usedInCurrentBatch;
    uint64_t itemCounter = 0;
    dynamic_array<JobBatchRecord> batches;
    uint64_t batchCapacity;
};

struct JobBatchAppendResult
{
    uint64_t firstOutputRecord;
    uint64_t addedRecords;
};

// Splits n units of one item over the current and further batches: each piece
// appends {offset, length} to output and the item counter to itemIndices.
JobBatchAppendResult AppendToJobBatches(JobBatchCursor& cursor, uint64_t n, dynamic_array<JobBatchOutputRecord>& output,
                                        dynamic_array<uint64_t>& itemIndices);
