// Outlines traced from alpha and the tight meshes made from them: which regions
// become contours, and the geometry of the triangles (the tessellator may split
// a region differently, so the tests check coverage and area, not index lists).

#include "Runtime/Meshes/SpriteOutline.h"
#include "Tests/Runtime/Meshes/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
using Pixels = std::vector<ColorRGBA8>;

// Pixels are stored row by row, so (x, y) is at y * width + x. Only alpha is filled in, the one
// channel these outline tests vary.
Pixels MakePixels(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& alpha)
{
    Pixels pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x].a = alpha(x, y);
    return pixels;
}

// The centre at 31.5 is the middle of pixel indices 0 to 63, so the ring is symmetric in a 64 x 64
// image. It reaches columns 2 to 61 and therefore never touches the image border; both radii are
// exclusive.
uint8_t Ring(int32_t x, int32_t y)
{
    const float d = std::hypot(x - 31.5f, y - 31.5f);
    return d < 30 && d > 20 ? 255 : 0;
}

// Random blobs: a few overlapping discs of seeded centres and radii.
std::function<uint8_t(int32_t, int32_t)> Blobs(uint32_t seed)
{
    // The generator's sequence is fixed by the C++ standard, but the way a distribution uses it is
    // not. A seed gives the same discs on every run with one standard library, though not
    // necessarily with another.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(8, 56), radius(3, 14);
    std::vector<std::array<float, 3>> discs(5);
    // Braced initialisation evaluates from left to right, which fixes the order of the draws as x,
    // y, radius. A centre near 8 or 56 with a radius near 14 reaches past the image, so some
    // regions are cut by its border.
    for (auto& disc : discs)
        disc = {at(random), at(random), radius(random)};
    // The discs are captured by copy because the returned function outlives this local vector.
    // Distances are taken from pixel centres, hence the added 0.5.
    return [discs](int32_t x, int32_t y) {
        for (const auto& disc : discs)
            if (std::hypot(x + 0.5f - disc[0], y + 0.5f - disc[1]) < disc[2])
                return uint8_t(255);
        return uint8_t(0);
    };
}

// Contour kinds are character codes, '+' for outer and '-' for hole, so a whole result can be
// compared as a string. The string follows the builder's order, which makes that order part of the
// expectation: a ring must give "+-".
std::string Kinds(const SpriteOutlineBuilder& builder)
{
    std::string kinds;
    for (const OutlineContour& contour : builder.GetContours())
        kinds += char(contour.GetKind());
    return kinds;
}

// Shoelace formula over the closed path, positive when the points run counterclockwise with y
// upward. The square (0, 0), (1, 0), (1, 1), (0, 1) sums to 2 and gives 1; the reverse order gives
// -1. An empty path gives 0.
double SignedArea(const std::vector<Vector2f>& points)
{
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % points.size()];
        area += double(a.x) * b.y - double(a.y) * b.x;
    }
    return area / 2;
}

// Signed like SignedArea, so the sign also tells on which side of the line from a to b the point c
// lies. For (0, 0), (4, 0), (0, 2) it is (4 * 2 - 0) / 2 = 4. Widening to double before
// subtracting keeps nearly flat triangles from losing their sign to rounding.
double TriangleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
}

