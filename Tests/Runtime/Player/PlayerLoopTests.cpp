#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPlatform.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Total of hook calls made through Count. A bare increment allocates nothing, which the allocation
// test depends on.
int gCounted = 0;
void Count()
{
    ++gCounted;
}

// Logs the three update calls and keeps silent on pause and shutdown. UpdateAudioObjects is logged
// although the expected frame has no such entry, so a frame that called it would fail the exact
// comparison.
class RecordingAudio : public IAudio
{
public:
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override { Log("audio FixedUpdate"); }
    void Update() override { Log("audio Update"); }
    void ShutdownAudioObjects() override {}
    void UpdateAudioObjects() override { Log("audio UpdateAudioObjects"); }
};

class RecordedMessage : public MainThreadMessage
{
public:
    void Execute() override { Log("main-thread message"); }
};

// The user data pointer is the text to log, which is how one callback can serve all the
// delayed-call passes.
bool RecordDelayedCall(Object*, void* mode)
{
    Log(static_cast<const char*>(mode));
    return true;
}

// The delayed calls that the hooks below add, one per pass they are meant for.
int32_t gDelayedCallTarget = 0;
// The manager is handed the bare pointer to the name and may use it in a later frame, so callers
// must pass text that lives on, such as a string literal. The cast only drops const to fit the
// void pointer; the callback reads the text and does not change it.
void AddDelayedCall(int32_t mode, const char* name)
{
    GetDelayedCallManager()->AddDelayedCall(&RecordDelayedCall, gDelayedCallTarget, const_cast<char*>(name), nullptr,
                                            mode, 0.0f, 0.0f);
}

// A script's draw request that names no camera.
bool RequestSceneDraw(Object*, void*)
{
    // The null argument after the matrix and the zeros are enough here, because the test counts
    // the queued renderers and never draws them.
    MeshIntermediateRenderer::Create(Matrix4x4f(), nullptr, 0, 0, 0, false, 0, nullptr);
    return true;
}

// Calls of canvasFrameUpdate since the last reset. The hook runs twice in a frame and must queue
// its delayed call in the first run alone.
int gCanvasFrameUpdates = 0;
// Starts at -1, which no frame count equals, so a hook that never ran cannot pass for one that
// did.
int gFrameCountAtFrameStart = -1;

// Every hook logs its name; a few also queue a delayed call for the pass that
// follows them, so that the log shows each delayed-call pass in its place.
void InstallRecordingHooks(PlayerLoopHooks& hooks)
{
// The member name is turned into the log text, so an entry always matches the hook it came from
// and a renamed hook changes the log with it.
#define ROVED_RECORD(member) hooks.member = [] { Log(#member); }
    hooks.cloudServicesUpdate = []
    {
        // Read in the first hook of the frame: a count of 1 here shows that the time manager had
        // already moved on before any hook ran.
        gFrameCountAtFrameStart = GetTimeManager()->GetFrameCount();
        Log("cloudServicesUpdate");
    };
    ROVED_RECORD(webRequestUpdate);
    hooks.canvasFrameUpdate = []
    {
        Log("canvasFrameUpdate");
        // The second run in a frame comes after LateUpdate, when the early pass is over. A call
        // queued there would be left for the next frame and add a second "delayed 4" to it.
        if (gCanvasFrameUpdates++ == 0)
            AddDelayedCall(DelayedCallMode::EarlyPass, "delayed 4");
    };
    ROVED_RECORD(directorPrepareFrame);
    ROVED_RECORD(directorPrepareFixedStep);
    ROVED_RECORD(physicsFirstFixedStep);
    ROVED_RECORD(directorFixedStage0);
    hooks.directorFixedStage1 = []
    {
        Log("directorFixedStage1");
        AddDelayedCall(DelayedCallMode::FixedStepPass, "delayed 1");
    };
    ROVED_RECORD(animationFixedUpdate);
    ROVED_RECORD(physicsSimulate);
    ROVED_RECORD(physics2DSimulate);
    ROVED_RECORD(physicsAfterFixedSteps);
    ROVED_RECORD(physics2DAfterFixedSteps);
    ROVED_RECORD(imguiBeginFrame);
    ROVED_RECORD(treeWindUpdate);
    // Stages 2 and 5 queue calls with the same mode, because the update pass runs twice in a
    // frame: once after directorStage2 and again after LateUpdate and directorStage5. The log
    // therefore holds "delayed 2" in two places.
    hooks.directorStage2 = []
    {
        Log("directorStage2");
        AddDelayedCall(DelayedCallMode::UpdatePass, "delayed 2");
    };
    ROVED_RECORD(directorStage3);
    ROVED_RECORD(directorStage4);
    hooks.directorStage5 = []
    {
        Log("directorStage5");
        AddDelayedCall(DelayedCallMode::UpdatePass, "delayed 2");
    };
    // This hook, physicsBeforeRender and the two display hooks are recorded but missing from the
    // expected frame. Without a graphics device they must not run, and logging them makes the
    // comparison fail if they do.
    ROVED_RECORD(directorStage6);
    ROVED_RECORD(animationUpdate);
    ROVED_RECORD(canvasWillRender);
    ROVED_RECORD(canvasSendWillRender);
    ROVED_RECORD(physicsBeforeRender);
    ROVED_RECORD(globalIlluminationUpdate);
    ROVED_RECORD(canvasBeginFrame);
    // Queues its call even in a frame that does not render. Such a call stays in the manager,
    // which the test of frames without rendering makes use of.
    hooks.canvasEndFrame = []
    {
        Log("canvasEndFrame");
        AddDelayedCall(DelayedCallMode::EndOfFramePass, "delayed 32");
    };
    ROVED_RECORD(textRenderingFrameUpdate);
    hooks.canvasRenderDisplay = [](int32_t) { Log("canvasRenderDisplay"); };
    hooks.imguiRenderDisplay = [](int32_t) { Log("imguiRenderDisplay"); };
#undef ROVED_RECORD
}

