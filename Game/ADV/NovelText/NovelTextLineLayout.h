#pragma once

// One line of a laid-out novel text: its characters (the closing line break
// included), its baseline and size, and whether it fell below the rectangle.

#include "Game/ADV/NovelText/NovelTextCharLayout.h"

namespace Zurad
{
struct NovelTextLineLayout : System::Object
{
    NovelTextCharList* chars;
    bool isOver;
    int32_t maxFontSize;
    float width;
    float height;
    float y;

    void Ctor() { chars = ri2var::New<NovelTextCharList>(); }
    NovelTextCharList* get_Chars() { return chars; }
    // The build-list index of the first character (-1 for an empty line).
    int32_t get_FirstIndex() { return chars->get_Count() > 0 ? chars->get_Item(0)->index : -1; }
    int32_t get_LastIndex() { return chars->get_Count() > 0 ? chars->get_Item(chars->get_Count() - 1)->index : -1; }
    bool get_IsOver() { return isOver; }
    void set_IsOver(bool value) { isOver = value; }
    int32_t get_MaxFontSize() { return maxFontSize; }
    float get_Width() { return width; }
    float get_Height() { return height; }
    float get_Y() { return y; }

    void AddChar(NovelTextCharLayout* record) { chars->Add(record); }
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
