// The player brought up in a process of its own on the sample bundle, through the
// shell's engine entry points, with every module hook recording where the frame
// calls it and the sample script's log lines recorded in between.

#include "External/ManagedRuntime/Runtime.h"
#include "Game/App/AppAssembly.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> gEvents;
double gNow = 1000.0;

double TestClock()
{
    return gNow;
}

void RecordScriptLog(void*, const std::string& message, const std::string&, LogType, bool)
{
    if (message.rfind("SampleBehaviour:", 0) == 0)
        gEvents.push_back(message);
}

void InstallRecordingHooks(PlayerLoopHooks& hooks)
{
#define ROVED_RECORD(member) hooks.member = [] { gEvents.push_back(#member); }
    ROVED_RECORD(cloudServicesUpdate);
    ROVED_RECORD(webRequestUpdate);
    ROVED_RECORD(canvasFrameUpdate);
    ROVED_RECORD(directorPrepareFrame);
    ROVED_RECORD(directorPrepareFixedStep);
    ROVED_RECORD(physicsFirstFixedStep);
    ROVED_RECORD(directorFixedStage0);
    ROVED_RECORD(directorFixedStage1);
    ROVED_RECORD(animationFixedUpdate);
    ROVED_RECORD(physicsSimulate);
    ROVED_RECORD(physics2DSimulate);
    ROVED_RECORD(physicsAfterFixedSteps);
    ROVED_RECORD(physics2DAfterFixedSteps);
    ROVED_RECORD(imguiBeginFrame);
    ROVED_RECORD(treeWindUpdate);
    ROVED_RECORD(directorStage2);
    ROVED_RECORD(directorStage3);
    ROVED_RECORD(directorStage4);
    ROVED_RECORD(directorStage5);
    ROVED_RECORD(directorStage6);
    ROVED_RECORD(animationUpdate);
    ROVED_RECORD(canvasWillRender);
    ROVED_RECORD(canvasSendWillRender);
    ROVED_RECORD(physicsBeforeRender);
    ROVED_RECORD(globalIlluminationUpdate);
    ROVED_RECORD(canvasBeginFrame);
    ROVED_RECORD(canvasEndFrame);
    ROVED_RECORD(textRenderingFrameUpdate);
#undef ROVED_RECORD
}

// The 60th frame, with its one fixed step: where each hook and each of the
// script's passes comes (without a display the engine runs on the null device,
// which draws nothing but is a valid device, so the render-side hooks run).
const std::vector<std::string> kSixtiethFrame = {
    "cloudServicesUpdate", "webRequestUpdate", "textRenderingFrameUpdate", "canvasFrameUpdate", "directorPrepareFrame",
    // the fixed step
    "directorPrepareFixedStep", "physicsFirstFixedStep", "SampleBehaviour: FixedUpdate 60", "directorFixedStage0",
    "animationFixedUpdate", "physicsSimulate", "physics2DSimulate", "directorFixedStage1",
    // after the fixed steps
    "physicsAfterFixedSteps", "physics2DAfterFixedSteps", "imguiBeginFrame", "treeWindUpdate",
    "SampleBehaviour: Update 60", "directorStage2", "directorStage3", "animationUpdate", "directorStage4",
    "SampleBehaviour: LateUpdate 60", "directorStage5", "canvasFrameUpdate", "canvasWillRender", "canvasSendWillRender",
    "physicsBeforeRender", "globalIlluminationUpdate", "directorStage6", "canvasBeginFrame", "canvasEndFrame"};

size_t LiveObjectCount()
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    Object::CollectInstanceIDsOfClass(ClassID::Object, instanceIDs, false);
    return instanceIDs.size();
}

template <typename... Args> void Report(const char* format, Args... args)
{
    dprintf(STDERR_FILENO, format, args...);
}

