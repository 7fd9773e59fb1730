/*
 * Checks how the active color space follows from two installed query functions, and how values
 * convert between gamma and linear space. The queries answer from globals that each table row sets
 * before it asks. The fixture installs them before a test and removes them afterwards, so they do
 * not reach other tests. The conversion test needs no sources.
 */
#include "Runtime/Math/ColorSpace.h"

#include <gtest/gtest.h>

namespace
{
int32_t g_SettingsColorSpace = kGammaColorSpace;
bool g_HasSettings = false;
bool g_HasSRGB = false;

// Fills colorSpace even when it returns false, so the first table row shows that a linear setting
// without settings is ignored.
bool QuerySettings(int32_t& colorSpace)
{
    colorSpace = g_SettingsColorSpace;
    return g_HasSettings;
}
bool QuerySRGB()
{
    return g_HasSRGB;
}

class ActiveColorSpaceTest : public testing::Test
{
protected:
    void SetUp() override { SetActiveColorSpaceSources(ActiveColorSpaceSources{&QuerySettings, &QuerySRGB}); }
    void TearDown() override { SetActiveColorSpaceSources(ActiveColorSpaceSources{}); }
};
} // namespace

TEST_F(ActiveColorSpaceTest, SettingsAndSRGBSupportDecide)
{
    struct Case
    {
        bool hasSettings;
        int32_t settings;
        bool hasSRGB;
        int32_t expected;
    };
    const Case cases[] = {
        {false, kLinearColorSpace, true, kUninitializedColorSpace},
        {true, kLinearColorSpace, true, kLinearColorSpace},
        {true, kLinearColorSpace, false, kGammaColorSpace},
        {true, kGammaColorSpace, true, kGammaColorSpace},
    };
    for (const Case& c : cases)
    {
        g_HasSettings = c.hasSettings;
        g_SettingsColorSpace = c.settings;
        g_HasSRGB = c.hasSRGB;
        EXPECT_EQ(c.expected, GetActiveColorSpace());
        EXPECT_EQ(c.expected, GetStoredActiveColorSpace());
    }
}

TEST_F(ActiveColorSpaceTest, WithoutSourcesThereAreNoSettings)
{
    SetActiveColorSpaceSources(ActiveColorSpaceSources{});
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
    EXPECT_EQ(kUninitializedColorSpace, GetStoredActiveColorSpace());
}

TEST(ColorSpaceConversionTest, TransferCurves)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // For 0.5 the curve gives ((0.5 + 0.055) / 1.055)^2.4 = 0.214, and for 2 it gives 2^2.2 =
    // 4.595.
    const Case cases[] = {
        {0.0f, 0.0f},        {0.04045f, 0.04045f / 12.92f}, // end of the linear segment
        {0.5f, 0.21404114f},                                // mid grey
        {1.0f, 1.0f},        {2.0f, 4.5947938f},            // beyond 1: a 2.2 power
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.linear, GammaToLinearSpace(c.gamma)) << c.gamma;
        EXPECT_NEAR(c.gamma, LinearToGammaSpace(c.linear), 2e-6f) << c.linear;
    }
    // Negative values pass through the linear segment one way and clamp to 0 the other.
    EXPECT_FLOAT_EQ(-1.0f / 12.92f, GammaToLinearSpace(-1.0f));
    EXPECT_EQ(0.0f, LinearToGammaSpace(-1.0f));

    // Alpha is no light intensity and keeps its 0.5 both ways, while the same 0.5 in red becomes
    // 0.214.
    ColorRGBAf linear = GammaToLinearSpace(ColorRGBAf{0.5f, 1.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(0.21404114f, linear.r);
    EXPECT_EQ(0.5f, linear.a);
    EXPECT_EQ(0.5f, LinearToGammaSpace(linear).a);
}
