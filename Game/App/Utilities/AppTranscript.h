#pragma once

// App.AppTranscript: prints what the app's screens show, so that a headless run
// reads as the demo's transcript:
//   calendar: October 2016          the month page shown, when it or its marks change,
//    .. .. .. .. .. .. ..            then its weeks: a day's number, "[31]" for today,
//                                    "+" after a day with an entry, ".." for a blank cell
//   form: start 2016-10-31 10:30    the entry form's start and end labels, when they change
//   list: 2016.10.31 (Mon) Lunch 10:30-11:30   the day groups of the entry list
//   web page loaded: news.html, top margin 211   the overlay's answers to its object
//   web page failed: <why>
//   list sample: Row 0 Cell1 | Row 1 Cell2 | ...   the recycling list's rows in
//                                    view (its object kListSampleName) and their cells

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
struct AppTranscript : RovedEngine::MonoBehaviour
{
    System::String* m_Calendar;
    System::String* m_Form;
    System::String* m_List;
    System::String* m_ListSample;

    static constexpr const char* kListSampleName = "ListSample";

    void LateUpdate();
    // The web view's answers, sent to the object the transcript shares with the bridge.
    void CallOnLoaded(System::String* url);
    void CallOnError(System::String* text);

    // The month page's weeks as the transcript shows them; empty when the page is missing.
    static std::string CalendarText(int32_t year, int32_t month);
    static void Describe(ri2var::ClassBuilder<AppTranscript>& c);

private:
    // Prints the text when it differs from the one kept, and keeps it.
    static void PrintChanged(System::String*& kept, const std::string& text);
};
} // namespace App