// Runs the sample written with the writer's flags for 130 frames of exactly one
// fixed step each, then quits the way the shell does. 0 when everything was in
// its place and the steady frames allocated nothing.
int RunSampleWrittenWith(const std::vector<std::string>& writerFlags)
{
    // The engine's console (the missing managed classes, the script's lines) stays out of the test's output.
    ConsoleCapture console;
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), writerFlags);
    if (written.exitStatus != 0)
    {
        Report("%s\n", written.output.c_str());
        return 2;
    }
    static const char* const kArguments[] = {"RovedPlayer"};
    InitEngineRuntime(1, kArguments);
    ri2var::RegisterAssembly(App::kAppAssembly);
    GetGlobalCallbacks().logMessageReceived.Register(&RecordScriptLog, nullptr);

    InitEngineWithoutGraphics(bundle.Path().c_str());
    InitEngineGraphics();
    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return 3;
    time->SetMonotonicClock(&TestClock);
    // What the bring-up counted (an upload, a target change) is not the first
    // frame's: the device's frame counters start again after the load.
    GfxDevice* device = FindGfxDevice();
    if (device != nullptr)
    {
        device->GetFrameStats().uploadCount[0] = 1;
        device->GetFrameStats().renderTargetChanges = 1;
    }
    LoadFirstLevel();
    InstallRecordingHooks(GetPlayerLoopHooks());

    int failures = 0;
    if (device == nullptr || device->GetFrameStats().uploadCount[0] != 0 ||
        device->GetFrameStats().renderTargetChanges != 0)
    {
        Report("the frame counters were not restarted after the first scene's load\n");
        ++failures;
    }
    std::vector<std::string> sixtieth;
    bool startedBeforeUpdates = false;
    uint64_t steadyAllocations = 0;
    for (int frame = 1; frame <= 130; ++frame)
    {
        // Between its 60th and 120th frames the script logs nothing: steady frames,
        // measured without the recording hooks.
        if (frame == 61)
            GetPlayerLoopHooks() = PlayerLoopHooks();
        if (frame == 62)
            steadyAllocations = MemoryManager::GetThreadAllocationCount();
        if (frame == 119)
            steadyAllocations = MemoryManager::GetThreadAllocationCount() - steadyAllocations;
        gEvents.clear();
        gNow += time->GetFixedDeltaTime();
        RunEngineFrame();
        if (frame == 1)
        {
            auto start = std::find(gEvents.begin(), gEvents.end(), "SampleBehaviour: Start");
            startedBeforeUpdates =
                start != gEvents.end() && start < std::find(gEvents.begin(), gEvents.end(), "treeWindUpdate");
        }
        if (frame == 60)
            sixtieth = gEvents;
    }
    if (!startedBeforeUpdates)
    {
        Report("Start did not run in the first frame before the updates\n");
        ++failures;
    }
    if (steadyAllocations != 0)
    {
        Report("steady frames allocated %llu times\n", static_cast<unsigned long long>(steadyAllocations));
        ++failures;
    }
    if (writerFlags.empty() && sixtieth != kSixtiethFrame)
    {
        for (const std::string& event : sixtieth)
            Report("60th frame: %s\n", event.c_str());
        ++failures;
    }

    GetPlayerLoopHooks() = PlayerLoopHooks();
    QuitEngine();
    // The cleanup left no object, and the threads and services it stopped are gone.
    if (LiveObjectCount() != 0 || IsBatchDeleteThreadRunning() || GetPreloadManagerPtr() != nullptr ||
        GetPersistentManagerPtr() != nullptr || GetPlayerPauseState() != kPlayerPausedByApplication)
    {
        Report("after the quit: %zu objects, deletion thread %d, preload manager %d, persistent manager %d\n",
               LiveObjectCount(), int(IsBatchDeleteThreadRunning()), int(GetPreloadManagerPtr() != nullptr),
               int(GetPersistentManagerPtr() != nullptr));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// The sample's managers file carries the input axes: read into a manager without
// any, the stored input manager gives it the default table.
int ReadSampleInputAxes()
{
    ConsoleCapture console;
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {});
    if (written.exitStatus != 0)
    {
        Report("%s\n", written.output.c_str());
        return 2;
    }
    static const char* const kArguments[] = {"RovedPlayer"};
    InitEngineRuntime(1, kArguments);
    InitEngineWithoutGraphics(bundle.Path().c_str());
    SerializedFile* file = SerializedFile::Create();
    if (file->InitializeRead(bundle.Path() + "/Data/globalgamemanagers", ResourceFileGroup(),
                             SerializedFile::kDefaultCacheSize, 0) != SerializedFile::kInitializeSucceeded)
        return 3;
    auto* input = static_cast<InputManager*>(
        Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
    input->GetAxes().clear();
    const TypeTree* tree = nullptr;
    bool converted = false;
    file->ReadObject(int64_t(kInputManagerSlot) + 1, 0, true, &tree, &converted, *input);
    const dynamic_array<InputAxis>& axes = input->GetAxes();
    const bool read = axes.size() == 18 && axes[0].GetName() == "Horizontal" &&
                      axes[0].positiveButton == StringToKey("right") && axes[17].GetName() == "Cancel";
    if (!read)
        Report("the sample's input manager holds %zu axes\n", axes.size());
    DeleteObject(input);
    file->Release();
    QuitEngine();
    return read ? 0 : 1;
}

// "-force-gfx-jobs" turns graphics jobs on when the device is created.
int BringUpWithGraphicsJobsForced()
{
    ConsoleCapture console;
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {});
    if (written.exitStatus != 0)
    {
        Report("%s\n", written.output.c_str());
        return 2;
    }
    static const char* const kArguments[] = {"RovedPlayer", "-force-gfx-jobs"};
    InitEngineRuntime(2, kArguments);
    InitEngineWithoutGraphics(bundle.Path().c_str());
    PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr || settings->m_GraphicsJobs)
        return 3;
    InitEngineGraphics();
    const bool forced = settings->m_GraphicsJobs;
    QuitEngine();
    if (!forced)
        Report("graphics jobs stayed off\n");
    return forced ? 0 : 1;
}

