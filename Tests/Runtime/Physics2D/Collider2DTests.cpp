/*
 * Checks how 2D colliders turn their settings into Box2D fixtures. Most tests create a collider,
 * change its size, offset, paths, scale or enabled state, and then look at the fixture list, at
 * the area the fixtures cover and at single points inside or outside. The first test calls the
 * convexity check directly, and the sliver tests show that passing it isn't enough for a piece to
 * become a fixture. Fixtures are read right after a change, with no physics step in between.
 */
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The area the collider's fixtures cover, from Box2D's mass data at density 1.
float CoveredArea(const Collider2D& collider)
{
    // At density 1 mass equals area. Fixtures that overlapped would be counted twice, so a sum
    // that fits also shows that the pieces don't overlap much.
    float area = 0.0f;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        area += data.mass;
    }
    return area;
}

bool Covers(const Collider2D& collider, float x, float y)
{
    return collider.OverlapPoint(Vector2f{x, y});
}
} // namespace

TEST(ConvexPolygon2D, AcceptsWhatBox2DPolygonSetUpAccepts)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    };
    // Points 0.001 apart count as one. "welded to two" therefore drops from three points to two
    // and fails, while the four points of "weld leaves a triangle" still leave three and pass.
    // Nine points are one more than a Box2D polygon holds. The concave case passes because its
    // inner point (1, 0.5) is simply left off the hull.
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.1f}, {3, 0.3f}, {4, 1}, {3, 2}, {2, 2.5f}, {1, 2.6f}, {0, 2}}, false},
        {"welded to two", {{0, 0}, {0.001f, 0}, {1, 0}}, false},
        {"weld leaves a triangle", {{0, 0}, {0.001f, 0.001f}, {1, 0}, {0, 1}}, true},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"too small an area", {{0, 0}, {0.01f, 0}, {0, 0.00001f}}, false},
        {"concave keeps its hull", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, true},
        {"not finite", {{0, 0}, {INFINITY, 0}, {0, 1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidConvexPolygon2D(c.points.data(), int32_t(c.points.size()))) << c.name;
}

TEST_F(Physics2DTest, BoxSizesAreKeptAboveTheSmallestAndNonFiniteValuesReset)
{
    GameObject& object = MakeObject("Box");
    BoxCollider2D& box = AddBox(object);
    // Each axis is clamped by itself: the zero width becomes 0.0001 while the height of 5 stays.
    box.SetSize(Vector2f{0, 5});
    EXPECT_EQ((Vector2f{0.0001f, 5}), box.GetSize());
    box.SetSize(Vector2f{0, 0});
    EXPECT_EQ((Vector2f{0.0001f, 0.0001f}), box.GetSize());

    auto& loaded = AddComponent<BoxCollider2D>(object);
    // One bad component resets the whole vector, so the finite height of 2 is lost too and the
    // size returns to 1 by 1.
    loaded.SetSize(Vector2f{NAN, 2});
    loaded.SetOffset(Vector2f{INFINITY, 0});
    loaded.CheckConsistency();
    EXPECT_EQ((Vector2f{1, 1}), loaded.GetSize());
    EXPECT_EQ((Vector2f{0, 0}), loaded.GetOffset());
}

TEST_F(Physics2DTest, AnOffsetChangeBelowTheEqualityLimitRebuildsNothing)
{
    GameObject& object = MakeBox("Box", Vector3f{0, 0, 0});
    auto& box = *static_cast<BoxCollider2D*>(object.QueryComponentExactClassID(ClassID::BoxCollider2D));
    box.SetOffset(Vector2f{1, 0});
    // The fixture's address serves as its identity: a rebuild would destroy this fixture and
    // create another.
    const b2Fixture* before = box.GetFixtures()[0];
    box.SetOffset(Vector2f{1.000001f, 0.000001f});
    EXPECT_EQ(before, box.GetFixtures()[0]) << "the same fixture";
    // The tiny change is dropped, not stored for later: the offset still reads exactly 1, 0.
    EXPECT_EQ((Vector2f{1, 0}), box.GetOffset());
    // With the offset the unit box spans x from 0.5 to 1.5. The point at -0.4 would be covered
    // only if the offset were ignored.
    EXPECT_TRUE(Covers(box, 1.4f, 0));
    EXPECT_FALSE(Covers(box, -0.4f, 0));
}

TEST_F(Physics2DTest, CollidersWithoutMaterialTakeTheBuiltInFrictionAndNoBounce)
{
    GameObject& object = MakeBox("Box", Vector3f{0, 0, 0});
    const auto& box = *static_cast<Collider2D*>(object.QueryComponentExactClassID(ClassID::BoxCollider2D));
    // Starting at -1, which neither result may be, shows that both values are really written.
    float friction = -1, bounciness = -1;
    box.GetFrictionAndBounciness(friction, bounciness);
    EXPECT_EQ(0.4f, friction);
    EXPECT_EQ(0.0f, bounciness);
    EXPECT_EQ(0.4f, box.GetFixtures()[0]->GetFriction());
    EXPECT_EQ(0.02f, box.GetFixtures()[0]->GetShape()->m_radius)
        << "the library's skin, twice the slop the minimum penetration sets";
}

TEST_F(Physics2DTest, BoxesFollowTheirTransformAndCollapseUnderAZeroScale)
{
    GameObject& object = MakeBox("Box", Vector3f{5, 0, 0});
    auto& box = *static_cast<BoxCollider2D*>(object.QueryComponentExactClassID(ClassID::BoxCollider2D));
    EXPECT_TRUE(Covers(box, 5.4f, 0));
    // The move takes effect without a step: the box now spans x from -5.5 to -4.5, so -5.4 is
    // inside and the old centre is not.
    T(object).SetPosition(Vector3f{-5, 0, 0});
    EXPECT_TRUE(Covers(box, -5.4f, 0));
    EXPECT_FALSE(Covers(box, 5.0f, 0));
    // A zero scale on x leaves the box without width, and the collider then has no fixture at all
    // instead of a degenerate one.
    T(object).SetLocalScale(Vector3f{0, 1, 1});
    EXPECT_TRUE(box.GetFixtures().empty());
    // Disabled before the scale comes back, so the scale change alone must not bring the fixture
    // back. Enabling then builds it from the current transform, at -5 with full size.
    box.SetEnabled(false);
    T(object).SetLocalScale(Vector3f{1, 1, 1});
    EXPECT_TRUE(box.GetFixtures().empty()) << "a disabled collider has no shapes";
    box.SetEnabled(true);
    EXPECT_EQ(1u, box.GetFixtures().size());
    EXPECT_TRUE(Covers(box, -5.4f, 0));
}

TEST_F(Physics2DTest, PathsDecomposeIntoConvexFixturesByTheOddWindingRule)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Vector2f>> paths;
        // A range, because the number of convex pieces depends on how the outline is cut; the area
        // and the sample points pin down the shape itself.
        size_t minimumFixtures, maximumFixtures;
        float area;
        std::vector<Vector2f> inside, outside;
    };
    const std::vector<Vector2f> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Under the odd rule a point inside two nested paths is outside, so the ring's inner square is
    // a hole: 16 - 4 = 12. Bad paths are treated differently by case: a first path of only two
    // points leaves the whole collider empty, even with a good square after it, while a path with
    // a point too far out is dropped alone and the square stays.
    const Case cases[] = {
        {"square", {square}, 1, 1, 4.0f, {{1, 1}}, {{3, 1}}},
        {"L-shape", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 2, 4, 3.0f, {{0.5f, 1.5f}, {1.5f, 0.5f}},
         {{1.5f, 1.5f}}},
        {"ring", {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}, 2, 8, 12.0f,
         {{-1.5f, 0}, {0, 1.5f}}, {{0, 0}}},
        {"collinear", {{{0, 0}, {1, 0}, {2, 0}}}, 0, 0, 0.0f, {}, {}},
        {"first path of two points", {{{0, 0}, {1, 0}}, square}, 0, 0, 0.0f, {}, {{1, 1}}},
        {"close points collapse", {{{0, 0}, {0.001f, 0}, {2, 0}, {2, 2}, {0, 2}}}, 1, 1, 4.0f, {{1, 1}}, {}},
        {"a far point drops its path", {{{0, 0}, {2000000, 0}, {0, 2}}, square}, 1, 1, 4.0f, {{1, 1}}, {}},
    };
    for (const Case& c : cases)
    {
        GameObject& object = MakeObject(c.name);
        const PolygonCollider2D& polygon = AddPolygon(object, c.paths);
        const size_t fixtures = polygon.GetFixtures().size();
        EXPECT_GE(fixtures, c.minimumFixtures) << c.name;
        EXPECT_LE(fixtures, c.maximumFixtures) << c.name;
        EXPECT_NEAR(c.area, CoveredArea(polygon), 0.2f) << c.name << " (skin radius adds a little)";
        for (const Vector2f& p : c.inside)
            EXPECT_TRUE(Covers(polygon, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
        for (const Vector2f& p : c.outside)
            EXPECT_FALSE(Covers(polygon, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    }
}

TEST_F(Physics2DTest, SliversBox2DWouldFindWithoutAreaAreLeftOutBeforeTheyReachIt)
{
    // Thin triangles far from the origin: their hull's area, summed from absolute
    // coordinates, passes the convexity check, but Box2D's own fan from the first
    // point finds them without area and would abort.
    struct Case
    {
        const char* name;
        std::vector<Vector2f> path;
        size_t fixtures;
    };
    // Near 100 neighbouring floats are about 0.0000076 apart, so the first sliver is just three
    // such steps high; near 300 they are about 0.00003 apart and the second is a single step high.
    // The third keeps the first one's base but is 0.01 high, which is enough for a fixture.
    const Case cases[] = {
        {"sliver near 100", {{100.0f, 100.0f}, {100.0068588256836f, 100.0f}, {100.00276184082031f, 100.0000228881836f}},
         0},
        {"sliver near 300", {{300.0f, 300.0f}, {300.0052185058594f, 300.0f}, {300.0027160644531f, 300.0000305175781f}},
         0},
        {"the same base with height", {{100.0f, 100.0f}, {100.0068588256836f, 100.0f}, {100.00276184082031f, 100.01f}},
         1},
    };
    for (const Case& c : cases)
    {
        // All three pass the convexity check, so the slivers must be turned away by a separate,
        // later test.
        EXPECT_TRUE(IsValidConvexPolygon2D(c.path.data(), int32_t(c.path.size()))) << c.name;
        GameObject& object = MakeObject(c.name);
        EXPECT_EQ(c.fixtures, AddPolygon(object, {c.path}).GetFixtures().size()) << c.name;
    }
}

TEST_F(Physics2DTest, ASliverFarOutIsJudgedByTheFanBox2DTakesFromItsHullsFirstPoint)
{
    // Two damaged paths (a count byte, then x, y float pairs; NaNs among them) whose
    // odd-winding pieces include one nearly on the diagonal out to 51015: from the
    // piece's first point its fan has area, from the rightmost point, where Box2D
    // starts its hull and its centroid sum, it has none and Box2D would abort.
    std::ifstream file(std::string(ROVED_TEST_DATA_DIR) + "/Physics2D/sliver-paths.bin", std::ios::binary);
    // Braces with two iterators still copy the whole file, since stream iterators can't be taken
    // as byte values.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that could not be opened gives an empty vector, and the test stops here instead of
    // judging an empty collider.
    ASSERT_FALSE(bytes.empty());
    std::vector<std::vector<Vector2f>> paths;
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t asked = bytes[at++];
        // The count byte may ask for more points than the file still holds, so it is cut to the
        // whole 8-byte points left: 5 asked with 20 bytes left gives 2. Reading the count moves
        // the position on even when no points follow, so the loop ends.
        const size_t count = std::min<size_t>(asked, (bytes.size() - at) / 8);
        std::vector<Vector2f>& path = paths.emplace_back(count);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (count > 0)
            std::memcpy(path.data(), bytes.data() + at, count * 8);
        at += count * 8;
    }
    GameObject& object = MakeObject("Damaged");
    const PolygonCollider2D& polygon = AddPolygon(object, paths);
    EXPECT_EQ(3u, polygon.GetFixtures().size()) << "the solid pieces stay";
}

TEST_F(Physics2DTest, SettingAPolygonReplacesPathZeroOnlyAndFitsABox)
{
    GameObject& object = MakeObject("Shape");
    PolygonCollider2D& polygon = AddPolygon(object, {{{0, 0}, {1, 0}, {0, 1}}, {{5, 5}, {6, 5}, {5, 6}}});
    Polygon2D message;
    message.SetPath(0, Polygon2D::Path({{-4, -1}, {4, -1}, {4, 3}, {-4, 3}}, kMemDynamicArray));
    // The message carries the polygon's address as an integer, so the polygon on the stack must
    // outlive both SendMessage calls.
    MessageData data{100010, int64_t(reinterpret_cast<intptr_t>(&message)), nullptr};
    object.SendMessage(kOnSetPolygon2D, data);
    ASSERT_EQ(2u, polygon.GetPathData().GetPathCount());
    EXPECT_EQ(4u, polygon.GetPathData().GetPath(0).size());
    EXPECT_EQ((Vector2f{5, 5}), polygon.GetPathData().GetPath(1)[0]);
    // This point lies in the new path and in neither of the old ones, so the fixtures were rebuilt
    // as well as the path data.
    EXPECT_TRUE(Covers(polygon, 3, 2));

    GameObject& boxObject = MakeBox("Box", Vector3f{0, 0, 0});
    boxObject.SendMessage(kOnSetPolygon2D, data);
    const auto& box = *static_cast<BoxCollider2D*>(boxObject.QueryComponentExactClassID(ClassID::BoxCollider2D));
    // The box takes the bounds of the path: x from -4 to 4 and y from -1 to 3 give a size of 8 by
    // 4 and a centre at 0, 1.
    EXPECT_EQ((Vector2f{8, 4}), box.GetSize());
    EXPECT_EQ((Vector2f{0, 1}), box.GetOffset());
}

TEST_F(Physics2DTest, ResetFromContextWithoutARendererGivesAPentagonWithItsTopVertexUp)
{
    GameObject& object = MakeObject("Shape");
    auto& polygon = AddComponent<PolygonCollider2D>(object);
    polygon.ResetToDefaults();
    polygon.ResetFromContext();
    ASSERT_EQ(1u, polygon.GetPathData().GetPathCount());
    ASSERT_EQ(5u, polygon.GetPathData().GetPath(0).size());
    // The first vertex stands straight above the origin at distance 1.
    EXPECT_NEAR(0.0f, polygon.GetPathData().GetPath(0)[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, polygon.GetPathData().GetPath(0)[0].y, 1e-6f);
}
