#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

// Forward light assignment for 10,000 renderers of 12 importance-sorted point
// lights (4 per pixel), beside a plain loop making the same pixel, vertex and SH
// split into a plain array, on one thread.

namespace
{
constexpr int kRendererCount = 10000;
constexpr int kLightCount = 12;
constexpr int kPixelLimit = 4;

struct LightingScene
{
    std::deque<SharedLightData> data;
    ActiveLights active;
    std::vector<ForwardLightEntry> list;
    std::vector<RenderNode> nodes;
    LightProbeContext probes;

    LightingScene()
    {
        active.lights.reserve(kLightCount);
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData& light = data.emplace_back();
            light.m_Type = kLightPoint;
            light.m_LocalToWorld.SetTranslate(Vector3f{float(i), 3.0f, float(i % 4)});
            light.Precalc();
            ActiveLight& record = active.lights.emplace_back();
            record.light = &light;
            CopyAssignmentValues(light, record);
            record.type = kLightPoint;
            list.push_back(ForwardLightEntry{i, float(100 - i * 5)});
        }
        nodes.resize(kRendererCount);
        for (int i = 0; i < kRendererCount; ++i)
            nodes[size_t(i)].worldBounds = AABB{Vector3f{float(i % 100), 0.0f, float(i / 100)}, Vector3f{0.5f, 0.5f, 0.5f}};
    }
};

LightingScene& Scene()
{
    static LightingScene scene;
    return scene;
}

void BM_ComputeForwardLights(benchmark::State& state)
{
    LightingScene& scene = Scene();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.reserve(size_t(kRendererCount) * (sizeof(ForwardLightsBlock) + 8 * sizeof(void*)));
    const uint64_t settings = MakeForwardLightSettings(0, kPixelLimit);
    for (auto _ : state)
    {
        buffer.clear();
        for (const RenderNode& node : scene.nodes)
            ComputeForwardLights(buffer, scene.list.data(), kLightCount, scene.active, node, false, settings,
                                 scene.probes);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

// The same split written out by hand: the first lights per pixel, the next four
// per vertex, the rest into the SH.
struct PlainBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* lights[8];
    int32_t pixelCount, vertexCount;
};

void BM_PlainLoop(benchmark::State& state)
{
    LightingScene& scene = Scene();
    std::vector<PlainBlock> blocks(kRendererCount);
    for (auto _ : state)
    {
        for (int r = 0; r < kRendererCount; ++r)
        {
            PlainBlock& block = blocks[size_t(r)];
            block.sh = scene.probes.ambientSH;
            block.pixelCount = block.vertexCount = 0;
            const AABB& bounds = scene.nodes[size_t(r)].worldBounds;
            for (int i = 0; i < kLightCount; ++i)
            {
                const ActiveLight& light = scene.active.lights[size_t(scene.list[size_t(i)].lightIndex)];
                if (block.pixelCount < kPixelLimit)
                {
                    block.lights[block.pixelCount++] = &light;
                    continue;
                }
                if (block.vertexCount < 4)
                {
                    block.lights[kPixelLimit + block.vertexCount++] = &light;
                    continue;
                }
                const SharedLightData& data = *light.light;
                const Vector3f toLight = data.GetWorldPosition() - bounds.m_Center;
                const float d2 = Dot(toLight, toLight);
                const float a = 1.0f / (d2 * 25.0f / (data.m_Range * data.m_Range) + 1.0f);
                const ColorRGBAf& c = data.m_LinearColor;
                block.sh.AddDirectionalLight(toLight * (1.0f / std::sqrt(d2)),
                                      ColorRGBAf{c.r * a, c.g * a, c.b * a, c.a * a});
            }
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

BENCHMARK(BM_ComputeForwardLights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    std::printf("%d renderers of %d lights, %d per pixel; goal: at most 1.3x the plain loop (processor time)\n",
                kRendererCount, kLightCount, kPixelLimit);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_ComputeForwardLights", "BM_PlainLoop"}}, "ratio at most 1.3",
                              "the same 12 sorted point lights split per renderer into the same pixel, vertex and SH "
                              "lights, written into a plain array, as the forward light assignment does");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
