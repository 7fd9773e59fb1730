// Loading a scene (game objects, each with a transform and a behaviour, in groups
// of ten under one root) from its level file through the preload thread, up to its
// activation on the main thread, at the object count given on the command line
// (1,000,000 unless told otherwise) and at 10,000 objects, beside:
//  - reading the same file's bytes from the page cache (the I/O floor);
//  - creating and awaking the same objects in memory (the object-creation floor).
// Goals: the load scales (its cost per object at the given count within 1.3x of
// that at 10,000) and is bounded by object creation, not by I/O or locking (within
// 1.5x of creating the objects in memory). The main thread takes no lock per
// object while it integrates the scene, and between frames it sleeps until the
// loading thread has performed the load instead of polling it.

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
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kDefaultObjectCount = 1000000;
constexpr int32_t kBaselineObjectCount = 10000;
constexpr int32_t kObjectsPerGameObject = 3;
constexpr int32_t kGroupSize = 10;
constexpr double kScalingGoal = 1.3;
constexpr double kCreationGoal = 1.5;

const char kUsage[] = "usage: LoadingBenchmark [--objects=N | N] [benchmark options]\n"
                      "  loads a scene of N objects (default 1000000) beside one of 10000\n";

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

// One scene size: its level file and what was measured on it (seconds per load).
struct SceneFile
{
    int32_t gameObjectCount = 0;
    std::string path;
    double readSeconds = 0;
    double createSeconds = 0;
    double loadSeconds = 0;
    double integrateSeconds = 0;

    int32_t ObjectCount() const { return kObjectsPerGameObject * gameObjectCount; }
};

// By the object count asked for on the command line.
std::map<int64_t, SceneFile> gScenes;

template <class T> T* New()
{
    auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

// Creates a scene's objects in memory; returns the roots.
std::vector<GameObject*> CreateObjects(int32_t gameObjectCount, std::vector<Object*>* all)
{
    std::vector<GameObject*> roots;
    Transform* groupRoot = nullptr;
    for (int32_t i = 0; i < gameObjectCount; ++i)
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

void WriteLevelFile(const SceneFile& scene)
{
    std::vector<Object*> objects;
    CreateObjects(scene.gameObjectCount, &objects);
    SerializedFileWriteSettings settings;
    settings.typeTrees = false; // as players ship their data
    {
        FixtureReferenceTable references;
        for (size_t i = 0; i < objects.size(); ++i)
            references.Add(objects[i]->GetInstanceID(), 0, int64_t(i) + 1);
        SerializedFileWriter writer(settings);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.AddObject(int64_t(i) + 1, *objects[i]);
        writer.WriteFile(scene.path);
    }
    for (Object* object : objects)
        DeleteObject(object);
}

// ---- Benchmarks ----

void BM_ReadFileBytes(benchmark::State& state)
{
    SceneFile& scene = gScenes[state.range(0)];
    std::vector<char> buffer(size_t(std::filesystem::file_size(scene.path)));
    scene.readSeconds = TimeIterations(state,
                                       [&]
                                       {
                                           std::ifstream file(scene.path, std::ios::binary);
                                           file.read(buffer.data(), std::streamsize(buffer.size()));
                                           benchmark::DoNotOptimize(buffer.data());
                                       });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

// Runs frames until the operation is integrated. A frame finding the load still
// running sleeps until the loading thread has performed an operation.
void RunFramesUntilDone(PreloadManagerOperation& operation, double& integrateSeconds)
{
    PreloadManager& preload = GetPreloadManager();
    for (;;)
    {
        const uint64_t performed = preload.GetPerformedCount();
        const bool wasPerformed = operation.GetLoadingState() == PreloadManagerOperation::kPerformed;
        const auto frameStart = std::chrono::steady_clock::now();
        preload.UpdatePreloading();
        if (wasPerformed)
            integrateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        if (operation.IsDone())
            return;
        if (!wasPerformed)
            preload.WaitForPerformed(performed, 1.0);
    }
}

void BM_LoadScene(benchmark::State& state)
{
    SceneFile& scene = gScenes[state.range(0)];
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    SceneLoadPaths paths;
    paths.path = "Assets/Benchmark.roved";
    paths.levelFilePath = scene.path;
    double total = 0;
    double integrate = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        RuntimeScene* loaded = nullptr;
        PreloadManagerOperation* operation = scenes.BeginSceneLoad(paths, kSceneLoadAdditive, false, &loaded);
        RunFramesUntilDone(*operation, integrate);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        operation->Release();
        scenes.UnloadAndRemoveScene(loaded);
    }
    scene.loadSeconds = total / double(state.iterations());
    scene.integrateSeconds = integrate / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.ObjectCount());
}

void BM_CreateObjectsInMemory(benchmark::State& state)
{
    SceneFile& scene = gScenes[state.range(0)];
    double total = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<GameObject*> roots = CreateObjects(scene.gameObjectCount, nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        for (GameObject* root : roots)
            DestroyObjectWithChecks(root, true);
    }
    scene.createSeconds = total / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.ObjectCount());
}

