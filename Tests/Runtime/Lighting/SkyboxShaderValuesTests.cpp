#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Skybox.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}
} // namespace

TEST_F(LightingTest, SkyShadersSeeTheSunUnlessAProbeRenders)
{
    RenderSettings& settings = InstallRenderSettings();
    SetBuiltinVector(m_Device, "roved_SHAr", Vector4f{1, 1, 1, 1});
    SetupSkyboxShaderValues(m_Device);
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), 0, 0, -1, 0);
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), 0, 0, 0, 0);
    ExpectVector(GetBuiltinVector(m_Device, "roved_SHAr"), 0, 0, 0, 0);

    Light& sun = MakeLight("Sun", kLightDirectional);
    settings.m_Sun = &sun;
    sun.SetColor(ColorRGBAf{1.0f, 0.5f, 0.25f, 1.0f});
    // Pointing the light's forward along +x makes its -z axis point to -x.
    T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.5707963f, 0.0f}, kRotationOrderXYZ));
    SetupSkyboxShaderValues(m_Device);
    const ColorRGBAf& color = sun.GetLightData().m_ShaderParams.color;
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), color.r, color.g, color.b, color.a);
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), -1, 0, 0, 0);

    BeginReflectionProbeRender();
    SetupSkyboxShaderValues(m_Device);
    EndReflectionProbeRender();
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), 0, 0, 0, 0);
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), -1, 0, 0, 0);
}
