#pragma once

#include "External/UIKit/CGGeometry.h"

#include <cstdint>

// Interface orientations: 1 portrait, 2 upside down, 3 landscape with the home
// button right, 4 landscape with the home button left.

// Values above 4 become portrait.
int32_t ClampOrientation(int32_t orientation);
// Rotation by pi for 2, +pi/2 for 3, -pi/2 for 4, identity otherwise.
CGAffineTransform TransformForOrientation(int32_t orientation);
// The inverse of the first orientation's transform followed by the second's.
CGAffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation content in `orientation` has after turning by the transform:
// quarter and half turns only; other orientations stay as they are (with a log).
int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform);

class UIView;
class UIViewController;
// The controller's interface orientation, clamped.
int32_t GetControllerOrientation(const UIViewController& controller);
// Turns the view to show the target orientation in the controller's: its
// transform becomes the turn (from iOS 8 on, relative to the controller's
// orientation) and its bounds take the turned size.
void ApplyOrientationTransformToView(const UIViewController& controller, UIView& view, int32_t target);
