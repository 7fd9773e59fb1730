/*
 * Checks how lighting coefficients are built, combined and packed for shaders, with nine floats
 * per colour channel in one flat array. The first test and the last one pin down what a
 * directional light contributes, against worked numbers and against signs. The packing test fills
 * a set at random and evaluates it twice, through EvaluateSH and through the packed vectors, so
 * the two forms must describe the same polynomial in the normal.
 */
#include "Runtime/Math/SphericalHarmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

TEST(SphericalHarmonicsTest, DirectionalLightCoefficientsPerChannel)
{
    SphericalHarmonicsL2 sh;
    // The direction already has length 1 (0.2304 + 0.36 + 0.4096). Green at 0.5 must give half of
    // red, and blue at 0 must give exact zeros.
    sh.AddDirectionalLight(Vector3f{0.48f, 0.6f, 0.64f}, ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f});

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
    // Channels lie one after another, so green starts at index 9, and GetCoefficient returns a
    // reference into the array.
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
    light.AddDirectionalLight(Vector3f{0, 1, 0}, ColorRGBAf{1, 1, 1, 1});

    SphericalHarmonicsL2 sum = ambient;
    // Weight 2 and then a plain Add make three lights on top of the ambient. Rounding differs from
    // a single 3x product, hence the comparison within a few ulps.
    sum.AddWeighted(light, 2.0f);
    sum.Add(light);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(ambient.sh[i] + 3.0f * light.sh[i], sum.sh[i]) << i;

    ClearSHL2Coefficients(sum);
    EXPECT_EQ(SphericalHarmonicsL2(), sum);
}

namespace
{
float EvaluateSH(const SphericalHarmonicsL2& sh, int channel, const Vector3f& n)
{
    // The order must match the coefficient indices. No normalising factors appear here because the
    // coefficients already contain them.
    const float basis[9] = {1.0f,      n.y,       n.z, n.x, n.x * n.y, n.y * n.z, 3.0f * n.z * n.z - 1.0f,
                            n.x * n.z, n.x * n.x - n.y * n.y};
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i)
        sum += sh.GetCoefficient(channel, i) * basis[i];
    return sum;
}

float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
} // namespace

TEST(SphericalHarmonicsTest, ShaderPackingEvaluatesToTheSameLighting)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    SphericalHarmonicsL2 sh;
    for (float& coefficient : sh.sh)
        coefficient = value(random);
    const SHShaderConstants packed = PackSHShaderConstants(sh);
    EXPECT_EQ(1.0f, packed.c.w);

    for (int sample = 0; sample < 100; ++sample)
    {
        Vector3f n{value(random), value(random), value(random)};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Dividing by a tiny length would magnify rounding error, so such a sample is skipped.
        if (length < 0.01f)
            continue;
        n = Vector3f{n.x / length, n.y / length, n.z / length};
        // a and b hold one vector per channel, but c holds one number per channel in x, y and z.
        const float channelC[3] = {packed.c.x, packed.c.y, packed.c.z};
        for (int channel = 0; channel < 3; ++channel)
        {
            const float shader = Dot(packed.a[channel], Vector4f{n.x, n.y, n.z, 1.0f}) +
                                 Dot(packed.b[channel], Vector4f{n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z}) +
                                 channelC[channel] * (n.x * n.x - n.y * n.y);
            EXPECT_NEAR(EvaluateSH(sh, channel, n), shader, 1e-5f) << sample << " " << channel;
        }
    }
}

TEST(SphericalHarmonicsTest, ALightAlongYRaisesTheUpperTermsOnly)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f{0, 1, 0}, ColorRGBAf{1, 1, 1, 1});
    for (int channel = 0; channel < 3; ++channel)
    {
        // For the normal (0, 1, 0) the basis terms 6 and 8 are both -1, and the terms listed as
        // unchanged have x or z as a factor.
        EXPECT_GT(sh.GetCoefficient(channel, 0), 0.0f);
        EXPECT_GT(sh.GetCoefficient(channel, 1), 0.0f);
        EXPECT_LT(sh.GetCoefficient(channel, 6), 0.0f);
        EXPECT_LT(sh.GetCoefficient(channel, 8), 0.0f);
        for (int unchanged : {2, 3, 4, 5, 7})
            EXPECT_EQ(0.0f, sh.GetCoefficient(channel, unchanged)) << unchanged;
    }
    // Only the quadratic term of coefficient 6: a = −v in w, b = 3v in z.
    SphericalHarmonicsL2 zonal;
    // 0.5 * (3z² - 1) is 1.5z² - 0.5, which floats hold exactly.
    zonal.GetCoefficient(1, 6) = 0.5f;
    const SHShaderConstants packed = PackSHShaderConstants(zonal);
    EXPECT_EQ((Vector4f{0, 0, 0, -0.5f}), packed.a[1]);
    EXPECT_EQ((Vector4f{0, 0, 1.5f, 0}), packed.b[1]);
}
