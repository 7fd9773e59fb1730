/*
 * Checks and times shadow-caster culling, times the sorting of caster records, and reads the heap
 * around steady demo frames. main first culls one scene with the jobs and with the plain loop and
 * stops if the lists differ, so the later times compare equal work. Both cullers read the same
 * bounds and planes, built once by Scene(). The sorts run under Google Benchmark, while culling
 * time and heap figures are taken by hand from process-wide counters. The job system has to exist
 * before the first culling and is destroyed at the end.
 */
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSort.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/HeapFigures.h"
#include "Tools/RenderDemo/RenderDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <vector>

// Shadow casters of a directional light culled among 100,000 renderers: the
// processor time of all culling jobs summed, beside one thread testing the same
// bounds against the same caster planes. Then 50,000 caster records sorted by
// SortShadowCasterItems without jobs, beside std::sort by key. Last, the render
// demo's frame with a soft-shadowed directional light in 4 cascades and a
// shadowed spot light, drawn on Mesa's OpenGL ES: once steady, a frame takes no
// heap block.

namespace
{
constexpr int kRendererCount = 100000;
constexpr int kRecordCount = 50000;

// One instance stands behind all the nodes. The places differ only in the separate bounds array,
// so the renderer needs no transform and reports no materials.
class CasterRenderer : public BaseRenderer
{
public:
    CasterRenderer() : BaseRenderer(0) { SetFlagField(kRendererCastShadowsMask, kRendererCastShadowsShift, 1); }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}
};

struct CasterScene
{
    CasterRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    ShadowCullData cull;
    ShadowCasterPlanes planes;

    CasterScene()
    {
        // The fixed seed gives the same scene in each run, so caster counts and times can be
        // compared between runs.
        uint32_t state = 0x9E3779B9u;
        auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give a value in [0, 1). A float holds 24 bits
            // exactly, so the largest result is 16777215/16777216 and does not round up to 1.
            return float(state >> 8) / float(1u << 24);
        };
        nodes.resize(kRendererCount);
        bounds.resize(kRendererCount);
        for (int i = 0; i < kRendererCount; ++i)
        {
            nodes[size_t(i)].renderer = &renderer;
            // Places spread over -150 to 150 in x and z and -5 to 35 in y: a draw of 0.75 gives 75
            // for x or 25 for y. Braced initialisers evaluate left to right, so the draws are
            // taken in the order x, y, z.
            bounds[size_t(i)] = AABB{{(next() * 2.0f - 1.0f) * 150.0f, next() * 40.0f - 5.0f,
                                      (next() * 2.0f - 1.0f) * 150.0f},
                                     {0.5f, 0.5f, 0.5f}};
        }
        // A camera at the origin looking down +z, shadows to 50.
        cull.nearClip = 0.3f;
        cull.farClip = 200.0f;
        cull.shadowDistance = 50.0f;
        cull.forward = Vector3f{0.0f, 0.0f, 1.0f};
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, cull.nearClip, cull.farClip);
        Matrix4x4f view;
        // The projection looks down -z in view space, so z is mirrored to make the camera face +z,
        // in agreement with cull.forward.
        view.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
        MultiplyMatrices4x4(projection, view, cull.shadowWorldToClip);
        // The caster planes below are derived from the inverse matrix and the cull planes, so both
        // have to be in place before the input is filled.
        InvertMatrixGaussJordan(cull.shadowWorldToClip, cull.shadowClipToWorld);
        SetupShadowCullPlanes(cull);
        ShadowCasterPlaneInput input;
        input.cameraPlanes = cull.planesB;
        input.clipToWorld = cull.shadowClipToWorld;
        input.lightType = kLightDirectional;
        input.lightVector = Normalize(Vector3f{0.4f, -1.0f, 0.3f});
        // Shadows reach 50 of a far distance of 200, so the fraction is 0.25.
        input.farFraction = cull.shadowDistance / cull.farClip;
        CalculateShadowCasterCullPlanes(input, planes);
    }

    // The result borrows pointers into this scene. They stay valid because the vectors are not
    // resized after the constructor.
    ShadowCasterCullInput Input() const
    {
        ShadowCasterCullInput input;
        input.bounds = bounds.data();
        input.nodes = nodes.data();
        input.count = kRendererCount;
        input.planes = &planes;
        return input;
    }
};

