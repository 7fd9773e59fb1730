// What receivers sample shadows with: the shadow keywords, fade data, cascade
// values, the collect shader's subshader choice, the billboard frame and the
// caster draw order.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Rendering/BillboardParams.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSort.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST(ShadowShaderParams, LightShadowDataFadesOverTheLastFifthOfTheDistance)
{
    // The first component is one minus the strength, 1 - 0.75 = 0.25. With a fade distance of 0
    // the second must be infinity, as 100 / 0 gives in floating point, and the last two are 0 and
    // 1, so the term d * z + w is 1 at every distance.
    const Vector4f noFade = CalculateLightShadowData(100.0f, 0.75f, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(noFade.x, 0.25f);
    EXPECT_EQ(noFade.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(noFade.z, 0.0f);
    EXPECT_EQ(noFade.w, 1.0f);

    // With a fade distance of 50 the second component is 100 / 50 = 2. The slope is 1 / (0.2 * 50)
    // = 0.1, and the offset that makes the term 0 at 40 is -4, so at 50 it is 50 * 0.1 - 4 = 1.
    const Vector4f fade = CalculateLightShadowData(100.0f, 1.0f, 50.0f, 50.0f);
    EXPECT_FLOAT_EQ(fade.y, 2.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.1f);
    // The fade term reaches 0 at 40 and 1 at the fade distance.
    EXPECT_NEAR(40.0f * fade.z + fade.w, 0.0f, 1e-5f);
    EXPECT_NEAR(50.0f * fade.z + fade.w, 1.0f, 1e-5f);

    // The sphere's centre is moved ahead of the camera by a fifth of the distance, to 10, and its
    // radius is the other four fifths, 40. Together they reach 50, so the fade still ends at the
    // shadow distance straight ahead.
    ShadowFade sphere;
    EXPECT_TRUE(GetShadowFadeCenterAndType({0, 0, 0}, {0, 0, 1}, false, 90.0f, 1000.0f, 50.0f, true, sphere));
    EXPECT_FLOAT_EQ(sphere.centreAndType.z, 0.2f * 50.0f);
    EXPECT_FLOAT_EQ(sphere.fadeDistance, 0.8f * 50.0f);
    ShadowFade plain;
    // Without the sphere the call returns false and the type in w is 0. The smaller of the two
    // distances passed, 30 and 50, becomes the shadow distance.
    EXPECT_FALSE(GetShadowFadeCenterAndType({1, 2, 3}, {0, 0, 1}, false, 60.0f, 30.0f, 50.0f, false, plain));
    EXPECT_FLOAT_EQ(plain.shadowDistance, 30.0f);
    EXPECT_FLOAT_EQ(plain.centreAndType.w, 0.0f);
}

TEST(ShadowShaderParams, KeywordsByLightAndMode)
{
    // The rows show that the soft keyword needs both shadow type 2 and permission: row two has the
    // type without permission, row three the permission without the type. Split spheres appear for
    // the directional light with projection 1, but not for the spot or point light with the same
    // projection.
    struct Case
    {
        int32_t lightType, shadowType, projection;
        bool screenSpace, softAllowed;
        std::vector<int32_t> on;
    };
    const Case cases[] = {
        {kLightDirectional, 2, 1, true, true, {kKeywordShadowsScreen, kKeywordShadowsSoft, kKeywordShadowsSplitSpheres}},
        {kLightDirectional, 2, 0, false, false, {kKeywordShadowsDepth}},
        {kLightSpot, 1, 1, false, true, {kKeywordShadowsDepth}},
        {kLightPoint, 2, 1, false, true, {kKeywordShadowsCube, kKeywordShadowsSoft}},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        // Two keywords are left on from an imagined earlier light. Three of the four cases don't
        // want the screen keyword, so SetShadowKeywords has to turn off what no longer applies and
        // not just add new ones.
        keywords.Enable(kKeywordShadowsScreen);
        keywords.Enable(kKeywordShadowsSingleCascade);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.projection, c.screenSpace, c.softAllowed);
        // The loop relies on the shadow keywords being numbered without gaps and stops before the
        // single-cascade one. That keyword is therefore not checked here; it counts in the IsEmpty
        // check below, where clearing must remove it as well.
        for (int32_t k = kKeywordShadowsDepth; k < kKeywordShadowsSingleCascade; ++k)
            EXPECT_EQ(keywords.IsEnabled(k), std::count(c.on.begin(), c.on.end(), k) == 1)
                << "light " << c.lightType << " keyword " << k;
        ClearShadowKeywords(keywords);
        EXPECT_TRUE(keywords.IsEmpty());
    }
    // Soft shadows need type 2 and a shadow distance above 0; each refused call breaks one of
    // these two conditions while the capabilities stay at their defaults.
    const GraphicsCaps caps;
    EXPECT_FALSE(AreSoftShadowsEnabled(1, 50.0f, caps));
    EXPECT_FALSE(AreSoftShadowsEnabled(2, 0.0f, caps));
    EXPECT_TRUE(AreSoftShadowsEnabled(2, 50.0f, caps));
}

TEST(ShadowShaderParams, CascadeScalesCompareTheFirstAxis)
{
    Matrix4x4f matrices[4];
    // Each cascade's x axis is half as long as the one before, down to 1/8, while y and z stay at
    // 1. A scale is the first cascade's length divided by this one's, so the last gives 1 / (1/8)
    // = 8; comparing another axis would give 1 throughout.
    for (int k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f{1.0f / float(1 << k), 1.0f, 1.0f});
    const Vector4f scales = CalculateShadowCascadeScales(matrices);
    EXPECT_FLOAT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(scales.w, 8.0f, 1e-4f);
}

TEST(ScreenSpaceShadows, SoftShadowsTakeTheFilteredSubShaderOnCapableDevices)
{
    Shading::Shader shader;
    for (int i = 0; i < 2; ++i)
        shader.subShaders.push_back(new Shading::SubShader());
    // Only the second subshader carries the filter tag. It is chosen when soft shadows are wanted
    // and the level passed is high enough: 30 is, 20 is not. Without soft shadows even level 50
    // falls back to subshader 0.
    shader.subShaders[1]->tags[ShaderTagID("ShadowmapFilter")] = ShaderTagID("PCF_5x5");
    EXPECT_EQ(SelectScreenSpaceShadowSubShader(shader, true, 30), 1);
    EXPECT_EQ(SelectScreenSpaceShadowSubShader(shader, true, 20), 0);
    EXPECT_EQ(SelectScreenSpaceShadowSubShader(shader, false, 50), 0);
    // Tagged as the first subshader: that is the plain one anyway.
    std::swap(shader.subShaders[0], shader.subShaders[1]);
    EXPECT_EQ(SelectScreenSpaceShadowSubShader(shader, true, 30), 0);
}

TEST(ScreenSpaceShadows, MissingCollectShaderWarnsOnce)
{
    // The set of messages already logged outlasts a single test. If an earlier test had caused
    // this warning, it would be suppressed here and the count would be 0 instead of 1.
    ClearLogMessageOnceSet();
    LogCapture log;
    EXPECT_EQ(GetScreenSpaceShadowMaterial(), nullptr);
    EXPECT_EQ(GetScreenSpaceShadowMaterial(), nullptr);
    EXPECT_EQ(log.CountContaining("Screenspace cascaded shadow map support is disabled in graphics settings"), 1u);
}

namespace
{
// The smallest shader a material can be made from here: one subshader, one pass, and a vertex and
// a fragment program with placeholder sources.
const char kCollectShader[] = R"shader(Shader "Test/Collect" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// Puts a graphics settings object whose collect shader is set into its manager slot, since
// GetScreenSpaceShadowMaterial takes no arguments and has to find the shader through it.
class ScreenSpaceShadowMaterialTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        auto* settings = Track(static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault)));
        // The settings refer to the shader by instance ID, not by pointer, so the shader has to
        // exist as a registered object before its ID is stored.
        settings->m_ScreenSpaceShadows.m_Shader.instanceID = NewShader(kCollectShader)->GetInstanceID();
        SetManagerBySlot(kGraphicsSettingsSlot, settings);
    }
    void TearDown() override
    {
        // The material is cached between calls and would outlive this test, so it is dropped
        // first. The slot is then emptied before the base teardown, so that no later test finds
        // this fixture's settings there.
        CleanupScreenSpaceShadowMaterial();
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        ShaderAssetTest::TearDown();
    }
};
} // namespace

