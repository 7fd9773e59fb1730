#include "Runtime/Misc/EngineClassList.h"

#include "Runtime/AssetBundles/RegisterAssetBundleClasses.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/RegisterLoadingClasses.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Settings/RegisterSettingsClasses.h"
#include "Runtime/Shaders/assets/RegisterShaderAssetClasses.h"
#include "Runtime/Sprites/RegisterSpritesClasses.h"
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RegisterTransformClasses.h"

void RegisterRuntimeMiscClasses()
{
    RegisterClassCallback(BuildSettings::kClassID, &BuildSettings::RegisterClass, &InitializeBuildSettingsClass,
                          nullptr, &CleanupBuildSettingsClass);
}

void RegisterAllClasses()
{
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
    RegisterRuntimeSpritesClasses();
    RegisterRuntimeAudioClasses();
    RegisterRuntimeMiscClasses();
    // Cameras draw their culled renderers through the forward loop.
    InstallStandardRenderLoop();
}
