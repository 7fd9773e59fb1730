// The schedule screen: month pages filled from their names (blank cells, today's
// mark), the entry form's registration, the pager's snapping and month turns, and
// the day-grouped entry list; the pages and groups come from prefabs served as
// resources.

#include "External/ManagedRuntime/DateTime.h"
#include "Game/App/Panels/SlidePanels.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleEntryBuilder.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/UI/Controls/Button.h"
#include "Runtime/Loading/ResourceLookup.h"
#include "Tests/Game/App/AppTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using App::CalendarPage;
namespace Names = App::ScheduleNames;

namespace
{
// Maps a lower-case resource path to the prefab's instance ID. It stands at namespace scope
// because the lookup hook is a plain function and cannot reach the fixture; Serve fills it and
// SetUp empties it.
std::map<std::string, int32_t> gResources;

// The cast to unsigned char is needed since std::tolower is undefined for negative values, which a
// plain char can hold in non-ASCII text.
std::string Lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An unknown path adds nothing to the list and raises no error. Lowering the path here and in
// Serve makes the match ignore case.
void FindTestResources(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (const auto found = gResources.find(Lowered(path)); found != gResources.end())
        instanceIDs.push_back(found->second);
}

class ScheduleTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gResources.clear();
        ResourceLookup lookup;
        lookup.findResources = &FindTestResources;
        SetResourceLookup(lookup);
        SetToday(2016, 10, 31);
        m_Prefabs = &MakeObject("Prefabs");
    }
    void TearDown() override
    {
        // The lookup and the clock offset are global and would outlast the fixture, so both are
        // reset before the scene is taken down.
        SetResourceLookup(ResourceLookup{});
        System::SetHostClockOffset(0);
        AppTest::TearDown();
    }
    // Shifts the host clock by the distance from now to noon of the given day. Noon leaves twelve
    // hours before the date could change under a running test.
    static void SetToday(int32_t year, int32_t month, int32_t day)
    {
        System::DateTime today{};
        today.Ctor(year, month, day, 12, 0, 0);
        System::SetHostClockOffset(today.get_Ticks() - System::SystemLocalNow().get_Ticks());
    }
    // Just the ID is kept, so the prefab must stay alive in the scene while it is served. Serving
    // a path again replaces its prefab.
    void Serve(const char* path, GameObject& prefab) { gResources[Lowered(path)] = prefab.GetInstanceID(); }

    GameObject& Labelled(const char* name, GameObject& parent)
    {
        GameObject& object = MakeChild(name, &parent);
        AddLabel(object);
        return object;
    }
    // A month page as the prefab holds it: a title and 6 x 7 cells, each a button
    // with a day label and three marks, hidden.
    GameObject& MakePage(const std::string& name, GameObject& parent)
    {
        GameObject& page = MakeRectObject(name.c_str(), parent, 0, 0, 750, 600, false);
        Labelled("Title", page);
        for (int32_t week = 1; week <= 6; ++week)
            for (int32_t weekday = 0; weekday < 7; ++weekday)
            {
                // Weeks count from 1 and weekdays from 0 for Sunday, so the second week's
                // Wednesday is cell Week2_3 with label Day2_3.
                const std::string index = std::to_string(week) + "_" + std::to_string(weekday);
                GameObject& cell = MakeChild(("Week" + index).c_str(), &page);
                Add<RovedEngine::UI::Button>(cell);
                Labelled(("Day" + index).c_str(), cell);
                for (const char* mark : {"TodayRing", "TodayDot", "EntryMark"})
                    MakeChild(mark, &cell).SetActive(false);
            }
        Add<CalendarPage>(page);
        return page;
    }
    static std::string Text(const std::string& path)
    {
        return ri2var::StringToUTF8(App::LabelText(App::FindRequiredObject(path))->get_text());
    }
    // A path that finds nothing counts as not active, unlike in Text, where the object is
    // required. A mark inside a hidden parent is not active either.
    static bool Active(const std::string& path)
    {
        RovedEngine::GameObject* found = App::FindObject(path);
        return found != nullptr && found->get_activeInHierarchy();
    }
    void Frames(int32_t count = 2)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            RenderCanvases();
            RunFrame();
        }
    }
    // Looks at all 42 cells, blank ones included, so a count of 1 also shows that no other cell
    // got the mark. The mark is joined to the cell's path with no separator put between.
    int32_t MarkedCells(const std::string& page, const char* mark)
    {
        int32_t marked = 0;
        for (int32_t week = 1; week <= 6; ++week)
            for (int32_t weekday = 0; weekday < 7; ++weekday)
                marked += Active(CalendarPage::CellName(page, week, weekday) + mark) ? 1 : 0;
        return marked;
    }

    GameObject* m_Prefabs = nullptr;
};
} // namespace

