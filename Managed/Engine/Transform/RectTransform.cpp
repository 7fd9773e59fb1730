/*
 * Works out rectangle placement from the vectors the engine stores. Each derived setter reads the
 * current anchors, pivot, anchored position or size delta, computes new values and writes them
 * back through the plain setters, so nothing is cached on this side. Corners come from the
 * computed rectangle and reach world space through TransformPoint. A static delegate list, shared
 * by all rect transforms, passes reapply requests on to its subscribers.
 */
#include "Managed/Engine/Transform/RectTransform.h"

#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace RovedEngine
{
void RectTransform::ReapplyDrivenPropertiesHandler::Describe(ClassBuilder<ReapplyDrivenPropertiesHandler>& c)
{
    c.Name("", "ReapplyDrivenPropertiesHandler")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&ReapplyDrivenPropertiesHandler::Invoke>("Invoke");
}

Vector3 RectTransform::get_anchoredPositionWithDepth()
{
    Vector2 anchored = get_anchoredPosition();
    return Vector3{anchored.x, anchored.y, get_localPosition().z};
}

void RectTransform::set_anchoredPositionWithDepth(Vector3 value)
{
    // The anchored position goes first and the local position is read after it, so the x and y
    // written back belong to the new placement. Read earlier, they would carry the old x and y
    // over the move.
    set_anchoredPosition(Vector2{value.x, value.y});
    Vector3 local = get_localPosition();
    set_localPosition(Vector3{local.x, local.y, value.z});
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    Vector2 sizeDelta = get_sizeDelta();
    Vector2 parentSize = GetParentRectSize();
    // The share of the parent's size that the anchors span on this axis; it is 0 when both anchors
    // coincide, and the size delta then equals the size.
    float stretch = get_anchorMax().get_Item(axis) - get_anchorMin().get_Item(axis);
    // With a parent 200 wide, anchors at 0.25 and 0.75 and a wanted size of 150, the anchors
    // already give 100, so the size delta becomes 50.
    sizeDelta.set_Item(axis, size - parentSize.get_Item(axis) * stretch);
    set_sizeDelta(sizeDelta);
}

void RectTransform::set_minCornerOffset(Vector2 value)
{
    const Vector2 anchored = get_anchoredPosition();
    const Vector2 size = get_sizeDelta();
    const Vector2 pivot = get_pivot();
    // The corner's present offset. On one axis, anchored 10, size 100 and pivot 0.5 give -40.
    // Setting -30 makes the change 10, the size 90 and the anchored position 15; the upper corner
    // stays at 15 + 45 = 60.
    const Vector2 current{anchored.x - size.x * pivot.x, anchored.y - size.y * pivot.y};
    const Vector2 change{value.x - current.x, value.y - current.y};
    set_sizeDelta(Vector2{size.x - change.x, size.y - change.y});
    set_anchoredPosition(
        Vector2{anchored.x + change.x * (1.0f - pivot.x), anchored.y + change.y * (1.0f - pivot.y)});
}

void RectTransform::set_maxCornerOffset(Vector2 value)
{
    const Vector2 anchored = get_anchoredPosition();
    const Vector2 size = get_sizeDelta();
    const Vector2 pivot = get_pivot();
    // Mirrors the minimum corner with the pivot's other share. Anchored 10, size 100 and pivot
    // 0.25 give 85; setting 105 makes the size 120 and the anchored position 15, and the lower
    // corner stays at 15 - 30 = -15.
    const Vector2 current{anchored.x + size.x * (1.0f - pivot.x), anchored.y + size.y * (1.0f - pivot.y)};
    const Vector2 change{value.x - current.x, value.y - current.y};
    set_sizeDelta(Vector2{size.x + change.x, size.y + change.y});
    set_anchoredPosition(Vector2{anchored.x + change.x * pivot.x, anchored.y + change.y * pivot.y});
}

void RectTransform::FillLocalCorners(Array<Vector3>* corners)
{
    // Longer arrays are accepted; only their first four elements are written.
    if (corners == nullptr || corners->get_Length() < 4)
    {
        Debug::LogError(reinterpret_cast<System::Object*>(
            StringNew("Calling FillLocalCorners with an array that is null or has less than 4 elements.")));
        return;
    }
    const Rect r = get_rect();
    Vector3* data = corners->Data();
    data[0] = Vector3{r.x, r.y, 0.0f};
    data[1] = Vector3{r.x, r.y + r.height, 0.0f};
    data[2] = Vector3{r.x + r.width, r.y + r.height, 0.0f};
    data[3] = Vector3{r.x + r.width, r.y, 0.0f};
}

void RectTransform::FillWorldCorners(Array<Vector3>* corners)
{
    // Checked here as well because FillLocalCorners returns without telling its caller that it
    // refused, and the loop below would then use the bad array.
    if (corners == nullptr || corners->get_Length() < 4)
    {
        Debug::LogError(reinterpret_cast<System::Object*>(
            StringNew("Calling FillWorldCorners with an array that is null or has less than 4 elements.")));
        return;
    }
    // The caller's array holds the local corners first, and each is then replaced in place by its
    // world position.
    FillLocalCorners(corners);
    Vector3* data = corners->Data();
    for (int32_t i = 0; i < 4; ++i)
        data[i] = TransformPoint(data[i]);
}

void RectTransform::AttachToParentEdge(int32_t edge, float inset, float size)
{
    // Values other than 1, 2 and 3 end up as the left edge: horizontal axis, near side.
    const int32_t axis = edge == 2 || edge == 3 ? 1 : 0;
    const bool farEdge = edge == 1 || edge == 2;
    const float anchor = farEdge ? 1.0f : 0.0f;
    Vector2 anchorMin = get_anchorMin();
    // Both anchors go to the same edge, so they span nothing on this axis and the size delta set
    // below is the full size.
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);
    Vector2 anchored = get_anchoredPosition();
    const float pivot = get_pivot().get_Item(axis);
    // The pivot, not the edge, is what gets placed. With inset 10, size 100 and pivot 0.25, the
    // left edge gives 10 + 25 = 35 and the right edge gives -10 - 75 = -85.
    anchored.set_Item(axis, farEdge ? -inset - (1.0f - pivot) * size : inset + pivot * size);
    set_anchoredPosition(anchored);
}

