/*
 * Defines the common base LayoutGroup and the groups built on it. The base collects the children
 * and keeps per-axis totals, which its getters expose as the sizes a parent group can read; its
 * own set passes are empty. The row and column types mainly choose the isVertical flag for two
 * routines they share, while GridLayoutGroup works from its cell size and does not ask the
 * children for theirs. Setters compare before they store, so assigning an equal value requests no
 * layout.
 */
#pragma once

// Groups that arrange the child rects of their own rect: a row, a column or a grid
// of equal cells. Each reports the sizes its children need (so groups nest) and
// writes the children's anchors, positions and sizes in the layout passes.

#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
struct LayoutGroup : UIBehaviour
{
    RectOffset* m_Padding;
    TextAnchor m_ChildAlignment;
    // Filled on demand by get_rectTransform; read it through that method, as the field may be
    // empty or hold a dead object.
    RectTransform* m_CachedRect;
    // Records which child properties this group controls. It is emptied on each gathering and on
    // disable, and filled again as children are placed.
    RectTransformDriveTracker m_DriveTracker;
    // In the three totals x belongs to axis 0 and y to axis 1. They hold the results of the last
    // input step, so after a change they are out of date until the rebuild has run.
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    // Created in Ctor and then cleared and refilled, so a pointer taken from get_rectChildren sees
    // its contents change with the next horizontal input step.
    List<RectTransform*>* m_RectChildren;

    // Anchors, anchored position and size delta on both axes.
    static constexpr int32_t kDrivenChildProperties = 0x3F06;

    void Ctor();

    // ---- Layout element and group roles ----
    void CalculateLayoutInputHorizontal();
    // Nothing to gather here: the horizontal step has already collected the children for both
    // axes.
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return m_TotalMinSize.x; }
    float get_preferredWidth() { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() { return m_TotalFlexibleSize.x; }
    float get_minHeight() { return m_TotalMinSize.y; }
    float get_preferredHeight() { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() { return m_TotalFlexibleSize.y; }
    // Lower than the 1 of LayoutElement, which is meant to override the sizes a group reports.
    int32_t get_layoutPriority() { return 0; }
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}

    RectOffset* get_padding() { return m_Padding; }
    void set_padding(RectOffset* value);
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value);
    RectTransform* get_rectTransform();
    List<RectTransform*>* get_rectChildren() { return m_RectChildren; }
    bool get_isRootLayoutGroup();

    float GetTotalMinSize(int32_t axis) { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float GetTotalPreferredSize(int32_t axis) { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }
    float GetTotalFlexibleSize(int32_t axis) { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    void SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size);
    void SetDirty();

    // ---- Notifications ----
    void OnEnable();
    void OnDisable();
    // Animation changes the fields without going through the setters, so the mark is made here.
    void OnDidApplyAnimationProperties() { SetDirty(); }
    void OnRectTransformDimensionsChange();
    void OnTransformChildrenChanged() { SetDirty(); }

    static void Describe(ri2var::ClassBuilder<LayoutGroup>& c);

protected:
    // Stores first and marks afterwards, and skips both when the values compare equal. T needs an
    // exact ==, so Vector2 settings and the spacing of rows and columns have setters of their own.
    template <typename T> void SetProperty(T& current, T value)
    {
        if (current == value)
            return;
        current = value;
        SetDirty();
    }
    float PaddingTotal(int32_t axis);
    float RectSize(int32_t axis);
};

struct HorizontalOrVerticalLayoutGroup : LayoutGroup
{
    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;

    void Ctor();
    float get_spacing() { return m_Spacing; }
    void set_spacing(float value);
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    static void Describe(ri2var::ClassBuilder<HorizontalOrVerticalLayoutGroup>& c);

private:
    // One child's sizes on one axis, with forced expansion already applied to flexible.
    struct ChildSizes
    {
        float min, preferred, flexible;
    };
    ChildSizes SizesOf(RectTransform* child, int32_t axis);
};

struct HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void Ctor() { HorizontalOrVerticalLayoutGroup::Ctor(); }
    void CalculateLayoutInputHorizontal();
    // The axis differs from the group's direction here, so the tallest child decides the height.
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, false); }
    static void Describe(ri2var::ClassBuilder<HorizontalLayoutGroup>& c);
};

struct VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void Ctor() { HorizontalOrVerticalLayoutGroup::Ctor(); }
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
    // Column widths are set one by one across the group; only the vertical pass stacks the
    // children.
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, true); }
    static void Describe(ri2var::ClassBuilder<VerticalLayoutGroup>& c);
};

struct GridLayoutGroup : LayoutGroup
{
    // The values are used in arithmetic: value % 2 is 1 for the right corners and value / 2 is 1
    // for the lower ones, so the numbers must keep this pattern.
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    // The direction in which neighbouring children follow each other: Horizontal fills a row
    // before starting the next, Vertical fills a column.
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner m_StartCorner;
    Axis m_StartAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    Constraint m_Constraint;
    // Columns or rows, depending on m_Constraint; a Flexible grid does not read it.
    int32_t m_ConstraintCount;

    void Ctor();
    Corner get_startCorner() { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value);
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value);
    Constraint get_constraint() { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // Zero and negative values are stored as 1, since the line count is found by dividing by this
    // number. The comparison is made with the corrected value, so setting 0 when 1 is stored marks
    // nothing.
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value > 1 ? value : 1); }

    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    void SetLayoutHorizontal() { SetCellsAlongAxis(0); }
    void SetLayoutVertical() { SetCellsAlongAxis(1); }
    // Axis 0 sets anchors and sizes, axis 1 places the cells in both directions, so the horizontal
    // call alone does not arrange the grid.
    void SetCellsAlongAxis(int32_t axis);

    static void Describe(ri2var::ClassBuilder<GridLayoutGroup>& c);

private:
    int32_t FlexibleCount(float size, float padding, float cell, float spacing);
    int32_t CountFromConstraint(int32_t children);
};
void Describe(ri2var::ClassBuilder<GridLayoutGroup::Corner>& c);
void Describe(ri2var::ClassBuilder<GridLayoutGroup::Axis>& c);
void Describe(ri2var::ClassBuilder<GridLayoutGroup::Constraint>& c);
} // namespace RovedEngine::UI
