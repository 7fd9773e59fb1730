/*
 * Measures, transforms and compares axis-aligned boxes in their two forms, center with half sizes
 * and min with max corner. Tests work one axis at a time and stop at the first axis that separates
 * the boxes. Transforms go either through the matrix's absolute values or through eight corners
 * gathered into a growing min/max box. Callers choose between strict and inclusive overlap by
 * function.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

float PointAABBSqrDistance(const Vector3f& point, const AABB& box)
{
    Vector3f min = box.GetMin();
    Vector3f max = box.GetMax();
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float outside = 0.0f;
        if (point[axis] < min[axis])
            outside = min[axis] - point[axis];
        else if (point[axis] > max[axis])
            outside = point[axis] - max[axis];
        // An axis on which the point lies within the box adds nothing. For a box from 0 to 1 on
        // each axis, the point (3, 0.5, -2) gives 4 + 0 + 4 = 8.
        sum += outside * outside;
    }
    return sum;
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    Vector3f min = box.GetMin();
    Vector3f max = box.GetMax();
    // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (max x,
    // min y, max z).
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
}

// Indices 2 and 3, and likewise 6 and 7, are swapped compared with GetAABBCorners, so code that
// indexes corners cannot exchange the two functions.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    for (int face = 0; face < 2; ++face)
    {
        float z = face == 0 ? lo.z : hi.z;
        Vector3f* out = corners + face * 4;
        out[0] = Vector3f{lo.x, lo.y, z};
        out[1] = Vector3f{hi.x, lo.y, z};
        out[2] = Vector3f{hi.x, hi.y, z};
        out[3] = Vector3f{lo.x, hi.y, z};
    }
}

AABB TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m)
{
    AABB result;
    result.m_Center = m.MultiplyPoint3(box.m_Center);
    // Absolute values let each source axis push the box outward whatever its sign. A quarter turn
    // about z takes the extent (1, 2, 3) to (2, 1, 3).
    for (int i = 0; i < 3; ++i)
        result.m_Extent[i] = std::fabs(m.Get(i, 0)) * box.m_Extent.x + std::fabs(m.Get(i, 1)) * box.m_Extent.y +
                             std::fabs(m.Get(i, 2)) * box.m_Extent.z;
    return result;
}

namespace
{
MinMaxAABB BoundsOfTransformedCorners(const Vector3f corners[8], const Matrix4x4f& m)
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
        bounds.Encapsulate(m.MultiplyPoint3(corners[i]));
    return bounds;
}
} // namespace

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds = BoundsOfTransformedCorners(corners, m);
    return AABB{(bounds.m_Max + bounds.m_Min) / 2.0f, (bounds.m_Max - bounds.m_Min) / 2.0f};
}

MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    return BoundsOfTransformedCorners(corners, m);
}

bool AABBIsInside(const AABB& a, const AABB& b)
{
    Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    // The negated comparison also rejects NaN coordinates, as in the two overlap tests below.
    for (int axis = 0; axis < 3; ++axis)
        if (!(aMin[axis] >= bMin[axis] && aMax[axis] <= bMax[axis]))
            return false;
    return true;
}

bool AABBOverlaps(const AABB& a, const AABB& b)
{
    // Centers 2 apart with extents 1 and 1 give 2 < 2, so touching fails. A box without size on
    // some axis does not even overlap itself.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool AABBOverlapsInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool SegmentBoundsOverlapAnyAABB(const Vector3f& start, const Vector3f& end, float margin, const AABB* boxes, int count)
{
    Vector3f halfDelta = (end - start) / 2.0f;
    // Only the segment's box is tested, so a diagonal segment can report a box it passes by. From
    // (0, 0, 0) to (4, 2, 0) with margin 0.5, the center is (2, 1, 0) and the extent (2.5, 1.5,
    // 0.5).
    AABB segmentBounds{start + halfDelta, Abs(halfDelta) + Vector3f{margin, margin, margin}};
    for (int i = 0; i < count; ++i)
        if (AABBOverlapsInclusive(segmentBounds, boxes[i]))
            return true;
    return false;
}

bool MinMaxAABBIntersects(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.m_Min[axis] > b.m_Max[axis] || a.m_Max[axis] < b.m_Min[axis])
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!MinMaxAABBIntersects(a, b))
        return false;
    // Each corner is built only from the same corner of the inputs, so out may be a or b itself.
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}
