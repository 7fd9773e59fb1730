/*
 * Fills and marks a month page by looking its parts up under names built from page name, week and
 * weekday, so the scene's objects must follow those names exactly. Start takes year and month from
 * its own object's name and writes the day numbers; RegisterEntry later finds the entry's cell by
 * comparing those written numbers with the start day. The chosen title, start and end are kept in
 * statics, shared by all instances and replaced at each registration.
 */
#include "Game/App/Schedule/CalendarPage.h"

#include "External/ManagedRuntime/Text.h"
#include "Game/App/AppText.h"
#include "Game/App/Panels/SlidePanels.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/UI/Controls/Button.h"

#include <cstdio>

using namespace ri2var;
namespace Names = App::ScheduleNames;

namespace App
{
namespace
{
// "MonthPage" has nine characters, so in "MonthPage202403" the year fills positions 9 to 12 and
// the month 13 and 14.
constexpr int32_t kYearAt = 9;
constexpr int32_t kMonthAt = 13;

std::string TwoDigitMonth(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", int(value));
    return text;
}

// The first text component in the object or below it.
RovedEngine::UI::Text* TextIn(RovedEngine::GameObject* object)
{
    // The true argument includes inactive children, so a label that is switched off is still
    // found.
    RovedEngine::UI::Text* text = Required(object)->GetComponentInChildren<RovedEngine::UI::Text>(true);
    if (text == nullptr)
        RaiseNullReference();
    return text;
}

// Looks on the named object alone, not below it as TextIn does.
System::String* TextOf(const char* objectName)
{
    RovedEngine::GameObject* object = Required(FindObject(objectName));
    RovedEngine::UI::Text* text = object->GetComponent<RovedEngine::UI::Text>();
    if (text == nullptr)
        RaiseNullReference();
    return text->get_text();
}
} // namespace

// Zero padding keeps the digits where Start cuts them out: 2024 and 3 give "202403" after the
// prefix.
std::string CalendarPage::PageName(int32_t year, int32_t month)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d%02d", int(year), int(month));
    return std::string(Names::PagePrefix) + digits;
}

// Weeks count from 1 and weekdays from 0, which is Sunday.
std::string CalendarPage::CellName(const std::string& page, int32_t week, int32_t weekday)
{
    return page + Names::WeekInfix + std::to_string(week) + Names::IndexSeparator + std::to_string(weekday);
}

// Week and weekday appear twice, in the cell's name and again in the label's own.
std::string CalendarPage::DayLabelName(const std::string& page, int32_t week, int32_t weekday)
{
    return CellName(page, week, weekday) + Names::CellLabelInfix + std::to_string(week) + Names::IndexSeparator +
           std::to_string(weekday) + Names::CellLabelSuffix;
}

void CalendarPage::Start()
{
    if (RovedEngine::GameObject* front = FindObject(Names::FrontObjectName))
    {
        front->get_transform()->SetSiblingIndex(0);
        get_transform()->SetSiblingIndex(1);
    }
    // The name must be final before Start runs. MakeMonthPage renames its copy right after
    // instantiating it, and the engine calls Start later.
    pageName = get_gameObject()->get_name();
    yearDigits = pageName->Substring(kYearAt, 4);
    monthDigits = pageName->Substring(kMonthAt, 2);
    const std::string page = Utf8(pageName);

    const System::DateTime today = System::DateTime::get_Today();
    // Days count from 1, so 0 marks no cell on a page of another month.
    int32_t markedDay = 0;
    if (Utf8(yearDigits) == Utf8(FormatDateTime(today, "yyyy")) && Utf8(monthDigits) == Utf8(FormatDateTime(today, "MM")))
        markedDay = today.get_Day();

    titleObject = Required(FindObject(page + Names::TitleSuffix));
    TextIn(titleObject)->set_text(Str(Utf8(yearDigits) + Names::YearUnit + Utf8(monthDigits) + Names::MonthUnit));

    const int32_t year = System::Int32::Parse(yearDigits);
    const int32_t month = System::Int32::Parse(monthDigits);
    System::DateTime first{};
    first.Ctor(year, month, 1);
    // One month on and one day back gives the month's length, leap years included: 2024-02-01
    // becomes 2024-03-01, then 2024-02-29.
    const int32_t lastDay = first.AddMonths(1).AddDays(-1).get_Day();
    const int32_t firstWeekday = int32_t(first.get_DayOfWeek());

    // March 2024 starts on a Friday (5) and has 31 days: week 1 leaves weekdays 0 to 4 blank and
    // writes 1 and 2, week 6 writes 31 on Sunday, and the rest is blank. Six weeks suffice for any
    // month, as at most 6 + 31 = 37 of the 42 cells are used.
    int32_t day = 1;
    for (int32_t week = 1; week <= kWeeks; ++week)
        for (int32_t weekday = 0; weekday < kWeekdays; ++weekday)
        {
            const std::string cellName = CellName(page, week, weekday);
            RovedEngine::GameObject* cell = FindObject(cellName);
            RovedEngine::UI::Text* label = TextIn(FindObject(DayLabelName(page, week, weekday)));
            const bool blank = (week == 1 && weekday < firstWeekday) || (week > 1 && day > lastDay);
            if (!blank && day == markedDay)
                for (const char* suffix : {Names::TodayMarkSuffixA, Names::TodayMarkSuffixB})
                    Required(FindObject(cellName + suffix))->SetActive(true);
            if (blank)
            {
                label->set_text(Str(""));
                RovedEngine::UI::Button* tap = Required(cell)->GetComponent<RovedEngine::UI::Button>();
                if (tap == nullptr)
                    RaiseNullReference();
                // Only the button is disabled, so the empty cell keeps its place in the grid. The
                // continue leaves day unadvanced.
                tap->set_enabled(false);
                continue;
            }
            label->set_text(Str(std::to_string(day)));
            ++day;
        }
}

