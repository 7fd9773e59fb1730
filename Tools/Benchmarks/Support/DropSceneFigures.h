#pragma once

// The physics benchmarks' measures of a drop scene: the processor time of its
// fixed steps, and the heap blocks of one step once the boxes have settled.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tools/Benchmarks/Support/ThreadTime.h"
#include "Tools/Physics/DropScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Each iteration: a fresh scene, then the thread's processor time of its steps.
inline void TimeDropSceneSteps(benchmark::State& state, int32_t boxes, DropScene::Dimensions dimensions, int32_t steps)
{
    for (auto _ : state)
    {
        DropScene scene(boxes, dimensions);
        const double start = ThreadSeconds();
        for (int32_t step = 0; step < steps; ++step)
            scene.Step();
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The heap blocks one step allocates after the given number of steps.
inline uint64_t SettledStepAllocations(int32_t boxes, DropScene::Dimensions dimensions, int32_t stepsBefore)
{
    DropScene scene(boxes, dimensions);
    for (int32_t step = 0; step < stepsBefore; ++step)
        scene.Step();
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    scene.Step();
    return MemoryManager::GetProcessAllocationCount() - before;
}
