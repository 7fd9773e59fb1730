#pragma once

// Triangulation of closed 2D contours by the GLU tessellator: separate triangles,
// counter-clockwise about +z, three corners each.

#include "Runtime/Math/Vector2.h"

#include <vector>

enum class TessellationWinding
{
    kNonZero,
    kOdd,
};

// False when the tessellator reports an error; corners holds three per triangle.
bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, TessellationWinding winding,
                        std::vector<Vector2f>& corners);
