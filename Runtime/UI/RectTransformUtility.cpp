/*
 * Answers two questions about an element's rectangle: whether a screen point hits it, and where
 * its points and edges land once snapped to the canvas's pixels. The hit test turns the rectangle
 * into four world corners, then runs a flat polygon test without a camera, or a ray against two
 * triangles with one. Both snapping calls go through a local PixelSnapper, whose Snap relies on
 * the matrices and scale that Prepare stores, so they call Snap only after Prepare has returned
 * true.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

#include <cmath>

namespace UI
{
namespace
{
// The corners of the element's rectangle in world space: (x, y), (x, y + h),
// (x + w, y + h), (x + w, y).
// One walk up the hierarchy for the four corners: a raycast tests every graphic
// of a canvas this way each frame.
void WorldCorners(RectTransform& rect, Vector3f corners[4])
{
    const Rectf r = rect.GetRect();
    const Vector3f local[4] = {{r.x, r.y, 0.0f},
                               {r.x, r.y + r.height, 0.0f},
                               {r.x + r.width, r.y + r.height, 0.0f},
                               {r.x + r.width, r.y, 0.0f}};
    Matrix4x4f toWorld;
    rect.GetLocalToWorldMatrix(toWorld);
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = toWorld.MultiplyPoint3(local[i]);
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab{b.x - a.x, b.y - a.y};
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // A zero-length edge gets t = -1, which avoids the division and leaves the start point as the
    // nearest. For a = (0, 0), b = (4, 0) and p = (6, 3), t is 24 / 16 = 1.5, so b is the nearest.
    const float t = lengthSquared == 0.0f ? -1.0f : ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared;
    Vector2f nearest = a;
    if (t > 1.0f)
        nearest = b;
    else if (t >= 0.0f)
        nearest = Vector2f{a.x + t * ab.x, a.y + t * ab.y};
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// Even-odd over the polygon's edges; a point on an edge is inside.
bool PolygonContains(const Vector3f corners[4], const Vector2f& p)
{
    bool inside = false;
    for (int32_t i = 0, j = 3; i < 4; j = i++)
    {
        const Vector2f a{corners[i].x, corners[i].y};
        const Vector2f b{corners[j].x, corners[j].y};
        if (DistanceToSegment(p, a, b) == 0.0f)
            return true;
        // The strict > on both ends keeps a corner at the point's height from counting twice where
        // the outline passes through it. It also skips horizontal edges, so b.y - a.y is never 0
        // in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// m x (p, 1) divided by its w; the origin when w is (nearly) 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f{0.0f, 0.0f, 0.0f};
    return Vector3f{x / w, y / w, z / w};
}

// What snapping the element's ancestors (below the canvas) would move them by, in
// the element's units.
Vector3f ParentSnapOffset(const Transform& element, const Transform* canvasTransform, float scale)
{
    Vector3f sum{0.0f, 0.0f, 0.0f};
    for (const Transform* ancestor = element.GetParent(); ancestor != nullptr && ancestor != canvasTransform;
         ancestor = ancestor->GetParent())
    {
        const Vector3f p = ancestor->GetLocalPosition();
        // Halves round down here, since the term is 0.4999 and not the 0.5 of Snap. With scale 2,
        // a position of 1.3 gives floor(3.0999) - 2.6 = 0.4 pixels, which returns as 0.2 units.
        sum.x += std::floor(p.x * scale + 0.4999f) - p.x * scale;
        sum.y += std::floor(p.y * scale + 0.4999f) - p.y * scale;
    }
    return Vector3f{sum.x / scale, sum.y / scale, 0.0f};
}

// How a point of the element's space is snapped to the canvas's pixels.
class PixelSnapper
{
public:
    // False when nothing is snapped (no canvas rectangle, world space, scale 0).
    bool Prepare(Transform& element, Canvas* canvas)
    {
        if (canvas == nullptr || canvas->GetRenderMode() == Canvas::kWorld)
            return false;
        m_Scale = canvas->GetScaleFactor();
        GameObject* gameObject = canvas->GetGameObjectPtr();
        auto* canvasRect = gameObject != nullptr
                               ? static_cast<RectTransform*>(gameObject->QueryComponentExactClassID(ClassID::RectTransform))
                               : nullptr;
        // ParentSnapOffset and Snap both divide by the scale, so 0 has to be ruled out before
        // either runs.
        if (m_Scale == 0.0f || canvasRect == nullptr)
            return false;
        MultiplyMatrices4x4(canvasRect->GetWorldToLocalMatrix(), element.GetLocalToWorldMatrix(), m_ToCanvas);
        InvertMatrixGaussJordan(m_ToCanvas, m_FromCanvas);
        const Rectf canvasArea = canvasRect->GetRect();
        m_Corner = Vector2f{canvasArea.x, canvasArea.y};
        m_ParentOffset = ParentSnapOffset(element, canvasRect, m_Scale);
        return true;
    }

    Vector2f Snap(const Vector2f& point) const
    {
        const Vector3f q{point.x + m_ParentOffset.x, point.y + m_ParentOffset.y, m_ParentOffset.z};
        const Vector3f inCanvas = ProjectPoint(m_ToCanvas, q);
        // Pixels are counted from the canvas rectangle's corner: with scale 2, corner -100 and x =
        // 10.3, floor(20.6 + 100 + 0.5) is 121, and (-100 + 121) / 2 gives 10.5. z is kept so that
        // the way back starts at the same depth.
        const Vector3f snapped{(m_Corner.x + std::floor(m_Scale * inCanvas.x - m_Corner.x + 0.5f)) / m_Scale,
                               (m_Corner.y + std::floor(m_Scale * inCanvas.y - m_Corner.y + 0.5f)) / m_Scale,
                               inCanvas.z};
        const Vector3f back = ProjectPoint(m_FromCanvas, snapped);
        return Vector2f{back.x, back.y};
    }

private:
    Matrix4x4f m_ToCanvas;
    Matrix4x4f m_FromCanvas;
    Vector2f m_Corner{0.0f, 0.0f};
    Vector3f m_ParentOffset{0.0f, 0.0f, 0.0f};
    float m_Scale = 1.0f;
};
} // namespace

bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return false;
    Vector3f corners[4];
    WorldCorners(*rect, corners);
    // Without a camera the corners' x and y are compared with the screen point directly, and z is
    // dropped.
    if (camera == nullptr)
        return PolygonContains(corners, screenPoint);
    const CameraRay cameraRay = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
    const Ray ray{cameraRay.origin, cameraRay.direction};
    // The two triangles share the diagonal from corner 0 to corner 2 and together cover the
    // rectangle.
    return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
           IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelSnapper snapper;
    if (element == nullptr || !snapper.Prepare(*element, canvas))
        return point;
    return snapper.Snap(point);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf{};
    const Rectf r = rect->GetRect();
    PixelSnapper snapper;
    if (!snapper.Prepare(*rect, canvas))
        return r;
    // Each edge is snapped through its midpoint, and only the coordinate across the edge is used.
    // With scale 1, the canvas corner at 0 and no rotation or offsets, edges at 0.4 and 10.7 land
    // on 0 and 11, so a width of 10.3 becomes 11.
    const Vector2f left = snapper.Snap(Vector2f{r.x, r.y + r.height * 0.5f});
    const Vector2f bottom = snapper.Snap(Vector2f{r.x + r.width * 0.5f, r.y});
    const Vector2f right = snapper.Snap(Vector2f{r.x + r.width, r.y + r.height * 0.5f});
    const Vector2f top = snapper.Snap(Vector2f{r.x + r.width * 0.5f, r.y + r.height});
    return Rectf{left.x, bottom.y, right.x - left.x, top.y - bottom.y};
}
} // namespace UI
