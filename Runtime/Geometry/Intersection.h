#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct Matrix4x4f;
template <typename T> class dynamic_array;

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// Strict: a sphere that only touches the box does not intersect it.
bool SphereIntersectsAABB(const AABB& box, const Vector3f& center, float radius);
// The box is in the local space of m; type is m's TransformType.
bool SphereIntersectsTransformedAABB(const AABB& box, const Matrix4x4f& m, TransformType type, const Vector3f& center,
                                     float radius);

// False when the box lies wholly on the negative side of one of the planes; a box
// that touches a plane from outside is kept. No planes: true.
bool AABBIntersectsPlanes(const AABB& box, const Plane* planes, int count);
bool AABBIntersectsPlanes6(const AABB& box, const Plane planes[6]);
// Tests only plane i with bit 1 << i set in the mask.
bool AABBIntersectsPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// The same tests on packed planes (see PackPlanes); count is the packed plane count.
bool AABBIntersectsPackedPlanes(const AABB& box, const Vector4f* packedPlanes, int count);
// sphere = (center, radius). False when the sphere lies wholly outside one plane.
bool SphereIntersectsPackedPlanes(const Vector4f& sphere, const Vector4f* packedPlanes, int count);

// Of the planes the point lies outside of, the distance to the nearest one (as a
// positive value); 0 when the point is inside all of them.
float NearestViolatedPlaneDistance(const Vector3f& point, const Plane* planes, int count);

// Hits in front of the origin only (t > 0); a ray parallel to the plane misses.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// The point where the segment p0-p1 crosses the plane, end points included.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point);

// Clips the polygon to the inside of the plane. out receives the clipped polygon
// (cleared first; it must not hold the input points); every new point made on the
// plane is also appended to cutPoints.
// False when nothing remains (also for fewer than 3 points).
bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, dynamic_array<Vector3f>& out,
                        dynamic_array<Vector3f>& cutPoints);

// Two-sided ray/triangle test; t >= 0 along the ray, with no upper bound.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
