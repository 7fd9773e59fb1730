#pragma once

// One line of a laid-out novel text: its characters (the closing line break
// included), its baseline and size, and whether it fell below the rectangle.

#include "Game/ADV/NovelText/NovelTextCharLayout.h"

namespace Zurad
{
struct NovelTextLineLayout : System::Object
{
    NovelTextCharList* _chars;
    bool _isOver;
    int32_t _maxFontSize;
    float _width;
    float _height;
    float _y;

    void Ctor() { _chars = ri2var::New<NovelTextCharList>(); }
    NovelTextCharList* get_Chars() { return _chars; }
    // The build-list index of the first character (-1 for an empty line).
    int32_t get_FirstIndex() { return _chars->get_Count() > 0 ? _chars->get_Item(0)->_index : -1; }
    int32_t get_LastIndex() { return _chars->get_Count() > 0 ? _chars->get_Item(_chars->get_Count() - 1)->_index : -1; }
    bool get_IsOver() { return _isOver; }
    void set_IsOver(bool value) { _isOver = value; }
    int32_t get_MaxFontSize() { return _maxFontSize; }
    float get_Width() { return _width; }
    float get_Height() { return _height; }
    float get_Y() { return _y; }

    void AddChar(NovelTextCharLayout* record) { _chars->Add(record); }
    // Measures the finished line: its largest size, width and height.
    void EndCharData(NovelTextGenerator* generator);
    void SetY(float y);
    void AddY(float dy);
    void Add(float dx, float dy);
    // Moves the characters by the line's share of the free width.
    void ApplyHorizontalAlignment(float rectWidth, float pivotX);

    static void Describe(ri2var::ClassBuilder<NovelTextLineLayout>& c);
};
using NovelTextLineList = System::Collections::Generic::List<NovelTextLineLayout*>;
} // namespace Zurad
