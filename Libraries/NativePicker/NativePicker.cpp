#include "Libraries/NativePicker/NativePicker.h"

#include "External/ManagedRuntime/PluginImport.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIScreen.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace
{
constexpr const char* kPickedMessage = "ItemPicked";
constexpr const char* kCanceledMessage = "PickerCanceled";

NativePickerState gState;

bool IsPhone()
{
    return UIDevice::CurrentDevice().UserInterfaceIdiom() == UIUserInterfaceIdiomPhone;
}

bool IsDateMode(int32_t mode)
{
    return mode == 1 || mode == 2 || mode == 3;
}

// The formatter's pattern of a date mode.
const char* PatternOf(int32_t mode)
{
    return mode == 1 ? "%Y-%m-%d" : mode == 2 ? "%H:%M" : "%Y-%m-%d %H:%M";
}

// ---- The view controller ----

void SetMode(int32_t mode)
{
    gState.mode = mode;
}

void SetSelectedItem(int64_t value)
{
    gState.selected = value;
}

// Selection report: the value's text to the receiver, and it counts as a pick.
void ReportSelection(int64_t value)
{
    const std::string text = std::to_string(value);
    gState.pickedSinceShown = true;
    PostNativeMessage(gState.gameObject.c_str(), kPickedMessage, text.c_str());
}

// ---- The days of the wheel (universal time) ----

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

bool IsRealDate(int32_t year, int32_t month, int32_t day)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// ---- The input statements ----

template <typename Number> bool ReadWhole(std::string_view text, Number& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

struct PickFields
{
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1;
};

bool ReadDate(std::string_view word, PickFields& fields)
{
    return word.size() == 10 && word[4] == '-' && word[7] == '-' && ReadWhole(word.substr(0, 4), fields.year) &&
           ReadWhole(word.substr(5, 2), fields.month) && ReadWhole(word.substr(8, 2), fields.day) &&
           IsRealDate(fields.year, fields.month, fields.day);
}

bool ReadTime(std::string_view word, PickFields& fields)
{
    return word.size() == 5 && word[2] == ':' && ReadWhole(word.substr(0, 2), fields.hour) &&
           ReadWhole(word.substr(3, 2), fields.minute) && fields.hour < 24 && fields.minute < 60;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "HH:MM".
bool ReadPick(const std::string& arguments, PickFields& fields)
{
    const std::string_view text = arguments;
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return ReadDate(text, fields) || ReadTime(text, fields);
    return ReadDate(text.substr(0, space), fields) && ReadTime(text.substr(space + 1), fields);
}

void RegisterStatements()
{
    UIInputScript::RegisterAccessory(UIInputAccessory{
        "pick", "FRAME pick YYYY-MM-DD [HH:MM] | HH:MM   turn the native picker's date wheel",
        [](const std::string& arguments, std::string& error)
        {
            PickFields fields;
            if (ReadPick(arguments, fields))
                return true;
            error = "needs a real date YYYY-MM-DD, a time HH:MM or both, not '" + arguments + "'";
            return false;
        },
        [](const std::string& arguments)
        {
            PickFields f;
            if (ReadPick(arguments, f))
                NativePickerTurnDate(f.year, f.month, f.day, f.hour, f.minute);
        }});
    UIInputScript::RegisterAccessory(UIInputAccessory{
        "pick-row", "FRAME pick-row N   settle the native picker's item wheel on row N",
        [](const std::string& arguments, std::string& error)
        {
            int32_t row = 0;
            if (ReadWhole(std::string_view(arguments), row) && row >= 0)
                return true;
            error = "needs a row number from 0, not '" + arguments + "'";
            return false;
        },
        [](const std::string& arguments)
        {
            int32_t row = 0;
            if (ReadWhole(std::string_view(arguments), row))
                NativePickerSelectRow(row);
        }});
    UIInputScript::RegisterAccessory(UIInputAccessory{
        "picker-outside", "FRAME picker-outside   tap outside the native picker",
        [](const std::string& arguments, std::string& error)
        {
            if (arguments.empty())
                return true;
            error = "takes no arguments";
            return false;
        },
        [](const std::string&) { NativePickerTapOutside(); }});
}
} // namespace

// ---- The entry points ----

extern "C" void NativePickerShow(int32_t mode, const char** items, int32_t itemCount, int64_t selected, int32_t x,
                                 int32_t y, int32_t width, int32_t height, const char* gameObject)
{
    char line[64];
    std::snprintf(line, sizeof line, "selected item: %lli", static_cast<long long>(selected));
    LogString(line);
    const float scale = float(UIScreen::MainScreen().Scale());
    std::vector<std::string> list;
    for (int32_t i = 0; i < itemCount && items != nullptr; ++i)
        list.emplace_back(items[i] != nullptr ? items[i] : "");
    gState.gameObject = gameObject != nullptr ? gameObject : "";
    ++gState.shows;
    if (!IsPhone())
    {
        gState.x = float(x) / scale;
        gState.y = float(y) / scale;
        gState.width = float(width) / scale;
        gState.height = float(height) / scale;
        gState.pickedSinceShown = false;
        SetMode(mode);
        gState.items = std::move(list);
        SetSelectedItem(selected);
        gState.shown = true;
    }
    else if (!gState.shown)
    {
        // A panel already on screen keeps its mode, rows and selection: only the
        // slide-in is played again.
        SetMode(mode);
        gState.items = std::move(list);
        SetSelectedItem(selected);
        gState.shown = true;
    }
    std::snprintf(line, sizeof line, "native picker: shown (mode %d, %lld)", int(gState.mode),
                  static_cast<long long>(gState.selected));
    LogString(std::string(line) + (IsPhone() ? " sliding in" : " in a popover") + " for " + gState.gameObject);
}

extern "C" void NativePickerHide()
{
    // A pad's popover closes only through the person.
    if (!IsPhone() || !gState.shown)
        return;
    gState.shown = false;
    ++gState.hides;
    LogString("native picker: hidden");
}

extern "C" bool NativePickerIsIphone()
{
    return IsPhone();
}

void RegisterNativePickerPlugin()
{
    ri2var::RegisterPluginEntryPoint("NativePickerShow", reinterpret_cast<const void*>(&NativePickerShow));
    ri2var::RegisterPluginEntryPoint("NativePickerHide", reinterpret_cast<const void*>(&NativePickerHide));
    ri2var::RegisterPluginEntryPoint("NativePickerIsIphone", reinterpret_cast<const void*>(&NativePickerIsIphone));
    RegisterStatements();
}

const NativePickerState& GetNativePickerState()
{
    return gState;
}

void ResetNativePicker()
{
    gState = NativePickerState{};
}

// ---- The person's choices ----

void NativePickerTurnDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    if (!gState.shown || !IsDateMode(gState.mode))
    {
        LogString("native picker: no date wheel is shown to turn");
        return;
    }
    // The wheel's own fields, in universal time, where the statement gives none.
    const int64_t current = gState.selected;
    const int64_t days = (current >= 0 ? current : current - 86'399) / 86'400;
    const int64_t secondOfDay = current - days * 86'400;
    const time_t whole = time_t(days * 86'400);
    struct tm wheel;
    ::gmtime_r(&whole, &wheel);
    const int32_t y = year >= 0 ? year : wheel.tm_year + 1900;
    const int32_t mo = month >= 0 ? month : wheel.tm_mon + 1;
    const int32_t d = day >= 0 ? day : wheel.tm_mday;
    const int32_t h = hour >= 0 ? hour : int32_t(secondOfDay / 3600);
    const int32_t mi = minute >= 0 ? minute : int32_t(secondOfDay / 60 % 60);
    if (!IsRealDate(y, mo, d))
    {
        LogString("native picker: the wheel has no such date");
        return;
    }
    const int64_t seconds = DaysFromCivil(y, mo, d) * 86'400 + int64_t(h) * 3600 + int64_t(mi) * 60;
    SetSelectedItem(seconds);
    // The formatter keeps the device's own time zone.
    const time_t moment = time_t(seconds);
    struct tm local;
    ::localtime_r(&moment, &local);
    char text[32];
    std::strftime(text, sizeof text, PatternOf(gState.mode), &local);
    LogString(std::string("Selected date ") + text);
    ReportSelection(seconds);
}

void NativePickerSelectRow(int32_t row)
{
    if (!gState.shown || gState.mode != 0)
    {
        LogString("native picker: no item wheel is shown to turn");
        return;
    }
    if (row < 0 || size_t(row) >= gState.items.size())
    {
        LogString("native picker: the item wheel has no row " + std::to_string(row));
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, "Selected component: %i row: %i", 0, int(row));
    LogString(line);
    SetSelectedItem(row);
    ReportSelection(row);
}

void NativePickerTapOutside()
{
    // On a phone the panel stays until the caller hides it.
    if (IsPhone() || !gState.shown)
        return;
    gState.shown = false;
    LogString("native picker: the popover is dismissed");
    if (!gState.pickedSinceShown)
        PostNativeMessage(gState.gameObject.c_str(), kCanceledMessage, "");
}
