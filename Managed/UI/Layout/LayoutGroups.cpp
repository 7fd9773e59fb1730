/*
 * Computes what a row, column or grid needs along each axis, then places the children. The
 * horizontal input step has to come first, since it refills m_RectChildren, which the later steps
 * walk; each input step stores its axis totals through SetLayoutInputForAxis. The set steps weigh
 * those totals, or the cell size, against the current rect and write the children's positions and
 * sizes. Vertical input must wait until the width is set, because a flexible grid derives its rows
 * from the current width. Changed properties and notifications end in
 * LayoutRebuilder::MarkLayoutForRebuild.
 */
#include "Managed/UI/Layout/LayoutGroups.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"

#include <climits>
#include <cmath>

namespace RovedEngine::UI
{
using namespace ri2var;

// The slash in the registered name nests the enum in GridLayoutGroup, as the C++ declaration does.
void Describe(ClassBuilder<GridLayoutGroup::Corner>& c)
{
    c.Name("RovedEngine.UI", "GridLayoutGroup/Corner");
}
void Describe(ClassBuilder<GridLayoutGroup::Axis>& c)
{
    c.Name("RovedEngine.UI", "GridLayoutGroup/Axis");
}
void Describe(ClassBuilder<GridLayoutGroup::Constraint>& c)
{
    c.Name("RovedEngine.UI", "GridLayoutGroup/Constraint");
}

namespace
{
void Set(Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
// The count of items over a fixed count of lines, a little below each whole number
// rounding down.
int32_t Lines(int32_t items, int32_t perLine)
{
    // Six items at 3 per line give 2 - 0.001, which rounds up to 2; seven give about 2.332, hence
    // 3. The subtraction stops a quotient that lands a hair above a whole number from adding an
    // empty line. No items give 0 lines.
    return Mathf::CeilToInt(float(items) / float(perLine) - 0.001f);
}
} // namespace

// ---- LayoutGroup ----

void LayoutGroup::Ctor()
{
    // Both objects must exist before the first layout step: PaddingTotal and the gathering of
    // children use them without a null check.
    m_Padding = New<RectOffset>();
    m_RectChildren = New<List<RectTransform*>>();
    UIBehaviour::Ctor();
}

void LayoutGroup::set_padding(RectOffset* value)
{
    // SetProperty compares the pointers here, so changing the numbers inside the RectOffset
    // already assigned and setting it again marks nothing dirty.
    SetProperty(m_Padding, value);
}

void LayoutGroup::set_childAlignment(TextAnchor value)
{
    SetProperty(m_ChildAlignment, value);
}

RectTransform* LayoutGroup::get_rectTransform()
{
    // Looks the component up on first use and again whenever the cached one is no longer alive.
    if (!Alive(m_CachedRect))
        m_CachedRect = GetComponent<RectTransform>();
    return m_CachedRect;
}

// Gathers the active children that take part, asking their ignorers.
void LayoutGroup::CalculateLayoutInputHorizontal()
{
    // The list is refilled in place, so children removed, deactivated or newly ignored since the
    // last pass drop out here.
    m_RectChildren->Clear();
    PooledList<Component*> ignorers;
    RectTransform* rect = get_rectTransform();
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        auto* child = As<RectTransform>(rect->GetChild(i));
        // Children that are not RectTransforms, or are inactive in the hierarchy, take no space
        // and are not moved.
        if (child == nullptr || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        child->get_gameObject()->GetComponentsIntoList<Component>(ignorers.get());
        // A child without any ignorer takes part. With ignorers, a single one that answers false
        // is enough: of two that answer true and false, the second sets included and ends the
        // search.
        bool hasIgnorer = false;
        bool included = false;
        for (Component* component : *ignorers.get())
            if (auto* ignorer = As<ILayoutIgnorer>(component))
            {
                hasIgnorer = true;
                if (!ignorer->get_ignoreLayout())
                {
                    included = true;
                    break;
                }
            }
        if (!hasIgnorer || included)
            m_RectChildren->Add(child);
    }
    // Drops the claims on the children of the last pass; the set steps claim the current ones
    // again, so a child that has left the group does not stay driven.
    m_DriveTracker.Clear();
}

// Looks at the direct parent only. Any ILayoutGroup component there makes this group nested, and
// whether that component is enabled plays no part.
bool LayoutGroup::get_isRootLayoutGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (parent == nullptr)
        return true;
    PooledList<Component*> components;
    parent->get_gameObject()->GetComponentsIntoList<Component>(components.get());
    for (Component* component : *components.get())
        if (IsInstance<ILayoutGroup>(component))
            return false;
    return true;
}

// Stores one axis and leaves the other alone, since the horizontal and vertical totals are worked
// out in separate steps.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    Set(m_TotalMinSize, axis, totalMin);
    Set(m_TotalPreferredSize, axis, totalPreferred);
    Set(m_TotalFlexibleSize, axis, totalFlexible);
}

