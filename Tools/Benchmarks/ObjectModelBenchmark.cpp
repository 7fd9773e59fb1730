// Resolving references: PPtr::Dereference of live instance IDs against a
// std::unordered_map<int32_t, Object*> holding the same 100,000 objects, looked up
// in the same shuffled order.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kObjectCount = 100000;

struct Population
{
    std::vector<int32_t> lookupOrder;
    std::unordered_map<int32_t, Object*> standardMap;

    Population()
    {
        RegisterRuntimeBaseClasses();
        RunClassRegistrations();
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
            lookupOrder.push_back(object->GetInstanceID());
            standardMap.emplace(object->GetInstanceID(), object);
        }
        std::shuffle(lookupOrder.begin(), lookupOrder.end(), std::mt19937(12345));
    }
};

Population& GetPopulation()
{
    static Population population;
    return population;
}

void PPtrDereference(benchmark::State& state)
{
    const std::vector<int32_t>& ids = GetPopulation().lookupOrder;
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(PPtr<Object>::Dereference(id));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void StdUnorderedMapFind(benchmark::State& state)
{
    const Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (int32_t id : population.lookupOrder)
            benchmark::DoNotOptimize(population.standardMap.find(id)->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

BENCHMARK(PPtrDereference)->Unit(benchmark::kMicrosecond);
BENCHMARK(StdUnorderedMapFind)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    benchmark::Initialize(&argc, argv);
    GetPopulation();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
