#include "External/Platform/SystemInfo.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Sprites/SpriteDrawing.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// A frame of 10,000 quad sprites drawn batched (jobs of 64 sprites writing world-
// space vertices into shared dynamic chunks) beside one loop writing the same
// vertices and indices on one thread into a preallocated buffer. Goal: at least
// 2x faster on 4 or more cores, at least 0.8x on 2; no heap allocation per frame.
// The frame is measured twice: with the nodes drawn in the order they were
// made, and scattered as a sorted frame draws them (both sides in that order).

namespace
{
constexpr int32_t kSprites = 10000;

// The recording device without its recording: per-frame chunks come from the
// engine's dynamic buffer over host memory, draws are counted.
class QuietDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, 2, 0x100000, 0x20000); }
    void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange* ranges, int32_t,
                     VertexDeclaration*, const ChannelAssigns&) override
    {
        drawn += ranges[0].vertexCount;
    }
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override
    {
        RecordingGfxDevice::UpdateBuffer(buffer, usage, mode, size, data, flags);
        calls.clear();
    }
    uint64_t drawn = 0;
};

struct SpriteFrame
{
    explicit SpriteFrame(bool scattered = false)
    {
        quad = new SharedSpriteRenderData();
        quad->vertices.resize(4);
        const Vector3f corners[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
        for (int i = 0; i < 4; ++i)
            quad->vertices[size_t(i)] = SpriteVertex{corners[i], Vector2f{float(i & 1), float(i >> 1)}};
        quad->indices = {0, 1, 2, 2, 1, 3};
        queue.ResizeZeroed(kSprites);
        records.resize(kSprites);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            RenderNode& node = queue.GetNode(i);
            node.worldMatrix.SetIdentity();
            node.worldMatrix.Get(0, 3) = float(i % 100);
            node.worldMatrix.Get(1, 3) = float(i / 100);
            records[size_t(i)] = SpriteDrawRecord{quad, 0, 0, ColorRGBAf{1, 1, 1, 1}};
            node.customData = &records[size_t(i)];
            nodes.push_back(i);
        }
        channels.sourceMask = 0x0D;
        if (scattered)
            Scatter();
    }
    // A fixed shuffle of the draw order.
    void Scatter()
    {
        uint32_t state = 7;
        for (size_t i = nodes.size() - 1; i > 0; --i)
        {
            state = state * 1664525u + 1013904223u;
            std::swap(nodes[i], nodes[(state >> 8) % (i + 1)]);
        }
    }
    ~SpriteFrame()
    {
        queue.Clear();
        quad->ReleaseSelfDeleting();
    }

    SharedSpriteRenderData* quad;
    RenderNodeQueue queue;
    std::vector<SpriteDrawRecord> records;
    std::vector<int32_t> nodes;
    ChannelAssigns channels;
};

void DrawFrame(SpriteFrame& frame, QuietDevice& device, uint32_t frameIndex)
{
    DynamicVBO::BeginFrame();
    DrawSpriteBatch(frame.queue, frame.nodes.data(), int32_t(frame.nodes.size()), &frame.channels, true);
    static_cast<GenericDynamicVBO&>(device.GetDynamicVBO()).EndFrame(frameIndex);
}

void BM_BatchedSpriteFrame(benchmark::State& state)
{
    QuietDevice device;
    SetGfxDevice(&device);
    SpriteFrame frame(state.range(0) != 0);
    uint32_t index = 0;
    for (auto _ : state)
        DrawFrame(frame, device, index++);
    benchmark::DoNotOptimize(device.drawn);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
    SetGfxDevice(nullptr);
}

void BM_OneThreadSpriteLoop(benchmark::State& state)
{
    SpriteFrame frame(state.range(0) != 0);
    const SpriteVertexFormat format = GetSpriteVertexFormat(0x0D);
    std::vector<uint8_t> vertices(size_t(kSprites) * 4 * format.stride);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    for (auto _ : state)
    {
        uint32_t first = 0;
        uint16_t* index = indices.data();
        for (const int32_t i : frame.nodes)
        {
            const SpriteDrawRecord& record = frame.records[size_t(i)];
            const ColorRGBA8 color = SpriteVertexColor(record.color, false);
            uint32_t packed;
            std::memcpy(&packed, &color, 4);
            WriteSpriteVertices(vertices.data() + size_t(first % 32764) * format.stride,
                                frame.queue.GetNode(i).worldMatrix, record.renderData->vertices.data(), 4, packed,
                                format.channelMask);
            for (uint16_t value : record.renderData->indices)
                *index++ = uint16_t(value + first % 32764);
            first += 4;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

// The machine may be shared: each side is measured in short repetitions and the
// fastest of them compared, the figure least disturbed by other work.
double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}
BENCHMARK(BM_BatchedSpriteFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly()
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_OneThreadSpriteLoop)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly()
    ->ComputeStatistics("min", Fastest);

constexpr uint32_t kWarmUpFrames = 500;
constexpr uint32_t kCountedFrames = 200;

uint64_t AllocationsAfterFirstFrames()
{
    QuietDevice device;
    SetGfxDevice(&device);
    SpriteFrame frame;
    // The first frames size the dynamic buffers and grow the job system's pool of
    // job groups to the most that are ever in flight at once, which depends on
    // how the workers happen to be scheduled.
    for (uint32_t index = 0; index < kWarmUpFrames; ++index)
        DrawFrame(frame, device, index);
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (uint32_t index = kWarmUpFrames; index < kWarmUpFrames + kCountedFrames; ++index)
        DrawFrame(frame, device, index);
    const uint64_t allocations = MemoryManager::GetProcessAllocationCount() - before;
    SetGfxDevice(nullptr);
    return allocations;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("SpriteRendererBenchmark");
    CreateJobSystem();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int cores = GetCPUCount();
    std::printf("\n%d cores\n", cores);
    reporter.PrintComparisons(
        {{"BM_BatchedSpriteFrame/0/repeats:9/real_time_min", "BM_OneThreadSpriteLoop/0/repeats:9/real_time_min"},
         {"BM_BatchedSpriteFrame/1/repeats:9/real_time_min", "BM_OneThreadSpriteLoop/1/repeats:9/real_time_min"}},
        cores >= 4 ? "a batched frame takes at most 0.5x the one-thread loop (4+ cores)"
                   : "a batched frame takes at most 1.25x the one-thread loop (2 cores)",
        "one thread writing the same 10,000 quads' world-space vertices and indices into a preallocated buffer, the "
        "vertex work the batch jobs also do, in the same node order (/0 as made, /1 scattered)");
    std::printf("heap allocations in %u frames after %u, every thread: %llu (goal: 0)\n", kCountedFrames,
                kWarmUpFrames, static_cast<unsigned long long>(AllocationsAfterFirstFrames()));
    DestroyJobSystem();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