// The point is outside when it lies left of one edge and right of another. Testing for mixed signs
// instead of one fixed sign works for both windings, and a zero, meaning a point on an edge,
// counts as inside. Pixel centres on a shared diagonal are thus covered.
bool InTriangle(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    const double d1 = TriangleArea(p, a, b), d2 = TriangleArea(p, b, c), d3 = TriangleArea(p, c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// True only for a proper crossing, where each segment has its ends strictly on opposite sides of
// the other. Segments that touch at an end or overlap on one line give a zero and do not count.
bool SegmentsCross(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
{
    const double d1 = TriangleArea(c, d, a), d2 = TriangleArea(c, d, b);
    const double d3 = TriangleArea(a, b, c), d4 = TriangleArea(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Compares each pair of edges that have no vertex in common, edge i running from point i to the
// next one around. Starting j at i + 2 skips the following edge. Paths with fewer than four points
// have no such pair and return false. The cost grows with the square of the point count.
bool CrossesItself(const std::vector<Vector2f>& path)
{
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            if (i == 0 && j == n - 1)
                continue; // neighbours through the closing edge
            if (SegmentsCross(path[i], path[(i + 1) % n], path[j], path[(j + 1) % n]))
                return true;
        }
    return false;
}

// Keeps just the positions, which is the form that SignedArea and CrossesItself work on.
std::vector<Vector2f> PathOf(const OutlineContour& contour)
{
    std::vector<Vector2f> path;
    for (const OutlineVertex& v : contour.GetVertices())
        path.push_back(Vector2f{v.x, v.y});
    return path;
}
} // namespace

// A negative detail selects the automatic mode, which may drop a hole that a fixed detail keeps.
// The kinds string checks number, type and order of the contours at once.
TEST(SpriteOutlineBuilderTest, RegionsBecomeOuterContoursAndHoles)
{
    struct Case
    {
        const char* name;
        std::function<uint8_t(int32_t, int32_t)> alpha;
        bool keepHoles;
        float detail;
        const char* kinds;
    };
    // Solid from 9 to 55 in both directions, with a hole from 29 to 34, which is 6 x 6 = 36
    // pixels. Automatic detail drops this hole but keeps the far larger one in the ring.
    const auto small = [](int32_t x, int32_t y) { return uint8_t(x > 8 && x < 56 && y > 8 && y < 56 && !(x > 28 && x < 35 && y > 28 && y < 35) ? 255 : 0); };
    const Case cases[] = {
        {"opaque", [](int32_t, int32_t) { return uint8_t(255); }, true, 0.0f, "+"},
        {"transparent", [](int32_t, int32_t) { return uint8_t(0); }, true, 0.0f, ""},
        {"ring", Ring, true, 0.0f, "+-"},
        {"ring without holes", Ring, false, 0.0f, "+"},
        {"ring, automatic detail", Ring, true, -1.0f, "+-"},
        {"small hole, automatic detail", small, true, -1.0f, "+"},
        {"small hole, fixed detail", small, true, 0.0f, "+-"},
        {"two islands", [](int32_t x, int32_t) { return uint8_t(x < 20 || x > 40 ? 255 : 0); }, true, 0.0f, "++"},
        {"specks under four pixels of area", [](int32_t x, int32_t y) { return uint8_t(x == 10 && y == 10 ? 255 : 0); },
         true, 0.0f, ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const Pixels pixels = MakePixels(64, 64, test.alpha);
        // A new builder for each case, so that no contours carry over from the case before.
        SpriteOutlineBuilder builder;
        builder.BuildContours(pixels.data(), 64, 64, 0, test.keepHoles, 0, test.detail, 1.0f);
        EXPECT_EQ(Kinds(builder), test.kinds);
    }
}

TEST(SpriteOutlineBuilderTest, AlphaAboveTheToleranceIsSolid)
{
    // Columns 0-31 have alpha 200, columns 32-63 alpha 201.
    const Pixels pixels = MakePixels(64, 64, [](int32_t x, int32_t) { return uint8_t(x < 32 ? 200 : 201); });
    SpriteOutlineBuilder builder;
    // The comparison is strict: with a tolerance of 200, alpha 200 is empty and 201 is solid. The
    // contour runs along pixel edges, so its bounds are 32 and 64 rather than the pixel indices 32
    // and 63.
    builder.BuildContours(pixels.data(), 64, 64, 200, true, 0, 0.0f, 0.0f);
    ASSERT_EQ(builder.GetContours().size(), 1u);
    EXPECT_EQ(builder.GetContours()[0].GetMinX(), 32.0f);
    EXPECT_EQ(builder.GetContours()[0].GetMaxX(), 64.0f);
}

// Removing vertices can pull one edge across another, so irregular shapes are tried at several
// details, automatic included. Each contour is checked against itself alone; two contours of one
// image may still overlap.
TEST(SpriteOutlineBuilderTest, SimplifiedContoursNeverCrossThemselves)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
        for (float detail : {0.0f, 0.3f, 0.7f, 1.0f, -1.0f})
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " detail " << detail);
            const Pixels pixels = MakePixels(64, 64, Blobs(seed));
            SpriteOutlineBuilder builder;
            builder.BuildContours(pixels.data(), 64, 64, 0, true, 1, detail, 1.0f);
            // Without this, a builder that found nothing would pass, as the loop below would have
            // no contours to check.
            ASSERT_FALSE(builder.GetContours().empty());
            for (const OutlineContour& contour : builder.GetContours())
                EXPECT_FALSE(CrossesItself(PathOf(contour)));
        }
}

// Generates tight meshes from textures and converts them back to pixel coordinates, so the tests
// can compare triangles directly with the alpha function that drew the texture.
class SpriteTightMeshTest : public SpriteTest
{
protected:
    struct Mesh2D
    {
        std::vector<Vector2f> vertices; // pixels of the region
        std::vector<uint16_t> indices;
    };

    // The tight mesh of the whole texture with the pivot at its centre, back in pixels.
    Mesh2D TightMesh(Texture2D* texture, float detail)
    {
        const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
        dynamic_array<SpriteVertex> vertices;
        dynamic_array<uint16_t> indices;
        SpriteOutlineOutputs outputs;
        outputs.vertices = &vertices;
        outputs.indices = &indices;
        // EXPECT rather than ASSERT, because Google Test's fatal assertions return without a value
        // and can't be used in a function that returns one.
        EXPECT_EQ(GenerateSpriteOutlineAndMesh(texture->GetInstanceID(), Rectf{0, 0, w, h}, Vector2f{}, 0, true, 0,
                                               10.0f, detail, outputs),
                  SpriteOutlineResult::kDone);
        Mesh2D mesh;
        // Reverses the scaling of 10 pixels per unit and the centred pivot. For a width of 64, a
        // position of -3.2 maps back to pixel 0 and 3.2 to pixel 64.
        for (const SpriteVertex& v : vertices)
            mesh.vertices.push_back(Vector2f{v.pos.x * 10 + w / 2, v.pos.y * 10 + h / 2});
        mesh.indices.assign(indices.begin(), indices.end());
        return mesh;
    }
};

// Coverage and area work together: coverage shows that no solid pixel is missed, and the area
// comparison shows that the triangles don't overlap or spill outside the contours.
TEST_F(SpriteTightMeshTest, MeshCoversEverySolidPixelAndNoMore)
{
    struct Case
    {
        const char* name;
        std::function<uint8_t(int32_t, int32_t)> alpha;
        bool contoursApart; // simplified contours of near islands may overlap: the mesh covers their union
    };
    const Case cases[] = {
        {"opaque", [](int32_t, int32_t) { return uint8_t(255); }, true},
        {"ring", Ring, true},
        {"L shape", [](int32_t x, int32_t y) { return uint8_t(x < 20 || y < 20 ? 255 : 0); }, true},
        {"blobs 3", Blobs(3), false},
        {"blobs 7", Blobs(7), false},
        {"two islands", [](int32_t x, int32_t) { return uint8_t(x < 20 || x > 40 ? 255 : 0); }, true},
    };
    for (const Case& test : cases)
        for (float detail : {1.0f, 0.5f, -1.0f})
        {
            SCOPED_TRACE(testing::Message() << test.name << ", detail " << detail);
            Texture2D* texture = NewTexture(64, 64, test.alpha);
            const Mesh2D mesh = TightMesh(texture, detail);
            ASSERT_FALSE(mesh.indices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0u);

            for (const Vector2f& v : mesh.vertices)
            {
                EXPECT_GE(v.x, 0.0f);
                EXPECT_LE(v.x, 64.0f);
                EXPECT_GE(v.y, 0.0f);
                EXPECT_LE(v.y, 64.0f);
            }
            // Looks up the vertex behind the i-th entry of the index list; three consecutive
            // entries form one triangle.
            const auto corner = [&](size_t i) { return mesh.vertices[mesh.indices[i]]; };
            // Misses are counted and checked once at the end, so a broken mesh gives one failure
            // instead of up to 4096.
            int32_t uncovered = 0;
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                {
                    if (test.alpha(x, y) == 0)
                        continue;
                    const Vector2f centre{x + 0.5f, y + 0.5f};
                    bool covered = false;
                    for (size_t t = 0; t < mesh.indices.size() && !covered; t += 3)
                        covered = InTriangle(centre, corner(t), corner(t + 1), corner(t + 2));
                    uncovered += covered ? 0 : 1;
                }
            EXPECT_EQ(uncovered, 0);

            // The triangles fill the contours' net area exactly once, all wound
            // the same way.
            double triangles = 0;
            int32_t positive = 0;
            for (size_t t = 0; t < mesh.indices.size(); t += 3)
            {
                const double area = TriangleArea(corner(t), corner(t + 1), corner(t + 2));
                triangles += std::fabs(area);
                positive += area > 0 ? 1 : 0;
            }
            // Either no triangle has positive area or every one does. A zero-area triangle counts
            // as not positive, so it fails this check in a mesh that is otherwise wound
            // positively.
            EXPECT_TRUE(positive == 0 || positive == int32_t(mesh.indices.size() / 3));
            const Pixels pixels = MakePixels(64, 64, test.alpha);
            SpriteOutlineBuilder builder;
            // Rebuilds the contours the mesh was made from. The two detail scales run in opposite
            // directions, so 1 becomes 0 and 0.5 stays 0.5, while a negative value passes through
            // as automatic. The 1 after the hole flag agrees with TightMesh's extrude of 0,
            // because 0 and 1 grow the outline equally.
            builder.BuildContours(pixels.data(), 64, 64, 0, true, 1, detail >= 0 ? 1 - detail : detail, 1.0f);
            double net = 0;
            // The sign comes from the contour's kind, not from its winding: outer areas are added
            // and holes subtracted.
            for (const OutlineContour& contour : builder.GetContours())
                net += std::fabs(SignedArea(PathOf(contour))) * (contour.GetKind() == OutlineContour::kOuter ? 1 : -1);
            // Overlapping contours are counted twice in the net area but once in the mesh, so for
            // those shapes the net is an upper bound. Otherwise the two must agree to one part in
            // a thousand.
            if (test.contoursApart)
                EXPECT_NEAR(triangles, net, 1e-3 * net);
            else
                EXPECT_LE(triangles, net * (1 + 1e-3));
        }
}

TEST_F(SpriteTightMeshTest, RegionsWithoutContoursLeaveTheArraysAlone)
{
    Texture2D* texture = NewTexture(64, 64, [](int32_t, int32_t) { return uint8_t(0); });
    // Contents that generation would have to replace. Afterwards the three vertices and the
    // leading index 2 must still be there, although the call reports success.
    dynamic_array<SpriteVertex> vertices(3);
    dynamic_array<uint16_t> indices{{2, 1, 0}, kMemDynamicArray};
    Rectf bounds;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.bounds = &bounds;
    EXPECT_EQ(GenerateSpriteOutlineAndMesh(texture->GetInstanceID(), Rectf{0, 0, 64, 64}, Vector2f{}, 0, true, 0, 100,
                                           -1, outputs),
              SpriteOutlineResult::kDone);
    // With nothing solid to enclose, the bounds fall back to the whole rectangle.
    EXPECT_EQ(bounds, (Rectf{0, 0, 64, 64}));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(indices[0], 2);
}

// An overshoot of one pixel on the far side is accepted and cut back, so 65 becomes 64. Two pixels
// over, or a negative origin, is refused with the result for a missing texture.
TEST_F(SpriteTightMeshTest, RectanglesMayReachOnePixelPastTheTexture)
{
    struct Case
    {
        Rectf rect;
        SpriteOutlineResult result;
        Rectf bounds;
    };
    const Case cases[] = {
        {{0, 0, 65, 64}, SpriteOutlineResult::kDone, {0, 0, 64, 64}},
        {{0, 0, 64, 65}, SpriteOutlineResult::kDone, {0, 0, 64, 64}},
        {{0, 0, 66, 64}, SpriteOutlineResult::kNoTexture, {-1, -1, -1, -1}},
        {{-1, 0, 10, 10}, SpriteOutlineResult::kNoTexture, {-1, -1, -1, -1}},
    };
    Texture2D* texture = NewTexture(64, 64);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.rect.width << " x " << test.rect.height);
        // An impossible rectangle as a marker: when a request is refused, the bounds must still
        // hold it, which shows that the output was not written.
        Rectf bounds{-1, -1, -1, -1};
        SpriteOutlineOutputs outputs;
        outputs.bounds = &bounds;
        EXPECT_EQ(GenerateSpriteOutlineAndMesh(texture->GetInstanceID(), test.rect, Vector2f{}, 0, true, 0, 100, 0,
                                               outputs),
                  test.result);
        EXPECT_EQ(bounds, test.bounds);
    }
}

