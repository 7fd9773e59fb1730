// The job system against doing the same work on one thread: 10,000 empty jobs
// scheduled and completed beside 10,000 direct calls, and a parallel for-each
// summing 64 MiB beside a single-threaded loop. Allocations are counted through
// the memory manager's statistics: once the pools are warm, scheduling must not
// allocate at all.

#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kEmptyJobCount = 10000;
constexpr size_t kSumBytes = size_t(64) << 20;
constexpr int32_t kMinimumItemsPerSumJob = 1 << 16;

// Blocks the pools added per job after warming up, over both kinds of scheduling.
double gAllocationsPerJob = 0;

int64_t LiveAllocations()
{
    // The label the pools allocate from; it shares its allocator with most labels,
    // so this counts every live block of the ordinary heap.
    return GetMemoryManager().GetAllocator(kMemThread)->GetNumberOfAllocations();
}

void EmptyJob(void*) {}

// Runs body once per iteration and counts the live blocks added per job meanwhile.
template <typename Body> void RunCountingAllocations(benchmark::State& state, Body body)
{
    // The pools grow to the most groups ever alive at once and then stay. How many
    // are alive at once depends on how fast the workers keep up: at worst all of
    // a run, plus those of the run before that a waiting thread finished but the
    // deferred queue still holds. Holding that many back in a batch until all
    // exist warms the pools for the worst case.
    {
        std::vector<JobGroupFence> fences(2 * kEmptyJobCount + 64);
        {
            JobBatchQueue batch(0, JobBatchQueue::kNeverKick);
            for (JobGroupFence& fence : fences)
                batch.QueueJobAfter(fence, &EmptyJob, nullptr);
        }
        for (JobGroupFence& fence : fences)
            WaitForJobGroupFence(fence);
    }
    body();
    const int64_t before = LiveAllocations();
    for (auto _ : state)
        body();
    const double perJob = double(LiveAllocations() - before) / (double(state.iterations()) * kEmptyJobCount);
    gAllocationsPerJob = std::max(gAllocationsPerJob, perJob);
    state.counters["allocations/job"] = perJob;
    state.SetItemsProcessed(state.iterations() * kEmptyJobCount);
}

void BM_EmptyJobsScheduledAndCompleted(benchmark::State& state)
{
    std::vector<JobGroupFence> fences(kEmptyJobCount);
    RunCountingAllocations(state,
                           [&]
                           {
                               for (JobGroupFence& fence : fences)
                                   QueueJob(fence, &EmptyJob, nullptr);
                               for (JobGroupFence& fence : fences)
                                   WaitForJobGroupFence(fence);
                           });
}

void BM_EmptyJobsThroughABatch(benchmark::State& state)
{
    std::vector<JobGroupFence> fences(kEmptyJobCount);
    RunCountingAllocations(state,
                           [&]
                           {
                               {
                                   JobBatchQueue batch(0, 64);
                                   for (JobGroupFence& fence : fences)
                                       batch.QueueJobAfter(fence, &EmptyJob, nullptr);
                               }
                               for (JobGroupFence& fence : fences)
                                   WaitForJobGroupFence(fence);
                           });
}

