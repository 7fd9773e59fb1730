#pragma once

// The names by which the schedule screen's scripts find its objects (with
// GameObject.Find: a name holding '/' is a path below an object of the first
// name), the resource paths of its prefabs, and its date patterns. The scenes and
// prefabs the sample writer makes use the same texts.

namespace App::ScheduleNames
{
// The entry form (DateTimeField, CurrentTimeLabelAndHide, TitleInputCopier, CalendarPage).
constexpr const char kFormHintName[] = "EntryFormHint";
constexpr const char kFormTitleName[] = "EntryTitleLabel";
constexpr const char kFormStartName[] = "EntryStartLabel";
constexpr const char kFormEndName[] = "EntryEndLabel";
constexpr const char kFormPanelName[] = "EntryForm";

// The month pages (CalendarPage): "MonthPage201610", its cells "MonthPage201610/Week1_0",
// a cell's day label ".../Week1_0/Day1_0", its marks ".../TodayRing", ".../TodayDot",
// ".../EntryMark", the page's title "MonthPage201610/Title".
constexpr const char kPagePrefix[] = "MonthPage"; // nine characters: the year starts at 9
constexpr const char kWeekInfix[] = "/Week";
constexpr const char kIndexSeparator[] = "_";
constexpr const char kCellLabelInfix[] = "/Day";
constexpr const char kCellLabelSuffix[] = "";
constexpr const char kTodayMarkSuffixA[] = "/TodayRing";
constexpr const char kTodayMarkSuffixB[] = "/TodayDot";
constexpr const char kEntryMarkSuffix[] = "/EntryMark";
constexpr const char kTitleSuffix[] = "/Title";
constexpr const char kYearUnit[] = ".";
constexpr const char kMonthUnit[] = ".";
constexpr const char kFrontObjectName[] = "CalendarFront";
// Before the registering object's name; the pages are found anywhere.
constexpr const char kRegisterPathPrefix[] = "";

// The month pager (MonthPageBuilder, MonthPager).
constexpr const char kPagePrefabPath[] = "Schedule/MonthPage";
constexpr const char kPageContainerName[] = "CalendarPages";
constexpr const char kReferenceObjectName[] = "CalendarPageReference";

// The entry list (ScheduleEntryBuilder).
constexpr const char kListContainerName[] = "ScheduleListContent";
constexpr const char kDayGroupPath[] = "ScheduleListContent/DayGroup";
constexpr const char kDayGroupName[] = "DayGroup";
constexpr const char kDayGroupPrefabPath[] = "Schedule/DayGroup";
constexpr const char kEntryPrefabPath[] = "Schedule/ScheduleEntry";
constexpr const char kEntryName[] = "Entry";
constexpr const char kMonthTitleName[] = "ScheduleListMonth";
constexpr const char kHeaderSuffix[] = "/Header";
constexpr const char kGroupTitleSuffix[] = "/Title";
constexpr const char kGroupStartSuffix[] = "/Start";
constexpr const char kGroupEndSuffix[] = "/End";
constexpr const char kEntryTitleSuffix[] = "/Title";
constexpr const char kEntryStartSuffix[] = "/Start";
constexpr const char kEntryEndSuffix[] = "/End";
constexpr const char kDayUnit[] = "";
constexpr const char kWeekdayPattern[] = " (ddd";
constexpr const char kHeaderClose[] = ")";
constexpr const char kTimeDisplayPattern[] = "HH:mm";
} // namespace App::ScheduleNames
