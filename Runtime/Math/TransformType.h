#pragma once

#include <cstdint>

// How a scale, or a whole chain of transforms, deforms space. The values are bits:
// 4 only ever appears together with 2 (an odd number of negative components is a
// non-uniform scale), so a mirrored chain reports 6.
enum TransformType : int32_t
{
    NoScale = 0,
    UniformScale = 1,
    NonUniformScale = 2,
    OddNegativeScale = 4,
};
