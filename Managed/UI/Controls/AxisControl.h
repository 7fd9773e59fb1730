#pragma once

// What sliders and scroll bars share: a direction that names an axis and whether
// the value runs against it, the keys along that axis changing the value instead
// of moving the selection (while navigation is automatic), and turning the
// control's own layout when the direction changes.

#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/Selectable.h"

namespace RovedEngine::UI::AxisControl
{
// Left-to-right 0, right-to-left 1, bottom-to-top 2, top-to-bottom 3.
inline int32_t AxisOf(int32_t direction)
{
    return direction <= 1 ? 0 : 1;
}
inline bool IsReversed(int32_t direction)
{
    return direction == 1 || direction == 3;
}

// The value a move asks for, or false when the move is the base's (a neighbour
// across the axis, or one set explicitly along it).
bool ValueForMove(Selectable* control, int32_t direction, MoveDirection move, float value, float step, float& result);

// The finders return null along the control's own axis while navigation is automatic.
bool HidesNeighbour(Selectable* control, int32_t direction, int32_t moveAxis);

// Swaps the layout's axes when the axis changed and mirrors it when the reversal changed.
void ApplyDirectionToLayout(Component* control, int32_t oldDirection, int32_t newDirection);
} // namespace RovedEngine::UI::AxisControl
