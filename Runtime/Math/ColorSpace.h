#pragma once

#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

// The colour space the player renders in.
enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1, // no player settings exist
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// What the active colour space is derived from. The player settings and the graphics
// capabilities live in modules built on this one, so they install their queries here;
// a query left null counts as "no player settings" and "no sRGB support".
struct ActiveColorSpaceSources
{
    // False when there are no player settings; otherwise true with their colour space.
    bool (*playerSettingsColorSpace)(int32_t& colorSpace) = nullptr;
    // The graphics capabilities' sRGB-support flag.
    bool (*hasSRGB)() = nullptr;
};
void SetActiveColorSpaceSources(const ActiveColorSpaceSources& sources);

// -1 without player settings; else their colour space when the hardware renders sRGB,
// otherwise gamma. The result is also stored for GetStoredActiveColorSpace.
int32_t GetActiveColorSpace();
// The value the last GetActiveColorSpace computed (-1 before the first call).
int32_t GetStoredActiveColorSpace();

// The sRGB transfer curves, continued as a 2.2 power above 1.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// Convert r, g and b; alpha is kept.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color);
