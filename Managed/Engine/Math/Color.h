/*
 * Defines the float and byte colour values with their arithmetic and conversions. Color borrows
 * equality and hashing from Vector4 by passing its channels on in r, g, b, a order. The free
 * operators forward to the op_ methods, so C++ code and scripts share one implementation. Color32
 * clamps and scales when it is made from a Color and divides by 255 on the way back.
 */
#pragma once

// RovedEngine.Color (four float channels, never clamped on storage) and
// RovedEngine.Color32 (four bytes; r is the low byte of the little-endian word).

#include "Managed/Engine/Math/Vector4.h"

namespace RovedEngine
{
struct Color
{
    float r;
    float g;
    float b;
    float a;

    void Ctor(float red, float green, float blue, float alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    // Without an alpha the colour is opaque.
    void Ctor(float red, float green, float blue) { Ctor(red, green, blue, 1.0f); }

    static Color get_red() { return Color{1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_blue() { return Color{0.0f, 0.0f, 1.0f, 1.0f}; }
    static Color get_white() { return Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color get_black() { return Color{0.0f, 0.0f, 0.0f, 1.0f}; }
    // 235/255 and 4/255 rounded to float.
    static Color get_yellow() { return Color{1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }
    static Color get_grey() { return Color{0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color get_clear() { return Color{0.0f, 0.0f, 0.0f, 0.0f}; }

    static Color Lerp(Color from, Color to, float t)
    {
        // Holding t to 0..1 prevents extrapolation: from 0.2 to 0.6, t = 0.5 gives 0.2 + 0.4 * 0.5
        // = 0.4, and t = 3 gives 0.6.
        t = Mathf::Clamp01(t);
        return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t};
    }
    static Color op_Multiply(Color x, Color y) { return Color{x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    // Alpha is scaled too: opaque white times 0.5 is half-transparent grey. Nothing clamps the
    // result, so a factor above 1 can push channels past 1.
    static Color op_Multiply(Color x, float f) { return Color{x.r * f, x.g * f, x.b * f, x.a * f}; }
    static bool op_Equality(Color x, Color y)
    {
        // This uses Vector4's operator whereas Equals uses EqualsExactly, so a change to one does
        // not carry over to the other.
        return Vector4::op_Equality(op_ImplicitToVector4(x), op_ImplicitToVector4(y));
    }
    static bool op_Inequality(Color x, Color y) { return !op_Equality(x, y); }
    static Vector4 op_ImplicitToVector4(Color c) { return Vector4{c.r, c.g, c.b, c.a}; }

    int32_t GetHashCode() { return op_ImplicitToVector4(*this).GetHashCode(); }
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Color>& c);
};

struct Color32
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    void Ctor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }

    static Color32 op_ImplicitFromColor(Color c)
    {
        return Color32{ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
    }
    static Color op_ImplicitToColor(Color32 c)
    {
        // 255 becomes exactly 1, but 127 becomes about 0.498, so a channel of 0.5 does not survive
        // the round trip.
        return Color{float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f};
    }
    // Clamp01 lets NaN through; it converts to 0 like any value below 1/255.
    static uint8_t ChannelByte(float channel)
    {
        // Clamping first keeps the product within a byte. The later cast truncates: 0.5 scales to
        // 127.5 and is stored as 127.
        const float scaled = Mathf::Clamp01(channel) * 255.0f;
        // NaN is caught before the cast because converting it to an integer is undefined in C++.
        return std::isnan(scaled) ? uint8_t(0) : uint8_t(int32_t(scaled));
    }

    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Color32>& c);
};

inline Color operator*(Color x, Color y)
{
    return Color::op_Multiply(x, y);
}
inline Color operator*(Color x, float f)
{
    return Color::op_Multiply(x, f);
}
inline bool operator==(Color x, Color y)
{
    return Color::op_Equality(x, y);
}
inline bool operator!=(Color x, Color y)
{
    return Color::op_Inequality(x, y);
}
} // namespace RovedEngine