// Fractional rectangles cover every pixel they touch; the far edge may overshoot
// the texture by one pixel and is then cut back.
TEST(SpriteOutlineRectTest, RectanglesWidenToWholePixelsWithinTheTexture)
{
    struct Case
    {
        Rectf rect;
        bool inside;
        // The far edges are exclusive. In the first case x runs from 1.5 to 4.5 and widens to 1
        // and 5, and y runs from 2.25 to 6.75 and widens to 2 and 7.
        TexturePixelRect pixels;
    };
    // Ordered comparisons with NaN are false, so a range check that only looks for values out of
    // bounds would let it through. This case requires it to be refused.
    const float nan = std::nanf("");
    const Case cases[] = {
        {{1.5f, 2.25f, 3.0f, 4.5f}, true, {1, 2, 5, 7}},
        {{0, 0, 16, 8}, true, {0, 0, 16, 8}},
        {{10.5f, 0, 6.25f, 8.5f}, true, {10, 0, 16, 8}}, // ends at 17 x 9: one past, cut back
        {{10.5f, 0, 7.0f, 4}, false, {}},                 // ends at 18: two past
        {{-0.5f, 0, 4, 4}, false, {}},
        {{4, 4, -2, 1}, false, {}},
        {{nan, 0, 4, 4}, false, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.rect.x << ", " << test.rect.y << ", " << test.rect.width << " x "
                                        << test.rect.height);
        // Marker values that must survive a refusal, since the function may write its output only
        // when it returns true.
        TexturePixelRect pixels{-7, -7, -7, -7};
        ASSERT_EQ(ClampRectToTexture(test.rect, 16, 8, pixels), test.inside);
        const TexturePixelRect expected = test.inside ? test.pixels : TexturePixelRect{-7, -7, -7, -7};
        EXPECT_EQ(pixels.x0, expected.x0);
        EXPECT_EQ(pixels.y0, expected.y0);
        EXPECT_EQ(pixels.x1, expected.x1);
        EXPECT_EQ(pixels.y1, expected.y1);
    }
}

