/*
 * Registers the engine's classes module by module, then connects higher-level modules to the
 * player loop. RegisterAllClasses is the entry: it runs the registration functions first and the
 * hook installers after them. The hooks are plain function pointers in the one table that
 * GetPlayerLoopHooks returns by reference, which lets the loop call a module without including it.
 * The loop tests an entry for null before calling it, so a hook left unset is passed over silently
 * instead of failing.
 */
#include "Runtime/Misc/EngineClassList.h"

#include "Runtime/AssetBundles/RegisterAssetBundleClasses.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lighting/RegisterLightingClasses.h"
#include "Runtime/Loading/RegisterLoadingClasses.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/RegisterPhysicsClasses.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Settings/RegisterSettingsClasses.h"
#include "Runtime/Shaders/assets/RegisterShaderAssetClasses.h"
#include "Runtime/Sprites/RegisterSpritesClasses.h"
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RegisterUIClasses.h"

void RegisterRuntimeMiscClasses()
{
    RegisterClassCallback(BuildSettings::kClassID, &BuildSettings::RegisterClass, &InitializeBuildSettingsClass,
                          nullptr, &CleanupBuildSettingsClass);
}

void RegisterAllClasses()
{
    // Class registrations come before the hook installation below, so a module's classes are known
    // by the time the loop can call into it.
    RegisterRuntimeBaseClasses();
    RegisterRuntimeInputClasses();
    RegisterRuntimeTransformClasses();
    RegisterRuntimeCameraClasses();
    RegisterRuntimeMonoClasses();
    RegisterRuntimeMeshesClasses();
    RegisterRuntimeSettingsClasses();
    RegisterRuntimeLoadingClasses();
    RegisterRuntimeAssetBundlesClasses();
    RegisterRuntimeTexturesClasses();
    RegisterRuntimeTextRenderingClasses();
    RegisterShaderAssetClasses();
    RegisterRuntimeLightingClasses();
    RegisterRuntimeSpritesClasses();
    RegisterRuntimeUIClasses();
    RegisterRuntimeIMGUIClasses();
    RegisterRuntimeAudioClasses();
    RegisterRuntimePhysicsClasses();
    RegisterRuntimeCloudServicesClasses();
    RegisterRuntimeMiscClasses();
    // Cameras draw their culled renderers through the forward loop.
    InstallStandardRenderLoop();
    InstallCanvasHooks();
    InstallPhysicsHooks();
    // The cloud services send and store between frames, before the web requests' update.
    GetPlayerLoopHooks().cloudServicesUpdate = &CloudWebServicesUpdateHook;
}

void InstallPhysicsHooks()
{
    // Physics lies below the player loop as well.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Within a frame the first hook runs only in the first fixed step and the second in each step.
    // The third runs once after the steps, even in a frame that had none.
    hooks.physicsFirstFixedStep = &PhysicsFirstFixedStepHook;
    hooks.physicsSimulate = &PhysicsFixedStepHook;
    hooks.physicsAfterFixedSteps = &PhysicsAfterFixedStepsHook;
}

void InstallCanvasHooks()
{
    // The canvas module lies below the player loop, so its frame passes are set here.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // This pass runs twice a frame, before input is processed and again after the late behaviours,
    // so it must tolerate repetition.
    hooks.canvasFrameUpdate = &UI::CanvasUpdateRectTransformsHook;
    hooks.canvasWillRender = &UI::CanvasAlignCameraCanvasesHook;
    hooks.canvasSendWillRender = &UI::CanvasWillRenderHook;
    hooks.canvasBeginFrame = &UI::CanvasAddWorldCanvasesHook;
    hooks.canvasEndFrame = &UI::CanvasAddCameraCanvasesHook;
    // Unlike the other canvas hooks this one takes the display index, and it is called while
    // rendering, after the cameras of that display.
    hooks.canvasRenderDisplay = &UI::CanvasRenderOverlaysHook;
    // The GUI module lies below the player loop too; both hooks do nothing
    // while the module does not exist.
    hooks.imguiBeginFrame = &IMGUIEventPumpHook;
    hooks.imguiRenderDisplay = &IMGUIRepaintHook;
}
