// Lists and pages: the grid's cell count and pages, page buttons for more than one
// page, one subscription however often a grid is set up, pages that start with an
// empty item list, the indexed toggle group's moves and bounds, category tabs,
// and a vertical list that fits its view.

#include "Game/ADV/UILib/ListView.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zurad;
using MGameObject = RovedEngine::GameObject;
using RovedEngine::RectTransform;
using RovedEngine::UI::Toggle;

namespace
{
// The delegates here take their target as a template argument, so a listener has to be a free
// function and what it hears goes into globals. SetUp empties them, because they outlive each
// test's fixture.
std::vector<int32_t> gIndexes;
void HeardIndex(int32_t index)
{
    gIndexes.push_back(index);
}
int gCategoryCalls = 0;
void HeardCategory(CategoryGridPage*)
{
    ++gCategoryCalls;
}
std::vector<int32_t> gCreated;
void HeardItem(MGameObject*, int32_t index)
{
    gCreated.push_back(index);
}

class UiListTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        gIndexes.clear();
        gCreated.clear();
        gCategoryCalls = 0;
        // One frame runs before the test body so that the canvas made by the base SetUp is live
        // when the test adds objects to it.
        RunFrame();
    }
    ToggledGroupIndexed* MakeToggleGroup(int count)
    {
        RovedEngine::GameObject* object = RectObject("Toggles", CodeCanvas()->get_gameObject());
        auto* group = object->AddComponent<ToggledGroupIndexed>();
        for (int i = 0; i < count; ++i)
            group->Add(RectObject("Toggle", object)->AddComponent<Toggle>());
        // The listener is added after the toggles, so whatever the group raises while it is being
        // filled is not recorded. With a count of 0 the group starts empty, and the page under
        // test fills it.
        group->get_OnValueChanged()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallbackN<int32_t>, &HeardIndex>());
        return group;
    }
    // A prefab with a toggle (page and category buttons).
    MGameObject* TogglePrefab()
    {
        MGameObject* prefab = RectObject("ButtonPrefab");
        prefab->AddComponent<Toggle>();
        // Inactive, so the template itself does not take part in the scene as a button.
        prefab->SetActive(false);
        return prefab;
    }
    // Builds a grid of 100 x 100 cells spaced by 10 and gives the pages their parts, but does not
    // call Init. The tests do that themselves, since the item count and repeated calls are what
    // they vary.
    GridPages* MakeGrid(float width, float height)
    {
        RectTransform* area = SizedRect("Grid", CodeCanvas()->get_gameObject(), width, height);
        auto* grid = area->get_gameObject()->AddComponent<RovedEngine::UI::GridLayoutGroup>();
        grid->set_cellSize({100, 100});
        grid->set_spacing({10, 10});
        auto* pages = area->get_gameObject()->AddComponent<GridPages>();
        pages->set_Grid(grid);
        pages->set_ItemPrefab(SizedRect("ItemPrefab", nullptr, 100, 100)->get_gameObject());
        m_PageToggles = MakeToggleGroup(0);
        pages->set_PageToggles(m_PageToggles);
        m_PageButtons = SizedRect("PageButtons", CodeCanvas()->get_gameObject(), 10, 10)
                            ->get_gameObject()
                            ->AddComponent<HorizontalAlignGroup>();
        pages->set_PageButtonGroup(m_PageButtons);
        pages->set_PageButtonPrefab(TogglePrefab());
        return pages;
    }
    ToggledGroupIndexed* m_PageToggles = nullptr;
    HorizontalAlignGroup* m_PageButtons = nullptr;
};