TEST_F(SpriteTightMeshTest, ExtrudeGrowsTheOutlineUpToThirtyTwoPixels)
{
    // One solid pixel in the middle of a 128 x 128 region.
    Texture2D* texture = NewTexture(128, 128, [](int32_t x, int32_t y) { return uint8_t(x == 64 && y == 64 ? 255 : 0); });
    // Returns the width of the outline's bounds for a given extrude. The pixel sits far enough
    // from the border that growth by 32 on each side, about 32 to 97, is not cut off by the
    // texture.
    const auto width = [&](uint32_t extrude) {
        Rectf bounds;
        SpriteOutlineOutputs outputs;
        outputs.bounds = &bounds;
        GenerateSpriteOutlineAndMesh(texture->GetInstanceID(), Rectf{0, 0, 128, 128}, Vector2f{}, 0, true, extrude,
                                     100, 1, outputs);
        return bounds.width;
    };
    EXPECT_NEAR(width(40), 2 * 32 + 1 + 2, 2.0f); // the grown diamond and its one-pixel normal offset
    // Together these pin the limit at 32: 40 gives no more than 32, yet 31 gives less. The last
    // line shows that an extrude of 0 is treated as 1.
    EXPECT_EQ(width(40), width(32));
    EXPECT_LT(width(31), width(32));
    EXPECT_EQ(width(0), width(1));
}

