/*
 * Provides a plain four-float colour whose operators work on each channel, treat alpha like the
 * others and never clamp, so results may leave the range 0 to 1.
 */
#pragma once

#include <type_traits>

// A colour of four floats r, g, b, a.
struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    bool operator==(const ColorRGBAf&) const = default;
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf{x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf{c.r * s, c.g * s, c.b * s, c.a * s};
}
// Channel-wise product.
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf{x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

// Guarantees four tightly packed floats that can be copied as raw bytes.
static_assert(std::is_trivially_copyable_v<ColorRGBAf> && sizeof(ColorRGBAf) == 16);
