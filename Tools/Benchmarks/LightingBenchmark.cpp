/*
 * Times the engine's ComputeForwardLights against two hand-written splits and checks that the
 * fuller one gives identical results. Every benchmark and the check read one shared LightingScene,
 * built on first use and not changed afterwards. Each timed pass walks all renderers and
 * overwrites the previous pass's output. main runs the benchmarks first, then prints the ratios
 * and the outcome of the untimed comparison.
 */
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

// Forward light assignment for 10,000 renderers of 12 importance-sorted point
// lights (4 per pixel), beside a plain loop making the same split into a plain
// array, on one thread: the main light test, each light's render mode and type,
// the pixel, vertex and SH lights, the SH term spread over large bounds, and the
// two fades with the fading pixel light shining again as the first vertex light.
// For reference, the earlier baseline: the pixel, vertex and SH split alone, the
// lights taken by position in the list, with neither fades nor the spread.

namespace
{
constexpr int kRendererCount = 10000;
constexpr int kLightCount = 12;
constexpr int kPixelLimit = 4;

struct LightingScene
{
    // A deque, because emplace_back leaves earlier elements where they are: each ActiveLight keeps
    // a raw pointer into it. For the same reason a copied scene would still point at the lights of
    // the original.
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
            // Importance falls by 5 per light, from 100 down to 45, so the list is already sorted
            // and list position i is also light index i.
            list.push_back(ForwardLightEntry{i, float(100 - i * 5)});
        }
        nodes.resize(kRendererCount);
        // Renderers form a 100 by 100 grid at height 0, one unit apart, each with half extents of
        // 0.5.
        for (int i = 0; i < kRendererCount; ++i)
            nodes[size_t(i)].worldBounds = AABB{Vector3f{float(i % 100), 0.0f, float(i / 100)}, Vector3f{0.5f, 0.5f, 0.5f}};
    }
};

LightingScene& Scene()
{
    // Built at the first call. The benchmarks call this before their timed loops, so the
    // construction is not measured.
    static LightingScene scene;
    return scene;
}

void BM_ComputeForwardLights(benchmark::State& state)
{
    LightingScene& scene = Scene();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // Room for every renderer's block plus 8 light pointers each, 4 pixel and 4 vertex, set aside
    // before timing starts.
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
    // Items are renderers, not lights, so the reported rate is renderers per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

// The same split written out by hand: the first lights per pixel, the next four
// per vertex, the rest into the SH.
struct PlainBlock
{
    SphericalHarmonicsL2 sh;
    // Pixel lights take slots 0 to 3 and vertex lights slots 4 to 7. Slots past the two counts
    // keep old values, so read them only through the counts.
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
            // AddDirectionalLight accumulates, so each pass must start again from the ambient term
            // or the lights of earlier passes would pile up.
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
                // Falls from 1 at the light to 1/26 at its range. With a squared distance of 9 and
                // a range of 10 it gives 1 / (2.25 + 1), about 0.31.
                const float a = 1.0f / (d2 * 25.0f / (data.m_Range * data.m_Range) + 1.0f);
                const ColorRGBAf& c = data.m_LinearColor;
                // The division needs no zero test here: lights stand at height 3 and renderer
                // centres at 0, so d2 is at least 9.
                block.sh.AddDirectionalLight(toLight * (1.0f / std::sqrt(d2)),
                                      ColorRGBAf{c.r * a, c.g * a, c.b * a, c.a * a});
            }
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

// The whole split written out by hand for these settings (no flags, 4 pixel lights).
struct PlainSplit
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    // Sized for all the lights, because important ones go per pixel even beyond the limit, while
    // vertex lights stop at 4.
    const ActiveLight* pixel[kLightCount];
    const ActiveLight* vertex[4];
    int32_t pixelCount, vertexCount;
    float pixelFade, vertexFade;
};