Vector2 RectTransform::GetParentRectSize()
{
    auto* parent = ri2var::As<RectTransform>(get_parent());
    // One test covers a missing parent, a parent of another kind and a destroyed one.
    if (!Object::op_Implicit(parent))
        return Vector2{0.0f, 0.0f};
    Rect rect = parent->get_rect();
    return Vector2{rect.get_width(), rect.get_height()};
}

void RectTransform::add_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    // Combine returns the joined list instead of changing the old one, so the result has to be
    // stored back. The first subscription starts from null.
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Combine(reapplyDrivenPropertiesRequested, handler));
}

void RectTransform::remove_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    // Removing the last handler leaves null, which SendReapplyDrivenProperties tests for.
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Remove(reapplyDrivenPropertiesRequested, handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // The local keeps the list being invoked, so a handler that subscribes or unsubscribes during
    // the call affects only later requests.
    if (ReapplyDrivenPropertiesHandler* handlers = reapplyDrivenPropertiesRequested)
        handlers->Invoke(driven);
}

void RectTransform::Describe(ClassBuilder<RectTransform>& c)
{
    using Self = RectTransform;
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
        .RI2VAR_METHOD(set_minCornerOffset)
        .RI2VAR_METHOD(set_maxCornerOffset)
        .RI2VAR_METHOD(FillLocalCorners)
        .RI2VAR_METHOD(FillWorldCorners)
        .RI2VAR_METHOD(AttachToParentEdge)
        .RI2VAR_METHOD(GetParentRectSize, kMethodPrivate)
        .RI2VAR_METHOD(add_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(remove_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(SendReapplyDrivenProperties);
}

void RectTransformDriveTracker::Describe(ClassBuilder<RectTransformDriveTracker>& c)
{
    using Self = RectTransformDriveTracker;
    c.Name("RovedEngine", "RectTransformDriveTracker").RI2VAR_METHOD(Add).RI2VAR_METHOD(Clear);
}
} // namespace RovedEngine
