// What the render settings do to the state shaders see: the ambient probe, fog,
// the halo texture, the default reflection and the per-pass ambient values.

#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

#include <cmath>

namespace
{
// The range sent while fog is off, together with a density of zero.
constexpr float kFogOffStart = 10000.0f;
constexpr float kFogOffEnd = 20000.0f;
// 1 / sqrt(ln 2) and, below, 1 / ln 2. They turn a power of e into a power of 2; ApplyFog shows
// the use.
constexpr float kInverseSqrtLn2 = 1.2011224f;
constexpr float kInverseLn2 = 1.442695f;

struct LightingPropertyNames
{
    FastPropertyName lightTextureB0, lightTexture0, shadowMapTexture, haloFalloff, lightPos, lightDir, lightColor,
        lightAsQuad, lightmapHDR, dynamicLightmapHDR;
};

// Taken once, in this order.
const LightingPropertyNames& Names()
{
    // A local static is built on the first call, once even with several threads, so no property
    // name is created during static initialisation.
    static const LightingPropertyNames names = [] {
        LightingPropertyNames n;
        n.lightTextureB0.Init("_LightTextureB0");
        n.lightTexture0.Init("_LightTexture0");
        n.shadowMapTexture.Init("_ShadowMapTexture");
        n.haloFalloff.Init("_HaloFalloff");
        n.lightPos.Init("_LightPos");
        n.lightDir.Init("_LightDir");
        n.lightColor.Init("_LightColor");
        n.lightAsQuad.Init("_LightAsQuad");
        n.lightmapHDR.Init("roved_Lightmap_HDR");
        n.dynamicLightmapHDR.Init("roved_DynamicLightmap_HDR");
        return n;
    }();
    return names;
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

ColorRGBAf ToShaderColor(const ColorRGBAf& color)
{
    // The serialized colours are gamma values; they are converted only when the project shades in
    // linear space.
    return IsLinear() ? GammaToLinearSpace(color) : color;
}

Vector4f ToVector(const ColorRGBAf& color)
{
    return Vector4f{color.r, color.g, color.b, color.a};
}

Vector4f Splat(float value)
{
    return Vector4f{value, value, value, value};
}

void SetGlobalTexture(ShaderPropertySheet& sheet, FastPropertyName name, const Object* texture)
{
    // A missing texture, or one that does not resolve below, leaves the property with the value it
    // had before.
    if (texture == nullptr)
        return;
    ShaderTextureSource source;
    if (texture_globals::ResolveTextureForSheet(texture->GetInstanceID(), true, source))
        sheet.SetTexture(name, &source);
}

void ResetGlobalLightProperties(ShaderPropertySheet& sheet)
{
    // Gives the light properties neutral values, so that a shader reading them before a light is
    // set up does not see what was left in the sheet.
    const LightingPropertyNames& names = Names();
    SetGlobalTexture(sheet, names.lightTextureB0, GetAttenuationTexture());
    SetGlobalTexture(sheet, names.lightTexture0, GetWhiteTexture());
    SetGlobalTexture(sheet, names.shadowMapTexture, GetWhiteTexture());
    sheet.SetFloat(names.lightAsQuad, 0, 0.0f);
    // The w of 1 marks a point, the w of 0 in the next line a direction.
    sheet.SetVector(names.lightPos, Vector4f{0.0f, 0.0f, 0.0f, 1.0f}, 0);
    sheet.SetVector(names.lightDir, Vector4f{0.0f, 0.0f, 1.0f, 0.0f}, 0);
    sheet.SetVector(names.lightColor, Vector4f{}, 0);
    sheet.SetVector(names.lightmapHDR, Vector4f{}, 0);
    sheet.SetVector(names.dynamicLightmapHDR, Vector4f{}, 0);
}

bool SkyboxMaterialResolves(const PPtr<Material>& material)
{
    // Tests the object and not the ID, so a reference whose material cannot be found counts as
    // having no skybox.
    return material.Get() != nullptr;
}
} // namespace

// ---- Apply -------------------------------------------------------------------------------

void RenderSettings::Apply()
{
    // Pushes the whole environment. Without a global sheet only the light reset is skipped here;
    // ApplyFog, ApplyHaloTexture and ApplyDefaultReflection each test for their own target.
    ShaderPassContext& context = GetDefaultPassContext();
    if (context.globalProperties != nullptr)
        ResetGlobalLightProperties(*context.globalProperties);
    // The built-in cookie by its ID: it loads when a spot light first uses it, so a
    // build whose resource file lacks it logs nothing until then.
    if (m_SpotCookie.Get() == nullptr)
        m_SpotCookie = PPtr<Texture2D>(
            GetBuiltinResourceManager().GetResourceInstanceID(ClassID::Texture2D, kDefaultSpotCookieName));
    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    UpdateLightHalosAndFlares(0);
    ApplyDefaultReflection();
    UpdateIndirectSpecularColor();
}

void RenderSettings::UpdateAmbientProbe()
{
    // In these two cases the stored probe is used as it is and the three ambient colours have no
    // effect on it.
    if ((m_AmbientMode == kAmbientSkybox && SkyboxMaterialResolves(m_SkyboxMaterial)) ||
        m_AmbientMode == kAmbientCustom)
    {
        m_AmbientProbeInUse = m_AmbientProbe;
        return;
    }
    // Converted in both colour spaces, unlike ToShaderColor, because the probe is built from
    // linear values.
    const ColorRGBAf sky = GammaToLinearSpace(m_AmbientSkyColor);
    const ColorRGBAf equator = GammaToLinearSpace(m_AmbientEquatorColor);
    const ColorRGBAf ground = GammaToLinearSpace(m_AmbientGroundColor);
    ColorRGBAf base = sky;
    ColorRGBAf up{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBAf down{0.0f, 0.0f, 0.0f, 0.0f};
    // Skybox mode without a skybox falls back to the flat sky colour.
    const bool flat = m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox;
    if (!flat)
    {
        // Any mode that is not flat, skybox or custom ends up here. The equator colour is the
        // base, and sky and ground are added as differences from it. These can be negative: a
        // linear sky of 0.2 over an equator of 0.5 gives -0.3, which darkens the upward side.
        base = equator;
        up = ColorRGBAf{sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a};
        down = ColorRGBAf{ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, ground.a - equator.a};
    }
    // The Add calls accumulate, so the previous probe has to be cleared first. In the flat case
    // both directional terms are black and add nothing.
    ClearSHL2Coefficients(m_AmbientProbeInUse);
    m_AmbientProbeInUse.AddAmbient(base);
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f{0.0f, 1.0f, 0.0f}, up);
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f{0.0f, -1.0f, 0.0f}, down);
}

