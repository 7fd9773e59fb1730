/*
 * Checks the saved form of material properties, kept in maps by name, against a property sheet.
 * AssignDefinedPropertiesTo copies saved values into the sheet for names it declares, and
 * AddMissingPropertiesFrom goes the other way and adds entries the maps lack. Texture scale and
 * offset belong to the saved texture entry but form a separate _ST vector in the sheet.
 */
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/RovedPropertySheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
FastPropertyName SavedName(const char* text)
{
    return FastPropertyName::GetID(text);
}

// Keeps the order in which the pairs come, so a test can compare the order as well as the content.
template <typename Pairs> std::vector<std::string> NamesOf(const Pairs& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.emplace_back(pair.first.GetName());
    return names;
}
} // namespace

TEST(RovedPropertySheet, SortedListsFollowTheNameTextsNotTheIDs)
{
    RovedPropertySheet saved;
    saved.m_Floats[SavedName("_Metallic")] = 0.5f; // registered first: the smaller ID
    saved.m_Floats[SavedName("_Cutoff")] = 0.25f;
    saved.m_Colors[SavedName("_TintB")] = {};
    saved.m_Colors[SavedName("_Color")] = {};
    EXPECT_EQ(NamesOf(saved.GetSortedFloats()), (std::vector<std::string>{"_Cutoff", "_Metallic"}));
    EXPECT_EQ(NamesOf(saved.GetSortedColors()), (std::vector<std::string>{"_Color", "_TintB"}));
}

TEST(RovedPropertySheet, AssignsOnlyWhatTheSheetDeclares)
{
    RovedPropertySheet saved;
    saved.m_Colors[SavedName("_Color")] = {0.5f, 0.25f, 1, 1};
    saved.m_Floats[SavedName("_Metallic")] = 0.75f;
    // 1.0000004 lies a few float steps above 1 and must arrive unrounded, which is why the check
    // below compares exactly.
    saved.m_TexEnvs[SavedName("_MainTex")] = RovedTexEnv{{2, 1.0000004f}, {0, 0}, 0};

    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(SavedName("_Color"), {1, 1, 1, 1}, kShaderPropertyFlagColor);
    sheet.AddTexture(SavedName("_MainTex"), kTexDim2D, "white");
    saved.AssignDefinedPropertiesTo(sheet);

    const Vector4f color = sheet.GetVector(sheet.FindPropertyIndex(SavedName("_Color"), kShaderPropertyVector));
    EXPECT_FLOAT_EQ(color.y, 0.25f);
    // A name the sheet does not declare is not added to it, yet its saved value stays in the map.
    EXPECT_EQ(sheet.FindFloatOffset(SavedName("_Metallic")), -1);
    EXPECT_EQ(saved.m_Floats.count(SavedName("_Metallic")), 1u);
    const Vector4f st = sheet.GetVector(sheet.FindPropertyIndex(SavedName("_MainTex_ST"), kShaderPropertyVector));
    EXPECT_EQ(st.x, 2.0f);
    EXPECT_EQ(st.y, 1.0000004f);
}

TEST(RovedPropertySheet, AddMissingLeavesCompanionsOutAndReportsAdditions)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.AddTexture(SavedName("_MainTex"), kTexDim2D, "white");
    sheet.SetFloat(SavedName("_Glossiness"), 0, 0.5f);
    sheet.SetVector(SavedName("_Color"), {0.5f, 0.5f, 0.5f, 1}, kShaderPropertyFlagColor);

    RovedPropertySheet saved;
    EXPECT_TRUE(saved.AddMissingPropertiesFrom(sheet));
    // The sheet holds _MainTex_ST as a vector, but it must not turn up as a saved colour; it
    // belongs to the texture entry, here with scale 1, 1 and offset 0, 0.
    EXPECT_EQ(saved.m_Colors.count(SavedName("_MainTex_ST")), 0u);
    ASSERT_EQ(saved.m_Colors.count(SavedName("_Color")), 1u);
    EXPECT_NEAR(saved.m_Colors[SavedName("_Color")].r, 0.5f, 1e-5f);
    EXPECT_EQ(saved.m_TexEnvs[SavedName("_MainTex")], (RovedTexEnv{{1, 1}, {0, 0}, 0}));
    EXPECT_EQ(saved.m_Floats[SavedName("_Glossiness")], 0.5f);

    saved.m_Floats[SavedName("_Glossiness")] = 0.9f;
    // Nothing is missing now, so the result is false and the sheet's 0.5 does not overwrite the
    // edited 0.9.
    EXPECT_FALSE(saved.AddMissingPropertiesFrom(sheet));
    EXPECT_EQ(saved.m_Floats[SavedName("_Glossiness")], 0.9f);
}
