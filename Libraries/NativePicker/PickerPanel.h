#pragma once

// The picker's panel as the person sees it in a window: its wheels drawn as
// rows over the game view, and where a press on it turns them.
//
// The item wheel shows up to six rows, the selected one in a band, the list
// kept so that the selected row is the third one shown where the rows allow.
// The date wheel has a column per field of the mode (year, month, day; hour,
// minute; or all five), each showing the field's value in the band between
// the values one below (above it) and one above (below it): a press on a
// neighbour turns the column to it.

#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/CGGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct PickerPanelContent
{
    int32_t mode = 0;
    std::vector<std::string> items;
    // The row, or the date wheel's seconds since 1970 (its fields in GMT).
    int64_t selected = 0;
};

// The wall-clock fields of the date wheel.
struct PickerDate
{
    int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};
PickerDate PickerDateOf(int64_t seconds);

enum class PickerField
{
    Year,
    Month,
    Day,
    Hour,
    Minute,
};
std::vector<PickerField> PickerFieldsOf(int32_t mode);
// The date with one field turned by `step`: minutes, hours, days and months go
// round, a day past the new month's end becomes its last day.
PickerDate TurnPickerField(PickerDate date, PickerField field, int32_t step);

constexpr float kPickerRowHeight = 36.0f;
constexpr int32_t kPickerVisibleRows = 6;
int32_t FirstShownPickerRow(int32_t rowCount, int64_t selected);

// What a press at `point` (panel points) turns: a row of the item wheel, or a
// column of the date wheel by a step of -1 or +1; nothing in the band, past
// the rows or outside the panel.
struct PickerPanelPress
{
    enum Kind
    {
        Nothing,
        Row,
        Turn,
    } kind = Nothing;
    int32_t row = 0;
    PickerField field = PickerField::Year;
    int32_t step = 0;
};
PickerPanelPress PickerPanelPressAt(const PickerPanelContent& content, CGSize panel, CGPoint point);

// A phone's panel slides from `fromY` to `toY` over 0.3 seconds: easing out
// as it comes in, easing in as it leaves; `elapsed` seconds into the slide.
constexpr double kPickerSlideSeconds = 0.3;
int32_t PickerPanelSlideY(int32_t fromY, int32_t toY, double elapsed, bool leaving);

// The panel's pixels at `scale` pixels per point, placed at `origin` (points
// of the screen).
EAGLWindowOverlay DrawPickerPanel(const PickerPanelContent& content, CGPoint origin, CGSize panel, float scale);
