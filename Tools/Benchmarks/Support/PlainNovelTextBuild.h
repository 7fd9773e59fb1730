/*
 * Turns a tagged string into mesh streams through a fixed chain of stages, each reading what the
 * earlier ones left in the member vectors. Tags become attributes on characters, characters get
 * glyph records, records are broken into lines and placed, and then ruby and strokes are placed
 * against the finished lines. Quads follow last and are split into the streams. Character records
 * sit at the front of the record store under the same index as their parsed character, so lines,
 * ruby groups, strokes and click spans are plain index ranges. The vectors are cleared but keep
 * their capacity for the next build.
 */
#pragma once

#include "Game/ADV/NovelText/LineBreakRules.h"
#include "Managed/Engine/UI/UIRecords.h"
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

// The novel-text benchmark's baseline: a tagged page parsed, laid out and made
// into a mesh with plain structs in vectors kept from build to build. The same
// tags (ruby, underline and strike spans, click spans), the same glyph reads from
// the native font, lines broken under the same default rules, ruby spread and
// placed over its base, strokes cut at line ends and drawn as three-slice dashes,
// click spans collected, the same per-character records and vertices, and the
// vertices copied into the seven mesh streams.
class PlainNovelTextBuild
{
public:
    struct Settings
    {
        // Borrowed, and dereferenced for each character that is not a newline, so it must not be
        // null. The records also keep pointers to its glyphs.
        TextRenderingPrivate::Font* font;
        int32_t fontSize;
        int32_t fontStyle;
        float width, height;
        float lineSpacing;
        float letterSpacing;
        float rubySizeScale;
        // Both are fractions of the rectangle: the first says where the text sits inside it, the
        // second where the origin lies. A rectPivot x of 0.5 in a width of 200 puts the left edge
        // at -100.
        RovedEngine::Vector2 alignmentPivot, rectPivot;
        RovedEngine::Color32 color;
        char16_t dashChar;
    };

    // A plain flag says the character is inside a span, and its Top twin that it begins one. The
    // Top flags keep two touching spans of the same kind apart.
    struct Attributes
    {
        bool ruby, rubyTop, underline, underlineTop, strike, strikeTop, event, eventTop;
        uint32_t rubyStart, rubyLength; // the ruby text, in the tagged text
    };
    struct Parsed
    {
        char16_t code;
        Attributes attributes;
    };
    // A layout record: the parsed character (none for ruby and dashes), its glyph
    // and place, and its vertices in the vertex store.
    struct Record
    {
        // Stays -1 for ruby and dashes, which have no attributes to look up.
        int32_t parsed = -1;
        char16_t code = 0;
        int32_t fontSize = 0;
        // Null for a newline and for a character the font lacks; only the latter also sets
        // noGlyph.
        const TextRenderingPrivate::CharacterInfo* glyph = nullptr;
        // rubySpacing is the room added on each side of a base character whose ruby is wider than
        // its base, and 0 otherwise.
        float advance = 0, width = 0, x = 0, y = 0, rubySpacing = 0;
        // autoBreak marks the last character of a wrapped line, and visible a character on a line
        // that fits the height.
        bool autoBreak = false, noGlyph = false, visible = false;
        uint32_t firstVertex = 0, vertexCount = 0;
    };
    // y is the baseline, and count includes the character that ends the line. over marks a line
    // that falls below the rectangle.
    struct Line
    {
        int32_t first, count, maxFontSize;
        float width, height, y;
        bool over;
    };
    // top is the first base character, while firstRuby points into the extra records behind the
    // characters. line stays -1 until PlaceRuby.
    struct RubyGroup
    {
        int32_t top, baseCount, firstRuby, rubyCount, line;
        float rubyWidth, baseWidth;
    };
    // first and count cover characters, and dash is the record that draws the stroke. When
    // underline is false the stroke is a strike-through.
    struct Stroke
    {
        bool underline;
        int32_t first, count, dash, line;
    };
    struct ClickSpan
    {
        int32_t first, count;
    };

    void Build(std::u16string_view text, const Settings& settings)
    {
        // Only a view is kept, so the caller's text must live through the call: MakeExtras still
        // reads the ruby text from it.
        m_Text = text;
        m_Settings = settings;
        Parse();
        MakeRecords();
        MakeExtras();
        LayoutX();
        MakeLines();
        LayoutExtras();
        MakeClickSpans();
        MakeVertices();
        FillMesh();
    }

