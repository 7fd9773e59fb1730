/*
 * Polls the app's screens once a frame and logs the text of whatever has changed since it was last
 * logged. LateUpdate builds the text for the calendar, the form, the entry list and the recycling
 * list from objects found by name, and PrintChanged compares each text with the copy kept in its
 * field. The web page lines take another path: the overlay's messages call their methods directly
 * and are logged at once, repeats included. While a screen is absent or not yet filled its text
 * stays empty, and empty text is not logged.
 */
#include "Game/App/Utilities/AppTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/App/AppText.h"
#include "Game/App/Lists/ListSamples.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Transform/Transform.h"

#include <cstdio>

using namespace ri2var;
namespace Names = App::ScheduleNames;

namespace App
{
namespace
{
void Print(const std::string& line)
{
    RovedEngine::Debug::Log(Str(line));
}

// The label's text; empty when the object or its text is missing.
std::string LabelOf(const std::string& name)
{
    RovedEngine::GameObject* object = FindObject(name);
    if (object == nullptr)
        return std::string();
    RovedEngine::UI::Text* text = object->GetComponent<RovedEngine::UI::Text>();
    return text != nullptr ? Utf8(text->get_text()) : std::string();
}

bool Shown(const std::string& name)
{
    RovedEngine::GameObject* object = FindObject(name);
    // This reads the object's own active flag, so a hidden parent does not by itself make the
    // answer false.
    return object != nullptr && object->get_activeSelf();
}

std::string FileOf(const std::string& url)
{
    return url.substr(url.rfind('/') + 1);
}
} // namespace

std::string AppTranscript::CalendarText(int32_t year, int32_t month)
{
    const std::string page = CalendarPage::PageName(year, month);
    char title[16];
    std::snprintf(title, sizeof title, "%04d%s%02d%s", int(year), Names::YearUnit, int(month), Names::MonthUnit);
    // Until its Start has filled it, the page shows the prefab's labels.
    if (LabelOf(page + Names::TitleSuffix) != title)
        return std::string();
    System::DateTime first{};
    first.Ctor(year, month, 1);
    std::string text = "calendar: " + Utf8(FormatDateTime(first, "MMMM yyyy"));
    for (int32_t week = 1; week <= CalendarPage::kWeeks; ++week)
    {
        std::string line;
        bool any = false;
        for (int32_t weekday = 0; weekday < CalendarPage::kWeekdays; ++weekday)
        {
            const std::string cell = CalendarPage::CellName(page, week, weekday);
            const std::string day = LabelOf(CalendarPage::DayLabelName(page, week, weekday));
            const bool today = Shown(cell + Names::TodayMarkSuffixA);
            const bool entry = Shown(cell + Names::EntryMarkSuffix);
            char shown[16];
            // A cell takes five columns while its day has at most two characters: today's 31 with
            // an entry is "[31]+", and a plain 1 is two blanks, the digit and two blanks. Unused
            // mark positions are filled with blanks so that the weeks line up.
            std::snprintf(shown, sizeof shown, "%s%2s%s%s", today ? "[" : " ", day.empty() ? ".." : day.c_str(),
                          today ? "]" : " ", entry ? "+" : " ");
            line += shown;
            any = any || !day.empty();
        }
        // A week without a single day number is left out, such as the last row of a month that
        // needs fewer weeks than the page has. The cut removes the padding after the last cell.
        if (any)
            text += "\n " + line.substr(0, line.find_last_not_of(' ') + 1);
    }
    return text;
}

void AppTranscript::PrintChanged(System::String*& kept, const std::string& text)
{
    // Empty text returns before the kept copy is touched, so a list that disappears and comes back
    // unchanged is not logged a second time.
    if (text.empty() || (kept != nullptr && Utf8(kept) == text))
        return;
    kept = Str(text);
    Print(text);
}

void AppTranscript::LateUpdate()
{
    const System::DateTime month = MonthPageBuilder::get_CurrentMonth();
    PrintChanged(m_Calendar, CalendarText(month.get_Year(), month.get_Month()));

    // Once the form's start shows a time.
    if (!LabelOf(Names::FormStartName).empty())
        PrintChanged(m_Form, "form: start " + LabelOf(Names::FormStartName) + ", end " + LabelOf(Names::FormEndName));

    std::string list;
    if (RovedEngine::GameObject* content = FindObject(Names::ListContainerName))
    {
        RovedEngine::Transform* groups = content->get_transform();
        for (int32_t i = 0; i < groups->get_childCount(); ++i)
        {
            // Labels are looked up by paths made from the names found here, so the objects' names
            // must fit the suffixes in ScheduleNames.
            const std::string group = Utf8(groups->GetChild(i)->get_gameObject()->get_name());
            list += std::string(list.empty() ? "" : "\n") + "list: " + LabelOf(group + Names::HeaderSuffix) + " " +
                    LabelOf(group + Names::GroupTitleSuffix) + " " + LabelOf(group + Names::GroupStartSuffix) + "-" +
                    LabelOf(group + Names::GroupEndSuffix);
            RovedEngine::Transform* entries = groups->GetChild(i);
            for (int32_t k = 0; k < entries->get_childCount(); ++k)
            {
                const std::string entry = Utf8(entries->GetChild(k)->get_gameObject()->get_name());
                // Searching backwards from position 0 can match at the start only, so this is a
                // prefix test; children named otherwise are passed over.
                if (entry.rfind(Names::EntryName, 0) != 0)
                    continue;
                const std::string path = group + "/" + entry;
                // The line break needs no condition here, because the group's own line is already
                // in the text.
                list += "\nlist:   " + LabelOf(path + Names::EntryTitleSuffix) + " " +
                        LabelOf(path + Names::EntryStartSuffix) + "-" + LabelOf(path + Names::EntryEndSuffix);
            }
        }
    }
    PrintChanged(m_List, list);

    std::string rows;
    if (RovedEngine::GameObject* view = FindObject(kListSampleName))
        if (RecyclingList* recycling = view->GetComponent<RecyclingList>())
        {
            const RowRange range = recycling->get_VisibleRowRange();
            // The end is exclusive: start 3 and count 4 cover rows 3 to 6. A row whose cell is not
            // a VisibilityCounterCell is left out.
            for (int32_t row = range.start; row < range.start + range.count; ++row)
                if (auto* cell = As<VisibilityCounterCell>(recycling->FindCellOfRow(row)))
                    rows += std::string(rows.empty() ? "list sample: " : " | ") + Utf8(cell->rowLabel->get_text()) +
                            " " + Utf8(cell->get_gameObject()->get_name());
        }
    PrintChanged(m_ListSample, rows);
}

void AppTranscript::CallOnLoaded(System::String* url)
{
    WebViewScreen* screen = get_gameObject()->GetComponent<WebViewScreen>();
    // With no WebViewScreen beside this component the margin is logged as 0.
    Print("web page loaded: " + FileOf(Utf8(url)) + ", top margin " +
          std::to_string(screen != nullptr ? screen->get_TopMargin() : 0));
}

void AppTranscript::CallOnError(System::String* text)
{
    Print("web page failed: " + Utf8(text));
}

void AppTranscript::Describe(ClassBuilder<AppTranscript>& c)
{
    using Self = AppTranscript;
    // The kept texts are not serialized, so a run starts with none and logs the first state it
    // sees.
    c.Name(kAppNamespace, "AppTranscript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Calendar, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Form, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_List, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ListSample, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(CallOnLoaded)
        .RI2VAR_METHOD(CallOnError);
}
} // namespace App
