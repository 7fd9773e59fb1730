// The managed boundary's hot paths beside their native baselines: an internal
// call through its managed wrapper after the first resolution beside a direct C++
// call of the same function, a method invocation by a cached method handle, and
// allocating a million small managed objects with a full collection beside
// malloc and free of as many blocks.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr int kObjectCount = 1000000;

[[gnu::noinline]] int32_t AddOne(int32_t value)
{
    return value + 1;
}

constexpr ri2var::InternalCall<"Bench.BenchObject::AddOne(System.Int32)", int32_t(int32_t)> kAddOneCall;

// A managed class: a small object, an internal-call wrapper and a method the
// engine invokes by handle.
struct BenchObject : System::Object
{
    int32_t m_X;
    int32_t m_Y;

    static int32_t AddOneThroughEngine(int32_t value) { return kAddOneCall(value); }
    static int32_t AddOneManaged(int32_t value) { return AddOne(value); }

    static void Describe(ri2var::ClassBuilder<BenchObject>& c)
    {
        using Self = BenchObject;
        c.Name("Bench", "BenchObject").RI2VAR_FIELD(m_X).RI2VAR_FIELD(m_Y).RI2VAR_METHOD(AddOneManaged);
    }
};
} // namespace

static void BM_DirectCall(benchmark::State& state)
{
    int32_t value = 0;
    for (auto _ : state)
    {
        value = AddOne(value);
        benchmark::DoNotOptimize(value);
    }
}

static void BM_InternalCallWrapper(benchmark::State& state)
{
    int32_t value = BenchObject::AddOneThroughEngine(0); // the first call resolves
    for (auto _ : state)
    {
        value = BenchObject::AddOneThroughEngine(value);
        benchmark::DoNotOptimize(value);
    }
}

static void BM_InvokeByCachedMethod(benchmark::State& state)
{
    ri2var::ClassOf<BenchObject>(); // a static method's handle exists once its class is described
    ScriptingMethodPtr method = ri2var::MethodOf<&BenchObject::AddOneManaged>();
    int32_t value = 0;
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(value);
        ScriptingExceptionPtr exception;
        value = *static_cast<int32_t*>(ScriptingValueUnbox(invocation.Invoke(&exception)));
        benchmark::DoNotOptimize(value);
    }
}

static void BM_MallocFreeMillion(benchmark::State& state)
{
    std::vector<void*> blocks(kObjectCount);
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = std::malloc(sizeof(BenchObject));
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks)
            std::free(block);
    }
}

static void BM_ManagedAllocateMillionAndCollect(benchmark::State& state)
{
    ri2var::Class* klass = ri2var::ClassOf<BenchObject>();
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            System::Object* object = ri2var::ObjectNew(klass);
            benchmark::DoNotOptimize(object);
        }
        ri2var::GCCollect();
    }
}

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_InternalCallWrapper);
BENCHMARK(BM_InvokeByCachedMethod);
BENCHMARK(BM_MallocFreeMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time: the collector marks on helper threads too.
BENCHMARK(BM_ManagedAllocateMillionAndCollect)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    StartEngineForTool("ManagedRuntimeBenchmark");
    static const char* const kArguments[] = {"benchmark"};
    StartScriptingRuntime("Managed", "Managed", 1, kArguments);
    RegisterInternalCall(kAddOneCall, &AddOne);

    benchmark::Initialize(&argc, argv);
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_InternalCallWrapper", "BM_DirectCall"},
         {"BM_InvokeByCachedMethod", "BM_DirectCall"},
         {"BM_ManagedAllocateMillionAndCollect/real_time", "BM_MallocFreeMillion/real_time"}},
        "internal call within 1.5x of the direct call; a million managed objects with a full "
        "collection within 3x of malloc and free",
        "the same native function called directly, and a million blocks of the same size taken by malloc and given "
        "back by free, the call and the allocations the managed side also makes");
    benchmark::Shutdown();
    StopScriptingRuntime();
    return 0;
}