// The graphics start-up sets the shaders' time values once, before any frame.
int BringUpSetsTheShaderTime()
{
    ConsoleCapture console;
    TemporaryFolder bundle;
    if (WriteSampleBundleWithTool(bundle.Path(), {}).exitStatus != 0)
        return 2;
    static const char* const kArguments[] = {"RovedPlayer"};
    InitEngineRuntime(1, kArguments);
    InitEngineWithoutGraphics(bundle.Path().c_str());
    InitEngineGraphics();
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return 3;
    // At time 0 every cosine is 1; the delta time is clamped into its range.
    const Vector4f cosTime = GetBuiltinVector(*device, "_CosTime");
    const Vector4f deltaTime = GetBuiltinVector(*device, "roved_DeltaTime");
    QuitEngine();
    const bool set = cosTime.w == 1.0f && deltaTime.x > 0.0f;
    if (!set)
        Report("_CosTime.w %g, roved_DeltaTime.x %g\n", cosTime.w, deltaTime.x);
    return set ? 0 : 1;
}

int RunSample()
{
    return RunSampleWrittenWith({});
}

// The quad animated by its rig's controller: its spin starts in the 60th frame.
int RunAnimatedSample()
{
    return RunSampleWrittenWith({"--animated"});
}
} // namespace

TEST(SamplePlayerDeathTest, FramesRunEveryPhaseInItsPlaceAndTheQuitLeavesNothingBehind)
{
    ExpectZeroFromProcessOfItsOwn(&RunSample);
}

TEST(SamplePlayerDeathTest, TheManagersFileStoresTheInputAxes)
{
    ExpectZeroFromProcessOfItsOwn(&ReadSampleInputAxes);
}

TEST(SamplePlayerDeathTest, TheGraphicsJobsSwitchTurnsThemOnAtDeviceCreation)
{
    ExpectZeroFromProcessOfItsOwn(&BringUpWithGraphicsJobsForced);
}

TEST(SamplePlayerDeathTest, GraphicsStartUpSetsTheShaderTimeBeforeTheFirstFrame)
{
    ExpectZeroFromProcessOfItsOwn(&BringUpSetsTheShaderTime);
}

TEST(SamplePlayerDeathTest, TheAnimatedQuadsSteadyFramesAllocateNothing)
{
    ExpectZeroFromProcessOfItsOwn(&RunAnimatedSample);
}
