#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <type_traits>

// The plane normal · p + distance = 0. Points with a signed distance >= 0 are inside
// (on the kept side).
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }

    bool operator==(const Plane&) const = default;
};

static_assert(std::is_trivially_copyable_v<Plane> && sizeof(Plane) == 16);

// Planes packed four at a time for testing four per step: each group is four vectors
// holding the four normals' x values, their y values, their z values and the four
// distances. PackPlanes fills the last group by repeating the last plane and returns
// the plane count rounded up to a multiple of 4, which is also the number of vectors
// written (out must hold that many).
int PackPlanes(const Plane* planes, int count, Vector4f* out);
