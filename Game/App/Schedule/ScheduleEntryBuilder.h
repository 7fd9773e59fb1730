#pragma once

// App.ScheduleEntryBuilder: adds the entry the form registered (CalendarPage's
// selection) to the list below the calendar: the first entry of a day makes the
// day's group, with the entry's labels in it; each further entry of that day goes
// under the group as an entry of its own. The list lives in the scene only.

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
struct ScheduleEntryBuilder : RovedEngine::MonoBehaviour
{
    void AddEntry();
    static void Describe(ri2var::ClassBuilder<ScheduleEntryBuilder>& c);
};
} // namespace App
