/*
 * Accumulates ambient and directional light as nine coefficients per colour channel, then repacks
 * them for shaders. The adding methods only add to what is already stored, so a reused value has
 * to be cleared before a new set of lights goes in. The stored coefficients already carry the
 * basis normalisation, so packing only has to match them to plain polynomials of the normal.
 */
#include "Runtime/Math/SphericalHarmonics.h"

void ClearSHL2Coefficients(SphericalHarmonicsL2& value)
{
    value = SphericalHarmonicsL2();
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // The colour goes in unscaled: 0.2 added here raises the evaluated lighting by 0.2 for every
    // normal.
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

// Nothing normalises d: a longer vector would inflate the linear and quadratic terms but not the
// constant one.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    // Each basis value: the function's normalisation, times the same normalisation
    // scaled by its band's cosine-lobe weight (1, 2/3, 1/4), times its polynomial.
    const float basis[kCoefficientCount] = {
        0.2820948f * 0.28209478f,
        0.48860252f * 0.32573497f * d.y,
        0.48860252f * 0.32573497f * d.z,
        0.48860252f * 0.32573497f * d.x,
        1.0925485f * 0.2731371f * (d.x * d.y),
        1.0925485f * 0.2731371f * (d.y * d.z),
        0.9461747f * 0.07884789f * (d.z * d.z - 0.33333334f),
        1.0925485f * 0.2731371f * (d.x * d.z),
        0.54627424f * 0.13656855f * (d.x * d.x - d.y * d.y),
    };
    const float channels[3] = {color.r * 2.956793f, color.g * 2.956793f, color.b * 2.956793f};
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kCoefficientCount; ++i)
            GetCoefficient(channel, i) += channels[channel] * basis[i];
}

SHShaderConstants PackSHShaderConstants(const SphericalHarmonicsL2& sh)
{
    SHShaderConstants packed;
    for (int channel = 0; channel < 3; ++channel)
    {
        const auto k = [&](int i) { return sh.GetCoefficient(channel, i); };
        // The constant term absorbs the "−1" of 3z² − 1, leaving z² alone for b.z.
        packed.a[channel] = Vector4f{k(3), k(1), k(2), k(0) - k(6)};
        // With k(0) = 1 and k(6) = 0.1, a.w is 0.9 and b.z is 0.3, so a normal along z gets 1.2,
        // which is 1 + 0.1 · (3 − 1).
        packed.b[channel] = Vector4f{k(4), k(5), 3.0f * k(6), k(7)};
    }
    packed.c = Vector4f{sh.GetCoefficient(0, 8), sh.GetCoefficient(1, 8), sh.GetCoefficient(2, 8), 1.0f};
    return packed;
}