TEST_F(ScheduleTest, AMonthPageFillsItsDaysFromItsNameAndMarksTodayOnlyInTodaysMonth)
{
    MakePage("MonthPage201610", *m_Canvas);
    MakePage("MonthPage201611", *m_Canvas);
    Frames();
    const std::string october = "MonthPage201610";
    EXPECT_EQ(Text(october + "/Title"), "2016.10.");
    EXPECT_EQ(Text(CalendarPage::DayLabelName(october, 1, 6)), "1") << "October 2016 starts on a Saturday";
    // The 1st takes place 6 of the grid, counted from 0, so the 31st takes 6 + 30 = 36: five full
    // weeks and one day, which is week 6, weekday 1.
    EXPECT_EQ(Text(CalendarPage::DayLabelName(october, 6, 1)), "31");
    for (int32_t weekday = 2; weekday < 7; ++weekday)
    {
        const std::string cell = CalendarPage::CellName(october, 6, weekday);
        EXPECT_EQ(Text(CalendarPage::DayLabelName(october, 6, weekday)), "") << weekday;
        EXPECT_FALSE(App::FindRequiredObject(cell)->GetComponent<RovedEngine::UI::Button>()->get_enabled())
            << "a blank cell takes no taps";
    }
    EXPECT_EQ(MarkedCells(october, Names::TodayMarkSuffixA), 1);
    EXPECT_EQ(MarkedCells(october, Names::TodayMarkSuffixB), 1);
    EXPECT_TRUE(Active(CalendarPage::CellName(october, 6, 1) + Names::TodayMarkSuffixA));
    EXPECT_EQ(MarkedCells("MonthPage201611", Names::TodayMarkSuffixA), 0) << "another month marks nothing";
}

TEST_F(ScheduleTest, RegisteringAnEntryReadsTheFormExactlyMarksItsDayAndClosesTheForm)
{
    MakePage("MonthPage201610", *m_Canvas);
    Labelled(Names::FormTitleName, *m_Canvas);
    Labelled(Names::FormStartName, *m_Canvas);
    Labelled(Names::FormEndName, *m_Canvas);
    MakeRectObject(App::SlideUpPanel::PanelAnchorName, *m_Canvas, 0, 400, 10, 10, false);
    auto* panel = Add<App::SlideUpPanel>(MakeRectObject(Names::FormPanelName, *m_Canvas, 0, 0, 300, 200, false));
    GameObject& registering = MakeChild("MonthPage");
    auto* page = Add<CalendarPage>(registering);
    // Its name holds no month to fill from. Switched off before the first frame, its start does
    // not run, yet RegisterEntry can still be called directly.
    page->set_enabled(false); // registers, fills nothing
    Frames();
    App::LabelText(App::FindRequiredObject(Names::FormTitleName))->set_text(ri2var::StringNew("Dentist"));
    App::LabelText(App::FindRequiredObject(Names::FormStartName))->set_text(ri2var::StringNew("2016-10-05 10:00"));
    App::LabelText(App::FindRequiredObject(Names::FormEndName))->set_text(ri2var::StringNew("2016-10-05 11:30"));

    page->RegisterEntry();
    EXPECT_EQ(MarkedCells("MonthPage201610", Names::EntryMarkSuffix), 1);
    // With the 1st at place 6, the 5th is at 10, which is 7 + 3: week 2, weekday 3.
    EXPECT_TRUE(Active(CalendarPage::CellName("MonthPage201610", 2, 3) + Names::EntryMarkSuffix))
        << "the 5th is the second week's Wednesday";
    EXPECT_EQ(CalendarPage::get_SelectedEnd().get_Minute(), 30);
    EXPECT_EQ(ri2var::StringToUTF8(CalendarPage::get_TitleLabel()->get_text()), "Dentist");
    EXPECT_TRUE(panel->isOpen) << "toggled: it was down";

    App::LabelText(App::FindRequiredObject(Names::FormStartName))->set_text(ri2var::StringNew("10/6/2016 10:00"));
    EXPECT_THROW(page->RegisterEntry(), ri2var::Ri2VarExceptionWrapper) << "another culture's form is refused";
    // Still the one mark from before: the form is parsed ahead of any change to the marks.
    EXPECT_EQ(MarkedCells("MonthPage201610", Names::EntryMarkSuffix), 1);
}

