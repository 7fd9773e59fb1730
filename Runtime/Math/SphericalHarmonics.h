#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <type_traits>

// Order-2 spherical harmonics for ambient light and light probes: nine coefficients
// for red, then nine for green, then nine for blue. Alpha is never stored.
struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kFloatCount = 27;

    float sh[kFloatCount] = {};

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds the colour to the constant coefficient of each channel.
    void AddAmbient(const ColorRGBAf& color);
    // Adds a directional light shining from the unit direction with the given colour.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);

    bool operator==(const SphericalHarmonicsL2&) const = default;
};

static_assert(std::is_trivially_copyable_v<SphericalHarmonicsL2> && sizeof(SphericalHarmonicsL2) == 108);

// Sets all 27 coefficients to 0.
void ClearSHL2Coefficients(SphericalHarmonicsL2& value);

// The coefficients as shaders read them ("roved_SHAr", "roved_SHAg", "roved_SHAb",
// "roved_SHBr", "roved_SHBg", "roved_SHBb", "roved_SHC"): for channel c and unit n,
// dot(a[c], (n, 1)) + dot(b[c], (xy, yz, z², xz)) + c[c] · (x² − y²) is the lighting.
struct SHShaderConstants
{
    Vector4f a[3];
    Vector4f b[3];
    Vector4f c;
};
SHShaderConstants PackSHShaderConstants(const SphericalHarmonicsL2& sh);
