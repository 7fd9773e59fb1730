// The ease curves against an independent reading of them (Tools/Tween/ease-reference.py),
// the punch curve, angle wrapping and the spline paths.

#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Tests/Game/Tween/TweenTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TweenTests;
using Zurad::EaseByNumber;
using Zurad::Tweener;

namespace
{
// One row holds a curve's name, its number and its values from 2 to 12 at progress 0, 0.3, 0.7 and
// 1. Pow2In at 0.3 gives 2 + 10 · 0.3² = 2.9. A wrong start or range shows at the ends, a wrong
// shape at the two inner points.
struct EaseCase
{
    const char* name;
    int32_t number;
    float atStart;
    float at03;
    float at07;
    float atEnd;
};

// From 2 to 12; the exponential curves stop short of their ends by d/1024 (in:
// at 0, out: at 1) or d/2048 (in-out, both ends).
constexpr EaseCase kEaseCases[] = {
    {"Linear", 0, 2.000000f, 5.000000f, 9.000000f, 12.000000f},
    {"Spring", 1, 2.000000f, 9.614199f, 12.220800f, 12.000000f},
    {"Pow2In", 2, 2.000000f, 2.900000f, 6.900000f, 12.000000f},
    {"Pow2Out", 3, 2.000000f, 7.100000f, 11.100000f, 12.000000f},
    {"Pow2InOut", 4, 2.000000f, 3.800000f, 10.200000f, 12.000000f},
    {"Pow3In", 5, 2.000000f, 2.270000f, 5.430000f, 12.000000f},
    {"Pow3Out", 6, 2.000000f, 8.570000f, 11.730000f, 12.000000f},
    {"Pow3InOut", 7, 2.000000f, 3.080000f, 10.920000f, 12.000000f},
    {"Pow4In", 8, 2.000000f, 2.081000f, 4.401000f, 12.000000f},
    {"Pow4Out", 9, 2.000000f, 9.599000f, 11.919000f, 12.000000f},
    {"Pow4InOut", 10, 2.000000f, 2.648000f, 11.352000f, 12.000000f},
    {"Pow5In", 11, 2.000000f, 2.024300f, 3.680700f, 12.000000f},
    {"Pow5Out", 12, 2.000000f, 10.319300f, 11.975700f, 12.000000f},
    {"Pow5InOut", 13, 2.000000f, 2.388800f, 11.611200f, 12.000000f},
    {"SineIn", 14, 2.000000f, 3.089935f, 7.460095f, 12.000000f},
    {"SineOut", 15, 2.000000f, 6.539905f, 10.910065f, 12.000000f},
    {"SineInOut", 16, 2.000000f, 4.061074f, 9.938926f, 12.000000f},
    {"ExpIn", 17, 2.009766f, 2.078125f, 3.250000f, 12.000000f},
    {"ExpOut", 18, 2.000000f, 10.750000f, 11.921875f, 11.990234f},
    {"ExpInOut", 19, 2.004883f, 2.312500f, 11.687500f, 11.995117f},
    {"CircleIn", 20, 2.000000f, 2.460608f, 4.858572f, 12.000000f},
    {"CircleOut", 21, 2.000000f, 9.141428f, 11.539392f, 12.000000f},
    {"CircleInOut", 22, 2.000000f, 3.000000f, 11.000000f, 12.000000f},
    {"BounceIn", 23, 2.000000f, 2.693750f, 5.193750f, 12.000000f},
    {"BounceOut", 24, 2.000000f, 8.806250f, 11.306250f, 12.000000f},
    {"BounceInOut", 25, 2.000000f, 2.450000f, 11.550000f, 12.000000f},
    {"OvershootIn", 26, 2.000000f, 1.198005f, 2.928677f, 12.000000f},
    {"OvershootOut", 27, 2.000000f, 11.071323f, 12.801995f, 12.000000f},
    {"OvershootInOut", 28, 2.000000f, 1.211665f, 12.788335f, 12.000000f},
    {"WobbleIn", 29, 2.000000f, 1.960938f, 3.250000f, 12.000000f},
    {"WobbleOut", 30, 2.000000f, 10.750000f, 12.039062f, 12.000000f},
    {"WobbleInOut", 31, 2.000000f, 1.843750f, 12.156250f, 12.000000f},
};

TEST(TweenCurves, EveryCurveMatchesTheReference)
{
    for (const EaseCase& ease : kEaseCases)
    {
        SCOPED_TRACE(ease.name);
        Zurad::TweenEaseProc curve = EaseByNumber(ease.number);
        // An ASSERT rather than an EXPECT: the next lines call through this pointer, so a missing
        // curve has to end the test here.
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve(2.0f, 12.0f, 0.0f), ease.atStart, 1e-4f);
        EXPECT_NEAR(curve(2.0f, 12.0f, 0.3f), ease.at03, 1e-4f);
        EXPECT_NEAR(curve(2.0f, 12.0f, 0.7f), ease.at07, 1e-4f);
        EXPECT_NEAR(curve(2.0f, 12.0f, 1.0f), ease.atEnd, 1e-4f);
        // The numbers and the names are one table.
        Zurad::TweenEase parsed{};
        // The second argument makes the parse ignore case. A curve that is renumbered in the enum
        // but not in the lookup, or the reverse, fails in this pair of checks even when its values
        // are right.
        ASSERT_TRUE(System::EnumTryParse(ri2var::StringNew(ease.name), true, parsed));
        EXPECT_EQ(int32_t(parsed), ease.number);
    }
    // The numbers just past either end of the table, which runs from 0 to 31, yield null instead
    // of a fallback curve. A caller that takes a number from outside has to choose its own
    // default.
    EXPECT_EQ(EaseByNumber(32), nullptr);
    EXPECT_EQ(EaseByNumber(-1), nullptr);
}

