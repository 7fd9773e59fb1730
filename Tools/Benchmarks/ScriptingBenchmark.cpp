// The object-core calls scripts make most, through the managed wrappers, beside the
// same work done by direct engine calls: GetComponent<T>, transform, and
// transform.position read and written. Each run does 10,000 calls. The wrappers
// must stay within 2x of the direct calls and allocate nothing: a transform's
// wrapper is cached on the native object, the fast path writes into the caller's
// slot, and positions cross by address on the caller's stack.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kCallsPerRun = 10000;

GameObject* gNative = nullptr;
RovedEngine::GameObject* gManaged = nullptr;

::Transform& NativeTransform()
{
    return *gNative->GetTransform();
}

RovedEngine::Transform* ManagedTransform()
{
    return gManaged->get_transform();
}

// ---- Managed wrappers ----

void BM_ManagedGetComponent(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(gManaged->GetComponent<RovedEngine::Transform>());
}

void BM_ManagedTransform(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(gManaged->get_transform());
}

void BM_ManagedGetPosition(benchmark::State& state)
{
    RovedEngine::Transform* transform = ManagedTransform();
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(transform->get_position());
}

void BM_ManagedSetPosition(benchmark::State& state)
{
    RovedEngine::Transform* transform = ManagedTransform();
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            transform->set_position({float(i), 0.0f, 0.0f});
}

// ---- Direct engine calls ----

void BM_DirectGetComponent(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(gNative->QueryComponentDerivedFrom(ClassID::Transform));
}

void BM_DirectTransform(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(gNative->GetTransform());
}

void BM_DirectGetPosition(benchmark::State& state)
{
    ::Transform& transform = NativeTransform();
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            benchmark::DoNotOptimize(transform.GetPosition());
}

void BM_DirectSetPosition(benchmark::State& state)
{
    ::Transform& transform = NativeTransform();
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i)
            transform.SetPosition(Vector3f{float(i), 0.0f, 0.0f});
}

// Heap allocations of the calling thread per call, after a first call has made
// whatever is made once (the wrapper, the resolved internal call).
double AllocationsPerCall(const std::function<void()>& call)
{
    call();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int i = 0; i < kCallsPerRun; ++i)
        call();
    return double(MemoryManager::GetThreadAllocationCount() - before) / kCallsPerRun;
}

// Prints the allocations of each managed call; false when any allocates.
bool ReportAllocations()
{
    struct Entry
    {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Entry> entries = {
        {"GetComponent<Transform>", [] { benchmark::DoNotOptimize(gManaged->GetComponent<RovedEngine::Transform>()); }},
        {"transform", [] { benchmark::DoNotOptimize(gManaged->get_transform()); }},
        {"transform.position get", [] { benchmark::DoNotOptimize(ManagedTransform()->get_position()); }},
        {"transform.position set",
         [] {
             ManagedTransform()->set_position({1.0f, 2.0f, 3.0f});
         }},
    };
    bool none = true;
    std::printf("%-28s %s\n", "managed call", "heap allocations per call");
    for (const Entry& entry : entries)
    {
        const double perCall = AllocationsPerCall(entry.call);
        std::printf("%-28s %.4f\n", entry.name, perCall);
        none = none && perCall == 0.0;
    }
    return none;
}

void StartEngineAndScripting()
{
    StartEngineForTool("ScriptingBenchmark");
    RegisterAllClasses();
    RunClassRegistrations();
    GetClassRegistry().BuildTypeIndexTable();
    static const char* const kArguments[] = {"benchmark"};
    StartScriptingRuntime("Managed", "Managed", 1, kArguments);
    // The script manager maps the engine assembly's classes to class IDs.
    auto* scripts = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    scripts->SetAssemblyNames({});
    scripts->AwakeAfterLoad(kAwakeFromCode);
}
} // namespace

BENCHMARK(BM_ManagedGetComponent);
BENCHMARK(BM_DirectGetComponent);
BENCHMARK(BM_ManagedTransform);
BENCHMARK(BM_DirectTransform);
BENCHMARK(BM_ManagedGetPosition);
BENCHMARK(BM_DirectGetPosition);
BENCHMARK(BM_ManagedSetPosition);
BENCHMARK(BM_DirectSetPosition);

int main(int argc, char** argv)
{
    StartEngineAndScripting();
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    gNative = CreateGameObject("Benchmarked", kTransformOnly);
    gManaged = reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(gNative));
    if (gNative == nullptr || gManaged == nullptr || gManaged->GetComponent<RovedEngine::Transform>() == nullptr)
    {
        std::fputs("the benchmarked game object or its wrappers could not be made\n", stderr);
        return EXIT_FAILURE;
    }
    const bool noAllocation = ReportAllocations();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_ManagedGetComponent", "BM_DirectGetComponent"},
                               {"BM_ManagedTransform", "BM_DirectTransform"},
                               {"BM_ManagedGetPosition", "BM_DirectGetPosition"},
                               {"BM_ManagedSetPosition", "BM_DirectSetPosition"}},
                              "each managed call within 2x of its direct engine call, no heap allocation per call",
                              "the same GetComponent, transform and position calls made directly on the engine's "
                              "objects, the calls each managed wrapper also ends in");
    benchmark::Shutdown();
    StopScriptingRuntime();
    return noAllocation ? EXIT_SUCCESS : EXIT_FAILURE;
}
