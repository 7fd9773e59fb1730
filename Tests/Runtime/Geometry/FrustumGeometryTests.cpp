#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The corners of an axis-aligned box in frustum corner order, near face at z = -zNear.
void BoxCorners(float halfWidth, float halfHeight, float zNear, float zFar, Vector3f corners[8])
{
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f{xy[i & 3][0] * halfWidth, xy[i & 3][1] * halfHeight, i < 4 ? -zNear : -zFar};
}

Matrix4x4f InverseProjection(float fovY, float aspect, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetPerspective(fovY, aspect, zNear, zFar);
    Matrix4x4f inverse;
    EXPECT_TRUE(InvertMatrixGaussJordan(projection, inverse));
    return inverse;
}

bool InsideBox(const Vector3f& p, const MinMaxAABB& box, float tolerance)
{
    for (int axis = 0; axis < 3; ++axis)
        if (p[axis] < box.m_Min[axis] - tolerance || p[axis] > box.m_Max[axis] + tolerance)
            return false;
    return true;
}
} // namespace

TEST(FrustumGeometryTest, CornersFromTheInverseProjection)
{
    Vector3f corners[8];
    GetFrustumCornersFromMatrix(InverseProjection(90.0f, 2.0f, 1.0f, 10.0f), corners);
    Vector3f expected[8];
    for (int i = 0; i < 8; ++i)
    {
        float z = i < 4 ? 1.0f : 10.0f; // a 90° view: half height = distance, half width twice that
        const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        expected[i] = Vector3f{xy[i & 3][0] * 2.0f * z, xy[i & 3][1] * z, -z};
        ExpectVectorNear(expected[i], corners[i], 1e-4f * z, "corner");
    }

    // No w at all: every corner collapses to the origin instead of dividing by zero.
    Matrix4x4f noW;
    noW.Get(3, 3) = 0.0f;
    GetFrustumCornersFromMatrix(noW, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(Vector3f{}, corner);
}

TEST(FrustumGeometryTest, SlicesAndSpotPyramid)
{
    Vector3f corners[8];
    BoxCorners(1, 1, 0, 4, corners);
    Vector3f slice[8];
    InterpolateFrustumCorners(corners, 0.25f, 0.5f, slice);
    EXPECT_EQ((Vector3f{-1, -1, -1}), slice[0]);
    EXPECT_EQ((Vector3f{1, 1, -2}), slice[6]);
    InterpolateFrustumCorners(corners, 0.0f, 1.0f, corners); // in place
    EXPECT_EQ((Vector3f{-1, 1, -4}), corners[7]);

    Vector3f pyramid[5];
    GetSpotPyramidCorners(MatrixFromTRS({1, 2, 3}, {}, {1, 1, 1}), 4.0f, 2.0f, pyramid);
    const Vector3f expected[5] = {{1, 2, 3}, {-1, 0, 7}, {3, 0, 7}, {3, 4, 7}, {-1, 4, 7}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], pyramid[i]) << i;
}

TEST(FrustumGeometryTest, BoundingSphereEnclosesTheCorners)
{
    struct Case
    {
        const char* label;
        Vector3f corners[8];
    };
    Case cases[4] = {{"wide perspective", {}}, {"narrow perspective", {}}, {"box", {}}, {"slice", {}}};
    GetFrustumCornersFromMatrix(InverseProjection(120.0f, 1.5f, 0.3f, 50.0f), cases[0].corners);
    GetFrustumCornersFromMatrix(InverseProjection(10.0f, 1.0f, 1.0f, 1000.0f), cases[1].corners);
    BoxCorners(1, 1, 1, 3, cases[2].corners);
    Vector3f full[8];
    GetFrustumCornersFromMatrix(InverseProjection(60.0f, 1.0f, 1.0f, 100.0f), full);
    InterpolateFrustumCorners(full, 0.02f, 0.05f, cases[3].corners);

    for (const Case& c : cases)
    {
        Vector3f center;
        float radius = -1.0f;
        FrustumBoundingSphere(c.corners, center, radius);
        ASSERT_TRUE(std::isfinite(radius)) << c.label;
        for (const Vector3f& corner : c.corners)
            EXPECT_LE(Magnitude(corner - center), radius * (1.0f + 1e-5f)) << c.label;
    }

    // A box needs the sphere through four corners: its circumsphere.
    Vector3f center;
    float radius;
    FrustumBoundingSphere(cases[2].corners, center, radius);
    ExpectVectorNear(Vector3f{0, 0, -2}, center, 1e-6f, "box centre");
    EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-6f);
}

