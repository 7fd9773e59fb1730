#include "Game/Tween/TweenArgs.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Zurad
{
using RovedEngine::Transform;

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

Array<Vector3>* Tweener::BuildControlPoints(Array<Vector3>* path)
{
    const uintptr_t n = path->Length();
    if (n < 2)
        RaiseIndexOutOfRange();
    Array<Vector3>* control = NewArray<Vector3>(n + 2);
    Vector3* c = control->Data();
    std::copy(path->Data(), path->Data() + n, c + 1);
    c[0] = c[1] + (c[1] - c[2]);
    c[n + 1] = c[n] + (c[n] - c[n - 1]);
    // A closed loop: the ends take their neighbours across the seam.
    if (Vector3::op_Equality(c[1], c[n]))
    {
        c[0] = c[n - 1];
        c[n + 1] = c[2];
    }
    return control;
}

Vector3 Tweener::SplinePoint(Array<Vector3>* controlPoints, float fraction)
{
    const int32_t sections = int32_t(controlPoints->Length()) - 3;
    const int32_t i = std::min(int32_t(std::floor(fraction * float(sections))), sections - 1);
    if (i < 0)
        RaiseIndexOutOfRange();
    const float u = fraction * float(sections) - float(i);
    const Vector3* c = controlPoints->Data() + i;
    Vector3 a = c[0], b = c[1], d = c[2], e = c[3];
    return 0.5f * ((-1.0f * a + 3.0f * b - 3.0f * d + e) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * d - e) * (u * u) +
                   (-1.0f * a + d) * u + 2.0f * b);
}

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

Array<Vector3>* Tweener::PositionsOf(Array<Transform*>* path)
{
    Array<Vector3>* points = NewArray<Vector3>(path->Length());
    for (uintptr_t i = 0; i < path->Length(); ++i)
        points->Data()[i] = path->Data()[i]->get_position();
    return points;
}
} // namespace Zurad
