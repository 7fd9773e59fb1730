// The generator's line layout: horizontal placement with automatic breaks, the
// cut into lines, their vertical placement, alignment and the pivot offset.

#include "Game/ADV/NovelText/NovelText.h"

namespace Zurad
{
using namespace ri2var;

// ---- Line breaking ----

bool NovelTextGenerator::IsHangingIndentChar(NovelTextCharLayout* c)
{
    // Without rules no character hangs, and later lines start at the left edge.
    return lineBreakRules != nullptr && lineBreakRules->IsHangingIndentChar(c->get_Char());
}

bool NovelTextGenerator::CannotBreakBetween(NovelTextCharLayout* following, NovelTextCharLayout* preceding)
{
    // A character that forbids a break before itself does so even when no rules are set. The
    // following character is the first argument here, the reverse of IsNoSplitRepeat.
    if (following->CannotBreakBefore())
        return true;
    if (lineBreakRules == nullptr)
        return false;
    return lineBreakRules->CannotBreakBetween(this, following, preceding);
}

bool NovelTextGenerator::IsNoSplitRepeat(NovelTextCharLayout* preceding, NovelTextCharLayout* following)
{
    return lineBreakRules != nullptr && lineBreakRules->IsNoSplitRepeat(preceding, following);
}

// ---- Horizontal placement ----

void NovelTextGenerator::LayoutX(NovelTextCharList* r)
{
    // Works in one pass that steps back on overflow: the break character is marked, and those
    // after it are placed again on the next line.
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
                gap = extras->GetTopLetterSpace(c, this);
                x += indent;
                // Only the first character of the whole text can set the indent, and x has already
                // been advanced, so it applies from the second line on: a width of 20 and a
                // spacing of 1 start later lines at 21.
                if (i == 0 && IsHangingIndentChar(c))
                    indent = c->width + letterSpacing;
            }
            float pos = x + gap;
            if (c->Attributes().isRuby)
                pos += c->rubySpacing;
            // Blanks are not tested, so spaces at the end of a line may run past the width without
            // causing a break.
            if (!c->IsBlank())
            {
                const float w = extras->GetGroupWidth(c);
                // The whole group's width is tested, not just this character's. At position 0
                // nothing is broken off, so an oversized character there is still placed.
                if (pos > 0 && pos + w > width)
                {
                    // The index is that of the character that ends the line. Setting i to it makes
                    // the next line start at e + 1.
                    const int32_t e = GetAutoLineBreakIndex(r, lineStart, i);
                    c = r->get_Item(e);
                    c->isAutoLineBreak = true;
                    i = e;
                }
            }
            ++i;
            // Leaves before x is written: a character stepped back to keeps the place it got
            // earlier on this line.
            if (c->IsLineEnd())
                break;
            c->x = pos;
            gap = c->rubySpacing;
            // Ruby spacing takes the place of the letter spacing. Without it, a pair that must not
            // be split as a repeat is set with no gap.
            if (gap == 0)
                gap = lineBreakRules != nullptr && i < n && IsNoSplitRepeat(c, r->get_Item(i)) ? 0 : letterSpacing;
            x = pos + c->width;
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
    // With an overflow at 6 and breaks forbidden before 6 and 5 but allowed before 4, the search
    // returns 3, and 4 opens the next line.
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

namespace
{
// The characters from first up to and including the next line end (or the last).
int32_t LineLength(NovelTextCharList* r, int32_t first)
{
    // Needs first to be a valid index, which NewLineFrom checks.
    int32_t last = first;
    while (last + 1 < r->get_Count() && !r->get_Item(last)->IsLineEnd())
        ++last;
    return last - first + 1;
}

// A line whose list is made at its size: grown a character at a time, each line
// left five outgrown arrays to the collector at every build.
NovelTextLineLayout* NewLineFrom(NovelTextCharList* r, int32_t first)
{
    NovelTextLineLayout* line = New<NovelTextLineLayout>();
    if (first < r->get_Count())
        line->chars->set_Capacity(LineLength(r, first));
    return line;
}
} // namespace

NovelTextLineList* NovelTextGenerator::CreateLines(NovelTextCharList* r)
{
    auto* lines = New<NovelTextLineList>();
    NovelTextLineLayout* line = NewLineFrom(r, 0);
    for (int32_t i = 0; i < r->get_Count(); ++i)
    {
        NovelTextCharLayout* c = r->get_Item(i);
        line->AddChar(c);
        if (!c->IsLineEnd())
            continue;
        // Must come before the stacking below, which reads the measured font size and height.
        line->EndCharData(this);
        lines->Add(line);
        line = NewLineFrom(r, i + 1);
    }
    // Text without a closing line end still gets its last line, while the empty line made after a
    // final line end is dropped.
    if (line->chars->get_Count() > 0)
    {
        line->EndCharData(this);
        lines->Add(line);
    }
    heightInRect = totalHeight = 0;
    float y = 0;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* current = lines->get_Item(l);
        // y runs downward from 0 at the top. With a height of 50, font size 20 and line height 30
        // the baselines are -20, -50 and -80: the third line is over, heightInRect is 50 and
        // totalHeight 80.
        const float baseline = y - float(current->maxFontSize);
        current->isOver = height < -baseline;
        if (!current->isOver)
            heightInRect = -baseline;
        totalHeight = -baseline;
        current->SetY(baseline);
        y -= current->height;
    }
    return lines;
}

void NovelTextGenerator::ApplyAlignment(NovelTextLineList* lines, RovedEngine::TextAnchor anchor)
{
    const RovedEngine::Vector2 pivot = RovedEngine::UI::Text::AnchorPivot(anchor);
    if (pivot.x != 0)
        for (int32_t l = 0; l < lines->get_Count(); ++l)
            lines->get_Item(l)->ApplyHorizontalAlignment(width, pivot.x);
    // CreateLines already stacks from the top, so a top anchor needs no vertical move.
    if (pivot.y == 1)
        return;
    // Lines below the rectangle do not count in the height that is centred or bottom-aligned.
    const float dy = (pivot.y - 1) * (height - heightInRect);
    // For a height of 100 with 60 used, dy is -20 when centred and -40 at the bottom. Lines that
    // are over move too.
    for (int32_t l = 0; l < lines->get_Count(); ++l)
        lines->get_Item(l)->AddY(dy);
}

void NovelTextGenerator::ApplyPivotOffset(NovelTextLineList* lines)
{
    const RovedEngine::Vector2 pivot = get_CachedRectTransform()->get_pivot();
    // The layout's origin is the top left corner, and this moves it to the pivot: a 200 by 100
    // rectangle with its pivot at the centre gives dx -100 and dy 50.
    const float dx = -(pivot.x * width);
    const float dy = (1 - pivot.y) * height;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
        lines->get_Item(l)->Add(dx, dy);
}

// Lines hold consecutive records: the last line starting at or before the record.
NovelTextLineLayout* NovelTextGenerator::FindLine(NovelTextCharLayout* c)
{
    // A negative index belongs to no line.
    if (c->index < 0)
        return nullptr;
    // With lines starting at 0, 5 and 9, index 7 first finds the line at 5, then rejects the one
    // at 9. The search reads the lines field, so that must hold the current layout.
    int32_t low = 0, high = this->lines->get_Count() - 1, found = -1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        if (this->lines->get_Item(middle)->get_FirstIndex() <= c->index)
        {
            found = middle;
            low = middle + 1;
        }
        else
            high = middle - 1;
    }
    return found < 0 ? nullptr : this->lines->get_Item(found);
}
} // namespace Zurad