// Points the hooks at Count instead of at logging lambdas, since adding text to the log could
// allocate. The hooks that need a drawn frame are left out, so the expected total does not depend
// on them.
void InstallCountingHooks(PlayerLoopHooks& hooks)
{
    for (PlayerLoopHooks::Hook* hook :
         {&hooks.cloudServicesUpdate,      &hooks.webRequestUpdate,         &hooks.canvasFrameUpdate,
          &hooks.directorPrepareFrame,     &hooks.directorPrepareFixedStep, &hooks.physicsFirstFixedStep,
          &hooks.directorFixedStage0,      &hooks.directorFixedStage1,      &hooks.animationFixedUpdate,
          &hooks.physicsSimulate,          &hooks.physics2DSimulate,        &hooks.physicsAfterFixedSteps,
          &hooks.physics2DAfterFixedSteps, &hooks.imguiBeginFrame,          &hooks.treeWindUpdate,
          &hooks.directorStage2,           &hooks.directorStage3,           &hooks.directorStage4,
          &hooks.directorStage5,           &hooks.animationUpdate,          &hooks.canvasWillRender,
          &hooks.canvasSendWillRender,     &hooks.globalIlluminationUpdate, &hooks.canvasBeginFrame,
          &hooks.canvasEndFrame,           &hooks.textRenderingFrameUpdate})
        *hook = &Count;
}

// Sets the four pumps that the expected frame names and leaves the other functions at their
// defaults, among them the screenshot capture that a later test supplies itself.
PlayerPlatformFunctions RecordingPlatform()
{
    PlayerPlatformFunctions functions;
    functions.sweepFinishedWebRequests = [] { Log("sweepFinishedWebRequests"); };
    functions.deliverPlatformNotifications = [] { Log("deliverPlatformNotifications"); };
    functions.deliverSendMessageQueue = [] { Log("deliverSendMessageQueue"); };
    functions.deliverQueuedManagedCall = [] { Log("deliverQueuedManagedCall"); };
    return functions;
}

