/*
 * Moves dates and titles between the entry form's labels and its inputs, with the label text
 * itself as the stored value. TogglePicker parses the label to set the wheel, OnDatePicked writes
 * the answer back in the same pattern, and CalendarPage::RegisterEntry reads the finished labels
 * by name. Any code that writes a date label must therefore keep to the display pattern.
 */
#include "Game/App/Schedule/DateTimeFields.h"

#include "External/ManagedRuntime/Text.h"
#include "Game/App/AppText.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/UI/Graphics/Text.h"

using namespace ri2var;

namespace App
{
namespace
{
// Canceling leaves the label as it was.
void IgnoreCancel() {}

// The callback uses no instance, so one delegate, made on first use, serves every field.
System::Action<>* CachedIgnoreCancel()
{
    if (DateTimeField::s_IgnoreCancel == nullptr)
        DateTimeField::s_IgnoreCancel = MakeDelegate<System::Action<>, &IgnoreCancel>();
    return DateTimeField::s_IgnoreCancel;
}

// The engine's bool conversion is also false for a destroyed object whose pointer is not null,
// which a plain null test would let through.
NativePickerBridge* RequireBridge()
{
    NativePickerBridge* bridge = NativePickerBridge::get_Instance();
    if (!RovedEngine::Object::op_Implicit(bridge))
        RaiseNullReference();
    return bridge;
}

// One field of the date, by formatting it with a one-field pattern and reading
// the number back.
int32_t FieldOf(System::DateTime date, const char* pattern)
{
    // The percent sign in patterns such as "%M" is needed: .NET reads a single letter as a
    // standard format, so "d" alone would give a whole short date. For 2024-03-05 14:07, "%d"
    // gives "5" and "%m" gives "7".
    return System::Int32::Parse(FormatDateTime(date, pattern));
}

// Uses the display pattern, so the seconds are dropped and TogglePicker can read the text back.
System::String* NowText()
{
    return FormatDateTime(System::DateTime::get_Now());
}
} // namespace

// The label is tested with the engine's conversion, so a destroyed one raises here too.
RovedEngine::UI::Text* LabelText(RovedEngine::GameObject* label)
{
    if (!RovedEngine::Object::op_Implicit(label))
        RaiseNullReference();
    RovedEngine::UI::Text* text = label->GetComponent<RovedEngine::UI::Text>();
    if (text == nullptr)
        RaiseNullReference();
    return text;
}

// Converts two opposite corners and subtracts them, so that any scaling of the GUI changes the
// size as well as the position.
RovedEngine::Rect DateTimeField::GuiRectToScreen(RovedEngine::Rect rect)
{
    const RovedEngine::Vector2 topLeft = RovedEngine::GUIUtility::GUIPointToScreen(RovedEngine::Vector2{rect.x, rect.y});
    const RovedEngine::Vector2 bottomRight = RovedEngine::GUIUtility::GUIPointToScreen(
        RovedEngine::Vector2{rect.x + rect.width, rect.y + rect.height});
    return RovedEngine::Rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

// Centred across the screen: a width of 750 gives x 187.5, y 53, width 375 and height 53.
RovedEngine::Rect DateTimeField::AnchorRect(int32_t screenWidth)
{
    const int32_t w = screenWidth;
    return RovedEngine::Rect{float(w - w / 2) * 0.5f, float(w / 14), float(w / 2), float(w / 14)};
}

// pickerShown is the only record of whether the wheel is open, and it changes just here and in
// ClosePicker. Both branches flip it after the bridge call, so an exception from that call leaves
// it unchanged.
void DateTimeField::TogglePicker()
{
    if (pickerShown)
    {
        RequireBridge()->HidePicker();
        pickerShown = !pickerShown;
        return;
    }
    const RovedEngine::Rect anchor = GuiRectToScreen(AnchorRect(RovedEngine::Screen::get_width()));
    // Read exactly, in the invariant culture: a label of another form shows nothing.
    const System::DateTime shown = ParseDisplayedDateTime(LabelText(label)->get_text());
    const int32_t year = FieldOf(shown, "yyyy");
    const int32_t month = FieldOf(shown, "%M");
    const int32_t day = FieldOf(shown, "%d");
    const int32_t hour = FieldOf(shown, "%H");
    const int32_t minute = FieldOf(shown, "%m");
    Log("picker from year " + std::to_string(year) + " month " + std::to_string(month) + " day " +
        std::to_string(day) + " hour " + std::to_string(hour) + " minute " + std::to_string(minute));
    // The label carries no seconds, so the wheel starts on a whole minute.
    const System::DateTime start = NativePickerBridge::MakeDateTime(year, month, day, hour, minute, 0);
    RequireBridge()->ShowDateTimePicker(
        start, anchor, MakeDelegate<NativePickerBridge::PickedCallback, &DateTimeField::OnDatePicked>(this),
        CachedIgnoreCancel());
    pickerShown = !pickerShown;
}

// The seconds count from the Unix epoch. The text written here is the value the next opening of
// the wheel starts from.
void DateTimeField::OnDatePicked(int64_t seconds)
{
    LabelText(label)->set_text(FormatDateTime(NativePickerBridge::FromUnixSeconds(seconds)));
}

// Hides without looking at the flag and sets it to false instead of flipping it, so a repeated
// call cannot turn it to true.
void DateTimeField::ClosePicker()
{
    RequireBridge()->HidePicker();
    pickerShown = false;
}

void DateTimeField::Describe(ClassBuilder<DateTimeField>& c)
{
    using Self = DateTimeField;
    // pickerShown is not serialized, so a newly loaded field starts out as closed.
    c.Name(kAppNamespace, "DateTimeField")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(label)
        .RI2VAR_FIELD(pickerShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_IgnoreCancel, kFieldPrivate)
        .RI2VAR_METHOD(TogglePicker)
        .RI2VAR_METHOD(OnDatePicked)
        .RI2VAR_METHOD(ClosePicker)
        .RI2VAR_METHOD(OnSelect)
        .RI2VAR_METHOD(OnDeselect)
        .RI2VAR_METHOD(GuiRectToScreen);
}

void CurrentTimeLabel::ShowCurrentTime()
{
    LabelText(label)->set_text(NowText());
}

void CurrentTimeLabel::Describe(ClassBuilder<CurrentTimeLabel>& c)
{
    using Self = CurrentTimeLabel;
    c.Name(kAppNamespace, "CurrentTimeLabel")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(label)
        .RI2VAR_METHOD(ShowCurrentTime);
}

void CurrentTimeLabelAndHide::ShowCurrentTimeAndHide()
{
    // Set before the hint is looked up, so the label already shows the time if the missing hint
    // raises.
    LabelText(label)->set_text(NowText());
    RovedEngine::GameObject* hint = RovedEngine::GameObject::Find(Str(ScheduleNames::FormHintName));
    if (hint == nullptr)
        RaiseNullReference();
    hint->SetActive(false);
}

void CurrentTimeLabelAndHide::Describe(ClassBuilder<CurrentTimeLabelAndHide>& c)
{
    using Self = CurrentTimeLabelAndHide;
    c.Name(kAppNamespace, "CurrentTimeLabelAndHide")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(label)
        .RI2VAR_METHOD(ShowCurrentTimeAndHide);
}

void TitleInputCopier::CopyTitle()
{
    RovedEngine::GameObject* titleLabel = RovedEngine::GameObject::Find(Str(ScheduleNames::FormTitleName));
    if (input == nullptr)
        RaiseNullReference();
    // The text is kept in lastTitle before the input is emptied. Clearing comes last, so if the
    // label has no text component the exception leaves what was typed in place.
    lastTitle = input->get_text();
    LabelText(titleLabel)->set_text(lastTitle);
    input->set_text(Str(""));
}

void TitleInputCopier::Describe(ClassBuilder<TitleInputCopier>& c)
{
    using Self = TitleInputCopier;
    c.Name(kAppNamespace, "TitleInputCopier")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(lastTitle, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(input)
        .RI2VAR_METHOD(CopyTitle);
}
} // namespace App
