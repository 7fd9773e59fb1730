/*
 * Answers culling, ray and clipping queries on planes, spheres, boxes and triangles. A plane's
 * inside is where normal · point + distance is zero or more, and the plane culls reject a volume
 * only when it lies wholly outside a single plane. That makes them conservative: a volume beyond a
 * corner where planes meet can still pass. The packed tests expect the layout that PackPlanes
 * writes.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>

int PackPlanes(const Plane* planes, int count, Vector4f* out)
{
    if (count <= 0)
        return 0;
    // Rounds up to whole groups of four, so 6 planes become 8 and out needs room for 8 vectors.
    // Each group holds four x, four y, four z and four distances.
    int packedCount = (count + 3) & ~3;
    for (int i = 0; i < packedCount; ++i)
    {
        // Spare lanes repeat the last plane. The packed tests read all four lanes, and a repeated
        // plane cannot change their result.
        const Plane& plane = planes[std::min(i, count - 1)];
        Vector4f* group = out + (i & ~3);
        int lane = i & 3;
        group[0][lane] = plane.normal.x;
        group[1][lane] = plane.normal.y;
        group[2][lane] = plane.normal.z;
        group[3][lane] = plane.distance;
    }
    return packedCount;
}

bool SphereIntersectsAABB(const AABB& box, const Vector3f& center, float radius)
{
    // Strict, so a sphere that only touches the box does not intersect, and a radius of 0 never
    // does.
    return PointAABBSqrDistance(center, box) < radius * radius;
}

bool SphereIntersectsTransformedAABB(const AABB& box, const Matrix4x4f& m, TransformType type, const Vector3f& center,
                                     float radius)
{
    if ((type & NonUniformScale) == 0)
    {
        // Rotation, translation and at most a uniform scale: test in the box's space.
        float inverseScale = type != NoScale ? 1.0f / GetAxisXLength(m) : 1.0f;
        // The matrix axes carry the scale, so each dot product is too large by it and the local
        // position needs a second division. With scale 2, an offset of 4 along x gives 4 · 2 = 8,
        // and 8 / 4 = 2 in box space; a radius of 1 becomes 0.5.
        float inverseScaleSqr = inverseScale * inverseScale;
        Vector3f offset = center - m.GetPosition();
        Vector3f localCenter{inverseScaleSqr * Dot(offset, m.GetAxisX()), inverseScaleSqr * Dot(offset, m.GetAxisY()),
                             inverseScaleSqr * Dot(offset, m.GetAxisZ())};
        return SphereIntersectsAABB(box, localCenter, inverseScale * radius);
    }

    Vector3f d = center - m.MultiplyPoint3(box.m_Center);
    float radiusSqr = radius * radius;
    // A sphere that contains the box's center surely hits, which spares the axis work.
    if (SqrMagnitude(d) < radiusSqr)
        return true;

    Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        // A collapsed axis becomes the zero vector instead of a division by zero. Its gap is then
        // 0, so it can no longer separate the two.
        axes[i] = lengths[i] != 0.0f ? columns[i] / lengths[i] : Vector3f{};
    }
    // The largest cosine between two axes, 0 when all are perpendicular.
    float skew = std::max(std::max(std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2]))),
                          std::fabs(Dot(axes[2], axes[0])));
    bool skewed = skew > 1e-4f;

    float projectedExtent[3];
    if (skewed)
    {
        // A sheared box: separate along its face normals, the columns of the inverse
        // transpose of its axes.
        Matrix4x4f basis;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        Matrix4x4f inverse;
        InvertAffineMatrix(basis, inverse);
        for (int i = 0; i < 3; ++i)
        {
            Vector3f normal{inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2)}; // row i = column i transposed
            float length = Magnitude(normal);
            axes[i] = length > 1e-5f ? normal / length : Vector3f{};
            // The normal of face i is perpendicular to the other two columns, so only column i
            // adds to the box's reach along it.
            projectedExtent[i] = box.m_Extent[i] * Dot(columns[i], axes[i]);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            projectedExtent[i] = box.m_Extent[i] * lengths[i];
    }

    float gaps[3];
    for (int i = 0; i < 3; ++i)
        gaps[i] = std::max(std::fabs(Dot(d, axes[i])) - std::fabs(projectedExtent[i]), 0.0f);
    // Gaps along slanted normals cannot be summed as squares. The largest one is a lower bound of
    // the distance, so a sphere near an edge or corner may pass without touching. In the
    // perpendicular case below, the sum is the true squared distance.
    if (skewed)
        return std::max(std::max(gaps[0], gaps[1]), gaps[2]) < radius;
    return gaps[0] * gaps[0] + gaps[1] * gaps[1] + gaps[2] * gaps[2] < radiusSqr;
}

namespace
{
// normal · center + d + Σ |normal i| × extent i: negative when the whole box is outside.
inline float BoxPlaneDistance(const AABB& box, const Plane& plane)
{
    float centerDistance = Dot(plane.normal, box.m_Center) + plane.distance;
    float projectedExtent = std::fabs(plane.normal.x) * box.m_Extent.x + std::fabs(plane.normal.y) * box.m_Extent.y +
                            std::fabs(plane.normal.z) * box.m_Extent.z;
    return centerDistance + projectedExtent;
}
} // namespace

bool AABBIntersectsPlanes(const AABB& box, const Plane* planes, int count)
{
    // A box that just touches a plane from outside has distance 0 and stays. For the plane x >= 0
    // and an extent of 1, center x -1 passes and -1.5 gives -0.5 and fails. No planes at all means
    // true.
    for (int i = 0; i < count; ++i)
        if (BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool AABBIntersectsPlanes6(const AABB& box, const Plane planes[6])
{
    return AABBIntersectsPlanes(box, planes, 6);
}

bool AABBIntersectsPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Bit i selects plane i, and the loop ends after the highest set bit, so planes must reach
    // that far. Mask 5 tests planes 0 and 2; mask 0 accepts the box.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1) != 0 && BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool AABBIntersectsPackedPlanes(const AABB& box, const Vector4f* packedPlanes, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // Either the original or the rounded count works: 6 and 8 both visit two groups.
    for (int group = 0; group * 4 < count; ++group)
    {
        const Vector4f* p = packedPlanes + group * 4;
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            float centerDistance = p[0][lane] * c.x + p[1][lane] * c.y + p[2][lane] * c.z + p[3][lane];
            float projectedExtent =
                std::fabs(p[0][lane]) * e.x + std::fabs(p[1][lane]) * e.y + std::fabs(p[2][lane]) * e.z;
            outside |= centerDistance + projectedExtent < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
}

bool SphereIntersectsPackedPlanes(const Vector4f& sphere, const Vector4f* packedPlanes, int count)
{
    for (int group = 0; group * 4 < count; ++group)
    {
        const Vector4f* p = packedPlanes + group * 4;
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            float centerDistance = p[0][lane] * sphere.x + p[1][lane] * sphere.y + p[2][lane] * sphere.z + p[3][lane];
            // The sphere's w is its radius. The comparison holds as a distance only if the plane
            // normals have unit length.
            outside |= centerDistance < -sphere.w;
        }
        if (outside)
            return false;
    }
    return true;
}

float NearestViolatedPlaneDistance(const Vector3f& point, const Plane* planes, int count)
{
    bool violated = false;
    float nearest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float distance = planes[i].GetDistanceToPoint(point);
        // Among negative distances the greatest is the closest to its plane. The flag is needed
        // because nearest starts at 0, which no negative value exceeds. Distances -3, -1 and 2
        // return 1.
        if (distance < 0.0f && (!violated || distance > nearest))
        {
            nearest = distance;
            violated = true;
        }
    }
    return violated ? -nearest : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float denominator = Dot(plane.normal, ray.direction);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    // The result counts in lengths of ray.direction. An origin on the plane is no hit, and t has
    // been overwritten even when a plane behind the ray gives false; only the parallel case leaves
    // it alone.
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    Vector3f delta = p1 - p0;
    float denominator = Dot(plane.normal, delta);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    float t = (-Dot(plane.normal, p0) - plane.distance) / denominator;
    // Both ends count as on the segment, and the negated form turns away NaN.
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = p0 + delta * t;
    return true;
}

bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, dynamic_array<Vector3f>& out,
                        dynamic_array<Vector3f>& cutPoints)
{
    // The result is cleared before the points are read, so points must not lie in out. The cut
    // points are only appended to, which lets a caller gather them over several polygons.
    out.clear();
    if (count < 3)
        return false;

    auto emitCut = [&](const Vector3f& from, const Vector3f& to)
    {
        Vector3f cut;
        if (IntersectSegmentPlane(from, to, plane, cut))
        {
            out.push_back(cut);
            cutPoints.push_back(cut);
        }
    };
    // Walks the edges, closing from the last point to the first, and emits what each edge adds:
    // its inside end, its cut, or both. A triangle with one corner outside gives 4 points, two of
    // them cuts. A corner exactly on the plane counts as inside and can appear twice, once as an
    // end and once as a cut.
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& from = points[k];
        const Vector3f& to = points[k + 1 < count ? k + 1 : 0];
        bool fromInside = plane.GetDistanceToPoint(from) >= 0.0f;
        bool toInside = plane.GetDistanceToPoint(to) >= 0.0f;
        if (fromInside && toInside)
            out.push_back(to);
        else if (fromInside)
            emitCut(from, to);
        else if (toInside)
        {
            emitCut(from, to);
            out.push_back(to);
        }
    }
    return !out.empty();
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    Vector3f edge1 = b - a;
    Vector3f edge2 = c - a;
    Vector3f p = Cross(ray.direction, edge2);
    float determinant = Dot(edge1, p);
    // The sign is ignored, so triangles are hit from both sides; only a ray nearly parallel to the
    // triangle is turned away.
    if (std::fabs(determinant) < 1e-6f)
        return false;

    Vector3f s = ray.origin - a;
    float u = Dot(s, p) / determinant;
    // The hit point is a + u · edge1 + v · edge2, inside while u and v are not negative and u + v
    // is at most 1.
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, edge1);
    float v = Dot(ray.direction, q) / determinant;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float distance = Dot(edge2, q) / determinant;
    // An origin on the triangle counts as a hit at 0, unlike in IntersectRayPlane. The caller's t
    // is written only on a hit.
    if (distance < 0.0f)
        return false;
    t = distance;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}