void RenderSettings::ApplyFog()
{
    const int32_t mode = m_Fog ? m_FogMode : kFogNone;
    float start = kFogOffStart;
    float end = kFogOffEnd;
    float density = 0.0f;
    Vector4f params;
    if (mode != kFogNone)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // With x, 2^-(x * distance)^2 equals e^-(density * distance)^2; with y, 2^-(y * distance)
        // equals e^-(density * distance). For density 0.01 and distance 100, x * distance is
        // 1.2011, its square 1.4427, and 2^-1.4427 is 0.368, the same as e^-1.
        params.x = density * kInverseSqrtLn2;
        params.y = density * kInverseLn2;
        const float length = end - start;
        // The length test avoids dividing by almost zero, as the fields are public and can be set
        // without CheckConsistency.
        if (mode == kFogLinear && std::fabs(length) > 0.0001f)
        {
            // distance * z + w equals (end - distance) / length: 1 at the start and 0 at the end.
            // Start 0 and end 300 give z = -0.00333 and w = 1, so distance 150 yields 0.5.
            params.z = -1.0f / length;
            params.w = end / length;
        }
    }
    // Scenes can become active before a graphics device exists (headless tools).
    if (GfxDevice* device = FindGfxDevice())
    {
        SetBuiltinVector(*device, "roved_FogStart", Splat(start));
        SetBuiltinVector(*device, "roved_FogEnd", Splat(end));
        SetBuiltinVector(*device, "roved_FogDensity", Splat(density));
        SetBuiltinVector(*device, "roved_FogParams", params);
        SetBuiltinVector(*device, "roved_FogColor", ToVector(ToShaderColor(m_FogColor)));
    }

    // Outside the device test, so the keywords are right even when no device has been created.
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    // The order follows the FogMode values 1 to 3, because the mode less one is the index below.
    static const int32_t kFogKeywords[3] = {ShaderKeyword::Create("FOG_LINEAR"), ShaderKeyword::Create("FOG_EXP"),
                                            ShaderKeyword::Create("FOG_EXP2")};
    // All three go off before one goes on, so two fog variants are never enabled together after a
    // mode change.
    for (int32_t keyword : kFogKeywords)
        keywords.Disable(keyword);
    // Exponential squared, mode 3, picks index 2, FOG_EXP2. A stored mode outside the enum enables
    // none instead of reading past the array.
    if (mode >= kFogLinear && mode <= kFogExponentialSquared)
        keywords.Enable(kFogKeywords[mode - 1]);
}

