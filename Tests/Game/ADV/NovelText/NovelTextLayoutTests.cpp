// Line breaking and line layout: the break decision for the flags and rule sets,
// automatic breaks at the right edge, hanging indents, lines below the rectangle
// and alignment.

#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"

using namespace Zurad;
namespace RE = RovedEngine;

namespace
{
// Checks where novel text breaks into lines and where those lines land. The break decision is
// asked of the rules directly, with loose records built by Record, while the other tests lay out a
// whole text in a small rectangle through MakeNovel and Fill and read the result back through Char
// and Line. Text, rules and alignment are set first and Fill runs before the positions they affect
// are read.
class NovelTextBreakTest : public NovelTextTest
{
protected:
    // Builds a record outside any layout, at size 30 with default attributes, so two records
    // differ in their character alone. The font comes from m_Novel, so MakeNovel has to run first.
    NovelTextCharLayout* Record(char16_t c)
    {
        TextCharAttributes attributes{};
        return ri2var::New<NovelTextCharLayout>(ri2var::New<TextCharData>(c, attributes), m_Novel->get_font(), 30, 1,
                                                RE::FontStyle::Normal);
    }
};

TEST_F(NovelTextBreakTest, TheBreakDecisionFollowsTheFlagsAndTheSets)
{
    MakeNovel(DynamicFont(), u"", 200, 100);
    auto* rules = RE::ScriptableObject::CreateInstance<LineBreakRules>();
    struct Case
    {
        int32_t flags;
        bool ignoreRules;
        char16_t preceding, following;
        bool cannotBreak;
    };
    const Case cases[] = {
        // Latin word wrap with the rules: half-width runs stay whole, except after
        // a space or a break-after character; full-width text breaks where the sets allow.
        {3, false, u'a', u'b', true},
        {3, false, u'a', u' ', false},
        {3, false, u' ', u'b', false},
        {3, false, u'-', u'b', false},
        {3, false, u'あ', u'い', false},
        {3, false, u'あ', u'。', true},
        {3, false, u'「', u'あ', true},
        // The rules switched off: the separator test alone.
        {3, true, u'a', u'b', true},
        {3, true, u'a', u' ', false},
        {3, true, u'あ', u'。', true},
        // Flags 0: only no-split repeats block a break.
        {0, false, u'a', u'b', false},
        {0, false, u'あ', u'。', false},
        {0, false, u'—', u'—', true},
        // Rules without Latin word wrap.
        {2, false, u'a', u'b', false},
        {2, false, u'あ', u'、', true},
    };
    for (const Case& c : cases)
    {
        // The generator and the rules object serve every row, so each row sets both switches and
        // nothing carries over from the row before.
        m_Generator->wordWrap = c.flags;
        rules->set_IgnoreLineBreakRules(c.ignoreRules);
        // The following character is passed before the preceding one, the reverse of the table's
        // columns. The order matters: for あ then 。 a break is refused, and swapped arguments would
        // ask about 。 then あ instead.
        EXPECT_EQ(rules->CannotBreakBetween(m_Generator, Record(c.following), Record(c.preceding)), c.cannotBreak)
            << "flags " << c.flags << (c.ignoreRules ? " ignored " : " ") << int(c.preceding) << "|"
            << int(c.following);
    }
}

TEST_F(NovelTextTest, ACharacterWiderThanTheRectangleStandsAlone)
{
    MakeNovel(DynamicFont(), u"WWW", 10, 200);
    Fill();
    ASSERT_EQ(LineCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(Char(i)->get_X(), 0) << i;
        // The last W ends the text, not a line with another after it, so nothing is asked of its
        // line end flag.
        EXPECT_TRUE(Char(i)->IsLineEnd() || i == 2);
    }
}

TEST_F(NovelTextTest, ALineWithoutAnAllowedBreakIsCutBeforeTheOverflowingCharacter)
{
    // The text has no space and no break-after character, so the rules offer no place to break and
    // the line has to be cut inside the word.
    MakeNovel(DynamicFont(), u"abcdefghijklmnop", 100, 200);
    m_Generator->set_LineBreakRules(RE::ScriptableObject::CreateInstance<LineBreakRules>());
    Fill();
    ASSERT_GE(LineCount(), 2);
    NovelTextLineLayout* first = Line(0);
    NovelTextCharLayout* last = first->get_Chars()->get_Item(first->get_Chars()->get_Count() - 1);
    NovelTextCharLayout* next = Line(1)->get_Chars()->get_Item(0);
    EXPECT_LE(last->get_EndX(), 100);
    // The 1 is the gap between neighbours. Kept on the first line, the next character would have
    // ended at this sum, beyond 100, so the cut came no earlier than needed.
    EXPECT_GT(last->get_EndX() + 1 + next->get_Width(), 100) << "the next character overflowed";
}

TEST_F(NovelTextTest, LatinWordsWrapAtSpacesAndTrailingSpacesStayOnTheirLine)
{
    MakeNovel(DynamicFont(), u"ab        cd", 100, 200);
    m_Generator->set_LineBreakRules(RE::ScriptableObject::CreateInstance<LineBreakRules>());
    Fill();
    ASSERT_EQ(LineCount(), 2);
    // Two letters and eight spaces make 10, so c is character 10 and has to open the second line
    // at x 0.
    EXPECT_EQ(Line(0)->get_Chars()->get_Count(), 10) << "the spaces stay behind the first word";
    EXPECT_EQ(IndexIn(Line(1), Char(10)), 0);
    EXPECT_FLOAT_EQ(Char(10)->get_X(), 0);
}

TEST_F(NovelTextTest, AHangingIndentCharacterIndentsTheLaterLines)
{
    MakeNovel(DynamicFont(), u"(ab cd ef gh", 70, 200);
    auto* rules = RE::ScriptableObject::CreateInstance<LineBreakRules>();
    rules->set_HangingIndentChars(ri2var::StringNew("("));
    m_Generator->set_LineBreakRules(rules);
    Fill();
    ASSERT_GE(LineCount(), 3);
    // Later lines start where the character after the bracket starts on the first line: the
    // bracket's width plus the gap of 1.
    const float indent = Char(0)->get_Width() + 1;
    for (int32_t l = 1; l < LineCount(); ++l)
        EXPECT_FLOAT_EQ(Line(l)->get_Chars()->get_Item(0)->get_X(), indent) << l;
}

TEST_F(NovelTextTest, ALineBelowTheRectangleIsOverAndNotCentred)
{
    MakeNovel(DynamicFont(), u"a\nb", 100, 40);
    Fill();
    ASSERT_EQ(LineCount(), 2);
    EXPECT_FALSE(Line(0)->get_IsOver());
    EXPECT_TRUE(Line(1)->get_IsOver());
    EXPECT_FLOAT_EQ(m_Generator->get_HeightInRect(), 30);
    EXPECT_FLOAT_EQ(m_Generator->get_TotalHeight(), 66);
    EXPECT_EQ(Fill(), 4) << "nothing of a line below the rectangle is shown";
    EXPECT_EQ(m_Helper->get_currentVertCount(), 4) << "nor padded for";
    m_Novel->set_LengthOfView(0);
    EXPECT_EQ(Fill(), 0);
    // Fill leaves quads of no area out of its count, while the helper counts every vertex. That is
    // how 0 drawn and 4 held are both right.
    EXPECT_EQ(m_Helper->get_currentVertCount(), 4) << "the page is the first line's glyph";
    m_Novel->set_LengthOfView(-1);
    // The pivot is the lower-left corner: the top edge lies at y 40.
    EXPECT_FLOAT_EQ(Line(0)->get_Y(), 40 - 30);

    m_Novel->set_alignment(RE::TextAnchor::MiddleCenter);
    Fill();
    // The spare height is 40 - 30 = 10, so centring lowers the line by 5, from y 10 to y 5.
    // Counting both lines would give 40 - 66, a negative space.
    EXPECT_FLOAT_EQ(Line(0)->get_Y(), 40 - 30 - (40 - 30) * 0.5f) << "the first line alone is centred";
    EXPECT_FLOAT_EQ(Char(0)->get_X(), (100 - Line(0)->get_Width()) * 0.5f);
}
} // namespace
