// Simplification of traced contours: how far it goes and what it keeps.

#include "Runtime/Meshes/SpriteOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A closed polygon whose corners are far apart, so that straightening keeps
// each; counter-clockwise as outer contours are traced, clockwise as holes are.
std::vector<OutlinePoint> Polygon(int32_t count, float radius, float centre, int32_t kind)
{
    std::vector<OutlinePoint> points;
    for (int32_t i = 0; i < count; ++i)
    {
        const double angle = (kind == OutlineContour::kOuter ? 1 : -1) * 2 * M_PI * i / count;
        points.push_back({float(std::round(centre + radius * std::cos(angle))),
                          float(std::round(centre + radius * std::sin(angle)))});
    }
    return points;
}
} // namespace

TEST(OutlineSimplifyTest, SimplificationRemovesDownToItsTarget)
{
    struct Case
    {
        const char* name;
        int32_t corners;
        int32_t kind;
        float detail; // fraction to remove
        size_t fewest, most;
    };
    const Case cases[] = {
        // Every contour of five or more loses at least one, even asked to keep all.
        {"keep all of twelve", 12, OutlineContour::kHole, 0.0f, 1, 11},
        {"keep all of five", 5, OutlineContour::kHole, 0.0f, 4, 4},
        // Target five: the last removal starts from five and may end at four.
        {"six down to the floor", 6, OutlineContour::kHole, 1.0f, 4, 4},
        {"half of sixteen", 16, OutlineContour::kHole, 0.5f, 7, 8},
        // Four vertices are never simplified.
        {"four", 4, OutlineContour::kHole, 1.0f, 4, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        OutlineContour contour(Polygon(test.corners, 40, 50, test.kind), 100, 100, test.kind, 1000, 0.0f);
        ASSERT_EQ(contour.GetVertices().size(), size_t(test.corners));
        contour.Simplify(test.detail);
        EXPECT_GE(contour.GetVertices().size(), test.fewest);
        EXPECT_LE(contour.GetVertices().size(), test.most);
        // Simplifying again starts from the traced vertices.
        const size_t once = contour.GetVertices().size();
        contour.Simplify(test.detail);
        EXPECT_EQ(contour.GetVertices().size(), once);
    }
}

TEST(OutlineSimplifyTest, OuterContoursKeepCoveringWhatTheyCovered)
{
    // Convex corners of an outer contour go by pushing their neighbours out, so
    // the simplified contour still holds the traced one (clipped to its bounds).
    const auto inside = [](const std::vector<OutlineVertex>& polygon, float x, float y) {
        bool in = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
            if ((polygon[i].y > y) != (polygon[j].y > y) &&
                x < (polygon[j].x - polygon[i].x) * (y - polygon[i].y) / (polygon[j].y - polygon[i].y) + polygon[i].x)
                in = !in;
        return in;
    };
    for (float detail : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(detail);
        const std::vector<OutlinePoint> traced = Polygon(16, 40, 50, OutlineContour::kOuter);
        OutlineContour contour(traced, 100, 100, OutlineContour::kOuter, 5000, 0.0f);
        contour.Simplify(detail);
        for (const OutlinePoint& p : traced)
            EXPECT_TRUE(inside(contour.GetVertices(), 50 + (p.x - 50) * 0.99f, 50 + (p.y - 50) * 0.99f))
                << p.x << ", " << p.y;
    }
}

TEST(OutlineSimplifyTest, OuterContoursAreClippedToTheRegion)
{
    // A square one unit beyond a 4 x 4 region on every side.
    const std::vector<OutlinePoint> square{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}};
    OutlineContour contour(square, 4, 4, OutlineContour::kOuter, 36, 0.0f);
    EXPECT_EQ(contour.GetMinX(), 0.0f);
    EXPECT_EQ(contour.GetMaxY(), 4.0f);
    contour.Simplify(1.0f);
    ASSERT_EQ(contour.GetVertices().size(), 4u);
    for (const OutlineVertex& v : contour.GetVertices())
    {
        EXPECT_TRUE(v.x == 0 || v.x == 4) << v.x;
        EXPECT_TRUE(v.y == 0 || v.y == 4) << v.y;
    }
}

TEST(OutlineSimplifyTest, ConvexAndConcaveCornersAreCostedTheirOwnWay)
{
    // A square with a notch cut into its top edge, counter-clockwise as an outer
    // contour: the notch's floor corners are concave.
    const std::vector<OutlinePoint> notched{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 20}, {10, 20}, {10, 30}, {0, 30}};
    OutlineContour contour(notched, 30, 30, OutlineContour::kHole, 800, 0.0f);
    ASSERT_EQ(contour.GetVertices().size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
    {
        contour.ComputeNormal(i);
        contour.ComputeSide(i);
    }
    const auto at = [&](float x, float y) -> const OutlineVertex& {
        for (const OutlineVertex& v : contour.GetVertices())
            if (v.x == x && v.y == y)
                return v;
        ADD_FAILURE() << "no vertex at " << x << ", " << y;
        return contour.GetVertices()[0];
    };
    EXPECT_EQ(at(30, 0).side, -1);
    EXPECT_EQ(at(20, 20).side, 1);
    EXPECT_EQ(at(10, 20).side, 1);

    // Dropping a concave corner fills the triangle it spans: its cost is twice
    // that area. A convex one is costed by how far its neighbours must move out.
    for (int32_t i = 0; i < 8; ++i)
        if (contour.GetVertices()[size_t(i)].side == 1)
            contour.ComputeFillCost(i);
        else
            contour.ComputeExtrudeCost(i);
    EXPECT_FLOAT_EQ(at(20, 20).cost, 100.0f);
    EXPECT_EQ(at(20, 20).extrusion, 0.0f);

    // A segment through the notch crosses the contour; one along the bottom does not.
    EXPECT_TRUE(contour.SegmentCrossesContour({15, 10}, {15, 40}));
    EXPECT_FALSE(contour.SegmentCrossesContour({5, 5}, {25, 5}));
}
