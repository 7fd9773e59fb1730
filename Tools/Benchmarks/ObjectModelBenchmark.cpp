// Resolving references: PPtr::Dereference of live instance IDs against a
// std::unordered_map<int32_t, Object*> holding the same objects, looked up in the
// same shuffled order, at 100,000 and at 1,000,000 live objects (runtime objects,
// their IDs handed out in order). Also the cost of an empty instance-ID map, which
// every start-up pays.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDHashTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kPopulationSizes[] = {100000, 1000000};

// The registry holds exactly one population at a time, so each size is measured
// with that many live objects.
class Population
{
public:
    explicit Population(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Object* object = Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
            m_Objects.push_back(object);
            m_LookupOrder.push_back(object->GetInstanceID());
            m_StandardMap.emplace(object->GetInstanceID(), object);
        }
        std::shuffle(m_LookupOrder.begin(), m_LookupOrder.end(), std::mt19937(12345));
    }
    ~Population()
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    int Size() const { return int(m_Objects.size()); }
    const std::vector<int32_t>& LookupOrder() const { return m_LookupOrder; }
    const std::unordered_map<int32_t, Object*>& StandardMap() const { return m_StandardMap; }

private:
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_LookupOrder;
    std::unordered_map<int32_t, Object*> m_StandardMap;
};

std::unique_ptr<Population> gPopulation;

const Population& GetPopulation(int count)
{
    if (gPopulation == nullptr || gPopulation->Size() != count)
    {
        gPopulation.reset();
        gPopulation = std::make_unique<Population>(count);
    }
    return *gPopulation;
}

void PPtrDereference(benchmark::State& state)
{
    const Population& population = GetPopulation(int(state.range(0)));
    for (auto _ : state)
    {
        for (int32_t id : population.LookupOrder())
            benchmark::DoNotOptimize(PPtr<Object>::Dereference(id));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * population.Size());
}

void StdUnorderedMapFind(benchmark::State& state)
{
    const Population& population = GetPopulation(int(state.range(0)));
    for (auto _ : state)
    {
        for (int32_t id : population.LookupOrder())
            benchmark::DoNotOptimize(population.StandardMap().find(id)->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * population.Size());
}

// What start-up pays for the registry's map before the first object exists.
void ConstructEmptyInstanceIDMap(benchmark::State& state)
{
    for (auto _ : state)
    {
        InstanceIDMap map;
        benchmark::DoNotOptimize(&map);
    }
}

// The baseline: the registry's map used to be a hash table of 131,072 buckets
// from the start.
void ConstructEmptyHashTableOf131072Buckets(benchmark::State& state)
{
    for (auto _ : state)
    {
        InstanceIDHashTable table(131072);
        benchmark::DoNotOptimize(&table);
    }
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("ObjectModelBenchmark");
    RegisterRuntimeBaseClasses();
    RunClassRegistrations();
    benchmark::Initialize(&argc, argv);

    // Each size's variants run next to each other, on the same population.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int count : kPopulationSizes)
    {
        benchmark::RegisterBenchmark("PPtrDereference", PPtrDereference)->Arg(count)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("StdUnorderedMapFind", StdUnorderedMapFind)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
        pairs.emplace_back("PPtrDereference/" + std::to_string(count), "StdUnorderedMapFind/" + std::to_string(count));
    }
    benchmark::RegisterBenchmark("ConstructEmptyInstanceIDMap", ConstructEmptyInstanceIDMap);
    benchmark::RegisterBenchmark("ConstructEmptyHashTableOf131072Buckets", ConstructEmptyHashTableOf131072Buckets);
    pairs.emplace_back("ConstructEmptyInstanceIDMap", "ConstructEmptyHashTableOf131072Buckets");

    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(pairs,
                              "PPtr dereference at most 1/1.5 of std::unordered_map's time (ratio <= 0.67); "
                              "the empty map costs start-up next to nothing",
                              "the same live IDs looked up in the same shuffled order in a std::unordered_map<int32_t, "
                              "Object*> of the same objects, and an empty hash table of 131,072 buckets made, the "
                              "look-up and the table the instance-ID map also has");
    gPopulation.reset();
    benchmark::Shutdown();
    return 0;
}
