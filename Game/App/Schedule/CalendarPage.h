#pragma once

// App.CalendarPage: one month page of the schedule's calendar. When the page
// starts it fills its 6 x 7 day cells for the month its name gives
// ("MonthPage" + yyyy + MM), marks today's cell when the month is today's, and
// writes the month title. RegisterEntry (the entry form's confirm) reads the form,
// keeps its title label, start and end for the entry list, marks the start day's
// cell on its month page and slides the form closed.

#include "External/ManagedRuntime/DateTime.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Graphics/Text.h"

namespace App
{
struct CalendarPage : RovedEngine::MonoBehaviour
{
    System::String* yearDigits;
    System::String* monthDigits;
    System::String* pageName;
    RovedEngine::GameObject* titleObject;

    static constexpr int32_t kWeeks = 6;
    static constexpr int32_t kWeekdays = 7;

    static inline System::DateTime SelectedStart;
    static inline System::DateTime SelectedEnd;
    static inline RovedEngine::UI::Text* TitleLabel; // static storage: seen by the collector

    void Start();
    void RegisterEntry();
    static System::DateTime get_SelectedStart() { return SelectedStart; }
    static RovedEngine::UI::Text* get_TitleLabel() { return TitleLabel; }
    static System::DateTime get_SelectedEnd() { return SelectedEnd; }

    // The page of a month, and the parts of its cells.
    static std::string PageName(int32_t year, int32_t month);
    static std::string CellName(const std::string& page, int32_t week, int32_t weekday);
    static std::string DayLabelName(const std::string& page, int32_t week, int32_t weekday);

    static void Describe(ri2var::ClassBuilder<CalendarPage>& c);
};
} // namespace App
