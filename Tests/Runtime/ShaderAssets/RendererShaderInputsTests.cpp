/*
 * Runs the lightmap part of per-renderer shader setup against a recording device and compares the
 * keywords and texture slots it leaves behind with a table of cases. SetupLightmapTextures gets a
 * scene's lightmap list and one renderer's static and dynamic index, then writes keywords to the
 * pass context and textures to the device's built-in slots. A marker ID placed in the slots
 * beforehand separates a slot that was cleared to 0 from one that was never written. A second test
 * sends decode vectors through the context into a property sheet and reads them back by name.
 */
#include "Runtime/ShaderAssets/RendererShaderInputs.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string EnabledKeywords(const ShaderKeywordSet& keywords)
{
    return keywords.ToString();
}

SharedLightmapSettingsData TwoLightmapsOfEachKind(int32_t mode)
{
    SharedLightmapSettingsData data;
    data.m_LightmapsMode = mode;
    // Two static lightmaps with two textures each, and two realtime ones with three each. The
    // hundreds digit tells the kinds apart, so a texture taken from the wrong list or entry shows
    // up in the failure message.
    data.lightmapTextureIDs = {{TextureID{101}, TextureID{102}}, {TextureID{103}, TextureID{104}}};
    data.realtimeLightmapTextureIDs = {{TextureID{201}, TextureID{202}, TextureID{203}},
                             {TextureID{204}, TextureID{205}, TextureID{206}}};
    return data;
}

// Built-in texture slots 10-14 preset to a marker, to tell assigned from untouched.
void MarkLightmapSlots(GfxDevice& device)
{
    for (int slot = 10; slot <= 14; ++slot)
        device.GetBuiltinValues().textures[slot].texture = TextureID{999};
}

uint32_t Slot(GfxDevice& device, int slot)
{
    return device.GetBuiltinValues().textures[slot].texture.id;
}
} // namespace

TEST(RendererShaderInputs, LightmapKeywordsAndTextures)
{
    ShaderKeyword::InitializeKeywordMap();
    ShaderTestDevice device;
    struct Case
    {
        const char* what;
        int32_t mode;
        uint16_t staticIndex;
        uint16_t dynamicIndex;
        const char* keywords;
        uint32_t slots[5]; // 10-14; 999 = untouched
    };
    // In the second case static index 0 puts 101 and 102 in slots 10 and 11, while dynamic index 3
    // lies past the two entries, so slots 12-14 are cleared to 0 although the keyword stays on. In
    // the combined case dynamic index 0 fills only slots 12 and 13, and 14 keeps the marker.
    const Case cases[] = {
        {"no lightmap", 2, 0xFFFE, 0xFFFF, "LIGHTMAP_OFF DYNAMICLIGHTMAP_OFF", {999, 999, 999, 999, 999}},
        {"separate, dynamic out of range", 2, 0, 3, "LIGHTMAP_ON DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON",
         {101, 102, 0, 0, 0}},
        {"non-directional", 0, 0xFFFF, 1, "LIGHTMAP_OFF DYNAMICLIGHTMAP_ON", {999, 999, 204, 999, 999}},
        {"combined", 1, 1, 0, "LIGHTMAP_ON DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON", {103, 104, 201, 202, 999}},
        {"static out of range", 0, 7, 0xFFFF, "LIGHTMAP_ON DYNAMICLIGHTMAP_OFF", {0, 0, 999, 999, 999}},
    };
    for (const Case& c : cases)
    {
        // The device is shared by all cases, so the marker has to be put back before each one.
        MarkLightmapSlots(device);
        ShaderPassContext context;
        context.keywords.Enable(13); // a directional keyword left from another renderer
        SetupLightmapTextures(TwoLightmapsOfEachKind(c.mode), RendererLightmapIndices{c.staticIndex, c.dynamicIndex},
                              context);
        ShaderKeywordSet expected = ShaderKeywordSet::Parse(c.keywords);
        EXPECT_EQ(EnabledKeywords(context.keywords), EnabledKeywords(expected)) << c.what;
        for (int slot = 10; slot <= 14; ++slot)
            EXPECT_EQ(Slot(device, slot), c.slots[slot - 10]) << c.what << " slot " << slot;
        for (int slot = 10; slot <= 14; ++slot)
        {
            // A slot cleared to 0 still has to get a dimension; only untouched slots are left out.
            if (c.slots[slot - 10] != 999)
            {
                EXPECT_EQ(device.GetBuiltinValues().textures[slot].dimension, 2) << c.what;
            }
        }
    }
}

TEST(RendererShaderInputs, LightmapDecodeValuesGoToTheGlobalSheet)
{
    ShaderPropertySheet global(kMemShader);
    ShaderPassContext context;
    context.globalProperties = &global;
    SetLightmapDecodeValues(Vector4f{2, 0.5f, 0, 0}, Vector4f{4, 0.25f, 0, 0}, context);
    const int32_t staticIndex =
        global.FindPropertyIndex(FastPropertyName::GetID("roved_Lightmap_HDR"), kShaderPropertyVector);
    const int32_t dynamicIndex =
        global.FindPropertyIndex(FastPropertyName::GetID("roved_DynamicLightmap_HDR"), kShaderPropertyVector);
    // A negative index means the property was not added, and the reads below need a valid one.
    ASSERT_GE(staticIndex, 0);
    ASSERT_GE(dynamicIndex, 0);
    EXPECT_EQ(global.GetVector(staticIndex).x, 2.0f);
    EXPECT_EQ(global.GetVector(dynamicIndex).y, 0.25f);
}