// A slice of no depth (near and far corners alike) has no sphere through four of its
// corners; the rounding noise of that construction must not become the result.
TEST(FrustumGeometryTest, BoundingSphereOfAFlatSlice)
{
    const Vector3f quad[4] = {{43.5081329f, 48.9422188f, 15.1326132f},
                              {16.9961262f, 36.1552696f, -43.8637924f},
                              {41.3055077f, -31.2267323f, -40.1835327f},
                              {67.8175201f, -18.4397831f, 18.8128738f}};
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = quad[i & 3];
    Vector3f center;
    float radius;
    FrustumBoundingSphere(corners, center, radius);
    ASSERT_TRUE(std::isfinite(radius));
    for (const Vector3f& corner : corners)
        EXPECT_LE(Magnitude(corner - center), radius * (1.0f + 1e-6f));
    // Half the diagonal of the quad: no looser than it needs to be.
    EXPECT_NEAR(Magnitude(quad[2] - quad[0]) / 2.0f, radius, 1e-3f);
}

TEST(FrustumGeometryTest, ProjectedBoundsOfClippedPolygons)
{
    // Two polygons drawn with an identity projection: a square half behind the plane
    // x >= 0, and a triangle wholly behind it.
    const Vector3f points[7] = {{-2, -0.5f, 5}, {2, -0.5f, 5}, {2, 0.5f, 5}, {-2, 0.5f, 5},
                                {-3, 0, 0},     {-2, 0, 0},    {-2, 1, 0}};
    const int counts[2] = {4, 3};
    MinMaxAABB bounds;
    bounds.Encapsulate({0.25f, 0.0f, 7.0f});
    ProjectClippedPolygonsBounds(points, counts, 2, Plane{{1, 0, 0}, 0}, Matrix4x4f(), bounds);
    // x reaches 2 but is clamped to 1; z keeps its range.
    EXPECT_EQ((MinMaxAABB{{0, -0.5f, 5}, {1, 0.5f, 7}}), bounds);
}

TEST(FrustumGeometryTest, ShadowCasterVolumeInsideTheScene)
{
    Vector3f corners[8];
    BoxCorners(1, 1, 1, 3, corners);
    const MinMaxAABB scene{{-10, -10, -10}, {10, 10, 10}};
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f{99, 99, 99}); // replaced, not appended to
    ShadowCasterVolumePoints(corners, Vector3f{0, -1, 0}, scene, points);

    // Six faces of four points, each followed by where the ray toward the light (up,
    // against the light direction) leaves the scene.
    ASSERT_EQ(48u, points.size());
    for (size_t i = 0; i < points.size(); i += 2)
    {
        const Vector3f& point = points[i];
        bool isCorner = false;
        for (const Vector3f& corner : corners)
            isCorner |= corner == point;
        EXPECT_TRUE(isCorner) << i;
        EXPECT_EQ((Vector3f{point.x, 10, point.z}), points[i + 1]) << i;
    }
}

TEST(FrustumGeometryTest, ShadowCasterVolumeClippedToTheScene)
{
    Vector3f corners[8];
    BoxCorners(1, 1, 1, 3, corners);
    const MinMaxAABB halfScene{{0, -10, -10}, {10, 10, 10}}; // cuts the frustum at x = 0
    const Vector3f light = Normalize(Vector3f{-1, -2, -1});
    dynamic_array<Vector3f> points;
    ShadowCasterVolumePoints(corners, light, halfScene, points);

    ASSERT_FALSE(points.empty());
    bool reachesTheCut = false;
    for (const Vector3f& p : points)
    {
        EXPECT_TRUE(InsideBox(p, halfScene, 1e-4f)) << p.x << ", " << p.y << ", " << p.z;
        reachesTheCut |= p.x == 0.0f && p.y <= 1.0f;
    }
    EXPECT_TRUE(reachesTheCut);

    // A frustum wholly outside the scene casts nothing.
    const MinMaxAABB farScene{{20, 20, 20}, {30, 30, 30}};
    ShadowCasterVolumePoints(corners, light, farScene, points);
    EXPECT_TRUE(points.empty());
}

// A corner of the scene box inside the frustum lies on no face of the frustum, only on
// the planes that cut it off; the cut faces must carry it into the result.
TEST(FrustumGeometryTest, ShadowCasterVolumeKeepsTheSceneCornerInsideTheFrustum)
{
    Vector3f corners[8];
    BoxCorners(1, 1, 1, 3, corners);
    const MinMaxAABB scene{{0, 0, -2}, {10, 10, 10}}; // leaves [0, 1] x [0, 1] x [-2, -1]
    dynamic_array<Vector3f> points;
    ShadowCasterVolumePoints(corners, Vector3f{0, -1, 0}, scene, points);

    const MinMaxAABB clipped{{0, 0, -2}, {1, 1, -1}};
    Vector3f vertices[8];
    GetMinMaxAABBCorners(clipped, vertices);
    ASSERT_EQ(0u, points.size() % 2);
    for (const Vector3f& vertex : vertices)
    {
        bool found = false;
        for (size_t i = 0; i < points.size(); i += 2)
            found |= SqrMagnitude(points[i] - vertex) < 1e-10f;
        EXPECT_TRUE(found) << vertex.x << ", " << vertex.y << ", " << vertex.z;
    }
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_TRUE(InsideBox(points[i], clipped, 1e-5f)) << i;
        EXPECT_EQ(10.0f, points[i + 1].y) << i;
    }
}
