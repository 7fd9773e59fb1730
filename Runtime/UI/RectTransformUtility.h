#pragma once

// The engine side of the managed rect-transform utility: a hit test of a screen
// point against an element's rectangle, and the pixel snapping that lands the
// elements of pixel-perfect canvases on whole screen pixels.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Overlay elements (no camera) compare the point with the corners by the even-odd
// rule, the border counting as inside; with a camera only its ray through the
// point decides.
bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
// The point (in the element's space) moved so that it lands on a pixel of the canvas.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle (in the element's space) with its edges on pixels of the canvas.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
