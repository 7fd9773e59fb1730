/*
 * Hooks the camera module into the engine at two moments. A static initializer adds its script
 * call lists before main code runs, keeping the bool just to have something to initialize, and
 * RegisterRuntimeCameraClasses later hands over the class entries.
 */
#include "Runtime/Camera/RegisterCameraClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace CameraClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterCameraInternalCalls),
                                                   AddModuleInternalCalls(&RegisterRenderTextureInternalCalls), true);
} // namespace CameraClasses

void RegisterRuntimeCameraClasses()
{
    // The callbacks after RegisterClass are initialize, post-initialize and cleanup; null stands
    // for a step the class does not have. Here only Renderer passes all three.
    RegisterClassCallback(Camera::kClassID, &Camera::RegisterClass, &InitializeCameraClass, nullptr, &CleanupCameraClass);
    RegisterClassCallback(Renderer::kClassID, &Renderer::RegisterClass, &InitializeRendererClass,
                          &PostInitializeRendererClass, &CleanupRendererClass);
    RegisterClassCallback(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}
