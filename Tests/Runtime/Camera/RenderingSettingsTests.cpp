#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class RenderingSettingsTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::QualitySettings) == nullptr)
        {
            RegisterRuntimeCameraClasses();
            RunClassRegistrations();
        }
    }
    void TearDown() override
    {
        SetPreferenceStore(nullptr);
        SerializeTest::TearDown();
    }
};

class IntegerPreferences : public PreferenceStore
{
public:
    bool GetString(const std::string&, std::string&) const override { return false; }
    void SetString(const std::string&, const std::string&) override {}
    bool GetInt(const std::string& key, int32_t& value) const override
    {
        auto found = values.find(key);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    std::map<std::string, int32_t> values;
};
} // namespace

TEST_F(RenderingSettingsTest, TheDefaultQualityLevelsEndWithFantasticCurrent)
{
    QualitySettings* quality = New<QualitySettings>(ClassID::QualitySettings);
    ASSERT_EQ(6, quality->GetLevelCount());
    EXPECT_EQ(5, quality->GetCurrentIndex());
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const int32_t budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (int32_t level = 0; level < 6; ++level)
    {
        const QualitySetting& setting = quality->m_QualitySettings[size_t(level)];
        EXPECT_EQ(names[level], std::string(setting.name.c_str()));
        EXPECT_EQ(budgets[level], setting.particleRaycastBudget);
        EXPECT_EQ(1, setting.shadowProjection);
        EXPECT_EQ(2, setting.asyncUploadTimeSlice);
        EXPECT_FLOAT_EQ(0.46666667f, setting.shadowCascade4Split.z);
    }
    EXPECT_EQ(4, quality->GetCurrent().shadowCascades);
    EXPECT_EQ(2, quality->m_QualitySettings[1].blendWeights);
    EXPECT_TRUE(quality->m_QualitySettings[3].softVegetation);
    EXPECT_FALSE(quality->m_QualitySettings[3].softParticles);
}

TEST_F(RenderingSettingsTest, StoredQualityValuesAreClampedIntoTheirRanges)
{
    QualitySettings* quality = New<QualitySettings>(ClassID::QualitySettings);
    QualitySetting& level = quality->m_QualitySettings[0];
    level.shadowCascades = 3;
    level.blendWeights = 9;
    level.antiAliasing = 5;
    level.lodBias = -2.0f;
    level.shadows = 7;
    level.textureQuality = -1;
    level.maximumLODLevel = 12;
    quality->m_CurrentQuality = 40;
    quality->CheckConsistency();
    EXPECT_EQ(2, level.shadowCascades);
    EXPECT_EQ(4, level.blendWeights);
    EXPECT_EQ(4, level.antiAliasing);
    EXPECT_EQ(0.0f, level.lodBias);
    EXPECT_EQ(2, level.shadows);
    EXPECT_EQ(0, level.textureQuality);
    EXPECT_EQ(7, level.maximumLODLevel);
    EXPECT_EQ(5, quality->m_CurrentQuality);

    const int32_t samples[][2] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {64, 8}};
    for (const auto& sample : samples)
    {
        level.antiAliasing = sample[0];
        level.CheckConsistency();
        EXPECT_EQ(sample[1], level.antiAliasing) << sample[0];
    }

    quality->m_QualitySettings.clear();
    quality->CheckConsistency();
    ASSERT_EQ(1, quality->GetLevelCount());
    EXPECT_EQ("Good", std::string(quality->GetCurrent().name.c_str()));
}

TEST_F(RenderingSettingsTest, AQualityLevelInThePreferencesOverridesTheStoredOne)
{
    IntegerPreferences preferences;
    SetPreferenceStore(&preferences);
    QualitySettings* quality = New<QualitySettings>(ClassID::QualitySettings);
    quality->m_CurrentQuality = 2;

    const struct
    {
        bool stored;
        int32_t preferred;
        int32_t current;
    } cases[] = {{false, 0, 2}, {true, 4, 4}, {true, -3, 0}, {true, 99, 5}};
    for (const auto& test : cases)
    {
        preferences.values.clear();
        if (test.stored)
            preferences.values[QualitySettings::kQualityPreferenceKey] = test.preferred;
        quality->m_CurrentQuality = 2;
        quality->AwakeAfterLoad(kAwakeDefault);
        EXPECT_EQ(test.current, quality->GetCurrentIndex()) << test.preferred;
    }
}

TEST_F(RenderingSettingsTest, GraphicsSettingsEntriesAndTheirStoredLayout)
{
    GraphicsSettings* graphics = New<GraphicsSettings>(ClassID::GraphicsSettings);
    EXPECT_EQ(&graphics->m_Deferred, &graphics->GetBuiltinShaderSettings(7));
    EXPECT_EQ(&graphics->m_MotionVectors, &graphics->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors));
    EXPECT_EQ(&graphics->m_LensFlare, &graphics->GetBuiltinShaderSettings(kBuiltinShaderTypeLensFlare));

    graphics->m_DepthNormals.m_Mode = 0;
    graphics->m_DepthNormals.m_Shader.instanceID = 42;
    graphics->m_ShaderSettings_Tier2.useCascadedShadowMaps = true;
    graphics->ResetFromContext();
    EXPECT_EQ(1, graphics->m_DepthNormals.m_Mode);
    EXPECT_EQ(42, graphics->m_DepthNormals.m_Shader.instanceID);
    EXPECT_FALSE(graphics->m_ShaderSettings_Tier2.useCascadedShadowMaps);

    TypeTree tree;
    GenerateTypeTree(*graphics, tree, 0);
    EXPECT_EQ(7, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("PPtr<Shader>", FindTypeTreeNodeByPath(tree.Root(), "m_Deferred.m_Shader").GetType());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(tree.Root(), "m_Deferred").FirstChild().GetType()); // mode first
    EXPECT_STREQ("PPtr<ShaderVariantCollection>",
                 FindTypeTreeNodeByPath(tree.Root(), "m_PreloadedShaders.Array.data").GetType());
    EXPECT_STREQ("PPtr<Material>", FindTypeTreeNodeByPath(tree.Root(), "m_SpritesDefaultMaterial").GetType());
}