    // The references handed out here show the last build and are overwritten by the next one.
    const std::vector<Record>& Records() const { return m_Records; }
    size_t RubyGroupCount() const { return m_RubyGroups.size(); }
    size_t StrokeCount() const { return m_Strokes.size(); }
    size_t LineCount() const { return m_Lines.size(); }
    const std::vector<RovedEngine::Vector3>& Positions() const { return m_Positions; }
    const std::vector<RovedEngine::Color32>& Colors() const { return m_Colors; }
    const std::vector<RovedEngine::Vector2>& Uv0s() const { return m_Uv0s; }
    const std::vector<int32_t>& Indices() const { return m_Indices; }

private:
    // ---- Parse ----
    void Parse()
    {
        m_Parsed.clear();
        Attributes now{};
        for (size_t p = 0; p < m_Text.size();)
        {
            // A typed backslash followed by n, and a carriage return with line feed, each become
            // one newline. A lone line feed takes the ordinary path below and ends up with the
            // same code.
            if (m_Text.substr(p, 2) == u"\\n" || m_Text.substr(p, 2) == u"\r\n")
            {
                m_Parsed.push_back({u'\n', now});
                p += 2;
                continue;
            }
            // A '<' with no closing '>', or around a tag that ApplyTag refuses, stays ordinary
            // text: "a<b" gives three characters.
            if (m_Text[p] == u'<')
                if (const size_t close = m_Text.find(u'>', p + 1);
                    close != std::u16string_view::npos && ApplyTag(p + 1, close, now))
                {
                    p = close + 1;
                    continue;
                }
            m_Parsed.push_back({m_Text[p], now});
            // Only the first character after a tag begins the span, so the marks are dropped once
            // it has taken them.
            now.rubyTop = now.underlineTop = now.strikeTop = now.eventTop = false;
            ++p;
        }
    }

    // begin and end index m_Text and exclude the brackets. A false result leaves the attributes as
    // they were, and Parse then shows the tag as text.
    bool ApplyTag(size_t begin, size_t end, Attributes& a)
    {
        const std::u16string_view body = m_Text.substr(begin, end - begin);
        const size_t equals = body.find(u'=');
        const std::u16string_view name = body.substr(0, equals);
        // An index into m_Text, not into body. In "<ruby=abc>" begin is 1 and the equals sign is
        // at 4 in the body, so the argument starts at 6 and runs to 9.
        const size_t argument = equals == std::u16string_view::npos ? end : begin + equals + 1;
        // Refuses an empty name and a second equals sign. Without a first one the search starts at
        // the end and finds nothing.
        if (name.empty() || body.find(u'=', equals == std::u16string_view::npos ? body.size() : equals + 1) !=
                                std::u16string_view::npos)
            return false;
        if (name == u"ruby")
        {
            // Ruby needs text: with no argument, both "ruby" and "ruby=" arrive here with argument
            // equal to end. The other tags ignore an argument.
            if (argument >= end)
                return false;
            a.ruby = a.rubyTop = true;
            a.rubyStart = uint32_t(argument);
            a.rubyLength = uint32_t(end - argument);
        }
        else if (name == u"/ruby")
            a.ruby = false;
        else if (name == u"u")
            a.underline = a.underlineTop = true;
        else if (name == u"/u")
            a.underline = false;
        else if (name == u"s")
            a.strike = a.strikeTop = true;
        else if (name == u"/s")
            a.strike = false;
        else if (name == u"eventA")
            a.event = a.eventTop = true;
        else if (name == u"/eventA")
            a.event = false;
        else
            return false;
        return true;
    }

    // ---- Records and glyphs ----
    void ReadGlyph(Record& r)
    {
        if (r.code == u'\n')
            return;
        r.glyph = m_Settings.font->FindCharacter(r.code, r.fontSize, m_Settings.fontStyle, 1.0f);
        if (r.glyph == nullptr)
        {
            // A missing glyph takes up a square of the font size, so the text around it keeps its
            // distance, but it draws nothing.
            r.noGlyph = true;
            r.width = float(r.fontSize);
            return;
        }
        // Cut to whole units: an advance of 10 with a tracking of 1.25 gives 12.
        r.width = float(int32_t(r.glyph->advance * m_Settings.font->m_Tracking));
    }

