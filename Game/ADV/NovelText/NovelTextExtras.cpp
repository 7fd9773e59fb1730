/*
 * Builds and draws the ruby and the underline and strike strokes that go with a text's character
 * records. The NovelTextExtras constructor scans the records for run starts and makes a group or
 * stroke for each. The generator then drives the steps in a fixed order: InitAfterCharacterInfo
 * once glyph widths are known, Layout once the characters stand at their final places,
 * MakeVertices, and MakeVertexList after the reveal has been marked. Groups and strokes point at
 * the same records as the text, so they read positions and visibility straight from them. The dash
 * and ruby records come from the generator, which can reuse them in its next build.
 */
#include "Game/ADV/NovelText/NovelTextExtras.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::UIVertex;
using RovedEngine::Vector3;

// ---- NovelTextRubyGroup ----

void NovelTextRubyGroup::Ctor(NovelTextCharList* records, int32_t start, NovelTextGenerator* generator)
{
    rubyChars = New<NovelTextCharList>();
    baseChars = New<NovelTextCharList>();
    // The record at start opens the group whatever its flags are, so baseChars holds at least one
    // item and get_TopChar can index 0 without a check.
    NovelTextCharLayout* top = records->get_Item(start);
    baseChars->Add(top);
    for (int32_t i = start + 1; i < records->get_Count(); ++i)
    {
        const TextCharAttributes& attributes = records->get_Item(i)->Attributes();
        // A new ruby top ends the run as well, which keeps two ruby words standing side by side in
        // separate groups.
        if (!attributes.isRuby || attributes.isRubyTop)
            break;
        baseChars->Add(records->get_Item(i));
    }
    // Rounded up to a whole font size: a scale of 0.5 on size 25 gives 12.5, hence 13.
    const int32_t rubySize = RovedEngine::Mathf::CeilToInt(generator->get_RubySizeScale() * float(top->fontSize));
    // Ruby takes over just the colour of its top character. Other attributes, such as underline or
    // event flags, stay off so that a mark does not start runs of its own.
    TextCharAttributes rubyAttributes{};
    rubyAttributes.ResetColor();
    rubyAttributes.isColor = top->Attributes().isColor;
    rubyAttributes.color = top->Attributes().color;
    String* rubyText = top->Attributes().rubyText;
    const int32_t rubyLength = rubyText != nullptr ? rubyText->get_Length() : 0;
    // Emphasis puts one mark over each base character, plain ruby one record per character of its
    // text. Three base characters with a one-character emphasis text give 3 marks. An empty or
    // null text gives 0, which also keeps the loop below from indexing into it.
    const int32_t count = top->Attributes().isEmphasis ? (rubyLength > 0 ? baseChars->get_Count() : 0) : rubyLength;
    RovedEngine::Font* font = generator->get_Font();
    const int32_t bmpFontSize = generator->get_BmpFontSize();
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t code = top->Attributes().isEmphasis ? rubyText->Chars()[0] : rubyText->Chars()[i];
        auto* data = New<TextCharData>(code, rubyAttributes);
        rubyChars->Add(generator->MakeRubyRecord(data, font, rubySize, bmpFontSize, top->fontStyle));
    }
}

void NovelTextRubyGroup::InitWidth(NovelTextGenerator* generator)
{
    // Runs after the glyph supply, since the widths summed here come from the glyphs, and before
    // the characters are placed, since it may set rubySpacing on them.
    const float letterSpacing = generator->get_LetterSpacing();
    rubyWidth = 0;
    for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
        rubyWidth += rubyChars->get_Item(i)->width;
    baseWidth = 0;
    // The base width counts one letter spacing per character, the last one included. The ruby
    // width has none, which is why the terms below take the spacing out again.
    for (int32_t i = 0; i < baseChars->get_Count(); ++i)
        baseWidth += baseChars->get_Item(i)->width + letterSpacing;
    if (baseWidth >= rubyWidth)
        return;
    // Half of the ruby's surplus over the plain base widths, on each side of every base character.
    const float n = float(baseChars->get_Count());
    // Example: two base characters of 20 with letter spacing 1 make baseWidth 42. Under a ruby of
    // 60 the spacing is (60 - 40) / 2 * 0.5 = 5, and 2 * (5 + 20 + 5) is 60 again.
    const float spacing = (rubyWidth - (baseWidth - n * letterSpacing)) / n * 0.5f;
    for (int32_t i = 0; i < baseChars->get_Count(); ++i)
        baseChars->get_Item(i)->rubySpacing = spacing;
}

