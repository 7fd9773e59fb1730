/*
 * Declares a stateless set of static functions. The hit test and the pixel adjustments are inline
 * forwards to internal calls, passing points by address and collecting adjusted values through an
 * output pointer. The ray, plane and layout functions are worked out in managed-side code in the
 * .cpp file.
 */
#pragma once

// RovedEngine.RectTransformUtility: screen points against UI rectangles (hit tests
// and conversion into a rectangle's space), pixel snapping, and the mirroring of
// layouts.

#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Transform/RectTransform.h"

namespace RovedEngine
{
// Only pointers to Canvas are passed along here, so its header is included by the .cpp file
// instead.
struct Canvas;
namespace RectTransformUtilityCalls
{
using ri2var::InternalCall;
// Vector2& in the string corresponds to Vector2* in the C++ type, while class types such as
// RectTransform are plain names in the string and also pointers in C++.
inline constexpr InternalCall<"RovedEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                              "RovedEngine.RectTransform,RovedEngine.Vector2&,RovedEngine.Camera)",
                              bool(RectTransform*, Vector2*, Camera*)>
    INTERNAL_CALL_RectangleContainsScreenPoint;
inline constexpr InternalCall<"RovedEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(RovedEngine.Vector2&,"
                              "RovedEngine.Transform,RovedEngine.Canvas,RovedEngine.Vector2&)",
                              void(Vector2*, Transform*, Canvas*, Vector2*)>
    INTERNAL_CALL_PixelAdjustPoint;
inline constexpr InternalCall<"RovedEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect("
                              "RovedEngine.RectTransform,RovedEngine.Canvas,RovedEngine.Rect&)",
                              void(RectTransform*, Canvas*, Rect*)>
    INTERNAL_CALL_PixelAdjustRect;
} // namespace RectTransformUtilityCalls

struct RectTransformUtility : System::Object
{
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
    {
        // Passes the address of the parameter's copy, so the caller's point cannot be changed by
        // the call.
        return RectTransformUtilityCalls::INTERNAL_CALL_RectangleContainsScreenPoint(rect, &screenPoint, camera);
    }
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* element, Canvas* canvas)
    {
        Vector2 result{};
        // The fourth argument selects the private overload, so this does not call itself.
        PixelAdjustPoint(point, element, canvas, result);
        return result;
    }
    static Rect PixelAdjustRect(RectTransform* rect, Canvas* canvas)
    {
        Rect result{};
        RectTransformUtilityCalls::INTERNAL_CALL_PixelAdjustRect(rect, canvas, &result);
        return result;
    }
    // Through the point from the camera; without one, from 100 units behind the screen point into it.
    static Ray ScreenPointToRay(Camera* camera, Vector2 screenPoint);
    // Writes worldPoint on both outcomes, (0, 0, 0) when it returns false. The rectangle is used
    // without a null check and must exist, whereas the camera may be null.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                   Vector3& worldPoint);
    // The hit relative to the rectangle's pivot; (0, 0) and false when the ray misses its plane.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                   Vector2& localPoint);
    // Axis 0 mirrors x and 1 mirrors y. With keepPositioning only the pivot of rect changes, while
    // its anchors and anchored position stay. A null rect is ignored. Mirroring twice on the same
    // axis with the same flags restores the layout up to rounding.
    static void MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Exchanges x and y throughout the layout values. With keepPositioning the anchors and
    // anchored position of rect are left alone, but with recursive its children are still swapped
    // in full.
    static void SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);

    static void Describe(ri2var::ClassBuilder<RectTransformUtility>& c);

private:
    static void PixelAdjustPoint(Vector2 point, Transform* element, Canvas* canvas, Vector2& output)
    {
        RectTransformUtilityCalls::INTERNAL_CALL_PixelAdjustPoint(&point, element, canvas, &output);
    }
    // Turns (3, 7) into (7, 3); applying it twice gives the value back, so a second SwapLayoutAxes
    // with the same flags undoes the first.
    static Vector2 SwapComponents(Vector2 value) { return Vector2{value.y, value.x}; }
};
} // namespace RovedEngine