// The engine deletes every object at shutdown (hidden ones too); the next use must
// make a new material rather than hand out the deleted one.
TEST_F(ScreenSpaceShadowMaterialTest, TheCollectMaterialIsMadeOnceAndAgainAfterItWasDeleted)
{
    Material* material = GetScreenSpaceShadowMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(GetScreenSpaceShadowMaterial(), material);
    // The ID is saved before the deletion because the object can't be read afterwards. The IDs are
    // compared and not the pointers, as a new material may be given the address of the deleted
    // one.
    const int32_t id = material->GetInstanceID();
    DeleteObject(material);
    Material* again = GetScreenSpaceShadowMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), id);
    // The new material must also be registered, so that looking up its ID leads back to the same
    // object.
    EXPECT_EQ(DereferenceInstanceID(again->GetInstanceID()), again);
}

// ---- Billboards ---------------------------------------------------------------------------------

TEST(BillboardParams, FrameFacesTheCameraAndSurvivesLookingStraightUp)
{
    // The identity view: tangent cross(z, up) = -x, normal cross(up, tangent) = +z.
    const BillboardFrame level = CalculateBillboardFrame(Matrix4x4f{});
    EXPECT_NEAR(level.tangent.x, -1.0f, 1e-6f);
    EXPECT_NEAR(level.normal.z, 1.0f, 1e-6f);
    // atan2(1, 0) is a quarter turn, about 1.571, for a tangent along -x; the first argument has
    // the opposite sign to the tangent's x.
    EXPECT_NEAR(level.angle, std::atan2(1.0f, 0.0f), 1e-6f);

    // Looking straight up: the cross product degenerates; the camera's x axis serves.
    Matrix4x4f up;
    // The x axis is given the length 2 on purpose. A result of 2 proves that the fallback copies
    // the axis, where a normalised one would give 1.
    up.SetRowsFromAxes(Vector3f{2.0f, 0.0f, 0.0f}, Vector3f{0.0f, 0.0f, 1.0f}, Vector3f{0.0f, -1.0f, 0.0f});
    const BillboardFrame vertical = CalculateBillboardFrame(up);
    EXPECT_FLOAT_EQ(vertical.tangent.x, 2.0f); // taken as it is, not normalised
    EXPECT_FLOAT_EQ(vertical.tangent.z, 0.0f);
    // atan2(-2, 0) is negative: a full turn is added.
    EXPECT_NEAR(vertical.angle, std::atan2(-2.0f, 0.0f) + 6.2831855f, 1e-5f);
}

