/*
 * The first test feeds triangles through a matrix, a viewport and a clip rectangle and compares
 * the pixel count with one worked out by hand. The second plays one frame of calls into the static
 * FramePixels functions and reads the finished record back. That record depends on call order: a
 * request arms it, the next FrameBegins opens it, the one after closes it, and calls outside that
 * span leave no trace. Within the span a draw belongs to the latest pass and carries the latest
 * name given in that pass.
 */
#include "Runtime/GfxDevice/FramePixels.h"

#include <iterator>

#include <gtest/gtest.h>

#include <vector>

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

Vector4f Point(float x, float y, float z = 0.0f)
{
    return Vector4f{x, y, z, 1.0f};
}

// Rectangles are x, y, width and height, so a clip of {0, 0, 40, 50} holds 2000 pixels. The points
// go through objectToClip before they are placed in the viewport.
struct CoverageCase
{
    const char* name;
    Matrix4x4f objectToClip;
    RectInt viewport;
    RectInt clip;
    std::vector<Vector4f> triangles; // three points each
    uint64_t pixels;
};

TEST(TriangleCoverage, CountsThePixelsTheTrianglesCoverWithinTheViewportAndTheClip)
{
    Matrix4x4f perspective;
    // With 90 degrees and an aspect of 1, a point at distance d is in view while x and y lie
    // within -d to d. The camera looks down negative z, so the case with z = 5 lies behind it.
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    Matrix4x4f half;
    half.SetScale(Vector3f{0.5f, 0.5f, 1.0f});
    const RectInt screen{0, 0, 100, 50};
    // Two triangles share the diagonal, each half of the square from -1 to 1. On the 100 by 50
    // screen each covers 2500 pixels, which is also what the single triangle of the two-faces case
    // must give with its reversed point order.
    const std::vector<Vector4f> fullQuad = {Point(-1, -1), Point(1, -1), Point(1, 1),
                                            Point(-1, -1), Point(1, 1),  Point(-1, 1)};
    const std::vector<CoverageCase> cases = {
        {"a quad over clip space fills the viewport", Identity(), screen, screen, fullQuad, 5000},
        {"scaled by a half, a quarter of it", half, screen, screen, fullQuad, 1250},
        {"a triangle twice the screen is cut to it",
         Identity(),
         screen,
         screen,
         {Point(-1, -1), Point(3, -1), Point(-1, 3)},
         5000},
        {"only the part inside the scissor counts", Identity(), screen, RectInt{0, 0, 40, 50}, fullQuad, 2000},
        {"a viewport off the target's corner is placed and cut", Identity(), RectInt{50, 25, 100, 50}, screen, fullQuad,
         1250},
        {"a line of points has no area", Identity(), screen, screen, {Point(-1, -1), Point(0, 0), Point(1, 1)}, 0},
        {"both faces count", Identity(), screen, screen, {Point(-1, -1), Point(-1, 1), Point(1, 1)}, 2500},
        {"behind the eye nothing is drawn",
         perspective,
         screen,
         screen,
         {Point(-1, -1, 5), Point(1, -1, 5), Point(0, 1, 5)},
         0},
        // Seen from inside the 90-degree frustum, a wide floor crossing the eye's
        // plane fills the lower half of the square view.
        {"a floor through the eye's plane is cut at the near side",
         perspective,
         RectInt{0, 0, 100, 100},
         RectInt{0, 0, 100, 100},
         {Point(-1000, -1, 1000), Point(1000, -1, 1000), Point(0, -1, -1000)},
         5000},
        {"an empty clip counts nothing", Identity(), screen, RectInt{0, 0, 0, 50}, fullQuad, 0},
    };
    for (const CoverageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TriangleCoverage coverage(c.objectToClip, c.viewport, c.clip);
        // Writing the bound as i + 2 keeps an empty list from wrapping around, as size() - 2
        // would, and skips an incomplete last triple.
        for (size_t i = 0; i + 2 < c.triangles.size(); i += 3)
            coverage.Add(c.triangles[i], c.triangles[i + 1], c.triangles[i + 2]);
        // Edges may round either way, so the count may be off by one pixel plus one percent: 51
        // for an expected 5000, and no more than 1 where nothing should be drawn.
        EXPECT_NEAR(double(coverage.Pixels()), double(c.pixels), 1.0 + double(c.pixels) * 0.01);
    }
}

