// libFuzzer target over the player's loading of a bundle: the input stands in for
// one data file of the sample bundle (its first byte chooses which), the others
// are the sample's own. The files load the way the player loads them: the global
// managers through the persistent manager, then the first scene through the
// preload manager, every object awoken after its load-time check; a few frames
// run on the null device and everything is cleaned up as at the quit. Built and run by
// Tools/run-fuzz.sh; Tools/run-damaged-data.sh replays whole damaged bundles.

#include "Game/App/AppAssembly.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/GlobalManagerLoading.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tools/SampleData/SampleBundle.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kDataFiles[] = {"globalgamemanagers", "globalgamemanagers.assets", "level0",
                                  "sharedassets0.assets"};
constexpr size_t kDataFileCount = std::size(kDataFiles);
constexpr int kFrames = 3;
constexpr int32_t kScreenWidth = 667;
constexpr int32_t kScreenHeight = 375;
constexpr int32_t kJobWorkers = 2;

std::string gDataFolder;
std::vector<std::string> gSampleFiles;
// The file the previous input stood in for (none at first: the sample is written whole).
size_t gLastDamaged = kDataFileCount;

// Damaged data is reported by the thousand: the console stays quiet.
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, const char* bytes, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes, std::streamsize(size));
}

// The sample's data files, written once into a folder of this process.
void WriteSample()
{
    char pattern[] = "/tmp/roved-bundle-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    std::string error;
    if (folder == nullptr || !WriteSampleBundle(folder, error))
    {
        std::fprintf(stderr, "DamagedBundleFuzzer: cannot write the sample: %s\n", error.c_str());
        std::abort();
    }
    gDataFolder = std::string(folder) + "/Data";
    for (const char* name : kDataFiles)
        gSampleFiles.push_back(ReadWholeFile(std::filesystem::path(gDataFolder) / name));
}

// The scenes of the previous input go with their objects.
void RemoveEveryScene()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return;
    scenes->UnloadAllScenes();
    while (scenes->GetSceneCount() != 0)
        scenes->RemoveScene(scenes->GetSceneAt(0));
    scenes->ClearDontDestroyOnLoad();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* const kArguments[] = {"DamagedBundleFuzzer", "-batchmode"};
    RuntimeInitialize(2, kArguments);
    SetConsoleOutputHook(&SwallowConsole);
    ri2var::RegisterAssembly(App::kAppAssembly);
    // The engine comes up once, with a persistent manager as in the player; each
    // input gets a fresh one.
    CreatePathNamePersistentManager();
    // Two workers, not one a core: the workers spin for work after each frame's
    // jobs, which in this instrumented build is most of the processor time, and
    // more workers find nothing more in a few frames of the sample.
    CreateJobSystem(kJobWorkers);
    if (!StartScriptingRuntime("", "", 1, kArguments) || !InitializeEngineNoGraphics() ||
        !InitializeEngineGraphics())
        std::abort();
    // The null device, as the player has without a display: the scene's renderers
    // and cameras run their paths over what the input made of them, and draw nothing.
    static NullGfxDevice device(kScreenWidth, kScreenHeight);
    SetRealGfxDevice(&device);
    SetGfxDevice(&device);
    WriteSample();
    DestroyPersistentManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t damaged = data[0] % kDataFileCount;
    // Only the file the previous input damaged is restored; the others are the sample's.
    if (gLastDamaged != damaged && gLastDamaged < kDataFileCount)
        WriteWholeFile(std::filesystem::path(gDataFolder) / kDataFiles[gLastDamaged], gSampleFiles[gLastDamaged].data(),
                       gSampleFiles[gLastDamaged].size());
    WriteWholeFile(std::filesystem::path(gDataFolder) / kDataFiles[damaged], reinterpret_cast<const char*>(data + 1),
                   size - 1);
    gLastDamaged = damaged;

    // The player's start: the global managers in two passes, then the first scene.
    FileSystem::SetCurrentDirectory(gDataFolder.c_str());
    CreatePathNamePersistentManager();
    InitializeBuiltinResources();
    // The previous input's cleanup swept the built-in textures with every other object.
    CreateBuiltinTextures();
    if (LoadGlobalManagersFirstPass("globalgamemanagers").empty())
    {
        GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Invoke();
        if (LoadRemainingGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", -1).empty())
        {
            PlayerLoadFirstLevel();
            for (int frame = 0; frame < kFrames; ++frame)
                PlayerLoop(true);
        }
    }

    // The quit's cleanup, leaving the engine ready for the next input. The
    // loading thread is idle once the scene has loaded and stays for the next one.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    CleanupAllObjects();
    RemoveEveryScene();
    DestroyPersistentManager();
    return 0;
}
