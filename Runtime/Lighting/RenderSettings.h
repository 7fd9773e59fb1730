#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonics.h"

#include <cstdint>

class Cubemap;
class Light;
class Material;
class Texture2D;

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

enum FogMode : int32_t
{
    kFogNone = 0,
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

// The scene-wide lighting environment: fog, ambient light, skybox, halo and flare
// strengths, the default spot cookie and reflection, and the sun. One per scene;
// the active scene's sits in manager-context slot 24.
class RenderSettings : public LevelGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, ClassID::RenderSettings)
    ROVED_DECLARE_TRANSFER()
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // Mode 0 on the installed settings applies them; other modes wait for the
    // scene to become active.
    void AwakeAfterLoad(int32_t awakeMode) override;

    // ---- Applying (the shader-visible state) ----
    void Apply();
    void UpdateAmbientProbe();
    void ApplyFog();
    void ApplyHaloTexture();
    // Hands the default reflection (generated or custom) to the reflection probes.
    void ApplyDefaultReflection();
    void UpdateIndirectSpecularColor();
    // The per-pass ambient built-in values.
    void SetupAmbient() const;
    void SetUseFog(bool useFog);
    float CalcFogFactor(float distance) const;
    // m_Sun, else the brightest directional light.
    Light* GetSun() const;
    Texture2D* GetSpotCookie() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

    // Refreshes halos (kind 1), flares (kind 2) or both (kind 0) of every listed light.
    static void UpdateLightHalosAndFlares(int32_t kind);
    static void OnActiveSceneChanged(int32_t previousScene, int32_t nextScene);

    // Class callbacks. Before graphics: the field renames, the light list, the probe
    // managers and the scene-change hook. After graphics: the engine's built-in
    // textures, once. At shutdown: the managers go again.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // ---- Serialized ----
    bool m_Fog = false;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode = kFogExponentialSquared;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    float m_ReflectionIntensity = 1.0f;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    template <class TransferFunction> void UpgradeStoredVersion(TransferFunction& transfer);

    SphericalHarmonicsL2 m_AmbientProbeInUse;
};

// The built-in texture spot lights without a cookie of their own use.
inline constexpr const char* kDefaultSpotCookieName = "Soft.psd";

// The installed settings (manager-context slot 24), null while none are.
RenderSettings* GetRenderSettings();

// Class callbacks: renames of former fields, the light list, the active-scene hook.
