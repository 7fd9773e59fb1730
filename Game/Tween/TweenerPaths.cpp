/*
 * Treats a list of points as a smooth curve that passes through each of them. BuildControlPoints
 * adds one extra point at each end, and SplinePoint evaluates the curve from that extended array;
 * length, placement and drawing are built on these two. Overloads taking transforms first copy
 * their positions and then follow the vector route. Drawing takes a segment function, which either
 * draws a gizmo line or logs an error.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Rendering/Graphics.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Zurad
{
using RovedEngine::Transform;

// Expects points already extended as by BuildControlPoints, not a raw path. The copy keeps the
// curve fixed if the caller changes its array later.
void TweenerSpline::Ctor(Array<Vector3>* controlPoints)
{
    points = NewArrayCopy(controlPoints->Data(), controlPoints->Length());
}

Vector3 TweenerSpline::PointAt(float fraction) const
{
    return Tweener::SplinePoint(points, fraction);
}

void TweenerSpline::Describe(ClassBuilder<TweenerSpline>& c)
{
    using Self = TweenerSpline;
    c.Name("Zurad", "TweenerSpline")
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(points)
        .RI2VAR_METHOD(PointAt);
}

// The curve needs a neighbour on both sides of every section, so each end gets one extra point. At
// least two path points are required, since c[2] and c[n - 1] are read.
Array<Vector3>* Tweener::BuildControlPoints(Array<Vector3>* path)
{
    const uintptr_t n = path->Length();
    if (n < 2)
        RaiseIndexOutOfRange();
    Array<Vector3>* control = NewArray<Vector3>(n + 2);
    Vector3* c = control->Data();
    std::copy(path->Data(), path->Data() + n, c + 1);
    // Each end is mirrored outward: x values 0, 10, 30 become -10, 0, 10, 30, 50.
    c[0] = c[1] + (c[1] - c[2]);
    c[n + 1] = c[n] + (c[n] - c[n - 1]);
    // A closed loop: the ends take their neighbours across the seam.
    if (Vector3::op_Equality(c[1], c[n]))
    {
        // For a loop A, B, C, A the result is C, A, B, C, A, B, so the curve passes the seam
        // without a kink.
        c[0] = c[n - 1];
        c[n + 1] = c[2];
    }
    return control;
}

// The fraction is spread evenly over the sections, not over distance. With 5 control points there
// are 2 sections, and 0.75 gives 1.5: section 1, u = 0.5.
Vector3 Tweener::SplinePoint(Array<Vector3>* controlPoints, float fraction)
{
    const int32_t sections = int32_t(controlPoints->Length()) - 3;
    // Fraction 1 would select a section past the end; the clamp keeps the last one with u = 1, its
    // end point. A negative fraction, or fewer than four control points, gives a negative index
    // and raises.
    const int32_t i = std::min(int32_t(std::floor(fraction * float(sections))), sections - 1);
    if (i < 0)
        RaiseIndexOutOfRange();
    const float u = fraction * float(sections) - float(i);
    const Vector3* c = controlPoints->Data() + i;
    Vector3 a = c[0], b = c[1], d = c[2], e = c[3];
    // Catmull-Rom form: u = 0 gives b and u = 1 gives d, while a and e only shape the bend.
    return 0.5f * ((-1.0f * a + 3.0f * b - 3.0f * d + e) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * d - e) * (u * u) +
                   (-1.0f * a + d) * u + 2.0f * b);
}

// Adds up straight chords, 20 per path point, so 3 points give 60 chords. The sum can fall
// slightly short of the true curve.
float Tweener::PathLength(Array<Vector3>* path)
{
    Array<Vector3>* control = BuildControlPoints(path);
    const int32_t steps = int32_t(path->Length()) * 20;
    float length = 0.0f;
    Vector3 previous = SplinePoint(control, 0.0f);
    for (int32_t k = 1; k <= steps; ++k)
    {
        Vector3 current = SplinePoint(control, float(k) / float(steps));
        length += Vector3::Distance(previous, current);
        previous = current;
    }
    return length;
}

float Tweener::PathLength(Array<Transform*>* path)
{
    return PathLength(PositionsOf(path));
}

// The control array is rebuilt on every call, which matters when this runs each frame.
Vector3 Tweener::PathPoint(Array<Vector3>* path, float fraction)
{
    return SplinePoint(BuildControlPoints(path), fraction);
}

Vector3 Tweener::PathPoint(Array<Transform*>* path, float fraction)
{
    return PathPoint(PositionsOf(path), fraction);
}

void Tweener::PlaceOnPath(Transform* target, Array<Vector3>* path, float fraction)
{
    target->set_position(PathPoint(path, fraction));
}

void Tweener::PlaceOnPath(GameObject* target, Array<Vector3>* path, float fraction)
{
    PlaceOnPath(target->get_transform(), path, fraction);
}

void Tweener::PlaceOnPath(Transform* target, Array<Transform*>* path, float fraction)
{
    PlaceOnPath(target, PositionsOf(path), fraction);
}

void Tweener::PlaceOnPath(GameObject* target, Array<Transform*>* path, float fraction)
{
    PlaceOnPath(target->get_transform(), PositionsOf(path), fraction);
}

// Takes world positions at the moment of the call; transforms that move later do not alter the
// result.
Array<Vector3>* Tweener::PositionsOf(Array<Transform*>* path)
{
    Array<Vector3>* points = NewArray<Vector3>(path->Length());
    for (uintptr_t i = 0; i < path->Length(); ++i)
        points->Data()[i] = path->Data()[i]->get_position();
    return points;
}
// ---- Drawing ----

namespace
{
// A segment from one point to the next: a gizmo line, or the handles' error.
using SegmentDrawer = void (*)(Vector3 from, Vector3 to);

void GizmoSegment(Vector3 from, Vector3 to)
{
    RovedEngine::Gizmos::DrawLine(from, to);
}

// Runs once per segment, so a spline of 3 points logs 60 errors.
void HandlesSegment(Vector3, Vector3)
{
    RovedEngine::Debug::LogError(reinterpret_cast<System::Object*>(
        StringNew("Tweener: drawing with editor handles is disabled in the player; the segment is not drawn.")));
}

void DrawPolylineWith(Array<Vector3>* points, RovedEngine::Color color, SegmentDrawer draw)
{
    if (points->Length() == 0)
        return;
    RovedEngine::Gizmos::set_color(color);
    // Written as k + 1 < Length because Length is unsigned. A single point draws nothing.
    for (uintptr_t k = 0; k + 1 < points->Length(); ++k)
        draw(points->Data()[k], points->Data()[k + 1]);
}

// An empty path draws nothing, but a single point passes this test and makes BuildControlPoints
// raise.
void DrawSplineWith(Array<Vector3>* path, RovedEngine::Color color, SegmentDrawer draw)
{
    if (path->Length() == 0)
        return;
    Array<Vector3>* control = Tweener::BuildControlPoints(path);
    RovedEngine::Gizmos::set_color(color);
    const int32_t steps = int32_t(path->Length()) * 20;
    Vector3 previous = Tweener::SplinePoint(control, 0.0f);
    for (int32_t k = 1; k <= steps; ++k)
    {
        Vector3 current = Tweener::SplinePoint(control, float(k) / float(steps));
        draw(current, previous);
        previous = current;
    }
}

Array<Vector3>* PositionsOrEmpty(Tweener::TransformPath* path)
{
    return Tweener::PositionsOf(path);
}
} // namespace

void Tweener::DrawPolyline(Array<Vector3>* points, Color color)
{
    DrawPolylineWith(points, color, &GizmoSegment);
}
void Tweener::DrawPolyline(TransformPath* points, Color color)
{
    DrawPolylineWith(PositionsOf(points), color, &GizmoSegment);
}
void Tweener::DrawPolylineGizmos(Array<Vector3>* points, Color color)
{
    DrawPolylineWith(points, color, &GizmoSegment);
}
void Tweener::DrawPolylineGizmos(TransformPath* points, Color color)
{
    DrawPolylineWith(PositionsOf(points), color, &GizmoSegment);
}
void Tweener::DrawPolylineHandles(Array<Vector3>* points, Color color)
{
    DrawPolylineWith(points, color, &HandlesSegment);
}
void Tweener::DrawPolylineHandles(TransformPath* points, Color color)
{
    DrawPolylineWith(PositionsOf(points), color, &HandlesSegment);
}
void Tweener::DrawSplinePath(Array<Vector3>* path, Color color)
{
    DrawSplineWith(path, color, &GizmoSegment);
}
void Tweener::DrawSplinePath(TransformPath* path, Color color)
{
    DrawSplineWith(PositionsOf(path), color, &GizmoSegment);
}
void Tweener::DrawSplinePathGizmos(Array<Vector3>* path, Color color)
{
    DrawSplineWith(path, color, &GizmoSegment);
}
void Tweener::DrawSplinePathGizmos(TransformPath* path, Color color)
{
    DrawSplineWith(PositionsOf(path), color, &GizmoSegment);
}
void Tweener::DrawSplinePathHandles(Array<Vector3>* path, Color color)
{
    DrawSplineWith(path, color, &HandlesSegment);
}
void Tweener::DrawSplinePathHandles(TransformPath* path, Color color)
{
    DrawSplineWith(PositionsOf(path), color, &HandlesSegment);
}
} // namespace Zurad
