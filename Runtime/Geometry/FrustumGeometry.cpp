#include "Runtime/Geometry/FrustumGeometry.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Below this sine the four points count as one plane; thinner slices than that are
// rounding noise in float corners.
constexpr double kCoplanarTolerance = 1e-6;

// m × (v, 1) divided by its w; a w of 1e-7 or less in magnitude gives the origin.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f{};
    Vector3f p = m.MultiplyPoint3(v);
    return Vector3f{p.x / w, p.y / w, p.z / w};
}

// Whether four points lie in one plane, up to rounding: the volume they span against
// the product of the edge lengths from the first point (the sine of a solid angle).
bool Coplanar(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3)
{
    double e[3][3];
    const Vector3f* others[3] = {&p1, &p2, &p3};
    for (int i = 0; i < 3; ++i)
        for (int axis = 0; axis < 3; ++axis)
            e[i][axis] = double((*others[i])[axis]) - double(p0[axis]);
    double volume = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                    e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                    e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    double lengths = 1.0;
    for (const auto& edge : e)
        lengths *= std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]);
    return std::fabs(volume) <= kCoplanarTolerance * lengths;
}

float Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.Get(row, column) = rows[row][column];
    return m.GetDeterminant();
}
} // namespace

void GetFrustumCornersFromMatrix(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    static const float kCornerXY[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 8; ++i)
    {
        float z = i < 4 ? -1.0f : 1.0f;
        corners[i] = ProjectPoint(clipToWorld, Vector3f{kCornerXY[i & 3][0], kCornerXY[i & 3][1], z});
    }
}

void InterpolateFrustumCorners(const Vector3f corners[8], float t0, float t1, Vector3f out[8])
{
    Vector3f source[8];
    std::copy(corners, corners + 8, source); // out may be corners
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Lerp(source[i], source[i + 4], t0);
        out[i + 4] = Lerp(source[i], source[i + 4], t1);
    }
}

void GetSpotPyramidCorners(const Matrix4x4f& lightMatrix, float range, float divisor, Vector3f out[5])
{
    float h = range / divisor;
    out[0] = lightMatrix.GetPosition();
    out[1] = lightMatrix.MultiplyPoint3(Vector3f{-h, -h, range});
    out[2] = lightMatrix.MultiplyPoint3(Vector3f{h, -h, range});
    out[3] = lightMatrix.MultiplyPoint3(Vector3f{h, h, range});
    out[4] = lightMatrix.MultiplyPoint3(Vector3f{-h, h, range});
}

void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];

    // First the spheres on the far and on the near diagonal.
    Vector3f candidate = (c5 + c7) / 2.0f;
    float radiusSqr = SqrMagnitude(c5 - candidate);
    if (SqrMagnitude(c0 - candidate) <= radiusSqr && SqrMagnitude(c3 - candidate) <= radiusSqr)
    {
        center = candidate;
        radius = std::sqrt(radiusSqr);
        return;
    }
    candidate = (c0 + c3) / 2.0f;
    radiusSqr = SqrMagnitude(c0 - candidate);
    if (SqrMagnitude(c5 - candidate) <= radiusSqr && SqrMagnitude(c7 - candidate) <= radiusSqr)
    {
        center = candidate;
        radius = std::sqrt(radiusSqr);
        return;
    }

    const Vector3f* points[4] = {&c0, &c3, &c5, &c7};
    if (Coplanar(c0, c3, c5, c7))
    {
        // A slice of no depth: no sphere passes through four points of one plane, and
        // the determinants below would be rounding noise. Keep the far diagonal's
        // centre and reach every point from there.
        center = (c5 + c7) / 2.0f;
        float farthest = 0.0f;
        for (const Vector3f* p : points)
            farthest = std::max(farthest, SqrMagnitude(*p - center));
        radius = std::sqrt(farthest);
        return;
    }

    // Otherwise the sphere through the four points, by Cramer's rule on
    // |p|² - 2 center · p + (|center|² - radius²) = 0.
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], k[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = *points[i];
        float lengthSqr = SqrMagnitude(p);
        const float rows[5][4] = {{p.x, p.y, p.z, 1.0f},
                                  {lengthSqr, p.y, p.z, 1.0f},
                                  {p.x, lengthSqr, p.z, 1.0f},
                                  {p.x, p.y, lengthSqr, 1.0f},
                                  {lengthSqr, p.x, p.y, p.z}};
        std::copy(rows[0], rows[0] + 4, a[i]);
        std::copy(rows[1], rows[1] + 4, dx[i]);
        std::copy(rows[2], rows[2] + 4, dy[i]);
        std::copy(rows[3], rows[3] + 4, dz[i]);
        std::copy(rows[4], rows[4] + 4, k[i]);
    }
    float determinant = Determinant(a);
    center =
        Vector3f{float(double(Determinant(dx)) * 0.5 / determinant), float(double(Determinant(dy)) * 0.5 / determinant),
                 float(double(Determinant(dz)) * 0.5 / determinant)};
    radius = std::sqrt(SqrMagnitude(center) - Determinant(k) / determinant);
}

void ProjectClippedPolygonsBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane,
                                  const Matrix4x4f& m, MinMaxAABB& bounds)
{
    dynamic_array<Vector3f> clipped(kMemTempAlloc);
    dynamic_array<Vector3f> cutPoints(kMemTempAlloc);
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        cutPoints.clear();
        if (ClipPolygonByPlane(points, counts[polygon], plane, clipped, cutPoints))
            for (const Vector3f& point : clipped)
                bounds.Encapsulate(ProjectPoint(m, point));
        points += counts[polygon];
    }
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

namespace
{
// Polygons stored back to back, with the point count of each.
struct FaceList
{
    // Parentheses, not braces: a label in braces would become the only element.
    dynamic_array<Vector3f> points = dynamic_array<Vector3f>(kMemTempAlloc);
    dynamic_array<int> counts = dynamic_array<int>(kMemTempAlloc);

    void Add(const Vector3f* facePoints, size_t count)
    {
        points.insert(points.end(), facePoints, facePoints + count);
        counts.push_back(int(count));
    }
    void Clear()
    {
        points.clear();
        counts.clear();
    }
};

// Where the ray from point against the light leaves the box; false when the ray
// misses the box.
bool ExitTowardLight(const Vector3f& point, const Vector3f& lightDirection, const MinMaxAABB& box, Vector3f& exitPoint)
{
    float entry = 0.0f;
    float exit = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float direction = -lightDirection[axis];
        if (std::fabs(direction) <= 1e-10f)
        {
            if (point[axis] < box.m_Min[axis] || point[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t1 = (box.m_Min[axis] - point[axis]) / direction;
        float t2 = (box.m_Max[axis] - point[axis]) / direction;
        entry = std::max(entry, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
        if (entry > exit)
            return false;
    }
    if (!(exit >= 0.0f))
        return false;
    exitPoint = point - lightDirection * exit;
    return true;
}
} // namespace

void ShadowCasterVolumePoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                              dynamic_array<Vector3f>& out)
{
    out.clear();

    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    FaceList faces;
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        faces.Add(quad, 4);
    }

    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane boxPlanes[6] = {
        {Vector3f{0.0f, 1.0f, 0.0f}, -lo.y}, {Vector3f{0.0f, -1.0f, 0.0f}, hi.y}, {Vector3f{1.0f, 0.0f, 0.0f}, -lo.x},
        {Vector3f{-1.0f, 0.0f, 0.0f}, hi.x}, {Vector3f{0.0f, 0.0f, 1.0f}, -lo.z}, {Vector3f{0.0f, 0.0f, -1.0f}, hi.z},
    };

    FaceList clippedFaces;
    dynamic_array<Vector3f> clipped(kMemTempAlloc);
    dynamic_array<Vector3f> cutPoints(kMemTempAlloc);
    for (int planeIndex = 0; planeIndex < 6; ++planeIndex)
    {
        clippedFaces.Clear();
        cutPoints.clear();
        const Vector3f* facePoints = faces.points.data();
        for (int count : faces.counts)
        {
            if (ClipPolygonByPlane(facePoints, count, boxPlanes[planeIndex], clipped, cutPoints))
                clippedFaces.Add(clipped.data(), clipped.size());
            facePoints += count;
        }
        // The cut closes the volume again for the planes still to come.
        if (planeIndex < 5 && !cutPoints.empty())
            clippedFaces.Add(cutPoints.data(), cutPoints.size());
        std::swap(faces, clippedFaces);
    }

    for (const Vector3f& point : faces.points)
    {
        out.push_back(point);
        Vector3f exitPoint;
        if (ExitTowardLight(point, lightDirection, sceneBounds, exitPoint))
            out.push_back(exitPoint);
    }
}
