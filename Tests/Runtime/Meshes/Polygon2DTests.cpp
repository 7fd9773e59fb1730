// Polygon paths: setting, generating and repairing them, and outlines from sprites.

#include "Runtime/Meshes/Polygon2D.h"
#include "Tests/Runtime/Meshes/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Labels the storage kMemDynamicArray, the label that paths added by Vector2fPathsResize are
// expected to carry too.
Polygon2D::Path MakePath(std::initializer_list<Vector2f> points)
{
    return Polygon2D::Path(points, kMemDynamicArray);
}

// Copies a path into a std::vector, so that an expectation can compare length, order and values
// with a braced list in one step.
std::vector<Vector2f> Points(const Polygon2D::Path& path)
{
    return {path.begin(), path.end()};
}
} // namespace

// An index equal to the current count is refused, except 0 on an empty list, which adds the first
// path. So index 0 with no paths leaves one path, while index 1 with one path leaves the list at
// one and logs an error.
TEST(Polygon2DTest, SetPathTakesExistingIndicesAndTheFirstOfAnEmptyList)
{
    struct Case
    {
        const char* name;
        size_t pathsBefore;
        int32_t index;
        bool refused;
        size_t pathsAfter;
    };
    const Case cases[] = {
        {"first of none", 0, 0, false, 1},
        {"second of one", 1, 1, true, 1},
        {"negative", 1, -1, true, 1},
        {"last of three", 3, 2, false, 3},
    };
    const Polygon2D::Path points = MakePath({{1, 2}, {3, 4}, {5, 6}});
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Polygon2D polygon;
        // Sets the starting count explicitly, so the cases don't depend on how many paths a new
        // polygon holds.
        Vector2fPathsResize(polygon.GetPaths(), test.pathsBefore);
        LogCapture log;
        polygon.SetPath(test.index, points);
        // Comparing with the flag tests both directions: a refused index must log the message, and
        // an accepted one must not.
        EXPECT_EQ(log.Contains("Failed setting path. Index is out of bounds."), test.refused);
        ASSERT_EQ(polygon.GetPathCount(), test.pathsAfter);
        // A refused index can be -1, which size_t would turn into a huge subscript, so the path is
        // read back only after an accepted call.
        if (!test.refused)
        {
            EXPECT_EQ(Points(polygon.GetPath(size_t(test.index))), Points(points));
        }
    }
}

// Growing the list adds empty paths after the kept ones, charged to the
// DynamicArray label; shrinking drops the last. A path grows point by point into
// room that doubles from one.
TEST(Polygon2DTest, PathPrimitivesKeepWhatStaysAndDoubleTheirRoom)
{
    std::vector<Polygon2D::Path> paths;
    Vector2fPathsResize(paths, 2);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[1].empty());
    EXPECT_EQ(paths[1].get_label(), kMemDynamicArray);
    std::vector<size_t> capacities;
    // The third point outgrows room for two and takes room for four, the fourth fills it, and the
    // fifth doubles it to eight.
    for (int i = 0; i < 5; ++i)
    {
        Vector2fPathPushBack(paths[0], Vector2f{float(i), float(-i)});
        capacities.push_back(paths[0].capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(paths[0][4], (Vector2f{4, -4}));
    // Puts a recognisable point into the second path, so that the growth to four paths can be seen
    // to keep contents as well as the count.
    paths[1] = {{7, 7}};
    Vector2fPathsResize(paths, 4);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].size(), 5u);
    EXPECT_EQ(Points(paths[1]), (std::vector<Vector2f>{{7, 7}}));
    EXPECT_TRUE(paths[3].empty());
    Vector2fPathsResize(paths, 1);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].size(), 5u);
}

// With y growing upward, the order top, right, bottom, left is clockwise. The tests use the first
// point as the anchor, so a change of start angle or direction shows up as a mismatch by index.
TEST(Polygon2DTest, RegularPolygonsStartAboveTheCentreAndRunClockwise)
{
    Polygon2D polygon;
    polygon.Reset();
    polygon.GenerateNSidedPolygon(4, Vector2f{1, 1}, Vector2f{0, 0});
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const std::vector<Vector2f> expected{{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    // The tolerance allows for rounding in coordinates that are mathematically zero but need not
    // come out as exactly 0.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(polygon.GetPath(0)[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(polygon.GetPath(0)[i].y, expected[i].y, 1e-6f) << i;
    }
    // The second call replaces path 0 rather than adding to it. The first point lies straight
    // above the centre by the y scale: 20 + 3 = 23, with x left at 10.
    polygon.GenerateNSidedPolygon(5, Vector2f{2, 3}, Vector2f{10, 20});
    EXPECT_EQ(polygon.GetPath(0)[0], (Vector2f{10, 23}));
}

// One bad coordinate discards the whole point: (NaN, 3) becomes (0, 0), not (0, 3). The number and
// order of points stay the same, and a huge but finite value such as 1e30 is left alone.
TEST(Polygon2DTest, OnlyNonFinitePointsAreRepaired)
{
    Polygon2D polygon;
    const float inf = std::numeric_limits<float>::infinity();
    polygon.SetPath(0, MakePath({{std::nanf(""), 3}, {1e30f, 3}, {2, -inf}, {4, 5}}));
    polygon.RepairNonFinitePoints();
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{0, 0}, {1e30f, 3}, {0, 0}, {4, 5}}));
}

