// The procedural output cache against plain code on the same files:
//  - restoring 200 outputs of 512 x 512 RGBA with their full mip chains through
//    the cache's batch restore (200 materials of one output each, every image
//    freed once restored, as its upload would), beside a loop that reads each
//    file whole and decompresses it with LZ4_decompress_safe into a buffer made
//    beforehand (goal: at least 0.8x of the plain rate, in processor time);
//  - the heap blocks an idle queue's per-frame Update takes (goal: none).
// The files live in a temporary Library folder, read once before they are measured.

#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/ProceduralTextures/ProceduralCache.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr int kOutputs = 200;
constexpr uint16_t kEdge = 512;

// StoreOutputs fills the states and the paths in step: gPaths[i] is the file of the one output of
// gStates[i]. The benchmarks only read them.
std::vector<ProceduralMaterialState> gStates(kOutputs);
std::vector<std::string> gPaths;
double gCacheSeconds = 0;
double gPlainSeconds = 0;
uint64_t gIdleUpdateBlocks = 0;

// Counts the processor time of the whole process, so work handed to other threads is included and
// time spent waiting is not.
double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Gives the mean processor seconds of one call of body, which here is a pass over the 200 outputs.
// The library may run a benchmark several times with growing iteration counts; its caller then
// overwrites the stored figure, and the last run is the one main prints.
template <typename Body> double ProcessorTimePerIteration(benchmark::State& state, Body body)
{
    const double start = ProcessorSeconds();
    for (auto _ : state)
        body();
    return (ProcessorSeconds() - start) / double(state.iterations());
}

// Mip chains of a smooth pattern with some grain, which compresses like a texture.
void StoreOutputs()
{
    const uint32_t size = GetSubstanceOutputChainSize(kEdge, kEdge, 0, 0);
    for (int i = 0; i < kOutputs; ++i)
    {
        ProceduralMaterialState& state = gStates[size_t(i)];
        state.loadingMode = kSubstanceLoadCached;
        state.hash = Hash128(0x5eed, uint64_t(i));
        ProceduralOutputInfo output;
        output.instanceID = i + 1;
        // The sum is widened to 64 bits before the shift, so the number lands whole in the upper
        // half and differs for each output.
        output.substanceTextureUID = uint64_t(1000 + i) << 32;
        state.outputs.push_back(output);
        SubstanceOutputImage image;
        image.width = image.height = kEdge;
        image.data = SubstanceSystem::OnMalloc(size, 16);
        auto* bytes = static_cast<uint8_t*>(image.data);
        // The first term climbs from 0 to 255 over 512 texels of four bytes, the second adds a
        // grain of 0 to 7 from the top three bits of a wrapping product, and i sets the images
        // apart. For i = 0, byte 1001 is 250 / 2 + 5 = 130; for i = 199 the sum of 329 wraps to
        // 73.
        for (uint32_t b = 0; b < size; ++b)
            bytes[b] = uint8_t((b / 4 % kEdge) / 2 + ((b * 2654435761u) >> 29) + i);
        SubstanceOutputMap generated{{output.instanceID, image}};
        SaveOutputsToSubstanceCache(state, generated, {});
        // The map handed to the save refers to these pixels, so they are freed only once the save
        // has returned.
        FreeSubstanceOutputImage(image);
        gPaths.push_back(GetSubstanceCacheFolder(state) + "/" + GetSubstanceCacheFileName(output));
    }
}

void BM_CacheRestore200(benchmark::State& state)
{
    gCacheSeconds = ProcessorTimePerIteration(state, [] {
        for (ProceduralMaterialState& material : gStates)
        {
            // The set and the map are made anew for each material, so their own allocations are
            // part of the measured time, as is freeing the images.
            std::set<uint32_t> restoredUIDs;
            SubstanceOutputMap restored;
            benchmark::DoNotOptimize(LoadOutputsFromSubstanceCache(material, restoredUIDs, restored));
            for (auto& [id, image] : restored)
                FreeSubstanceOutputImage(image);
        }
    });
}

