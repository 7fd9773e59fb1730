// Rows, columns and grids placing their children, layout elements and the two
// fitters, through the layout passes.

#include "Managed/UI/Layout/LayoutFitters.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
// Builds small groups of children with known preferred sizes, runs the layout at once and compares
// the sizes and positions with sums done by hand. A test makes its group first, since children are
// added to the group made last, and then lays it out again after each change of settings. The
// aspect fitter is the exception: it resizes its rect as soon as a setting changes, without a
// layout pass.
class UILayoutGroupTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
    }
    template <typename Group> Group* MakeGroup(float width, float height)
    {
        m_Group = &MakeRectObject("Group", *m_Canvas, 0, 0, width, height, false);
        return Add<Group>(*m_Group);
    }
    // A child of the group whose layout element prefers the size.
    RE::RectTransform* AddChild(float preferredWidth, float preferredHeight)
    {
        // Starts at 1 by 1, a size no layout here gives, so a child that was left alone can be
        // told from one that was placed.
        GameObject& child = MakeRectObject("Child", *m_Group, 0, 0, 1, 1, false);
        auto* element = Add<LayoutElement>(child);
        element->set_preferredWidth(preferredWidth);
        element->set_preferredHeight(preferredHeight);
        // Kept so a test can reach the element of the child it has just added.
        m_Elements.push_back(element);
        return element->GetComponent<RE::RectTransform>();
    }
    // Runs the whole layout from the group's rect down, without waiting for a frame.
    void Layout(LayoutGroup* group) { LayoutRebuilder::RebuildLayoutImmediately(group->get_rectTransform()); }

    GameObject* m_Canvas = nullptr;
    GameObject* m_Group = nullptr;
    std::vector<LayoutElement*> m_Elements;
};

TEST_F(UILayoutGroupTest, ARowSharesFreeSpaceOrAlignsItsBlock)
{
    auto* row = MakeGroup<HorizontalLayoutGroup>(300, 40);
    row->set_spacing(10);
    std::vector<RE::RectTransform*> children{AddChild(50, 20), AddChild(50, 20), AddChild(50, 20)};
    Layout(row);
    EXPECT_FLOAT_EQ(row->get_preferredWidth(), 170);
    // Three children of 50 and two gaps of 10 make 170. The 130 left over of 300 is shared
    // equally, giving each child about 93.33.
    const float each = 50 + 130.0f / 3;
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_FLOAT_EQ(children[i]->get_sizeDelta().x, each) << "child " << i;
        EXPECT_NEAR(children[i]->get_anchoredPosition().x, float(i) * (each + 10), 1e-4) << "child " << i;
    }

    // Without expansion the children keep their 50, and the block of 170 is centred: (300 - 170) /
    // 2 = 65. The third child starts two steps of 60 further on.
    row->set_childForceExpandWidth(false);
    row->set_childAlignment(RE::TextAnchor::UpperCenter);
    Layout(row);
    EXPECT_FLOAT_EQ(children[0]->get_anchoredPosition().x, 65);
    EXPECT_FLOAT_EQ(children[0]->get_sizeDelta().x, 50);
    EXPECT_FLOAT_EQ(children[2]->get_anchoredPosition().x, 65 + 120);
}

TEST_F(UILayoutGroupTest, IgnoredAndInactiveChildrenTakeNoSpace)
{
    auto* column = MakeGroup<VerticalLayoutGroup>(100, 300);
    column->set_childForceExpandHeight(false);
    AddChild(10, 40);
    RE::RectTransform* ignored = AddChild(10, 40);
    // Has to come before the next AddChild, as it changes the element added last.
    m_Elements.back()->set_ignoreLayout(true);
    RE::RectTransform* inactive = AddChild(10, 40);
    inactive->get_gameObject()->SetActive(false);
    RE::RectTransform* last = AddChild(10, 40);
    Layout(column);
    // Just the first and last children count: 2 times 40.
    EXPECT_FLOAT_EQ(column->get_preferredHeight(), 80);
    // The position is that of the child's lower edge: 40 down to its top and 40 for its own
    // height.
    EXPECT_FLOAT_EQ(last->get_anchoredPosition().y, -80) << "second in the column, top edge at 40";
    EXPECT_FLOAT_EQ(ignored->get_sizeDelta().y, 1) << "left as it was";
}

