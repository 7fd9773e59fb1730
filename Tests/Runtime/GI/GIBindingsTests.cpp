// What scripts read of the probes' light: the lit shaders' SH sum at a position
// and facing.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/GIBindings.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class GIProbeAmbientTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        InstallRenderSettings();
        m_Settings = &NewObject<LightmapSettings>(ClassID::LightmapSettings);
        SetManagerBySlot(kLightmapSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        SetManagerBySlot(kLightmapSettingsSlot, nullptr);
        LightingTest::TearDown();
    }
    // Eight probes on the corners of a 2-unit cube around the origin, all lit alike.
    void AddProbes(const SphericalHarmonicsL2& light)
    {
        LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
        std::vector<Vector3f> positions;
        for (int i = 0; i < 8; ++i)
            positions.push_back(Vector3f{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
        std::string error;
        ASSERT_TRUE(BuildProbeTetrahedralization(positions, probes.m_Data.m_Tetrahedralization, error)) << error;
        for (const Vector3f& p : positions)
            probes.m_Data.m_Positions.push_back(p);
        probes.m_BakedCoefficients.resize(positions.size(), light);
        m_Settings->m_LightProbes = PPtr<LightProbes>(&probes);
    }

    LightmapSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(GIProbeAmbientTest, TheProbesLightIsTheShadersSumAndBlackWithoutProbes)
{
    const Vector3f towardsCamera{0.0f, 0.0f, -1.0f};
    EXPECT_EQ((ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}), GetProbeAmbientAt(Vector3f{}, towardsCamera)) << "no probes";

    // A flat ambient colour comes back whichever way the surface faces.
    SphericalHarmonicsL2 flat;
    ClearSHL2Coefficients(flat);
    flat.AddAmbient(ColorRGBAf{0.4f, 0.2f, 0.1f, 1.0f});
    AddProbes(flat);
    for (const Vector3f& normal : {towardsCamera, Vector3f{1.0f, 0.0f, 0.0f}, Vector3f{0.0f, 1.0f, 0.0f}})
    {
        const ColorRGBAf ambient = GetProbeAmbientAt(Vector3f{0.2f, -0.3f, 0.1f}, normal);
        EXPECT_NEAR(0.4f, ambient.r, 1e-4f);
        EXPECT_NEAR(0.2f, ambient.g, 1e-4f);
        EXPECT_NEAR(0.1f, ambient.b, 1e-4f);
    }

    // Red light from the camera's side: a surface facing it gets it, one facing
    // away next to nothing, and never a negative amount.
    SphericalHarmonicsL2 red;
    ClearSHL2Coefficients(red);
    red.AddDirectionalLight(towardsCamera, ColorRGBAf{1.0f, 0.0f, 0.0f, 1.0f});
    AddProbes(red);
    const ColorRGBAf facing = GetProbeAmbientAt(Vector3f{}, towardsCamera);
    const ColorRGBAf away = GetProbeAmbientAt(Vector3f{}, Vector3f{0.0f, 0.0f, 1.0f});
    EXPECT_GT(facing.r, 0.5f);
    EXPECT_EQ(0.0f, facing.g);
    EXPECT_LT(away.r, 0.1f * facing.r) << "the L2 band leaves a little behind";
    EXPECT_GE(away.r, 0.0f);
}
