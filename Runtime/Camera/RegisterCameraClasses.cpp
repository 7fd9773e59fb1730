#include "Runtime/Camera/RegisterCameraClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"

void RegisterRuntimeCameraClasses()
{
    RegisterClassCallback(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}
