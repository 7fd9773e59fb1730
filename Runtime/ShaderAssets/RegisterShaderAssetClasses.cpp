/*
 * Connects the shader asset classes to the rest of the engine: the class registry, the scripting
 * layer, graphics start-up and the unused-asset collector. Two static initialisers add the
 * internal calls and the variant warm-up at program start. RegisterShaderAssetClasses then hands
 * the registry the class callbacks, and the material class's initialiser hooks the graphics
 * start-up callback, which loads the error shader and creates the empty-slot material. The
 * material class's cleanup undoes its marker and callback and clears the process-wide materials.
 */
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/MaterialBindings.h"
#include "Runtime/ShaderAssets/RenderingMaterials.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/ShaderAssetBindings.h"
#include "Runtime/ShaderAssets/ShaderBindings.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderAssets/ShaderVariantCollection.h"
#include "Runtime/Camera/GraphicsSettings.h"

namespace ShaderAssetClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterShaderAssetInternalCalls),
                                                   AddModuleInternalCalls(&RegisterShaderInternalCalls),
                                                   AddModuleInternalCalls(&RegisterMaterialInternalCalls),
                                                   AddModuleInternalCalls(&RegisterMaterialPropertyBlockInternalCalls),
                                                   AddModuleInternalCalls(&RegisterRendererInternalCalls), true);

// Graphics start-up: the error shader becomes the default runtime shader, and
// renderers get the material of empty slots.
void AfterEngineGraphicsInitialized()
{
    // The error shader goes first because Material::GetShader falls back on it. Warm-up comes last
    // and is skipped when there are no graphics settings.
    Shader::LoadErrorShader();
    Material::CreateEmptySlotMaterial();
    if (GraphicsSettings* settings = GetGraphicsSettings())
        settings->WarmUpPreloadedShaders();
}

// A preloaded entry of another class is not a collection and warms nothing.
void WarmUpVariantCollection(Object& object)
{
    if (auto* collection = dynamic_cast<ShaderVariantCollection*>(&object))
        collection->WarmUp();
}
// The graphics settings warm collections up through this module from the start.
[[maybe_unused]] const bool gVariantWarmUpInstalled = (SetShaderVariantCollectionWarmUp(&WarmUpVariantCollection), true);

// The static cast holds because this marker is installed for Material's class ID alone.
void MarkMaterialReferencedAssets(const Object& material, MarkReferenceFunction mark, void* collector)
{
    static_cast<const Material&>(material).MarkReferencedAssets(mark, collector);
}

void InitializeMaterialClass()
{
    SetReferencedAssetsMarker(Material::kClassID, &MarkMaterialReferencedAssets);
    // Removing the callback before adding it leaves a single entry if the class is initialised
    // again, so start-up does not run twice.
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&AfterEngineGraphicsInitialized);
    GetGlobalCallbacks().initializedEngineGraphics.Register(&AfterEngineGraphicsInitialized);
    // Names the program loader checks constant buffers against.
    static const char* const kNames[] = {"RovedStereoGlobals", "RovedStereoGlobals_LeftRight", "RovedStereoEyeIndex",
                                         "RovedEyeIndex_Left", "RovedEyeIndex_Right",          "RovedDrawCallInfo"};
    // The returned IDs are dropped; the call is made so that each name has an ID from here on.
    for (const char* name : kNames)
        FastPropertyName::GetID(name);
    InstallRenderNodeMaterialSource();
}

void InitializeShaderClass()
{
    Shader::InstallRepairQueue();
}

// The callback is removed before the materials are cleared, so graphics start-up can no longer
// create the empty-slot material after this point.
void CleanupMaterialClass()
{
    SetReferencedAssetsMarker(Material::kClassID, nullptr);
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&AfterEngineGraphicsInitialized);
    Material::ClearProcessMaterials();
}
} // namespace ShaderAssetClasses

// The two functions after RegisterClass are the initialiser and, in last place, the cleanup.
// Material is the one class here with a cleanup, because its initialiser installs hooks that must
// be taken out again.
void RegisterShaderAssetClasses()
{
    RegisterClassCallback(Shader::kClassID, &Shader::RegisterClass, &ShaderAssetClasses::InitializeShaderClass, nullptr,
                          nullptr);
    RegisterClassCallback(Material::kClassID, &Material::RegisterClass, &ShaderAssetClasses::InitializeMaterialClass,
                          nullptr, &ShaderAssetClasses::CleanupMaterialClass);
    RegisterClassCallback(ScriptMapper::kClassID, &ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(ShaderVariantCollection::kClassID, &ShaderVariantCollection::RegisterClass, nullptr, nullptr,
                          nullptr);
}
