/*
 * Draws a trial screen with immediate-mode GUI: eight buttons that open native pickers, each with
 * a label row below it for the answer. OnGUI lays out the rows anew on each call and passes the
 * pressed row's rectangle and two delegates to the shared bridge. The answer comes later through
 * one of the delegates, which writes a text field, and the next OnGUI pass shows it. Ctor fills
 * the texts and items and Start makes the label style, so both have to come before the first draw.
 * A live bridge is needed throughout, since OnGUI queries it even when no button is pressed.
 */
#include "Game/App/Picker/PickerDemoScreen.h"

#include "Game/App/AppText.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/IMGUI/GUI.h"

using namespace ri2var;
using RovedEngine::Rect;

namespace App
{
namespace
{
constexpr const char* kItems[] = {"Apple", "Banana", "Cherry"};
constexpr const char* kDateCaption = "Date: ";
constexpr const char* kTimeCaption = "Time: ";
constexpr const char* kItemCaption = "Item: ";
constexpr const char* kHideCaption = "Hide";

using Picked = NativePickerBridge::PickedCallback;
using Canceled = NativePickerBridge::CanceledCallback;

// op_Implicit is the engine's liveness test: it is false for null and also for a destroyed object,
// which a plain pointer comparison would let through.
NativePickerBridge* Bridge()
{
    NativePickerBridge* bridge = NativePickerBridge::get_Instance();
    if (!RovedEngine::Object::op_Implicit(bridge))
        RaiseNullReference();
    return bridge;
}

// Reads the seconds as wall-clock fields, the same way they were sent, so no time zone is applied:
// 53,100 turns back into 14:45 on 1970-01-01.
System::String* DateAnswer(int64_t seconds, const char* pattern)
{
    return FormatDateTime(NativePickerBridge::FromUnixSeconds(seconds), pattern);
}
} // namespace

void PickerDemoScreen::Ctor()
{
    items = NewArray<System::String*>(std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); ++i)
        items->Data()[i] = Str(kItems[i]);
    // The eight answer fields share one starting text; Start then replaces the one in dateText
    // with today's date, and the others keep it until their picker answers.
    for (System::String** field : {&dateText, &fixedDateText, &timeText, &fixedTimeText, &itemText, &presetItemText,
                                   &dateTimeText, &fixedDateTimeText})
        *field = Str(kInitialText);
}

void PickerDemoScreen::Start()
{
    // Made once and reused by all label rows, instead of one style per draw.
    labelStyle = New<RovedEngine::GUIStyle>();
    labelStyle->set_alignment(RovedEngine::TextAnchor::MiddleCenter);
    labelStyle->get_normal()->set_textColor(RovedEngine::Color{1, 1, 1, 1});
    dateText = FormatDateTime(System::DateTime::get_Now(), DemoDatePattern);
}

// Rows are stacked without gaps from one step below the top, each half the screen wide and
// centred. On a 750-pixel-wide screen the step is 750 / 14 = 53 in whole division, so row 0 lies
// at x 187.5, y 53 and is 375 wide, and row 15 lies at y 16 * 53 = 848. The row height follows
// from the screen's width, not from its height.
Rect PickerDemoScreen::ControlRect(int32_t screenWidth, int32_t index)
{
    const int32_t w = screenWidth;
    const float step = float(w / 14);
    return Rect{float(w - w / 2) * 0.5f, step * float(index + 1), float(w / 2), step};
}

Rect PickerDemoScreen::GuiRectToScreen(Rect rect)
{
    return DateTimeField::GuiRectToScreen(rect);
}

System::String* PickerDemoScreen::ItemAt(int64_t index)
{
    // The index comes back from the plug-in and the array is read through its raw data pointer, so
    // the range is checked here: with three items, 0 to 2 pass, while -1 or 3 raises.
    if (index < 0 || index >= items->get_Length())
        RaiseIndexOutOfRange();
    return items->Data()[index];
}

