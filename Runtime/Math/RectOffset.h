#pragma once

#include <cstdint>

// Margins of a rectangle in whole pixels, in the order they are stored: left,
// right, top, bottom. GUI styles keep four of them; scripts make their own.
struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};
static_assert(sizeof(RectOffset) == 16, "an offset block is four int32");