void AddPlainSHLight(const AABB& bounds, const ActiveLight& light, SphericalHarmonicsL2& sh, float weight)
{
    const float t = light.range * light.range;
    const Vector3f toLight = light.position - bounds.m_Center;
    const float d2 = Dot(toLight, toLight);
    // A light at the centre of the bounds has no direction, so it gets a zero vector instead of a
    // division by zero.
    const Vector3f direction = d2 > 0.00001f ? toLight * (1.0f / std::sqrt(d2)) : Vector3f{};
    // The squared half diagonal of the bounds. The light counts as no nearer than that, and is
    // dimmed further when its range is shorter. With t = 100, d2 = 100 and spread = 400, a is
    // 1/101, then a quarter of that.
    const float spread = Dot(bounds.m_Extent, bounds.m_Extent);
    float a = 1.0f / (std::max(d2, spread) * 25.0f / t + 1.0f);
    if (t < spread)
        a *= t / spread;
    const ColorRGBAf& c = light.linearColor;
    sh.AddDirectionalLight(direction,
                           ColorRGBAf{c.r * a * weight, c.g * a * weight, c.b * a * weight, c.a * a * weight});
}

// List position h fades between its neighbours unless it is at an end or they
// are 1000 or more apart.
bool PlainFades(const ForwardLightEntry* list, int32_t h, int32_t count)
{
    // The position tests come first because they guard the reads of both neighbours. They also
    // reject -1, which callers pass when there is no such light.
    return h > 0 && h < count - 1 && list[h - 1].importance - list[h + 1].importance < 1000.0f;
}

float PlainFade(const ForwardLightEntry* list, int32_t h)
{
    // Near 0 when the light is barely ahead of the next one, near 1 when it is close to the one
    // before. For position 3 here: (85 - 80) / (90 - 80 + 0.001), about 0.5. The small term keeps
    // equal importances from dividing by zero.
    const float f =
        (list[h].importance - list[h + 1].importance) / (list[h - 1].importance - list[h + 1].importance + 0.001f);
    return std::clamp(f, 0.0f, 1.0f);
}

void PlainFullSplit(const LightingScene& scene, const RenderNode& node, PlainSplit& split)
{
    const ActiveLight* lights = scene.active.lights.data();
    const ActiveLight* first = &lights[0];
    split.sh = scene.probes.ambientSH;
    // The candidate is entry 0 of the active lights, not of the sorted list. It must also reach
    // the node's layer and have no cookie.
    split.mainLight = scene.active.hasMainLight && (first->cullingMask & (1u << node.layer)) != 0 && !first->hasCookie
                          ? first
                          : nullptr;
    int32_t pixelCount = 0, vertexCount = 0, lastPixel = -1;
    for (int32_t i = 0; i < kLightCount; ++i)
    {
        const ActiveLight& light = lights[scene.list[size_t(i)].lightIndex];
        // The main light has its own field, so it is skipped here to keep it from being counted
        // twice.
        if (&light == first && split.mainLight != nullptr)
            continue;
        // Without a main light so far, the first directional light in list order that qualifies
        // takes the place and uses up no pixel slot.
        if (split.mainLight == nullptr && light.type == kLightDirectional &&
            light.renderMode != kLightRenderNotImportant && !light.hasCookie)
        {
            split.mainLight = &light;
            continue;
        }
        if (light.renderMode == kLightRenderImportant ||
            (light.renderMode == kLightRenderAuto && pixelCount < kPixelLimit))
        {
            split.pixel[pixelCount++] = &light;
            // Remembers a list position, not a pixel slot, and only when an automatic light fills
            // the last place under the limit. Otherwise it stays -1 and no pixel fade happens.
            if (pixelCount == kPixelLimit && light.renderMode != kLightRenderImportant)
                lastPixel = i;
        }
        else if (light.type == kLightDirectional || vertexCount == 4)
            AddPlainSHLight(node.worldBounds, light, split.sh, 1.0f);
        else
            split.vertex[vertexCount++] = &light;
    }
    const ForwardLightEntry* list = scene.list.data();
    int32_t vertexLast = pixelCount + vertexCount - 1;
    split.pixelFade = 1.0f;
    if (PlainFades(list, lastPixel, kLightCount))
    {
        split.pixelFade = PlainFade(list, lastPixel);
        const ActiveLight& faded = lights[list[lastPixel].lightIndex];
        // A directional light never becomes a vertex light, so the part it loses per pixel goes
        // into the SH instead.
        if (faded.type == kLightDirectional)
            AddPlainSHLight(node.worldBounds, faded, split.sh, 1.0f - split.pixelFade);
        else
        {
            // The fading pixel light shines again as the first vertex light.
            vertexLast -= vertexCount == 4 ? 1 : 0;
            // With four vertex lights already, the last one drops out, which is why vertexLast
            // moves back by one. If all lights are automatic and none is the main light, list
            // positions 4 to 7 become 3 to 6 and the vertex fade is taken at 6.
            vertexCount = std::min(vertexCount + 1, 4);
            // Runs from the top down so that each pointer is moved before its slot is overwritten.
            for (int32_t k = vertexCount - 1; k > 0; --k)
                split.vertex[k] = split.vertex[k - 1];
            split.vertex[0] = split.pixel[pixelCount - 1];
        }
    }
    split.vertexFade =
        vertexCount > 0 && PlainFades(list, vertexLast, kLightCount) ? PlainFade(list, vertexLast) : 1.0f;
    split.pixelCount = pixelCount;
    split.vertexCount = vertexCount;
}

