/*
 * Fills the class registry with the lighting classes' static callbacks and, from a namespace-scope
 * initialiser, adds the light script bindings to the scripting layer's list. The callbacks after
 * the class ID and registration function are initialise, post-initialise and cleanup, and null
 * means the class has nothing for that stage.
 */
#include "Runtime/Lighting/RegisterLightingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mono/ScriptingRuntime.h"

void RegisterLightInternalCalls();

namespace LightingClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterLightInternalCalls), true);
} // namespace LightingClasses

void RegisterRuntimeLightingClasses()
{
    Light::RegisterClassStub();
    RegisterClassCallback(RenderSettings::kClassID, &RenderSettings::RegisterClass, &RenderSettings::InitializeClass,
                          &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass);
    RegisterClassCallback(LightProbes::kClassID, &LightProbes::RegisterClass, &LightProbes::InitializeClass, nullptr,
                          &LightProbes::CleanupClass);
    // No callbacks of its own: RenderSettings::InitializeClass and CleanupClass start and stop the
    // probe manager.
    RegisterClassCallback(ReflectionProbe::kClassID, &ReflectionProbe::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(LightmapSettings::kClassID, &LightmapSettings::RegisterClass, nullptr, nullptr, nullptr);
}
