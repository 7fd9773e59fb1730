/*
 * Turns a picker's content into pixels, and a press on those pixels back into a row or a step of a
 * field. Drawing and hit testing share FirstShownPickerRow for the rows in view and PickerFieldsOf
 * for the columns side by side, which keeps the two in agreement. Mode 0 is the list of items;
 * modes 1 to 3 show a date, split into fields by PickerDateOf and stepped by TurnPickerField. No
 * state is kept between calls: the caller passes the content in and gets a value back.
 */
#include "Libraries/NativePicker/PickerPanel.h"

#include "Libraries/OverlayCanvas/OverlayCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
// The month must be 1 to 12, since it indexes the table. February has 29 days in 2024 and 2000 but
// 28 in 1900, a century not divisible by 400.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Wraps a value into the "count" numbers from "first" on. The second remainder is needed because
// C++ keeps the sign of a negative one: month 0 gives -1 % 12 = -1, then 11, and so month 12.
int32_t Around(int32_t value, int32_t first, int32_t count)
{
    return first + ((value - first) % count + count) % count;
}

constexpr uint8_t kBackground[3] = {0xF2, 0xF2, 0xF4};
constexpr uint8_t kBand[3] = {0xCF, 0xDF, 0xFA};
constexpr uint8_t kRule[3] = {0xB8, 0xB8, 0xBE};
constexpr uint8_t kText[3] = {0x1C, 0x1C, 0x1E};
constexpr uint8_t kNeighbour[3] = {0x8A, 0x8A, 0x90};

std::string FieldText(const PickerDate& date, PickerField field)
{
    char text[16];
    switch (field)
    {
    case PickerField::Year:
        std::snprintf(text, sizeof text, "%04d", date.year);
        break;
    case PickerField::Month:
        std::snprintf(text, sizeof text, "%02d", date.month);
        break;
    case PickerField::Day:
        std::snprintf(text, sizeof text, "%02d", date.day);
        break;
    case PickerField::Hour:
        std::snprintf(text, sizeof text, "%02d", date.hour);
        break;
    case PickerField::Minute:
        std::snprintf(text, sizeof text, "%02d", date.minute);
        break;
    }
    return text;
}
} // namespace

