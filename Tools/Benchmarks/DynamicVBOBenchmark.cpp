#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Per-frame geometry through the dynamic vertex buffer: 10,000 chunks of 4
// vertices (a quad of 24-byte vertices) per frame, each got, written, released and
// drawn. Beside it the same work plainly: each quad's bytes mapped in one buffer on
// the device at a bumped offset, written, unmapped and drawn with one device call
// apiece, as every chunk has to be (goal: at most 2x; no heap allocation after the
// first frame). For reference, the bare writes into one preallocated buffer.

namespace
{
constexpr int kChunksPerFrame = 10000;
constexpr uint32_t kStride = 24;
constexpr uint32_t kVertices = 4;

// The recording device with its recording left out: draws are counted only.
class QuietDevice : public RecordingGfxDevice
{
public:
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

void WriteQuad(uint8_t* out, int chunk)
{
    float vertex[6] = {float(chunk), 0, 0, 1, 1, 1};
    for (uint32_t v = 0; v < kVertices; ++v, out += kStride)
    {
        vertex[1] = float(v);
        std::memcpy(out, vertex, kStride);
    }
}

void RunFrame(GenericDynamicVBO& vbo, uint32_t frame)
{
    DynamicVBO::BeginFrame();
    const ChannelAssigns channels;
    for (int chunk = 0; chunk < kChunksPerFrame; ++chunk)
    {
        DynamicVBOChunkHandle handle;
        if (!vbo.GetChunk(kStride, kVertices, 0, kPrimitiveTriangles, &handle))
            continue;
        WriteQuad(static_cast<uint8_t*>(handle.vertices), chunk);
        vbo.ReleaseChunk(handle, kVertices, 0);
        vbo.DrawChunk(handle, channels, 0x01, nullptr);
    }
    vbo.EndFrame(frame);
}

void BM_DynamicVBOFrame(benchmark::State& state)
{
    QuietDevice device;
    GenericDynamicVBO vbo(device, 2, 0x100000, 0x10000);
    uint32_t frame = 0;
    for (auto _ : state)
        RunFrame(vbo, frame++);
    benchmark::DoNotOptimize(device.drawn);
    state.SetItemsProcessed(int64_t(state.iterations()) * kChunksPerFrame);
}

void BM_PreallocatedBufferFrame(benchmark::State& state)
{
    std::vector<uint8_t> buffer(size_t(kChunksPerFrame) * kVertices * kStride);
    for (auto _ : state)
    {
        for (int chunk = 0; chunk < kChunksPerFrame; ++chunk)
            WriteQuad(buffer.data() + size_t(chunk) * kVertices * kStride, chunk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChunksPerFrame);
}

// One device buffer the size of a frame's quads; each quad's bytes are mapped at
// the next offset, written, unmapped and drawn straight through the device.
void BM_PlainMapWriteUnmapDrawFrame(benchmark::State& state)
{
    QuietDevice device;
    constexpr uint32_t kQuadBytes = kVertices * kStride;
    GfxBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, 2, 1, size_t(kChunksPerFrame) * kQuadBytes, nullptr, 0);
    const ChannelAssigns channels;
    for (auto _ : state)
    {
        for (int chunk = 0; chunk < kChunksPerFrame; ++chunk)
        {
            const uint32_t offset = uint32_t(chunk) * kQuadBytes;
            void* vertices = device.BeginBufferWrite(buffer, offset, kQuadBytes);
            WriteQuad(static_cast<uint8_t*>(vertices), chunk);
            device.EndBufferWrite(buffer, kQuadBytes);
            const VertexStreamSource stream{buffer, kStride};
            DrawBuffersRange range;
            range.firstVertex = offset / kStride;
            range.vertexCount = kVertices;
            device.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, channels);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(device.drawn);
    device.DeleteBuffer(buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kChunksPerFrame);
}

BENCHMARK(BM_DynamicVBOFrame);
BENCHMARK(BM_PlainMapWriteUnmapDrawFrame);
BENCHMARK(BM_PreallocatedBufferFrame);

uint64_t AllocationsAfterFirstFrame()
{
    QuietDevice device;
    GenericDynamicVBO vbo(device, 2, 0x100000, 0x10000);
    RunFrame(vbo, 0);
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (uint32_t frame = 1; frame < 20; ++frame)
        RunFrame(vbo, frame);
    return MemoryManager::GetThreadAllocationCount() - before;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("DynamicVBOBenchmark");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_DynamicVBOFrame", "BM_PlainMapWriteUnmapDrawFrame"}},
        "a frame of chunks takes at most 2x the plain mapped writes and draws",
        "each quad's 96 bytes mapped at a bumped offset of one device buffer, written, unmapped and drawn with one "
        "device call apiece, as every chunk is got, written, released and drawn");
    reporter.PrintComparisons({{"BM_DynamicVBOFrame", "BM_PreallocatedBufferFrame"}}, nullptr,
                              "for reference only: the same quads' bytes written into one preallocated buffer, the "
                              "writes alone with no device call");
    std::printf("\nheap allocations in frames 2-20: %llu (goal: 0)\n",
                static_cast<unsigned long long>(AllocationsAfterFirstFrame()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
