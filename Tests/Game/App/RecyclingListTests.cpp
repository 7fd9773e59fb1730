// The recycling list over its samples' data sources: the content's height, the
// rows shown and the spacers standing for the others, cells moving through the
// pool as the list scrolls, height changes and the samples' handlers.

#include "Game/App/Lists/ListSamples.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Tests/Game/App/AppTestSupport.h"

#include <gtest/gtest.h>

using App::RecyclingList;

namespace
{
class RecyclingListTest : public AppTest
{
protected:
    // A 300-high vertical list whose content stacks its rows 10 apart.
    RecyclingList* MakeList()
    {
        GameObject& view = MakeRectObject("List", *m_Canvas, 0, 0, 200, 300, false);
        GameObject& content = MakeRectObject("Content", view, 0, 0, 200, 0, false);
        auto* contentRect = Managed(content)->GetComponent<RovedEngine::RectTransform>().Get();
        // Anchored and pivoted at the top, the content grows downward from the view's upper edge
        // when its height changes from the initial 0.
        contentRect->set_anchorMin(RovedEngine::Vector2{0, 1});
        contentRect->set_anchorMax(RovedEngine::Vector2{1, 1});
        contentRect->set_pivot(RovedEngine::Vector2{0, 1});
        contentRect->set_anchoredPosition(RovedEngine::Vector2{0, 0});
        Add<RovedEngine::UI::VerticalLayoutGroup>(content)->set_spacing(10);
        auto* scroll = Add<RovedEngine::UI::ScrollRect>(view);
        scroll->set_content(contentRect);
        scroll->set_horizontal(false);
        // Without bounds or inertia the scroll rect does not move the content by itself, so a
        // position set by a test holds over the frames.
        scroll->set_movementType(RovedEngine::UI::ScrollRect::MovementType::Unrestricted);
        scroll->set_inertia(false);
        m_Content = contentRect;
        return Add<RecyclingList>(view);
    }
    // A counter cell of the given height, outside the canvas, to copy.
    App::VisibilityCounterCell* MakeCounterPrefab(float height)
    {
        GameObject& prefab = MakeRectObject("CounterPrefab", MakeObject("Prefabs"), 0, 0, 200, height, false);
        auto* cell = Add<App::VisibilityCounterCell>(prefab);
        cell->rowLabel = AddLabel(MakeRectObject("Row", prefab, 0, 0, 100, 20));
        cell->visibilityLabel = AddLabel(MakeRectObject("Seen", prefab, 0, 20, 100, 20));
        return cell;
    }
    App::VisibilityCounterSample* MakeCounterSample(RecyclingList* list, int32_t rows)
    {
        auto* sample = Add<App::VisibilityCounterSample>(MakeObject("Sample"));
        sample->cellPrefab = MakeCounterPrefab(100);
        sample->list = list;
        sample->rowCount = rows;
        // Connected before the first frame, so the showing of the first rows is heard too.
        list->onRowVisibilityChanged->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallbackN<int32_t, bool>,
                                 &App::VisibilityCounterSample::OnRowVisibilityChanged>(sample));
        return sample;
    }
    void Frames(int32_t count = 2)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            RenderCanvases();
            RunFrame();
        }
    }
    static std::string Seen(App::RecyclingListCell* cell)
    {
        return ri2var::StringToUTF8(ri2var::Cast<App::VisibilityCounterCell>(cell)->visibilityLabel->get_text());
    }

    RovedEngine::RectTransform* m_Content = nullptr;
};
} // namespace