// A frame's observable work with every module, pump and manager present, one
// fixed step and rendering asked for (no graphics device exists, so nothing
// renders or presents).
const std::vector<std::string> kFrameWithOneFixedStep = {
    "cloudServicesUpdate", "webRequestUpdate", "background callback", "sweepFinishedWebRequests",
    "textRenderingFrameUpdate", "canvasFrameUpdate", "delayed 4", "deliverPlatformNotifications", "main-thread message",
    "directorPrepareFrame",
    // the fixed step
    "directorPrepareFixedStep", "physicsFirstFixedStep", "audio FixedUpdate", "FixedUpdate", "directorFixedStage0",
    "animationFixedUpdate", "physicsSimulate", "physics2DSimulate", "directorFixedStage1", "delayed 1",
    // after the fixed steps
    "physicsAfterFixedSteps", "physics2DAfterFixedSteps", "imguiBeginFrame", "treeWindUpdate", "Update",
    "directorStage2", "delayed 2", "directorStage3", "animationUpdate", "directorStage4", "NetworkUpdate",
    "NetworkUpdate", "LateUpdate", "directorStage5", "delayed 2", "canvasFrameUpdate", "canvasWillRender",
    "canvasSendWillRender", "audio Update", "globalIlluminationUpdate", "deliverSendMessageQueue", "canvasBeginFrame",
    "canvasEndFrame", "delayed 32", "deliverQueuedManagedCall"};

// Gives each test an empty hook table, recording audio and pumps, one behaviour and two network
// managers. A test that needs less removes parts again; one that needs hooks installs them in its
// body.
class PlayerLoopTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The frame runs the background queue's main-thread callbacks only while the
        // queue runs; an earlier test in the same process may have stopped it.
        GetBackgroundJobQueue().Start();
        // The hook table is global, so the earlier one is kept and put back in TearDown for
        // whatever runs next in this process.
        m_SavedHooks = GetPlayerLoopHooks();
        GetPlayerLoopHooks() = PlayerLoopHooks();
        SetIAudio(&m_Audio);
        SetPlayerPlatformFunctions(RecordingPlatform());
        GameObject& gameObject = MakeObject("Phases");
        m_Behaviour = &AddComponent<PhaseBehaviour>(gameObject);
        // Delayed calls are addressed by instance ID, so the object has to exist before any hook
        // can queue one.
        gDelayedCallTarget = gameObject.GetInstanceID();
        gCanvasFrameUpdates = 0;
        gCounted = 0;
        // The same class fills both slots, which is why the expected frame lists "NetworkUpdate"
        // twice in a row.
        CreateManager<NetworkStandIn>(NetworkStandIn::kClassID, kNetworkManagerSlot);
        CreateManager<NetworkStandIn>(NetworkStandIn::kClassID, kMasterServerInterfaceSlot);
    }
    // The audio object is a member of the fixture, so the global pointer to it is cleared here,
    // before the fixture is destroyed. The base class comes last, mirroring SetUp.
    void TearDown() override
    {
        GetPlayerLoopHooks() = m_SavedHooks;
        SetIAudio(nullptr);
        SetPlayerPlatformFunctions(PlayerPlatformFunctions());
        PlayerTest::TearDown();
    }

    // One frame with a message and a background callback waiting.
    void RunRecordedFrame(bool render)
    {
        // Message and callback are used up by the frame that runs them, so both are queued anew
        // for each recorded frame.
        QueueMainThreadMessage<RecordedMessage>();
        GetBackgroundJobQueue().ScheduleMainThreadCallback([](void*) { Log("background callback"); }, nullptr);
        // Without this reset, only the first recorded frame of a test would contain "delayed 4".
        gCanvasFrameUpdates = 0;
        PlayerEventLog().clear();
        PlayerLoop(render);
    }

    // Compares whole entries, not parts of them: counting "FixedUpdate" leaves out "audio
    // FixedUpdate".
    static size_t CountOf(const std::string& what)
    {
        return size_t(std::count(PlayerEventLog().begin(), PlayerEventLog().end(), what));
    }

    PlayerLoopHooks m_SavedHooks;
    RecordingAudio m_Audio;
    PhaseBehaviour* m_Behaviour = nullptr;
};
} // namespace

TEST_F(PlayerLoopTest, AFrameRunsEveryPhaseInItsPlace)
{
    InstallRecordingHooks(GetPlayerLoopHooks());
    RunRecordedFrame(true);
    EXPECT_EQ(kFrameWithOneFixedStep, PlayerEventLog());
    // The time step comes first.
    EXPECT_EQ(1, gFrameCountAtFrameStart);
    // Still 1 once the frame is over, so a frame is counted a single time, at its start.
    EXPECT_EQ(1, m_Time->GetFrameCount());
}

