/*
 * Holds the project-wide graphics settings: built-in shader choices, shader lists, the default
 * sprite material and per-tier options. The transfer templates define the serialized layout,
 * ResetFromContext supplies defaults, and lookups hand out single entries. Preloaded shader
 * collections are warmed up through a function pointer that has to be registered first; until
 * then, warming up does nothing.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(GraphicsSettings, "GraphicsSettings", false)

namespace
{
constexpr int16_t kGraphicsSettingsVersion = 7;
}

template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}
// The template's body is visible only in this source file, so the instantiations other files link
// against have to be made here.
ROVED_INSTANTIATE_TRANSFER(BuiltinShaderSettings)

template <class TransferFunction> void PlatformShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
    // Follows the single bool, so that what is transferred next starts at an aligned position.
    transfer.Align();
}
ROVED_INSTANTIATE_TRANSFER(PlatformShaderSettings)

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

GraphicsSettings::~GraphicsSettings() = default;

// The base class goes first, then the version, then the fields. Every transfer function walks this
// one list, so a new field needs adding only here; no field depends on the version.
template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGraphicsSettingsVersion);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_ShaderSettings_Tier1, "m_ShaderSettings_Tier1");
    transfer.Transfer(m_ShaderSettings_Tier2, "m_ShaderSettings_Tier2");
    transfer.Transfer(m_ShaderSettings_Tier3, "m_ShaderSettings_Tier3");
}

ROVED_IMPLEMENT_TRANSFER(GraphicsSettings)

void GraphicsSettings::ResetFromContext()
{
    // Only the modes are reset; the m_Shader references and the shader lists keep what they hold.
    for (BuiltinShaderSettings* entry : {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred,
                                         &m_DepthNormals, &m_MotionVectors, &m_LightHalo, &m_LensFlare})
        entry->m_Mode = 1;
    for (PlatformShaderSettings* tier : {&m_ShaderSettings_Tier1, &m_ShaderSettings_Tier2, &m_ShaderSettings_Tier3})
        tier->useCascadedShadowMaps = false;
}

// Returns a reference into this object, so changes made through it alter the settings themselves,
// and it is valid only as long as they live.
BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type)
{
    switch (type)
    {
    case kBuiltinShaderDeferredReflections:
        return m_DeferredReflections;
    case kBuiltinShaderTypeLegacyDeferred:
        return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals:
        return m_DepthNormals;
    case kBuiltinShaderTypeLightHalo:
        return m_LightHalo;
    case kBuiltinShaderTypeLensFlare:
        return m_LensFlare;
    case kBuiltinShaderMotionVectors:
        return m_MotionVectors;
    // Unknown types land here as well, so a wrong value yields the deferred entry rather than an
    // error.
    default:
        return m_Deferred;
    }
}

// Any flag other than 0 gives instance ID 0 instead of the material.
int32_t GraphicsSettings::GetSpritesDefaultMaterial(int32_t flag) const
{
    return flag == 0 ? m_SpritesDefaultMaterial.instanceID : 0;
}

namespace graphics_settings
{
// Null until SetShaderVariantCollectionWarmUp is called; passing null there switches warming up
// off again.
ShaderVariantCollectionWarmUp gCollectionWarmUp = nullptr;
}

void SetShaderVariantCollectionWarmUp(ShaderVariantCollectionWarmUp warmUp)
{
    graphics_settings::gCollectionWarmUp = warmUp;
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    if (graphics_settings::gCollectionWarmUp == nullptr)
        return;
    for (const ShaderVariantCollectionReference& reference : m_PreloadedShaders)
        if (Object* collection = DereferenceInstanceID(reference.instanceID))
            graphics_settings::gCollectionWarmUp(*collection);
}

GraphicsSettings* GetGraphicsSettings()
{
    GameManager* manager = GetManagerPtrBySlot(kGraphicsSettingsSlot);
    // The slot holds a plain GameManager pointer, so the class is checked before the static_cast,
    // which does no check of its own. Callers get null for an empty slot or a manager of another
    // class.
    return manager != nullptr && manager->IsDerivedFrom(ClassID::GraphicsSettings)
               ? static_cast<GraphicsSettings*>(manager)
               : nullptr;
}