void NovelTextRubyGroup::Layout(NovelTextGenerator* generator)
{
    NovelTextCharLayout* top = get_TopChar();
    // The line is looked up by the top character alone; the whole ruby takes its height and its
    // reveal from that line.
    this->line = generator->FindLine(top);
    const float letterSpacing = generator->get_LetterSpacing();
    float start = 0, step = 0;
    // A wider ruby starts to the left of the top character, in the spacing InitWidth put before
    // it. Its marks then follow without gaps, as step stays 0.
    if (rubyWidth > baseWidth)
        start = -top->rubySpacing;
    else if (rubyChars->get_Count() > 0)
    {
        // A narrower ruby shares the free width among its marks, half a step before the first.
        // With baseWidth 42, letter spacing 1 and two marks of 10, step is 11 and start is 5.5 -
        // 0.5 = 5: the marks stand at 5 and 26 and end at 36, leaving 5 before the base's visible
        // end at 41. The count check above guards this division.
        step = (baseWidth - rubyWidth) / float(rubyChars->get_Count());
        start = step * 0.5f - letterSpacing * 0.5f;
    }
    float x = top->x + start;
    // Ruby sits above the base by the largest font size of the line, so the marks of one line
    // share a height even where the base sizes differ.
    const float y = top->y + float(this->line != nullptr ? this->line->maxFontSize : 0);
    for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
    {
        NovelTextCharLayout* ruby = rubyChars->get_Item(i);
        ruby->x = x;
        ruby->y = y;
        x += step + ruby->width;
    }
}

// Ruby shows mark by mark as the reveal passes under it.
void NovelTextRubyGroup::MakeVertexList(UIVertexList* list, Vector3 endPosition)
{
    // endPosition describes the reveal just if something is shown, so the top character's own flag
    // is asked first.
    if (!get_TopChar()->isVisible)
        return;
    try
    {
        // Y grows upwards, so a line higher than the reveal's end is fully shown and so is its
        // ruby. On the reveal's own line a mark appears once its centre is passed: one at x 30
        // with width 10 shows when the end goes beyond 35.
        const bool lineDone = this->line != nullptr && this->line->y > endPosition.y;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
        {
            NovelTextCharLayout* ruby = rubyChars->get_Item(i);
            if (lineDone || ruby->x + ruby->width * 0.5f < endPosition.x)
                ruby->AppendVertsTo(list);
        }
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        // The error stops this group's remaining marks but not the fill: later groups and the
        // strokes are still appended.
        RovedEngine::Debug::LogError(error.GetException()->get_Message());
    }
}

void NovelTextRubyGroup::Describe(ClassBuilder<NovelTextRubyGroup>& c)
{
    using Self = NovelTextRubyGroup;
    c.Name("Zurad", "NovelTextRubyGroup")
        .RI2VAR_FIELD(rubyChars, kFieldPrivate)
        .RI2VAR_FIELD(baseChars, kFieldPrivate)
        .RI2VAR_FIELD(rubyWidth, kFieldPrivate)
        .RI2VAR_FIELD(baseWidth, kFieldPrivate)
        .RI2VAR_FIELD(line, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_TopChar)
        .RI2VAR_METHOD(get_RubyChars)
        .RI2VAR_METHOD(get_BaseChars)
        .RI2VAR_METHOD(get_RubyWidth)
        .RI2VAR_METHOD(get_BaseWidth)
        .RI2VAR_METHOD(InitWidth)
        .RI2VAR_METHOD(Layout)
        .RI2VAR_METHOD(MakeVertexList);
}

// ---- NovelTextStroke ----

void Describe(ClassBuilder<StrokeKind>& c)
{
    c.Name("Zurad", "StrokeKind");
}