// The curve leaves its 0 to 1 range on purpose, so code that uses it must accept values below the
// start. The lowest point lies near progress 0.42, well inside the sampled range.
TEST(TweenCurves, OvershootInDipsATenthBelowTheStart)
{
    Zurad::TweenEaseProc overshootIn = EaseByNumber(int32_t(Zurad::TweenEase::OvershootIn));
    float lowest = 0.0f;
    // Steps of a thousandth come close enough to the lowest point for the 0.001 tolerance below.
    // Starting the minimum at 0, the curve's own start, means a curve that never dips would fail.
    for (int i = 0; i <= 1000; ++i)
        lowest = std::min(lowest, overshootIn(0.0f, 1.0f, float(i) / 1000.0f));
    EXPECT_NEAR(lowest, -0.1f, 1e-3f);
}

// The checked values fit amplitude · 2^(-10t) · sin(2πt / 0.3). At 0.075 the sine peaks, which
// leaves 2 · 2^(-0.75) = 1.189207; at 0.15 it crosses zero on its way down. A negative amplitude
// mirrors the swing.
TEST(TweenCurves, JoltCurveRestsAtBothEndsAndCrossesZeroAtFifteenHundredths)
{
    EXPECT_EQ(Zurad::Tweener::JoltCurve(2.0f, 0.0f), 0.0f);
    // Exact equality matters here: the decaying sine alone would still be about 0.0017 at progress
    // 1, so the end has to be returned as a plain zero for a punched object to come to rest.
    EXPECT_EQ(Zurad::Tweener::JoltCurve(2.0f, 1.0f), 0.0f);
    EXPECT_NEAR(Zurad::Tweener::JoltCurve(2.0f, 0.075f), 1.189207f, 1e-4f);
    EXPECT_NEAR(Zurad::Tweener::JoltCurve(2.0f, 0.15f), 0.0f, 1e-5f);
    EXPECT_GT(Zurad::Tweener::JoltCurve(2.0f, 0.14f), 0.0f);
    EXPECT_LT(Zurad::Tweener::JoltCurve(2.0f, 0.16f), 0.0f);
    EXPECT_FLOAT_EQ(Zurad::Tweener::JoltCurve(-2.0f, 0.075f), -Zurad::Tweener::JoltCurve(2.0f, 0.075f));
}

// When the difference exceeds half a turn, the end moves by a full turn before blending: 350 to 10
// differs by -340, so the end becomes 370. The result is not brought back into 0 to 360, so
// callers can get 370 or -10.
TEST(TweenCurves, WrapAngleLerpTurnsTheShortWay)
{
    struct Case
    {
        float start, end, t, expected;
    };
    // A difference of exactly 180 in either direction is left alone, so the half turn keeps the
    // sign the caller gave it.
    constexpr Case kCases[] = {
        {350, 10, 1, 370}, {10, 350, 1, -10}, {0, 180, 1, 180}, {0, 90, 0.5f, 45}, {0, -180, 1, -180},
    };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(Tweener::WrapAngleLerp(c.start, c.end, c.t), c.expected) << c.start << " to " << c.end;
}