TEST_F(PlayerLoopTest, FixedStepsRepeatWhileDueWithThePhysicsPreStepOnlyInTheFirst)
{
    InstallRecordingHooks(GetPlayerLoopHooks());
    RunRecordedFrame(true); // first frame: one step
    RunRecordedFrame(true); // second frame: the nominal 0.02 s, one step

    // At 0.02 s a step, 0.05 s holds two steps and leaves about 0.01 s. The 0.001 s added further
    // down brings that to about 0.011 s, still short of a step, so that frame runs none.
    Advance(0.05);
    RunRecordedFrame(true);
    EXPECT_EQ(2u, CountOf("FixedUpdate"));
    EXPECT_EQ(2u, CountOf("directorPrepareFixedStep"));
    EXPECT_EQ(2u, CountOf("audio FixedUpdate"));
    // Two steps ran, yet the physics pre-step belongs to the first of them and the hook after the
    // steps runs once for the whole frame.
    EXPECT_EQ(1u, CountOf("physicsFirstFixedStep"));
    EXPECT_EQ(1u, CountOf("physicsAfterFixedSteps"));

    // A frame shorter than what is left of the fixed step runs none of its hooks.
    Advance(0.001);
    RunRecordedFrame(true);
    for (const char* fixedOnly : {"FixedUpdate", "directorPrepareFixedStep", "physicsFirstFixedStep", "physicsSimulate",
                                  "audio FixedUpdate", "delayed 1"})
        EXPECT_EQ(0u, CountOf(fixedOnly)) << fixedOnly;
    EXPECT_EQ(1u, CountOf("Update"));
    // The hook after the fixed steps is tied to the frame and not to a step, so it runs even when
    // no step was due.
    EXPECT_EQ(1u, CountOf("physicsAfterFixedSteps"));
}

TEST_F(PlayerLoopTest, DrawRequestsWithoutACameraLastOneFrameUnlessTheFrameIsHeld)
{
    // One frame to run: whether it renders, the delayed-call pass in which the request is made,
    // whether the renderers are held, and how many must be left afterwards.
    struct Case
    {
        const char* name;
        bool render;
        int32_t requestPass;
        bool hold;
        int32_t left;
    };
    const Case cases[] = {
        {"frame not drawn", false, DelayedCallMode::UpdatePass, false, 0},
        {"requested after the frame was drawn", true, DelayedCallMode::EndOfFramePass, false, 0},
        {"frame held for a screenshot", false, DelayedCallMode::UpdatePass, true, 1},
    };
    for (const Case& c : cases)
    {
        // The request goes through a delayed call so that it is made in the middle of the frame,
        // at a chosen pass. One queued before PlayerLoop would not show what happens to a request
        // made after drawing.
        GetDelayedCallManager()->AddDelayedCall(&RequestSceneDraw, gDelayedCallTarget, nullptr, nullptr, c.requestPass,
                                                0.0f, 0.0f);
        if (c.hold)
            GetRenderManager().HoldIntermediateRenderers();
        PlayerLoop(c.render);
        EXPECT_EQ(c.left, GetSceneIntermediateRenderers().GetCount()) << c.name;
        // Both the hold and the list outlast the frame. Undoing them here lets the next case count
        // from zero, and keeps the held renderer of the last case out of later tests.
        GetRenderManager().ReleaseIntermediateRenderers();
        GetSceneIntermediateRenderers().Clear(0);
    }
}

TEST_F(PlayerLoopTest, AFrameWithoutRenderingSkipsTheEndOfFramePass)
{
    InstallRecordingHooks(GetPlayerLoopHooks());
    RunRecordedFrame(false);
    std::vector<std::string> expected = kFrameWithOneFixedStep;
    // The expected frame has this entry once, so removing the first match leaves exactly what a
    // frame without rendering should log.
    expected.erase(std::find(expected.begin(), expected.end(), "delayed 32"));
    EXPECT_EQ(expected, PlayerEventLog());
    // The end-of-frame call waits for the next rendered frame (and runs there
    // beside that frame's own).
    PlayerEventLog().clear();
    PlayerLoop(true);
    // One call is left over from the frame that did not render and one was queued by this frame's
    // canvasEndFrame, which makes two.
    EXPECT_EQ(2u, CountOf("delayed 32"));
}

