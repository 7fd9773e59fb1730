/*
 * Copies the entry chosen on the calendar page into prefab objects placed in the scene list. The
 * scene itself is the record: the day's group is looked up by a path built from the start date,
 * and the result decides between adding an entry to that group and making the group. In both
 * branches a copy gets its name before anything looks it up, because the labels are then reached
 * by paths that begin with or contain that name.
 */
#include "Game/App/Schedule/ScheduleEntryBuilder.h"

#include "Game/App/AppText.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/Engine/Loading/Resources.h"

#include <cstdio>

using namespace ri2var;
namespace Names = App::ScheduleNames;

namespace App
{
namespace
{
RovedEngine::GameObject* Instantiated(const char* path)
{
    auto* prefab = Cast<RovedEngine::GameObject>(
        reinterpret_cast<System::Object*>(RovedEngine::Resources::Load(Str(path))));
    return RovedEngine::Object::Instantiate(prefab);
}

void SetLabel(const std::string& name, System::String* text)
{
    LabelText(FindRequiredObject(name))->set_text(text);
}

// Zero padding keeps the dates apart: 11 January 2016 gives 20160111 and 1 November 2016 gives
// 20161101, where unpadded numbers would make 2016111 of both.
std::string DayKey(System::DateTime date)
{
    char key[16];
    std::snprintf(key, sizeof key, "%d%02d%02d", date.get_Year(), date.get_Month(), date.get_Day());
    return key;
}

void Adopt(RovedEngine::GameObject* child, RovedEngine::GameObject* parent)
{
    child->get_transform()->SetParent(parent->get_transform());
    // SetParent with one argument keeps the world scale by changing the local one, so the local
    // scale is put back to 1 afterwards for the child to follow its parent's scale.
    child->get_transform()->set_localScale(RovedEngine::Vector3{1, 1, 1});
}
} // namespace

void ScheduleEntryBuilder::AddEntry()
{
    const System::DateTime start = CalendarPage::get_SelectedStart();
    const System::DateTime end = CalendarPage::get_SelectedEnd();
    RovedEngine::UI::Text* titleLabel = CalendarPage::get_TitleLabel();
    if (titleLabel == nullptr)
        RaiseNullReference();
    System::String* title = titleLabel->get_text();
    System::String* startTime = FormatDateTime(start, Names::TimeDisplayPattern);
    System::String* endTime = FormatDateTime(end, Names::TimeDisplayPattern);
    const std::string day = DayKey(start);

    if (RovedEngine::GameObject* group = RovedEngine::GameObject::Find(Str(Names::DayGroupPath + day)))
    {
        RovedEngine::GameObject* copy = Instantiated(Names::EntryPrefabPath);
        char minute[8];
        // Hour and minute as four digits: an entry at 9:05 on 5 October 2016 is named
        // Entry201610050905.
        std::snprintf(minute, sizeof minute, "%02d%02d", start.get_Hour(), start.get_Minute());
        const std::string name = std::string(Names::EntryName) + day + minute;
        copy->set_name(Str(name));
        RovedEngine::GameObject* entry = FindRequiredObject(name);
        // Must come before the labels are set: their paths lead through the group, so they match
        // only once the entry is its child.
        Adopt(entry, group);
        // The new entry sits under its day's group: found by its path from there.
        const std::string path = Names::DayGroupPath + day + "/" + name;
        SetLabel(path + Names::EntryTitleSuffix, title);
        SetLabel(path + Names::EntryStartSuffix, startTime);
        SetLabel(path + Names::EntryEndSuffix, endTime);
        return;
    }

    RovedEngine::GameObject* copy = Instantiated(Names::DayGroupPrefabPath);
    const std::string name = std::string(Names::DayGroupName) + day;
    copy->set_name(Str(name));
    Log("schedule entry at " + Utf8(FormatDateTime(start)));
    RovedEngine::GameObject* group = FindRequiredObject(name);
    // The next AddEntry for this day searches below the list container, so a group left outside it
    // would not be found and a second one would be made.
    Adopt(group, FindRequiredObject(Names::ListContainerName));
    const System::DateTime shownMonth = MonthPageBuilder::get_CurrentMonth();
    char month[8];
    // The list's title shows the calendar's current month, which need not be the entry's, and pads
    // it (2016.05.); the group's header below uses the start date unpadded (2016.5.).
    std::snprintf(month, sizeof month, "%02d", shownMonth.get_Month());
    SetLabel(Names::MonthTitleName,
             Str(std::to_string(shownMonth.get_Year()) + Names::YearUnit + month + Names::MonthUnit));
    SetLabel(name + Names::HeaderSuffix,
             Str(std::to_string(start.get_Year()) + Names::YearUnit + std::to_string(start.get_Month()) +
                 Names::MonthUnit + std::to_string(start.get_Day()) + Names::DayUnit +
                 Utf8(FormatDateTime(start, Names::WeekdayPattern)) + Names::HeaderClose));
    SetLabel(name + Names::GroupTitleSuffix, title);
    SetLabel(name + Names::GroupStartSuffix, startTime);
    SetLabel(name + Names::GroupEndSuffix, endTime);
}

void ScheduleEntryBuilder::Describe(ClassBuilder<ScheduleEntryBuilder>& c)
{
    using Self = ScheduleEntryBuilder;
    c.Name(kAppNamespace, "ScheduleEntryBuilder").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(AddEntry);
}
} // namespace App
