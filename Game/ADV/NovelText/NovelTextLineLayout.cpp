/*
 * Measures one finished line and moves it together with its characters. EndCharData needs the
 * characters' x already placed, and it sets the width that ApplyHorizontalAlignment shares out and
 * the size and height by which the generator stacks lines. The vertical position is held both in
 * the line and in each character, so the vertical moves write both. Moves by a distance add up: a
 * repeated call shifts the line again.
 */
#include "Game/ADV/NovelText/NovelTextLineLayout.h"

#include "Game/ADV/NovelText/NovelText.h"

namespace Zurad
{
using namespace ri2var;

// The closing line break counts for the font size, so a line holding nothing else still gets a
// height, but it does not extend the width.
void NovelTextLineLayout::EndCharData(NovelTextGenerator* generator)
{
    maxFontSize = 0;
    NovelTextCharLayout* last = nullptr;
    for (int32_t i = 0; i < chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = chars->get_Item(i);
        maxFontSize = std::max(maxFontSize, c->defaultFontSize);
        if (!c->IsLineBreak())
            last = c;
    }
    if (chars->get_Count() == 0)
        width = 0;
    else
    {
        const float begin = chars->get_Item(0)->get_BeginX();
        const float end = last != nullptr ? last->get_EndX() : 0;
        width = std::fabs(end - begin);
    }
    height = float(generator->get_NovelText()->GetLineHeight(maxFontSize));
}

void NovelTextLineLayout::SetY(float y)
{
    this->y = y;
    for (int32_t i = 0; i < chars->get_Count(); ++i)
        chars->get_Item(i)->y = y;
}

void NovelTextLineLayout::AddY(float dy)
{
    // Through SetY each character takes the line's new y and loses any offset of its own, which
    // Add would keep.
    SetY(this->y + dy);
}

void NovelTextLineLayout::Add(float dx, float dy)
{
    this->y += dy;
    for (int32_t i = 0; i < chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = chars->get_Item(i);
        c->x += dx;
        c->y += dy;
    }
}

void NovelTextLineLayout::ApplyHorizontalAlignment(float rectWidth, float pivotX)
{
    const float dx = (rectWidth - width) * pivotX;
    for (int32_t i = 0; i < chars->get_Count(); ++i)
        chars->get_Item(i)->x += dx;
}

void NovelTextLineLayout::Describe(ClassBuilder<NovelTextLineLayout>& c)
{
    using Self = NovelTextLineLayout;
    c.Name("Zurad", "NovelTextLineLayout")
        .RI2VAR_FIELD(chars, kFieldPrivate)
        .RI2VAR_FIELD(isOver, kFieldPrivate)
        .RI2VAR_FIELD(maxFontSize, kFieldPrivate)
        .RI2VAR_FIELD(width, kFieldPrivate)
        .RI2VAR_FIELD(height, kFieldPrivate)
        .RI2VAR_FIELD(y, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Chars)
        .RI2VAR_METHOD(get_IsOver)
        .RI2VAR_METHOD(get_MaxFontSize)
        .RI2VAR_METHOD(get_Width)
        .RI2VAR_METHOD(get_Height)
        .RI2VAR_METHOD(get_Y)
        .RI2VAR_METHOD(EndCharData)
        .RI2VAR_METHOD(SetY)
        .RI2VAR_METHOD(AddY)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(ApplyHorizontalAlignment);
}
} // namespace Zurad
