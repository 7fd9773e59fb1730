#pragma once

#include "Runtime/Math/Vector3.h"

#include <limits>
#include <type_traits>

struct Matrix4x4f;

// An axis-aligned box as center and half sizes (serialized as "m_Center", "m_Extent").
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    // The empty result for callers that have nothing to bound: center and extent 0.
    static const AABB zero;

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    bool operator==(const AABB&) const = default;
};
inline const AABB AABB::zero{};

// An axis-aligned box as its two corners. The default box is inverted (min +∞, max -∞)
// so that the first Encapsulate makes it the point itself.
struct MinMaxAABB
{
    Vector3f m_Min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    Vector3f m_Max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }

    bool operator==(const MinMaxAABB&) const = default;
};

static_assert(std::is_trivially_copyable_v<AABB> && std::is_trivially_copyable_v<MinMaxAABB>);

// Squared distance from the point to the box (0 inside).
float PointAABBSqrDistance(const Vector3f& point, const AABB& box);

// The 8 corners, x varying fastest: (min x, min y, min z), (max x, min y, min z),
// (min x, max y, min z), (max x, max y, min z), then the same four at max z.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// The 8 corners going round each z face: (min, min), (max, min), (max, max), (min, max)
// in (x, y), first at min z, then at max z.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

// The box of the transformed box: center by the full matrix, extent by the absolute
// values of the 3x3 part.
AABB TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m);
// The box around the 8 transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m);
MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m);

// a lies inside b or on its faces.
bool AABBIsInside(const AABB& a, const AABB& b);
// Strict overlap: boxes that only touch do not overlap.
bool AABBOverlaps(const AABB& a, const AABB& b);
// Inclusive overlap: touching boxes overlap.
bool AABBOverlapsInclusive(const AABB& a, const AABB& b);
// True when the box around the segment, grown by margin, touches any of the boxes.
bool SegmentBoundsOverlapAnyAABB(const Vector3f& start, const Vector3f& end, float margin, const AABB* boxes,
                                 int count);

// Touching boxes intersect.
bool MinMaxAABBIntersects(const MinMaxAABB& a, const MinMaxAABB& b);
// The common part of two intersecting boxes; false (out untouched) when they are apart.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
