#include "Game/ADV/NovelText/NovelTextLineLayout.h"

#include "Game/ADV/NovelText/NovelText.h"

namespace Zurad
{
using namespace ri2var;

void NovelTextLineLayout::EndCharData(NovelTextGenerator* generator)
{
    _maxFontSize = 0;
    NovelTextCharLayout* last = nullptr;
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = _chars->get_Item(i);
        _maxFontSize = std::max(_maxFontSize, c->_defaultFontSize);
        if (!c->IsLineBreak())
            last = c;
    }
    if (_chars->get_Count() == 0)
        _width = 0;
    else
    {
        const float begin = _chars->get_Item(0)->get_BeginX();
        const float end = last != nullptr ? last->get_EndX() : 0;
        _width = std::fabs(end - begin);
    }
    _height = float(generator->get_NovelText()->GetLineHeight(_maxFontSize));
}

void NovelTextLineLayout::SetY(float y)
{
    _y = y;
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
        _chars->get_Item(i)->_y = y;
}

void NovelTextLineLayout::AddY(float dy)
{
    SetY(_y + dy);
}

void NovelTextLineLayout::Add(float dx, float dy)
{
    _y += dy;
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = _chars->get_Item(i);
        c->_x += dx;
        c->_y += dy;
    }
}

void NovelTextLineLayout::ApplyHorizontalAlignment(float rectWidth, float pivotX)
{
    const float dx = (rectWidth - _width) * pivotX;
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
        _chars->get_Item(i)->_x += dx;
}

void NovelTextLineLayout::Describe(ClassBuilder<NovelTextLineLayout>& c)
{
    using Self = NovelTextLineLayout;
    c.Name("Zurad", "NovelTextLineLayout")
        .RI2VAR_FIELD(_chars, kFieldPrivate)
        .RI2VAR_FIELD(_isOver, kFieldPrivate)
        .RI2VAR_FIELD(_maxFontSize, kFieldPrivate)
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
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
