#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<uint8_t> Uncovered(int32_t width, int32_t height)
{
    return std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0);
}

void Put(std::vector<uint8_t>& image, int32_t width, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* t = &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
    t[0] = r;
    t[1] = g;
    t[2] = b;
    t[3] = a;
}
} // namespace

TEST(GIMetaPassImages, OneCoveredTexelDilatesToItsNeighbours)
{
    std::vector<uint8_t> image = Uncovered(3, 3), out = Uncovered(3, 3);
    Put(image, 3, 1, 1, 200, 100, 50, 255);
    DilateOnce(image.data(), out.data(), 3, 3, nullptr);
    for (size_t t = 0; t < 9; ++t)
    {
        EXPECT_EQ(out[t * 4 + 0], 200) << t;
        EXPECT_EQ(out[t * 4 + 1], 100) << t;
        EXPECT_EQ(out[t * 4 + 2], 50) << t;
        EXPECT_EQ(out[t * 4 + 3], 255) << t;
    }
    // With identifiers, a neighbour of another surface takes nothing.
    std::vector<uint32_t> ids(9, 1);
    ids[0] = 2;
    out = Uncovered(3, 3);
    DilateOnce(image.data(), out.data(), 3, 3, ids.data());
    EXPECT_EQ(out[3], 0) << "texel 0 keeps its uncovered content";
    EXPECT_EQ(out[4 * 2 + 3], 255);
    // Nothing covered stays all zero.
    std::vector<uint8_t> empty = Uncovered(4, 4), dilated(64, 0);
    DilateAndDownsample(empty.data(), 4, 4, 0, 2, dilated.data(), nullptr);
    EXPECT_EQ(std::count(dilated.begin(), dilated.end(), 0), 64);
}

TEST(GIMetaPassImages, DownsampleSwizzleAndTheDestinationSize)
{
    std::vector<uint8_t> image = Uncovered(4, 2);
    const uint8_t values[8] = {1, 2, 3, 5, 10, 20, 30, 41};
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 2; ++y)
            Put(image, 4, x, y, values[x + 4 * y], 0, 0, 255);
    DownsampleBox2x2(image.data(), 4, 2);
    EXPECT_EQ(image[0], (1 + 2 + 10 + 20) >> 2) << "the floor of the 2 x 2 average";
    EXPECT_EQ(image[4], (3 + 5 + 30 + 41) >> 2);

    uint8_t argb[8] = {9, 1, 2, 3, 8, 4, 5, 6};
    SwizzleARGBToRGBA(argb, 2);
    const uint8_t rgba[8] = {1, 2, 3, 9, 4, 5, 6, 8};
    EXPECT_EQ(std::memcmp(argb, rgba, 8), 0);

    LogCapture log;
    std::vector<uint8_t> source = Uncovered(4, 4), destination(16, 0xAB);
    EXPECT_FALSE(FinishGIImage(source.data(), 4, 4, destination.data(), 12, 1, 1, true, nullptr));
    EXPECT_EQ(destination[0], 0xAB) << "nothing written into a short destination";
    EXPECT_TRUE(log.Contains("The GI image needs 16 bytes, the destination holds 12"));
    EXPECT_TRUE(FinishGIImage(source.data(), 4, 4, destination.data(), 16, 1, 1, true, nullptr));
    EXPECT_EQ(destination[0], 0);
}

TEST_F(LightingTest, MetaPassNeedsADeviceAndSetsItsGlobals)
{
    LogCapture log;
    GfxDevice* device = FindGfxDevice();
    SetGfxDevice(nullptr);
    uint8_t destination[16];
    EXPECT_FALSE(RenderGIAlbedo(2, 2, nullptr, 0, destination, sizeof(destination), 0, 0, 1, false, nullptr));
    EXPECT_TRUE(log.Contains("Error: Global Illumination requires a graphics device to render albedo."));
    SetGfxDevice(device);
    // The null device (renderer 4) cannot render either.
    log.Clear();
    m_Device.SetRenderer(4);
    EXPECT_FALSE(RenderGIAlbedo(2, 2, nullptr, 0, destination, sizeof(destination), 0, 0, 1, false, nullptr));
    EXPECT_EQ(log.CountContaining("Error: Global Illumination requires a graphics device to render albedo."), 1u);
    // A device that reads nothing back fails without the message.
    log.Clear();
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    EXPECT_FALSE(RenderGIAlbedo(2, 2, nullptr, 0, destination, sizeof(destination), 0, 0, 1, false, nullptr));
    EXPECT_EQ(log.Count(), 0u);

    auto& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    settings.m_GISettings.m_AlbedoBoost = 2.0f;
    SetManagerBySlot(kLightmapSettingsSlot, &settings);
    ShaderPropertySheet sheet(kMemTempAlloc);
    ShaderPropertySheet* saved = GetDefaultPassContext().globalProperties;
    GetDefaultPassContext().globalProperties = &sheet;
    SetMetaPassGlobals(2, kGIImageEmission);
    const int32_t boost = sheet.FindPropertyIndex(FastPropertyName::GetID("roved_OneOverOutputBoost"), kShaderPropertyFloat);
    ASSERT_GE(boost, 0);
    EXPECT_FLOAT_EQ(sheet.GetFloat(boost), 0.5f);
    const int32_t control =
        sheet.FindPropertyIndex(FastPropertyName::GetID("roved_MetaFragmentControl"), kShaderPropertyVector);
    ASSERT_GE(control, 0);
    EXPECT_EQ(sheet.GetVector(control).x, 0.0f) << "emission without flag 1";
    EXPECT_EQ(sheet.GetVector(control).y, 1.0f);
    GetDefaultPassContext().globalProperties = saved;
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
}