TEST_F(UiListTest, CellsFitWithTheirSpacingAndPagesSplitTheList)
{
    // Three cells need 3 x 100 + 2 x 10 = 320, as the last cell has no gap after it. So 330 and
    // exactly 320 hold three, 319 holds two, and 99 cannot hold even one.
    EXPECT_EQ(GridPages::CountCells(100, 330, 10), 3);
    EXPECT_EQ(GridPages::CountCells(100, 320, 10), 3);
    EXPECT_EQ(GridPages::CountCells(100, 319, 10), 2);
    EXPECT_EQ(GridPages::CountCells(100, 99, 10), 0);

    GridPages* pages = MakeGrid(330, 220);
    // 330 holds three columns and 220 holds two rows (2 x 100 + 10 = 210), which makes six items a
    // page.
    EXPECT_EQ(pages->get_MaxItemPerPage(), 6);
    auto* callback = ri2var::MakeDelegate<ItemCallback, &HeardItem>();
    pages->Init(13, callback);
    // Thirteen items split into 6 + 6 + 1. MaxPage is the index of the last page, not the number
    // of pages, so it is 2 while there are three buttons.
    EXPECT_EQ(pages->get_MaxPage(), 2);
    EXPECT_EQ(m_PageToggles->get_Count(), 3) << "one page button per page";
    pages->CreateItems(0);
    EXPECT_EQ(pages->get_Items()->get_Count(), 6);
    // Page 0 has already reported its items; without the clear they would stand in front of page
    // 2's.
    gCreated.clear();
    pages->CreateItems(2);
    // Page 2 starts at item 2 x 6 = 12, which is also the last of the thirteen.
    EXPECT_EQ(gCreated, std::vector<int32_t>{12});
    EXPECT_EQ(pages->get_Items()->get_Count(), 1) << "a page starts with an empty item list";
    // On the last page the next index stays at 2 instead of running past the end.
    EXPECT_EQ(pages->get_NextPageIndex(), 2);
    EXPECT_EQ(pages->get_PrevPageIndex(), 1);
}

TEST_F(UiListTest, SettingTheGridUpAgainSubscribesOnceAndOnePageHidesThePageButtons)
{
    GridPages* pages = MakeGrid(330, 220);
    auto* callback = ri2var::MakeDelegate<ItemCallback, &HeardItem>();
    pages->Init(13, callback);
    // The second Init is the point of the test: a second subscription to the page toggles would
    // build the tapped page twice and list 6 to 11 two times.
    pages->Init(13, callback);
    pages->CreateItems(0);
    gCreated.clear();
    m_PageToggles->SetIndex(1); // a tap on the second page button
    EXPECT_EQ(gCreated, (std::vector<int32_t>{6, 7, 8, 9, 10, 11})) << "the page is built once";
    EXPECT_EQ(pages->get_CurrentPage(), 1);

    // Four items fit the six cells, so the last page index is 0 and the three buttons of the
    // earlier set-up are gone.
    pages->Init(4, callback);
    EXPECT_EQ(pages->get_MaxPage(), 0);
    EXPECT_EQ(m_PageToggles->get_Count(), 0);
    gCreated.clear();
    // An empty list is valid input: asking for page 0 then creates nothing and the callback is not
    // called.
    pages->Init(0, callback);
    pages->CreateItems(0);
    EXPECT_TRUE(gCreated.empty());
}

TEST_F(UiListTest, TheToggleGroupMovesWrapOnlyWithLoopAndIndexesOutOfRangeAreHandled)
{
    ToggledGroupIndexed* group = MakeToggleGroup(3);
    // Looping is on without being set here, so Next from the last index 2 goes to 0 and Prev goes
    // back to 2.
    group->SetIndex(2);
    group->Next();
    EXPECT_EQ(group->get_CurrentIndex(), 0) << "wraps with loop";
    group->Prev();
    EXPECT_EQ(group->get_CurrentIndex(), 2);
    group->set_IsLoop(false);
    group->Next();
    EXPECT_EQ(group->get_CurrentIndex(), 2);
    // Without looping both ends hold: Prev at 0 stays at 0, just as Next at 2 stayed at 2 above.
    group->First();
    group->Prev();
    EXPECT_EQ(group->get_CurrentIndex(), 0);
    group->Last();
    EXPECT_EQ(group->get_CurrentIndex(), 2);
    EXPECT_TRUE(group->get_Toggles()->get_Item(2)->get_isOn());
    EXPECT_FALSE(group->get_Toggles()->get_Item(2)->get_interactable()) << "the selected toggle is disabled";
    EXPECT_TRUE(group->get_Toggles()->get_Item(0)->get_interactable());

    gIndexes.clear();
    // With three toggles 3 is the first index past the end. It is ignored without an event, so
    // listeners are not told of a selection that does not exist.
    group->SetIndex(3);
    EXPECT_EQ(group->get_CurrentIndex(), 2) << "the count changes nothing";
    EXPECT_TRUE(gIndexes.empty());
    // Unlike 3, -1 is accepted: it means no selection, is reported to the listener and turns every
    // toggle off.
    group->SetIndex(-1);
    EXPECT_EQ(gIndexes, std::vector<int32_t>{-1});
    for (Toggle* toggle : *group->get_Toggles())
        EXPECT_FALSE(toggle->get_isOn());

    gIndexes.clear();
    // This goes through the toggle's own change rather than SetIndex, so the group has to find the
    // index itself and report it once.
    group->get_Toggles()->get_Item(1)->set_isOn(true); // a tap on a toggle
    EXPECT_EQ(gIndexes, std::vector<int32_t>{1});
}