void NovelTextStroke::Ctor(StrokeKind kind, NovelTextCharList* records, int32_t start, NovelTextGenerator* generator)
{
    // Collects the run from start up to a character that lacks this kind's flag or opens a new run
    // of it. An underline and a strike over the same characters are independent strokes, because
    // each kind looks at its own flags.
    this->kind = kind;
    MakeDashChar(generator);
    chars = New<NovelTextCharList>();
    chars->Add(records->get_Item(start));
    for (int32_t i = start + 1; i < records->get_Count(); ++i)
    {
        const TextCharAttributes& attributes = records->get_Item(i)->Attributes();
        const bool ends = kind == StrokeKind::Underline ? (!attributes.isUnderline || attributes.isUnderlineTop)
                                                        : (!attributes.isStrike || attributes.isStrikeTop);
        if (ends)
            break;
        chars->Add(records->get_Item(i));
    }
}

void NovelTextStroke::Ctor(NovelTextStroke* source, int32_t first, int32_t count, NovelTextGenerator* generator)
{
    // Used by SplitByLines. The caller must keep first and count within the source's characters,
    // and sets the line itself.
    this->kind = source->kind;
    MakeDashChar(generator);
    chars = New<NovelTextCharList>();
    for (int32_t i = first; i < first + count; ++i)
        chars->Add(source->chars->get_Item(i));
}

void NovelTextStroke::MakeDashChar(NovelTextGenerator* generator)
{
    // The dash goes through MakeRecord like a text character, so it gets its glyph in the ordinary
    // supply. Its size here is a placeholder: MakeVertexList sets the drawn width.
    TextCharAttributes attributes{};
    attributes.ResetColor();
    attributes.isDash = true;
    attributes.dashSize = 1;
    auto* data = New<TextCharData>(generator->get_DashChar(), attributes);
    strokeChar = generator->MakeRecord(data);
}

// The covered characters are consecutive records and so are a line's: each other
// line takes the part of the run it holds.
void NovelTextStroke::SplitByLines(NovelTextGenerator* generator, NovelTextStrokeList* newStrokes)
{
    int32_t cut = chars->get_Count();
    // Works on record indices, which run without gaps through a stroke, so an overlap of two index
    // ranges is enough to find a line's share.
    const int32_t runFirst = chars->get_Item(0)->index;
    const int32_t runLast = runFirst + chars->get_Count() - 1;
    NovelTextLineList* lines = generator->get_Lines();
    RovedEngine::Font* font = generator->get_Font();
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* line = lines->get_Item(l);
        const int32_t first = std::max(runFirst, line->get_FirstIndex());
        const int32_t last = std::min(runLast, line->get_LastIndex());
        // The stroke's own line is skipped because this object keeps that part, so line must be
        // set before the call. A negative first index marks a line that has no range to compare.
        if (line == this->line || line->get_FirstIndex() < 0 || first > last)
            continue;
        // Example: a run over records 10 to 19, with its own line holding 5 to 14 and the next 15
        // to 24. The next line gets first 15 and last 19, so a part of 5 characters from offset 5,
        // and cut becomes 5.
        cut = std::min(cut, first - runFirst);
        auto* part = New<NovelTextStroke>(this, first - runFirst, last - first + 1, generator);
        part->line = line;
        // This dash is made after the generator's glyph supply has finished, so it has to fetch
        // its glyph here. On failure it is left out with width 0.
        if (!part->strokeChar->TrySetCharacterInfo(font))
        {
            RovedEngine::Debug::LogError(Str("Novel text: no glyph for the stroke of a wrapped line"));
            part->strokeChar->isNoGlyph = true;
            part->strokeChar->width = 0;
        }
        newStrokes->Add(part);
    }
    // Shortened after the loop, since the parts above copy their characters out of this list.
    if (cut < chars->get_Count())
        chars->RemoveRange(cut, chars->get_Count() - cut);
}

