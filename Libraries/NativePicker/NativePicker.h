#pragma once

// The native picker plug-in. Managed code calls the three entry points by name
// (registered by RegisterNativePickerPlugin); answers go to the game object named
// by the last show, through the send-message queue: "ItemPicked" with the row
// index or the picked date's seconds since 1970 (its wall-clock fields read as
// universal time: the wheel runs in GMT) as decimal text, and, on a pad only,
// "PickerCanceled" when the popover is dismissed without a pick.
//
// The headless presenter keeps the picker's state as the view controller would
// and logs each show and hide; the person's choices come from input statements:
//   pick YYYY-MM-DD [HH:MM] | pick HH:MM   the date wheel turned to that value
//   pick-row N                             the item wheel settled on row N
//   picker-outside                         a tap outside the picker

#include <cstdint>
#include <string>
#include <vector>

extern "C"
{
void NativePickerShow(int32_t mode, const char** items, int32_t itemCount, int64_t selected, int32_t x, int32_t y,
                      int32_t width, int32_t height, const char* gameObject);
void NativePickerHide();
bool NativePickerIsIphone();
}

// Registers the entry points and the input statements; once, before the input
// script is read.
void RegisterNativePickerPlugin();

// What the picker shows, as the view controller keeps it.
struct NativePickerState
{
    bool shown = false;
    int32_t mode = 2; // the controller's mode after it loads
    std::vector<std::string> items;
    int64_t selected = 0;
    // The anchor in points (a pad's popover only).
    float x = 0, y = 0, width = 0, height = 0;
    std::string gameObject;
    bool pickedSinceShown = false;
    int32_t shows = 0;
    int32_t hides = 0;
};
const NativePickerState& GetNativePickerState();
// Back to a picker never shown (tests).
void ResetNativePicker();

// The person's choices (what the input statements do). Each answers only while
// the picker is shown, as a wheel can only be turned then.
// The date wheel set to the wall-clock fields given; a field left out (-1) keeps
// the wheel's own.
void NativePickerTurnDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
void NativePickerSelectRow(int32_t row);
void NativePickerTapOutside();
