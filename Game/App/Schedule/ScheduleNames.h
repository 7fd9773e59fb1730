#pragma once

// The names by which the schedule screen's scripts find its objects (with
// GameObject.Find: a name holding '/' is a path below an object of the first
// name), the resource paths of its prefabs, and its date patterns. The scenes and
// prefabs the sample writer makes use the same texts.

namespace App::ScheduleNames
{
// The entry form (DateTimeField, CurrentTimeLabelAndHide, TitleInputCopier, CalendarPage).
constexpr const char FormHintName[] = "EntryFormHint";
constexpr const char FormTitleName[] = "EntryTitleLabel";
constexpr const char FormStartName[] = "EntryStartLabel";
constexpr const char FormEndName[] = "EntryEndLabel";
constexpr const char FormPanelName[] = "EntryForm";

// The month pages (CalendarPage): "MonthPage201610", its cells "MonthPage201610/Week1_0",
// a cell's day label ".../Week1_0/Day1_0", its marks ".../TodayRing", ".../TodayDot",
// ".../EntryMark", the page's title "MonthPage201610/Title".
constexpr const char PagePrefix[] = "MonthPage"; // nine characters: the year starts at 9
constexpr const char WeekInfix[] = "/Week";
constexpr const char IndexSeparator[] = "_";
constexpr const char CellLabelInfix[] = "/Day";
constexpr const char CellLabelSuffix[] = "";
constexpr const char TodayMarkSuffixA[] = "/TodayRing";
constexpr const char TodayMarkSuffixB[] = "/TodayDot";
constexpr const char EntryMarkSuffix[] = "/EntryMark";
constexpr const char TitleSuffix[] = "/Title";
constexpr const char YearUnit[] = ".";
constexpr const char MonthUnit[] = ".";
constexpr const char FrontObjectName[] = "CalendarFront";
// Before the registering object's name; the pages are found anywhere.
constexpr const char RegisterPathPrefix[] = "";

// The month pager (MonthPageBuilder, MonthPager).
constexpr const char PagePrefabPath[] = "Schedule/MonthPage";
constexpr const char PageContainerName[] = "CalendarPages";
constexpr const char ReferenceObjectName[] = "CalendarPageReference";

// The entry list (ScheduleEntryBuilder).
constexpr const char ListContainerName[] = "ScheduleListContent";
constexpr const char DayGroupPath[] = "ScheduleListContent/DayGroup";
constexpr const char DayGroupName[] = "DayGroup";
constexpr const char DayGroupPrefabPath[] = "Schedule/DayGroup";
constexpr const char EntryPrefabPath[] = "Schedule/ScheduleEntry";
constexpr const char EntryName[] = "Entry";
constexpr const char MonthTitleName[] = "ScheduleListMonth";
constexpr const char HeaderSuffix[] = "/Header";
constexpr const char GroupTitleSuffix[] = "/Title";
constexpr const char GroupStartSuffix[] = "/Start";
constexpr const char GroupEndSuffix[] = "/End";
constexpr const char EntryTitleSuffix[] = "/Title";
constexpr const char EntryStartSuffix[] = "/Start";
constexpr const char EntryEndSuffix[] = "/End";
constexpr const char DayUnit[] = "";
constexpr const char WeekdayPattern[] = " (ddd";
constexpr const char HeaderClose[] = ")";
constexpr const char TimeDisplayPattern[] = "HH:mm";
} // namespace App::ScheduleNames
