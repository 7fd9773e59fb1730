/*
 * 4x4 matrix arithmetic for placing and viewing a model, and a tracker that eases a face direction
 * towards a target. Matrices are 16 floats, column-major: elements 0, 5 and 10 hold the scale and
 * 12 to 14 the translation. The Pre methods multiply on the left, so their step acts after what
 * the matrix already does; PostRotate multiplies on the right and acts before it. The Set methods
 * overwrite single elements instead. The placement and viewport matrices share this storage, while
 * the tracker keeps its own state and advances once per Step.
 */
#include "Game/Marot2DFramework/Matrices.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Marot2D
{
namespace
{
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// dst = a x b, column-major.
void Multiply(const float* a, const float* b, float* dst)
{
    // The product is gathered in a local array because callers pass the same storage as input and
    // dst; writing directly would overwrite elements still to be read.
    float result[16] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                result[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    std::copy_n(result, 16, dst);
}
} // namespace

// ---- Matrix ----

void FrameworkMatrix::Ctor()
{
    // Has to run before any other member, since they all write through _tr; derived constructors
    // call it first for that reason.
    _tr = NewArray<float>(16);
    ResetToIdentity();
}

void FrameworkMatrix::ResetToIdentity()
{
    std::copy_n(kIdentity, 16, _tr->Data());
}

void FrameworkMatrix::SetElements(FloatArray* values)
{
    // A null array or one of another length is ignored, leaving the matrix as it was.
    if (values != nullptr && values->get_Length() == _tr->get_Length())
        std::copy_n(values->Data(), 16, _tr->Data());
}

FloatArray* FrameworkMatrix::CopyElements()
{
    // A fresh array, so the caller can change it without touching the matrix.
    FloatArray* copy = NewArray<float>(16);
    std::copy_n(_tr->Data(), 16, copy->Data());
    return copy;
}

void FrameworkMatrix::Product(FloatArray* a, FloatArray* b, FloatArray* dst)
{
    Multiply(a->Data(), b->Data(), dst->Data());
}

void FrameworkMatrix::PreMultiply(const float (&m)[16])
{
    Multiply(m, _tr->Data(), _tr->Data());
}

void FrameworkMatrix::PreTranslate(float x, float y, float z)
{
    // In column-major order the last four numbers are the fourth column, so x, y and z land in
    // elements 12 to 14. Being applied on the left, the shift is in output units and is not scaled
    // by the matrix.
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    PreMultiply(t);
}

void FrameworkMatrix::SetTranslation(float x, float y)
{
    // Replaces the translation rather than adding to it; z stays as it was.
    _tr->Data()[12] = x;
    _tr->Data()[13] = y;
}

void FrameworkMatrix::SetTranslation(float x, float y, float z)
{
    SetTranslation(x, y);
    _tr->Data()[14] = z;
}

void FrameworkMatrix::PreScale(float x, float y, float z)
{
    // Acts on the output, so an existing translation is scaled too: a shift of 3 becomes 6 under a
    // scale of 2.
    const float s[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    PreMultiply(s);
}

void FrameworkMatrix::SetScaling(float x, float y)
{
    // Writes only the diagonal, leaving the translation and any rotation terms in place. It sets a
    // scale outright where PreScale compounds one.
    _tr->Data()[0] = x;
    _tr->Data()[5] = y;
}

void FrameworkMatrix::SetScaling(float x, float y, float z)
{
    SetScaling(x, y);
    _tr->Data()[10] = z;
}

void FrameworkMatrix::PreRotateX(float sine, float cosine)
{
    // The three PreRotate methods take a sine and cosine already worked out, which must belong to
    // the same angle or the result also scales.
    const float r[16] = {1, 0, 0, 0, 0, cosine, sine, 0, 0, -sine, cosine, 0, 0, 0, 0, 1};
    PreMultiply(r);
}

void FrameworkMatrix::PreRotateY(float sine, float cosine)
{
    const float r[16] = {cosine, 0, -sine, 0, 0, 1, 0, 0, sine, 0, cosine, 0, 0, 0, 0, 1};
    PreMultiply(r);
}

void FrameworkMatrix::PreRotateZ(float sine, float cosine)
{
    // The first column is where the x axis goes: sine 1 and cosine 0 send (1, 0, 0) to (0, 1, 0),
    // a quarter turn from x to y.
    const float r[16] = {cosine, sine, 0, 0, -sine, cosine, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PreMultiply(r);
}

FloatArray* FrameworkMatrix::MakeAxisRotation(float degrees, float x, float y, float z)
{
    // Angles here are in degrees. The axis must have length 1, since the formula does not
    // normalise it and another length would distort the result.
    const float radians = degrees * Marot2DMath::kDegreesToRadiansF;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float k = 1.0f - c;
    const float m[16] = {x * x * k + c,     y * x * k + z * s, z * x * k - y * s, 0,
                         x * y * k - z * s, y * y * k + c,     z * y * k + x * s, 0,
                         x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                         0,                 0,                 0,                 1};
    FloatArray* result = NewArray<float>(16);
    std::copy_n(m, 16, result->Data());
    return result;
}

void FrameworkMatrix::PostRotate(float degrees, float x, float y, float z)
{
    // Right multiplication makes the rotation act on the input, before the scale and translation
    // already in the matrix.
    Multiply(_tr->Data(), MakeAxisRotation(degrees, x, y, z)->Data(), _tr->Data());
}

FrameworkMatrix* FrameworkMatrix::MakeColorAdjust(float hue, float saturation, float brightness)
{
    auto* m = New<FrameworkMatrix>();
    // Each component of the unit vector along (1, 1, 1). Turning about it leaves greys unchanged,
    // since their three components are equal; a hue of 120 degrees carries the first axis onto the
    // second.
    const float n = 1.0f / std::sqrt(3.0f);
    m->PostRotate(hue, n, n, n);
    // The grey axis (1, 1, 1) turned onto x: saturation scales the other two.
    const float angle = std::acos(n) * Marot2DMath::kRadiansToDegreesF;
    const float kx = 0.0f, ky = 1.0f / std::sqrt(2.0f), kz = -1.0f / std::sqrt(2.0f); // (1,1,1) x (1,0,0), normalised
    m->PostRotate(-angle, kx, ky, kz);
    const float f = 1.0f - std::fabs(saturation) / 100.0f;
    m->PreScale(1.0f, f, f);
    m->PostRotate(angle, kx, ky, kz);
    // A percentage turned into a fraction. Zero or less takes the plain scale below: -25
    // multiplies by 0.75, and 0 changes nothing.
    const float b = brightness / 100.0f;
    if (b > 0.0f)
    {
        m->PreTranslate(1.0f, 1.0f, 1.0f);
        m->PreScale(1.0f - b, 1.0f - b, 1.0f - b);
        m->PreTranslate(-1.0f, -1.0f, -1.0f);
    }
    else
        m->PreScale(1.0f + b, 1.0f + b, 1.0f + b);
    return m;
}

String* FrameworkMatrix::ToString()
{
    std::string text;
    for (int r = 0; r < 4; ++r)
    {
        // Walks along a row by stepping 4 elements at a time, so the text shows rows as usually
        // written although storage runs by column.
        for (int c = 0; c < 4; ++c)
            text += Utf8(Marot2DLog::Format(Vocabulary::kMatrixNumberFormat, At(4 * c + r)));
        text += Vocabulary::kMatrixLineEnd;
    }
    return Str(text.c_str());
}

void FrameworkMatrix::Describe(ClassBuilder<FrameworkMatrix>& c)
{
    using Self = FrameworkMatrix;
    c.Name("Marot2D", "FrameworkMatrix")
        .RI2VAR_FIELD(_tr, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(ResetToIdentity)
        .RI2VAR_METHOD(SetElements)
        .RI2VAR_METHOD(Elements)
        .RI2VAR_METHOD(CopyElements)
        .RI2VAR_METHOD(ScaleX)
        .RI2VAR_METHOD(ScaleY)
        .RI2VAR_METHOD(MapX)
        .RI2VAR_METHOD(MapY)
        .RI2VAR_METHOD(UnmapX)
        .RI2VAR_METHOD(UnmapY)
        .RI2VAR_METHOD(Product)
        .RI2VAR_METHOD(PreTranslate)
        .RI2VAR_OVERLOAD(SetTranslation, void(float, float))
        .RI2VAR_OVERLOAD(SetTranslation, void(float, float, float))
        .RI2VAR_METHOD(SetTranslationX)
        .RI2VAR_METHOD(SetTranslationY)
        .RI2VAR_METHOD(PreScale)
        .RI2VAR_OVERLOAD(SetScaling, void(float, float))
        .RI2VAR_OVERLOAD(SetScaling, void(float, float, float))
        .RI2VAR_METHOD(PreRotateX)
        .RI2VAR_METHOD(PreRotateY)
        .RI2VAR_METHOD(PreRotateZ)
        .RI2VAR_METHOD(PostRotate)
        .RI2VAR_METHOD(MakeAxisRotation)
        .RI2VAR_METHOD(MakeColorAdjust)
        .RI2VAR_METHOD(ToString);
}

// ---- Placement ----

void CanvasPlacementMatrix::Ctor(float width, float height)
{
    // Allocates the elements and sets identity; the canvas size kept next to it is in the model's
    // own units.
    FrameworkMatrix::Ctor();
    _width = width;
    _height = height;
}

void CanvasPlacementMatrix::Describe(ClassBuilder<CanvasPlacementMatrix>& c)
{
    using Self = CanvasPlacementMatrix;
    c.Name("Marot2D", "CanvasPlacementMatrix")
        .Parent<FrameworkMatrix>()
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetWidth)
        .RI2VAR_METHOD(GetHeight)
        .RI2VAR_METHOD(FitWidth)
        .RI2VAR_METHOD(FitHeight)
        .RI2VAR_METHOD(PlaceAt)
        .RI2VAR_METHOD(CenterAt)
        .RI2VAR_METHOD(AlignLeft)
        .RI2VAR_METHOD(PlaceX)
        .RI2VAR_METHOD(AlignRight)
        .RI2VAR_METHOD(AlignCenterX)
        .RI2VAR_METHOD(AlignTop)
        .RI2VAR_METHOD(PlaceY)
        .RI2VAR_METHOD(AlignBottom)
        .RI2VAR_METHOD(AlignCenterY);
}

// ---- Viewport ----

void ViewportMatrix::Ctor()
{
    FrameworkMatrix::Ctor();
    // With both limits at 1, ZoomWithin brings a positive scale back to 1, so zooming needs
    // SetMaxScale or SetMinScale first.
    _maxScale = 1.0f;
    _minScale = 1.0f;
}

void ViewportMatrix::SetScreenBounds(float left, float right, float bottom, float top)
{
    // The screen bounds are the visible area that PanWithin keeps covered. Mind the order of the
    // arguments: bottom comes before top.
    _screenLeft = left;
    _screenRight = right;
    _screenBottom = bottom;
    _screenTop = top;
}

void ViewportMatrix::SetLimitBounds(float left, float right, float bottom, float top)
{
    // The limit bounds are in the space before this matrix; PanWithin maps them through the scale
    // and translation before comparing.
    _maxLeft = left;
    _maxRight = right;
    _maxBottom = bottom;
    _maxTop = top;
}

void ViewportMatrix::PanWithin(float dx, float dy)
{
    // Shortens the pan so that the mapped limit area does not uncover a screen edge. With scale 1,
    // no translation, a limit left of -2 and a screen left of -1, a dx of 3 would put the edge at
    // 1, so dx becomes 1.
    const float e0 = At(0), e5 = At(5), e12 = At(12), e13 = At(13);
    if (_screenLeft < e0 * _maxLeft + e12 + dx)
        dx = _screenLeft - e0 * _maxLeft - e12;
    // This test sees the dx the left test may have changed, so when the limit area is narrower
    // than the screen the right edge decides. Vertically the bottom edge decides in the same way.
    if (_screenRight > e0 * _maxRight + e12 + dx)
        dx = _screenRight - e0 * _maxRight - e12;
    if (_screenTop > e5 * _maxTop + e13 + dy)
        dy = _screenTop - e5 * _maxTop - e13;
    if (_screenBottom < e5 * _maxBottom + e13 + dy)
        dy = _screenBottom - e5 * _maxBottom - e13;
    PreTranslate(dx, dy);
}

void ViewportMatrix::ZoomWithin(float cx, float cy, float scale)
{
    // The x scale stands for the whole zoom, which holds while x and y are scaled alike. The
    // factor is cut so that the resulting scale, not the factor, meets the limit: at scale 2 with
    // a maximum of 3, a factor of 2 becomes 1.5. A zero or negative scale is not limited, which
    // also avoids dividing by zero.
    const float e0 = At(0);
    if (_minScale > e0 * scale && e0 > 0.0f)
        scale = _minScale / e0;
    else if (e0 * scale > _maxScale && e0 > 0.0f)
        scale = _maxScale / e0;
    // Moves (cx, cy) to the origin, scales, and moves back, so that point stays still on screen.
    // With cx 1 and a factor of 2, x 1 stays at 1 and x 1.5 goes to 2. The order of the three
    // calls matters.
    PreTranslate(-cx, -cy);
    PreScale(scale, scale);
    PreTranslate(cx, cy);
}

void ViewportMatrix::Describe(ClassBuilder<ViewportMatrix>& c)
{
    using Self = ViewportMatrix;
    c.Name("Marot2D", "ViewportMatrix")
        .Parent<FrameworkMatrix>()
        .RI2VAR_FIELD(_maxScale, kFieldPrivate)
        .RI2VAR_FIELD(_minScale, kFieldPrivate)
        .RI2VAR_FIELD(_screenLeft, kFieldPrivate)
        .RI2VAR_FIELD(_screenRight, kFieldPrivate)
        .RI2VAR_FIELD(_screenTop, kFieldPrivate)
        .RI2VAR_FIELD(_screenBottom, kFieldPrivate)
        .RI2VAR_FIELD(_maxLeft, kFieldPrivate)
        .RI2VAR_FIELD(_maxRight, kFieldPrivate)
        .RI2VAR_FIELD(_maxTop, kFieldPrivate)
        .RI2VAR_FIELD(_maxBottom, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(SetScreenBounds)
        .RI2VAR_METHOD(SetLimitBounds)
        .RI2VAR_METHOD(SetMaxScale)
        .RI2VAR_METHOD(SetMinScale)
        .RI2VAR_METHOD(GetMaxScale)
        .RI2VAR_METHOD(GetMinScale)
        .RI2VAR_METHOD(AtMaxScale)
        .RI2VAR_METHOD(AtMinScale)
        .RI2VAR_METHOD(PanWithin)
        .RI2VAR_METHOD(ZoomWithin);
}

// ---- Face direction ----

void FaceDirectionTracker::SetTarget(float x, float y)
{
    // Only records the goal; the face moves when Step is called.
    _targetX = x;
    _targetY = y;
}

void FaceDirectionTracker::Step()
{
    constexpr float kFrameRate = 30.0f;
    constexpr float kMaxSpeed = 0.17777778f;
    constexpr float kFramesToMaxSpeed = 4.5f;
    const int64_t now = Marot2DClock::GetTimeMSec();
    // Zero marks a tracker that has not been stepped. The first call only notes the time, as there
    // is no earlier moment to measure from.
    if (_lastTime == 0)
    {
        _lastTime = now;
        return;
    }
    const float dt = float(now - _lastTime);
    _lastTime = now;
    const float dx = _targetX - _faceX;
    const float dy = _targetY - _faceY;
    // Already on target; going on would divide by a distance of 0.
    if (dx == 0.0f && dy == 0.0f)
        return;
    // The largest change of velocity in this step, in proportion to the elapsed time. A step of
    // about 33 ms allows roughly 0.0395, so full speed from rest takes about 4.5 such steps.
    const float maxAcceleration = (dt * kFrameRate / 1000.0f) * kMaxSpeed / kFramesToMaxSpeed;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The change needed to head straight for the target at full speed. It is then shortened as a
    // vector, which keeps its direction.
    float ax = kMaxSpeed * dx / d - _velocityX;
    float ay = kMaxSpeed * dy / d - _velocityY;
    const float a = std::sqrt(ax * ax + ay * ay);
    if (a > maxAcceleration)
    {
        ax *= maxAcceleration / a;
        ay *= maxAcceleration / a;
    }
    _velocityX += ax;
    _velocityY += ay;
    // The highest speed from which the face can still brake to rest within distance d, losing
    // maxAcceleration each step. It solves d = v * v / (2 * a) + v / 2 for v: with a at 0.0395 and
    // d at 0.1 the limit is about 0.071. Without it the face would overshoot and swing around the
    // target.
    const float limit = 0.5f * (std::sqrt(maxAcceleration * maxAcceleration + 16.0f * maxAcceleration * d -
                                          8.0f * maxAcceleration * d) -
                                maxAcceleration);
    const float speed = std::sqrt(_velocityX * _velocityX + _velocityY * _velocityY);
    if (speed > limit)
    {
        _velocityX *= limit / speed;
        _velocityY *= limit / speed;
    }
    // Velocity is distance per step, so it is added whole; elapsed time enters only through the
    // acceleration limit.
    _faceX += _velocityX;
    _faceY += _velocityY;
}

void FaceDirectionTracker::Describe(ClassBuilder<FaceDirectionTracker>& c)
{
    using Self = FaceDirectionTracker;
    c.Name("Marot2D", "FaceDirectionTracker")
        .RI2VAR_FIELD(_targetX, kFieldPrivate)
        .RI2VAR_FIELD(_targetY, kFieldPrivate)
        .RI2VAR_FIELD(_faceX, kFieldPrivate)
        .RI2VAR_FIELD(_faceY, kFieldPrivate)
        .RI2VAR_FIELD(_velocityX, kFieldPrivate)
        .RI2VAR_FIELD(_velocityY, kFieldPrivate)
        .RI2VAR_FIELD(_lastTime, kFieldPrivate)
        .RI2VAR_METHOD(SetTarget)
        .RI2VAR_METHOD(FaceX)
        .RI2VAR_METHOD(FaceY)
        .RI2VAR_METHOD(Step);
}
} // namespace Marot2D
