/*
 * Turns a directional move into a new control value, tells when a neighbour search should yield
 * nothing, and re-lays the control when its direction changes. All three reduce the direction to
 * an axis and a reversal flag, and keep no state.
 */
#include "Managed/UI/Controls/AxisControl.h"

namespace RovedEngine::UI::AxisControl
{
using ri2var::CallVirtual;

// Leaves result untouched when it returns false, and does not clamp it otherwise. With direction
// 1, Left from 0.5 by 0.1 gives 0.6. The axis is tested first, so a cross-axis move never runs the
// finder.
bool ValueForMove(Selectable* control, int32_t direction, MoveDirection move, float value, float step, float& result)
{
    const int32_t axis = AxisOf(direction);
    const bool reversed = IsReversed(direction);
    switch (move)
    {
    case MoveDirection::Left:
        if (axis != 0 || CallVirtual<&Selectable::FindSelectableOnLeft>(control) != nullptr)
            return false;
        result = reversed ? value + step : value - step;
        return true;
    case MoveDirection::Right:
        if (axis != 0 || CallVirtual<&Selectable::FindSelectableOnRight>(control) != nullptr)
            return false;
        result = reversed ? value - step : value + step;
        return true;
    case MoveDirection::Up:
        if (axis != 1 || CallVirtual<&Selectable::FindSelectableOnUp>(control) != nullptr)
            return false;
        result = reversed ? value - step : value + step;
        return true;
    case MoveDirection::Down:
        if (axis != 1 || CallVirtual<&Selectable::FindSelectableOnDown>(control) != nullptr)
            return false;
        result = reversed ? value + step : value - step;
        return true;
    default: return false;
    }
}

bool HidesNeighbour(Selectable* control, int32_t direction, int32_t moveAxis)
{
    return control->get_navigation().m_Mode == Navigation::Mode::Automatic && AxisOf(direction) == moveAxis;
}

void ApplyDirectionToLayout(Component* control, int32_t oldDirection, int32_t newDirection)
{
    RectTransform* rect = control->GetComponent<RectTransform>();
    if (AxisOf(oldDirection) != AxisOf(newDirection))
        RectTransformUtility::SwapLayoutAxes(rect, true, true);
    // Mirrors along the new axis, so it must follow the swap. Going from 0 to 3 does both; 1 to 3
    // only swaps.
    if (IsReversed(oldDirection) != IsReversed(newDirection))
        RectTransformUtility::MirrorLayoutOnAxis(rect, AxisOf(newDirection), true, true);
}
} // namespace RovedEngine::UI::AxisControl