    void MakeRecords()
    {
        // Shrinks the store back to the characters, dropping the last build's ruby and dashes.
        // Each record is then reset, or old autoBreak and visible flags would carry over.
        m_Records.resize(m_Parsed.size());
        for (size_t i = 0; i < m_Parsed.size(); ++i)
        {
            Record& r = m_Records[i] = Record{};
            r.parsed = int32_t(i);
            r.code = m_Parsed[i].code;
            r.fontSize = m_Settings.fontSize;
            ReadGlyph(r);
        }
    }

    // Returns an index because push_back may move the store. For the same reason no reference to a
    // record may be held across this call.
    int32_t AddExtraRecord(char16_t code, int32_t fontSize)
    {
        Record r{};
        r.code = code;
        r.fontSize = fontSize;
        ReadGlyph(r);
        m_Records.push_back(r);
        return int32_t(m_Records.size() - 1);
    }

    // Valid for character records only, since the -1 of ruby and dashes would index far outside
    // the vector.
    const Attributes& AttributesOf(int32_t record) const
    {
        return m_Parsed[size_t(m_Records[size_t(record)].parsed)].attributes;
    }

    void MakeExtras()
    {
        m_RubyGroups.clear();
        m_Strokes.clear();
        const int32_t n = int32_t(m_Parsed.size());
        // Rounded up: size 25 at a scale of 0.5 gives ruby of size 13.
        const int32_t rubySize = int32_t(std::ceil(double(m_Settings.rubySizeScale * float(m_Settings.fontSize))));
        for (int32_t i = 0; i < n; ++i)
        {
            const Attributes& a = m_Parsed[size_t(i)].attributes;
            if (a.strikeTop)
                AddStroke(false, i);
            if (a.underlineTop)
                AddStroke(true, i);
            if (!a.rubyTop)
                continue;
            // firstRuby is the current end of the store, so it has to be read after the strokes
            // above have added their dashes and before the ruby characters are appended.
            RubyGroup g{i, 1, int32_t(m_Records.size()), int32_t(a.rubyLength), -1, 0, 0};
            // The base runs until the span closes or another ruby tag starts a group of its own.
            while (i + g.baseCount < n && m_Parsed[size_t(i + g.baseCount)].attributes.ruby &&
                   !m_Parsed[size_t(i + g.baseCount)].attributes.rubyTop)
                ++g.baseCount;
            for (uint32_t k = 0; k < a.rubyLength; ++k)
                AddExtraRecord(m_Text[a.rubyStart + k], rubySize);
            // Needs the ruby records just added, whose widths it sums.
            SpreadRuby(g);
            m_RubyGroups.push_back(g);
        }
    }

    void AddStroke(bool underline, int32_t first)
    {
        Stroke s{underline, first, 1, AddExtraRecord(m_Settings.dashChar, m_Settings.fontSize), -1};
        const int32_t n = int32_t(m_Parsed.size());
        for (; first + s.count < n; ++s.count)
        {
            const Attributes& a = m_Parsed[size_t(first + s.count)].attributes;
            // Stops where the span has closed, and also where a new one of the same kind begins,
            // which gets its own stroke.
            if (underline ? (!a.underline || a.underlineTop) : (!a.strike || a.strikeTop))
                break;
        }
        m_Strokes.push_back(s);
    }

    void SpreadRuby(RubyGroup& g)
    {
        g.rubyWidth = g.baseWidth = 0;
        for (int32_t k = 0; k < g.rubyCount; ++k)
            g.rubyWidth += m_Records[size_t(g.firstRuby + k)].width;
        for (int32_t k = 0; k < g.baseCount; ++k)
            g.baseWidth += m_Records[size_t(g.top + k)].width + m_Settings.letterSpacing;
        if (g.baseWidth >= g.rubyWidth)
            return;
        const float n = float(g.baseCount);
        // Two base characters of width 10 with letter spacing 2 under ruby of width 40: (40 - (24
        // - 4)) / 2 * 0.5 = 5. With 5 on both sides of each, the base comes to 40 as well.
        const float spacing = (g.rubyWidth - (g.baseWidth - n * m_Settings.letterSpacing)) / n * 0.5f;
        for (int32_t k = 0; k < g.baseCount; ++k)
            m_Records[size_t(g.top + k)].rubySpacing = spacing;
    }