void BM_EmptyCallsDirect(benchmark::State& state)
{
    JobFunction function = &EmptyJob;
    for (auto _ : state)
    {
        for (int i = 0; i < kEmptyJobCount; ++i)
        {
            benchmark::DoNotOptimize(function);
            function(nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobCount);
}

// 64 MiB summed two ways. Integers: the loop is as fast as memory can deliver,
// so the speed-up shows the memory bus more than the workers. Floats added in
// order into a double: each addition waits for the previous one, so the work
// is the processors' and the speed-up shows how the jobs spread over them.
enum SumKind
{
    kSumIntegers = 0,
    kSumFloats = 1,
};

struct SumData
{
    std::vector<uint32_t> integers;
    std::vector<float> floats;
    std::vector<JobRange> ranges;
    std::vector<double> partials;
    SumKind kind = kSumIntegers;
    double total = 0;
};

SumData& GetSumData()
{
    static SumData data = []
    {
        SumData made;
        made.integers.resize(kSumBytes / sizeof(uint32_t));
        made.floats.resize(kSumBytes / sizeof(float));
        for (size_t i = 0; i < made.integers.size(); ++i)
        {
            made.integers[i] = uint32_t(i * 2654435761u);
            made.floats[i] = float(made.integers[i] >> 20) * 0.25f;
        }
        return made;
    }();
    return data;
}

double SumRange(const SumData& data, size_t start, size_t count)
{
    if (data.kind == kSumIntegers)
    {
        uint64_t sum = 0;
        for (size_t i = start; i < start + count; ++i)
            sum += data.integers[i];
        return double(sum);
    }
    double sum = 0;
    for (size_t i = start; i < start + count; ++i)
        sum += data.floats[i];
    return sum;
}

void SumRangeJob(void* userData, uint32_t index)
{
    auto* data = static_cast<SumData*>(userData);
    const JobRange& range = data->ranges[index];
    data->partials[index] = SumRange(*data, range.start, range.count);
}

void CombinePartials(void* userData)
{
    auto* data = static_cast<SumData*>(userData);
    double total = 0;
    for (size_t i = 0; i < data->ranges.size(); ++i)
        total += data->partials[i];
    data->total = total;
}

void BM_ParallelSum64MiB(benchmark::State& state)
{
    SumData& data = GetSumData();
    data.kind = SumKind(state.range(0));
    const auto items = int32_t(data.integers.size());
    data.ranges.resize(16);
    data.ranges.resize(size_t(SplitIntoJobRanges(data.ranges.data(), items, kMinimumItemsPerSumJob)));
    data.partials.assign(data.ranges.size(), 0);
    for (auto _ : state)
    {
        JobGroupFence fence;
        QueueJobForEach(fence, &SumRangeJob, &data, int32_t(data.ranges.size()), &CombinePartials, kJobQueueImmediate);
        WaitForJobGroupFence(fence);
        benchmark::DoNotOptimize(data.total);
    }
    state.SetLabel(data.kind == kSumIntegers ? "integers" : "floats");
    state.counters["jobs"] = double(data.ranges.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSumBytes));
}

void BM_SingleThreadSum64MiB(benchmark::State& state)
{
    SumData& data = GetSumData();
    data.kind = SumKind(state.range(0));
    for (auto _ : state)
    {
        double total = SumRange(data, 0, data.integers.size());
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(data.kind == kSumIntegers ? "integers" : "floats");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSumBytes));
}

BENCHMARK(BM_EmptyJobsScheduledAndCompleted)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyJobsThroughABatch)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyCallsDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ParallelSum64MiB)->Arg(kSumIntegers)->Arg(kSumFloats)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SingleThreadSum64MiB)->Arg(kSumIntegers)->Arg(kSumFloats)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const BaselineReporter& reporter)
{
    const int cores = GetCPUCount();
    const double goal = 0.6 * cores;
    char goalText[200];
    std::snprintf(goalText, sizeof goalText,
                  "no allocation per job once the pools are warm; each parallel sum at most 1/(0.6 x %d cores) = "
                  "%.2f of its single-threaded time",
                  cores, 1.0 / goal);
    reporter.PrintComparisons({{"BM_EmptyJobsScheduledAndCompleted/real_time", "BM_EmptyCallsDirect/real_time"},
                               {"BM_EmptyJobsThroughABatch/real_time", "BM_EmptyCallsDirect/real_time"},
                               {"BM_ParallelSum64MiB/0/real_time", "BM_SingleThreadSum64MiB/0/real_time"},
                               {"BM_ParallelSum64MiB/1/real_time", "BM_SingleThreadSum64MiB/1/real_time"}},
                              goalText,
                              "the same empty calls made directly on one thread, and the same 64 MiB summed by one "
                              "thread, the work the jobs also do");
    std::printf("allocations per job once warm: %.4f (%d workers)\n", gAllocationsPerJob, GetJobSystemThreadCount());
    const char* const names[] = {"integers (memory-bound)", "floats (compute-bound)"};
    const char* const parallelRuns[] = {"BM_ParallelSum64MiB/0/real_time", "BM_ParallelSum64MiB/1/real_time"};
    const char* const singleRuns[] = {"BM_SingleThreadSum64MiB/0/real_time", "BM_SingleThreadSum64MiB/1/real_time"};
    for (int kind : {kSumIntegers, kSumFloats})
    {
        const double parallel = reporter.TimeOf(parallelRuns[kind]);
        const double single = reporter.TimeOf(singleRuns[kind]);
        std::printf("summing 64 MiB of %s: %.2fx faster in parallel (goal %.1fx)\n", names[kind],
                    parallel > 0 ? single / parallel : 0.0, goal);
    }
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("JobsBenchmark");
    CreateJobSystem();

    benchmark::Initialize(&argc, argv);
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();

    DestroyJobSystem();
    return 0;
}
