#include "Runtime/Lighting/RegisterLightingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"

void RegisterRuntimeLightingClasses()
{
    RegisterClassCallback(Light::kClassID, &Light::RegisterClass, &InitializeLightClass, nullptr, &CleanupLightClass);
    RegisterClassCallback(RenderSettings::kClassID, &RenderSettings::RegisterClass, &InitializeRenderSettingsClass,
                          nullptr, &CleanupRenderSettingsClass);
}
