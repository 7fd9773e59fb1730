/*
 * Checks sphere, ray, segment and polygon intersection functions against shapes simple enough to
 * solve by hand. Four of the five tests run a table of labelled cases, and the label is streamed
 * into the assertion so that a failure names its row. The clipping test is a sequence instead: its
 * calls share two output arrays, so their order matters. Distances and points are compared with
 * exact equality, so a new row needs inputs whose results come out exact in float.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <gtest/gtest.h>

// The type passed with a matrix has to describe its scale, so the rows pair rigid, uniformly
// scaled and unevenly scaled or sheared matrices with the matching value. Touching does not count
// as intersecting: the rigid box spans x from 4 to 6, and a sphere at x = 7 with radius 1 is
// rejected while 1.01 is accepted.
TEST(IntersectionTest, SphereAgainstTransformedBox)
{
    struct Case
    {
        const char* label;
        Matrix4x4f m;
        TransformType type;
        Vector3f center;
        float radius;
        bool intersects;
    };
    const Quaternionf eighthZ{0, 0, 0.38268343f, 0.92387953f};
    const Matrix4x4f rigid = MatrixFromTRS({5, 0, 0}, {0, 0, 1, 0}, {1, 1, 1}); // a half turn is exact
    // The unit box becomes x from 8 to 12, so a sphere centred at x = 13 is 1 away from it.
    const Matrix4x4f uniform = MatrixFromTRS({10, 0, 0}, {}, {2, 2, 2});
    // The box reaches y = 3. From (2, 4, 0) the nearest point is on the edge at (1, 3), a distance
    // of sqrt(2), about 1.414, which is why radius 1.4 misses and 1.5 hits. A test against the
    // faces alone would accept both.
    const Matrix4x4f stretched = MatrixFromTRS({}, {}, {1, 3, 1});
    // The scale applies before the rotation, so the half length of 2 lies along the turned x axis.
    const Matrix4x4f stretchedTurned = MatrixFromTRS({}, eighthZ, {2, 1, 1});
    // With these columns a point maps to (x + y, y, z), so the side faces lie on x - y = 1 and x -
    // y = -1. The centre (3, 0, 0) is (3 - 1) / sqrt(2), about 1.414, from the nearer one, which
    // places radius 1.2 outside and 1.5 across it.
    Matrix4x4f sheared; // columns (1, 0, 0), (1, 1, 0), (0, 0, 1)
    sheared.Get(0, 1) = 1.0f;
    // Three units along the long axis is 1 past the end of the box, which the radii 0.9 and 1.1
    // bracket.
    const Vector3f alongTurnedX = Vector3f{0.70710677f, 0.70710677f, 0} * 3.0f;
    const Case cases[] = {
        {"rigid, touching", rigid, NoScale, {7, 0, 0}, 1.0f, false},
        {"rigid, overlapping", rigid, NoScale, {7, 0, 0}, 1.01f, true},
        {"uniform scale, touching", uniform, UniformScale, {13, 0, 0}, 1.0f, false},
        {"uniform scale, overlapping", uniform, UniformScale, {13, 0, 0}, 1.2f, true},
        {"stretched, touching the long face", stretched, NonUniformScale, {0, 4, 0}, 1.0f, false},
        {"stretched, across the long face", stretched, NonUniformScale, {0, 4, 0}, 1.5f, true},
        {"stretched, reaching an edge", stretched, NonUniformScale, {2, 4, 0}, 1.5f, true},
        {"stretched, short of an edge", stretched, NonUniformScale, {2, 4, 0}, 1.4f, false},
        {"stretched, centre inside", stretched, NonUniformScale, {0, 2.5f, 0}, 0.1f, true},
        {"stretched and turned, short of the end", stretchedTurned, NonUniformScale, alongTurnedX, 0.9f, false},
        {"stretched and turned, across the end", stretchedTurned, NonUniformScale, alongTurnedX, 1.1f, true},
        // The slanted box spans y in [-1, 1]; separation is measured along its face normals.
        {"sheared, apart", sheared, NonUniformScale, {0, 2.5f, 0}, 1.0f, false},
        {"sheared, across the top face", sheared, NonUniformScale, {0, 2.5f, 0}, 1.6f, true},
        {"sheared, apart along the slanted face", sheared, NonUniformScale, {3, 0, 0}, 1.2f, false},
        {"sheared, across the slanted face", sheared, NonUniformScale, {3, 0, 0}, 1.5f, true},
    };
    const AABB unit{{0, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.intersects, SphereIntersectsTransformedAABB(unit, c.m, c.type, c.center, c.radius)) << c.label;
}

// A hit needs a ray parameter above zero, so a ray starting on the plane misses, and a direction
// almost parallel to the plane is rejected rather than giving a huge parameter. The parameter
// counts multiples of the direction as given: from the origin, direction (0, 2, 0) reaches y = 1
// at 0.5.
TEST(IntersectionTest, RayAgainstPlane)
{
    struct Case
    {
        const char* label;
        Ray ray;
        bool hits;
        float t;
    };
    // A plane holds the points where dot(normal, p) + distance is zero, so a distance of -1 with
    // normal +y means y = 1.
    const Plane yIs1{{0, 1, 0}, -1};
    const Case cases[] = {
        {"towards", {{0, 0, 0}, {0, 1, 0}}, true, 1.0f},
        {"unnormalised direction", {{0, 0, 0}, {0, 2, 0}}, true, 0.5f},
        {"away", {{0, 0, 0}, {0, -1, 0}}, false, 0},
        {"parallel", {{0, 0, 0}, {1, 0, 0}}, false, 0},
        {"nearly parallel", {{0, 0, 0}, {1, 1e-7f, 0}}, false, 0},
        {"starting on the plane", {{0, 1, 0}, {0, 1, 0}}, false, 0},
    };
    for (const Case& c : cases)
    {
        float t = -99.0f;
        EXPECT_EQ(c.hits, IntersectRayPlane(c.ray, yIs1, t)) << c.label;
        // The output is compared on a hit only; what a miss leaves in it is not part of the
        // contract tested here.
        if (c.hits)
        {
            EXPECT_EQ(c.t, t) << c.label;
        }
    }
}

// Unlike the ray test, an end lying on the plane counts as a hit. A segment lying wholly in the
// plane has no single crossing point and counts as a miss. In the first row y goes from 0 to 4, so
// the plane is met a quarter of the way along, at (0.5, 1, 0).
TEST(IntersectionTest, SegmentAgainstPlaneIncludesItsEnds)
{
    struct Case
    {
        const char* label;
        Vector3f p0;
        Vector3f p1;
        bool hits;
        Vector3f point;
    };
    const Plane yIs1{{0, 1, 0}, -1};
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 4, 0}, true, {0.5f, 1, 0}},
        {"starting on the plane", {0, 1, 0}, {0, 3, 0}, true, {0, 1, 0}},
        {"ending on the plane", {3, -1, 0}, {3, 1, 0}, true, {3, 1, 0}},
        {"lying in the plane", {0, 1, 0}, {5, 1, 0}, false, {}},
        {"short of the plane", {0, 2, 0}, {0, 3, 0}, false, {}},
        {"ending before the plane", {0, -3, 0}, {0, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        Vector3f point{-9, -9, -9};
        EXPECT_EQ(c.hits, IntersectSegmentPlane(c.p0, c.p1, yIs1, point)) << c.label;
        if (c.hits)
        {
            EXPECT_EQ(c.point, point) << c.label;
        }
    }
}

TEST(IntersectionTest, ClipPolygonByPlane)
{
    const Plane xAtLeast0{{1, 0, 0}, 0};
    dynamic_array<Vector3f> out;
    dynamic_array<Vector3f> cuts;

    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // The edges are walked in order. The first one enters and gives the cut (0, -1, 0) and then
    // its end; the second gives its end; the third leaves and gives the cut (0, 1, 0); the fourth
    // lies outside and gives nothing.
    ASSERT_TRUE(ClipPolygonByPlane(square, 4, xAtLeast0, out, cuts));
    const Vector3f half[4] = {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(4u, out.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(half[i], out[i]) << i;
    ASSERT_EQ(2u, cuts.size());
    EXPECT_EQ((Vector3f{0, -1, 0}), cuts[0]);
    EXPECT_EQ((Vector3f{0, 1, 0}), cuts[1]);

    // Wholly inside: every end point, so the polygon starts at its second point. Cut
    // points keep accumulating across calls.
    ASSERT_TRUE(ClipPolygonByPlane(half, 4, xAtLeast0, out, cuts));
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(half[1], out[0]);
    EXPECT_EQ(half[0], out[3]);
    // Two points of this polygon lie exactly on the plane. They count as inside, so no new cut is
    // recorded.
    EXPECT_EQ(2u, cuts.size());

    const Vector3f outside[3] = {{-3, 0, 0}, {-1, 0, 0}, {-2, 1, 0}};
    EXPECT_FALSE(ClipPolygonByPlane(outside, 3, xAtLeast0, out, cuts));
    // The output is emptied even on failure, so the previous polygon cannot be taken for the
    // result, while the collected cuts stay.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(2u, cuts.size());

    // These two points straddle the plane, so the refusal comes from having fewer than three
    // points, not from where they lie.
    EXPECT_FALSE(ClipPolygonByPlane(square, 2, xAtLeast0, out, cuts));
    EXPECT_TRUE(out.empty());
}

// Points on an edge count as hits, and there is no distance limit. Past the long edge, (0.6, 0.6)
// fails because the coordinates sum to 1.2, above 1. The parallel row runs through the triangle
// within its own plane and still misses.
TEST(IntersectionTest, RayAgainstTriangleIsTwoSided)
{
    struct Case
    {
        const char* label;
        Ray ray;
        bool hits;
        float t;
    };
    const Vector3f a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    const Case cases[] = {
        {"front", {{0.25f, 0.25f, 1}, {0, 0, -1}}, true, 1.0f},
        {"back", {{0.25f, 0.25f, -1}, {0, 0, 1}}, true, 1.0f},
        {"far away", {{0.25f, 0.25f, 1e6f}, {0, 0, -1}}, true, 1e6f},
        {"on an edge", {{0.5f, 0, 1}, {0, 0, -1}}, true, 1.0f},
        {"pointing away", {{0.25f, 0.25f, 1}, {0, 0, 1}}, false, 0},
        {"behind and pointing away", {{0.25f, 0.25f, -1}, {0, 0, -1}}, false, 0},
        {"beside", {{2, 2, 1}, {0, 0, -1}}, false, 0},
        {"beyond the long edge", {{0.6f, 0.6f, 1}, {0, 0, -1}}, false, 0},
        {"parallel", {{-1, 0.25f, 0}, {1, 0, 0}}, false, 0},
    };
    for (const Case& test : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(test.hits, IntersectRayTriangle(test.ray, a, b, c, t)) << test.label;
        // The overload without a distance has to agree with the one that reports it.
        EXPECT_EQ(test.hits, IntersectRayTriangle(test.ray, a, b, c)) << test.label;
        if (test.hits)
        {
            EXPECT_EQ(test.t, t) << test.label;
        }
    }
}
