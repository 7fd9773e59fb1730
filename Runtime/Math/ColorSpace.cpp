/*
 * Converts colours between gamma and linear space and works out which space is active. The active
 * space is computed on request from installed source functions and stored, so other threads can
 * read the last result without calling those functions.
 */
#include "Runtime/Math/ColorSpace.h"

#include <atomic>
#include <cmath>

namespace
{
ActiveColorSpaceSources g_Sources;
// Written on the main thread, read by the render code on others.
std::atomic<int32_t> g_StoredActiveColorSpace{kUninitializedColorSpace};
} // namespace

void SetActiveColorSpaceSources(const ActiveColorSpaceSources& sources)
{
    g_Sources = sources;
}

int32_t GetActiveColorSpace()
{
    int32_t colorSpace = kUninitializedColorSpace;
    int32_t settingsColorSpace = kGammaColorSpace;
    if (g_Sources.playerSettingsColorSpace != nullptr && g_Sources.playerSettingsColorSpace(settingsColorSpace))
    {
        // A linear setting counts only with sRGB support; otherwise gamma is used. Without
        // settings the result stays uninitialized.
        bool hasSRGB = g_Sources.hasSRGB != nullptr && g_Sources.hasSRGB();
        colorSpace = hasSRGB ? settingsColorSpace : kGammaColorSpace;
    }
    g_StoredActiveColorSpace.store(colorSpace, std::memory_order_relaxed);
    return colorSpace;
}

int32_t GetStoredActiveColorSpace()
{
    return g_StoredActiveColorSpace.load(std::memory_order_relaxed);
}

float GammaToLinearSpace(float value)
{
    // The curve is linear near zero and a power above: 0.5 becomes about 0.214. Values over 1 use
    // a plain 2.2 power.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    // Negative input becomes 0 here, while GammaToLinearSpace keeps its sign.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color)
{
    // Alpha is not converted.
    return ColorRGBAf{GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a};
}

ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color)
{
    return ColorRGBAf{LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a};
}