    // ---- Line breaking ----
    static bool IsSeparator(char16_t c)
    {
        return c == u' ' || c == u'\u00A0' || c == u'\u1680' || c == u'\u202F' || c == u'\u205F' || c == u'\u3000' ||
               c == u'\u2028' || c == u'\u2029' || (c >= u'\u2000' && c <= u'\u200A');
    }
    static bool IsWhiteSpace(char16_t c) { return IsSeparator(c) || (c >= u'\t' && c <= u'\r') || c == u'\u0085'; }
    // ASCII, the yen sign, the overline and the half-width katakana block. CannotBreakBetween
    // holds runs of these together as words.
    static bool IsHalfWidth(char16_t c)
    {
        return c < u'\u007F' || c == u'\u00A5' || c == u'\u203E' || (c >= u'\uFF61' && c <= u'\uFF9F');
    }
    static bool In(const char16_t* set, char16_t c)
    {
        return std::u16string_view(set).find(c) != std::u16string_view::npos;
    }

    bool IsLineEnd(const Record& r) const { return r.autoBreak || r.code == u'\n'; }
    // Blank characters do not trigger a wrap in LayoutX, so spaces at the end of a line may hang
    // over the edge.
    bool IsBlank(const Record& r) const { return r.noGlyph || r.code == u'\n' || IsWhiteSpace(r.code); }

    // Takes the later character first. It forbids a break inside a ruby base, between repeats of a
    // no-split character, inside a half-width word, and where the line-end or line-start lists
    // object.
    bool CannotBreakBetween(int32_t following, int32_t preceding) const
    {
        const Attributes& a = AttributesOf(following);
        if (a.ruby && !a.rubyTop)
            return true;
        using Rules = Zurad::LineBreakRules;
        const char16_t p = m_Records[size_t(preceding)].code, c = m_Records[size_t(following)].code;
        if (p == c && In(Rules::kDefaultNoSplitRepeats, p))
            return true;
        if (IsHalfWidth(p) && !IsSeparator(p) && !In(Rules::kDefaultHalfWidthBreakAfter, p) && IsHalfWidth(c) &&
            !IsSeparator(c))
            return true;
        return In(Rules::kDefaultNotAtLineEnd, p) || In(Rules::kDefaultNotAtLineStart, c);
    }

    // Returns the character that should end the line when i does not fit: the one before i, or the
    // nearest earlier one after which a break is allowed. If "d" overflows in "ab cd", the c moves
    // down with it and the space ends the line, provided the rule lists do not object.
    int32_t BreakIndex(int32_t lineStart, int32_t i) const
    {
        // With nothing before it to break after, i ends the line itself, so even a character wider
        // than the line moves the layout forward.
        if (i <= lineStart || IsLineEnd(m_Records[size_t(i - 1)]))
            return i;
        if (!CannotBreakBetween(i, i - 1))
            return i - 1;
        for (int32_t j = i - 1; j > lineStart; --j)
            if (!CannotBreakBetween(j, j - 1))
                return j - 1;
        // No place in the line allows a break, so it is cut just before i despite the rules.
        return i - 1;
    }

    const RubyGroup* RubyGroupOf(int32_t record) const
    {
        for (const RubyGroup& g : m_RubyGroups)
            if (g.top == record)
                return &g;
        return nullptr;
    }

    void LayoutX()
    {
        const int32_t n = int32_t(m_Parsed.size());
        const float spacing = m_Settings.letterSpacing;
        for (int32_t i = 0; i < n;)
        {
            const int32_t lineStart = i;
            float gap = 0, x = 0;
            while (i < n)
            {
                Record* c = &m_Records[size_t(i)];
                const RubyGroup* group = AttributesOf(i).rubyTop ? RubyGroupOf(i) : nullptr;
                // At the start of a line, a group whose ruby is no wider than its base moves in by
                // half a letter spacing, because PlaceRuby may start that ruby up to the same
                // amount left of the base.
                if (x == 0)
                    gap = group != nullptr && group->rubyWidth <= group->baseWidth ? spacing * 0.5f : 0;
                float pos = x + gap;
                if (AttributesOf(i).ruby)
                    pos += c->rubySpacing;
                if (!IsBlank(*c))
                {
                    // A ruby group is tested at its full width on its first character, so it moves
                    // to the next line whole.
                    const float w = group != nullptr ? std::max(group->baseWidth, group->rubyWidth) : c->width;
                    if (pos > 0 && pos + w > m_Settings.width)
                    {
                        // Goes back to the character that ends the line; those after it are placed
                        // again on the next one. With width 100 and characters 30 wide without
                        // spacing, the fourth would reach 120, so the third takes the break.
                        i = BreakIndex(lineStart, i);
                        c = &m_Records[size_t(i)];
                        c->autoBreak = true;
                    }
                }
                ++i;
                // Leaves before x is written: a newline needs none, and a character found by
                // stepping back already has its place.
                if (IsLineEnd(*c))
                    break;
                c->x = pos;
                gap = c->rubySpacing;
                // Ruby spacing takes the place of letter spacing. Two equal characters from the
                // no-split list get neither and sit edge to edge.
                if (gap == 0)
                    gap = i < n && c->code == m_Records[size_t(i)].code &&
                                  In(Zurad::LineBreakRules::kDefaultNoSplitRepeats, c->code)
                              ? 0
                              : spacing;
                x = pos + c->width;
            }
        }
    }