PickerDate PickerDateOf(int64_t seconds)
{
    // Rounds down to the day, where plain division would round towards zero: second -1 becomes day
    // -1 with 86399 seconds left, so 23:59 on 31 December 1969.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86'399) / 86'400;
    const int64_t secondOfDay = seconds - days * 86'400;
    const time_t whole = time_t(days * 86'400);
    struct tm wheel;
    ::gmtime_r(&whole, &wheel);
    return PickerDate{wheel.tm_year + 1900, wheel.tm_mon + 1, wheel.tm_mday, int32_t(secondOfDay / 3600),
                      int32_t(secondOfDay / 60 % 60)};
}

std::vector<PickerField> PickerFieldsOf(int32_t mode)
{
    switch (mode)
    {
    case 1:
        return {PickerField::Year, PickerField::Month, PickerField::Day};
    case 2:
        return {PickerField::Hour, PickerField::Minute};
    case 3:
        return {PickerField::Year, PickerField::Month, PickerField::Day, PickerField::Hour, PickerField::Minute};
    default:
        // The item wheel and unknown modes have no columns; the callers take the empty list as
        // nothing to draw or press.
        return {};
    }
}

PickerDate TurnPickerField(PickerDate date, PickerField field, int32_t step)
{
    switch (field)
    {
    case PickerField::Year:
        // The year stops at its ends instead of wrapping, so at 9999 the value drawn below it is
        // 9999 again.
        date.year = std::clamp(date.year + step, 1, 9999);
        break;
    case PickerField::Month:
        date.month = Around(date.month + step, 1, 12);
        break;
    case PickerField::Day:
        date.day = Around(date.day + step, 1, DaysInMonth(date.year, date.month));
        break;
    case PickerField::Hour:
        date.hour = Around(date.hour + step, 0, 24);
        break;
    case PickerField::Minute:
        date.minute = Around(date.minute + step, 0, 60);
        break;
    }
    // A change of month or year can leave the day too high: 31 March turned to April becomes the
    // 30th, and 29 February 2024 turned to 2025 the 28th.
    date.day = std::min(date.day, DaysInMonth(date.year, date.month));
    return date;
}

int32_t FirstShownPickerRow(int32_t rowCount, int64_t selected)
{
    // With 10 rows the last possible first row is 4: row 5 selected starts the view at 3, row 9 at
    // 4. Six rows or fewer start at 0.
    const int64_t last = std::max<int64_t>(0, rowCount - kPickerVisibleRows);
    return int32_t(std::clamp<int64_t>(selected - 2, 0, last));
}

PickerPanelPress PickerPanelPressAt(const PickerPanelContent& content, CGSize panel, CGPoint point)
{
    PickerPanelPress press;
    if (point.x < 0 || point.y < 0 || point.x >= panel.width || point.y >= panel.height)
        return press;
    if (content.mode == 0)
    {
        const int32_t row =
            FirstShownPickerRow(int32_t(content.items.size()), content.selected) + int32_t(point.y / kPickerRowHeight);
        // The panel may be taller than its six rows and the list shorter than them; a press below
        // either hits nothing.
        if (point.y < kPickerRowHeight * kPickerVisibleRows && row < int32_t(content.items.size()))
            press = PickerPanelPress{PickerPanelPress::Row, row, PickerField::Year, 0};
        return press;
    }
    const std::vector<PickerField> fields = PickerFieldsOf(content.mode);
    if (fields.empty())
        return press;
    // The cap keeps a press at the very right edge in the last column should the division round up
    // to the column count.
    const size_t column = std::min(fields.size() - 1, size_t(point.x / (panel.width / fields.size())));
    const int32_t third = int32_t(point.y / (panel.height / 3));
    if (third != 1)
        press = PickerPanelPress{PickerPanelPress::Turn, 0, fields[column], third == 0 ? -1 : 1};
    return press;
}

int32_t PickerPanelSlideY(int32_t fromY, int32_t toY, double elapsed, bool leaving)
{
    const double t = std::clamp(elapsed / kPickerSlideSeconds, 0.0, 1.0);
    // Halfway from 300 to 100 the panel stands at 150 coming in (eased 0.75) and at 250 leaving
    // (0.25).
    const double eased = leaving ? t * t : 1.0 - (1.0 - t) * (1.0 - t);
    return int32_t(std::lround(fromY + (toY - fromY) * eased));
}

EAGLWindowOverlay DrawPickerPanel(const PickerPanelContent& content, CGPoint origin, CGSize panel, float scale)
{
    EAGLWindowOverlay overlay;
    overlay.width = std::max(1, int32_t(std::lround(panel.width * scale)));
    overlay.height = std::max(1, int32_t(std::lround(panel.height * scale)));
    overlay.place = EAGLWindowRect{int32_t(std::lround(origin.x * scale)), int32_t(std::lround(origin.y * scale)),
                                   overlay.width, overlay.height};
    overlay.rgba.assign(size_t(overlay.width) * overlay.height * 4, 0);
    // The canvas writes through a reference into overlay.rgba, so the buffer must have its full
    // size by now.
    OverlayCanvas canvas{overlay.width, overlay.height, overlay.rgba};
    canvas.Fill(0, 0, overlay.width, overlay.height, kBackground);
    canvas.Fill(0, 0, overlay.width, int32_t(std::lround(scale)), kRule);
    const float textSize = 18.0f * scale;
    if (content.mode == 0)
    {
        const int32_t first = FirstShownPickerRow(int32_t(content.items.size()), content.selected);
        for (int32_t shown = 0; shown < kPickerVisibleRows; ++shown)
        {
            const int32_t row = first + shown;
            if (row >= int32_t(content.items.size()))
                break;
            const float top = shown * kPickerRowHeight * scale;
            const float bottom = top + kPickerRowHeight * scale;
            if (row == content.selected)
                canvas.Fill(0, int32_t(top), overlay.width, int32_t(bottom), kBand);
            canvas.Text(content.items[size_t(row)], overlay.width / 2.0f, (top + bottom) / 2.0f, textSize,
                        row == content.selected ? kText : kNeighbour);
        }
        return overlay;
    }
    const std::vector<PickerField> fields = PickerFieldsOf(content.mode);
    if (fields.empty())
        return overlay;
    const float third = overlay.height / 3.0f;
    canvas.Fill(0, int32_t(third), overlay.width, int32_t(2 * third), kBand);
    const PickerDate date = PickerDateOf(content.selected);
    const float columnWidth = float(overlay.width) / fields.size();
    for (size_t column = 0; column < fields.size(); ++column)
    {
        const float cx = columnWidth * (column + 0.5f);
        const PickerField field = fields[column];
        // Both neighbours are stepped from the same date, so they show what a press would bring:
        // on the 31st of a 31-day month, 30 above and 01 below.
        canvas.Text(FieldText(TurnPickerField(date, field, -1), field), cx, third / 2.0f, textSize, kNeighbour);
        canvas.Text(FieldText(date, field), cx, third * 1.5f, textSize, kText);
        canvas.Text(FieldText(TurnPickerField(date, field, 1), field), cx, third * 2.5f, textSize, kNeighbour);
    }
    return overlay;
}
