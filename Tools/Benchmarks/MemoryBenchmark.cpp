/*
 * Times one allocate-and-free pair at 16, 64, 256 and 4,096 bytes through several routes, and sets
 * each route beside malloc at the same size. Every timed loop frees its block before asking for
 * the next, so a thread has at most one timed block live. main starts the engine, fills the
 * default heap with long-lived blocks, runs the registered benchmarks through one reporter, then
 * passes that reporter pairs of benchmark names to compare. Those names are built by hand, so they
 * have to follow the registrations exactly.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <cstdlib>
#include <vector>

// Allocation plus free of one block, through a label against the C heap.
static void BM_Malloc(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = std::malloc(size);
        // Makes the pointer count as used; without it the compiler may drop the whole malloc and
        // free pair and time an empty loop.
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

static void BM_LabelNewDelete(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        // Calling the operator directly gives raw bytes with no constructor, which keeps the work
        // equal to malloc's.
        void* block = ::operator new(size);
        benchmark::DoNotOptimize(block);
        ::operator delete(block);
    }
}

static void BM_LabelDefault(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = AllocateWithOptions(size, 16, kMemDefault, 0, "", 0);
        benchmark::DoNotOptimize(block);
        // The block goes back under the label it was allocated with.
        FreeWithLabel(block, kMemDefault);
    }
}

static void BM_LabelTemp(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = AllocateWithOptions(size, 16, kMemTempAlloc, 0, "", 0);
        benchmark::DoNotOptimize(block);
        FreeWithLabel(block, kMemTempAlloc);
    }
}

// The stack allocator itself, as the engine's hot loops use their thread's one.
static void BM_StackAllocator(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    // Built once, outside the timed loop, so setting up the stack is not part of the figure.
    StackAllocator stack(1024 * 1024, kMemTempOverflow, "benchmark");
    for (auto _ : state)
    {
        void* block = stack.Allocate(size, 16);
        benchmark::DoNotOptimize(block);
        stack.Deallocate(block);
    }
}

BENCHMARK(BM_Malloc)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(BM_LabelNewDelete)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(BM_LabelDefault)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);
// Eight threads allocating at once: what a shared lock or a shared cache line
// costs shows here. Wall time, as the threads share the processors.
BENCHMARK(BM_Malloc)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Threads(8)->UseRealTime();
BENCHMARK(BM_LabelNewDelete)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Threads(8)->UseRealTime();
BENCHMARK(BM_LabelDefault)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Threads(8)->UseRealTime();
// These two have no eight-thread registration, which is why the threaded pairs in main leave them
// out.
BENCHMARK(BM_LabelTemp)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(BM_StackAllocator)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    StartEngineForTool("MemoryBenchmark");
    // A running player holds thousands of live blocks; measure against such a heap
    // rather than an empty one, where every block would build its own registry path.
    std::vector<void*> liveBlocks;
    // Sizes run from 16 to 1,024 in steps of 16 and then repeat: block 0 asks for 16, block 63 for
    // 1,024, block 64 for 16 again.
    for (int i = 0; i < 10000; ++i)
        liveBlocks.push_back(AllocateWithOptions(16 + (i % 64) * 16, 16, kMemDefault, 0, "", 0));
    benchmark::Initialize(&argc, argv);
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each Arg adds its value to the benchmark's name, as in BM_Malloc/64, so this list must hold
    // the same sizes as the registrations.
    for (const char* size : {"16", "64", "256", "4096"})
    {
        const std::string baseline = std::string("BM_Malloc/") + size;
        pairs.emplace_back(std::string("BM_LabelNewDelete/") + size, baseline);
        pairs.emplace_back(std::string("BM_LabelDefault/") + size, baseline);
        pairs.emplace_back(std::string("BM_LabelTemp/") + size, baseline);
        pairs.emplace_back(std::string("BM_StackAllocator/") + size, baseline);
    }
    for (const char* size : {"16", "64", "256", "4096"})
    {
        // UseRealTime and Threads(8) add their own parts after the size, in this order, as in
        // BM_Malloc/64/real_time/threads:8.
        const std::string suffix = std::string("/") + size + "/real_time/threads:8";
        pairs.emplace_back("BM_LabelNewDelete" + suffix, "BM_Malloc" + suffix);
        pairs.emplace_back("BM_LabelDefault" + suffix, "BM_Malloc" + suffix);
    }
    reporter.PrintComparisons(pairs,
                              "labelled heap within 1.3x of malloc for 16-256 bytes (1.5x with 8 threads); "
                              "temporary allocator at most 1/3 of malloc",
                              "malloc and free of one block of the same size on the same threads, the allocation and "
                              "release each label and allocator also makes");
    for (void* block : liveBlocks)
        FreeWithLabel(block, kMemDefault);
    benchmark::Shutdown();
    return 0;
}