TEST_F(PlayerLoopTest, WithoutModulesOrManagersAFrameStillRunsTheBehaviours)
{
    // The hooks are still empty from SetUp, so with audio, pumps and network managers gone too,
    // this frame shows that the loop passes over whatever is absent.
    SetIAudio(nullptr);
    SetPlayerPlatformFunctions(PlayerPlatformFunctions());
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    SetManagerBySlot(kMasterServerInterfaceSlot, nullptr);
    RunRecordedFrame(true);
    EXPECT_EQ(
        (std::vector<std::string>{"background callback", "main-thread message", "FixedUpdate", "Update", "LateUpdate"}),
        PlayerEventLog());

    // Not even a time manager: no fixed step, the rest runs.
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    RunRecordedFrame(true);
    EXPECT_EQ((std::vector<std::string>{"background callback", "main-thread message", "Update", "LateUpdate"}),
              PlayerEventLog());
}

TEST_F(PlayerLoopTest, ACallFromInsideAFrameIsRefusedAndTheFrameGoesOn)
{
    // treeWindUpdate comes before Update in a frame. If the inner call were let through, it would
    // reach this hook again and recurse without end; as it is refused, the outer frame must still
    // get to Update and LateUpdate.
    GetPlayerLoopHooks().treeWindUpdate = [] { PlayerLoop(true); };
    LogCapture log;
    ConsoleCapture console;
    RunRecordedFrame(true);
    EXPECT_EQ(1u, log.CountContaining("the PlayerLoop internal function has been called recursively"));
    EXPECT_EQ(1u, CountOf("Update"));
    EXPECT_EQ(1u, CountOf("LateUpdate"));

    // The guard is down again after the frame.
    GetPlayerLoopHooks().treeWindUpdate = nullptr;
    RunRecordedFrame(true);
    EXPECT_EQ(1u, CountOf("Update"));
    // The capture has been running since before the first frame, so a total of still 1 means that
    // this second frame met no refusal.
    EXPECT_EQ(1u, log.CountContaining("called recursively"));
}

TEST_F(PlayerLoopTest, SteadyFramesAllocateNothing)
{
    // Everything that would write text to the event log is replaced or removed first, because the
    // test's own recording would otherwise be counted as allocations of the loop.
    InstallCountingHooks(GetPlayerLoopHooks());
    SetIAudio(nullptr);
    SetPlayerPlatformFunctions(PlayerPlatformFunctions());
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    SetManagerBySlot(kMasterServerInterfaceSlot, nullptr);
    m_Behaviour->countOnly = true;
    // Warm-up: buffers that grow on first use reach their lasting size in these five frames,
    // before the count is taken.
    for (int frame = 0; frame < 5; ++frame)
    {
        Advance(1.0 / 30.0);
        PlayerLoop(true);
    }

    // The counter belongs to this thread and keeps running, so the difference matters and not its
    // value.
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int frame = 0; frame < 100; ++frame)
    {
        Advance(1.0 / 30.0);
        PlayerLoop(true);
    }
    EXPECT_EQ(0u, MemoryManager::GetThreadAllocationCount() - before);
    // The 5 warm-up frames and the 100 measured ones make 105 updates. Together they span 3.5 s,
    // about 175 fixed steps of 0.02 s, so the bound of 150 leaves room for rounding.
    EXPECT_EQ(105, m_Behaviour->updates);
    EXPECT_GE(m_Behaviour->fixedUpdates, 150);
    // Guards against an empty success: a frame makes 20 counted calls even without a fixed step,
    // canvasFrameUpdate being called twice, so 105 frames give at least 2100, above the 2000 asked
    // for.
    EXPECT_GT(gCounted, 100 * 20);
}

namespace
{
// A device whose frame protocol shows in the player's event log. It presents after
// drawing (1) or at the start of the next frame (0), and can be lost for good.
class FrameProtocolDevice : public RecordingGfxDevice
{
public:
    int32_t presentsAfterDraw = 1;
    bool lost = false;
    bool needsPendingJobWait = false;
    int32_t pendingJobWaits = 0;

    // The one place where presentsAfterDraw is read. With 1 the statistics are reset at the end of
    // the frame; with 0 that is left to the start of the next one.
    bool ResetsStatsAtFrameEnd() override { return presentsAfterDraw == 1; }
    void BeginFrame() override
    {
        RecordingGfxDevice::BeginFrame();
        Log("BeginFrame");
    }
    void EndFrame() override
    {
        RecordingGfxDevice::EndFrame();
        Log("EndFrame");
    }
    void PresentFrame() override { Log("PresentFrame"); }
    void ResetFrameStats() override { Log("ResetFrameStats"); }
    // Both answers follow the same flag, so a lost device also fails the attempt to recover it,
    // until the test clears the flag.
    bool IsValidState() override { return !lost; }
    bool HandleInvalidState() override { return !lost; }
    bool NeedsPendingJobWait() override { return needsPendingJobWait; }
    void WaitOnPendingJobFences() override
    {
        ++pendingJobWaits;
        RecordingGfxDevice::WaitOnPendingJobFences();
    }
    // Lets one device pose as Metal or OpenGL ES, since the loop treats the two differently when
    // it captures a screenshot.
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }
};