TEST_F(UiListTest, OneCategoryMakesNoButtonsButStillCallsBack)
{
    GridPages* pages = MakeGrid(330, 220);
    auto* page = pages->get_gameObject()->AddComponent<CategoryGridPage>();
    ToggledGroupIndexed* categoryToggles = MakeToggleGroup(0);
    page->set_GridPages(pages);
    page->set_CategoryToggles(categoryToggles);
    page->set_CategoryButtonGroup(SizedRect("Tabs", CodeCanvas()->get_gameObject(), 10, 10)
                                      ->get_gameObject()
                                      ->AddComponent<HorizontalAlignGroup>());
    page->set_CategoryButtonPrefab(TogglePrefab());
    EXPECT_EQ(Utf8(page->get_CurrentCategory()), "") << "no category yet";

    auto* one = ri2var::NewArray<String*>(1);
    one->Data()[0] = Str("cg");
    auto* callback = ri2var::MakeDelegate<CategoryCallback, &HeardCategory>();
    page->Init(one, callback);
    EXPECT_EQ(categoryToggles->get_Count(), 0);
    // The call comes from Init itself, since without buttons no toggle could raise it.
    EXPECT_EQ(gCategoryCalls, 1);

    auto* two = ri2var::NewArray<String*>(2);
    two->Data()[0] = Str("cg");
    two->Data()[1] = Str("scene");
    page->Init(two, callback);
    EXPECT_EQ(categoryToggles->get_Count(), 2);
    // Cleared so that the count below covers just the tab change. The same page was set up twice
    // by now, and a leftover listener would make it 2.
    gCategoryCalls = 0;
    categoryToggles->SetIndex(1);
    EXPECT_EQ(gCategoryCalls, 1) << "one subscription however often it was set up";
    EXPECT_EQ(Utf8(page->get_CurrentCategory()), "scene");
}

TEST_F(UiListTest, AVerticalListThatFitsStopsScrollingAndSitsCentred)
{
    RectTransform* view = SizedRect("List", CodeCanvas()->get_gameObject(), 200, 300);
    RectTransform* content = SizedRect("Content", view->get_gameObject(), 200, 10);
    auto* group = content->get_gameObject()->AddComponent<VerticalAlignGroup>();
    group->set_IsAutoResize(true);
    auto* scroll = view->get_gameObject()->AddComponent<RovedEngine::UI::ScrollRect>();
    scroll->set_content(content);
    auto* list = view->get_gameObject()->AddComponent<ListView>();
    list->set_ScrollType(1);
    list->set_CenterContent(true);
    list->set_ItemPrefab(SizedRect("ItemPrefab", nullptr, 200, 50)->get_gameObject());
    // The item callback may be null; the items are still created.
    list->CreateItems(2, nullptr);
    EXPECT_EQ(list->get_Items()->get_Count(), 2);
    // The auto-resizing group replaces the starting height of 10 with that of its two items, 2 x
    // 50.
    EXPECT_FLOAT_EQ(content->get_sizeDelta().y, 100.0f);
    EXPECT_FALSE(scroll->get_vertical());
    EXPECT_FALSE(scroll->get_enabled());
    // The free height is 300 - 100 = 200, and half of it lies above the content; downward is
    // negative y.
    EXPECT_FLOAT_EQ(content->get_anchoredPosition().y, -100.0f);

    // Ten items need 500 in a view of 300, so the same call has to undo the switch-off made for
    // the short list.
    list->CreateItems(10, nullptr);
    EXPECT_TRUE(scroll->get_vertical());
    EXPECT_TRUE(scroll->get_enabled());
}
} // namespace
