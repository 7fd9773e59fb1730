/*
 * Works out positions and sizes for UI rectangles from the vectors the engine stores, and writes
 * the results back through the same accessors. Each derived member reads current values through a
 * getter, changes the part it is asked to change and keeps the rest. Sizing also needs the
 * parent's rectangle, which a private helper supplies. Apart from that, one static delegate is
 * shared by all rectangles: subscribers are combined into it, and the engine's notification passes
 * the driven rectangle to whoever is subscribed at that moment. The descriptions publish these
 * members to the managed runtime by name.
 */
#include "Managed/Engine/RectTransform.h"

using namespace ri2var;

namespace RovedEngine
{
// Describes the delegate type as a sealed class over MulticastDelegate with an Invoke method, the
// usual shape of a .NET delegate. RectTransform::Describe attaches it as a nested type.
void RectTransform::ReapplyDrivenPropertiesHandler::Describe(ClassBuilder<ReapplyDrivenPropertiesHandler>& c)
{
    c.Name("", "ReapplyDrivenPropertiesHandler")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&ReapplyDrivenPropertiesHandler::Invoke>("Invoke");
}

// Mixes two coordinate systems: x and y are relative to the anchors, while z is the plain local
// depth. The result is therefore not a local position and should go back only through the matching
// setter.
Vector3 RectTransform::get_anchoredPositionWithDepth()
{
    Vector2 anchored = get_anchoredPosition();
    return Vector3{anchored.x, anchored.y, get_localPosition().z};
}

// Takes the same mixed vector as the getter, so it is written in two steps, first the anchored x
// and y, then the local z.
void RectTransform::set_anchoredPositionWithDepth(Vector3 value)
{
    set_anchoredPosition(Vector2{value.x, value.y});
    // Read after the anchored position is set, so that the x and y written back are the ones the
    // engine reports after the move. If value is (10, 20, 5) and the local position then reads
    // (110, 70, 0), the call below writes (110, 70, 5). A copy taken before the move would put the
    // old x and y back.
    Vector3 local = get_localPosition();
    set_localPosition(Vector3{local.x, local.y, value.z});
}

// Solves size = parent size * anchor stretch + size delta for the size delta on one axis. The
// whole vector is read first and written back, so the other axis keeps its value. The anchors, the
// pivot and the anchored position are not written.
void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    Vector2 sizeDelta = get_sizeDelta();
    Vector2 parentSize = GetParentRectSize();
    // The share of the parent that the anchors span on this axis, 0 when both anchors coincide.
    // With a parent 800 wide and anchors at 0.25 and 0.75 the stretch is 0.5, so asking for 300
    // stores 300 - 400 = -100, and asking for 500 stores 100. A negative size delta is thus a
    // normal result.
    float stretch = get_anchorMax().get_Item(axis) - get_anchorMin().get_Item(axis);
    sizeDelta.set_Item(axis, size - parentSize.get_Item(axis) * stretch);
    set_sizeDelta(sizeDelta);
}

// Returning zero rather than failing lets the sizing code run without a special case: the parent
// term becomes 0 and the size delta is simply the requested size.
Vector2 RectTransform::GetParentRectSize()
{
    auto* parent = ri2var::As<RectTransform>(get_parent());
    // Uses the engine's own test for a live object instead of a bare pointer check, because a
    // destroyed object can still have a non-null pointer. The rectangle is asked for only after
    // this test has passed.
    if (!Object::op_Implicit(parent))
        return Vector2{0.0f, 0.0f};
    Rect rect = parent->get_rect();
    return Vector2{rect.get_width(), rect.get_height()};
}

// Combine leaves its inputs unchanged and returns the joined delegate, so the result must be
// stored again. The first subscription combines with null and yields the handler itself. Adding
// the same handler twice makes it run twice per notification.
void RectTransform::add_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Combine(reapplyDrivenPropertiesRequested, handler));
}

// Takes out the last matching entry, so a handler added twice needs two removals. Removing one
// that was never added leaves the list as it was, and removing the last one leaves null, which
// SendReapplyDrivenProperties tests for.
void RectTransform::remove_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Remove(reapplyDrivenPropertiesRequested, handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // The delegate is copied to a local before the test and the call. A handler that unsubscribes
    // while it runs replaces the static field but not the list being invoked. With no subscribers
    // the field is null and nothing happens.
    if (ReapplyDrivenPropertiesHandler* handlers = reapplyDrivenPropertiesRequested)
        handlers->Invoke(driven);
}

void RectTransform::Describe(ClassBuilder<RectTransform>& c)
{
    using Self = RectTransform;
    // The engine finds SendReapplyDrivenProperties by name, so renaming it here would break that
    // call. The delegate field is described as private, which leaves the add and remove methods as
    // the described way to subscribe.
    c.Name("RovedEngine", "RectTransform")
        .Parent<Transform>()
        .Sealed()
        .Nested<ReapplyDrivenPropertiesHandler>()
        .RI2VAR_STATIC_FIELD(reapplyDrivenPropertiesRequested, kFieldPrivate)
        .RI2VAR_METHOD(get_rect)
        .RI2VAR_METHOD(get_anchorMin)
        .RI2VAR_METHOD(set_anchorMin)
        .RI2VAR_METHOD(get_anchorMax)
        .RI2VAR_METHOD(set_anchorMax)
        .RI2VAR_METHOD(get_anchoredPosition)
        .RI2VAR_METHOD(set_anchoredPosition)
        .RI2VAR_METHOD(get_sizeDelta)
        .RI2VAR_METHOD(set_sizeDelta)
        .RI2VAR_METHOD(get_pivot)
        .RI2VAR_METHOD(set_pivot)
        .RI2VAR_METHOD(get_anchoredPositionWithDepth)
        .RI2VAR_METHOD(set_anchoredPositionWithDepth)
        .RI2VAR_METHOD(SetSizeWithCurrentAnchors)
        .RI2VAR_METHOD(GetParentRectSize, kMethodPrivate)
        .RI2VAR_METHOD(add_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(remove_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(SendReapplyDrivenProperties);
}
} // namespace RovedEngine
