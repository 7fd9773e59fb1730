#include "Runtime/Player/EngineClassList.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/AssetBundles/RegisterAssetBundleClasses.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lighting/RegisterLightingClasses.h"
#include "Runtime/Loading/RegisterLoadingClasses.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerBindings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Networking/RegisterNetworkingClasses.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/RegisterPhysicsClasses.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/RegisterPhysics2DClasses.h"
#include "Runtime/Rendering/LensFlares.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/SpeedTreeWind.h"
#include "Runtime/Settings/RegisterSettingsClasses.h"
#include "Runtime/SkinnedMesh/RegisterSkinnedMeshClasses.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Sprites/RegisterSpritesClasses.h"
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RegisterUIClasses.h"

// Joins the scripting layer's lists when the program starts (this file is linked
// wherever the class list is).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterApplicationInternalCalls),
                                                   AddModuleInternalCalls(&RegisterDeviceQueryInternalCalls), true);

void RegisterRuntimePlayerClasses()
{
    RegisterClassCallback(BuildSettings::kClassID, &BuildSettings::RegisterClass, &InitializeBuildSettingsClass,
                          nullptr, &CleanupBuildSettingsClass);
}

void RegisterAllClasses()
{
    // The core floor's bindings have no classes, and their calls joined the
    // scripting lists as the program started: this links their registration in.
    LinkCoreInternalCalls();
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
    RegisterRuntimeSkinnedMeshClasses();
    RegisterRuntimeUIClasses();
    RegisterRuntimeIMGUIClasses();
    RegisterRuntimeRenderingClasses();
    RegisterRuntimeAudioClasses();
    RegisterRuntimeAnimationClasses();
    RegisterRuntimeDirectorClasses();
    RegisterRuntimePhysicsClasses();
    RegisterRuntimePhysics2DClasses();
    RegisterRuntimeCloudServicesClasses();
    RegisterRuntimeNetworkingClasses();
    RegisterRuntimePlayerClasses();
    // Cameras draw their culled renderers through the forward loop.
    InstallStandardRenderLoop();
    InstallCanvasHooks();
    InstallPhysicsHooks();
    InstallAnimationHooks();
    InstallDirectorHooks();
    // The cloud services send and store between frames, before the web requests' update.
    GetPlayerLoopHooks().cloudServicesUpdate = &CloudWebServicesUpdateHook;
}

void InstallAnimationHooks()
{
    // Legacy animation runs after the behaviours' fixed updates and after their
    // updates and coroutines; one update serves both, choosing by the time step.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.animationFixedUpdate = &UpdateLegacyAnimations;
    hooks.animationUpdate = &UpdateLegacyAnimations;
}

void InstallDirectorHooks()
{
    // Graph clocks advance before the fixed steps and at the start of each; the
    // seven phases follow the behaviours' fixed updates, updates and late updates.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.directorPrepareFrame = &DirectorFrameTimeHook;
    hooks.directorPrepareFixedStep = &DirectorFixedTimeHook;
    hooks.directorFixedStage0 = &DirectorPhase0Hook;
    hooks.directorFixedStage1 = &DirectorPhase1Hook;
    hooks.directorStage2 = &DirectorPhase2Hook;
    hooks.directorStage3 = &DirectorPhase3Hook;
    hooks.directorStage4 = &DirectorPhase4Hook;
    hooks.directorStage5 = &DirectorPhase5Hook;
    hooks.directorStage6 = &DirectorPhase6Hook;
}

void InstallPhysicsHooks()
{
    // Physics lies below the player loop as well.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsFirstFixedStep = &PhysicsFirstFixedStepHook;
    hooks.physicsSimulate = &PhysicsFixedStepHook;
    hooks.physicsAfterFixedSteps = &PhysicsAfterFixedStepsHook;
    hooks.physicsBeforeRender = &PhysicsClothHook;
    // The skinned renderers without cloth; those with cloth are skinned by the cloth frame.
    hooks.skinAllRenderers = &SkinAllRenderersHook;
    hooks.physics2DSimulate = &Physics2DSimulateHook;
    hooks.physics2DAfterFixedSteps = &Physics2DAfterFixedStepsHook;
}

void InstallCanvasHooks()
{
    // The canvas module lies below the player loop, so its frame passes are set here.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.canvasFrameUpdate = &UI::CanvasUpdateRectTransformsHook;
    hooks.canvasWillRender = &UI::CanvasAlignCameraCanvasesHook;
    hooks.canvasSendWillRender = &UI::CanvasWillRenderHook;
    hooks.canvasBeginFrame = &UI::CanvasAddWorldCanvasesHook;
    hooks.canvasEndFrame = &UI::CanvasAddCameraCanvasesHook;
    hooks.canvasRenderDisplay = &UI::CanvasRenderOverlaysHook;
    // The GUI module lies below the player loop too; both hooks do nothing
    // while the module does not exist.
    hooks.imguiBeginFrame = &IMGUIEventPumpHook;
    hooks.imguiRenderDisplay = &IMGUIRepaintHook;
    // Tree wind belongs to the render loops, which lie below the player loop too.
    hooks.treeWindUpdate = &UpdateSpeedTreeWind;
}
