// The clip stack's nesting, balance checks and matrix, and where GUI quads put
// their edges and texture coordinates.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Exercises the clip stack and the quad helpers directly, without a script or a window. Each clip
// test builds a bare event record and hands it to the stack, which reads the mouse position from
// it and writes it back in the coordinates of the current clip and matrix. Results are therefore
// read from the event as well as from the stack. Begin comes before any push, and End makes the
// balance check whose message the log capture looks for. The quad tests are plain arithmetic on
// edges, colours, a matrix and a vertex grid.
const char kPushingMore[] =
    "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";

GUIEventRecord Event(int64_t type, Vector2f position = {})
{
    GUIEventRecord event(0);
    event.type = type;
    event.position = position;
    return event;
}
} // namespace

TEST(GUIClipStack, APushLeftOfItsParentIsCutAndItsScrollReduced)
{
    GUIClipStack stack;
    GUIEventRecord event = Event(kGUIEventPointerDown, Vector2f{25.0f, 25.0f});
    stack.Begin(event);
    Vector2f scroll{0.0f, 0.0f};
    stack.Push(event, Rectf{10.0f, 10.0f, 100.0f, 100.0f}, scroll, Vector2f{}, false);
    Vector2f inner{0.0f, 0.0f};
    stack.Push(event, Rectf{-20.0f, 5.0f, 50.0f, 50.0f}, inner, Vector2f{}, false);
    const GUIClipEntry& top = stack.GetTopmost();
    // The child starts at 10 - 20 = -10 and is 50 wide, so it ends at 40; cut at the parent's left
    // edge of 10 it keeps 30. Down it runs from 10 + 5 = 15 to 65, inside the parent, so its
    // height stays 50.
    EXPECT_EQ(top.physicalRect, (Rectf{10.0f, 15.0f, 30.0f, 50.0f}));
    // Push writes the 20 points it cut on the left back into the caller's scroll, so the content
    // keeps its place although the clip area starts further right.
    EXPECT_EQ(inner, (Vector2f{-20.0f, 0.0f}));
    // The mouse in the inner area's coordinates: 25 - 10 - (-20) across, 25 - 15 down.
    EXPECT_EQ(event.position, (Vector2f{35.0f, 10.0f}));
    EXPECT_TRUE(stack.IsMouseInsideTopmostClip());
    // Entirely outside its parent: nothing of it is left.
    Vector2f outside{0.0f, 0.0f};
    stack.Push(event, Rectf{500.0f, 0.0f, 10.0f, 10.0f}, outside, Vector2f{}, false);
    EXPECT_EQ(stack.GetTopmost().physicalRect.width, 0.0f);
}

TEST(GUIClipStack, EndLogsAnUnbalancedPushOnlyForEventsThatWereNotUsedOrIgnored)
{
    for (const int64_t type : {int64_t(kGUIEventRepaint), int64_t(kGUIEventUsed), int64_t(kGUIEventIgnore)})
    {
        LogCapture log;
        GUIClipStack stack;
        GUIEventRecord event = Event(type);
        stack.Begin(event);
        Vector2f scroll{};
        stack.Push(event, Rectf{0.0f, 0.0f, 10.0f, 10.0f}, scroll, Vector2f{}, false);
        stack.End(event);
        const bool checked = type == kGUIEventRepaint;
        EXPECT_EQ(log.Contains(kPushingMore), checked) << type;
        // The count is the same whether or not the message was logged: leaving out the check for
        // used and ignored events does not change what End removes.
        EXPECT_EQ(stack.GetCount(), 1u) << type;
    }
}

// An emptied stack (after an exception) ended again removes nothing: a used or
// ignored event passes silently, any other reports the surplus pop.
TEST(GUIClipStack, EndingAnEmptiedStackRemovesNothing)
{
    const char popping[] =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    for (const int64_t type : {int64_t(kGUIEventUsed), int64_t(kGUIEventIgnore), int64_t(kGUIEventRepaint)})
    {
        LogCapture log;
        GUIClipStack stack;
        GUIEventRecord event = Event(type, Vector2f{30.0f, 40.0f});
        stack.Begin(event);
        stack.Clear();
        stack.End(event);
        // The count is unsigned, so a removal from the emptied stack would show up as a huge
        // number.
        EXPECT_EQ(stack.GetCount(), 0u) << type;
        EXPECT_EQ(log.Contains(popping), type == kGUIEventRepaint) << type;
    }
}