void RenderSettings::ApplyHaloTexture()
{
    ShaderPassContext& context = GetDefaultPassContext();
    if (context.globalProperties == nullptr)
        return;
    const Texture2D* halo = m_HaloTexture.Get();
    // The cast gives both branches of the conditional a common type.
    SetGlobalTexture(*context.globalProperties, Names().haloFalloff,
                     halo != nullptr ? static_cast<const Object*>(halo) : GetHaloTexture());
}

void RenderSettings::ApplyDefaultReflection()
{
    // Any mode other than 0 selects the custom cubemap. Only its instance ID is handed on, so an
    // empty reference needs no test here.
    const PPtr<Cubemap>& cubemap = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultReflection(cubemap.GetInstanceID(), m_ReflectionIntensity);
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    // Without a skybox the colour is black with alpha 1; otherwise alpha carries the reflection
    // intensity.
    if (!SkyboxMaterialResolves(m_SkyboxMaterial))
    {
        m_IndirectSpecularColor = ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    // Coefficient 0 is the constant term of each colour channel, so this is the
    // direction-independent part of the light. It comes from the stored probe and not from the one
    // UpdateAmbientProbe computes.
    float c[3] = {m_AmbientProbe.GetCoefficient(0, 0) * m_ReflectionIntensity,
                  m_AmbientProbe.GetCoefficient(1, 0) * m_ReflectionIntensity,
                  m_AmbientProbe.GetCoefficient(2, 0) * m_ReflectionIntensity};
    // The intensity is applied while the values are still linear; converting first would give a
    // different brightness.
    if (GetActiveColorSpace() == kGammaColorSpace)
        for (float& component : c)
            component = LinearToGammaSpace(component);
    m_IndirectSpecularColor = ColorRGBAf{c[0], c[1], c[2], m_ReflectionIntensity};
}

// ---- Per pass and per query --------------------------------------------------------------

void RenderSettings::SetupAmbient() const
{
    GfxDevice* found = FindGfxDevice();
    if (found == nullptr)
        return;
    GfxDevice& device = *found;
    const ColorRGBAf sky = ToShaderColor(m_AmbientSkyColor);
    SetBuiltinVector(device, "glstate_lightmodel_ambient",
                     Vector4f{sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f});
    SetBuiltinVector(device, "roved_AmbientSky", ToVector(sky));
    SetBuiltinVector(device, "roved_AmbientEquator", ToVector(ToShaderColor(m_AmbientEquatorColor)));
    SetBuiltinVector(device, "roved_AmbientGround", ToVector(ToShaderColor(m_AmbientGroundColor)));
    // Sent without ToShaderColor, since UpdateIndirectSpecularColor has already put it in the
    // active colour space.
    SetBuiltinVector(device, "roved_IndirectSpecColor", ToVector(m_IndirectSpecularColor));
}

void RenderSettings::SetUseFog(bool useFog)
{
    // Applied at once, so that the fog values and keywords never disagree with the flag.
    m_Fog = useFog;
    ApplyFog();
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // 0 means no fog and values near 1 full fog: density 0.01 at distance 100 gives 1 - e^-1,
    // about 0.63.
    const float scaled = m_FogDensity * distance;
    return 1.0f - std::exp(-(scaled * scaled));
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

Light* RenderSettings::GetSun() const
{
    // A reference that no longer resolves falls through to the search as well. That can also find
    // nothing, so callers test for null.
    if (Light* sun = m_Sun.Get())
        return sun;
    return FindMainLight(false);
}

void RenderSettings::UpdateLightHalosAndFlares(int32_t kind)
{
    if (kind < 0 || kind > 2)
        return;
    LightManager::ForEachLight([kind](Light& light) {
        // Each test excludes the other kind, which lets kind 0 pass both.
        if (kind != 2)
            light.UpdateHalo();
        if (kind != 1)
            light.UpdateFlare();
    });
}