// ---- Caster order -------------------------------------------------------------------------------

TEST(ShadowCasterSort, KeyPacksStateAboveDepth)
{
    // Every field is filled to its limit so that each bit it owns is set. The expected key has all
    // 64 bits set except bit 14, so a field that is shifted wrongly, cut short or overlapping
    // shows up as a different number.
    ShadowCasterKeyFields fields;
    fields.depth = 2.0f; // clamped
    fields.subsetIndex = 0x1FF;
    fields.batchingValue = 0xFFFF;
    fields.customRenderData = true;
    fields.shaderSortID = 0xFFFFFFFF;
    fields.twoSided = true;
    EXPECT_EQ(MakeShadowCasterSortKey(fields), ~uint64_t(0x4000));
    // With equal state the depth decides, and 0.25 sorts before 0.5.
    ShadowCasterKeyFields nearer;
    nearer.depth = 0.25f;
    ShadowCasterKeyFields farther = nearer;
    farther.depth = 0.5f;
    EXPECT_LT(MakeShadowCasterSortKey(nearer), MakeShadowCasterSortKey(farther));
    // Now the farther caster has the lower shader ID. It must sort first although its depth is
    // greater, because the shader's bits lie above those of the depth.
    farther.shaderSortID = 1;
    nearer.shaderSortID = 2;
    EXPECT_LT(MakeShadowCasterSortKey(farther), MakeShadowCasterSortKey(nearer));
}

TEST(ShadowCasterSort, SortsLikeStdSort)
{
    // The fixed seed gives the same records on each run. With 5000 records and only 1000 possible
    // keys, duplicates are certain, so equal keys are covered too.
    std::mt19937_64 random(7);
    std::vector<ShadowCasterSortRecord> records(5000);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = ShadowCasterSortRecord{random() % 1000, int32_t(i), int64_t(i)};
    // The keys are copied before the call because the records are sorted in place.
    std::vector<uint64_t> expected;
    for (const auto& r : records)
        expected.push_back(r.key);
    std::sort(expected.begin(), expected.end());
    SortShadowCasterItems(records.data(), records.size(), nullptr);
    // Only the keys are compared. Records with equal keys may end up in either order, so checking
    // their indices would demand a stability that this test doesn't ask for.
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i].key, expected[i]) << i;
}
