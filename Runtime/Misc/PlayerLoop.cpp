/*
 * Runs one frame as a fixed sequence: time, finished background work and loads, input, fixed
 * steps, behaviour updates, canvas passes, rendering and end-of-frame clean-up. Modules that this
 * code does not call directly are reached through the shared hook table, where a null entry is
 * skipped. The order carries the data: each stage works on what the earlier ones left, and
 * rendering draws the state reached after the late behaviours. A frame may run without being
 * drawn, in which case the simulation and the per-frame clean-up still take place.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Shaders/runtime/PassState.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"

namespace
{
// One table for the whole program, changed in place by whoever holds the reference. Each entry
// keeps a single function, so a second assignment replaces the first.
PlayerLoopHooks gHooks;

bool gInPlayerLoop = false;
bool gRenderThisFrame = false;

// Clears the re-entry guard on every way out of the frame.
class PlayerLoopGuard
{
public:
    PlayerLoopGuard() { gInPlayerLoop = true; }
    ~PlayerLoopGuard() { gInPlayerLoop = false; }
    // A copy would clear the flag in its own destructor while the frame is still running.
    PlayerLoopGuard(const PlayerLoopGuard&) = delete;
    PlayerLoopGuard& operator=(const PlayerLoopGuard&) = delete;
};

inline void CallHook(PlayerLoopHooks::Hook hook)
{
    if (hook != nullptr)
        hook();
}

void UpdateDelayedCalls(int32_t modeMask)
{
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(modeMask);
}

void NetworkUpdate()
{
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        // A slot without a manager is skipped, so either one can be absent.
        if (GameManager* manager = GetManagerPtrBySlot(slot))
            manager->NetworkUpdate();
    }
}

// Whether the pointer is over the screen decides the screen manager's focus.
void UpdatePointerFocus()
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = GetInputManager();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& pointer = input->GetPointerPosition();
    // The edges count as inside: on a screen 1920 wide, x = 1920 keeps the focus and x = -1 loses
    // it.
    const bool inside = pointer.x >= 0.0f && pointer.y >= 0.0f && pointer.x <= float(screen->GetWidth()) &&
                        pointer.y <= float(screen->GetHeight());
    screen->SetHasFocus(inside);
}

// Scripts that handle pointer events over colliders get them from the managed side.
void SendMouseEventsToScripts()
{
    BuildSettings* buildSettings = GetBuildSettings();
    // The build settings flag spares projects without such handlers a managed call each frame.
    if (buildSettings == nullptr || !buildSettings->usesOnMouseEvents)
        return;
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    if (classes == nullptr || classes->sendMouseEventsDoSendMouseEvents == nullptr)
        return;
    ScriptingInvocation invocation(classes->sendMouseEventsDoSendMouseEvents);
    invocation.arguments.AddInt(1);
    invocation.Invoke(nullptr);
}

void RunFixedSteps(TimeManager* time)
{
    if (time == nullptr)
        return;
    // StepFixedTime decides how many steps this frame gets, possibly none. If it returns true
    // three times and then false, the body runs three times and the first-step hook once.
    for (int iteration = 0; time->StepFixedTime(); ++iteration)
    {
        CallHook(gHooks.directorPrepareFixedStep);
        if (iteration == 0)
            CallHook(gHooks.physicsFirstFixedStep);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        // Fixed behaviours run ahead of the simulation hooks, so what they change is in place for
        // the same step.
        GetFixedBehaviourManager().Update();
        CallHook(gHooks.directorFixedStage0);
        CallHook(gHooks.animationFixedUpdate);
        CallHook(gHooks.physicsSimulate);
        CallHook(gHooks.physics2DSimulate);
        CallHook(gHooks.directorFixedStage1);
        UpdateDelayedCalls(kDelayedCallFixedStepPass);
    }
}
// The frame's rendering: the scene is brought up to date, then every camera
// draws, off-screen ones first, then those of the display.
void RenderFrameStep(bool renderThisFrame)
{
    RenderManager& renderManager = GetRenderManager();
    // Cameras of an implicit aspect follow the screen: loaded before its size was
    // known, or after it changed, they take its aspect again.
    static Resolution lastScreenSize;
    if (ScreenManager* screen = GetScreenManager())
    {
        const Resolution size = screen->GetCurrentResolution();
        // The remembered size survives between frames, so the cameras are updated once per change:
        // going from 1280x720 to 1920x1080 triggers one update, and later frames at that size
        // none.
        if (size.width != lastScreenSize.width || size.height != lastScreenSize.height)
        {
            lastScreenSize = size;
            renderManager.UpdateAllCamerasAspect();
        }
    }
    RendererScene& scene = GetRendererScene();
    CullingGroupManager::Get().DestroyFinalizedGroups();
    renderManager.PrepareSceneForRendering();
    // The matrices are stored only when some camera needs them, but before the early return below,
    // so a frame that is not drawn stores them too.
    if (renderManager.AnyCameraNeedsMotionVectors())
    {
        renderManager.StorePreviousViewProjection();
        scene.StorePreviousWorldMatrices();
    }
    scene.EndFrameVisibility();
    GetRenderTexturePool().CollectGarbage(15);
    // Intermediate renderers are added anew for a frame, so they have to be cleared on this way
    // out as well, or they would still be there in the next frame.
    if (!renderThisFrame || FindGfxDevice() == nullptr)
    {
        renderManager.SkipFrameRendering();
        renderManager.ClearIntermediateRenderers();
        return;
    }
    // Drawn first so that a display camera sampling one of their textures gets this frame's image.
    renderManager.RenderOffscreenCameras();
    // One display on this platform; its overlay canvases go over its cameras.
    renderManager.RenderCameras(0);
    CallCanvasRenderDisplay(0);
    CallImguiRenderDisplay(0);
    renderManager.ClearIntermediateRenderers();
    // The frame's grab textures go back to the pool.
    Shading::ReleaseGrabTextures();
}
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return gHooks;
}

int32_t GetTargetFrameRate()
{
    return -1;
}

// One frame, in the order below; presenting belongs to the caller.
void PlayerLoop(bool renderThisFrame)
{
    // The test has to come before the guard is made: a nested guard would clear the flag on
    // leaving, while the outer frame is still running.
    ROVED_CHECK_VOID(
        !gInPlayerLoop,
        "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
        "Please contact Customer Support with a sample project so that we can reproduce the problem and "
        "troubleshoot it.");
    PlayerLoopGuard guard;
    gRenderThisFrame = renderThisFrame;
    const bool batchmode = IsBatchmode();

    TimeManager* time = GetTimeManager();
    // Time advances before anything else, so the later stages of the frame work with the same new
    // values.
    if (time != nullptr)
        time->Update();
    // Chunks of per-frame geometry are numbered from zero again each frame.
    GenericDynamicVBO::BeginFrame();

    CallHook(gHooks.cloudServicesUpdate);
    CallHook(gHooks.webRequestUpdate);
    GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
    if (!batchmode)
        UpdatePointerFocus();
    SweepFinishedWebRequests();
    // Bundle downloads whose data has all arrived complete before finished loads integrate.
    WWWBundleStream::UpdateAll();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();

    CallHook(gHooks.textRenderingFrameUpdate);
    CallHook(gHooks.canvasFrameUpdate);
    // Input is read before the fixed steps and the behaviour updates, so both see the state of
    // this frame.
    if (InputManager* input = GetInputManager())
        input->ProcessInput();
    UpdateDelayedCalls(kDelayedCallEarlyPass);
    DeliverPlatformNotifications();
    DrainMessageQueue();
    CallHook(gHooks.directorPrepareFrame);

    RunFixedSteps(time);
    // These run once a frame, outside the step loop, and so also when no fixed step was due.
    CallHook(gHooks.physicsAfterFixedSteps);
    CallHook(gHooks.physics2DAfterFixedSteps);

    CallHook(gHooks.imguiBeginFrame);
    SendMouseEventsToScripts();
    CallHook(gHooks.treeWindUpdate);
    GetBehaviourManager().Update();
    CallHook(gHooks.directorStage2);
    UpdateDelayedCalls(kDelayedCallUpdatePass);
    CallHook(gHooks.directorStage3);
    CallHook(gHooks.animationUpdate);
    CallHook(gHooks.directorStage4);
    NetworkUpdate();

    // Late behaviours follow the animation hook and can adjust the result of this frame's
    // animation.
    GetLateBehaviourManager().Update();
    CallHook(gHooks.directorStage5);
    // The same pass as after the normal update, repeated for calls that fall due once the late
    // behaviours have run.
    UpdateDelayedCalls(kDelayedCallUpdatePass);
    // Repeated because scripts and animation may have changed the canvases since the pass before
    // input.
    CallHook(gHooks.canvasFrameUpdate);
    CallHook(gHooks.canvasWillRender);
    CallHook(gHooks.canvasSendWillRender);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    // Graphs that feed what the cameras draw run last, only while there is a
    // graphics device to draw with.
    if (FindGfxDevice() != nullptr)
        CallHook(gHooks.directorStage6);
    CallHook(gHooks.globalIlluminationUpdate);
    DeliverSendMessageQueue();
    GetUpdateManager().Update();
    ExecuteMainThreadJobs();
    // Both canvas passes must precede rendering, since they add the world and camera canvases that
    // the cameras then draw.
    CallHook(gHooks.canvasBeginFrame);
    CallHook(gHooks.canvasEndFrame);

    RenderFrameStep(renderThisFrame);
    // Depends on the argument alone: without a graphics device nothing is drawn, yet these calls
    // still run if the caller asked for rendering.
    if (renderThisFrame)
        UpdateDelayedCalls(kDelayedCallEndOfFramePass);

    // Applied after drawing, so one frame keeps one size; the next rendering step notices the
    // difference and updates the camera aspects.
    if (ScreenManager* screen = GetScreenManager())
        screen->ApplyRequestedResolution();
    // Comes after the behaviours have read the input; an earlier reset would hide this frame's
    // input from them.
    if (InputManager* input = GetInputManager())
        input->ResetInputAfterFrame();
    GetGUIEventManager().Clear();
    GetMemoryManager().FrameMaintenance(false);
    DeliverQueuedManagedCall();
}

void CallCanvasRenderDisplay(int32_t display)
{
    // Tested here directly because CallHook takes only hooks without parameters.
    if (gHooks.canvasRenderDisplay != nullptr)
        gHooks.canvasRenderDisplay(display);
}

void CallCanvasWillRender()
{
    // The same pair, in the same order, as in the frame itself, for callers that need it outside
    // that sequence.
    CallHook(gHooks.canvasWillRender);
    CallHook(gHooks.canvasSendWillRender);
}

void CallCanvasFrameHooks()
{
    CallHook(gHooks.canvasBeginFrame);
    CallHook(gHooks.canvasEndFrame);
}

void CallImguiRenderDisplay(int32_t display)
{
    if (gHooks.imguiRenderDisplay == nullptr)
        return;
    // GUI colours are drawn as given: no conversion on write.
    GfxDevice* device = FindGfxDevice();
    // Without a device the saved value is false and goes unused; the hook is called all the same.
    const bool sRGB = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    gHooks.imguiRenderDisplay(display);
    // Puts the caller's state back, since later drawing would otherwise go on without the
    // conversion.
    if (device != nullptr)
        device->SetSRGBWrite(sRGB);
}