    // ---- Lines ----
    void MakeLines()
    {
        m_Lines.clear();
        const int32_t n = int32_t(m_Parsed.size());
        for (int32_t first = 0; first < n;)
        {
            Line line{first, 0, 0, 0, 0, 0, false};
            const Record* last = nullptr;
            while (first + line.count < n)
            {
                const Record& r = m_Records[size_t(first + line.count++)];
                line.maxFontSize = std::max(line.maxFontSize, r.fontSize);
                // A newline does not count towards the width. A line holding nothing else leaves
                // last null and gets its width from the zero branch below.
                if (r.code != u'\n')
                    last = &r;
                if (IsLineEnd(r))
                    break;
            }
            const Record& begin = m_Records[size_t(first)];
            // Measured from the left ruby spacing of the first character to the right one of the
            // last. The two-character base above sits at 5 and 25, giving 25 + 10 + 5 - 0 = 40.
            line.width = std::fabs((last != nullptr ? last->x + last->width + last->rubySpacing : 0) -
                                   (begin.x - begin.rubySpacing));
            // Size 24 at a line spacing of 1 gives 28.8, rounded up to 29.
            line.height = float(std::ceil(double(float(line.maxFontSize) * (m_Settings.lineSpacing + 0.2f))));
            m_Lines.push_back(line);
            first += line.count;
        }
        float y = 0, heightInRect = 0;
        for (Line& line : m_Lines)
        {
            const float baseline = y - float(line.maxFontSize);
            // y runs downwards from 0 into negatives. In a height of 50, lines of size 20 stepping
            // by 24 have baselines at -20, -44 and -68: the third is over, and heightInRect stays
            // at 44.
            line.over = m_Settings.height < -baseline;
            if (!line.over)
                heightInRect = -baseline;
            line.y = baseline;
            y -= line.height;
        }
        const RovedEngine::Vector2 align = m_Settings.alignmentPivot, pivot = m_Settings.rectPivot;
        // 1 aligns to the top and 0 to the bottom. With the numbers above, 0 shifts by -(50 - 44)
        // = -6, which puts the last fitting baseline on the lower edge at -50.
        const float alignY = align.y == 1 ? 0 : (align.y - 1) * (m_Settings.height - heightInRect);
        // Moves the origin from the rectangle's top left corner to its pivot.
        const float dx = -(pivot.x * m_Settings.width), dy = (1 - pivot.y) * m_Settings.height;
        for (Line& line : m_Lines)
        {
            const float alignX = (m_Settings.width - line.width) * align.x;
            line.y += alignY;
            line.y += dy;
            for (int32_t k = 0; k < line.count; ++k)
            {
                Record& r = m_Records[size_t(line.first + k)];
                r.x += alignX + dx;
                r.y = line.y;
            }
        }
    }

    // Binary search for the last line starting at or before the record, which relies on lines
    // being contiguous and in ascending order. Gives -1 when there are no lines.
    int32_t LineOf(int32_t record) const
    {
        int32_t low = 0, high = int32_t(m_Lines.size()) - 1, found = -1;
        while (low <= high)
        {
            const int32_t middle = (low + high) / 2;
            if (m_Lines[size_t(middle)].first <= record)
                found = middle, low = middle + 1;
            else
                high = middle - 1;
        }
        return found;
    }