// One suite per process: the inspection state starts idle.
TEST(FramePixels, RecordsOnlyTheFrameAskedForWithItsPassesAndCopies)
{
    EXPECT_FALSE(FramePixels::FrameBegins()) << "nothing asked for";
    // This draw comes before any request. The totals below would include its 100 pixels if an idle
    // recorder counted it.
    FramePixels::Drew(100, false);
    FramePixels::InspectNextFrame();
    EXPECT_FALSE(FramePixels::Done());
    ASSERT_TRUE(FramePixels::FrameBegins());

    FramePixels::BeginPass("a render texture", 64, 64, 1);
    FramePixels::BeginPass("the screen", 100, 50, 4); // the render texture got no work: no pass
    FramePixels::Cleared(5000, 5000);
    FramePixels::Drawing("Sprites/Default", "room");
    FramePixels::Drew(5000, false);
    FramePixels::Drawing("UI/Default", nullptr);
    FramePixels::Drew(700, true);
    // An uncounted draw raises the number of draw calls but adds no pixels: the pass ends with
    // three draws, one of them uncounted, and 5000 + 700 = 5700 pixels.
    FramePixels::DrewUncounted();
    FramePixels::BeginPass("a render texture", 32, 16, 1); // a new pass names nothing yet
    FramePixels::Drew(512, true);
    FramePixels::Copied("multisample resolve", 100, 50);
    FramePixels::Copied("read into memory", 10, 10);
    EXPECT_FALSE(FramePixels::Done());
    EXPECT_FALSE(FramePixels::FrameBegins()) << "the next frame ends it; one frame per request";
    // The record is closed by now, so this draw must not reach the last pass, which stays at 512.
    FramePixels::Drew(1, false);

    ASSERT_TRUE(FramePixels::Done());
    const FramePixels& frame = FramePixels::Inspected();
    ASSERT_EQ(frame.passCount, 2);
    EXPECT_STREQ(frame.passes[0].target, "the screen");
    // The area includes the samples: 100 x 50 x 4 = 20000.
    EXPECT_EQ(frame.passes[0].Area(), 20000u);
    EXPECT_EQ(frame.passes[0].drawCalls, 3);
    EXPECT_EQ(frame.passes[0].uncountedDrawCalls, 1);
    EXPECT_EQ(frame.passes[0].drawn, 5700u);
    EXPECT_EQ(frame.passes[0].blended, 700u);
    EXPECT_EQ(frame.passes[1].drawn, 512u);
    // Both arguments of Cleared are added up, 5000 + 5000.
    EXPECT_EQ(frame.ClearedPixels(), 10000u);
    EXPECT_EQ(frame.DrawnPixels(), 6212u);
    EXPECT_EQ(frame.DrawCalls(), 4);
    ASSERT_EQ(frame.copyCount, 2);
    EXPECT_STREQ(frame.copies[0].what, "multisample resolve");
    // Copies are summed apart from the draws: 100 x 50 for the resolve and 10 x 10 for the read.
    EXPECT_EQ(frame.copiedPixels, 5100u);

    // Each draw in its order, with its pass, its name and its pixels.
    struct DrawCase
    {
        int32_t pass;
        const char* what;
        uint64_t pixels;
        bool blended;
        bool counted;
    };
    // Pass numbers in the draws count from 1, while the passes array starts at 0, so pass 1 here
    // is passes[0]. A null second name leaves out the comma, and a draw made before any name in
    // its pass has an empty string.
    const DrawCase draws[] = {{1, "Sprites/Default, room", 5000, false, true},
                              {1, "UI/Default", 700, true, true},
                              {1, "UI/Default", 0, false, false},
                              {2, "", 512, true, true}};
    // This has to stop the test on a mismatch, because the loop below indexes the expected array
    // by the recorded count.
    ASSERT_EQ(frame.drawCount, int32_t(std::size(draws)));
    for (int32_t i = 0; i < frame.drawCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.draws[i].pass, draws[i].pass);
        EXPECT_STREQ(frame.draws[i].what, draws[i].what);
        EXPECT_EQ(frame.draws[i].pixels, draws[i].pixels);
        EXPECT_EQ(frame.draws[i].blended, draws[i].blended);
        EXPECT_EQ(frame.draws[i].counted, draws[i].counted);
    }
}
} // namespace
