/*
 * Checks quality and graphics settings through their life: the defaults they are created with, the
 * repair of values out of range, the override from the preferences, the reading of older stored
 * layouts and the effect on textures. The fixture registers the camera classes when they are
 * missing, and the tests then create their settings objects by class ID. Older layouts are small
 * structs that write their own bytes and type tree, which are converted into the current class.
 * The preference store is shared state: it has to be set before the settings awake and is cleared
 * after each test.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Textures/Texture.h"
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
        // Registrations last longer than one test, so they run only while the class is still
        // unknown.
        if (Object::GetRTTIByClassID(ClassID::QualitySettings) == nullptr)
        {
            RegisterRuntimeCameraClasses();
            RunClassRegistrations();
        }
    }
    void TearDown() override
    {
        // The store is a local object of the test that sets it, so the global pointer must not be
        // carried into the next test.
        SetPreferenceStore(nullptr);
        SerializeTest::TearDown();
    }
};

// Keeps integers in a map that the test fills directly. Strings are never found and writing them
// does nothing. A missing key returns false and leaves the caller's value untouched, which is how
// "not stored" differs from a stored 0.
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
    // An ASSERT, because the loop below indexes six levels and would run past the end of a shorter
    // list.
    ASSERT_EQ(6, quality->GetLevelCount());
    EXPECT_EQ(5, quality->GetCurrentIndex());
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // The budget grows fourfold with each level: 4 at level 0, 256 at level 3, 4096 at level 5.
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
    // Two kinds of repair are mixed here. Plain ranges clamp to the nearer end, as 12 becomes 7
    // for the LOD level and -1 becomes 0 for the texture quality. Fields that allow only certain
    // values drop to the next lower one, as 3 cascades become 2 and 5 samples become 4.
    level.shadowCascades = 3;
    level.blendWeights = 9;
    level.antiAliasing = 5;
    level.lodBias = -2.0f;
    level.shadows = 7;
    level.textureQuality = -1;
    level.maximumLODLevel = 12;
    // With six levels the last valid index is 5, so 40 ends there.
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

    // Pairs of input and result. The allowed sample counts are 0, 2, 4 and 8, and a value between
    // two of them falls to the lower, so 1 switches antialiasing off and 7 gives 4. Anything above
    // 8 stays at 8.
    const int32_t samples[][2] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {64, 8}};
    for (const auto& sample : samples)
    {
        level.antiAliasing = sample[0];
        level.CheckConsistency();
        EXPECT_EQ(sample[1], level.antiAliasing) << sample[0];
    }

    // This ends the reference to level 0 taken above, which must not be used from here on. An
    // empty list is refilled with a single level, so that there is a current level to return.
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
    // The first case has a preferred value of 0 that is never stored, so the level must stay 2
    // rather than fall to 0. Stored values win but are clamped to the list: -3 gives 0 and 99
    // gives 5.
    for (const auto& test : cases)
    {
        preferences.values.clear();
        if (test.stored)
            preferences.values[QualitySettings::kQualityPreferenceKey] = test.preferred;
        // Set again for each case, so that a level chosen by the case before cannot pass for this
        // one's result.
        quality->m_CurrentQuality = 2;
        quality->AwakeAfterLoad(kAwakeDefault);
        EXPECT_EQ(test.current, quality->GetCurrentIndex()) << test.preferred;
    }
}

TEST_F(RenderingSettingsTest, GraphicsSettingsEntriesAndTheirStoredLayout)
{
    GraphicsSettings* graphics = New<GraphicsSettings>(ClassID::GraphicsSettings);
    // Addresses are compared, not contents, so the lookup has to return the member itself. A copy
    // would fail even with equal values.
    EXPECT_EQ(&graphics->m_Deferred, &graphics->GetBuiltinShaderSettings(7));
    EXPECT_EQ(&graphics->m_MotionVectors, &graphics->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors));
    EXPECT_EQ(&graphics->m_LensFlare, &graphics->GetBuiltinShaderSettings(kBuiltinShaderTypeLensFlare));

    graphics->m_DepthNormals.m_Mode = 0;
    graphics->m_DepthNormals.m_Shader.instanceID = 42;
    graphics->m_ShaderSettings_Tier2.useCascadedShadowMaps = true;
    // The reset puts the mode and the tier settings back to their defaults but keeps the shader
    // reference, as the 42 set above shows.
    graphics->ResetFromContext();
    EXPECT_EQ(1, graphics->m_DepthNormals.m_Mode);
    EXPECT_EQ(42, graphics->m_DepthNormals.m_Shader.instanceID);
    EXPECT_FALSE(graphics->m_ShaderSettings_Tier2.useCascadedShadowMaps);

    TypeTree tree;
    GenerateTypeTree(*graphics, tree, 0);
    EXPECT_EQ(7, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("PPtr<Shader>", FindTypeTreeNodeByPath(tree.Root(), "m_Deferred.m_Shader").GetType());
    // The order of the children is the order of the stored bytes, so moving the mode behind the
    // shader would change the layout.
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(tree.Root(), "m_Deferred").FirstChild().GetType()); // mode first
    EXPECT_STREQ("PPtr<ShaderVariantCollection>",
                 FindTypeTreeNodeByPath(tree.Root(), "m_PreloadedShaders.Array.data").GetType());
    EXPECT_STREQ("PPtr<Material>", FindTypeTreeNodeByPath(tree.Root(), "m_SpritesDefaultMaterial").GetType());
}

// ---- Older stored layouts ----

namespace
{
// A level list with a default level per platform (stored version 4).
struct QualitySettingsVersion4
{
    // The names passed to Transfer and their order make up the stored layout. Changing one here
    // would mean testing a layout that was not the stored one.
    int32_t m_CurrentQuality = 0;
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_DefaultStandaloneQuality = 3;
    int32_t m_DefaultWebPlayerQuality = 3;
    // Differs from both other defaults and from the current level 0, so a result of 4 can only
    // have come from this field.
    int32_t m_DefaultMobileQuality = 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality");
        transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
    }
};

// Six fixed level fields (stored version 3, or 2).
struct QualitySettingsVersion3
{
    // The version is a field, so one struct can write the same six levels under either number and
    // the reader alone makes the difference.
    int16_t version = 3;
    QualitySetting levels[6];
    int32_t m_DefaultMobileQuality = 1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // These are field names in this layout. The levels have no list, so their place in it
        // follows from the field they were stored under.
        const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(levels[i], names[i]);
        transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
    }
};

// The first level layout: v-sync as a switch.
struct QualitySettingVersion1
{
    EngineString name{"Old"};
    int32_t pixelLightCount = 3;
    bool syncToVBL = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        // Pads after the one-byte switch, so that whatever follows starts aligned.
        transfer.Align();
    }
};
} // namespace

TEST_F(RenderingSettingsTest, OlderQualityLayoutsReadIntoTheLevelList)
{
    QualitySettingsVersion4 version4;
    version4.m_QualitySettings.resize(6);
    // All six are renamed, so the built-in names found after reading show that the conversion
    // replaced the stored ones.
    for (QualitySetting& level : version4.m_QualitySettings)
        level.name = EngineString("Custom");
    QualitySettings* quality = New<QualitySettings>(ClassID::QualitySettings);
    ConvertStructBytes(WriteStructBytes(version4), StructTypeTree(version4, "QualitySettings"), *quality,
                       "QualitySettings");
    ASSERT_EQ(6, quality->GetLevelCount());
    EXPECT_EQ(4, quality->GetCurrentIndex()) << "the mobile default";
    EXPECT_EQ("Fastest", std::string(quality->m_QualitySettings[0].name.c_str()));
    EXPECT_EQ("Fantastic", std::string(quality->m_QualitySettings[5].name.c_str()));

    for (int16_t version : {3, 2})
    {
        QualitySettingsVersion3 version3;
        version3.version = version;
        // Marks one level so that it can be followed from the field "Good" to index 3 of the list.
        version3.levels[3].pixelLightCount = 7;
        quality = New<QualitySettings>(ClassID::QualitySettings);
        // A new object already has its six default levels. With the list emptied first, the levels
        // found afterwards must come from the conversion.
        quality->m_QualitySettings.clear();
        ConvertStructBytes(WriteStructBytes(version3), StructTypeTree(version3, "QualitySettings"), *quality,
                           "QualitySettings");
        ASSERT_EQ(6, quality->GetLevelCount()) << version;
        EXPECT_EQ(7, quality->m_QualitySettings[3].pixelLightCount);
        EXPECT_EQ("Good", std::string(quality->m_QualitySettings[3].name.c_str()));
        EXPECT_EQ(1, quality->GetCurrentIndex());
        // Both passes write the same value for this field. Version 3 keeps it as 1, while version
        // 2 ends with 0 whatever was written.
        EXPECT_EQ(version == 2 ? 0 : 1, quality->m_QualitySettings[5].shadowProjection) << version;
    }

    // The old switch becomes a count: true reads as a v-sync count of 1.
    QualitySettingVersion1 version1;
    QualitySetting level;
    ConvertStructBytes(WriteStructBytes(version1), StructTypeTree(version1, "QualitySetting"), level, "QualitySetting");
    EXPECT_EQ(3, level.pixelLightCount);
    EXPECT_EQ(1, level.vSyncCount);
}

TEST_F(RenderingSettingsTest, ApplyingALevelSetsTextureFilteringAndTheMipLimit)
{
    QualitySettings* quality = New<QualitySettings>(ClassID::QualitySettings);
    quality->m_CurrentQuality = 0; // Fastest: no anisotropy, one mip skipped
    quality->ApplySettings();
    EXPECT_EQ(0, Texture::GetAnisotropicFilteringMode());
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    // Setting the index alone changes nothing in the textures until ApplySettings runs. The second
    // level moves both values in opposite directions, filtering from 0 to 2 and the mip limit from
    // 1 to 0, so neither can be left over from the first.
    quality->m_CurrentQuality = 5;
    quality->ApplySettings();
    EXPECT_EQ(2, Texture::GetAnisotropicFilteringMode());
    EXPECT_EQ(0, Texture::GetMasterTextureLimit());
}
