#pragma once

#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>

// A colour-and-alpha gradient of up to eight keys each, as carried by script
// fields. Colour keys use r, g, b of the key slots and alpha keys the a of the
// same slots; times run 0 ... 65535 for 0 ... 1. The engine stores and
// serializes it; evaluation is the script side's.
struct Gradient
{
    static constexpr int kMaxKeys = 8;

    ColorRGBA8 keys[kMaxKeys];
    uint16_t colorTimes[kMaxKeys] = {};
    uint16_t alphaTimes[kMaxKeys] = {};
    uint8_t numColorKeys = 2;
    uint8_t numAlphaKeys = 2;

    // Opaque white from time 0 to time 1.
    Gradient();

    // Run after every read: a gradient needs two colour and two alpha keys, so a
    // count below two becomes a two-key span holding key 0 from start to end; a
    // count above eight is cut to eight.
    void FixupAfterRead();
};
