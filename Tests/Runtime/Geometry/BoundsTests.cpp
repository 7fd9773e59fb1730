/*
 * Pins down the edge cases of the box functions, above all whether touching counts as overlapping.
 * Boxes come in two forms, centre with half extents and min with max, and ToMinMax turns the first
 * into the second so that one table can test both. Where several functions compute the same thing,
 * they are checked against each other as well as against numbers worked out by hand.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
MinMaxAABB ToMinMax(const AABB& box)
{
    return MinMaxAABB{box.GetMin(), box.GetMax()};
}
} // namespace

// Which pairs count as overlapping: strictly, inclusively (touching counts), as
// min/max boxes (touching counts), and whether a lies in b (faces may coincide).
TEST(BoundsTest, StrictAgainstInclusiveOverlap)
{
    struct Case
    {
        const char* label;
        AABB a;
        AABB b;
        bool strict;
        bool inclusive;
        bool aInsideB;
    };
    // Extents are half sizes, so this box spans -1 to 1 on each axis and two such boxes touch when
    // their centres are 2 apart.
    const AABB unit{{0, 0, 0}, {1, 1, 1}};
    const Case cases[] = {
        {"apart on x", unit, {{3, 0, 0}, {1, 1, 1}}, false, false, false},
        {"faces touching (centres 2 apart)", unit, {{2, 0, 0}, {1, 1, 1}}, false, true, false},
        {"edges touching", unit, {{2, -2, 0}, {1, 1, 1}}, false, true, false},
        {"corners touching", unit, {{2, 2, 2}, {1, 1, 1}}, false, true, false},
        {"overlapping", unit, {{1.5f, 0.5f, 0}, {1, 1, 1}}, true, true, false},
        {"apart on z only", unit, {{0, 0, 2.5f}, {1, 1, 1}}, false, false, false},
        {"inside, sharing a face", unit, {{1, 0, 0}, {2, 1, 1}}, true, true, true},
        {"identical", unit, unit, true, true, true},
        {"coinciding points", {{5, 5, 5}, {0, 0, 0}}, {{5, 5, 5}, {0, 0, 0}}, false, true, true},
        {"point on a face", {{1, 0, 0}, {0, 0, 0}}, unit, false, true, true},
    };
    for (const Case& c : cases)
    {
        // The strict test must give the same answer with the boxes swapped; containment is checked
        // only as a in b.
        EXPECT_EQ(c.strict, AABBOverlaps(c.a, c.b)) << c.label;
        EXPECT_EQ(c.strict, AABBOverlaps(c.b, c.a)) << c.label;
        EXPECT_EQ(c.inclusive, AABBOverlapsInclusive(c.a, c.b)) << c.label;
        EXPECT_EQ(c.inclusive, MinMaxAABBIntersects(ToMinMax(c.a), ToMinMax(c.b))) << c.label;
        EXPECT_EQ(c.aInsideB, AABBIsInside(c.a, c.b)) << c.label;

        // The unusual ±7 box is a marker: when the boxes miss each other, the output must still
        // hold it untouched.
        MinMaxAABB common{{-7, -7, -7}, {7, 7, 7}};
        EXPECT_EQ(c.inclusive, IntersectMinMaxAABB(ToMinMax(c.a), ToMinMax(c.b), common)) << c.label;
        if (!c.inclusive)
        {
            EXPECT_EQ((MinMaxAABB{{-7, -7, -7}, {7, 7, 7}}), common) << c.label;
        }
    }

    MinMaxAABB common;
    // The common box takes the larger min and the smaller max on each axis: x 1 to 2, y 0 to 1, z
    // 2 to 2. Zero thickness on z still counts as a hit.
    ASSERT_TRUE(IntersectMinMaxAABB(MinMaxAABB{{0, 0, 0}, {2, 2, 2}}, MinMaxAABB{{1, -1, 2}, {3, 1, 4}}, common));
    EXPECT_EQ((MinMaxAABB{{1, 0, 2}, {2, 1, 2}}), common);
}

TEST(BoundsTest, SphereAgainstBoxIsStrict)
{
    struct Case
    {
        const char* label;
        Vector3f center;
        float radius;
        bool intersects;
    };
    // The squared distance must be less than the squared radius. From (2, 2, 0) to the edge it is
    // 1 + 1 = 2, which 1.5 * 1.5 = 2.25 exceeds and 1.4 * 1.4 = 1.96 does not.
    const Case cases[] = {
        {"touching a face", {2, 0, 0}, 1.0f, false},
        {"just across a face", {2, 0, 0}, 1.0001f, true},
        {"centre inside", {0.5f, 0.5f, 0.5f}, 0.001f, true},
        {"near an edge, reaching it", {2, 2, 0}, 1.5f, true}, // squared distance 2
        {"near an edge, short of it", {2, 2, 0}, 1.4f, false},
    };
    const AABB unit{{0, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.intersects, SphereIntersectsAABB(unit, c.center, c.radius)) << c.label;

    // A point on the surface has distance 0. The second point lies 2 outside on x and 3 on z,
    // giving 4 + 9.
    EXPECT_EQ(0.0f, PointAABBSqrDistance({0.5f, -1, 1}, unit));
    EXPECT_EQ(4.0f + 9.0f, PointAABBSqrDistance({-3, 0, 4}, unit));
}

TEST(BoundsTest, CornerOrders)
{
    AABB box{{1, 2, 3}, {1, 2, 3}}; // min (0, 0, 0), max (2, 4, 6)
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    // The index bits choose the side: bit 0 the max of x, bit 1 of y, bit 2 of z. Corner 5 is
    // therefore (2, 0, 6).
    const Vector3f xFastest[8] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 0},
                                  {0, 0, 6}, {2, 0, 6}, {0, 4, 6}, {2, 4, 6}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(xFastest[i], corners[i]) << i;

    GetMinMaxAABBCorners(ToMinMax(box), corners);
    // Here corners 2 and 3, and likewise 6 and 7, trade places, so neighbours in each group of
    // four share an edge. The two orders cannot be mixed.
    const Vector3f roundEachFace[8] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0},
                                       {0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(roundEachFace[i], corners[i]) << i;
}

TEST(BoundsTest, TransformedBoxesAgree)
{
    const AABB box{{1, -2, 0.5f}, {0.5f, 1, 2}};
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char* label;
        Matrix4x4f m;
    };
    // The quaternion (0, 0, s, s) holds the sine and cosine of half the angle, 45 degrees. The
    // last case adds a negative scale, which must not produce negative extents.
    const Case cases[] = {
        {"translation", MatrixFromTRS({3, 4, 5}, {}, {1, 1, 1})},
        {"quarter turn about z", MatrixFromTRS({}, {0, 0, s, s}, {1, 1, 1})},
        {"eighth turn with mirror and scale",
         MatrixFromTRS({1, 1, 1}, Normalize(Quaternionf{0, 0, 0.3826834f, 0.9238795f}), {-2, 1, 3})},
    };
    for (const Case& c : cases)
    {
        AABB byMatrix = TransformAABBByMatrix(box, c.m);
        AABB byCorners = TransformAABBByCorners(box, c.m);
        ExpectVectorNear(byCorners.m_Center, byMatrix.m_Center, 1e-5f, c.label);
        ExpectVectorNear(byCorners.m_Extent, byMatrix.m_Extent, 1e-5f, c.label);
        MinMaxAABB minMax = TransformMinMaxAABB(ToMinMax(box), c.m);
        ExpectVectorNear(byCorners.GetMin(), minMax.m_Min, 1e-5f, c.label);
        ExpectVectorNear(byCorners.GetMax(), minMax.m_Max, 1e-5f, c.label);
    }

    // A quarter turn swaps the extents on x and y.
    AABB turned = TransformAABBByMatrix(box, cases[1].m);
    ExpectVectorNear(Vector3f{2, 1, 0.5f}, turned.m_Center, 1e-6f, "turned centre");
    ExpectVectorNear(Vector3f{1, 0.5f, 2}, turned.m_Extent, 1e-6f, "turned extent");
}

TEST(BoundsTest, SegmentBoundsTouchingAnyBox)
{
    const AABB boxes[] = {{{10, 10, 10}, {1, 1, 1}}, {{0, 3, 0}, {1, 1, 1}}};
    // The segment's box spans y in [-1, 1] with the margin; the second box starts at y = 2.
    EXPECT_FALSE(SegmentBoundsOverlapAnyAABB({-1, 0, 0}, {1, 0, 0}, 1.0f, boxes, 2));
    EXPECT_TRUE(SegmentBoundsOverlapAnyAABB({-1, 0, 0}, {1, 0, 0}, 2.0f, boxes, 2)); // touching counts
    EXPECT_TRUE(SegmentBoundsOverlapAnyAABB({1, 5, 0}, {-1, 0, 0}, 0.0f, boxes, 2)); // reversed segment
    // With a count of 1 only the box around (10, 10, 10) is looked at, and a count of 0 finds
    // nothing.
    EXPECT_FALSE(SegmentBoundsOverlapAnyAABB({1, 5, 0}, {-1, 0, 0}, 0.0f, boxes, 1));
    EXPECT_FALSE(SegmentBoundsOverlapAnyAABB({1, 5, 0}, {-1, 0, 0}, 0.0f, boxes, 0));
}

TEST(BoundsTest, MinMaxBoxGrowsFromEmpty)
{
    // A new box must take the first point as both min and max. Had it started at the origin, min
    // would stay at (0, 0, 0).
    MinMaxAABB bounds;
    bounds.Encapsulate({1, 2, 3});
    EXPECT_EQ((MinMaxAABB{{1, 2, 3}, {1, 2, 3}}), bounds);
    bounds.Encapsulate({-1, 5, 0});
    EXPECT_EQ((MinMaxAABB{{-1, 2, 0}, {1, 5, 3}}), bounds);
    EXPECT_EQ((AABB{{0, 0, 0}, {0, 0, 0}}), AABB::zero);
}
