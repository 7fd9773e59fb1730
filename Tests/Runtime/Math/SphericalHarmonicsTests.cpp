#include "Runtime/Math/SphericalHarmonics.h"

#include <gtest/gtest.h>

TEST(SphericalHarmonicsTest, DirectionalLightCoefficientsPerChannel)
{
    SphericalHarmonicsL2 sh;
    AddDirectionalLightSH(sh, Vector3f{0.48f, 0.6f, 0.64f}, ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f});

    // Single-precision values of the projected and cosine-convolved light.
    const float red[9] = {0.23529410f, 0.28235292f,  0.30117640f, 0.22588232f,  0.25411764f,
                          0.33882353f, 0.016823525f, 0.27105880f, -0.028588239f};
    const float green[9] = {0.11764705f, 0.14117646f,   0.15058820f, 0.11294116f,  0.12705882f,
                            0.16941176f, 0.0084117623f, 0.13552940f, -0.014294120f};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(red[i], sh.GetCoefficient(0, i)) << i;
        EXPECT_FLOAT_EQ(green[i], sh.GetCoefficient(1, i)) << i;
        EXPECT_EQ(0.0f, sh.GetCoefficient(2, i)) << i;
    }
    EXPECT_EQ(&sh.sh[9], &sh.GetCoefficient(1, 0));
}

TEST(SphericalHarmonicsTest, SetsCombine)
{
    SphericalHarmonicsL2 ambient;
    ambient.AddAmbient(ColorRGBAf{1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(1.0f, ambient.sh[0]);
    EXPECT_EQ(2.0f, ambient.sh[9]);
    EXPECT_EQ(3.0f, ambient.sh[18]);

    SphericalHarmonicsL2 light;
    AddDirectionalLightSH(light, Vector3f{0, 1, 0}, ColorRGBAf{1, 1, 1, 1});

    SphericalHarmonicsL2 sum = ambient;
    sum.AddWeightedSH(light, 2.0f);
    sum.AddSH(light);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(ambient.sh[i] + 3.0f * light.sh[i], sum.sh[i]) << i;

    sum.Clear();
    EXPECT_EQ(SphericalHarmonicsL2(), sum);
}