// Built on the first call, which is the check in main, so the timed rounds do not pay for making
// the scene.
CasterScene& Scene()
{
    static CasterScene scene;
    return scene;
}

// Counts the processor time of all threads in the process. Work moved to worker threads is still
// charged, so the jobs cannot look cheaper just by running in parallel.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor time per culling of both forms, summed over all threads.
void CompareCullingProcessorTime()
{
    // The time is averaged over the rounds: 0.5 s of processor time over 200 rounds prints as 2500
    // us per culling.
    constexpr int kRounds = 200;
    std::vector<int32_t> visible(kRendererCount);
    // The capacity is the full renderer count, enough even if nothing is culled.
    IndexList list{visible.data(), 0, kRendererCount};
    const ShadowCasterCullInput input = Scene().Input();
    double start = ProcessSeconds();
    for (int i = 0; i < kRounds; ++i)
        CullShadowCasterList(input, list);
    const double jobs = (ProcessSeconds() - start) / kRounds;
    // The plain loop overwrites the jobs' results in the same buffer, since only the times and the
    // count are needed here.
    start = ProcessSeconds();
    int32_t plainCount = 0;
    for (int i = 0; i < kRounds; ++i)
        plainCount = CullShadowCastersPlainLoop(Scene().bounds.data(), kRendererCount, Scene().planes, visible.data());
    const double plain = (ProcessSeconds() - start) / kRounds;
    std::printf("caster culling, processor time per light: jobs %.1f us, plain loop %.1f us, ratio %.2f "
                "(%d of %d renderers cast; goal at most 1.25)\n",
                jobs * 1e6, plain * 1e6, plain > 0.0 ? jobs / plain : 0.0, plainCount, kRendererCount);
}

// The generator restarts at the same state on each call, so both sort benchmarks get identical
// records.
std::vector<ShadowCasterSortRecord> Records()
{
    std::vector<ShadowCasterSortRecord> records(kRecordCount);
    PrintBaselineDoes("one thread testing the same 100,000 bounds against the same caster planes, the test the culling "
                      "jobs also make");
    // The start must not be zero: shifting and XORing zero gives zero again, and all keys would be
    // equal.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < kRecordCount; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        records[size_t(i)] = ShadowCasterSortRecord{state, i, i};
    }
    return records;
}