void CalendarPage::RegisterEntry()
{
    RovedEngine::UI::Text* title = Required(FindObject(Names::FormTitleName))->GetComponent<RovedEngine::UI::Text>();
    if (title == nullptr)
        RaiseNullReference();
    Log("entry title " + Utf8(title->get_text()));
    // Keeps the component, not its text, so a reader of TitleLabel sees whatever the label shows
    // at that time.
    TitleLabel = title;
    Log("entry title kept " + Utf8(TitleLabel->get_text()));
    // The labels show the display pattern: read exactly so, whatever the culture.
    const System::DateTime start = ParseDisplayedDateTime(TextOf(Names::FormStartName));
    Log("entry end " + Utf8(TextOf(Names::FormEndName)));
    SelectedEnd = ParseDisplayedDateTime(TextOf(Names::FormEndName));
    SelectedStart = start;
    // From here the two fields hold the entry's month instead of the one cut from the page name.
    yearDigits = Str(std::to_string(start.get_Year()));
    monthDigits = Str(TwoDigitMonth(start.get_Month()));
    // Unpadded, as Start writes the labels: the fifth is "5", not "05". Blank cells hold empty
    // text and so never match.
    const std::string dayText = std::to_string(start.get_Day());

    const std::string page = std::string(Names::RegisterPathPrefix) + Utf8(get_gameObject()->get_name()) +
                             Utf8(yearDigits) + Utf8(monthDigits);
    for (int32_t week = 1; week <= kWeeks; ++week)
        for (int32_t weekday = 0; weekday < kWeekdays; ++weekday)
        {
            RovedEngine::GameObject* label = FindObject(DayLabelName(page, week, weekday));
            // When the start month has no page in the scene, no label is found and nothing is
            // marked.
            if (label == nullptr)
                continue;
            if (Utf8(TextIn(label)->get_text()) == dayText)
                Required(FindObject(CellName(page, week, weekday) + Names::EntryMarkSuffix))->SetActive(true);
        }

    RovedEngine::GameObject* panel = Required(FindObject(Names::FormPanelName));
    SlideUpPanel* slide = panel->GetComponent<SlideUpPanel>();
    if (slide == nullptr)
        RaiseNullReference();
    slide->Toggle();
}

void CalendarPage::Describe(ClassBuilder<CalendarPage>& c)
{
    using Self = CalendarPage;
    // The year, month and page name are not serialized, because Start derives them from the
    // object's name.
    c.Name(kAppNamespace, "CalendarPage")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(yearDigits, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(monthDigits, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(pageName, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(titleObject, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(TitleLabel, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(RegisterEntry)
        .RI2VAR_METHOD(get_SelectedStart)
        .RI2VAR_METHOD(get_TitleLabel)
        .RI2VAR_METHOD(get_SelectedEnd);
}
} // namespace App