TEST_F(UILayoutGroupTest, GridsCountColumnsFromTheirWidthOrTheirConstraint)
{
    auto* grid = MakeGroup<GridLayoutGroup>(250, 400);
    std::vector<RE::RectTransform*> cells;
    // The grid gives its children the cell size, so their elements state no preference.
    for (int i = 0; i < 5; ++i)
        cells.push_back(AddChild(-1, -1));
    // Cells are 100 by 100. The preferred width comes from a roughly square grid, but the rows
    // come from the real width: 250 holds two columns, so five cells need three rows.
    Layout(grid);
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 300) << "ceil(sqrt 5) = 3 preferred columns";
    EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 300) << "2 columns fit: 3 rows";
    EXPECT_FLOAT_EQ(cells[1]->get_anchoredPosition().x, 100);
    EXPECT_FLOAT_EQ(cells[2]->get_anchoredPosition().x, 0);
    // The fifth cell is alone in the third row, whose lower edge is at 300.
    EXPECT_FLOAT_EQ(cells[4]->get_anchoredPosition().y, -300);

    grid->set_constraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->set_constraintCount(2);
    Layout(grid);
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 300) << "5 cells in 2 rows: 3 columns";

    // Cells without a positive width: one row, no division by zero.
    grid->set_constraint(GridLayoutGroup::Constraint::Flexible);
    // The column count can't be found by dividing by this width, so all five cells share a single
    // row of 50.
    grid->set_cellSize(RE::Vector2{0, 50});
    Layout(grid);
    EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 50);
}

TEST_F(UILayoutGroupTest, AspectFittersFitOrEnvelopeTheParent)
{
    GameObject& parent = MakeRectObject("Parent", *m_Canvas, 0, 0, 400, 300, false);
    GameObject& child = MakeRectObject("Child", parent, 0, 0, 10, 10, false);
    auto* fitter = Add<AspectRatioFitter>(child);
    fitter->set_aspectRatio(2);
    // At ratio 2 the full height of 300 would need a width of 600, more than the parent's 400, so
    // the width decides and the height becomes 200.
    fitter->set_aspectMode(AspectRatioFitter::AspectMode::FitInParent);
    RE::Rect rect = fitter->GetComponent<RE::RectTransform>()->get_rect();
    EXPECT_FLOAT_EQ(rect.width, 400);
    EXPECT_FLOAT_EQ(rect.height, 200);
    // Now the parent has to be covered: a width of 400 would give a height of just 200, so the
    // height decides and the width becomes 600.
    fitter->set_aspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    rect = fitter->GetComponent<RE::RectTransform>()->get_rect();
    EXPECT_FLOAT_EQ(rect.width, 600);
    EXPECT_FLOAT_EQ(rect.height, 300);

    LogCapture log;
    // Zero and NaN are both refused and the last good rect stays, with a single message for the
    // two.
    fitter->set_aspectRatio(0);
    fitter->set_aspectRatio(std::nanf(""));
    rect = fitter->GetComponent<RE::RectTransform>()->get_rect();
    EXPECT_FLOAT_EQ(rect.width, 600) << "a ratio without a size leaves the rect alone";
    EXPECT_EQ(log.CountContaining("positive ratio"), 1u);
}

TEST_F(UILayoutGroupTest, AContentSizeFitterTakesItsGroupsPreferredHeight)
{
    auto* column = MakeGroup<VerticalLayoutGroup>(100, 10);
    column->set_spacing(5);
    AddChild(10, 40);
    AddChild(10, 30);
    // The fitter sits on the group itself, so it reads the preferred height that the group has
    // worked out from its children.
    auto* fitter = Add<ContentSizeFitter>(*m_Group);
    fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The group prefers 40 + 30 + 5 = 75 and grows to it from 10. The horizontal fit was not set,
    // so the width is left alone.
    Layout(column);
    const RE::Rect rect = column->get_rectTransform()->get_rect();
    EXPECT_FLOAT_EQ(rect.height, 75);
    EXPECT_FLOAT_EQ(rect.width, 100) << "unconstrained width stays";
}
} // namespace