class TweenPathTest : public TweenTest
{
protected:
    // Copies the list into a new managed array, because the path functions take managed arrays and
    // the braces' storage ends with the call.
    static ri2var::Array<Vector3>* Points(std::initializer_list<Vector3> points)
    {
        return ri2var::NewArrayCopy(points.begin(), points.size());
    }
};

TEST_F(TweenPathTest, ThreePointsMeetTheMiddleOneHalfWay)
{
    auto* path = Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_TRUE(Near(Tweener::PathPoint(path, 0.5f), Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(Tweener::PathPoint(path, 1.0f), Vector3{10, 10, 0}));
    // The curve swings outside the corner: longer than the two straight legs.
    EXPECT_NEAR(Tweener::PathLength(path), 20.43f, 0.01f);
}

// An open path gets one extra control point at each end, mirrored from its neighbour: 2 · 1 - 5 =
// -3 before the start and 2 · 5 - 1 = 9 after the end. Four evenly spaced points give constant
// speed, so progress 0.25 lands at 1 + 0.25 · 4 = 2.
TEST_F(TweenPathTest, TwoPointsAreTheStraightSegment)
{
    auto* path = Points({{1, 2, 3}, {5, 2, 3}});
    auto* control = Tweener::BuildControlPoints(path);
    // Guards the reads of elements 0 and 3 below.
    ASSERT_EQ(control->Length(), 4u);
    EXPECT_TRUE(Near(control->Data()[0], Vector3{-3, 2, 3}));
    EXPECT_TRUE(Near(control->Data()[3], Vector3{9, 2, 3}));
    EXPECT_TRUE(Near(Tweener::PathPoint(path, 0.25f), Vector3{2, 2, 3}));
    EXPECT_NEAR(Tweener::PathLength(path), 4.0f, 1e-4f);
}

// When the first and last points are equal, the extra control points come from across the seam:
// the last but one goes in front and the second goes behind. Mirroring would put (-10, 0, 0) in
// front and leave a kink where the loop closes.
TEST_F(TweenPathTest, AClosedPathWrapsItsControlPoints)
{
    auto* loop = Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    auto* control = Tweener::BuildControlPoints(loop);
    EXPECT_TRUE(Near(control->Data()[0], Vector3{10, 10, 0}));
    EXPECT_TRUE(Near(control->Data()[5], Vector3{10, 0, 0}));
}

// ---- Drawing ----

// What the gizmo calls were asked to draw, as the engine's internal calls see them.
struct GizmoLine
{
    Vector3 from, to;
    RovedEngine::Color color;
};
// File-level storage, since the recorders are installed as plain function pointers and can't carry
// a fixture. SetUp empties both lists so that one test doesn't count another's calls.
std::vector<GizmoLine> gGizmoLines;
std::vector<RovedEngine::Color> gGizmoColors;

void RecordGizmoLine(Vector3* from, Vector3* to)
{
    // Each line takes the colour set most recently before it, or a default one when none was set,
    // so a colour set too late shows up as a wrong colour on the line.
    gGizmoLines.push_back({*from, *to, gGizmoColors.empty() ? RovedEngine::Color{} : gGizmoColors.back()});
}
void RecordGizmoColor(RovedEngine::Color* color)
{
    gGizmoColors.push_back(*color);
}

class TweenDrawTest : public TweenPathTest
{
protected:
    void SetUp() override
    {
        TweenPathTest::SetUp();
        gGizmoLines.clear();
        gGizmoColors.clear();
        // From here on the engine's gizmo calls land in the recorders. The lists are emptied
        // first, so they hold just what the test itself draws.
        RovedEngine::GizmosCalls::INTERNAL_CALL_DrawLine.cell = &RecordGizmoLine;
        RovedEngine::GizmosCalls::INTERNAL_set_color.cell = &RecordGizmoColor;
    }
    void TearDown() override
    {
        // Unresolved again: the next call finds the engine's own implementation.
        RovedEngine::GizmosCalls::INTERNAL_CALL_DrawLine.cell = nullptr;
        RovedEngine::GizmosCalls::INTERNAL_set_color.cell = nullptr;
        // The base teardown comes last, after both cells have let go of the recorders.
        TweenPathTest::TearDown();
    }
};

// Three points make two segments, each starting where the one before it ended. The path isn't
// closed back to its first point.
TEST_F(TweenDrawTest, APolylineDrawsOneLinePerSegmentInItsColour)
{
    const RovedEngine::Color red{1, 0, 0, 1};
    Tweener::DrawPolylineGizmos(Points({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}), red);
    ASSERT_EQ(gGizmoLines.size(), 2u);
    EXPECT_TRUE(Near(gGizmoLines[0].from, Vector3{0, 0, 0}));
    EXPECT_TRUE(Near(gGizmoLines[0].to, Vector3{1, 0, 0}));
    EXPECT_TRUE(Near(gGizmoLines[1].from, Vector3{1, 0, 0}));
    EXPECT_TRUE(Near(gGizmoLines[1].to, Vector3{1, 2, 0}));
    ASSERT_EQ(gGizmoColors.size(), 1u); // set once, before the lines
    EXPECT_EQ(gGizmoLines[1].color.r, 1.0f);
    EXPECT_EQ(gGizmoLines[1].color.g, 0.0f);
}

TEST_F(TweenDrawTest, ASplinePathDrawsTwentyLinesPerPointBackwardAlongTheCurve)
{
    auto* path = Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Tweener::DrawSplinePath(path);
    ASSERT_EQ(gGizmoLines.size(), 60u);
    EXPECT_TRUE(Near(gGizmoLines[0].to, Vector3{0, 0, 0}));
    EXPECT_TRUE(Near(gGizmoLines[0].from, Tweener::PathPoint(path, 1.0f / 60.0f)));
    EXPECT_TRUE(Near(gGizmoLines[29].from, Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(gGizmoLines[59].from, Vector3{10, 10, 0}));
    for (size_t k = 1; k < gGizmoLines.size(); ++k)
        EXPECT_TRUE(Near(gGizmoLines[k].to, gGizmoLines[k - 1].from)) << "line " << k;
    // The drawn chords must add up to what PathLength reports for the same path, within a
    // thousandth.
    float drawn = 0.0f;
    for (const GizmoLine& line : gGizmoLines)
        drawn += Vector3::Distance(line.from, line.to);
    EXPECT_NEAR(drawn, Tweener::PathLength(path), 1e-3f);
    ASSERT_EQ(gGizmoColors.size(), 1u);
    EXPECT_EQ(gGizmoColors[0].b, 1.0f); // white by default
    EXPECT_EQ(gGizmoColors[0].a, 1.0f);
}

// B stands at local (2, 0, 0) below A at (0, 1, 0), so its world position is (2, 1, 0). Drawing
// local positions would end the line at (2, 0, 0).
TEST_F(TweenDrawTest, TransformPathsDrawTheirWorldPositions)
{
    RovedEngine::GameObject* a = Make("A");
    RovedEngine::GameObject* b = Make("B", a);
    a->get_transform()->set_position(Vector3{0, 1, 0});
    b->get_transform()->set_localPosition(Vector3{2, 0, 0});
    auto* path = ri2var::NewArray<RovedEngine::Transform*>(2);
    path->Data()[0] = a->get_transform();
    path->Data()[1] = b->get_transform();
    Tweener::DrawPolyline(path);
    ASSERT_EQ(gGizmoLines.size(), 1u);
    EXPECT_TRUE(Near(gGizmoLines[0].to, Vector3{2, 1, 0}));
}

TEST_F(TweenDrawTest, EmptyArraysDrawNothingAndHandlesOnlyLogPerSegment)
{
    Tweener::DrawPolyline(Points({}));
    Tweener::DrawSplinePathGizmos(Points({}));
    // Not even a colour is set for an empty array, so the caller's gizmo colour stays as it was.
    EXPECT_TRUE(gGizmoColors.empty());

    Tweener::DrawPolylineHandles(Points({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
    Tweener::DrawSplinePathHandles(Points({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(gGizmoLines.empty());
    // Three points make 2 polyline segments and two points make 2 · 20 = 40 spline segments. Each
    // one logs instead of drawing.
    EXPECT_EQ(m_Log.CountContaining("drawing with editor handles is disabled"), 2u + 40u);
}

// One point has no neighbour to build the extra end points from, so the call raises a managed
// exception. ManagedExceptionOf turns that into text, and "no exception" is its answer when
// nothing was thrown.
TEST_F(TweenPathTest, AOnePointPathFails)
{
    auto* single = Points({{1, 1, 1}});
    EXPECT_NE(ManagedExceptionOf([&] { Tweener::PathPoint(single, 0.5f); }), "no exception");
}
} // namespace
