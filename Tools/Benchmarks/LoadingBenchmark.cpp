// Loading a scene of 20,001 objects (6,667 game objects, each with a transform
// and a behaviour, in groups of ten under one root) from its level file through
// the preload thread, up to its activation on the main thread, beside:
//  - reading the same file's bytes from the page cache (the I/O floor);
//  - creating and awaking the same objects in memory (the object-creation floor).
// Goal: the load is bounded by object creation, not by I/O or locking; the main
// thread takes no lock per object while it integrates the scene.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RegisterLoadingClasses.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kGameObjectCount = 6667;
constexpr int32_t kObjectCount = 3 * kGameObjectCount;
constexpr int32_t kGroupSize = 10;

// A behaviour with nothing to update.
class BenchmarkBehaviour : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(BenchmarkBehaviour, Behaviour, 314)
public:
    BenchmarkBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManagers() override {}
    void RemoveFromManagers() override {}
};
ROVED_IMPLEMENT_OBJECT_CLASS(BenchmarkBehaviour, "BenchmarkBehaviour", false)

std::string gLevelPath;
double gReadSeconds = 0;
double gLoadSeconds = 0;
double gIntegrateSeconds = 0;
double gCreateSeconds = 0;

template <class T> T* New()
{
    auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

// Creates the scene's objects in memory; returns the roots.
std::vector<GameObject*> CreateObjects(std::vector<Object*>* all)
{
    std::vector<GameObject*> roots;
    Transform* groupRoot = nullptr;
    for (int32_t i = 0; i < kGameObjectCount; ++i)
    {
        auto* gameObject = New<GameObject>();
        gameObject->SetName("object");
        auto* transform = New<Transform>();
        auto* behaviour = New<BenchmarkBehaviour>();
        gameObject->AttachComponentNoAwake(transform);
        gameObject->AttachComponentNoAwake(behaviour);
        if (i % kGroupSize == 0)
        {
            groupRoot = transform;
            roots.push_back(gameObject);
        }
        else
        {
            transform->SetParentInternal(groupRoot);
            groupRoot->GetChildrenInternal().push_back(transform);
        }
        gameObject->Activate();
        if (all != nullptr)
            all->insert(all->end(), {gameObject, transform, behaviour});
    }
    for (GameObject* root : roots)
        root->Activate();
    return roots;
}

void WriteLevelFile()
{
    std::vector<Object*> objects;
    CreateObjects(&objects);
    SerializedFileWriteSettings settings;
    settings.typeTrees = false; // as players ship their data
    {
        FixtureReferenceTable references;
        for (size_t i = 0; i < objects.size(); ++i)
            references.Add(objects[i]->GetInstanceID(), 0, int64_t(i) + 1);
        SerializedFileWriter writer(settings);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.AddObject(int64_t(i) + 1, *objects[i]);
        writer.WriteFile(gLevelPath);
    }
    for (Object* object : objects)
        DeleteObject(object);
}

void DestroyScene(RuntimeScene* scene)
{
    GetRuntimeSceneManager()->UnloadAndRemoveScene(scene);
}

void BM_ReadFileBytes(benchmark::State& state)
{
    std::vector<char> buffer(size_t(std::filesystem::file_size(gLevelPath)));
    gReadSeconds = TimeIterations(state,
                                  [&]
                                  {
                                      std::ifstream file(gLevelPath, std::ios::binary);
                                      file.read(buffer.data(), std::streamsize(buffer.size()));
                                      benchmark::DoNotOptimize(buffer.data());
                                  });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

void BM_LoadScene(benchmark::State& state)
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    PreloadManager& preload = GetPreloadManager();
    SceneLoadPaths paths;
    paths.path = "Assets/Benchmark.roved";
    paths.levelFilePath = gLevelPath;
    double total = 0;
    double integrate = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        RuntimeScene* scene = nullptr;
        PreloadManagerOperation* operation = scenes.BeginSceneLoad(paths, kSceneLoadAdditive, false, &scene);
        double mainThread = 0;
        while (!operation->IsDone())
        {
            const bool performed = operation->GetLoadingState() == PreloadManagerOperation::kPerformed;
            const auto frameStart = std::chrono::steady_clock::now();
            preload.UpdatePreloading();
            if (performed)
                mainThread += std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        integrate += mainThread;
        operation->Release();
        state.PauseTiming();
        DestroyScene(scene);
        state.ResumeTiming();
    }
    gLoadSeconds = total / double(state.iterations());
    gIntegrateSeconds = integrate / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void BM_CreateObjectsInMemory(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<GameObject*> roots = CreateObjects(nullptr);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (GameObject* root : roots)
            DestroyObjectWithChecks(root, true);
        state.ResumeTiming();
    }
    gCreateSeconds = total / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_CreateObjectsInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

double PerSecond(double seconds)
{
    return seconds > 0 ? double(kObjectCount) / seconds : 0;
}

void PrintSummary()
{
    std::printf("\nScene of %d objects (%d game objects with a transform and a behaviour), %.1f MiB level file:\n"
                "  read the file's bytes:                 %8.3f ms\n"
                "  create the objects in memory:          %8.3f ms  (%9.0f objects/s)\n"
                "  load the scene (thread + activation):  %8.3f ms  (%9.0f objects/s)\n"
                "    of which main-thread integration:    %8.3f ms  (%.2f us per object)\n"
                "  load / read bytes:                     %8.2fx\n"
                "  load / create in memory:               %8.2fx\n"
                "goal: the load is bounded by object creation, not by I/O or locking\n",
                kObjectCount, kGameObjectCount, double(std::filesystem::file_size(gLevelPath)) / double(1 << 20),
                gReadSeconds * 1e3, gCreateSeconds * 1e3, PerSecond(gCreateSeconds), gLoadSeconds * 1e3,
                PerSecond(gLoadSeconds), gIntegrateSeconds * 1e3, gIntegrateSeconds * 1e6 / double(kObjectCount),
                gReadSeconds > 0 ? gLoadSeconds / gReadSeconds : 0.0,
                gCreateSeconds > 0 ? gLoadSeconds / gCreateSeconds : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    StartSerializedFileTool("LoadingBenchmark", true);
    RegisterRuntimeTransformClasses();
    RegisterRuntimeLoadingClasses();
    RunClassRegistrations();
    BenchmarkBehaviour::RegisterClass();
    GetClassRegistry().BuildTypeIndexTable();
    CreatePathNamePersistentManager();
    StartBatchDeleteThread();
    InstallSceneLoader();
    GetRuntimeSceneManager()->CreateAndActivateScene();

    const TemporaryFolder folder;
    gLevelPath = folder / "level0";
    WriteLevelFile();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    GetPreloadManager().Stop();
    DestroyPreloadManager();
    StopBatchDeleteThread();
    DestroyPersistentManager();
    StopSerializedFileTool(true);
    return 0;
}
