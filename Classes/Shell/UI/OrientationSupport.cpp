/*
 * Turns orientation numbers into rotation matrices and back. A turn between two orientations is
 * the inverse of the first rotation followed by the second, and its angle, read back in whole
 * degrees, picks a table that maps old orientation to new. The same matrices turn a view and
 * resize its bounds.
 */
#include "Classes/Shell/UI/OrientationSupport.h"

#include "Classes/Shell/ShellRuntime.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPi = 3.14159265358979323846;

CGAffineTransform RotationBy(double angle)
{
    const double cosine = std::cos(angle), sine = std::sin(angle);
    return CGAffineTransform{cosine, sine, -sine, cosine, 0, 0};
}

// a then b (the platform's CGAffineTransformConcat).
CGAffineTransform ConcatTransforms(const CGAffineTransform& a, const CGAffineTransform& b)
{
    return CGAffineTransform{
        a.a * b.a + a.b * b.c, a.a * b.b + a.b * b.d, a.c * b.a + a.d * b.c, a.c * b.b + a.d * b.d, 0, 0};
}

// Only the 2x2 part is inverted and the offsets become 0, which suits pure rotations (determinant
// 1). A singular matrix comes back unchanged instead of dividing by zero.
CGAffineTransform InvertTransform(const CGAffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0)
        return t;
    return CGAffineTransform{t.d / determinant, -t.b / determinant, -t.c / determinant, t.a / determinant, 0, 0};
}
} // namespace

int32_t ClampOrientation(int32_t orientation)
{
    // 0 passes through, and callers rely on it to mean that no orientation is known yet.
    return orientation > 4 ? 1 : orientation;
}

CGAffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 2:
        return RotationBy(kPi);
    case 3:
        return RotationBy(kPi / 2);
    case 4:
        return RotationBy(-kPi / 2);
    default:
        return CGAffineTransform{};
    }
}

CGAffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    return ConcatTransforms(InvertTransform(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform)
{
    const float radians = std::atan2(float(transform.b), float(transform.a));
    // Rounding absorbs the tiny errors of sine and cosine, so a quarter turn gives exactly 90. A
    // half turn may come out as 180 or -180, so both are accepted below.
    const int32_t degrees = int32_t(std::lround(double(radians) * 57.29577951308232));
    if (degrees == 0)
        return orientation;
    // Indexed by orientation - 1: going from 3 to 2 is -90 + 180 = 90 degrees, and kQuarterTurn[2]
    // is 2.
    static constexpr int32_t kQuarterTurn[] = {3, 4, 2, 1};
    static constexpr int32_t kQuarterTurnBack[] = {4, 3, 1, 2};
    static constexpr int32_t kHalfTurn[] = {2, 1, 4, 3};
    const int32_t* table = degrees == 90                       ? kQuarterTurn
                           : degrees == -90                    ? kQuarterTurnBack
                           : degrees == 180 || degrees == -180 ? kHalfTurn
                                                               : nullptr;
    ROVED_CHECK(table != nullptr, orientation,
                "assertion failed: rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", degrees);
        return orientation;
    }
    return table[orientation - 1];
}

int32_t GetControllerOrientation(const UIViewController& controller)
{
    return ClampOrientation(controller.InterfaceOrientation());
}

void ApplyOrientationTransformToView(const UIViewController& controller, UIView& view, int32_t target)
{
    const CGAffineTransform turn = osAtLeast80
                                       ? TransformBetweenOrientations(GetControllerOrientation(controller), target)
                                       : TransformForOrientation(target);
    // The turn still to be made from the view's present transform. An upright 320x480 view turned
    // by +90 gets 480x320 bounds; repeating the call gives an identity change and keeps them.
    const CGAffineTransform change = ConcatTransforms(InvertTransform(view.Transform()), turn);
    const CGSize size = view.Bounds().size;
    view.SetTransform(turn);
    view.SetBounds(CGRect{{0, 0},
                          {std::fabs(size.width * change.a + size.height * change.c),
                           std::fabs(size.width * change.b + size.height * change.d)}});
}