void BM_SortShadowCasterItems(benchmark::State& state)
{
    const std::vector<ShadowCasterSortRecord> source = Records();
    std::vector<ShadowCasterSortRecord> records;
    for (auto _ : state)
    {
        // Sorting is done in place, so each iteration needs a fresh unsorted copy, made with the
        // timer stopped. Without it, every iteration after the first would sort records already in
        // order.
        state.PauseTiming();
        records = source;
        state.ResumeTiming();
        SortShadowCasterItems(records.data(), records.size(), nullptr);
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_StdSortByKey(benchmark::State& state)
{
    const std::vector<ShadowCasterSortRecord> source = Records();
    std::vector<ShadowCasterSortRecord> records;
    for (auto _ : state)
    {
        state.PauseTiming();
        records = source;
        state.ResumeTiming();
        // std::sort leaves equal keys in no particular order. That does not matter here, as the
        // generator does not repeat a state within 50,000 steps.
        std::sort(records.begin(), records.end(),
                  [](const ShadowCasterSortRecord& a, const ShadowCasterSortRecord& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(records.data());
    }
}

// Both sorts must use the same unit, because the reporter stores times already scaled to each
// benchmark's unit and divides them as they are.
BENCHMARK(BM_SortShadowCasterItems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSortByKey)->Unit(benchmark::kMicrosecond);

// Claims every message as handled, so that the log does not print it.
bool DropEngineLog(int, const char*, va_list)
{
    return true;
}

// The steady demo frame's heap figures; false without an OpenGL ES context.
bool ReportSteadyDemoFrame()
{
    // The device's start-up lines would bury the figures.
    SetConsoleOutputHook(&DropEngineLog);
    PrepareRenderDemoEngine();
    // Static, so the device is still there after this function returns and main shuts the rest
    // down.
    static UIDemoGLESDevice device;
    std::string error;
    if (!device.Start(error))
    {
        // A machine without a context loses only this report. main does not look at the result,
        // and the program still succeeds.
        std::printf("\nsteady demo frame: not measured (%s)\n", error.c_str());
        return false;
    }
    StartRenderDemoGraphics();
    RenderDemoOptions options;
    options.lights = {RenderDemoLight{1, 2}, RenderDemoLight{0, 2}};
    options.cascades = 4;
    RenderDemoScene scene;
    if (!scene.Build(options, error))
    {
        std::printf("\nsteady demo frame: %s\n", error.c_str());
        return false;
    }
    // The first frames make the pooled textures, programs and pages that later
    // frames reuse.
    for (int i = 0; i < 8; ++i)
        scene.RenderOnly();
    constexpr int kFrames = 50;
    // The two readings enclose nothing but the frames and the clock calls. Printing and
    // DescribeShadows come after the second one, so their own allocations are not counted.
    const HeapFigures before = ReadHeapFigures();
    const clock_t start = std::clock();
    for (int i = 0; i < kFrames; ++i)
        scene.RenderOnly();
    // std::clock gives processor time for the whole process; 0.5 s over 50 frames is 10 ms per
    // frame.
    const double milliseconds = double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC / kFrames;
    const HeapFigures after = ReadHeapFigures();
    std::printf("\nsteady demo frame (directional soft, 4 cascades, spot): %.2f ms of processor time\n", milliseconds);
    std::printf("%s", scene.DescribeShadows().c_str());
    // The byte figures are unsigned and are cast before subtracting, so a fall from 1000 to 900
    // prints as -100 and not as a huge number.
    std::printf("heap over %d steady frames: %lld blocks and %lld bytes more, peak %lld bytes higher (goal: 0)\n",
                kFrames, static_cast<long long>(after.count - before.count),
                static_cast<long long>(after.bytes) - static_cast<long long>(before.bytes),
                static_cast<long long>(after.peak) - static_cast<long long>(before.peak));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("ShadowBenchmark");
    CreateJobSystem();
    // The figures only mean something when both keep the same casters.
    std::vector<int32_t> plain(kRendererCount), jobs(kRendererCount);
    const int32_t plainCount =
        CullShadowCastersPlainLoop(Scene().bounds.data(), kRendererCount, Scene().planes, plain.data());
    IndexList list{jobs.data(), 0, kRendererCount};
    CullShadowCasterList(Scene().Input(), list);
    // Counts are compared first, then only the filled part of the buffers. Order matters too: {3,
    // 7} and {7, 3} count as different.
    if (list.size != plainCount || !std::equal(plain.begin(), plain.begin() + plainCount, jobs.begin()))
    {
        std::fprintf(stderr, "casters differ: jobs %d, plain %d\n", list.size, plainCount);
        return EXIT_FAILURE;
    }
    std::printf("%d worker threads\n", GetJobSystemThreadCount());
    CompareCullingProcessorTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_SortShadowCasterItems", "BM_StdSortByKey"}}, "ratio at most 1.3",
        "std::sort of the same 50,000 caster records by the same key, the ordering SortShadowCasterItems also makes");
    // Left until after the comparisons because it silences the console log and starts the render
    // demo, and undoes neither.
    ReportSteadyDemoFrame();
    benchmark::Shutdown();
    DestroyJobSystem();
    return EXIT_SUCCESS;
}
