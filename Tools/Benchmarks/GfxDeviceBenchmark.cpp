/*
 * Three parts of the device layer are exercised here: texture lookups, vertex declaration lookups
 * and immediate mode drawing. The lookup benchmarks come in pairs that use the same keys or
 * layouts, so only the container differs. The declaration containers are shared by all benchmark
 * threads and filled before the first timed lookup, while each immediate mode test has its own
 * device and warms it with a small draw. Allocations are counted separately, after the timed runs.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

// The graphics device layer's hot paths beside their plain alternatives:
// - TextureID map lookups beside std::unordered_map (goal: at least 1.5x faster);
// - vertex declaration cache hits on 1 and 8 threads beside a mutex-guarded map
//   (lock-free: the time per hit stays flat as threads are added);
// - immediate mode allocates nothing once its buffers exist (the count is printed).

namespace
{
// ---- TextureID map ----
// Texture IDs are handed out in sequence from 11; lookups come in any order.
std::vector<uint32_t> LookupOrder(uint32_t textureCount)
{
    // The 4,096 keys are drawn up front so that generating them is not timed. textureCount must
    // not be zero, as it is the divisor below.
    std::vector<uint32_t> keys;
    uint32_t state = 99;
    for (uint32_t i = 0; i < 4096; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out. With 1,000
        // textures a shifted value of 2,500 gives 500, so key 511; every key lies in the inserted
        // range.
        keys.push_back(11 + (state >> 8) % textureCount);
    }
    return keys;
}

void BM_TextureIdMapFind(benchmark::State& state)
{
    const uint32_t textureCount = uint32_t(state.range(0));
    TextureIdMap map;
    // The pointers are just numbers, never dereferenced; i + 1 keeps each of them non-null.
    for (uint32_t i = 0; i < textureCount; ++i)
        map.Insert(11 + i, reinterpret_cast<void*>(uintptr_t(i + 1)));
    const std::vector<uint32_t> order = LookupOrder(textureCount);
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t key : order)
            sum += reinterpret_cast<uintptr_t>(map.Find(key));
        // Using the sum keeps the compiler from dropping the lookups.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(order.size()));
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    const uint32_t textureCount = uint32_t(state.range(0));
    std::unordered_map<uint32_t, void*> map;
    for (uint32_t i = 0; i < textureCount; ++i)
        map.emplace(11 + i, reinterpret_cast<void*>(uintptr_t(i + 1)));
    const std::vector<uint32_t> order = LookupOrder(textureCount);
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t key : order)
        {
            const auto it = map.find(key);
            // Every key was inserted, so the end test never takes the null branch, but its cost
            // belongs to a real lookup and stays in the timing.
            sum += reinterpret_cast<uintptr_t>(it == map.end() ? nullptr : it->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(order.size()));
}

// ---- Vertex declarations ----
constexpr int kLayoutCount = 48;

// Layouts differ only in the second channel's 12 + n. The value is stored in 8 bits: 47 gives 59,
// and n above 243 would wrap round and could repeat an earlier layout.
VertexChannelsLayout LayoutNumber(int n)
{
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = {0, uint8_t(12 + n), kChannelFormatFloat, 2};
    return layout;
}

class PlainCache : public VertexDeclarationCache
{
public:
    // Cleared here and not left to the base destructor, where a virtual call no longer reaches
    // this class's DeleteVertexDeclaration.
    ~PlainCache() override { ClearDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout&) override { return new VertexDeclaration(); }
    void DeleteVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

// A local static is initialised once even when eight threads arrive together; the others wait
// until it is filled. The object is never deleted, so no destructor runs at exit while something
// may still use it.
PlainCache& SharedCache()
{
    static PlainCache* cache = []
    {
        auto* created = new PlainCache();
        for (int i = 0; i < kLayoutCount; ++i)
            created->GetVertexDeclaration(LayoutNumber(i));
        // Merged before the cache is handed out, so the timed lookups find no declarations
        // pending.
        created->MergePendingDeclarations();
        return created;
    }();
    return *cache;
}

// The mutex must be held for each lookup made while the threads run; filling needs no lock, as it
// happens inside the static's initialiser.
struct MutexGuardedDeclarations
{
    Mutex mutex;
    std::map<VertexChannelsLayout, VertexDeclaration*> map;
};

MutexGuardedDeclarations& SharedGuardedMap()
{
    static MutexGuardedDeclarations* guarded = []
    {
        auto* created = new MutexGuardedDeclarations();
        for (int i = 0; i < kLayoutCount; ++i)
            created->map.emplace(LayoutNumber(i), new VertexDeclaration());
        return created;
    }();
    return *guarded;
}

// Each thread has its own copy of the layouts, so the cache is the only thing the threads share.
void BM_DeclarationCacheHit(benchmark::State& state)
{
    PlainCache& cache = SharedCache();
    VertexChannelsLayout layouts[kLayoutCount];
    for (int i = 0; i < kLayoutCount; ++i)
        layouts[i] = LayoutNumber(i);
    // Threads start on different layouts (0 to 7 with eight threads) and wrap from 47 back to 0,
    // so they do not all ask for the same one at once.
    int i = state.thread_index();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.GetVertexDeclaration(layouts[i]));
        i = (i + 1) % kLayoutCount;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MutexMapHit(benchmark::State& state)
{
    MutexGuardedDeclarations& guarded = SharedGuardedMap();
    VertexChannelsLayout layouts[kLayoutCount];
    for (int i = 0; i < kLayoutCount; ++i)
        layouts[i] = LayoutNumber(i);
    int i = state.thread_index();
    for (auto _ : state)
    {
        // Held to the end of the iteration, so stepping the index is inside the lock too.
        MutexLock lock(guarded.mutex);
        // Dereferenced without an end test: SharedGuardedMap inserted all 48 layouts.
        benchmark::DoNotOptimize(guarded.map.find(layouts[i])->second);
        i = (i + 1) % kLayoutCount;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// ---- Immediate mode ----
// The recording device without its records: draws only count.
class QuietDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                     VertexDeclaration*, const ChannelAssigns&) override
    {
        ++drawCount;
    }
    uint64_t drawCount = 0;
};

// Submits four vertices for each quad between one Begin and one End, which must stay paired.
void DrawQuads(GfxDevice& device, int quads)
{
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int q = 0; q < quads; ++q)
    {
        device.ImmediateTexCoord(0, 0, 0, 0);
        device.ImmediateVertex(0, 0, 0);
        device.ImmediateVertex(1, 0, 0);
        device.ImmediateVertex(1, 1, 0);
        device.ImmediateVertex(0, 1, 0);
    }
    device.ImmediateEnd();
}

void BM_ImmediateModeQuads(benchmark::State& state)
{
    QuietDevice device;
    // This small draw makes the buffers and the declaration, and the merge then settles the
    // declaration, so the loop times steady drawing.
    DrawQuads(device, 1);
    device.GetDeclarationCache().MergePendingDeclarations();
    for (auto _ : state)
        DrawQuads(device, 256);
    // Items are vertices, not quads: 256 * 4 = 1,024 an iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 4);
}

// Immediate-mode draws of every mode after the first: the heap allocations they make.
uint64_t ImmediateModeAllocationsAfterFirstDraw()
{
    QuietDevice device;
    DrawQuads(device, 1);
    // Quads and strips are each drawn once before counting, so that what a mode needs on first use
    // is not charged to the rounds.
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateEnd();
    device.GetDeclarationCache().MergePendingDeclarations();

    // The counter belongs to this thread and only its growth is used, so earlier allocations do
    // not matter.
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int round = 0; round < 100; ++round)
    {
        // 300 quads submit 1,200 vertices, and the strip below 1,000, so both pass the block size
        // in every round.
        DrawQuads(device, 300); // more than one 768-vertex block
        device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
        for (int v = 0; v < 1000; ++v)
            device.ImmediateVertex(float(v), 0, 0);
        device.ImmediateEnd();
        device.DrawImmediateShape(1, 0, 0, 0, 0, 0, 1);
    }
    return MemoryManager::GetThreadAllocationCount() - before;
}

BENCHMARK(BM_TextureIdMapFind)->Arg(1000)->Arg(10000);
BENCHMARK(BM_UnorderedMapFind)->Arg(1000)->Arg(10000);
// Real time is used because waiting for a lock takes wall time but little processor time. It also
// adds "/real_time" to the reported names, which main has to spell out.
BENCHMARK(BM_DeclarationCacheHit)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MutexMapHit)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ImmediateModeQuads);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("GfxDeviceBenchmark");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_TextureIdMapFind/1000", "BM_UnorderedMapFind/1000"},
                               {"BM_TextureIdMapFind/10000", "BM_UnorderedMapFind/10000"}},
                              "TextureID map lookups take at most 1/1.5 = 0.67 of std::unordered_map's time",
                              "the same texture IDs looked up in any order in a std::unordered_map holding the same "
                              "entries, the find the TextureID map also answers");
    // The third pair sets the cache against itself, eight threads beside one, to show how it
    // scales; the first two compare it with the locked map.
    reporter.PrintComparisons(
        {{"BM_DeclarationCacheHit/real_time/threads:1", "BM_MutexMapHit/real_time/threads:1"},
         {"BM_DeclarationCacheHit/real_time/threads:8", "BM_MutexMapHit/real_time/threads:8"},
         {"BM_DeclarationCacheHit/real_time/threads:8", "BM_DeclarationCacheHit/real_time/threads:1"}},
        "declaration hits are lock-free: 8 threads cost no more per hit than 1",
        "the same vertex declarations found in a std::map guarded by a mutex, on the same threads, the hit the "
        "declaration cache also answers");
    std::printf("\nimmediate mode heap allocations after the first draw (100 rounds): %llu (goal: 0)\n",
                static_cast<unsigned long long>(ImmediateModeAllocationsAfterFirstDraw()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