    // ---- Ruby and strokes ----
    void LayoutExtras()
    {
        // The count is fixed first because SplitStroke appends pieces, and those already lie
        // within one line.
        const size_t originalStrokes = m_Strokes.size();
        for (size_t s = 0; s < originalStrokes; ++s)
            SplitStroke(s);
        for (Stroke& s : m_Strokes)
        {
            const Record& first = m_Records[size_t(s.first)];
            Record& dash = m_Records[size_t(s.dash)];
            dash.x = first.x;
            dash.y = first.y;
            // AddDash centres the dash half a font size above its y. Lowering an underline by half
            // the size brings it onto the baseline, while a strike stays at mid-height.
            if (s.underline && s.line >= 0)
                dash.y -= 0.5f * float(m_Lines[size_t(s.line)].maxFontSize);
        }
        for (RubyGroup& g : m_RubyGroups)
            PlaceRuby(g);
    }

    void SplitStroke(size_t index)
    {
        m_Strokes[index].line = LineOf(m_Strokes[index].first);
        // A copy, since the push_back below may move the vector.
        const Stroke stroke = m_Strokes[index];
        const int32_t runLast = stroke.first + stroke.count - 1;
        int32_t cut = stroke.count;
        // Each further line the stroke reaches gets a piece with its own dash. A stroke over
        // characters 4 to 11 with lines starting at 0, 6 and 10 keeps 4 to 5 and adds 6 to 9 and
        // 10 to 11.
        for (int32_t l = stroke.line + 1; l < int32_t(m_Lines.size()) && m_Lines[size_t(l)].first <= runLast; ++l)
        {
            const Line& line = m_Lines[size_t(l)];
            const int32_t last = std::min(runLast, line.first + line.count - 1);
            cut = std::min(cut, line.first - stroke.first);
            const int32_t dash = AddExtraRecord(m_Settings.dashChar, m_Settings.fontSize);
            m_Strokes.push_back({stroke.underline, line.first, last - line.first + 1, dash, l});
        }
        m_Strokes[index].count = cut;
    }

    void PlaceRuby(RubyGroup& g)
    {
        const Record& top = m_Records[size_t(g.top)];
        g.line = LineOf(g.top);
        float start = 0, step = 0;
        // Ruby wider than its base starts at the left edge of the room SpreadRuby made, before the
        // first base character.
        if (g.rubyWidth > g.baseWidth)
            start = -top.rubySpacing;
        else if (g.rubyCount > 0)
        {
            // Narrower ruby is spread out evenly. Three characters of width 4 over a base width of
            // 24 give a step of 4; with letter spacing 2 the start is 1, so they lie at 1, 9 and
            // 17 and leave 1 free on either side of the 22 visible units.
            step = (g.baseWidth - g.rubyWidth) / float(g.rubyCount);
            start = step * 0.5f - m_Settings.letterSpacing * 0.5f;
        }
        float x = top.x + start;
        // Raised above the baseline by the largest font size on the line.
        const float y = top.y + float(g.line >= 0 ? m_Lines[size_t(g.line)].maxFontSize : 0);
        for (int32_t k = 0; k < g.rubyCount; ++k)
        {
            Record& ruby = m_Records[size_t(g.firstRuby + k)];
            ruby.x = x;
            ruby.y = y;
            x += step + ruby.width;
        }
    }

    // ---- Click spans ----
    void MakeClickSpans()
    {
        m_ClickSpans.clear();
        const int32_t n = int32_t(m_Parsed.size());
        for (int32_t i = 0; i < n;)
        {
            if (!m_Parsed[size_t(i)].attributes.eventTop)
            {
                ++i;
                continue;
            }
            ClickSpan span{i++, 1};
            // Another opening mark ends the span, so two touching click areas stay separate.
            for (; i < n && m_Parsed[size_t(i)].attributes.event && !m_Parsed[size_t(i)].attributes.eventTop; ++i)
                ++span.count;
            m_ClickSpans.push_back(span);
        }
    }