TEST(GUIClipStack, ASingularMatrixIsRefusedAndChangesNothing)
{
    LogCapture log;
    GUIClipStack stack;
    GUIEventRecord event = Event(kGUIEventPointerDown, Vector2f{40.0f, 30.0f});
    stack.Begin(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f{2.0f, 2.0f, 1.0f});
    stack.SetMatrix(event, scale);
    // The position goes through the inverse of the matrix: a scale of 2 turns (40, 30) into (20,
    // 15).
    EXPECT_EQ(event.position, (Vector2f{20.0f, 15.0f}));
    Matrix4x4f flat;
    // A z scale of 0 leaves x and y untouched but makes the determinant 0, so there is no inverse
    // to bring the mouse position through.
    flat.SetScale(Vector3f{1.0f, 1.0f, 0.0f});
    stack.SetMatrix(event, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix"));
    EXPECT_EQ(stack.GetMatrix().Get(0, 0), 2.0f);
    EXPECT_EQ(event.position, (Vector2f{20.0f, 15.0f}));
    // Unclipping goes back to absolute positions through the kept matrix.
    EXPECT_EQ(stack.Unclip(event.position), (Vector2f{40.0f, 30.0f}));
}

TEST(GUIQuads, EdgesSnapToTheNearestPixelHalfUp)
{
    // These fit floor(edge + 0.5): -0.5 gives 0 and -0.6 gives -1. Rounding halves away from zero
    // would turn -0.5 into -1.
    const std::pair<float, float> cases[] = {{10.5f, 11.0f}, {-0.5f, 0.0f}, {-0.6f, -1.0f}, {3.49f, 3.0f}};
    for (const auto& [edge, pixel] : cases)
        EXPECT_EQ(SnapGUIEdge(edge), pixel) << edge;
}

TEST(GUIQuads, PackedColoursClampAndRound)
{
    // -1 clamps to 0 and 2 clamps to 1, which is 255; 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(PackGUIColor(ColorRGBAf{-1.0f, 2.0f, 0.5f, 0.0f}), ColorRGBA8(0, 255, 128, 0));
}

TEST(GUIQuads, TheClipMatrixMapsTheRectOntoTheInnerTexels)
{
    const Matrix4x4f m = GUIClipTextureMatrix(Rectf{10.0f, 20.0f, 100.0f, 50.0f});
    const Vector3f topLeft = m.MultiplyPoint3(Vector3f{10.0f, 20.0f, 0.0f});
    const Vector3f bottomRight = m.MultiplyPoint3(Vector3f{110.0f, 70.0f, 0.0f});
    // The corners land 1/16 = 0.0625 and 15/16 = 0.9375 across the texture, so 100 points of width
    // cover 0.875 of it.
    EXPECT_NEAR(topLeft.x, 0.0625f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 0.0625f, 1e-6f);
    EXPECT_NEAR(bottomRight.x, 0.9375f, 1e-6f);
    EXPECT_NEAR(bottomRight.y, 0.9375f, 1e-6f);
    // A rect without width clips everything.
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrix(Rectf{0.0f, 0.0f, 0.0f, 10.0f}).Get(0, 0)));
}

TEST(GUIQuads, NineSliceRowsRunFromTheBottomWithTheBordersInTextureUnits)
{
    const NineSliceGrid grid{{0.0f, 4.0f, 96.0f, 100.0f},
                             {50.0f, 46.0f, 4.0f, 0.0f},
                             {0.0f, 0.25f, 0.75f, 1.0f},
                             {0.0f, 0.25f, 0.75f, 1.0f}};
    GUIVertex vertices[16];
    WriteNineSlice(grid, ColorRGBA8(1, 2, 3, 4), vertices);
    // Vertices are stored in rows of four, at row * 4 + column. Row 0 has the largest y, 50, with
    // v 0; vertex 5 is row 1, column 1, and vertex 15 is the last of both.
    EXPECT_EQ(vertices[0].y, 50.0f);
    EXPECT_EQ(vertices[0].v, 0.0f);
    EXPECT_EQ(vertices[5].x, 4.0f);
    EXPECT_EQ(vertices[5].v, 0.25f);
    EXPECT_EQ(vertices[15].y, 0.0f);
    EXPECT_EQ(vertices[15].u, 1.0f);
    // Every cell is two triangles over its four corners.
    EXPECT_EQ(kGUINineSliceIndices[6], 1);
    // Nine cells of six indices make 54, so this is the last one; index 6, checked above, opens
    // the second cell at vertex 1.
    EXPECT_EQ(kGUINineSliceIndices[53], 15);
}
