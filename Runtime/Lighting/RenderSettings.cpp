/*
 * Stores a scene's lighting environment, brings older stored layouts up to the current one, and
 * starts and stops the managers that lighting depends on. A load runs Transfer, which ends in
 * UpgradeStoredVersion on converting reads; CheckConsistency then has ranges to enforce, and
 * AwakeAfterLoad pushes the result to the shaders through Apply. The same Apply runs from the
 * scene-change hook, so the global shader state follows whichever settings sit in the manager
 * slot. InitializeClass has to run before that hook can fire, because Apply reaches into the light
 * and probe managers it creates.
 */
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Cubemap.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(RenderSettings, "RenderSettings", false)

namespace
{
// Raise this together with a new StoredVersionAtMost step in UpgradeStoredVersion whenever the
// meaning of a stored field changes.
constexpr int16_t kRenderSettingsVersion = 7;
// Fields whose changes the scene view reacts to at once.
constexpr uint32_t kImmediateFieldFlag = 0x800;
} // namespace

RenderSettings* GetRenderSettings()
{
    // The cast is unchecked, so this slot may hold nothing but a RenderSettings.
    return static_cast<RenderSettings*>(GetManagerPtrBySlot(kRenderSettingsSlot));
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

RenderSettings::~RenderSettings() = default;

// ---- Serialization -----------------------------------------------------------------------

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRenderSettingsVersion);
    transfer.Transfer(m_Fog, "m_Fog", kImmediateFieldFlag);
    // The bool before this is shorter than the floats that follow, so the stream is padded before
    // the colour.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kImmediateFieldFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kImmediateFieldFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kImmediateFieldFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kImmediateFieldFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kImmediateFieldFlag);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kImmediateFieldFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kImmediateFieldFlag);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kImmediateFieldFlag);
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    // Runs last because the upgrade steps rework values that the calls above have just read.
    if constexpr (TransferFunction::kIsConvertingRead)
        UpgradeStoredVersion(transfer);
}

// Older layouts: one ambient colour (v1), flat ambient from the equator colour
// (v4), intensities stored in linear space (v5), colours without the intensity (v6).
template <class TransferFunction> void RenderSettings::UpgradeStoredVersion(TransferFunction& transfer)
{
    // The tests are thresholds, not exact matches, so old data runs through each later step as
    // well: version 3 skips this block and passes the three version tests below, in order.
    if (transfer.StoredVersionAtMost(1))
    {
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    // For data that came through the step above this changes nothing, as the sky and equator
    // colours are already equal.
    if (transfer.StoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.StoredVersionAtMost(5))
    {
        // Trilight intensities are left as stored, and so are those of a project in gamma space.
        if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == kLinearColorSpace)
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        // Converted whatever the ambient mode or colour space, unlike the ambient intensity.
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    if (transfer.StoredVersionAtMost(6))
    {
        // Has to follow the version 5 step, since it multiplies by the intensity converted there.
        // Alpha is scaled too: with intensity 0.5 a sky colour of (0.2, 0.4, 0.6, 1) becomes (0.1,
        // 0.2, 0.3, 0.5).
        for (ColorRGBAf* color : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
            *color = ColorRGBAf{color->r * m_AmbientIntensity, color->g * m_AmbientIntensity,
                                color->b * m_AmbientIntensity, color->a * m_AmbientIntensity};
    }
}

ROVED_IMPLEMENT_TRANSFER(RenderSettings)

// ---- Defaults and validation -----------------------------------------------------------

void RenderSettings::ResetToDefaults()
{
    // The skybox material, the ambient probe, the generated reflection and the sun are not
    // assigned here and keep their values. The numbers below repeat the member initialisers in the
    // header, so both places change together; the fog and ambient colours get theirs only here.
    Super::ResetToDefaults();
    m_Fog = false;
    m_FogColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f};
    m_FogMode = kFogExponentialSquared;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf{0.212f, 0.227f, 0.259f, 1.0f};
    m_AmbientEquatorColor = ColorRGBAf{0.114f, 0.125f, 0.133f, 1.0f};
    m_AmbientGroundColor = ColorRGBAf{0.047f, 0.043f, 0.035f, 1.0f};
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // The same reference that Apply puts back when the stored cookie does not resolve.
    m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceManager().GetResourceInstanceID(ClassID::Texture2D,
                                                                                     kDefaultSpotCookieName));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
    m_IndirectSpecularColor = ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f};
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    // A lower bound only; large resolutions pass unchanged.
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the linear range from being empty or reversed, as ApplyFog divides by its length:
    // start 50 with end 20 gives end 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The identity test keeps a loaded scene that is not the active one from overwriting the
    // global shader state.
    if (awakeMode == 0 && GetRenderSettings() == this)
        Apply();
}

void RenderSettings::OnActiveSceneChanged(int32_t /*previousScene*/, int32_t /*nextScene*/)
{
    // The scene arguments are not needed, as the slot already tells which settings count. With
    // none installed, the shader state stays as it was.
    if (RenderSettings* settings = GetRenderSettings())
        settings->Apply();
}

// ---- Class callbacks ---------------------------------------------------------------------

void RenderSettings::InitializeClass()
{
    // m_AmbientLight is itself a former name, the one UpgradeStoredVersion reads for version 1, so
    // this rename lets even older data reach that step.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    LightManager::Create();
    ReflectionProbes::InitializeClass();
    LightProbeProxyVolumeManager::Create();
    SetRenderNodeLightProbeLookup(&LocateSceneLightProbe);
    // Registered after the managers exist, because the hook's Apply walks the lights and sets the
    // default reflection.
    GetGlobalCallbacks().activeSceneChanged.Register(&RenderSettings::OnActiveSceneChanged);
}

void RenderSettings::PostInitializeClass()
{
    // Needs the graphics device and its capabilities; a second call does nothing.
    CreateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    // Unregistered first, so that no scene change can run Apply against managers that are already
    // gone.
    GetGlobalCallbacks().activeSceneChanged.Unregister(&RenderSettings::OnActiveSceneChanged);
    LightManager::Destroy();
    ReflectionProbes::CleanupClass();
    LightProbeProxyVolumeManager::Destroy();
    SetRenderNodeLightProbeLookup(nullptr);
    // Deletes buffers only while a graphics device exists, so this cleanup belongs before the
    // device's shutdown.
    ReleaseSkyboxBuffers();
}
