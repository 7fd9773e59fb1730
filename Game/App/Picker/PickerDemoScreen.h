#pragma once

// App.PickerDemoScreen: an immediate-mode screen trying every kind of native
// picker: a column of buttons (dates, times and items, now or preset), each with
// a label under it showing the last answer or that it was canceled, and on a
// phone a button beside the first that hides the picker.

#include "Managed/Engine/IMGUI/GUIStyle.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
struct PickerDemoScreen : RovedEngine::MonoBehaviour
{
    System::String* dateText;
    System::String* fixedDateText;
    System::String* timeText;
    System::String* fixedTimeText;
    ri2var::Array<System::String*>* items;
    System::String* itemText;
    System::String* presetItemText;
    System::String* dateTimeText;
    System::String* fixedDateTimeText;
    RovedEngine::GUIStyle* labelStyle;

    static constexpr const char* kInitialText = "(nothing yet)";
    static constexpr const char* kCancelText = "(canceled)";
    static constexpr const char* DemoDatePattern = "yyyy-MM-dd";
    static constexpr const char* DemoTimePattern = "HH:mm";
    static constexpr const char* DemoDateTimePattern = "yyyy-MM-dd HH:mm";
    static constexpr int32_t kControls = 16;

    void Ctor();
    void Start();
    void OnGUI();
    // Control i (0 the first button) on a screen W pixels wide.
    static RovedEngine::Rect ControlRect(int32_t screenWidth, int32_t index);
    static RovedEngine::Rect GuiRectToScreen(RovedEngine::Rect rect);

    void OnDatePicked(int64_t seconds);
    void OnDateCanceled();
    void OnFixedDatePicked(int64_t seconds);
    void OnFixedDateCanceled();
    void OnTimePicked(int64_t seconds);
    void OnTimeCanceled();
    void OnFixedTimePicked(int64_t seconds);
    void OnFixedTimeCanceled();
    void OnItemPicked(int64_t index);
    void OnItemCanceled();
    void OnPresetItemPicked(int64_t index);
    void OnPresetItemCanceled();
    void OnDateTimePicked(int64_t seconds);
    void OnDateTimeCanceled();
    void OnFixedDateTimePicked(int64_t seconds);
    void OnFixedDateTimeCanceled();
    void OnHidden() {}

    static void Describe(ri2var::ClassBuilder<PickerDemoScreen>& c);

private:
    System::String* ItemAt(int64_t index);
};
} // namespace App