// Reports 640 by 480 whatever is requested, so a resolution change in these tests affects the
// pending present and not the reported size.
class PresentTestScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
};

// Adds a graphics device and a screen manager, and takes away audio, pumps and network managers so
// that the log holds little beyond device calls and the behaviour's phases.
class PlayerLoopPresentTest : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        SetIAudio(nullptr);
        SetPlayerPlatformFunctions(PlayerPlatformFunctions());
        SetManagerBySlot(kNetworkManagerSlot, nullptr);
        SetManagerBySlot(kMasterServerInterfaceSlot, nullptr);
        // A screen manager that already exists is used as it is. The flag records whether this
        // fixture made one, so that TearDown releases no other.
        if (GetScreenManager() == nullptr)
        {
            SetScreenManagerFactory([](MemoryLabel label) -> ScreenManager*
                                    { return NewWithLabel<PresentTestScreen>(label); });
            CreateScreenManager();
            m_OwnsScreen = true;
        }
        StartAfterResolutionChange();
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so it is detached before anything else is taken
        // down.
        SetGfxDevice(nullptr);
        if (m_OwnsScreen)
            ReleaseScreenManager();
        PlayerLoopTest::TearDown();
    }

    // What is left pending from earlier frames is dropped by a resolution change:
    // the next frame starts as the first one does.
    void StartAfterResolutionChange()
    {
        // The device is detached while a frame without rendering applies the request, so that
        // frame adds no device calls. It is attached again only once the pending state is gone.
        SetGfxDevice(nullptr);
        GetScreenManager()->RequestResolution(640, 480, true, 60);
        PlayerLoop(false);
        SetGfxDevice(&m_Device);
    }

    // The device calls of one frame, with "|" where the frame's scripts ran.
    std::string Frame()
    {
        PlayerEventLog().clear();
        Advance(1.0 / 30.0);
        PlayerLoop(true);
        std::string calls;
        for (const std::string& entry : PlayerEventLog())
        {
            // Fixed steps are left out because a frame of 1/30 s holds one or two steps of 0.02 s,
            // which would make the text vary. Each part ends in a space, as the expected strings
            // do.
            if (entry == "Update")
                calls += "| ";
            else if (entry != "FixedUpdate" && entry != "LateUpdate")
                calls += entry + " ";
        }
        return calls;
    }

    FrameProtocolDevice m_Device;
    bool m_OwnsScreen = false;
};
} // namespace

TEST_F(PlayerLoopPresentTest, FramesArePresentedWhenTheDeviceAsks)
{
    struct Case
    {
        int32_t presentsAfterDraw;
        std::vector<std::string> frames; // a resolution change is applied at the end of the fourth
    };
    const Case cases[] = {
        // Every frame at its end, statistics reset after it.
        {1, std::vector<std::string>(6, "| BeginFrame EndFrame PresentFrame ResetFrameStats ")},
        // The first frame at once, each later one when the next frame starts; the
        // resolution change drops the pending present and the next frame is
        // presented at once again.
        {0,
         {"ResetFrameStats | BeginFrame EndFrame PresentFrame ", "ResetFrameStats | BeginFrame EndFrame ",
          "PresentFrame ResetFrameStats | BeginFrame EndFrame ", "PresentFrame ResetFrameStats | BeginFrame EndFrame ",
          "ResetFrameStats | BeginFrame EndFrame PresentFrame ", "ResetFrameStats | BeginFrame EndFrame "}},
    };
    for (const Case& c : cases)
    {
        // The first case leaves its present state behind, so the second has to start from a
        // resolution change as well.
        StartAfterResolutionChange();
        m_Device.presentsAfterDraw = c.presentsAfterDraw;
        for (size_t frame = 0; frame < c.frames.size(); ++frame)
        {
            // Index 3 is the fourth frame. With 0 it still presents the third frame's image at its
            // start, then the change drops its own pending present, so the fifth frame has none to
            // begin with and presents at once.
            if (frame == 3)
                GetScreenManager()->RequestResolution(800, 600, true, 60);
            EXPECT_EQ(c.frames[frame], Frame()) << "presents after draw " << c.presentsAfterDraw << ", frame " << frame;
        }
    }
}