void RegisterBenchmarks(int64_t objectCount)
{
    benchmark::RegisterBenchmark("BM_ReadFileBytes", &BM_ReadFileBytes)
        ->Arg(objectCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    // Both time only their own part of an iteration, not the destruction after it.
    benchmark::RegisterBenchmark("BM_CreateObjectsInMemory", &BM_CreateObjectsInMemory)
        ->Arg(objectCount)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(1.0);
    auto* load = benchmark::RegisterBenchmark("BM_LoadScene", &BM_LoadScene);
    if (objectCount != kBaselineObjectCount)
        load->Arg(kBaselineObjectCount);
    load->Arg(objectCount)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
}

// ---- Command line and summary ----

// The object count of "--objects=N" or a plain "N" among the arguments Google
// Benchmark left; 0 when an argument is not understood.
int64_t ParseObjectCount(int argc, char** argv)
{
    int64_t count = kDefaultObjectCount;
    for (int i = 1; i < argc; ++i)
    {
        const char* text = argv[i];
        if (std::strncmp(text, "--objects=", 10) == 0)
            text += 10;
        char* end = nullptr;
        count = std::strtoll(text, &end, 10);
        if (end == text || *end != '\0' || count < kObjectsPerGameObject)
            return 0;
    }
    return count;
}

double Microseconds(double seconds, int32_t objects)
{
    return objects > 0 ? seconds * 1e6 / double(objects) : 0.0;
}

double Ratio(double measured, double baseline)
{
    return baseline > 0 ? measured / baseline : 0.0;
}

void PrintSummary(const SceneFile& measured, const SceneFile& baseline)
{
    const int32_t objects = measured.ObjectCount();
    const double perObject = Microseconds(measured.loadSeconds, objects);
    const double basePerObject = Microseconds(baseline.loadSeconds, baseline.ObjectCount());
    std::printf("\nScene of %d objects (%d game objects with a transform and a behaviour), %.1f MiB level file:\n"
                "  read the file's bytes:                 %10.3f ms\n"
                "  create the objects in memory:          %10.3f ms  (%.2f us per object)\n"
                "  load the scene (thread + activation):  %10.3f ms  (%.2f us per object)\n"
                "    of which main-thread integration:    %10.3f ms  (%.2f us per object)\n"
                "  load / read bytes:                     %10.2fx\n",
                objects, measured.gameObjectCount, double(std::filesystem::file_size(measured.path)) / double(1 << 20),
                measured.readSeconds * 1e3, measured.createSeconds * 1e3, Microseconds(measured.createSeconds, objects),
                measured.loadSeconds * 1e3, perObject, measured.integrateSeconds * 1e3,
                Microseconds(measured.integrateSeconds, objects), Ratio(measured.loadSeconds, measured.readSeconds));
    std::printf("\n%-48s %12s %12s %8s %8s\n", "measured vs baseline", "measured", "baseline", "ratio", "goal");
    std::printf("%-48s %9.2f us %9.2f us %8.2f %7.1fx\n",
                (std::string("load per object at ") + std::to_string(objects) + " / at " +
                 std::to_string(baseline.ObjectCount()))
                    .c_str(),
                perObject, basePerObject, Ratio(perObject, basePerObject), kScalingGoal);
    std::printf("%-48s %9.2f ms %9.2f ms %8.2f %7.1fx\n", "load / create the objects in memory",
                measured.loadSeconds * 1e3, measured.createSeconds * 1e3,
                Ratio(measured.loadSeconds, measured.createSeconds), kCreationGoal);
    std::printf("goal: the load scales with the object count and is bounded by object creation, "
                "not by I/O or locking\n");
    PrintBaselineDoes("reading the same level file's bytes from the page cache, and creating and awaking the same "
                      "objects in memory, the I/O and the object creation the load also does");
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            std::fputs(kUsage, stdout);
    }
    benchmark::Initialize(&argc, argv);
    const int64_t objectCount = ParseObjectCount(argc, argv);
    if (objectCount == 0)
    {
        std::fputs(kUsage, stderr);
        return 1;
    }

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
    for (int64_t count : {int64_t(kBaselineObjectCount), objectCount})
    {
        SceneFile& scene = gScenes[count];
        scene.gameObjectCount = int32_t(count / kObjectsPerGameObject);
        scene.path = folder / ("level" + std::to_string(count));
        WriteLevelFile(scene);
    }

    RegisterBenchmarks(objectCount);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(gScenes[objectCount], gScenes[kBaselineObjectCount]);

    GetPreloadManager().Stop();
    DestroyPreloadManager();
    StopBatchDeleteThread();
    DestroyPersistentManager();
    StopSerializedFileTool(true);
    return 0;
}
