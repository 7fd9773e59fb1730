#pragma once

// The entry form's small components: App.DateTimeField (a label that opens the
// native date-and-time wheel at its value and takes the picked value back),
// App.CurrentTimeLabel and App.CurrentTimeLabelAndHide (the label set to now when
// the form opens), and App.TitleInputCopier (the typed title moved into a label).
// Every date and time shows in the display pattern "yyyy-MM-dd HH:mm".

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Controls/InputField.h"

namespace App
{
struct DateTimeField : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* label;
    bool pickerShown;

    static inline System::Action<>* s_IgnoreCancel; // static storage: seen by the collector

    // Opens the wheel at the label's value, or closes it when it is open.
    void TogglePicker();
    void OnDatePicked(int64_t seconds);
    void ClosePicker();
    void OnSelect() {}
    void OnDeselect() {}
    // From the current GUI clip to the screen.
    static RovedEngine::Rect GuiRectToScreen(RovedEngine::Rect rect);
    // Where the wheel is anchored on a screen W pixels wide: (W - W/2) / 2, W/14,
    // W/2, W/14, with whole divisions.
    static RovedEngine::Rect AnchorRect(int32_t screenWidth);

    static void Describe(ri2var::ClassBuilder<DateTimeField>& c);
};

struct CurrentTimeLabel : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* label;

    void ShowCurrentTime();
    static void Describe(ri2var::ClassBuilder<CurrentTimeLabel>& c);
};

struct CurrentTimeLabelAndHide : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* label;

    void ShowCurrentTimeAndHide();
    static void Describe(ri2var::ClassBuilder<CurrentTimeLabelAndHide>& c);
};

struct TitleInputCopier : RovedEngine::MonoBehaviour
{
    System::String* lastTitle;
    RovedEngine::UI::InputField* input;

    void CopyTitle();
    static void Describe(ri2var::ClassBuilder<TitleInputCopier>& c);
};

// The label object's text component; NullReferenceException when it has none.
RovedEngine::UI::Text* LabelText(RovedEngine::GameObject* label);
} // namespace App
