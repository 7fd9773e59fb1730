/*
 * Checks the light and ambient values that SetupSkyboxShaderValues gives to sky shaders. One test
 * follows the sun through its missing, present and probe-rendering cases. The other shows that the
 * ambient probe is replaced by a zero one, handed over in a single property sheet. Both first fill
 * builtins with non-zero values, so a zero read afterwards proves that a write took place.
 */
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Failures are reported at these lines and not at the caller's, which is why the loop in the last
// test adds a trace with the name.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

// Keeps a copy of every per-draw sheet handed over (the caller's sheet is temporary).
class SheetKeepingDevice : public RecordingGfxDevice
{
public:
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override
    {
        ++sheetsCopied;
        lastSheet.CopyFrom(sheet);
        // The base class still gets the call, so the device goes on recording as usual.
        RecordingGfxDevice::SetShaderPropertiesCopied(sheet);
    }

    int sheetsCopied = 0;
    ShaderPropertySheet lastSheet{kMemTempAlloc};
};
} // namespace

TEST_F(LightingTest, SkyShadersSeeTheSunUnlessAProbeRenders)
{
    RenderSettings& settings = InstallRenderSettings();
    SetBuiltinVector(m_Device, "roved_SHAr", Vector4f{1, 1, 1, 1});
    SetupSkyboxShaderValues(m_Device);
    // Without a sun the direction falls back to (0, 0, -1) and the colour is black. A w of 0 marks
    // a direction, not a position.
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), 0, 0, -1, 0);
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), 0, 0, 0, 0);
    ExpectVector(GetBuiltinVector(m_Device, "roved_SHAr"), 0, 0, 0, 0);

    Light& sun = MakeLight("Sun", kLightDirectional);
    settings.m_Sun = &sun;
    sun.SetColor(ColorRGBAf{1.0f, 0.5f, 0.25f, 1.0f});
    // Pointing the light's forward along +x makes its -z axis point to -x.
    T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.5707963f, 0.0f}, kRotationOrderXYZ));
    SetupSkyboxShaderValues(m_Device);
    // The expected colour comes from the light's own shader parameters, not from the value passed
    // to SetColor.
    const ColorRGBAf& color = sun.GetLightData().m_ShaderParams.color;
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), color.r, color.g, color.b, color.a);
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), -1, 0, 0, 0);

    // While a probe renders, the sun's colour is black but its direction stays. The end call comes
    // before the checks so that the probe state is closed again.
    BeginReflectionProbeRender();
    SetupSkyboxShaderValues(m_Device);
    EndReflectionProbeRender();
    ExpectVector(GetBuiltinVector(m_Device, "_LightColor0"), 0, 0, 0, 0);
    ExpectVector(GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"), -1, 0, 0, 0);
}

TEST_F(LightingTest, SkyShadersTakeAZeroProbeThroughOnePerDrawSheet)
{
    InstallRenderSettings();
    SheetKeepingDevice device;
    const char* const names[7] = {"roved_SHAr", "roved_SHAg", "roved_SHAb", "roved_SHBr",
                                  "roved_SHBg", "roved_SHBb", "roved_SHC"};
    for (const char* name : names)
        SetBuiltinVector(device, name, Vector4f{1, 2, 3, 4});
    SetupSkyboxShaderValues(device);

    // The packed form of an all-zero set (only the constant term's w is not zero).
    const SHShaderConstants zero = PackSHShaderConstants(SphericalHarmonicsL2{});
    // The order must match the names above, since the loop pairs the two arrays by index.
    const Vector4f expected[7] = {zero.a[0], zero.a[1], zero.a[2], zero.b[0], zero.b[1], zero.b[2], zero.c};
    // Fatal on failure, because the loop below reads the kept sheet, which holds nothing until one
    // has been handed over.
    ASSERT_EQ(device.sheetsCopied, 1);
    EXPECT_EQ(device.lastSheet.GetPropertyCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(names[i]);
        const int32_t index =
            device.lastSheet.FindPropertyIndex(FastPropertyName::GetID(names[i]), kShaderPropertyVector);
        ASSERT_GE(index, 0);
        const Vector4f& e = expected[i];
        ExpectVector(device.lastSheet.GetVector(index), e.x, e.y, e.z, e.w);
        // The values must also arrive as builtins, replacing the (1, 2, 3, 4) set before the call.
        ExpectVector(GetBuiltinVector(device, names[i]), e.x, e.y, e.z, e.w);
    }
}
