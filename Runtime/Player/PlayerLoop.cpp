#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerPlatform.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Runtime/WebRequest/WWWBundleStream.h"

namespace
{
PlayerLoopHooks gHooks;

bool gInPlayerLoop = false;
bool gRenderThisFrame = false;
// A frame drawn into the back buffer and not yet presented.
bool gFramePendingPresent = false;
// False until the first frame was presented, and again after a resolution change.
bool gFirstFramePresented = false;

// Clears the re-entry guard on every way out of the frame.
class PlayerLoopGuard
{
public:
    PlayerLoopGuard() { gInPlayerLoop = true; }
    ~PlayerLoopGuard() { gInPlayerLoop = false; }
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
    const bool inside = pointer.x >= 0.0f && pointer.y >= 0.0f && pointer.x <= float(screen->GetWidth()) &&
                        pointer.y <= float(screen->GetHeight());
    screen->SetHasFocus(inside);
}

// Scripts that handle pointer events over colliders get them from the managed side.
void SendMouseEventsToScripts()
{
    BuildSettings* buildSettings = GetBuildSettings();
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
    for (int iteration = 0; time->StepFixedTime(); ++iteration)
    {
        CallHook(gHooks.directorPrepareFixedStep);
        if (iteration == 0)
            CallHook(gHooks.physicsFirstFixedStep);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        GetFixedBehaviourManager().Update();
        CallHook(gHooks.directorFixedStage0);
        CallHook(gHooks.animationFixedUpdate);
        CallHook(gHooks.physicsSimulate);
        CallHook(gHooks.physics2DSimulate);
        CallHook(gHooks.directorFixedStage1);
        UpdateDelayedCalls(DelayedCallMode::FixedStepPass);
    }
}

// Whether the device presents right after drawing (1) or at the start of the next
// frame (0). Devices that reset their statistics at the end of the frame are the
// ones that present after drawing.
int32_t PresentsAfterDraw(GfxDevice& device)
{
    return device.ResetsStatsAtFrameEnd() ? 1 : 0;
}

bool IsDeviceValid(GfxDevice* device)
{
    return device != nullptr && device->IsValidState();
}

// Renderers and cameras keep last frame's matrices while a camera draws motion
// vectors.
void StorePreviousMatricesForMotionVectors()
{
    RenderManager& renderManager = GetRenderManager();
    if (!renderManager.AnyCameraNeedsMotionVectors())
        return;
    GetRendererScene().StorePreviousWorldMatrices();
    renderManager.StorePreviousViewProjection();
}

void UpdateAsyncResourceUpload(GfxDevice* device)
{
    QualitySettings* quality = GetQualitySettings();
    if (device == nullptr || quality == nullptr)
        return;
    const QualitySetting& level = quality->GetCurrent();
    device->AsyncResourceUploadTimeSlice(level.asyncUploadTimeSlice, level.asyncUploadBufferSize);
}

// The renderer scene and the cameras learn what changed since they last drew:
// cameras of an implicit aspect follow the screen, and renderers enabled or moved
// join the scene before anything culls.
void UpdateCamerasForFrame()
{
    RenderManager& renderManager = GetRenderManager();
    static Resolution lastScreenSize;
    if (ScreenManager* screen = GetScreenManager())
    {
        const Resolution size = screen->GetCurrentResolution();
        if (size.width != lastScreenSize.width || size.height != lastScreenSize.height)
        {
            lastScreenSize = size;
            renderManager.UpdateAllCamerasAspect();
        }
    }
    CullingGroupManager::Get().DestroyFinalizedGroups();
    renderManager.PrepareSceneForRendering();
}

// Without a graphics device (headless) the frame's cameras are brought up to date
// and nothing is drawn.
void RenderWithoutDevice()
{
    RenderManager& renderManager = GetRenderManager();
    UpdateCamerasForFrame();
    renderManager.SkipFrameRendering();
    renderManager.ClearIntermediateRenderers();
    // The frame's grab textures go back to the pool.
    Shading::ReleaseGrabTextures();
}

void RenderFrameOrSkip(GfxDevice* device, bool batchmode)
{
    if (device == nullptr)
    {
        RenderWithoutDevice();
        return;
    }
    // Every camera of the frame sees the same time.
    Shading::SetBuiltinTimeParams(*device);
    if (batchmode)
    {
        // Headless rendering: the cameras draw without the device's frame protocol.
        RenderManager& renderManager = GetRenderManager();
        UpdateCamerasForFrame();
        renderManager.RenderOffscreenCameras();
        renderManager.RenderCameras(0);
        renderManager.ClearIntermediateRenderers();
    }
    else
        RenderFrame();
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

// One frame, in the order below.
void PlayerLoop(bool renderThisFrame)
{
    ROVED_CHECK_VOID(
        !gInPlayerLoop,
        "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
        "Please contact Customer Support with a sample project so that we can reproduce the problem and "
        "troubleshoot it.");
    PlayerLoopGuard guard;
    gRenderThisFrame = renderThisFrame;
    const bool batchmode = IsBatchmode();
    // Scripts and the platform may replace the device during the frame: each step
    // asks for the current one.
    GfxDevice* device = FindGfxDevice();

    StorePreviousMatricesForMotionVectors();
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        time->Update();
    UpdateAsyncResourceUpload(device);

    CallHook(gHooks.cloudServicesUpdate);
    CallHook(gHooks.webRequestUpdate);
    GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
    if (!batchmode)
        UpdatePointerFocus();
    if (device != nullptr && PresentsAfterDraw(*device) == 0)
    {
        if (!batchmode && gFramePendingPresent)
            PresentFrame();
        device->ResetFrameStats();
    }
    SweepFinishedWebRequests();
    // Bundle downloads whose data has all arrived complete before finished loads integrate.
    WWWBundleStream::UpdateAll();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    if (renderThisFrame)
        GetRendererScene().EndFrameVisibility();

    GetRenderTexturePool().CollectGarbage(15);
    CallHook(gHooks.textRenderingFrameUpdate);
    CallHook(gHooks.canvasFrameUpdate);
    if (InputManager* input = GetInputManager())
        input->ProcessInput();
    UpdateDelayedCalls(DelayedCallMode::EarlyPass);
    DeliverPlatformNotifications();
    DrainMessageQueue();
    CallHook(gHooks.directorPrepareFrame);

    RunFixedSteps(time);
    CallHook(gHooks.physicsAfterFixedSteps);
    CallHook(gHooks.physics2DAfterFixedSteps);

    CallHook(gHooks.imguiBeginFrame);
    SendMouseEventsToScripts();
    CallHook(gHooks.treeWindUpdate);
    GetBehaviourManager().Update();
    CallHook(gHooks.directorStage2);
    UpdateDelayedCalls(DelayedCallMode::UpdatePass);
    CallHook(gHooks.directorStage3);
    CallHook(gHooks.animationUpdate);
    CallHook(gHooks.directorStage4);
    NetworkUpdate();
    if ((device = FindGfxDevice()) != nullptr && device->NeedsPendingJobWait())
        device->WaitOnPendingJobFences();

    GetLateBehaviourManager().Update();
    CallHook(gHooks.directorStage5);
    UpdateDelayedCalls(DelayedCallMode::UpdatePass);
    CallHook(gHooks.canvasFrameUpdate);
    CallHook(gHooks.canvasWillRender);
    CallHook(gHooks.canvasSendWillRender);
    IAudio* audio = GetIAudio();
    if (audio != nullptr)
        audio->Update();
    device = FindGfxDevice();
    if (renderThisFrame && IsDeviceValid(device))
        CallHook(gHooks.physicsBeforeRender);
    if (ISubstanceSystem* substances = GetSubstanceSystem())
        substances->Integrate(0);
    CallHook(gHooks.globalIlluminationUpdate);
    // Only what is drawn needs its skinned vertices.
    if (renderThisFrame && IsDeviceValid(device))
        CallHook(gHooks.skinAllRenderers);
    DeliverSendMessageQueue();
    GetUpdateManager().Update();
    if (renderThisFrame && IsDeviceValid(device))
    {
        if (audio != nullptr)
            audio->UpdateAudioObjects();
        if (IsDeviceValid(device))
            CallHook(gHooks.directorStage6);
    }
    ExecuteMainThreadJobs();
    CallHook(gHooks.canvasBeginFrame);
    CallHook(gHooks.canvasEndFrame);

    if (renderThisFrame)
    {
        device = FindGfxDevice();
        RenderFrameOrSkip(device, batchmode);
        UpdateDelayedCalls(DelayedCallMode::EndOfFramePass);
        // The Metal back buffer holds the frame until the device ends it.
        if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
            CaptureRequestedScreenshot();
        if (device != nullptr && !batchmode)
        {
            const int32_t presentsAfterDraw = PresentsAfterDraw(*device);
            device->EndFrame();
            PresentAfterDraw(presentsAfterDraw);
        }
    }
    // A frame kept for a supersampled screenshot keeps its draw requests until its
    // tiles are drawn.
    if (!GetRenderManager().HoldsIntermediateRenderers())
        GetRendererScene().EndOfFrame();

    if (ScreenManager* screen = GetScreenManager(); screen != nullptr && screen->ApplyRequestedResolution())
    {
        gFramePendingPresent = false;
        gFirstFramePresented = false;
    }
    if (InputManager* input = GetInputManager())
        input->ResetInputAfterFrame();
    GetGUIEventManager().Clear();
    Shader::ApplyPendingShaderChanges();
    GetMemoryManager().FrameMaintenance(false);
    DeliverQueuedManagedCall();
    // The frame's chunks end; the next frame's get new numbers.
    const uint32_t geometryFrame = DynamicVBO::GetFrameCounter();
    DynamicVBO::BeginFrame();
    if ((device = FindGfxDevice()) != nullptr)
    {
        device->ResetDynamicVBOFrame(geometryFrame);
        if (PresentsAfterDraw(*device) == 1)
            device->ResetFrameStats();
    }
}

// ---- Rendering and presenting ----

void RenderFrame()
{
    GfxDevice& device = GetGfxDevice();
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    RenderManager& renderManager = GetRenderManager();
    UpdateCamerasForFrame();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (!device.IsInsideFrame())
        device.BeginFrame();
    RenderCamerasAndDisplays();
    if (!renderManager.HoldsIntermediateRenderers())
        renderManager.ClearIntermediateRenderers();
    device.ReleaseTransientResources();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    gFramePendingPresent = true;
}

void RenderCamerasAndDisplays()
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& renderManager = GetRenderManager();
    // Cameras drawing into textures go first: the displays' cameras may show them.
    renderManager.RenderOffscreenCameras();
    for (int32_t display = 0; display < GetDisplayCount(); ++display)
    {
        if (!IsDisplayActive(display))
            continue;
        device.SetDisplayTarget(display);
        renderManager.RenderCameras(display);
        CallCanvasRenderDisplay(display);
        RenderDisplayOverlays(display);
    }
}

void RenderDisplayOverlays(int32_t display)
{
    // GUI colours are drawn as given: no conversion on write.
    GfxDevice& device = GetGfxDevice();
    const bool sRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    CallImguiRenderDisplay(display);
    device.SetSRGBWrite(sRGB);
}

void PresentFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame();
    gFramePendingPresent = false;
}

void PresentAfterDraw(int32_t presentsAfterDraw)
{
    // A frame whose rendering was skipped (lost device) has nothing to present.
    const bool presentNow = presentsAfterDraw == 1 || (presentsAfterDraw == 0 && !gFirstFramePresented);
    if (presentNow && gFramePendingPresent)
        PresentFrame();
    gFirstFramePresented = true;
}

void CallCanvasRenderDisplay(int32_t display)
{
    if (gHooks.canvasRenderDisplay != nullptr)
        gHooks.canvasRenderDisplay(display);
}

void CallCanvasWillRender()
{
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
    if (gHooks.imguiRenderDisplay != nullptr)
        gHooks.imguiRenderDisplay(display);
}