void PickerDemoScreen::OnGUI()
{
    using Self = PickerDemoScreen;
    const int32_t w = RovedEngine::Screen::get_width();
    // The result is true only on the pass in which the button is clicked, so one click opens one
    // picker.
    auto button = [&](int32_t index, const char* caption) {
        return RovedEngine::GUI::DrawButton(ControlRect(w, index), Str(caption));
    };
    auto label = [&](int32_t index, const char* caption, System::String* text) {
        RovedEngine::GUI::DrawLabel(ControlRect(w, index), Str(caption + Utf8(text)), labelStyle);
    };
    // Callers pass the row of their own button, which places the picker at the control that opened
    // it.
    auto anchor = [&](int32_t index) { return GuiRectToScreen(ControlRect(w, index)); };
    // The method is a template argument that cannot be deduced from an empty argument list, hence
    // the explicit operator() at each use. Each delegate is bound to this screen.
    auto picked = [&]<auto Method>() { return MakeDelegate<Picked, Method>(this); };
    auto canceled = [&]<auto Method>() { return MakeDelegate<Canceled, Method>(this); };

    if (button(0, "Date (today)"))
        Bridge()->ShowDatePicker(System::DateTime::get_Now(), anchor(0), picked.operator()<&Self::OnDatePicked>(),
                                 canceled.operator()<&Self::OnDateCanceled>());
    // The hide button shares row 0 and starts where the date button ends: at a width of 750 that
    // is 187.5 + 375 = 562.5, and with a width of 750 / 4 = 187 it ends at 749.5, just inside the
    // screen.
    if (Bridge()->IsIphone())
    {
        Rect hide = ControlRect(w, 0);
        hide.x += hide.width;
        hide.width = float(w / 4);
        if (RovedEngine::GUI::DrawButton(hide, Str(kHideCaption)))
            Bridge()->HidePicker();
    }
    label(1, kDateCaption, dateText);
    if (button(2, "Date 2012-12-23"))
        Bridge()->ShowDatePicker(NativePickerBridge::MakeDate(2012, 12, 23), anchor(2),
                                 picked.operator()<&Self::OnFixedDatePicked>(),
                                 canceled.operator()<&Self::OnFixedDateCanceled>());
    label(3, kDateCaption, fixedDateText);
    if (button(4, "Time (now)"))
        Bridge()->ShowTimePicker(System::DateTime::get_Now(), anchor(4), picked.operator()<&Self::OnTimePicked>(),
                                 canceled.operator()<&Self::OnTimeCanceled>());
    label(5, kTimeCaption, timeText);
    if (button(6, "Time 14:45"))
        Bridge()->ShowTimePicker(NativePickerBridge::MakeTime(14, 45, 0), anchor(6),
                                 picked.operator()<&Self::OnFixedTimePicked>(),
                                 canceled.operator()<&Self::OnFixedTimeCanceled>());
    label(7, kTimeCaption, fixedTimeText);
    if (button(8, "Item"))
        Bridge()->ShowItemPicker(items, anchor(8), picked.operator()<&Self::OnItemPicked>(),
                                 canceled.operator()<&Self::OnItemCanceled>());
    label(9, kItemCaption, itemText);
    // Index 1 preselects Banana; the plain item row above passes no index, which the bridge sends
    // as -1.
    if (button(10, "Item (second preset)"))
        Bridge()->ShowItemPicker(items, 1, anchor(10), picked.operator()<&Self::OnPresetItemPicked>(),
                                 canceled.operator()<&Self::OnPresetItemCanceled>());
    label(11, kItemCaption, presetItemText);
    if (button(12, "Date and time (now)"))
        Bridge()->ShowDateTimePicker(System::DateTime::get_Now(), anchor(12),
                                     picked.operator()<&Self::OnDateTimePicked>(),
                                     canceled.operator()<&Self::OnDateTimeCanceled>());
    label(13, kDateCaption, dateTimeText);
    if (button(14, "Date and time 2012-12-23 13:45"))
        Bridge()->ShowDateTimePicker(NativePickerBridge::MakeDateTime(2012, 12, 23, 13, 45, 0), anchor(14),
                                     picked.operator()<&Self::OnFixedDateTimePicked>(),
                                     canceled.operator()<&Self::OnFixedDateTimeCanceled>());
    label(15, kDateCaption, fixedDateTimeText);
}

