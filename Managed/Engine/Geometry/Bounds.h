/*
 * Keeps a box in half-size form and converts at the edges: a full size is halved on the way in and
 * doubled on the way out. Growing the box goes through its two corners, from which both fields are
 * rewritten.
 */
#pragma once

// RovedEngine.Bounds: an axis-aligned box as its center and extents (half the
// size); size, minimum and maximum are derived. A negative size is kept as it is.

#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct Bounds
{
    Vector3 center;
    Vector3 extents;

    void Ctor(Vector3 newCenter, Vector3 size)
    {
        center = newCenter;
        extents = Vector3::op_Multiply(size, 0.5f);
    }

    Vector3 get_center() { return center; }
    void set_center(Vector3 value) { center = value; }
    Vector3 get_extents() { return extents; }
    void set_extents(Vector3 value) { extents = value; }
    Vector3 get_size() { return Vector3::op_Multiply(extents, 2.0f); }
    void set_size(Vector3 value) { extents = Vector3::op_Multiply(value, 0.5f); }
    Vector3 get_min() { return Vector3::op_Subtraction(center, extents); }
    Vector3 get_max() { return Vector3::op_Addition(center, extents); }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        // Extents come first because the center is built from them: min (0,0,0) and max (4,2,2)
        // give extents (2,1,1), then center (2,1,1).
        extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
        center = Vector3::op_Addition(min, extents);
    }
    // Both corners are computed from the old box before SetMinMax writes: 0 to 4 on x with a point
    // at 6 becomes 0 to 6.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }

    static bool op_Equality(Bounds x, Bounds y)
    {
        return Vector3::op_Equality(x.center, y.center) && Vector3::op_Equality(x.extents, y.extents);
    }
    static bool op_Inequality(Bounds x, Bounds y) { return !op_Equality(x, y); }

    // Without the shift, a box whose center equals its extents would hash to 0.
    int32_t GetHashCode() { return center.GetHashCode() ^ (extents.GetHashCode() << 2); }
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Bounds>& c);
};
} // namespace RovedEngine