void BM_PlainReadAndLz4Decompress200(benchmark::State& state)
{
    const uint32_t size = GetSubstanceOutputChainSize(kEdge, kEdge, 0, 0);
    // Room for the worst LZ4 can make of one chain, plus the 20 bytes that stand before the
    // compressed block in the file. One buffer this large takes any of the files in a single
    // fread.
    std::vector<char> file(LZ4_compressBound(int(size)) + 20);
    // Each output has a buffer of its own, zeroed here, so its memory has already been touched
    // when the timed loop writes to it.
    std::vector<std::vector<char>> outputs(kOutputs, std::vector<char>(size));
    gPlainSeconds = ProcessorTimePerIteration(state, [&] {
        for (int i = 0; i < kOutputs; ++i)
        {
            FILE* handle = std::fopen(gPaths[size_t(i)].c_str(), "rb");
            const size_t length = std::fread(file.data(), 1, file.size(), handle);
            std::fclose(handle);
            // The compressed block starts after the first 20 bytes, so its length is what was read
            // less 20. The chain size is the limit on what may be written.
            benchmark::DoNotOptimize(
                LZ4_decompress_safe(file.data() + 20, outputs[size_t(i)].data(), int(length) - 20, int(size)));
        }
    });
}

void BM_IdleQueueUpdate(benchmark::State& state)
{
    SubstanceSystem system;
    // One Update ahead of the loop, so that whatever the first call sets up is not counted as the
    // cost of an idle frame.
    system.Update(true);
    uint64_t blocks = 0;
    for (auto _ : state)
    {
        // The count is read close around the call, so blocks taken by the benchmark library
        // between iterations stay out of the sum.
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        system.Update(false);
        blocks += MemoryManager::GetThreadAllocationCount() - before;
    }
    // A whole-number mean: 3,000 blocks over 1,000 frames give 3, and fractions are dropped.
    gIdleUpdateBlocks = blocks / state.iterations();
}

void BM_PlainFreshBuffers200(benchmark::State& state)
{
    const uint32_t size = GetSubstanceOutputChainSize(kEdge, kEdge, 0, 0);
    std::vector<char> file(LZ4_compressBound(int(size)) + 20);
    for (auto _ : state)
        for (int i = 0; i < kOutputs; ++i)
        {
            FILE* handle = std::fopen(gPaths[size_t(i)].c_str(), "rb");
            const size_t length = std::fread(file.data(), 1, file.size(), handle);
            std::fclose(handle);
            void* out = SubstanceSystem::OnMalloc(size, 16);
            benchmark::DoNotOptimize(LZ4_decompress_safe(file.data() + 20, (char*)out, int(length) - 20, int(size)));
            ROVED_FREE(kMemSubstance, out);
        }
}
BENCHMARK(BM_PlainReadAndLz4Decompress200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CacheRestore200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IdleQueueUpdate);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("ProceduralCacheBenchmark");
    CreateFileSystem();
    // The folder has to live until the end of main, as the benchmarks read the stored files from
    // it. The library directory is pointed there before StoreOutputs, which writes the cache files
    // and notes their paths.
    const TemporaryFolder folder;
    SetLibraryDirectory(folder.Path());
    StoreOutputs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The uncompressed size of one pass over the outputs, in MiB. Divided by the seconds of a pass
    // it gives the rates below; the ratio is plain time over cache time, so 80 ms plain against
    // 100 ms through the cache reads 0.80x and just meets the goal.
    const double megabytes = double(GetSubstanceOutputChainSize(kEdge, kEdge, 0, 0)) * kOutputs / double(1 << 20);
    std::printf("\nRestoring %d outputs of 512 x 512 RGBA with mips (%.0f MiB), processor time "
                "(goal: at least 0.8x of the plain rate):\n"
                "  plain read + LZ4_decompress_safe: %7.1f ms  %6.0f MiB/s\n"
                "  cache restore:                    %7.1f ms  %6.0f MiB/s  %.2fx of plain\n",
                kOutputs, megabytes, gPlainSeconds * 1000, megabytes / gPlainSeconds, gCacheSeconds * 1000,
                megabytes / gCacheSeconds, gCacheSeconds > 0 ? gPlainSeconds / gCacheSeconds : 0.0);
    std::printf("Idle queue Update: %llu heap blocks per frame (goal: 0)\n",
                static_cast<unsigned long long>(gIdleUpdateBlocks));
    PrintBaselineDoes("each output's file read whole and decompressed with LZ4_decompress_safe into a buffer made "
                      "beforehand, the reading and decompression the cache's batch restore also does");
    DestroyCachingManager();
    return 0;
}
