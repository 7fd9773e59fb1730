#include "Game/App/Schedule/ScheduleEntryBuilder.h"

#include "Game/App/AppText.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/Engine/Resources.h"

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

std::string DayKey(System::DateTime date)
{
    char key[16];
    std::snprintf(key, sizeof key, "%d%02d%02d", date.get_Year(), date.get_Month(), date.get_Day());
    return key;
}

void Adopt(RovedEngine::GameObject* child, RovedEngine::GameObject* parent)
{
    child->get_transform()->SetParent(parent->get_transform());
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
    System::String* startTime = FormatDateTime(start, Names::kTimeDisplayPattern);
    System::String* endTime = FormatDateTime(end, Names::kTimeDisplayPattern);
    const std::string day = DayKey(start);

    if (RovedEngine::GameObject* group = RovedEngine::GameObject::Find(Str(Names::kDayGroupPath + day)))
    {
        RovedEngine::GameObject* copy = Instantiated(Names::kEntryPrefabPath);
        char minute[8];
        std::snprintf(minute, sizeof minute, "%02d%02d", start.get_Hour(), start.get_Minute());
        const std::string name = std::string(Names::kEntryName) + day + minute;
        copy->set_name(Str(name));
        RovedEngine::GameObject* entry = FindRequiredObject(name);
        Adopt(entry, group);
        // The new entry sits under its day's group: found by its path from there.
        const std::string path = Names::kDayGroupPath + day + "/" + name;
        SetLabel(path + Names::kEntryTitleSuffix, title);
        SetLabel(path + Names::kEntryStartSuffix, startTime);
        SetLabel(path + Names::kEntryEndSuffix, endTime);
        return;
    }

    RovedEngine::GameObject* copy = Instantiated(Names::kDayGroupPrefabPath);
    const std::string name = std::string(Names::kDayGroupName) + day;
    copy->set_name(Str(name));
    Log("schedule entry at " + Utf8(FormatDateTime(start)));
    RovedEngine::GameObject* group = FindRequiredObject(name);
    Adopt(group, FindRequiredObject(Names::kListContainerName));
    const System::DateTime shownMonth = MonthPageBuilder::get_CurrentMonth();
    char month[8];
    std::snprintf(month, sizeof month, "%02d", shownMonth.get_Month());
    SetLabel(Names::kMonthTitleName,
             Str(std::to_string(shownMonth.get_Year()) + Names::kYearUnit + month + Names::kMonthUnit));
    SetLabel(name + Names::kHeaderSuffix,
             Str(std::to_string(start.get_Year()) + Names::kYearUnit + std::to_string(start.get_Month()) +
                 Names::kMonthUnit + std::to_string(start.get_Day()) + Names::kDayUnit +
                 Utf8(FormatDateTime(start, Names::kWeekdayPattern)) + Names::kHeaderClose));
    SetLabel(name + Names::kGroupTitleSuffix, title);
    SetLabel(name + Names::kGroupStartSuffix, startTime);
    SetLabel(name + Names::kGroupEndSuffix, endTime);
}

void ScheduleEntryBuilder::Describe(ClassBuilder<ScheduleEntryBuilder>& c)
{
    using Self = ScheduleEntryBuilder;
    c.Name(kAppNamespace, "ScheduleEntryBuilder").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(AddEntry);
}
} // namespace App