float LayoutGroup::PaddingTotal(int32_t axis)
{
    return float(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

// Reads the rect as it is now, so within a rebuild the result depends on whether the parent has
// already set this group's size on that axis.
float LayoutGroup::RectSize(int32_t axis)
{
    const Rect rect = get_rectTransform()->get_rect();
    return axis == 0 ? rect.width : rect.height;
}

// Returns the distance from the left or top edge at which content of the given size starts. The
// caller leaves padding out, because it is added here. With a width of 200, padding of 10 on each
// side, content of 100 and a centred alignment, the surplus is 80 and the start is 10 + 40 = 50.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingTotal(axis);
    // Negative when the content is too large; a centred or far alignment then moves the start back
    // past the leading padding, so the overflow is split or falls on the near side.
    const float surplus = RectSize(axis) - requiredSpace;
    const int32_t alignment = int32_t(m_ChildAlignment);
    // The alignment value is read as a 3 by 3 table, row by row: value 5 gives column 2, fraction
    // 1 across, and row 1, fraction 0.5 down. Fraction 0 keeps content at the leading edge and 1
    // pushes it to the far one.
    const float fraction = axis == 0 ? float(alignment % 3) * 0.5f : float(alignment / 3) * 0.5f;
    const float leading = float(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    return leading + surplus * fraction;
}

// Positions run from the parent's left edge rightwards and from its top edge downwards.
void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size)
{
    if (rect == nullptr)
        return;
    // The claim covers both axes even though this call writes one, as the other is written by its
    // own call.
    m_DriveTracker.Add(this, rect, kDrivenChildProperties);
    rect->AttachToParentEdge(axis == 0 ? 0 : 2, pos, size);
}

void LayoutGroup::SetDirty()
{
    // An inactive group asks for nothing; OnEnable marks it when it comes back.
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    m_DriveTracker.Clear();
    // Goes straight to the rebuilder, past the IsActive test in SetDirty, so that switching the
    // group off still leads to a new layout.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A nested group is resized by its parent's layout pass; if it marked itself here, each such
    // pass would ask for yet another rebuild.
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::Describe(ClassBuilder<LayoutGroup>& c)
{
    using Self = LayoutGroup;
    // Padding and alignment are registered as serialized, while the cached rect, tracker, totals
    // and child list are marked as not serialized because they are rebuilt at run time. The former
    // name lets data saved under m_Alignment load into m_ChildAlignment. Methods that subclasses
    // replace are listed as virtual here and as overrides in the subclass's own Describe, so a new
    // override needs an entry in both places.
    c.Name("RovedEngine.UI", "LayoutGroup")
        .Parent<UIBehaviour>()
        .Abstract()
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Implements<ILayoutElement>()
        .Implements<ILayoutGroup>()
        .RI2VAR_FIELD(m_Padding, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ChildAlignment, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Alignment")
        .RI2VAR_FIELD(m_CachedRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DriveTracker, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TotalMinSize, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TotalPreferredSize, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TotalFlexibleSize, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_RectChildren, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(CalculateLayoutInputHorizontal)
        .RI2VAR_VIRTUAL(CalculateLayoutInputVertical)
        .RI2VAR_VIRTUAL(get_minWidth)
        .RI2VAR_VIRTUAL(get_preferredWidth)
        .RI2VAR_VIRTUAL(get_flexibleWidth)
        .RI2VAR_VIRTUAL(get_minHeight)
        .RI2VAR_VIRTUAL(get_preferredHeight)
        .RI2VAR_VIRTUAL(get_flexibleHeight)
        .RI2VAR_VIRTUAL(get_layoutPriority)
        .RI2VAR_VIRTUAL(SetLayoutHorizontal)
        .RI2VAR_VIRTUAL(SetLayoutVertical)
        .RI2VAR_METHOD(get_padding)
        .RI2VAR_METHOD(set_padding)
        .RI2VAR_METHOD(get_childAlignment)
        .RI2VAR_METHOD(set_childAlignment)
        .RI2VAR_METHOD(get_rectTransform, kMethodFamily)
        .RI2VAR_METHOD(get_rectChildren, kMethodFamily)
        .RI2VAR_METHOD(get_isRootLayoutGroup, kMethodPrivate)
        .RI2VAR_METHOD(GetTotalMinSize, kMethodFamily)
        .RI2VAR_METHOD(GetTotalPreferredSize, kMethodFamily)
        .RI2VAR_METHOD(GetTotalFlexibleSize, kMethodFamily)
        .RI2VAR_METHOD(SetLayoutInputForAxis, kMethodFamily)
        .RI2VAR_METHOD(GetStartOffset, kMethodFamily)
        .RI2VAR_METHOD(SetChildAlongAxis, kMethodFamily)
        .RI2VAR_METHOD(SetDirty, kMethodFamily)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_VIRTUAL(OnTransformChildrenChanged, kMethodFamily);
}

// ---- Rows and columns ----

void HorizontalOrVerticalLayoutGroup::Ctor()
{
    // With both flags on, each child counts as flexible, so a new group spreads its children over
    // the whole rect unless told otherwise.
    m_ChildForceExpandWidth = true;
    m_ChildForceExpandHeight = true;
    LayoutGroup::Ctor();
}

// A NaN spacing equals a NaN one: no endless dirtying.
void HorizontalOrVerticalLayoutGroup::set_spacing(float value)
{
    if (m_Spacing == value || (std::isnan(m_Spacing) && std::isnan(value)))
        return;
    m_Spacing = value;
    SetDirty();
}

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::SizesOf(RectTransform* child,
                                                                                     int32_t axis)
{
    ChildSizes sizes{LayoutUtility::GetMinSize(child, axis), LayoutUtility::GetPreferredSize(child, axis),
                     LayoutUtility::GetFlexibleSize(child, axis)};
    // Forced expansion raises the weight to at least 1 but keeps larger ones: weights 0 and 3
    // become 1 and 3, and those children share spare space one to three. Both the input and the
    // set step read sizes through here, so the totals and the placing agree on the weights.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        sizes.flexible = Mathf::Max(sizes.flexible, 1);
    return sizes;
}

// Along the group's own direction sizes add up; across it the largest child decides. With padding
// 20, spacing 5 and minimums 30 and 50, a row reports a minimum width of 20 + 35 + 55 - 5 = 105,
// and a column 50 + 20 = 70.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float pad = PaddingTotal(axis);
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when the axis runs across the group: the vertical axis of a row, or the horizontal axis
    // of a column.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (RectTransform* child : *m_RectChildren)
    {
        const ChildSizes sizes = SizesOf(child, axis);
        if (alongOtherAxis)
        {
            totalMin = Mathf::Max(sizes.min + pad, totalMin);
            totalPreferred = Mathf::Max(sizes.preferred + pad, totalPreferred);
            totalFlexible = Mathf::Max(sizes.flexible, totalFlexible);
        }
        else
        {
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // The loop adds spacing after each child, so the one behind the last is taken off. An empty
    // group added none and reports just its padding.
    if (!alongOtherAxis && m_RectChildren->get_Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the range that SetChildrenAlongAxis divides
    // by is never negative.
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the totals that CalcAlongAxis stored for the same axis and the same isVertical value. The
// totals include padding and spacing, so they are compared with the full rect size.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = RectSize(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    if (alongOtherAxis)
    {
        const float inner = size - PaddingTotal(axis);
        for (RectTransform* child : *m_RectChildren)
        {
            const ChildSizes sizes = SizesOf(child, axis);
            // In a rect of 200 with 180 inside the padding, a child of minimum 30 and preferred 80
            // gets 80, or 180 if it is flexible. A minimum above 180 wins over the inner space,
            // and the child then overflows.
            const float extent = Mathf::Clamp(inner, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, extent), extent);
        }
        return;
    }
    // The leading padding is the right start when children fill or overflow the rect; alignment
    // matters only in the case handled below.
    float pos = float(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Space is left over and no child takes it, so the whole run is aligned. Padding is subtracted
    // because GetStartOffset adds it again.
    if (totalFlexible == 0 && totalPreferred < size)
        pos = GetStartOffset(axis, totalPreferred - PaddingTotal(axis));
    // The share of the way from minimum to preferred that fits. Totals of 100 and 200 in a size of
    // 150 give 0.5, so a child of 20 to 60 gets 40. Below the minimum it stays 0 and the children
    // run past the edge; equal totals skip the division by zero.
    float t = 0;
    if (totalMin != totalPreferred)
        t = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    float extra = 0;
    // Space beyond preferred, per unit of flexible weight: size 300, preferred 200 and a total
    // weight of 2 give 50, so a child of weight 1 grows by 50. Here t is already 1 or the totals
    // are equal.
    if (size > totalPreferred && totalFlexible > 0)
        extra = (size - totalPreferred) / totalFlexible;
    for (RectTransform* child : *m_RectChildren)
    {
        const ChildSizes sizes = SizesOf(child, axis);
        const float childSize = Mathf::Lerp(sizes.min, sizes.preferred, t) + sizes.flexible * extra;
        SetChildAlongAxis(child, axis, pos, childSize);
        // Advances by the size just given, so the order of m_RectChildren is the order on screen.
        pos += childSize + m_Spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Describe(ClassBuilder<HorizontalOrVerticalLayoutGroup>& c)
{
    using Self = HorizontalOrVerticalLayoutGroup;
    // Registered as abstract: the row and column types supply the isVertical flag that the two
    // shared methods need.
    c.Name("RovedEngine.UI", "HorizontalOrVerticalLayoutGroup")
        .Parent<LayoutGroup>()
        .Abstract()
        .RI2VAR_FIELD(m_Spacing, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ChildForceExpandWidth, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ChildForceExpandHeight, kFieldFamily)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_spacing)
        .RI2VAR_METHOD(set_spacing)
        .RI2VAR_METHOD(get_childForceExpandWidth)
        .RI2VAR_METHOD(set_childForceExpandWidth)
        .RI2VAR_METHOD(get_childForceExpandHeight)
        .RI2VAR_METHOD(set_childForceExpandHeight)
        .RI2VAR_METHOD(CalcAlongAxis, kMethodFamily)
        .RI2VAR_METHOD(SetChildrenAlongAxis, kMethodFamily);
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base call gathers the children; without it CalcAlongAxis would measure the list left by
    // the last pass.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::Describe(ClassBuilder<HorizontalLayoutGroup>& c)
{
    using Self = HorizontalLayoutGroup;
    c.Name("RovedEngine.UI", "HorizontalLayoutGroup")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Horizontal Layout Group")
        .Parent<HorizontalOrVerticalLayoutGroup>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(CalculateLayoutInputHorizontal)
        .RI2VAR_OVERRIDE(CalculateLayoutInputVertical)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Width runs across a column, so this takes the widest child rather than a sum, after the base
    // call has refilled the list.
    CalcAlongAxis(0, true);
}

void VerticalLayoutGroup::Describe(ClassBuilder<VerticalLayoutGroup>& c)
{
    using Self = VerticalLayoutGroup;
    c.Name("RovedEngine.UI", "VerticalLayoutGroup")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Vertical Layout Group")
        .Parent<HorizontalOrVerticalLayoutGroup>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(CalculateLayoutInputHorizontal)
        .RI2VAR_OVERRIDE(CalculateLayoutInputVertical)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical);
}

// ---- Grid ----

void GridLayoutGroup::Ctor()
{
    // Set before the base constructor runs; the other grid settings are not touched here.
    m_CellSize = Vector2{100, 100};
    m_ConstraintCount = 2;
    LayoutGroup::Ctor();
}

void GridLayoutGroup::set_cellSize(Vector2 value)
{
    // Compares each component exactly, so even the smallest change marks the grid dirty.
    if (m_CellSize.x == value.x && m_CellSize.y == value.y)
        return;
    m_CellSize = value;
    SetDirty();
}

void GridLayoutGroup::set_spacing(Vector2 value)
{
    if (m_Spacing.x == value.x && m_Spacing.y == value.y)
        return;
    m_Spacing = value;
    SetDirty();
}

int32_t GridLayoutGroup::CountFromConstraint(int32_t children)
{
    // Seven children with a count of 3 give 3 lines. The count is the divisor, which is why its
    // setter does not let it go below 1.
    return Lines(children, m_ConstraintCount);
}

// Cells that fit across; a cell with no positive extent fits without end.
int32_t GridLayoutGroup::FlexibleCount(float size, float padding, float cell, float spacing)
{
    if (cell + spacing <= 0)
        return INT_MAX;
    // A run of k cells needs k * cell + (k - 1) * spacing, so adding one spacing to the room makes
    // it a plain division. Size 330, padding 10, cell 100 and spacing 10 give 330.001 / 110, hence
    // 3. The 0.001 keeps an exact fit from rounding down to 2, and a rect too small for one cell
    // still gets 1.
    return Mathf::MaxInt(1, Mathf::FloorToInt((size - padding + spacing + 0.001f) / (cell + spacing)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t n = m_RectChildren->get_Count();
    // A flexible grid can shrink to one column and prefers a roughly square shape: 10 children
    // give a square root of about 3.16, hence 4 columns.
    int32_t minColumns = 1, preferredColumns = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount: minColumns = preferredColumns = m_ConstraintCount; break;
    case Constraint::FixedRowCount: minColumns = preferredColumns = CountFromConstraint(n); break;
    case Constraint::Flexible: preferredColumns = Mathf::CeilToInt(Mathf::Sqrt(float(n))); break;
    }
    const float pad = PaddingTotal(0);
    // Each column counts a cell plus a spacing, and one spacing is taken off the total: padding
    // 10, cell 100, spacing 10 and 4 columns make 10 + 440 - 10 = 440.
    const float step = m_CellSize.x + m_Spacing.x;
    SetLayoutInputForAxis(pad + step * float(minColumns) - m_Spacing.x,
                          pad + step * float(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t n = m_RectChildren->get_Count();
    int32_t minRows = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount: minRows = CountFromConstraint(n); break;
    case Constraint::FixedRowCount: minRows = m_ConstraintCount; break;
    case Constraint::Flexible:
    {
        // Cells without a positive width all fit in one row.
        const int32_t columns = FlexibleCount(RectSize(0), PaddingTotal(0), m_CellSize.x, m_Spacing.x);
        // The columns come from the width the rect has now. If 3 fit, 7 children need 3 rows; with
        // the old width still in place the height would be wrong.
        minRows = Mathf::CeilToInt(float(n) / float(columns));
        break;
    }
    }
    // Minimum and preferred are the same: once the columns are known, the number of rows leaves no
    // choice.
    const float total = PaddingTotal(1) + (m_CellSize.y + m_Spacing.y) * float(minRows) - m_Spacing.y;
    SetLayoutInputForAxis(total, total, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t n = m_RectChildren->get_Count();
    // The horizontal pass fixes anchors and sizes only. Positions on both axes wait for the
    // vertical pass, because the cell arrangement may depend on the final height as well as the
    // width.
    if (axis == 0)
    {
        for (RectTransform* child : *m_RectChildren)
        {
            m_DriveTracker.Add(this, child, kDrivenChildProperties);
            // Both anchors sit at the parent's top left corner, so the size delta is the cell size
            // itself and does not stretch with the parent.
            child->set_anchorMin(Vector2{0, 1});
            child->set_anchorMax(Vector2{0, 1});
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }
    int32_t countX = 1, countY = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount:
        countX = m_ConstraintCount;
        countY = CountFromConstraint(n);
        break;
    case Constraint::FixedRowCount:
        countY = m_ConstraintCount;
        countX = CountFromConstraint(n);
        break;
    case Constraint::Flexible:
        countX = FlexibleCount(RectSize(0), PaddingTotal(0), m_CellSize.x, m_Spacing.x);
        countY = FlexibleCount(RectSize(1), PaddingTotal(1), m_CellSize.y, m_Spacing.y);
        break;
    }
    // Splits the corner into two flags: UpperRight (1) gives 1 and 0, LowerLeft (2) gives 0 and 1,
    // LowerRight (3) gives 1 and 1.
    const int32_t cornerX = int32_t(m_StartCorner) % 2;
    const int32_t cornerY = int32_t(m_StartCorner) / 2;
    // perMain is the number of cells along the start axis before a new line begins. The actual
    // counts describe the block really used, which is what gets aligned: 7 children with room for
    // 4 by 5 cells, filled by rows, use 4 by 2.
    int32_t perMain, actualX, actualY;
    if (m_StartAxis == Axis::Horizontal)
    {
        perMain = countX;
        // Also brings the INT_MAX that FlexibleCount can return down to the number of children, so
        // the required size below stays meaningful.
        actualX = Mathf::ClampInt(countX, 1, n);
        actualY = Mathf::ClampInt(countY, 1, Mathf::CeilToInt(float(n) / float(perMain)));
    }
    else
    {
        perMain = countY;
        actualY = Mathf::ClampInt(countY, 1, n);
        // Filling by columns can leave a fixed column unused: 4 children under 3 fixed columns
        // take 2 rows, so 2 columns hold them all.
        actualX = Mathf::ClampInt(countX, 1, Mathf::CeilToInt(float(n) / float(perMain)));
    }
    // Spacing lies between cells only: 4 columns of 100 with spacing 10 need 430. GetStartOffset
    // adds the padding itself.
    const Vector2 required{float(actualX) * m_CellSize.x + float(actualX - 1) * m_Spacing.x,
                           float(actualY) * m_CellSize.y + float(actualY - 1) * m_Spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int32_t i = 0; i < n; ++i)
    {
        // With 4 cells per row, child 5 lands in column 1 of row 1.
        int32_t col = m_StartAxis == Axis::Horizontal ? i % perMain : i / perMain;
        int32_t row = m_StartAxis == Axis::Horizontal ? i / perMain : i % perMain;
        // Mirrors within the used block, not within all the cells that would fit, so the block
        // stays where the alignment put it. Column 1 of 4 becomes 4 - 1 - 1 = 2.
        if (cornerX == 1)
            col = actualX - 1 - col;
        if (cornerY == 1)
            row = actualY - 1 - row;
        RectTransform* child = m_RectChildren->get_Item(i);
        // Sets position and size again for each axis, measured from the left and top edges; the
        // step from cell to cell is the cell size plus spacing.
        SetChildAlongAxis(child, 0, start.x + (m_CellSize.x + m_Spacing.x) * float(col), m_CellSize.x);
        SetChildAlongAxis(child, 1, start.y + (m_CellSize.y + m_Spacing.y) * float(row), m_CellSize.y);
    }
}

void GridLayoutGroup::Describe(ClassBuilder<GridLayoutGroup>& c)
{
    using Self = GridLayoutGroup;
    // All six settings are serialized, and the four layout steps are listed as overrides of the
    // base group's versions.
    c.Name("RovedEngine.UI", "GridLayoutGroup")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Grid Layout Group")
        .Parent<LayoutGroup>()
        .RI2VAR_FIELD(m_StartCorner, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_StartAxis, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CellSize, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Spacing, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Constraint, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ConstraintCount, kFieldFamily)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_startCorner)
        .RI2VAR_METHOD(set_startCorner)
        .RI2VAR_METHOD(get_startAxis)
        .RI2VAR_METHOD(set_startAxis)
        .RI2VAR_METHOD(get_cellSize)
        .RI2VAR_METHOD(set_cellSize)
        .RI2VAR_METHOD(get_spacing)
        .RI2VAR_METHOD(set_spacing)
        .RI2VAR_METHOD(get_constraint)
        .RI2VAR_METHOD(set_constraint)
        .RI2VAR_METHOD(get_constraintCount)
        .RI2VAR_METHOD(set_constraintCount)
        .RI2VAR_OVERRIDE(CalculateLayoutInputHorizontal)
        .RI2VAR_OVERRIDE(CalculateLayoutInputVertical)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical)
        .RI2VAR_METHOD(SetCellsAlongAxis, kMethodPrivate);
}
} // namespace RovedEngine::UI