TEST_F(ScheduleTest, ThePagerSnapsToTheNearestPageAndTurnsMonthsKeepingThreePages)
{
    // The prefab carries a month far from the tested ones, so a search for a 2016 page cannot find
    // it by mistake.
    Serve(Names::PagePrefabPath, MakePage("MonthPage209912", *m_Prefabs));
    GameObject& view = MakeRectObject("Calendar", *m_Canvas, 0, 0, 750, 600, false);
    GameObject& container = MakeRectObject(Names::PageContainerName, view, 0, 0, 750, 600, false);
    MakeRectObject(Names::ReferenceObjectName, view, 0, 0, 750, 600, false);
    Add<App::MonthPageBuilder>(container);
    auto* pager = Add<App::MonthPager>(view);
    pager->set_content(Managed(container)->GetComponent<RovedEngine::RectTransform>());
    Frames();
    ASSERT_TRUE(App::FindObject("MonthPage201610") != nullptr);
    ASSERT_TRUE(App::FindObject("MonthPage201611") != nullptr);
    ASSERT_TRUE(App::FindObject("MonthPage201609") != nullptr);

    RovedEngine::RectTransform* content = pager->get_content();
    // Ends a drag without a touch: the content is put at x as if dragged there, the event carries
    // the last movement, and one frame lets the pager act on both.
    auto endDrag = [&](float x, float deltaX)
    {
        content->set_anchoredPosition(RovedEngine::Vector2{x, 0});
        auto* data = ri2var::New<RovedEngine::UI::PointerEventData>(nullptr);
        data->delta = RovedEngine::Vector2{deltaX, 0};
        pager->OnEndDrag(data);
        Frames(1);
    };
    auto month = [] { return App::MonthPageBuilder::get_CurrentMonth().get_Month(); };
    // Pages are 750 wide, so the nearest page changes at half of that, 375: 300 falls short and
    // 400 passes it.
    endDrag(-300, 0);
    EXPECT_EQ(month(), 10) << "300 to the left snaps back";
    EXPECT_EQ(content->get_anchoredPosition().x, 0);
    endDrag(-400, 0);
    EXPECT_EQ(month(), 11) << "400 to the left turns";
    EXPECT_TRUE(App::FindObject("MonthPage201612") != nullptr);
    EXPECT_TRUE(App::FindObject("MonthPage201609") == nullptr) << "the farthest page went";
    // After a turn the pages are laid out anew around the current month at 0, with its neighbours
    // one page width to either side.
    EXPECT_EQ(App::FindRequiredObject("MonthPage201611")->get_transform()->get_localPosition().x, 0);
    EXPECT_EQ(App::FindRequiredObject("MonthPage201612")->get_transform()->get_localPosition().x, 750);
    EXPECT_EQ(App::FindRequiredObject("MonthPage201610")->get_transform()->get_localPosition().x, -750);

    pager->lastPage = 0;
    // By distance alone 100 is under 375 and would snap back; the last movement of -6 makes it
    // turn.
    endDrag(-100, -6);
    EXPECT_EQ(month(), 12) << "a flick turns a page that moved only 100";
    pager->lastPage = 0;
    // This turn goes from December 2016 to January 2017, so the year has to carry over both in the
    // current month and in the new neighbour's name.
    endDrag(-400, 0);
    EXPECT_EQ(App::MonthPageBuilder::get_CurrentMonth().get_Year(), 2017);
    EXPECT_TRUE(App::FindObject("MonthPage201702") != nullptr) << "December forward makes February's page";
}

TEST_F(ScheduleTest, TwoEntriesOfADayMakeItsGroupAndOneEntryUnderIt)
{
    GameObject& group = MakeChild("DayGroupPrefab", m_Prefabs);
    for (const char* label : {"Header", "Title", "Start", "End"})
        Labelled(label, group);
    GameObject& entry = MakeChild("EntryPrefab", m_Prefabs);
    for (const char* label : {"Title", "Start", "End"})
        Labelled(label, entry);
    Serve(Names::DayGroupPrefabPath, group);
    Serve(Names::EntryPrefabPath, entry);
    MakeChild(Names::ListContainerName);
    Labelled(Names::MonthTitleName, *m_Canvas);
    GameObject& titleObject = Labelled("Title", *m_Canvas);
    auto* builder = Add<App::ScheduleEntryBuilder>(MakeObject("Builder"));
    // CurrentMonth is static and this scene has no MonthPageBuilder to set it, so the test gives
    // the month that the list's title is checked against.
    App::MonthPageBuilder::set_CurrentMonth(App::NativePickerBridge::MakeDate(2016, 10, 1));

    // Hands the entry over in static fields of CalendarPage, which AddEntry reads, so they must be
    // set before each call.
    auto add = [&](const char* title, int32_t hour)
    {
        App::LabelText(Managed(titleObject))->set_text(ri2var::StringNew(title));
        CalendarPage::TitleLabel = App::LabelText(Managed(titleObject));
        CalendarPage::SelectedStart = App::NativePickerBridge::MakeDate(2016, 10, 31).AddHours(hour);
        CalendarPage::SelectedEnd = CalendarPage::SelectedStart.AddMinutes(45);
        builder->AddEntry();
    };
    // The first entry of a day fills the group's own labels; the second finds the group there and
    // becomes a child of it.
    add("Walk", 9);
    add("Lunch", 12);
    RovedEngine::GameObject* day = App::FindRequiredObject("ScheduleListContent/DayGroup20161031");
    EXPECT_EQ(day->get_transform()->get_childCount(), 5) << "its four labels and one entry";
    // Both entries were read from the same label, which now says Lunch, so the group must have
    // copied the text when Walk was added.
    EXPECT_EQ(Text("DayGroup20161031/Title"), "Walk");
    EXPECT_EQ(Text("DayGroup20161031/Start"), "09:00");
    EXPECT_EQ(Text("DayGroup20161031/Header"), "2016.10.31 (Mon)");
    EXPECT_EQ(Text("DayGroup20161031/Entry201610311200/Title"), "Lunch");
    EXPECT_EQ(Text("DayGroup20161031/Entry201610311200/End"), "12:45");
    EXPECT_EQ(Text(Names::MonthTitleName), "2016.10.");
}
