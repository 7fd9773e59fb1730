/*
 * Lays out direct children in a line and keeps a rect's size matched to its contents or to another
 * rect. A per-frame check marks the rect for rebuild, and the layout system then calls the two
 * SetLayout methods. In the align groups each call runs one full Reposition, which hands a running
 * position from child to child and passes the summed length to Resize. Hooks within that run let
 * the scale effects change a child before it is measured and the group after it is sized. The run
 * ends by storing a hash of the resulting state, which the next frame's check compares against.
 */
#include "Game/ADV/UILib/UiLayout.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

#include <cmath>
#include <cstring>
#include <numbers>

using namespace ri2var;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Zurad
{
namespace UiLayoutDetail
{
// Driven-property masks (the engine's bits; registering has no effect at run time).
constexpr int32_t kDriveHorizontalChild = 1282;
// Each vertical mask is its horizontal counterpart shifted left by one bit, for example 1282 to
// 2564 and 17664 to 35328. kDriveSize is the sum of the two size masks.
constexpr int32_t kDriveVerticalChild = 2564;
constexpr int32_t kDriveSizeX = 4096;
constexpr int32_t kDriveSizeY = 8192;
constexpr int32_t kDriveSize = 12288;
constexpr int32_t kDriveScale = 224;
constexpr int32_t kDriveHorizontalSelf = 17664;
constexpr int32_t kDriveVerticalSelf = 35328;

// One FNV-1a style step over a whole 32-bit word. It hashes the bit pattern, so 0.0 and -0.0 count
// as different; the worst that causes is one extra layout pass.
void Mix(uint64_t& hash, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
}
void Mix(uint64_t& hash, Vector2 value)
{
    Mix(hash, value.x);
    Mix(hash, value.y);
}
// Covers what can shift the line: placement, anchors, pivot, x and y scale. Rotation and z values
// are left out, so changing only those asks for no pass.
void MixRect(uint64_t& hash, RectTransform* rect)
{
    Mix(hash, rect->get_anchoredPosition());
    Mix(hash, rect->get_sizeDelta());
    Mix(hash, rect->get_anchorMin());
    Mix(hash, rect->get_anchorMax());
    Mix(hash, rect->get_pivot());
    const Vector3 scale = rect->get_localScale();
    Mix(hash, scale.x);
    Mix(hash, scale.y);
    // The resolved size is mixed in besides sizeDelta because a stretched rect can change size
    // with its parent while its sizeDelta stays the same.
    const RovedEngine::Rect area = rect->get_rect();
    Mix(hash, area.width);
    Mix(hash, area.height);
}

// Uses Cast where LayoutState uses As and skips a null result, so the align groups expect every
// direct child to carry a RectTransform.
RectTransform* ChildRect(RectTransform* parent, int32_t index)
{
    return Cast<RectTransform>(parent->GetChild(index));
}
} // namespace UiLayoutDetail

using namespace UiLayoutDetail;

// ---- UiLayoutBase ----

RectTransform* UiLayoutBase::get_RectTransform()
{
    // Looked up on first use and again whenever Exists rejects the cached pointer.
    if (!ToolKit::Exists(rectTransform))
        rectTransform = get_gameObject()->GetComponent<RectTransform>();
    return rectTransform;
}

// A request made while the object is inactive is dropped, not queued; OnEnable calls this again,
// so the layout catches up on activation.
void UiLayoutBase::SetDirty()
{
    if (get_gameObject()->get_activeInHierarchy())
        RovedEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(get_RectTransform());
}

// Folds the rect and its direct children, in sibling order, into one number. Deeper descendants do
// not count, and reordering children that differ changes the result.
uint64_t UiLayoutBase::LayoutState()
{
    uint64_t hash = 14695981039346656037ull;
    RectTransform* rect = get_RectTransform();
    MixRect(hash, rect);
    const int32_t count = rect->get_childCount();
    // The count includes children without a RectTransform, which the loop below skips.
    Mix(hash, float(count));
    for (int32_t i = 0; i < count; ++i)
        if (RectTransform* child = As<RectTransform>(rect->GetChild(i)))
            MixRect(hash, child);
    return hash;
}

// Relies on the layout pass calling RememberLayoutState. A class derived directly from
// UiLayoutBase must do that or override Update, as SizeFitter does; otherwise the stored hash goes
// stale and a pass is requested every frame.
void UiLayoutBase::Update()
{
    // The engine's changed flags are never cleared here, so they would ask for a
    // pass every frame: the state after the last pass is the reference instead.
    if (LayoutState() != lastLayoutState)
        SetDirty();
}

// Update and the two SetLayout methods are registered as virtual here because the C++ declarations
// are not virtual; an override has to be registered as well to take part in CallVirtual.
void UiLayoutBase::Describe(ClassBuilder<UiLayoutBase>& c)
{
    using Self = UiLayoutBase;
    c.Name("Zurad", "UiLayoutBase")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .Implements<RovedEngine::UI::ILayoutController>()
        .RI2VAR_FIELD(rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(tracker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(lastLayoutState, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_RectTransform)
        .RI2VAR_METHOD(SetDirty)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_VIRTUAL(Update, kMethodPrivate)
        .RI2VAR_VIRTUAL(SetLayoutHorizontal)
        .RI2VAR_VIRTUAL(SetLayoutVertical);
}

// ---- AlignGroup ----

void AlignGroup::RunReposition()
{
    // Cleared first, since every AlignChild and Resize registers its rects again; without this,
    // entries of removed children would stay.
    tracker.Clear();
    // AlignGroup's own Reposition is an empty, non-virtual C++ method, so a direct call here would
    // lay out nothing.
    CallVirtual<&AlignGroup::Reposition>(this);
    // Must come last: the hash has to include the positions, scales and size just written, or
    // Update would take the group's own changes for outside ones.
    RememberLayoutState();
}

void AlignGroup::SetLayoutHorizontal()
{
    RunReposition();
}

// Both calls run the whole Reposition whichever axis the group uses, so a pass places the children
// twice.
void AlignGroup::SetLayoutVertical()
{
    RunReposition();
}

// The callback gets each item with its index in this batch, starting at 0, not its sibling index.
// It runs right after the item is created, before later ones exist. A count of zero or less gives
// an empty list. No pass is requested here; Update notices the changed child count.
GameObjectList* AlignGroup::AddChildrenFromPrefab(int32_t count, RovedEngine::GameObject* prefab,
                                                  ItemCallback* callback)
{
    auto* made = New<GameObjectList>();
    for (int32_t i = 0; i < count; ++i)
    {
        RovedEngine::GameObject* item = ToolKit::AddChildPrefab(get_RectTransform(), prefab);
        made->Add(item);
        if (callback != nullptr)
            callback->Invoke(item, i);
    }
    return made;
}

// Once the children are gone, Reposition returns early on the empty group, so an auto-resized
// group keeps its last length.
void AlignGroup::DestroyAllChildren()
{
    ToolKit::DestroyChildren(get_RectTransform());
}

// The five layout steps have empty bodies in AlignGroup and are filled in by subclasses.
// Reposition, AlignChild and Resize belong to the axis classes, OnAlignChild and OnResized to the
// scale effects.
void AlignGroup::Describe(ClassBuilder<AlignGroup>& c)
{
    using Self = AlignGroup;
    c.Name("Zurad", "AlignGroup")
        .Parent<UiLayoutBase>()
        .Abstract()
        .RI2VAR_FIELD(isAutoResize, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isAutoResize")
        .RI2VAR_FIELD(space, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_space")
        .RI2VAR_METHOD(get_IsAutoResize)
        .RI2VAR_METHOD(set_IsAutoResize)
        .RI2VAR_METHOD(get_Space)
        .RI2VAR_METHOD(set_Space)
        .RI2VAR_VIRTUAL(Reposition)
        .RI2VAR_VIRTUAL(AlignChild)
        .RI2VAR_VIRTUAL(Resize)
        .RI2VAR_VIRTUAL(OnAlignChild)
        .RI2VAR_VIRTUAL(OnResized)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical)
        .RI2VAR_METHOD(AddChildrenFromPrefab)
        .RI2VAR_METHOD(DestroyAllChildren);
}

// ---- HorizontalAlignGroup ----

void HorizontalAlignGroup::Reposition()
{
    RectTransform* rect = get_RectTransform();
    const int32_t count = rect->get_childCount();
    // An empty group skips Resize and therefore OnResized too, leaving size, anchors and pivot
    // untouched.
    if (count == 0)
        return;
    // Positions are offsets from the edge the children are anchored to: rightwards from the left
    // edge, or negative values from the right edge.
    float position = IsForward() ? leftMargin : -rightMargin;
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        total += CallVirtual<&AlignGroup::AlignChild>(this, ChildRect(rect, i), position) + space;
    // The loop adds a space after every child, so the trailing one is taken off. Widths 100 and 50
    // with space 10 and margins of 5 sum to 170, and 170 + 5 + 5 - 10 gives 170, which is 5 + 100
    // + 10 + 50 + 5.
    CallVirtual<&AlignGroup::Resize>(this, total + leftMargin + rightMargin - space);
}

// On entry position is the child's near edge, on return the near edge of the next child. The
// returned width leaves out the space, which Reposition adds itself.
float HorizontalAlignGroup::AlignChild(RectTransform* child, float& position)
{
    const float sign = IsForward() ? 1.0f : -1.0f;
    const float anchor = IsForward() ? 0.0f : 1.0f;
    tracker.Add(this, child, kDriveHorizontalChild);
    // Both x anchors are set to the same edge before the width is read, because a stretched
    // child's width depends on its anchors. The y anchors are kept.
    child->set_anchorMin(Vector2{anchor, child->get_anchorMin().y});
    child->set_anchorMax(Vector2{anchor, child->get_anchorMax().y});
    // Has to run before the width is measured: the scale effect sets the child's scale here, and
    // the measured width includes that scale.
    CallVirtual<&AlignGroup::OnAlignChild>(this, child, position);
    // The absolute value keeps the length positive for a child mirrored with a negative scale.
    const float width = child->get_rect().width * std::fabs(child->get_localScale().x);
    const float pivot = child->get_pivot().x;
    // anchoredPosition places the pivot, so the position first advances to it. Left to right from
    // 5, with width 100, pivot 0.5 and space 10, the child is placed at 55 and the next one starts
    // at 55 + 10 + 50 = 115.
    position += sign * width * pivot;
    child->set_anchoredPosition(Vector2{position, child->get_anchoredPosition().y});
    position += sign * (space + width * (1.0f - pivot));
    return width;
}

void HorizontalAlignGroup::Resize(float length)
{
    if (isAutoResize)
    {
        tracker.Add(this, get_RectTransform(), kDriveSizeX);
        get_RectTransform()->set_sizeDelta(Vector2{length, get_RectTransform()->get_sizeDelta().y});
    }
    // Called whether or not the group resizes itself, so the scale effect's anchor and pivot
    // changes apply in both cases.
    CallVirtual<&AlignGroup::OnResized>(this);
}

void HorizontalAlignGroup::Describe(ClassBuilder<HorizontalAlignGroup>& c)
{
    using Self = HorizontalAlignGroup;
    c.Name("Zurad", "HorizontalAlignGroup")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/HorizontalAlignGroup")
        .Parent<AlignGroup>()
        .RI2VAR_FIELD(leftMargin, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_leftMargin")
        .RI2VAR_FIELD(rightMargin, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_rightMargin")
        .RI2VAR_FIELD(direction, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_direction")
        .RI2VAR_METHOD(get_LeftMargin)
        .RI2VAR_METHOD(set_LeftMargin)
        .RI2VAR_METHOD(get_RightMargin)
        .RI2VAR_METHOD(set_RightMargin)
        .RI2VAR_METHOD(get_Direction)
        .RI2VAR_METHOD(set_Direction)
        .RI2VAR_OVERRIDE(Reposition)
        .RI2VAR_OVERRIDE(AlignChild)
        .RI2VAR_OVERRIDE(Resize);
}

// ---- VerticalAlignGroup ----

void VerticalAlignGroup::Reposition()
{
    RectTransform* rect = get_RectTransform();
    const int32_t count = rect->get_childCount();
    if (count == 0)
        return;
    // Bottom to top starts above the bottom edge; top to bottom starts at a negative offset below
    // the top edge. This direction's forward value is 1, not 0 as in the horizontal group.
    float position = IsForward() ? bottomMargin : -topMargin;
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        total += CallVirtual<&AlignGroup::AlignChild>(this, ChildRect(rect, i), position) + space;
    CallVirtual<&AlignGroup::Resize>(this, total + topMargin + bottomMargin - space);
}

// The vertical twin of the horizontal AlignChild with the same order of steps: anchors, then the
// scale hook, then measuring and placing. Only y values change; the child's x anchors and x
// position stay.
float VerticalAlignGroup::AlignChild(RectTransform* child, float& position)
{
    const float sign = IsForward() ? 1.0f : -1.0f;
    const float anchor = IsForward() ? 0.0f : 1.0f;
    tracker.Add(this, child, kDriveVerticalChild);
    child->set_anchorMin(Vector2{child->get_anchorMin().x, anchor});
    child->set_anchorMax(Vector2{child->get_anchorMax().x, anchor});
    CallVirtual<&AlignGroup::OnAlignChild>(this, child, position);
    const float height = child->get_rect().height * std::fabs(child->get_localScale().y);
    const float pivot = child->get_pivot().y;
    position += sign * height * pivot;
    child->set_anchoredPosition(Vector2{child->get_anchoredPosition().x, position});
    position += sign * (space + height * (1.0f - pivot));
    return height;
}

// Writes only the height, and runs OnResized even when auto-resize is off.
void VerticalAlignGroup::Resize(float length)
{
    if (isAutoResize)
    {
        tracker.Add(this, get_RectTransform(), kDriveSizeY);
        get_RectTransform()->set_sizeDelta(Vector2{get_RectTransform()->get_sizeDelta().x, length});
    }
    CallVirtual<&AlignGroup::OnResized>(this);
}

void VerticalAlignGroup::Describe(ClassBuilder<VerticalAlignGroup>& c)
{
    using Self = VerticalAlignGroup;
    c.Name("Zurad", "VerticalAlignGroup")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/VerticalAlignGroup")
        .Parent<AlignGroup>()
        .RI2VAR_FIELD(topMargin, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_topMargin")
        .RI2VAR_FIELD(bottomMargin, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_bottomMargin")
        .RI2VAR_FIELD(direction, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_direction")
        .RI2VAR_METHOD(get_TopMargin)
        .RI2VAR_METHOD(set_TopMargin)
        .RI2VAR_METHOD(get_BottomMargin)
        .RI2VAR_METHOD(set_BottomMargin)
        .RI2VAR_METHOD(get_Direction)
        .RI2VAR_METHOD(set_Direction)
        .RI2VAR_OVERRIDE(Reposition)
        .RI2VAR_OVERRIDE(AlignChild)
        .RI2VAR_OVERRIDE(Resize);
}

// ---- Scale effects ----

namespace UiLayoutDetail
{
// The window's start and end along the axis in the group's local space.
void WindowEnds(RovedEngine::Transform* group, float start, float length, bool useParentSpace, int axis, float& s,
                float& e)
{
    // In parent space the group's own local position is subtracted, so the window stays put while
    // the group moves, as when scrolling. With start -100, length 200 and the group at x -300, the
    // ends are 200 and 400 in group space. Otherwise the window travels with the group.
    const Vector3 offset = useParentSpace ? group->get_localPosition() : Vector3{0, 0, 0};
    auto along = [&](float at) {
        Vector3 point = axis == 0 ? Vector3{at, 0, 0} : Vector3{0, at, 0};
        point = Vector3{point.x - offset.x, point.y - offset.y, point.z - offset.z};
        const Vector3 local = group->InverseTransformPoint(group->TransformPoint(point));
        return axis == 0 ? local.x : local.y;
    };
    s = along(start);
    e = along(start + length);
}

float FoldedLerp(float minScale, float maxScale, float t)
{
    if (t > 0.5f)
        t = 1.0f - t;
    return RovedEngine::Mathf::Lerp(minScale, maxScale, t);
}

// Half a sine wave across the span: minScale at both ends, maxScale in the middle. The caller's
// range test guarantees that span is positive and along lies inside it.
float SineLerp(float minScale, float maxScale, float along, float span)
{
    return RovedEngine::Mathf::Lerp(minScale, maxScale, std::sin(along * std::numbers::pi_v<float> / span));
}
} // namespace UiLayoutDetail

void HorizontalAlignGroupScaleEffect::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    start = -100.0f;
    length = 200.0f;
    useParentSpace = true;
    minScale = 0.5f;
    maxScale = 1.0f;
}

// position is the child's near edge before placement. The window is widened by the child's width
// at minScale, on the side where the child's body reaches in from outside. Left to right with ends
// -100 and 100 and a width of 100, the range is -150 to 100; position 0 gives t 150 / 250 = 0.6,
// folded to 0.4, so scale 0.7 with scales 0.5 and 1.
void HorizontalAlignGroupScaleEffect::OnAlignChild(RectTransform* child, float position)
{
    tracker.Add(this, child, kDriveScale);
    const float margin = minScale * child->get_rect().width;
    float s, e;
    WindowEnds(get_RectTransform(), start, length, useParentSpace, 0, s, e);
    // Children outside the window keep this value. The range tests are strict, so neither division
    // below can be by zero.
    float scale = minScale;
    if (IsForward())
    {
        if (s - margin < position && e > position)
            scale = FoldedLerp(minScale, maxScale, (position - (s - margin)) / (e - (s - margin)));
    }
    else if (s < position && e + margin > position)
        scale = SineLerp(minScale, maxScale, position - s, (e + margin) - s);
    child->set_localScale(Vector3{scale, scale, scale});
}

// Puts the pivot on the edge the children are counted from, which makes the group's local origin
// match position 0. OnAlignChild compares positions with window ends in local space and depends on
// that.
void HorizontalAlignGroupScaleEffect::OnResized()
{
    RectTransform* rect = get_RectTransform();
    tracker.Add(this, rect, kDriveHorizontalSelf);
    const float value = IsForward() ? 0.0f : 1.0f;
    rect->set_anchorMin(Vector2{value, rect->get_anchorMin().y});
    rect->set_anchorMax(Vector2{value, rect->get_anchorMax().y});
    rect->set_pivot(Vector2{value, rect->get_pivot().y});
}

void HorizontalAlignGroupScaleEffect::Describe(ClassBuilder<HorizontalAlignGroupScaleEffect>& c)
{
    using Self = HorizontalAlignGroupScaleEffect;
    c.Name("Zurad", "HorizontalAlignGroupScaleEffect")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/HolizontalAlignGroupScaleEffect")
        .Parent<HorizontalAlignGroup>()
        .RI2VAR_FIELD(start, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_start")
        .RI2VAR_FIELD(length, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_length")
        .RI2VAR_FIELD(useParentSpace, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_useParentSpace")
        .RI2VAR_FIELD(minScale, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_minScale")
        .RI2VAR_FIELD(maxScale, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_maxScale")
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(OnAlignChild)
        .RI2VAR_OVERRIDE(OnResized);
}

void VerticalAlignGroupScaleEffect::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    start = -100.0f;
    length = 200.0f;
    useParentSpace = true;
    minScale = 0.5f;
    maxScale = 1.0f;
}

// Works like the horizontal version, but s is taken as the upper end and e as the lower. With s
// 100, e -100 and a child height of 100, the bottom to top range is -150 to 100, and position 0
// gives scale 0.7 with scales 0.5 and 1.
void VerticalAlignGroupScaleEffect::OnAlignChild(RectTransform* child, float position)
{
    tracker.Add(this, child, kDriveScale);
    const float margin = minScale * child->get_rect().height;
    float s, e;
    WindowEnds(get_RectTransform(), start, length, useParentSpace, 1, s, e);
    float scale = minScale;
    if (IsForward())
    {
        if (s > position && e - margin < position)
            scale = FoldedLerp(minScale, maxScale, (position - (e - margin)) / (s - (e - margin)));
    }
    else if (e < position && s + margin > position)
        scale = SineLerp(minScale, maxScale, position - e, (s + margin) - e);
    child->set_localScale(Vector3{scale, scale, scale});
}

// Moves the y pivot and anchors to the bottom for bottom to top, otherwise to the top, so that
// local y 0 is where the children's positions start.
void VerticalAlignGroupScaleEffect::OnResized()
{
    RectTransform* rect = get_RectTransform();
    tracker.Add(this, rect, kDriveVerticalSelf);
    const float value = IsForward() ? 0.0f : 1.0f;
    rect->set_anchorMin(Vector2{rect->get_anchorMin().x, value});
    rect->set_anchorMax(Vector2{rect->get_anchorMax().x, value});
    rect->set_pivot(Vector2{rect->get_pivot().x, value});
}

void VerticalAlignGroupScaleEffect::Describe(ClassBuilder<VerticalAlignGroupScaleEffect>& c)
{
    using Self = VerticalAlignGroupScaleEffect;
    c.Name("Zurad", "VerticalAlignGroupScaleEffect")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/VerticalAlignGroupScaleEffect")
        .Parent<VerticalAlignGroup>()
        .RI2VAR_FIELD(start, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_start")
        .RI2VAR_FIELD(length, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_length")
        .RI2VAR_FIELD(useParentSpace, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_useParentSpace")
        .RI2VAR_FIELD(minScale, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_minScale")
        .RI2VAR_FIELD(maxScale, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_maxScale")
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(OnAlignChild)
        .RI2VAR_OVERRIDE(OnResized);
}

// ---- SizeFitter ----

void SizeFitter::Update()
{
    // Replaces the hash check of the base class: only a size difference from the target asks for a
    // pass, and without a target none is requested.
    if (!ToolKit::Exists(this->target))
        return;
    const RovedEngine::Rect own = get_RectTransform()->get_rect();
    // This local hides the member of the same name, hence the explicit this-> around it.
    const RovedEngine::Rect target = this->target->get_rect();
    if (!Vector2::op_Equality(Vector2{own.width, own.height}, Vector2{target.width, target.height}))
        SetDirty();
}

void SizeFitter::SetLayoutHorizontal()
{
    // Cleared before the target check so that a lost target leaves nothing registered as driven;
    // the rect keeps its last size.
    tracker.Clear();
    if (!ToolKit::Exists(this->target))
        return;
    tracker.Add(this, get_RectTransform(), kDriveSize);
    // Copies both axes at once, which is why SetLayoutVertical is empty for this class.
    get_RectTransform()->set_sizeDelta(this->target->get_sizeDelta());
}

void SizeFitter::Describe(ClassBuilder<SizeFitter>& c)
{
    using Self = SizeFitter;
    c.Name("Zurad", "SizeFitter")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/SizeFitter")
        .Parent<UiLayoutBase>()
        .RI2VAR_FIELD(target, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_target")
        .RI2VAR_METHOD(get_Target)
        .RI2VAR_METHOD(set_Target)
        .RI2VAR_OVERRIDE(Update, kMethodPrivate)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical);
}
} // namespace Zurad
