#include "External/Metal/MetalStandIn.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/MetalFrame/MetalFrameScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// The main thread's cost of a frame of 2,000 draws alternating two materials
// on the Metal device over the stand-in (its log off), called directly and
// through the threaded client ("-force-gfx-mt"), whose render thread does the
// device's work. Goal: the threaded main thread takes at most 0.6 of the
// direct one's processor time per frame. Then the heap blocks of 60 steady
// frames, direct and threaded, every thread counted (goal: none).

namespace
{
constexpr int32_t kDraws = 2000;

void RunFrames(benchmark::State& state, MetalFrameMode mode)
{
    MetalFrameSession session(mode);
    if (session.GetDevice() == nullptr)
    {
        state.SkipWithError("no Metal device");
        return;
    }
    int32_t frame = 0;
    // Steady state first: caches filled, buffers made.
    for (; frame < 8; ++frame)
        session.DrawFrame(frame, kDraws);
    for (auto _ : state)
        session.DrawFrame(frame++, kDraws);
    session.GetDevice()->FinishRendering();
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

void BM_DirectMetalFrame(benchmark::State& state)
{
    RunFrames(state, MetalFrameMode::Direct);
}

void BM_ThreadedMetalFrame(benchmark::State& state)
{
    RunFrames(state, MetalFrameMode::MultiThreaded);
}

// Heap blocks taken by 60 frames after the warm-up, on every thread: the render
// thread's share shows once the frames are finished.
uint64_t SteadyFrameAllocations(MetalFrameMode mode)
{
    MetalFrameSession session(mode);
    if (session.GetDevice() == nullptr)
        return 0;
    int32_t frame = 0;
    for (; frame < 8; ++frame)
        session.DrawFrame(frame, kDraws);
    session.GetDevice()->FinishRendering();
    // The warm-up's command buffers still in flight (and the earlier benchmark
    // sessions') come back to their pools for the first time while they complete:
    // let them, so that only steady frames are counted.
    metal::DrainGpu();
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    // Steady: the GPU finishes each frame before the next is drawn. A busy machine
    // can hold the stand-in GPU's thread back for frames, and the constant ring
    // then takes a fresh buffer rather than wait, as it should.
    for (const int32_t end = frame + 60; frame < end; ++frame)
    {
        session.DrawFrame(frame, kDraws);
        session.GetDevice()->FinishRendering();
        metal::DrainGpu();
    }
    return MemoryManager::GetProcessAllocationCount() - before;
}

void PrintSteadyFrameAllocations()
{
    for (const auto& [mode, name] : {std::pair{MetalFrameMode::Direct, "direct"},
                                     std::pair{MetalFrameMode::MultiThreaded, "threaded (both threads)"}})
        std::printf("heap blocks in 60 steady %s Metal frames: %llu (goal: 0)\n", name,
                    static_cast<unsigned long long>(SteadyFrameAllocations(mode)));
}

// Processor time of the calling (main) thread.
BENCHMARK(BM_DirectMetalFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadedMetalFrame)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("GfxThreadBenchmark");
    metal::SetLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_ThreadedMetalFrame", "BM_DirectMetalFrame"}},
                              "main-thread processor time per threaded frame at most 0.6 of the direct frame's",
                              "the same 2,000 draws on the same Metal device called directly from the main thread, the "
                              "device work the threaded client hands to its render thread");
    PrintSteadyFrameAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
