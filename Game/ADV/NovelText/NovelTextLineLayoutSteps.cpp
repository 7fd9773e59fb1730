// The generator's line layout: horizontal placement with automatic breaks, the
// cut into lines, their vertical placement, alignment and the pivot offset.

#include "Game/ADV/NovelText/NovelText.h"

namespace Zurad
{
using namespace ri2var;

// ---- Line breaking ----

bool NovelTextGenerator::IsHangingIndentChar(NovelTextCharLayout* c)
{
    return _lineBreakRules != nullptr && _lineBreakRules->IsHangingIndentChar(c->get_Char());
}

bool NovelTextGenerator::CannotBreakBetween(NovelTextCharLayout* following, NovelTextCharLayout* preceding)
{
    if (following->CannotBreakBefore())
        return true;
    if (_lineBreakRules == nullptr)
        return false;
    return _lineBreakRules->CannotBreakBetween(this, following, preceding);
}

bool NovelTextGenerator::IsNoSplitRepeat(NovelTextCharLayout* preceding, NovelTextCharLayout* following)
{
    return _lineBreakRules != nullptr && _lineBreakRules->IsNoSplitRepeat(preceding, following);
}

// ---- Horizontal placement ----

void NovelTextGenerator::LayoutX(NovelTextCharList* r)
{
    const int32_t n = r->get_Count();
    float indent = 0;
    int32_t i = 0;
    while (i < n)
    {
        const int32_t lineStart = i;
        float gap = 0, x = 0;
        while (i < n)
        {
            NovelTextCharLayout* c = r->get_Item(i);
            if (x == 0)
            {
                gap = _extras->GetTopLetterSpace(c, this);
                x += indent;
                if (i == 0 && IsHangingIndentChar(c))
                    indent = c->_width + _letterSpacing;
            }
            float pos = x + gap;
            if (c->Attributes().isRuby)
                pos += c->_rubySpacing;
            if (!c->IsBlank())
            {
                const float w = _extras->GetGroupWidth(c);
                if (pos > 0 && pos + w > _width)
                {
                    const int32_t e = GetAutoLineBreakIndex(r, lineStart, i);
                    c = r->get_Item(e);
                    c->_isAutoLineBreak = true;
                    i = e;
                }
            }
            ++i;
            if (c->IsLineEnd())
                break;
            c->_x = pos;
            gap = c->_rubySpacing;
            if (gap == 0)
                gap = _lineBreakRules != nullptr && i < n && IsNoSplitRepeat(c, r->get_Item(i)) ? 0 : _letterSpacing;
            x = pos + c->_width;
        }
    }
}

int32_t NovelTextGenerator::GetAutoLineBreakIndex(NovelTextCharList* r, int32_t lineStart, int32_t i)
{
    if (i <= lineStart)
        return i;
    if (r->get_Item(i - 1)->IsLineEnd())
        return i;
    if (!CannotBreakBetween(r->get_Item(i), r->get_Item(i - 1)))
        return i - 1;
    const int32_t k = SearchBreakIndex(r, lineStart, i - 1);
    // No allowed break on the line: it is cut before the overflowing character.
    return k == lineStart ? i - 1 : k;
}

int32_t NovelTextGenerator::SearchBreakIndex(NovelTextCharList* r, int32_t lineStart, int32_t j)
{
    for (; j > lineStart; --j)
        if (!CannotBreakBetween(r->get_Item(j), r->get_Item(j - 1)))
            return j - 1;
    return lineStart;
}

// ---- Lines ----

NovelTextLineList* NovelTextGenerator::CreateLines(NovelTextCharList* r)
{
    auto* lines = New<NovelTextLineList>();
    NovelTextLineLayout* line = New<NovelTextLineLayout>();
    for (int32_t i = 0; i < r->get_Count(); ++i)
    {
        NovelTextCharLayout* c = r->get_Item(i);
        line->AddChar(c);
        if (!c->IsLineEnd())
            continue;
        line->EndCharData(this);
        lines->Add(line);
        line = New<NovelTextLineLayout>();
    }
    if (line->_chars->get_Count() > 0)
    {
        line->EndCharData(this);
        lines->Add(line);
    }
    _heightInRect = _totalHeight = 0;
    float y = 0;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* current = lines->get_Item(l);
        const float baseline = y - float(current->_maxFontSize);
        current->_isOver = _height < -baseline;
        if (!current->_isOver)
            _heightInRect = -baseline;
        _totalHeight = -baseline;
        current->SetY(baseline);
        y -= current->_height;
    }
    return lines;
}

void NovelTextGenerator::ApplyAlignment(NovelTextLineList* lines, RovedEngine::TextAnchor anchor)
{
    const RovedEngine::Vector2 pivot = RovedEngine::UI::Text::AnchorPivot(anchor);
    if (pivot.x != 0)
        for (int32_t l = 0; l < lines->get_Count(); ++l)
            lines->get_Item(l)->ApplyHorizontalAlignment(_width, pivot.x);
    if (pivot.y == 1)
        return;
    // Lines below the rectangle do not count in the height that is centred or bottom-aligned.
    const float dy = (pivot.y - 1) * (_height - _heightInRect);
    for (int32_t l = 0; l < lines->get_Count(); ++l)
        lines->get_Item(l)->AddY(dy);
}

void NovelTextGenerator::ApplyPivotOffset(NovelTextLineList* lines)
{
    const RovedEngine::Vector2 pivot = get_CachedRectTransform()->get_pivot();
    const float dx = -(pivot.x * _width);
    const float dy = (1 - pivot.y) * _height;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
        lines->get_Item(l)->Add(dx, dy);
}

// Lines hold consecutive records: the last line starting at or before the record.
NovelTextLineLayout* NovelTextGenerator::FindLine(NovelTextCharLayout* c)
{
    if (c->_index < 0)
        return nullptr;
    int32_t low = 0, high = _lines->get_Count() - 1, found = -1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        if (_lines->get_Item(middle)->get_FirstIndex() <= c->_index)
        {
            found = middle;
            low = middle + 1;
        }
        else
            high = middle - 1;
    }
    return found < 0 ? nullptr : _lines->get_Item(found);
}
} // namespace Zurad
