/*
 * Converts screen points into rays and into points on a rectangle's plane, and mirrors or
 * transposes rectangle layouts. The conversions build on each other: ScreenPointToRay supplies the
 * ray, the world-point function meets it with the plane, and the local-point function carries that
 * hit into the rectangle's space. The layout functions can descend through the child rectangles
 * and handle those before the rectangle itself.
 */
#include "Managed/Engine/UI/RectTransformUtility.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/UI/Canvas.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// The children that are rect transforms, in order.
template <typename Visit> void ForEachChildRect(RectTransform* rect, Visit visit)
{
    // The child count is read again on each pass and children are fetched by index, so visit must
    // not add, remove or reorder children of rect.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        auto* child = As<RectTransform>(rect->GetChild(i));
        // As yields null for a child that is a plain transform, and this test skips it.
        if (RovedEngine::Object::op_Implicit(child))
            visit(child);
    }
}
} // namespace

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2 screenPoint)
{
    if (RovedEngine::Object::op_Implicit(camera))
        return camera->ScreenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    Ray ray{};
    // Without a camera, screen units count as world units: the point (30, 40) starts the ray at
    // (30, 40, -100), and a surface at z = 0 is met at (30, 40, 0), at distance 100.
    ray.Ctor(Vector3{screenPoint.x, screenPoint.y, -100.0f}, Vector3{0.0f, 0.0f, 1.0f});
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* camera, Vector3& worldPoint)
{
    // Set before anything can fail, so a false result leaves a defined point.
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    Ray ray = ScreenPointToRay(camera, screenPoint);
    InfiniteSurface surface{};
    // The plane passes through the rectangle's position, and its normal is the local -z axis
    // turned by the rotation. Unrotated, that is (0, 0, -1), facing the ray used when there is no
    // camera.
    surface.Ctor(Quaternion::op_Multiply(rect->get_rotation(), Vector3{0.0f, 0.0f, -1.0f}), rect->get_position());
    float enter = 0.0f;
    if (!surface.Raycast(ray, enter))
        return false;
    // The surface has no edges, so a hit can lie outside the rectangle's borders;
    // RectangleContainsScreenPoint is the test for those.
    worldPoint = ray.PointAtDistance(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* camera, Vector2& localPoint)
{
    localPoint = Vector2{0.0f, 0.0f};
    Vector3 world{};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    // The hit lies in the rectangle's own plane, so its local z is zero up to rounding and can be
    // dropped.
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2{local.x, local.y};
    return true;
}

void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!RovedEngine::Object::op_Implicit(rect))
        return;
    // Children get keepPositioning false whatever the caller passed: the flag spares the top
    // rectangle only.
    if (recursive)
        ForEachChildRect(rect, [axis](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->get_pivot();
    // A pivot of 0.25 becomes 0.75, and a centred 0.5 stays.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 anchored = rect->get_anchoredPosition();
    anchored.set_Item(axis, -anchored.get_Item(axis));
    rect->set_anchoredPosition(anchored);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because anchorMin is overwritten before the new maximum is worked out. Mirroring swaps
    // the two roles: anchors 0.1 and 0.4 become 0.6 and 0.9, so the minimum stays the smaller.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!RovedEngine::Object::op_Implicit(rect))
        return;
    if (recursive)
        ForEachChildRect(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    // Pivot and size are swapped even with keepPositioning: a size delta of 200 by 50 becomes 50
    // by 200.
    rect->set_pivot(SwapComponents(rect->get_pivot()));
    rect->set_sizeDelta(SwapComponents(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(SwapComponents(rect->get_anchoredPosition()));
    rect->set_anchorMin(SwapComponents(rect->get_anchorMin()));
    rect->set_anchorMax(SwapComponents(rect->get_anchorMax()));
}

void RectTransformUtility::Describe(ClassBuilder<RectTransformUtility>& c)
{
    using Self = RectTransformUtility;
    // Sealed and abstract together mark a static class, which can be neither created nor derived
    // from. PixelAdjustPoint is registered twice, the form with the output reference as private.
    c.Name("RovedEngine", "RectTransformUtility")
        .Sealed()
        .Abstract()
        .RI2VAR_METHOD(RectangleContainsScreenPoint)
        .RI2VAR_OVERLOAD(PixelAdjustPoint, Vector2(Vector2, Transform*, Canvas*))
        .Method<Overload<Self, void(Vector2, Transform*, Canvas*, Vector2&)>(&Self::PixelAdjustPoint)>(
            "PixelAdjustPoint", kMethodPrivate)
        .RI2VAR_METHOD(PixelAdjustRect)
        .RI2VAR_METHOD(ScreenPointToRay)
        .RI2VAR_METHOD(ScreenPointToWorldPointInRectangle)
        .RI2VAR_METHOD(ScreenPointToLocalPointInRectangle)
        .RI2VAR_METHOD(MirrorLayoutOnAxis)
        .RI2VAR_METHOD(SwapLayoutAxes)
        .RI2VAR_METHOD(SwapComponents, kMethodPrivate);
}
} // namespace RovedEngine