    // ---- Vertices ----
    // The glyph's quad at the record's place: corners bottom-left, bottom-right,
    // top-right, top-left.
    void AddQuad(const Record& r, RovedEngine::Color32 color)
    {
        const TextRenderingPrivate::CharacterInfo& g = *r.glyph;
        // Casting cuts towards zero. The glyph's rectangle has its top at y and a negative height:
        // y 15 with height -18 spans -3 to 15.
        const float minX = float(int32_t(g.vert.x)), maxX = float(int32_t(g.vert.x + g.vert.width));
        const float minY = float(int32_t(g.vert.y + g.vert.height)), maxY = float(int32_t(g.vert.y));
        // Lifts the glyph by a tenth of its size, so 2 units at size 20.
        const float b = 0.1f * float(r.fontSize);
        const float u0 = g.uv.x, v0 = g.uv.y, u1 = g.uv.x + g.uv.width, v1 = g.uv.y + g.uv.height;
        // For a flipped glyph the bottom-right and top-left corners trade texture coordinates,
        // which turns the atlas image upright.
        const RovedEngine::Vector2 uvs[4] = {{u0, v0},
                                             g.flipped ? RovedEngine::Vector2{u0, v1} : RovedEngine::Vector2{u1, v0},
                                             {u1, v1},
                                             g.flipped ? RovedEngine::Vector2{u1, v0} : RovedEngine::Vector2{u0, v1}};
        const float xs[4] = {minX, maxX, maxX, minX}, ys[4] = {minY, minY, maxY, maxY};
        for (int32_t k = 0; k < 4; ++k)
        {
            // Starting from the default vertex fills the second texture coordinate, normal and
            // tangent that FillMesh copies later.
            RovedEngine::UIVertex v = RovedEngine::UIVertex::simpleVertex;
            v.position = {r.x + xs[k], r.y + ys[k] + b, 0};
            v.color = color;
            v.texCoord0 = uvs[k];
            m_Vertices.push_back(v);
        }
    }

