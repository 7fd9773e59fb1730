// Reading the stored fields of 20,000 script components (ten scalar and vector
// fields, a string and an int array) with their cached field program, beside
// 20,000 native objects whose field walk has the same fields in the same order
// (goal: the script read within 1.5x of the native read). Both read the same
// bytes; the summary also counts the allocations one script read makes (once the
// array exists, only a string of changed text would be a new managed object).

#include "External/ManagedRuntime/Collections.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace ScriptFieldBenchmark
{
struct WideScript : RovedEngine::MonoBehaviour
{
    int32_t count;
    int32_t layer;
    int32_t order;
    int32_t flags;
    float speed;
    float weight;
    RovedEngine::Vector3 position;
    RovedEngine::Vector3 scale;
    RovedEngine::Quaternion rotation;
    RovedEngine::Vector2 pivot;
    System::String* label;
    ri2var::Array<int32_t>* values;

    static void Describe(ri2var::ClassBuilder<WideScript>& c)
    {
        using Self = WideScript;
        c.Name("ScriptFieldBenchmark", "WideScript")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(count)
            .RI2VAR_FIELD(layer)
            .RI2VAR_FIELD(order)
            .RI2VAR_FIELD(flags)
            .RI2VAR_FIELD(speed)
            .RI2VAR_FIELD(weight)
            .RI2VAR_FIELD(position)
            .RI2VAR_FIELD(scale)
            .RI2VAR_FIELD(rotation)
            .RI2VAR_FIELD(pivot)
            .RI2VAR_FIELD(label)
            .RI2VAR_FIELD(values);
    }
};

void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<WideScript>();
}
const ri2var::AssemblyDefinition kAssembly{"ScriptFieldBenchmark.dll", &DescribeAssembly};
} // namespace ScriptFieldBenchmark

namespace
{
using ScriptFieldBenchmark::WideScript;

constexpr int kComponentCount = 20000;

// The native twin: the same fields, walked in the same order.
struct NativeWide
{
    int32_t count = 0, layer = 0, order = 0, flags = 0;
    float speed = 0, weight = 0;
    Vector3f position, scale;
    Quaternionf rotation;
    Vector2f pivot;
    EngineString label;
    dynamic_array<int32_t> values{kMemTempAlloc};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(layer, "layer");
        transfer.Transfer(order, "order");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(position, "position");
        transfer.Transfer(scale, "scale");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(pivot, "pivot");
        transfer.Transfer(label, "label");
        transfer.Transfer(values, "values");
    }
};

std::vector<uint8_t> gBytes;
std::vector<WideScript*> gScripts;
std::vector<NativeWide> gNatives;
MonoScriptCache* gCache = nullptr;
double gScriptSeconds = 0;
double gNativeSeconds = 0;

ScriptingClassPtr ScriptClass()
{
    return ri2var::ClassOf<WideScript>();
}

std::vector<uint8_t> WriteScriptBytes(WideScript* script)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Init(sink);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(script), ScriptClass(), nullptr);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

void ReadScript(WideScript* script)
{
    MemoryCacheReader source(gBytes.data(), gBytes.size(), 4096);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, gBytes.size());
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(script), ScriptClass(), gCache);
}

void ReadNative(NativeWide& native)
{
    MemoryCacheReader source(gBytes.data(), gBytes.size(), 4096);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, gBytes.size());
    native.Transfer(transfer);
}

void BM_ReadScriptComponents(benchmark::State& state)
{
    gScriptSeconds = TimeIterations(state,
                                    []
                                    {
                                        for (WideScript* script : gScripts)
                                            ReadScript(script);
                                    });
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponentCount);
}

void BM_ReadNativeTwins(benchmark::State& state)
{
    gNativeSeconds = TimeIterations(state,
                                    []
                                    {
                                        for (NativeWide& native : gNatives)
                                            ReadNative(native);
                                    });
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponentCount);
}

// The two run in turns so that neither gets the quieter half of the run.
BENCHMARK(BM_ReadNativeTwins)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ReadScriptComponents)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ReadNativeTwins)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ReadScriptComponents)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

void Setup()
{
    StartEngineForTool("ScriptFieldBenchmark");
    RegisterAllClasses();
    RunClassRegistrations();
    GetClassRegistry().BuildTypeIndexTable();
    ri2var::RegisterAssembly(ScriptFieldBenchmark::kAssembly);
    static const char* const kArguments[] = {"benchmark"};
    StartScriptingRuntime("Managed", "Managed", 1, kArguments);
    InstallScriptFieldSerializer();

    auto* source = reinterpret_cast<WideScript*>(ScriptingObjectNew(ScriptClass()));
    source->count = 12;
    source->layer = 3;
    source->speed = 1.5f;
    source->position = {1, 2, 3};
    source->rotation = {0, 0, 0, 1};
    source->label = ri2var::StringNew("component label");
    source->values = ri2var::NewArray<int32_t>(8);
    for (int i = 0; i < 8; ++i)
        source->values->Data()[i] = i * 7;
    gBytes = WriteScriptBytes(source);

    gCache = BuildScriptCache(ScriptClass(), nullptr);
    gScripts.reserve(kComponentCount);
    for (int i = 0; i < kComponentCount; ++i)
    {
        auto* script = reinterpret_cast<WideScript*>(ScriptingObjectNew(ScriptClass()));
        ri2var::GCHandleNew(reinterpret_cast<System::Object*>(script), false);
        gScripts.push_back(script);
    }
    gNatives.resize(kComponentCount);
    // Both read the same bytes to the same values.
    ReadScript(gScripts[0]);
    ReadNative(gNatives[0]);
    if (gScripts[0]->values == nullptr || gScripts[0]->values->Data()[7] != 49 || gNatives[0].values[7] != 49 ||
        gNatives[0].label != "component label")
        std::fprintf(stderr, "the script and its native twin do not read the same data\n");
}

void PrintSummary()
{
    // Allocations of one more read of a script whose array already has the stored length.
    WideScript* script = gScripts[1];
    ReadScript(script);
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    const uint64_t nativeBefore = MemoryManager::GetThreadAllocationCount();
    ReadScript(script);
    const int64_t managed = ri2var::ThreadManagedAllocationCount() - managedBefore;
    const uint64_t native = MemoryManager::GetThreadAllocationCount() - nativeBefore;
    const uint64_t twinBefore = MemoryManager::GetThreadAllocationCount();
    ReadNative(gNatives[1]);
    const uint64_t twin = MemoryManager::GetThreadAllocationCount() - twinBefore;

    std::printf("\nReading %d components of ten scalar and vector fields, a string and an int array:\n"
                "  script components (cached program):  %8.3f ms  (%.3f us each)\n"
                "  native twins (compiled walk):        %8.3f ms  (%.3f us each)\n"
                "  script / native:                     %8.2fx  (goal: at most 1.5x)\n"
                "  allocations of one script read:      %lld managed (a string of changed text only), %llu native; "
                "the native twin's: %llu\n",
                kComponentCount, gScriptSeconds * 1e3, gScriptSeconds * 1e6 / kComponentCount, gNativeSeconds * 1e3,
                gNativeSeconds * 1e6 / kComponentCount, gNativeSeconds > 0 ? gScriptSeconds / gNativeSeconds : 0.0,
                static_cast<long long>(managed), static_cast<unsigned long long>(native),
                static_cast<unsigned long long>(twin));
}
} // namespace

int main(int argc, char** argv)
{
    Setup();
    PrintBaselineDoes("20,000 native objects whose field walk reads the same fields in the same order from the same "
                      "bytes, as each script component's cached field program does");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
