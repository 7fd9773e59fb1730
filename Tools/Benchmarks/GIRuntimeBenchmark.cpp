// A steady frame of the realtime GI runtime: 8 realtime lights, a trilight sky
// feeding realtime GI, nothing changed since the last frame. The frame's change
// detection hashes the sky and every light and compares the light set with the one
// the kit holds; its processor time is measured beside plain SpookyHash128 calls
// over the same bytes (one call per light and one for the sky). The whole update
// (with the kit's tick and the output checks) is printed beside them, and then the
// heap blocks a whole steady frame takes.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/ThreadTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kLights = 8;
constexpr int kFrames = 10000;
// The bytes one light's hash takes in: type, the quantised matrix, range, spot
// angle, colour, intensity, bounce, shadows and the 16 zero bytes.
constexpr size_t kLightBytes = 4 + 64 + 4 + 4 + 16 + 4 + 4 + 4 + 16;
// The sky's: three colours, the linear flag, the intensity and the constant.
constexpr size_t kSkyBytes = 48 + 4 + 4 + 4;

struct Scene
{
    EnlightenRuntimeManager* manager = nullptr;
    std::vector<Light*> lights;
};

Scene& TheScene()
{
    static Scene scene = [] {
        Scene made;
        if (GetLightManager() == nullptr)
            LightManager::Create();
        auto* render = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        render->ResetToDefaults();
        render->m_AmbientMode = 1;
        render->m_AmbientIntensity = 1.0f;
        SetManagerBySlot(kRenderSettingsSlot, render);
        auto* lightmaps = static_cast<LightmapSettings*>(
            Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        lightmaps->ResetToDefaults();
        lightmaps->m_GISettings.m_EnableRealtimeLightmaps = true;
        lightmaps->m_GISettings.m_EnableBakedLightmaps = false;
        SetManagerBySlot(kLightmapSettingsSlot, lightmaps);
        const char* const parts[] = {"Transform", nullptr};
        for (int i = 0; i < kLights; ++i)
        {
            GameObject* object = CreateGameObjectWithHideFlags("Lamp", false, 0, parts);
            object->GetTransform()->SetPosition(Vector3f{float(i), 2.0f, float(i % 3)});
            auto* light = static_cast<Light*>(AddComponent(*object, ClassID::Light));
            light->GetWritableLightData().m_Type = i % 4 == 0 ? kLightSpot : kLightPoint;
            light->GetWritableLightData().m_Lightmapping = 4;
            object->Activate();
            light->RefreshRenderData();
            made.lights.push_back(light);
        }
        made.manager = new EnlightenRuntimeManager();
        made.manager->SetCPUCount(4);
        made.manager->RecreateUpdateManager();
        // The first frames send the sky and the lights; afterwards nothing changes.
        for (int frame = 0; frame < 3; ++frame)
            made.manager->Update();
        return made;
    }();
    return scene;
}

void BM_SteadyGIFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            scene.manager->Update();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    if (scene.manager->GetLightCount() != size_t(kLights))
        state.SkipWithError("the kit does not hold every light");
}

// One SpookyHash128 call per light over as many bytes as its hash takes in, one
// for the sky, and the comparison of the combined hashes.
void BM_PlainSpookyHashOfTheSameBytes(benchmark::State& state)
{
    std::vector<uint8_t> lights(kLightBytes * kLights, 0);
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i] = uint8_t(i * 31u);
    uint8_t sky[kSkyBytes] = {};
    uint64_t kept[2] = {0, 0};
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            uint64_t skyHash[2] = {0, 0};
            SpookyHash128(sky, sizeof(sky), &skyHash[0], &skyHash[1]);
            uint64_t combined[2] = {0, 0};
            for (int i = 0; i < kLights; ++i)
            {
                uint64_t hash[2] = {0, 0};
                SpookyHash128(&lights[size_t(i) * kLightBytes], kLightBytes, &hash[0], &hash[1]);
                combined[0] ^= hash[0];
                combined[1] ^= hash[1];
            }
            benchmark::DoNotOptimize(skyHash);
            kept[0] = combined[0] == kept[0] ? kept[0] : combined[0];
            kept[1] = combined[1] == kept[1] ? kept[1] : combined[1];
            benchmark::DoNotOptimize(kept);
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

// The environment and light steps of the update: hashes and set comparisons only.
void BM_SteadyChangeDetection(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scene.manager->UpdateEnvironment();
            scene.manager->UpdateLights();
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    if (scene.manager->GetLightCount() != size_t(kLights))
        state.SkipWithError("the kit does not hold every light");
}

BENCHMARK(BM_SteadyChangeDetection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SteadyGIFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PlainSpookyHashOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PrintSteadyAllocations()
{
    Scene& scene = TheScene();
    for (int frame = 0; frame < 30; ++frame)
        scene.manager->Update();
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (int frame = 0; frame < kFrames; ++frame)
        scene.manager->Update();
    const uint64_t blocks = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("\nheap blocks over %d steady GI frames of %d lights: %llu (goal 0)\n", kFrames, kLights,
                static_cast<unsigned long long>(blocks));
}
} // namespace

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    static const char* const kArguments[] = {"bench"};
    SetCommandLine(1, kArguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    CreateFileSystem();
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
    std::printf("a steady GI frame of %d realtime lights and a trilight sky, %d frames per run; goal: at most 2x plain "
                "SpookyHash128 over the same bytes (processor time), no heap blocks\n",
                kLights, kFrames);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    TheScene();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_SteadyChangeDetection/iterations:5/manual_time",
          "BM_PlainSpookyHashOfTheSameBytes/iterations:5/manual_time"},
         {"BM_SteadyGIFrame/iterations:5/manual_time", "BM_PlainSpookyHashOfTheSameBytes/iterations:5/manual_time"}},
        "processor time of the steady frame's hashes and set comparisons at most 2 times the "
        "plain hashes' (the whole update for information)",
        "SpookyHash128 over the same bytes the change detection hashes: one call per light's record and one for the "
        "sky");
    PrintSteadyAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