void BM_PlainFullSplit(benchmark::State& state)
{
    LightingScene& scene = Scene();
    // Allocated once outside the timed loop, so only the splitting is measured.
    std::vector<PlainSplit> splits(kRendererCount);
    for (auto _ : state)
    {
        for (int r = 0; r < kRendererCount; ++r)
            PlainFullSplit(scene, scene.nodes[size_t(r)], splits[size_t(r)]);
        benchmark::DoNotOptimize(splits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRendererCount);
}

// Whether the plain split makes the engine's blocks, light for light and bit for bit.
bool PlainSplitMatchesEngine()
{
    LightingScene& scene = Scene();
    const uint64_t settings = MakeForwardLightSettings(0, kPixelLimit);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (const RenderNode& node : scene.nodes)
    {
        // Empties the buffer so that this node's block starts at its first byte, where the cast
        // below reads it.
        buffer.clear();
        ComputeForwardLights(buffer, scene.list.data(), kLightCount, scene.active, node, false, settings, scene.probes);
        const auto& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
        PlainSplit plain;
        PlainFullSplit(scene, node, plain);
        const ActiveLight* const* lights = block.GetLights();
        // Counts are compared before the light lists, since they bound the std::equal ranges and
        // plain's unused slots are uninitialized. Floats must match exactly, so even reordering
        // the arithmetic in AddPlainSHLight can turn the answer to NO.
        if (block.mainLight != plain.mainLight || block.pixelCount != plain.pixelCount ||
            block.vertexCount != plain.vertexCount || block.pixelFade != plain.pixelFade ||
            block.vertexFade != plain.vertexFade || std::memcmp(block.sh.sh, plain.sh.sh, sizeof(plain.sh.sh)) != 0 ||
            !std::equal(plain.pixel, plain.pixel + plain.pixelCount, lights) ||
            !std::equal(plain.vertex, plain.vertex + plain.vertexCount, lights + plain.pixelCount))
            return false;
    }
    return true;
}

// PrintComparisons in main refers to these benchmarks by name, so a renamed function needs its
// string there changed too.
BENCHMARK(BM_ComputeForwardLights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFullSplit)->Unit(benchmark::kMicrosecond);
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
    reporter.PrintComparisons({{"BM_ComputeForwardLights", "BM_PlainFullSplit"}}, "ratio at most 1.3",
                              "the same 12 sorted point lights split per renderer as the forward light assignment "
                              "does, written into a plain array: the main light test, each light's render mode and "
                              "type, the pixel, vertex and SH lights, the SH term spread over large bounds and the "
                              "two fades");
    // Only printed: a mismatch does not change the exit code.
    std::printf("the plain split makes the engine's blocks: %s\n", PlainSplitMatchesEngine() ? "yes" : "NO");
    reporter.PrintComparisons({{"BM_ComputeForwardLights", "BM_PlainLoop"}}, nullptr,
                              "(the earlier baseline, for reference) the same 12 lights split into the same pixel, "
                              "vertex and SH lights by their place in the list, with neither the fades nor the spread "
                              "over large bounds");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
