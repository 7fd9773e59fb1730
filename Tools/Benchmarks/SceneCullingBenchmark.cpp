/*
 * Measures how long CullScene takes to pick the visible ones among 100,000 boxes, against
 * CullBoxesPlainLoop on the same bounds and planes. One static scene, built from a fixed seed,
 * feeds both sides. main starts the job system, checks that both give the same indices in the same
 * order, and only then runs the benchmarks, so a mismatch ends the program before a time is
 * printed.
 */
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Culling 100,000 renderers, half of them in view, with the scene culling jobs,
// beside one plain loop testing the same boxes against the same six planes.

namespace
{
constexpr int kRendererCount = 100000;

// Culling reads only whether a slot has a renderer.
class StandInRenderer : public BaseRenderer
{
public:
    StandInRenderer() : BaseRenderer(0) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}
};

struct CullingScene
{
    StandInRenderer renderer;
    // Nodes and bounds run in parallel: index i in both is the same renderer. The parameters keep
    // raw pointers into the two vectors, so neither may be resized once the constructor is done.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;

    CullingScene()
    {
        // A fixed seed, so that the boxes are the same on each run and times can be compared.
        uint32_t state = 0x9E3779B9u;
        auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result
            // is 16777215 / 16777216, so 1 is never reached.
            return float(state >> 8) / float(1u << 24); // [0, 1)
        };
        nodes.resize(kRendererCount);
        bounds.resize(kRendererCount);
        for (int i = 0; i < kRendererCount; ++i)
        {
            // The nodes share one renderer.
            nodes[size_t(i)].renderer = &renderer;
            // Every other box in front of the camera (+z looks away in camera space, so
            // in view means negative z), the rest behind it.
            const float z = (i % 2 == 0) ? -(5.0f + next() * 80.0f) : 5.0f + next() * 80.0f;
            // Keeps the centre within 0.3 of the depth off the axis. At z = -10 that is 3 at most,
            // while a 60 degree view reaches about 5.8 from its axis, so the boxes in front fall
            // well inside the frustum. Depths run from 5 to 85, between the near and far planes.
            const float spread = 0.3f * std::abs(z);
            bounds[size_t(i)] = AABB{{(next() * 2.0f - 1.0f) * spread, (next() * 2.0f - 1.0f) * spread, z},
                                     {0.5f, 0.5f, 0.5f}};
        }
        CullingParameters& culling = parameters.culling;
        // The matrix is a projection alone, so the camera sits at the origin and world space is
        // camera space. The planes come from this matrix and the packed planes from those, so the
        // three calls have to stay in this order.
        culling.worldToClip.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        ExtractFrustumPlanes(culling.worldToClip, culling.planes);
        PackPlanes(culling.planes, 6, culling.packedPlanes);
        // As a camera without layer distances: every layer up to the far plane.
        culling.layerCullMode = kLayerCullPlanar;
        for (float& distance : culling.layerCullDistances)
            distance = 1000.0f;
        culling.layerDistanceMask = 0;
        parameters.groups[kRendererGroupDynamic] = RendererGroupArrays{bounds.data(), nodes.data(), kRendererCount};
    }
};

CullingScene& Scene()
{
    static CullingScene scene;
    return scene;
}

int32_t CullWithJobs(CullResults& results)
{
    // A reference into results, so the size read after CullScene is the one the culling left
    // there.
    IndexList& list = results.visible[kRendererGroupDynamic];
    CullScene(Scene().parameters, results);
    return list.size;
}

void BM_SceneCullingJobs(benchmark::State& state)
{
    CullResults results;
    IndexList& list = results.visible[kRendererGroupDynamic];
    // The caller supplies the index array. It has room for each renderer, since all of them might
    // be visible: 100,000 indices of 4 bytes.
    list.indices = static_cast<int32_t*>(ROVED_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * kRendererCount));
    list.capacity = kRendererCount;
    for (auto _ : state)
        benchmark::DoNotOptimize(CullWithJobs(results));
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

void BM_PlainLoop(benchmark::State& state)
{
    std::vector<int32_t> visible(kRendererCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CullBoxesPlainLoop(Scene().bounds.data(), kRendererCount, Scene().parameters.culling.planes, visible.data()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

// Judged by elapsed time, as the processor time of the calling thread would leave out what the
// worker threads do. The option adds /real_time to the names that main passes to PrintComparisons.
BENCHMARK(BM_SceneCullingJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    CreateJobSystem();
    // The figures only mean something when both keep the same renderers.
    std::vector<int32_t> plain(kRendererCount);
    const int32_t plainCount =
        CullBoxesPlainLoop(Scene().bounds.data(), kRendererCount, Scene().parameters.culling.planes, plain.data());
    int32_t jobCount = 0;
    {
        CullResults results;
        IndexList& list = results.visible[kRendererGroupDynamic];
        list.indices = static_cast<int32_t*>(ROVED_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * kRendererCount));
        list.capacity = kRendererCount;
        jobCount = CullWithJobs(results);
        // The counts are compared first, so the indices are compared only when both lists are
        // equally long. A different order counts as a mismatch too.
        if (jobCount != plainCount || !std::equal(plain.begin(), plain.begin() + plainCount, list.indices))
        {
            std::fprintf(stderr, "visible renderers differ: jobs %d, plain %d\n", jobCount, plainCount);
            return EXIT_FAILURE;
        }
    }
    std::printf("%d of %d renderers visible; %d worker threads\n", plainCount, kRendererCount,
                GetJobSystemThreadCount());
    std::printf("goal: jobs at least 2x the plain loop with 4+ cores, at least 0.9x with 2\n");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_SceneCullingJobs/real_time", "BM_PlainLoop/real_time"}},
        "ratio at most 0.5 with 4+ cores (at most 1.1 with 2)",
        "one thread testing the same 100,000 boxes against the same six planes, the test the culling jobs also make");
    benchmark::Shutdown();
    // The job system goes last, once nothing is left that could cull.
    DestroyJobSystem();
    return EXIT_SUCCESS;
}