// Each pair of handlers writes one field, so an answer changes one label and leaves the other rows
// alone. A cancel replaces an earlier answer instead of keeping it.
void PickerDemoScreen::OnDatePicked(int64_t seconds) { dateText = DateAnswer(seconds, DemoDatePattern); }
void PickerDemoScreen::OnDateCanceled() { dateText = Str(kCancelText); }
void PickerDemoScreen::OnFixedDatePicked(int64_t seconds) { fixedDateText = DateAnswer(seconds, DemoDatePattern); }
void PickerDemoScreen::OnFixedDateCanceled() { fixedDateText = Str(kCancelText); }
void PickerDemoScreen::OnTimePicked(int64_t seconds) { timeText = DateAnswer(seconds, DemoTimePattern); }
void PickerDemoScreen::OnTimeCanceled() { timeText = Str(kCancelText); }
void PickerDemoScreen::OnFixedTimePicked(int64_t seconds) { fixedTimeText = DateAnswer(seconds, DemoTimePattern); }
void PickerDemoScreen::OnFixedTimeCanceled() { fixedTimeText = Str(kCancelText); }
// Item handlers receive a position in items, not seconds, although the delegate type is the same
// as for dates.
void PickerDemoScreen::OnItemPicked(int64_t index) { itemText = ItemAt(index); }
void PickerDemoScreen::OnItemCanceled() { itemText = Str(kCancelText); }
void PickerDemoScreen::OnPresetItemPicked(int64_t index) { presetItemText = ItemAt(index); }
void PickerDemoScreen::OnPresetItemCanceled() { presetItemText = Str(kCancelText); }
void PickerDemoScreen::OnDateTimePicked(int64_t seconds) { dateTimeText = DateAnswer(seconds, DemoDateTimePattern); }
void PickerDemoScreen::OnDateTimeCanceled() { dateTimeText = Str(kCancelText); }
void PickerDemoScreen::OnFixedDateTimePicked(int64_t seconds)
{
    fixedDateTimeText = DateAnswer(seconds, DemoDateTimePattern);
}
void PickerDemoScreen::OnFixedDateTimeCanceled() { fixedDateTimeText = Str(kCancelText); }

// The texts, the items and the style are marked as not serialized, since Ctor and Start build them
// again for each new screen.
void PickerDemoScreen::Describe(ClassBuilder<PickerDemoScreen>& c)
{
    using Self = PickerDemoScreen;
    c.Name(kAppNamespace, "PickerDemoScreen")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(dateText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(fixedDateText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(timeText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(fixedTimeText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(items, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(itemText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(presetItemText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(dateTimeText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(fixedDateTimeText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(labelStyle, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnGUI, kMethodPrivate)
        .RI2VAR_METHOD(GuiRectToScreen)
        .RI2VAR_METHOD(OnDatePicked)
        .RI2VAR_METHOD(OnDateCanceled)
        .RI2VAR_METHOD(OnFixedDatePicked)
        .RI2VAR_METHOD(OnFixedDateCanceled)
        .RI2VAR_METHOD(OnTimePicked)
        .RI2VAR_METHOD(OnTimeCanceled)
        .RI2VAR_METHOD(OnFixedTimePicked)
        .RI2VAR_METHOD(OnFixedTimeCanceled)
        .RI2VAR_METHOD(OnItemPicked)
        .RI2VAR_METHOD(OnItemCanceled)
        .RI2VAR_METHOD(OnPresetItemPicked)
        .RI2VAR_METHOD(OnPresetItemCanceled)
        .RI2VAR_METHOD(OnDateTimePicked)
        .RI2VAR_METHOD(OnDateTimeCanceled)
        .RI2VAR_METHOD(OnFixedDateTimePicked)
        .RI2VAR_METHOD(OnFixedDateTimeCanceled)
        .RI2VAR_METHOD(OnHidden);
}
} // namespace App
