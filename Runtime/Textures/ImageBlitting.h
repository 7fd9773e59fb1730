#pragma once

#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Textures/Image.h"

#include <cstdint>

enum BlitMode : int32_t
{
    kBlitModeCopy = 0,     // the overlapping top-left area, converted
    kBlitModeNearest = 1,  // scaled by nearest sampling (float formats bilinearly)
    kBlitModeBilinear = 2, // scaled bilinearly in 16.16 fixed point
    kBlitModeFiltered = 3, // scaled by the filtered resizer
};

// Copies src into dst, converting formats and, in modes 1-3, scaling to dst's size.
void BlitImage(const ImageReference& dst, const ImageReference& src, int32_t mode);
// Copies src into dst with src's top-left corner at (x, y), clipped to dst.
void BlitImageAt(const ImageReference& dst, int32_t x, int32_t y, const ImageReference& src);

enum ClearImageFlags : uint32_t
{
    kClearImageColor = 1,
    kClearImageAlpha = 2,
};
// colour: bytes R, G, B, A (R in bits 0-7 of the word).
void ClearImage(const ImageReference& image, uint32_t color, uint32_t flags);

// Rounded float-to-half conversion of the converters (exact half to float is
// HalfToFloat).
uint16_t FloatToHalfRounded(float value);

// A [0, 1] float to a byte, rounded; below 0 gives 0, above 1 gives 255 and NaN
// gives 0 (it fails the first comparison; a clamp by min and max would pass it on
// to the conversion, whose result is then undefined).
inline uint8_t FloatToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>((value < 1.0f ? value : 1.0f) * 255.0f + 0.5f);
}

// Luminance of 8-bit R, G, B by the engine's integer weights (white gives 254).
uint32_t LuminanceOf(uint8_t r, uint8_t g, uint8_t b);