    // A stroke's dash: the glyph's outer thirds kept, the middle third stretched.
    void AddDash(Record& dash, RovedEngine::Color32 color)
    {
        // AddQuad is borrowed for its corners and texture coordinates. Its four vertices are
        // copied out and removed again before the slices are added.
        const size_t at = m_Vertices.size();
        AddQuad(dash, color);
        RovedEngine::UIVertex quad[4];
        std::copy(m_Vertices.begin() + ptrdiff_t(at), m_Vertices.end(), quad);
        m_Vertices.resize(at);
        const float centre = dash.y + float(dash.fontSize / 2);
        const float half = std::fabs(quad[2].position.y - quad[0].position.y) * 0.5f;
        // x1 uses the width that AddStrokeVertices has just set. A glyph 12 wide drawn over 100
        // gives edges at 0, 4, 96 and 100.
        const float x0 = quad[0].position.x, t = (quad[1].position.x - quad[0].position.x) / 3, x1 = x0 + dash.width;
        const float edges[4] = {x0, x0 + t, x1 - t, x1};
        auto lerp = [](RovedEngine::Vector2 a, RovedEngine::Vector2 b, float k) {
            return RovedEngine::Vector2{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
        };
        const RovedEngine::Vector2 a = quad[0].texCoord0, b = quad[1].texCoord0, c = quad[2].texCoord0,
                                   d = quad[3].texCoord0;
        // p1 and p2 divide the lower edge and q1 and q2 the upper one. Interpolating between
        // corners also works for a flipped glyph.
        const RovedEngine::Vector2 p1 = lerp(a, b, 1.0f / 3), p2 = lerp(a, b, 2.0f / 3);
        const RovedEngine::Vector2 q1 = lerp(d, c, 1.0f / 3), q2 = lerp(d, c, 2.0f / 3);
        const RovedEngine::Vector2 uvs[3][4] = {{a, p1, q1, d}, {p1, p2, q2, q1}, {p2, b, c, q2}};
        for (int32_t k = 0; k < 12; ++k)
        {
            RovedEngine::UIVertex v = quad[k % 4];
            // k / 4 picks the slice and k % 4 the corner. k = 5 is the lower right corner of the
            // middle slice, at edges[2] with p2.
            const bool left = k % 4 == 0 || k % 4 == 3;
            v.position.x = left ? edges[k / 4] : edges[k / 4 + 1];
            v.position.y = k % 4 < 2 ? centre - half : centre + half;
            v.texCoord0 = uvs[k / 4][k % 4];
            m_Vertices.push_back(v);
        }
    }

    void AddRecordVertices(Record& r, RovedEngine::Color32 color)
    {
        r.firstVertex = uint32_t(m_Vertices.size());
        if (!r.noGlyph && r.code != u'\n' && r.glyph != nullptr)
            AddQuad(r, color);
        // Becomes 4 or 0, and AddStrokeVertices reads 0 as a character without a colour to offer.
        r.vertexCount = uint32_t(m_Vertices.size()) - r.firstVertex;
    }

    void MakeVertices()
    {
        m_Vertices.clear();
        // The point just after the last character drawn, which decides below how much ruby may
        // show.
        RovedEngine::Vector3 end{};
        for (const Line& line : m_Lines)
        {
            // Baselines only go down from line to line, so nothing after the first line that is
            // over can fit.
            if (line.over)
                break;
            for (int32_t k = 0; k < line.count; ++k)
            {
                Record& r = m_Records[size_t(line.first + k)];
                r.visible = true;
                if (r.code == u'\n')
                    continue;
                AddRecordVertices(r, m_Settings.color);
                end = {r.x + r.width + r.rubySpacing, line.y, 0};
            }
        }
        for (const RubyGroup& g : m_RubyGroups)
        {
            if (!m_Records[size_t(g.top)].visible)
                continue;
            // Ruby on a line above the last drawn one shows in full. On the last line, a ruby
            // character shows only if its centre lies left of the end.
            const bool lineDone = g.line >= 0 && m_Lines[size_t(g.line)].y > end.y;
            for (int32_t k = 0; k < g.rubyCount; ++k)
            {
                Record& ruby = m_Records[size_t(g.firstRuby + k)];
                if (lineDone || ruby.x + ruby.width * 0.5f < end.x)
                    AddRecordVertices(ruby, m_Settings.color);
            }
        }
        // Strokes come last because they take their colour from vertices the characters have
        // already written.
        for (const Stroke& s : m_Strokes)
            AddStrokeVertices(s);
    }

    // The stroke runs to its last visible character and takes that one's colour.
    void AddStrokeVertices(const Stroke& s)
    {
        const Record& first = m_Records[size_t(s.first)];
        Record& dash = m_Records[size_t(s.dash)];
        // noGlyph has to be tested, as AddDash reads the dash's glyph without checking it.
        if (!first.visible || dash.noGlyph)
            return;
        float end = first.x + first.width + first.rubySpacing;
        // White remains only if none of the visible characters under the stroke has a quad.
        RovedEngine::Color32 color{255, 255, 255, 255};
        for (int32_t k = 0; k < s.count; ++k)
        {
            const Record& c = m_Records[size_t(s.first + k)];
            if (!c.visible)
                break;
            if (c.code != u'\n')
                end = c.x + c.width + c.rubySpacing;
            if (c.vertexCount > 0)
                color = m_Vertices[c.firstVertex].color;
        }
        // Set before AddDash, which stretches the middle slice to this width.
        dash.width = end - first.x;
        dash.firstVertex = uint32_t(m_Vertices.size());
        AddDash(dash, color);
        dash.vertexCount = 12;
    }

    // ---- Mesh fill ----
    void FillMesh()
    {
        m_Positions.clear();
        m_Colors.clear();
        m_Uv0s.clear();
        m_Uv1s.clear();
        m_Normals.clear();
        m_Tangents.clear();
        m_Indices.clear();
        // AddQuad and AddDash both add vertices in fours, so each group of four is one quad.
        for (size_t q = 0; q + 4 <= m_Vertices.size(); q += 4)
        {
            const int32_t start = int32_t(m_Positions.size());
            for (size_t k = q; k < q + 4; ++k)
            {
                const RovedEngine::UIVertex& v = m_Vertices[k];
                m_Positions.push_back(v.position);
                m_Colors.push_back(v.color);
                m_Uv0s.push_back(v.texCoord0);
                m_Uv1s.push_back(v.texCoord1);
                m_Normals.push_back(v.normal);
                m_Tangents.push_back(v.tangent);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. The second quad,
            // starting at 4, gets 4, 5, 6, 6, 7, 4.
            for (int32_t k : {0, 1, 2, 2, 3, 0})
                m_Indices.push_back(start + k);
        }
    }

    std::u16string_view m_Text;
    Settings m_Settings{};
    std::vector<Parsed> m_Parsed;
    std::vector<Record> m_Records; // the parsed characters' records, then ruby and dashes
    std::vector<Line> m_Lines;
    std::vector<RubyGroup> m_RubyGroups;
    std::vector<Stroke> m_Strokes;
    std::vector<ClickSpan> m_ClickSpans;
    std::vector<RovedEngine::UIVertex> m_Vertices;
    std::vector<RovedEngine::Vector3> m_Positions;
    std::vector<RovedEngine::Color32> m_Colors;
    std::vector<RovedEngine::Vector2> m_Uv0s;
    std::vector<RovedEngine::Vector2> m_Uv1s;
    std::vector<RovedEngine::Vector3> m_Normals;
    std::vector<RovedEngine::Vector4> m_Tangents;
    std::vector<int32_t> m_Indices;
};
