#include "Runtime/Camera/RegisterCameraClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/Renderer.h"

void RegisterRuntimeCameraClasses()
{
    RegisterClassCallback(Camera::kClassID, &Camera::RegisterClass, &InitializeCameraClass, nullptr, &CleanupCameraClass);
    RegisterClassCallback(Renderer::kClassID, &Renderer::RegisterClass, &InitializeRendererClass, nullptr, nullptr);
    RegisterClassCallback(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}