void NovelTextStroke::Layout()
{
    // Takes the first character's position, so it must follow any step that moves characters. An
    // underline drops by half the line's largest font size: 12 units for size 24.
    NovelTextCharLayout* first = chars->get_Item(0);
    strokeChar->x = first->x;
    strokeChar->y = first->y;
    if (this->kind == StrokeKind::Underline && this->line != nullptr)
        strokeChar->y -= 0.5f * float(this->line->maxFontSize);
}

// The stroke ends at the last visible character and takes its colour.
void NovelTextStroke::MakeVertexList(UIVertexList* list, NovelTextGenerator* generator)
{
    // Rebuilds the dash at each fill, because its width depends on how far the reveal has come. A
    // run of which nothing is shown yet draws nothing.
    NovelTextCharLayout* first = chars->get_Item(0);
    if (!first->isVisible || strokeChar->IsNotDrawnAsGlyph())
        return;
    const float begin = first->x;
    float end = first->get_EndX();
    RovedEngine::Color32 colour{255, 255, 255, 255};
    for (int32_t i = 0; i < chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = chars->get_Item(i);
        if (!c->isVisible)
            break;
        // A line break counts as reached but does not lengthen the stroke, which would otherwise
        // stick out past the last glyph.
        if (!c->IsLineBreak())
            end = c->get_EndX();
        // Characters without drawn vertices keep the colour found so far; a run with none at all
        // is drawn white.
        if (c->verts != nullptr && !c->IsNotDrawnAsGlyph())
            colour = c->verts->Data()[0].color;
    }
    strokeChar->width = end - begin;
    // Bytes back to the 0 to 1 range that MakeVertices takes: 255 becomes 1 and 51 becomes 0.2.
    const Color color{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
    strokeChar->MakeVertices(generator, color);
    strokeChar->AppendVertsTo(list);
}

void NovelTextStroke::Describe(ClassBuilder<NovelTextStroke>& c)
{
    using Self = NovelTextStroke;
    // Ctor is overloaded, so each registration has to name the signature it means.
    c.Name("Zurad", "NovelTextStroke")
        .RI2VAR_FIELD(kind, kFieldPrivate)
        .RI2VAR_FIELD(strokeChar, kFieldPrivate)
        .RI2VAR_FIELD(chars, kFieldPrivate)
        .RI2VAR_FIELD(line, kFieldPrivate)
        .Constructor<Overload<Self, void(StrokeKind, NovelTextCharList*, int32_t, NovelTextGenerator*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(NovelTextStroke*, int32_t, int32_t, NovelTextGenerator*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Kind)
        .RI2VAR_METHOD(get_StrokeChar)
        .RI2VAR_METHOD(get_Chars)
        .RI2VAR_METHOD(SplitByLines)
        .RI2VAR_METHOD(Layout)
        .RI2VAR_METHOD(MakeVertexList);
}

// ---- NovelTextExtras ----

void NovelTextExtras::Ctor(NovelTextCharList* records, NovelTextGenerator* generator)
{
    // One character can open a strike, an underline and a ruby at once, so the three tests are
    // separate. A run is found by its top flag, and the constructors walk forward from there.
    rubyGroups = New<NovelTextRubyGroupList>();
    strokes = New<NovelTextStrokeList>();
    for (int32_t i = 0; i < records->get_Count(); ++i)
    {
        const TextCharAttributes& attributes = records->get_Item(i)->Attributes();
        if (attributes.isStrikeTop)
            strokes->Add(New<NovelTextStroke>(StrokeKind::Strike, records, i, generator));
        if (attributes.isUnderlineTop)
            strokes->Add(New<NovelTextStroke>(StrokeKind::Underline, records, i, generator));
        if (attributes.isRubyTop)
            rubyGroups->Add(New<NovelTextRubyGroup>(records, i, generator));
    }
}

void NovelTextExtras::InitAfterCharacterInfo(NovelTextGenerator* generator)
{
    for (int32_t i = 0; i < rubyGroups->get_Count(); ++i)
        rubyGroups->get_Item(i)->InitWidth(generator);
}

NovelTextRubyGroup* NovelTextExtras::FindRubyGroup(NovelTextCharLayout* top)
{
    // Matches by identity of the record, not by its character, so the same word used twice still
    // finds its own group.
    for (int32_t i = 0; i < rubyGroups->get_Count(); ++i)
        if (rubyGroups->get_Item(i)->get_TopChar() == top)
            return rubyGroups->get_Item(i);
    return nullptr;
}

float NovelTextExtras::GetTopLetterSpace(NovelTextCharLayout* c, NovelTextGenerator* generator)
{
    if (!c->Attributes().isRubyTop)
        return 0;
    NovelTextRubyGroup* group = FindRubyGroup(c);
    // Half a letter spacing for a group whose ruby fits over its base. A wider ruby has its
    // lead-in in rubySpacing already and gets 0 here, as does a character that opens no group.
    return group != nullptr && group->rubyWidth <= group->baseWidth ? generator->get_LetterSpacing() * 0.5f : 0;
}

float NovelTextExtras::GetGroupWidth(NovelTextCharLayout* c)
{
    // For a group's top character this is the room of the whole group: base 42 under ruby 60 gives
    // 60. Other characters, later ones of a group included, give their own width.
    if (c->Attributes().isRubyTop)
        if (NovelTextRubyGroup* group = FindRubyGroup(c))
            return std::max(group->baseWidth, group->rubyWidth);
    return c->width;
}

void NovelTextExtras::Layout(NovelTextGenerator* generator)
{
    // Lines are set for the existing strokes before the split, which uses them to tell a stroke's
    // own part from the rest.
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        strokes->get_Item(i)->line = generator->FindLine(strokes->get_Item(i)->chars->get_Item(0));
    // The parts are gathered in a list of their own and added afterwards. Added during the loop,
    // they would be visited and split too.
    auto* parts = New<NovelTextStrokeList>();
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        strokes->get_Item(i)->SplitByLines(generator, parts);
    for (int32_t i = 0; i < parts->get_Count(); ++i)
        strokes->Add(parts->get_Item(i));
    // Covers the new parts as well, so each piece is placed at the first character on its own
    // line.
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        strokes->get_Item(i)->Layout();
    for (int32_t i = 0; i < rubyGroups->get_Count(); ++i)
        rubyGroups->get_Item(i)->Layout(generator);
}

// Gives strokes and ruby vertices whether shown or not, so that the generator can count the page's
// size. A stroke's are made again in MakeVertexList with the revealed width and colour.
void NovelTextExtras::MakeVertices(NovelTextGenerator* generator, Color color)
{
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        strokes->get_Item(i)->strokeChar->MakeVertices(generator, color);
    for (int32_t i = 0; i < rubyGroups->get_Count(); ++i)
    {
        NovelTextCharList* rubyChars = rubyGroups->get_Item(i)->rubyChars;
        for (int32_t k = 0; k < rubyChars->get_Count(); ++k)
            rubyChars->get_Item(k)->MakeVertices(generator, color);
    }
}

void NovelTextExtras::MakeVertexList(UIVertexList* list, Vector3 endPosition, NovelTextGenerator* generator)
{
    // Expects isVisible and endPosition to be up to date, which the generator sees to by calling
    // MarkVisible first.
    for (int32_t i = 0; i < rubyGroups->get_Count(); ++i)
        rubyGroups->get_Item(i)->MakeVertexList(list, endPosition);
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        strokes->get_Item(i)->MakeVertexList(list, generator);
}

void NovelTextExtras::Describe(ClassBuilder<NovelTextExtras>& c)
{
    using Self = NovelTextExtras;
    c.Name("Zurad", "NovelTextExtras")
        .RI2VAR_FIELD(rubyGroups, kFieldPrivate)
        .RI2VAR_FIELD(strokes, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_RubyGroups)
        .RI2VAR_METHOD(get_Strokes)
        .RI2VAR_METHOD(InitAfterCharacterInfo)
        .RI2VAR_METHOD(GetTopLetterSpace)
        .RI2VAR_METHOD(GetGroupWidth)
        .RI2VAR_METHOD(Layout)
        .RI2VAR_METHOD(MakeVertices)
        .RI2VAR_METHOD(MakeVertexList);
}
} // namespace Zurad