TEST_F(PlayerLoopPresentTest, SkinningFollowsTheRenderSideStepsAndOnlyInFramesThatRender)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsBeforeRender = [] { Log("physicsBeforeRender"); };
    hooks.globalIlluminationUpdate = [] { Log("globalIlluminationUpdate"); };
    hooks.skinAllRenderers = [] { Log("skinAllRenderers"); };
    // Returns just the three steps under test, in log order, and so ignores the device calls and
    // behaviour phases around them.
    const auto render = [](bool renderThisFrame)
    {
        PlayerEventLog().clear();
        PlayerLoop(renderThisFrame);
        std::vector<std::string> steps;
        for (const std::string& entry : PlayerEventLog())
            if (entry == "physicsBeforeRender" || entry == "globalIlluminationUpdate" || entry == "skinAllRenderers")
                steps.push_back(entry);
        return steps;
    };
    EXPECT_EQ((std::vector<std::string>{"physicsBeforeRender", "globalIlluminationUpdate", "skinAllRenderers"}),
              render(true));
    // The global illumination update runs whether or not the frame renders; the other two belong
    // to drawing.
    EXPECT_EQ(std::vector<std::string>{"globalIlluminationUpdate"}, render(false));
}

TEST_F(PlayerLoopPresentTest, AMetalFrameIsCapturedAfterItsEndOfFrameCallsAndBeforeItEnds)
{
    PlayerPlatformFunctions functions;
    functions.captureScreenshot = [] { Log("captureScreenshot"); };
    SetPlayerPlatformFunctions(functions);
    // The call is queued anew in each frame and runs in that same frame, which marks the
    // end-of-frame pass between BeginFrame and the capture.
    GetPlayerLoopHooks().canvasEndFrame = [] { AddDelayedCall(DelayedCallMode::EndOfFramePass, "delayed 32"); };
    const struct
    {
        int32_t renderer;
        std::string frame;
    } cases[] = {
        {kGfxRendererMetal, "| BeginFrame delayed 32 captureScreenshot EndFrame PresentFrame ResetFrameStats "},
        // The OpenGL ES surfaces capture as they present.
        {kGfxRendererOpenGLES3x, "| BeginFrame delayed 32 EndFrame PresentFrame ResetFrameStats "},
    };
    for (const auto& c : cases)
    {
        m_Device.SetRenderer(c.renderer);
        EXPECT_EQ(c.frame, Frame()) << c.renderer;
    }
}

TEST_F(PlayerLoopPresentTest, ALostDeviceSkipsRenderingButNotTheFrame)
{
    m_Device.lost = true;
    LogCapture log;
    // With the device lost, BeginFrame and PresentFrame are missing, but the scripts run and the
    // frame is still closed with EndFrame and a statistics reset.
    EXPECT_EQ("| EndFrame ResetFrameStats ", Frame());
    EXPECT_EQ(1u, log.CountContaining("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));

    // Once it is back, frames draw and present again.
    m_Device.lost = false;
    EXPECT_EQ("| BeginFrame EndFrame PresentFrame ResetFrameStats ", Frame());

    // Without rendering nothing is drawn or presented.
    PlayerEventLog().clear();
    PlayerLoop(false);
    // The counts are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(0u, CountOf("BeginFrame") + CountOf("PresentFrame") + CountOf("EndFrame"));
}

// The frame waits on the device's pending job fences only for a device that asks.
TEST_F(PlayerLoopPresentTest, AFrameWaitsOnPendingJobFencesOnlyWhenTheDeviceAsks)
{
    for (bool asks : {false, true})
    {
        SCOPED_TRACE(asks ? "asks" : "does not ask");
        m_Device.needsPendingJobWait = asks;
        m_Device.pendingJobWaits = 0;
        Frame();
        // Exactly one wait per frame when asked. The counter is set back for both rounds, so
        // neither result carries over.
        EXPECT_EQ(m_Device.pendingJobWaits, asks ? 1 : 0);
    }
}