TEST_F(RecyclingListTest, OnlyTheRowsInViewHaveCellsAndSpacersStandForTheRest)
{
    RecyclingList* list = MakeList();
    EXPECT_TRUE(list->get_IsEmpty());
    MakeCounterSample(list, 100);
    Frames();
    EXPECT_EQ(m_Content->get_sizeDelta().y, 10990) << "100 + 99 x 110";
    const App::RowRange range = list->get_VisibleRowRange();
    EXPECT_EQ(range.start, 0);
    // Rows start 110 apart: row 2 spans 220 to 320 and row 3 starts at 330, below the view.
    EXPECT_EQ(range.count, 3) << "row 2 ends at 320, past the view's 300";
    // Nothing is hidden above row 0. A spacer left active would, even with no height, add the
    // layout group's gap of 10 and push the rows down.
    EXPECT_FALSE(list->topSpacer->get_gameObject()->get_activeSelf());
    // Rows 3 to 99 with the gaps between them: 97 x 100 + 96 x 10. The gap before the spacer comes
    // from the layout group, so 320 + 10 + 10660 gives the content's 10990.
    EXPECT_EQ(list->bottomSpacer->get_preferredHeight(), 10660);
    EXPECT_EQ(list->FindRowAtY(1e9f), 99) << "past the content: the last row";

    list->set_ScrollY(1e9f);
    EXPECT_EQ(list->get_ScrollY(), list->GetScrollYForRow(99, true)) << "clamped to the top of the last row";
    // An empty range has no last row; start + count - 1 would name row 3, which is not in it.
    EXPECT_THROW((App::RowRange{4, 0}.get_Last()), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(RecyclingListTest, ScrollingMovesCellsThroughThePoolAndARecycledCellKeepsItsCount)
{
    RecyclingList* list = MakeList();
    App::VisibilityCounterSample* sample = MakeCounterSample(list, 100);
    Frames();
    App::RecyclingListCell* first = list->FindCellOfRow(0);
    // The view now spans 110 to 410: row 0, ending at 100, leaves it and row 3, starting at 330,
    // enters.
    list->set_ScrollY(110);
    Frames(1);
    EXPECT_EQ(list->get_VisibleRowRange().start, 1);
    EXPECT_EQ(list->FindCellOfRow(3), first) << "row 0's cell went to the pool and came back for row 3";
    EXPECT_EQ(sample->createdCells, 3);
    EXPECT_TRUE(list->topSpacer->get_gameObject()->get_activeSelf());
    // Stands for row 0 alone; the layout's gap of 10 after it keeps row 1 at 110.
    EXPECT_EQ(list->topSpacer->get_preferredHeight(), 100);

    // One row per step, so two rows stay in common each time. Going from 110 straight to 440 would
    // swap rows 1 to 3 for 4 to 6 and test the jump instead.
    for (float y : {220.0f, 330.0f, 440.0f})
    {
        list->set_ScrollY(y);
        Frames(1);
    }
    EXPECT_EQ(list->FindCellOfRow(6), first);
    // The count lives in the cell and not in the row, so it goes up at each reuse.
    EXPECT_EQ(Seen(first), "Seen 3") << "seen as row 0, row 3 and row 6";
    EXPECT_EQ(sample->createdCells, 3) << "steady scrolling makes no cell";

    // A jump with no row in common shows the new rows from scratch, from the pool.
    list->set_ScrollY(5060); // rows 46 to 48
    Frames(1);
    EXPECT_EQ(list->get_VisibleRowRange().start, 46);
    // Rows 4 to 6 must give up their cells before 46 to 48 ask for theirs, or the count would rise
    // above 3.
    EXPECT_EQ(sample->createdCells, 3);
}

TEST_F(RecyclingListTest, AChangedRowHeightMovesTheRowsBelowAndSamplesClampAndSkipForeignCells)
{
    RecyclingList* list = MakeList();
    auto* sample = Add<App::SliderRowsSample>(MakeObject("Sliders"));
    GameObject& prefab = MakeRectObject("SliderPrefab", MakeObject("Prefabs"), 0, 0, 200, 100, false);
    auto* cell = Add<App::SliderRowCell>(prefab);
    cell->label = AddLabel(MakeRectObject("Label", prefab, 0, 0, 100, 20));
    cell->slider = Add<RovedEngine::UI::Slider>(MakeRectObject("Slider", prefab, 0, 20, 100, 20));
    // The range is widened before the value is set, as a slider keeps its value within its limits.
    cell->slider->set_maxValue(300);
    cell->slider->set_value(100);
    sample->cellPrefab = cell;
    sample->list = list;
    sample->rowCount = 10;
    Frames();
    const float before = m_Content->get_sizeDelta().y;
    const float bottom = list->bottomSpacer->get_preferredHeight();
    sample->OnCellHeightChanged(4, 160);
    Frames(1);
    EXPECT_EQ(m_Content->get_sizeDelta().y, before + 60);
    EXPECT_EQ(list->bottomSpacer->get_preferredHeight(), bottom + 60) << "row 4 is below the view";
    sample->OnCellHeightChanged(4, 100);
    Frames(1);
    // Compared with the first height, so adding the 60 and taking it back must leave no remainder.
    EXPECT_EQ(m_Content->get_sizeDelta().y, before);

    // The text sample's visibility handler leaves its own cells alone.
    App::CountRowSeen(list, 0, true);
    // Row 0 holds a slider cell, a type that the handler does not count.
    EXPECT_FALSE(m_Log.Contains("Exception"));
    EXPECT_EQ(list->GetScrollYForRow(10, true), list->GetScrollYForRow(9, true)) << "row 10 of 10 rows: the last";
}

TEST_F(RecyclingListTest, ASampleWithoutItsListRaisesAtStartInsteadOfCrashing)
{
    // Built by hand because MakeCounterSample adds a listener to the list and so needs one that
    // exists.
    auto* sample = Add<App::VisibilityCounterSample>(MakeObject("Sample"));
    sample->cellPrefab = MakeCounterPrefab(100);
    sample->list = nullptr; // a scene whose reference did not load
    Frames();
    // The exception is raised inside a frame and ends up in the log, so it is looked for there and
    // not with EXPECT_THROW.
    EXPECT_TRUE(m_Log.Contains("NullReferenceException"));
}
