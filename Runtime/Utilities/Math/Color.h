#pragma once

#include <cstdint>
#include <string>

// A 32-bit colour: four bytes r, g, b, a in this order (serialized as one
// "unsigned int" named "rgba").
struct ColorRGBA8
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA8() = default;
    constexpr ColorRGBA8(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const ColorRGBA8&) const = default;
};

// Parses "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (hexadecimal digits of either
// case) or one of 22 colour names (ASCII case ignored). The colour is set to
// opaque white first and stays so when the text is refused.
bool ParseHTMLColor(const std::string& text, ColorRGBA8& color);