// Adds nothing to SpriteTest; it gives these tests a suite name of their own while they use the
// base's texture and sprite helpers.
class Polygon2DSpriteTest : public SpriteTest
{
};

TEST_F(Polygon2DSpriteTest, OutlinesOfSpritesAreInWorldUnitsAroundThePivot)
{
    // An opaque 40 x 40 square inside a 64 x 64 texture, drawn at 10 pixels per unit.
    Texture2D* texture = NewTexture(64, 64, [](int32_t x, int32_t y) { return uint8_t(x >= 12 && x < 52 && y >= 12 && y < 52 ? 255 : 0); });
    // The pivot falls on pixel (32, 32), the middle of the square that spans 12 to 52. Its sides
    // are therefore 20 pixels, or 2 units, from the pivot.
    Sprite* sprite = MakeSprite(texture, Rectf{0, 0, 64, 64}, 0, {0.5f, 0.5f}, 10);
    Polygon2D polygon;
    polygon.GenerateFromSprite(*sprite, Vector2f{100, 0}, 200, true, 0.25f);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    // The larger of the two distances is the test for lying near a square's outline: a point on a
    // vertical side has dx near 2 whatever its dy, and a corner has both. The offset of 100 is
    // taken off x first.
    for (const Vector2f& p : polygon.GetPath(0))
    {
        // The square grown by a pixel, its corners pushed out along their
        // normals and snapped: 20 to 22 pixels from the centre.
        const float dx = std::fabs(p.x - 100), dy = std::fabs(p.y);
        EXPECT_LE(std::max(dx, dy), 2.2f + 1e-5f) << p.x << ", " << p.y;
        EXPECT_GE(std::max(dx, dy), 2.0f - 1e-5f) << p.x << ", " << p.y;
    }

    // The polygon still holds the path from the first call. A failed generation must clear it, not
    // leave the old outline in place.
    texture->SetIsReadable(false);
    LogCapture log;
    polygon.GenerateFromSprite(*sprite, Vector2f{}, 200, true, 0.25f);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    EXPECT_TRUE(log.Contains("Did you forget to make the texture readable?"));
}

TEST_F(Polygon2DSpriteTest, PolygonSpritesGiveTheBoundaryOfTheirMesh)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = MakeSprite(texture, Rectf{0, 0, 64, 64}, 0);
    // Loaded polygon sprites carry their own mesh: two triangles of a quad here.
    const std::vector<uint8_t> bytes = [&] {
        // The offset depends on the serialized layout of Sprite, so a change to the fields written
        // before this one moves the flag. The IsPolygon assertion after loading confirms that the
        // right byte was set.
        std::vector<uint8_t> written = WriteObjectBytes(*sprite, 0);
        written[52] = 1; // m_IsPolygon
        return written;
    }();
    Sprite* polygonSprite = NewSprite();
    // The reader is given a pointer into bytes, so that vector has to stay alive and unchanged
    // until the transfer has finished.
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    polygonSprite->TransferRead(transfer);
    ASSERT_TRUE(polygonSprite->IsPolygon());

    Polygon2D polygon;
    polygon.GenerateFromSprite(*polygonSprite, Vector2f{}, 0, true, 0);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Polygon2D::Path& path = polygon.GetPath(0);
    ASSERT_EQ(path.size(), 4u); // the shared diagonal is not on the boundary
    // Half of 64 pixels at 100 pixels per unit is 0.32. The absolute values accept any of the four
    // corners, so the last check makes sure that neighbouring points, including last and first,
    // are different corners.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(std::fabs(path[i].x), 0.32f);
        EXPECT_FLOAT_EQ(std::fabs(path[i].y), 0.32f);
        EXPECT_NE(path[i], path[(i + 1) % 4]);
    }
}
