/*
 * Times RenderTexture::GetActive against a device query followed by a hash map lookup, over one
 * scene of 64 created render textures on a recording device. The scene is built on first use and
 * shared by main and both benchmarks, so the two sides answer for the same bound texture. main
 * first checks that they agree and stops with a failure if they don't; only then are the times
 * taken and compared.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

// The current render texture query, asked on every render-target question, beside
// the same two steps done plainly: the device is asked for its bound colour surface
// (the query has to, the bound target lives there) and that surface is looked up in
// a std::unordered_map among as many entries.

namespace
{
constexpr int kTextureCount = 64;

struct Scene
{
    RecordingGfxDevice device;
    std::vector<RenderTexture*> textures;
    std::unordered_map<const RenderSurfaceBase*, RenderTexture*> map;
    const RenderSurfaceBase* boundSurface = nullptr;
};

// Every texture created (two surfaces each in the surface map), the middle one bound.
Scene& TheScene()
{
    // Built once, on the first call, and never deleted: the engine is handed the address of the
    // device inside it, so that address has to stay good until the program ends.
    static Scene* scene = []
    {
        // The classes have to be registered and initialized before CreateByClassID can make a
        // texture by its ID.
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        RunClassInitializers();
        auto* made = new Scene;
        SetGfxDevice(&made->device);
        // The capabilities are switched on by hand, for every format, before the first texture is
        // created.
        GetGraphicsCapabilities().supportsRenderTextures = true;
        for (int32_t format = 0; format < kRTFormatCount; ++format)
            GetGraphicsCapabilities().supportsRenderTextureFormat[format] = true;
        for (int i = 0; i < kTextureCount; ++i)
        {
            auto* texture = static_cast<RenderTexture*>(
                Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
            texture->ResetToDefaults();
            texture->AwakeAfterLoad(4);
            texture->SetWidth(64);
            texture->SetHeight(64);
            texture->Create();
            made->textures.push_back(texture);
            // The surfaces are asked for only after Create. Colour and depth both lead to the same
            // texture, so 64 textures give 128 entries.
            made->map.emplace(texture->GetColorSurface(), texture);
            made->map.emplace(texture->GetDepthSurface(), texture);
        }
        // Binds texture 32 of 0 to 63. Its colour surface is kept so that main can check what the
        // device reports.
        RenderTexture::SetActive(made->textures[kTextureCount / 2]);
        made->boundSurface = made->textures[kTextureCount / 2]->GetColorSurface();
        return made;
    }();
    return *scene;
}

void BM_RenderTextureGetActive(benchmark::State& state)
{
    // Called ahead of the loop so that building the scene never falls into the timed part.
    TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderTexture::GetActive(0));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_DeviceQueryAndUnorderedMapLookup(benchmark::State& state)
{
    Scene& scene = TheScene();
    GfxDevice* device = &scene.device;
    for (auto _ : state)
    {
        // Hides from the compiler where the pointer came from, so it can't settle the device call
        // ahead of time from the known type of the scene's device.
        benchmark::DoNotOptimize(device);
        const RenderSurfaceBase* surface = device->GetActiveRenderColorSurface(0);
        auto found = scene.map.find(surface);
        benchmark::DoNotOptimize(found == scene.map.end() ? nullptr : found->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_RenderTextureGetActive);
BENCHMARK(BM_DeviceQueryAndUnorderedMapLookup);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("RenderTextureBenchmark");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    // Both forms must find the bound texture before their times mean anything.
    Scene& scene = TheScene();
    // This call builds the scene, after the engine has started. The checks run left to right, so
    // the entry is read only once it is known to exist.
    const auto found = scene.map.find(scene.device.GetActiveRenderColorSurface(0));
    if (found == scene.map.end() || found->second != scene.textures[kTextureCount / 2] ||
        RenderTexture::GetActive(0) != found->second || found->first != scene.boundSurface)
    {
        std::fprintf(stderr, "the query and the map disagree on the bound render texture\n");
        return EXIT_FAILURE;
    }
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names carry no suffix because neither benchmark sets an iteration count or a kind of
    // time; adding such an option would change them.
    reporter.PrintComparisons({{"BM_RenderTextureGetActive", "BM_DeviceQueryAndUnorderedMapLookup"}},
                              "time ratio at most 1 (at least as fast as the map lookup)",
                              "the device asked for its bound colour surface and that surface looked up in a "
                              "std::unordered_map of as many entries, the two steps the query also takes");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