// A texture that exists but can't be read has a result of its own, distinct from kNoTexture, and
// leaves the output arrays empty.
TEST_F(SpriteTightMeshTest, UnreadablePixelsAreReported)
{
    Texture2D* texture = NewTexture(64, 64);
    texture->SetIsReadable(false);
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    LogCapture log;
    EXPECT_EQ(GenerateSpriteOutlineAndMesh(texture->GetInstanceID(), Rectf{0, 0, 64, 64}, Vector2f{}, 0, true, 0, 100,
                                           -1, outputs),
              SpriteOutlineResult::kUnreadable);
    EXPECT_TRUE(log.Contains("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                             "make the texture readable?"));
    EXPECT_TRUE(vertices.empty());
}

TEST_F(SpriteTightMeshTest, MeshesBeyondSixteenBitIndicesKeepTheQuad)
{
    // A solid pixel every fifth column and row: thousands of islands that stay
    // apart when they grow by a pixel.
    Texture2D* texture =
        NewTexture(1024, 512, [](int32_t x, int32_t y) { return uint8_t(x % 5 == 2 && y % 5 == 2 ? 255 : 0); });
    // Capturing starts before the sprite is made, because the message is logged during its
    // creation.
    LogCapture log;
    Sprite* sprite = MakeSprite(texture, Rectf{0, 0, 1024, 512}, 1);
    // There are 205 solid columns and 102 solid rows, so 20910 islands. At four vertices each that
    // is 83640, more than a 16-bit index can address.
    EXPECT_TRUE(log.Contains("needs more than 65535 vertices"));
    // The sprite falls back to the four corners of its rectangle, so it still has a usable mesh
    // after the error.
    EXPECT_EQ(MeshOf(*sprite).vertices.size(), 4u);
    EXPECT_EQ(sprite->GetRenderData().textureRect, (Rectf{0, 0, 1024, 512}));
}

namespace
{
// n points around (32, 32) at radius 20, clockwise (as y grows upward).
std::vector<OutlinePoint> ClockwiseCircle(int32_t n)
{
    std::vector<OutlinePoint> points;
    // Counting down makes the angle shrink, which gives the clockwise order. The first point is at
    // a full turn, (52, 32), and i stops at 1, so that point is not repeated.
    for (int32_t i = n; i > 0; --i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / n;
        points.push_back({float(32 + 20 * std::cos(angle)), float(32 + 20 * std::sin(angle))});
    }
    return points;
}

// The vertex counts simplification leaves: at least one removal from five or
// more vertices whatever the detail, possibly one below the floor of five, and
// nothing taken from four.
TEST(SpriteOutlineContourTest, SimplificationRemovesAtLeastOneVertexAndStopsNearFive)
{
    const std::vector<OutlinePoint> lShape = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    const std::vector<OutlinePoint> plus = {{10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}, {20, 20},
                                            {20, 30}, {10, 30}, {10, 20}, {0, 20},  {0, 10},  {10, 10}};
    const std::vector<OutlinePoint> square = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    struct Case
    {
        const char* name;
        std::vector<OutlinePoint> points;
        int32_t kind;
        // Here 0 keeps the most vertices and 1 the fewest, the reverse of the detail passed to
        // GenerateSpriteOutlineAndMesh.
        float detail;
        // Expected vertex count after Simplify. Even at detail 0 one vertex goes: the L drops from
        // 6 to 5 and the plus from 12 to 11.
        size_t left;
    };
    const Case cases[] = {
        {"L, all kept", lShape, OutlineContour::kOuter, 0.0f, 5},
        {"L as a hole, all kept", std::vector<OutlinePoint>(lShape.rbegin(), lShape.rend()), OutlineContour::kHole, 0.0f,
         5},
        {"plus, all kept", plus, OutlineContour::kOuter, 0.0f, 11},
        // Straightened to 21 points; the floor of 5 is passed by the last removal.
        {"circle, none kept", ClockwiseCircle(40), OutlineContour::kOuter, 1.0f, 4},
        {"square", square, OutlineContour::kOuter, 1.0f, 4},
        {"square hole", square, OutlineContour::kHole, 1.0f, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        OutlineContour contour(test.points, 64, 64, test.kind, 0.0f, 0.0f);
        // A copy taken before Simplify changes the contour in place; the four-point cases compare
        // against it below.
        const std::vector<OutlineVertex> straightened = contour.GetVertices();
        contour.Simplify(test.detail);
        EXPECT_EQ(contour.GetVertices().size(), test.left);
        EXPECT_FALSE(CrossesItself(PathOf(contour)));
        // Outer contours end clipped to their bounds; four points stay as they were.
        for (const OutlineVertex& v : contour.GetVertices())
        {
            // Holes are not held to their bounds, so the loop ends at once for them.
            if (test.kind != OutlineContour::kOuter)
                break;
            EXPECT_GE(v.x, contour.GetMinX());
            EXPECT_LE(v.x, contour.GetMaxX());
            EXPECT_GE(v.y, contour.GetMinY());
            EXPECT_LE(v.y, contour.GetMaxY());
        }
        // Matching by exact position, not by index, checks that all four points survive unmoved
        // while leaving their order free.
        if (test.points.size() == 4)
            for (const OutlineVertex& v : straightened)
                EXPECT_TRUE(std::any_of(contour.GetVertices().begin(), contour.GetVertices().end(),
                                        [&](const OutlineVertex& kept) { return kept.x == v.x && kept.y == v.y; }));
    }
}
} // namespace
