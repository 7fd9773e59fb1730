/*
 * Enters the shader, material and script mapper classes into the class registry, handing over
 * function pointers rather than running them here. Only the material class brings hooks of its
 * own: one that enters built-in property names and one that clears the process-wide materials.
 */
#include "Runtime/Shaders/assets/RegisterShaderAssetClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/assets/ScriptMapper.h"
#include "Runtime/Shaders/assets/Shader.h"

namespace ShaderAssetClasses
{
// Names the program loader checks constant buffers against.
void InitializeMaterialClass()
{
    static const char* const kNames[] = {"RovedStereoGlobals", "RovedStereoGlobals_LeftRight", "RovedStereoEyeIndex",
                                         "RovedEyeIndex_Left", "RovedEyeIndex_Right",          "RovedDrawCallInfo"};
    // GetID is called for its side effect of entering the name; the returned value is dropped.
    for (const char* name : kNames)
        FastPropertyName::GetID(name);
}

void CleanupMaterialClass()
{
    Material::ClearProcessMaterials();
}
} // namespace ShaderAssetClasses

void RegisterShaderAssetClasses()
{
    RegisterClassCallback(Shader::kClassID, &Shader::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Material::kClassID, &Material::RegisterClass, &ShaderAssetClasses::InitializeMaterialClass,
                          nullptr, &ShaderAssetClasses::CleanupMaterialClass);
    RegisterClassCallback(ScriptMapper::kClassID, &ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
}
