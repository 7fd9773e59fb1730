// Character records and the glyph supply: widths from the glyph advance (dashes,
// fixed spaces, superscript and subscript sizes, styles), the batches asked of a
// dynamic font, and characters a font cannot supply.

#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"

using namespace Zurad;
namespace RE = RovedEngine;

namespace
{
// Checks the records made for characters, ruby and dashes, and the glyph requests sent to the
// font. Static fonts have known advances, so widths can be worked out by hand; dynamic fonts serve
// where styles, batches or wrapping matter. A counting wrapper in the fixture adds each request to
// a shared list, which a test clears when it wants only the next Fill counted. The longest test
// compares a reused generator with a new one, record by record, and the last one switches a vertex
// setting without a new layout.
TEST_F(NovelTextTest, ADashStretchesItsMiddleThird)
{
    MakeNovel(StaticFont(u"a\u2014"), u"", 400, 100);
    // The bitmap size equals the font size of 30, so the scale is 1 and the numbers below are the
    // font's own: advance 20, glyph width 18.
    m_Generator->set_BmpFontSize(30);
    SetText(u"<dash=3>");
    Fill();
    NovelTextCharLayout* dash = Char(0);
    EXPECT_FLOAT_EQ(dash->get_Width(), 60);
    // Twelve vertices are three quads, starting at 0, 4 and 8, one for each third of the glyph. In
    // each quad the first two vertices are the left and right end of one edge.
    ASSERT_EQ(dash->get_Verts()->Length(), 12u);
    const RE::UIVertex* v = dash->get_Verts()->Data();
    const float glyphWidth = 18;
    // The outer thirds are 6 wide each, so the middle one takes 60 - 12 = 48 and absorbs all the
    // stretching.
    EXPECT_FLOAT_EQ(v[5].position.x - v[4].position.x, 60 - 2 * (glyphWidth / 3));
    EXPECT_FLOAT_EQ(v[1].position.x - v[0].position.x, glyphWidth / 3) << "outer thirds keep their size";
    EXPECT_FLOAT_EQ(v[9].position.x, v[0].position.x + 60);
    // The uv thirds: A..B is 0..0.25 along x.
    EXPECT_FLOAT_EQ(v[1].texCoord0.x, 0.25f / 3);
    EXPECT_FLOAT_EQ(v[5].texCoord0.x, 0.25f * 2 / 3);
    EXPECT_FLOAT_EQ(v[9].texCoord0.x, 0.25f);
    // The middle quad samples from exactly where the left one stops, so the texture runs on
    // without a jump at the seam.
    EXPECT_FLOAT_EQ(v[4].texCoord0.x, v[1].texCoord0.x);
}

TEST_F(NovelTextTest, RecordsTakeSizeStyleAndWidthFromTheirAttributes)
{
    MakeNovel(DynamicFont(), u"<sup>a</sup><sub>a</sub><b><i>c</i></b> d", 400, 100);
    m_Generator->set_SpaceWidth(10);
    Fill();
    NovelTextCharLayout* sup = Char(0);
    NovelTextCharLayout* sub = Char(1);
    EXPECT_EQ(sup->get_FontSize(), 15);
    EXPECT_EQ(sub->get_FontSize(), 15);
    EXPECT_EQ(sup->get_DefaultFontSize(), 30);
    EXPECT_EQ(sub->get_DefaultFontSize(), 30);
    // Both records hold the same letter at the same size, so their glyph shapes cancel out and the
    // difference is the raise alone: 30 / 2 = 15.
    EXPECT_FLOAT_EQ(sup->get_Verts()->Data()[0].position.y - sub->get_Verts()->Data()[0].position.y, 15)
        << "a superscript is raised by half the default size, a subscript not at all";
    EXPECT_EQ(Line(0)->get_MaxFontSize(), 30);
    EXPECT_EQ(Char(2)->get_FontStyle(), RE::FontStyle::BoldAndItalic);
    // Tags make no records of their own: the two a's are 0 and 1, c is 2 and the space is 3.
    NovelTextCharLayout* space = Char(3);
    EXPECT_TRUE(space->get_IsFixedSpace());
    EXPECT_FLOAT_EQ(space->get_Width(), 10);
    EXPECT_EQ(space->get_Verts(), nullptr) << "a fixed space is never drawn";
    // A fixed space takes its width from the setting and needs no glyph, so no request may name
    // it.
    for (const Batch& batch : Batches())
        EXPECT_EQ(batch.text.find(' '), std::string::npos);
}

TEST_F(NovelTextTest, AnAdvanceIsTruncatedBeforeScaling)
{
    MakeNovel(StaticFont(u"a", 12.9f), u"", 400, 100, 60);
    m_Generator->set_BmpFontSize(30);
    SetText(u"a");
    Fill();
    // 12.9 is cut to 12 and then doubled. Scaling first would give 25.8, or 25 if cut afterwards.
    EXPECT_FLOAT_EQ(Char(0)->get_Width(), 24) << "12 x (60 / 30)";
    EXPECT_FLOAT_EQ(Char(0)->get_BitmapScale(), 2);
}

TEST_F(NovelTextTest, GlyphsAreRequestedInBatchesOfOneSizeAndStyle)
{
    struct Case
    {
        const char16_t* text;
        std::vector<Batch> batches;
    };
    // Ruby is asked for at half size, in a batch after its base text. The e after the bold part
    // joins the earlier normal batch, and neither a line break nor a space tag asks for a glyph.
    const Case cases[] = {
        {u"xy<ruby=pq>ab</ruby>", {{"xyab", 30, RE::FontStyle::Normal}, {"pq", 15, RE::FontStyle::Normal}}},
        {u"ab<b>cd</b>e", {{"abe", 30, RE::FontStyle::Normal}, {"cd", 30, RE::FontStyle::Bold}}},
        {u"a\n<space=8>b", {{"ab", 30, RE::FontStyle::Normal}}},
    };
    for (const Case& c : cases)
    {
        // Each row gets a font of its own. With a shared one, glyphs fetched by an earlier row
        // would already be in the texture and would not be requested again.
        MakeNovel(DynamicFont(), c.text, 400, 100);
        Batches().clear();
        Fill();
        ASSERT_EQ(Batches().size(), c.batches.size()) << ri2var::StringToUTF8(m_Novel->get_text());
        for (size_t i = 0; i < c.batches.size(); ++i)
        {
            EXPECT_EQ(Batches()[i].text, c.batches[i].text);
            EXPECT_EQ(Batches()[i].size, c.batches[i].size);
            EXPECT_EQ(Batches()[i].style, c.batches[i].style);
        }
        Batches().clear();
        // In every row a and b were fetched at size 30 in the normal style, so the longer text
        // repeats known glyphs only.
        SetText(std::u16string(c.text) + u"ba");
        Fill();
        EXPECT_TRUE(Batches().empty()) << "every glyph is in the texture already";
    }
}

TEST_F(NovelTextTest, ACharacterTheFontLacksCostsFiveRequestsAndIsOneFontSizeWide)
{
    MakeNovel(StaticFont(u"ab"), u"", 400, 100);
    m_Generator->set_BmpFontSize(30);
    SetText(u"acb");
    Fill();
    // A static font never gains the missing c, so asking again cannot succeed and has to stop at a
    // limit.
    EXPECT_EQ(Batches().size(), 5u);
    EXPECT_TRUE(Char(1)->isNoGlyph);
    EXPECT_FLOAT_EQ(Char(1)->get_Width(), 30);
    EXPECT_FALSE(Char(0)->isNoGlyph);
    EXPECT_FLOAT_EQ(Char(0)->get_Width(), 20);
    // The sum is 52: a takes 20, the missing c takes 30, and each is followed by a gap of 1.
    EXPECT_FLOAT_EQ(Char(2)->get_X(), 20 + 1 + 30 + 1) << "laid out, one font size wide";
    // Eight vertices are the two quads of a and b.
    EXPECT_EQ(Fill(), 8) << "but not drawn";
}

TEST_F(NovelTextTest, RubyAndDashGlyphsThatStayMissingAreLeftOut)
{
    MakeNovel(StaticFont(u"ab"), u"", 400, 100);
    m_Generator->set_BmpFontSize(30);
    // The font holds only a and b, so the ruby's z and the glyph the underline is drawn with are
    // both missing.
    SetText(u"<ruby=z>a</ruby><u>b</u>");
    EXPECT_EQ(Fill(), 8) << "the two characters alone: no ruby, no stroke";
    // Unlike a missing character of the text, which keeps a width of one font size, a missing ruby
    // character takes no room.
    EXPECT_FLOAT_EQ(Ruby(0)->get_RubyChars()->get_Item(0)->get_Width(), 0);
    EXPECT_TRUE(Stroke(0)->get_StrokeChar()->NeedsNoGlyph());
    EXPECT_FLOAT_EQ(Char(0)->rubySpacing, 0) << "a missing ruby does not spread its base";
}
// Every field of a record and its vertices, for comparing records of two builds.
std::string RecordText(NovelTextCharLayout* c)
{
    // std::to_string writes six decimals, so records compare equal when they agree to that
    // precision.
    std::string text = std::to_string(int32_t(c->get_Char())) + " at " + std::to_string(c->get_X()) + "," +
                       std::to_string(c->get_Y()) + " width " + std::to_string(c->get_Width()) + " size " +
                       std::to_string(c->get_FontSize()) + "/" + std::to_string(c->get_DefaultFontSize()) + " style " +
                       std::to_string(int32_t(c->get_FontStyle())) + " ruby spacing " +
                       std::to_string(c->get_RubySpacing()) + " scale " + std::to_string(c->get_BitmapScale()) +
                       " index " + std::to_string(c->index) + " flags " + std::to_string(c->isAutoLineBreak) +
                       std::to_string(c->isNoGlyph) + std::to_string(c->get_IsSprite()) +
                       std::to_string(c->get_IsFixedSpace()) + std::to_string(c->get_IsVisible()) + " effect " +
                       std::to_string(c->effectColor.r) + std::to_string(c->effectColor.g) + " advance " +
                       std::to_string(c->charInfo.width) + " verts";
    // A record may have no vertex array, as a fixed space does. Returning here keeps the loop
    // below from reading through null.
    if (c->get_Verts() == nullptr)
        return text + " none";
    for (uintptr_t v = 0; v < c->get_Verts()->Length(); ++v)
    {
        const RE::UIVertex& vertex = c->get_Verts()->Data()[v];
        text += " " + std::to_string(vertex.position.x) + "," + std::to_string(vertex.position.y) + "," +
                std::to_string(vertex.texCoord0.x) + "," + std::to_string(int32_t(vertex.color.g));
    }
    return text;
}

// A build makes the records of the build before over for its own characters,
// their vertex arrays filled again: every record, ruby character and dash then
// reads as a new generator's, whatever the earlier characters were (wrapped,
// spread under a wide ruby, fixed spaces, tinted, shown, on lines below the
// rectangle).
TEST_F(NovelTextTest, ARebuildMakesTheLastBuildsRecordsOverAsNewOnes)
{
    const std::u16string before = u"<b>wrapping words</b><space=7><ruby=abcdefgh>x</ruby> <u>long underline "
                                  u"over</u> lines<dash=2>\\nmore text <s>struck</s> to the end";
    const std::u16string after = u"<sup>up</sup> <ruby=k>base</ruby> <s>a stroke over lines</s> and plain "
                                 u"words that run over the rectangle's foot<u>!</u>";
    MakeNovel(DynamicFont(), before, 160, 100);
    Fill();
    for (int32_t i = 0; i < m_Generator->get_Chars()->get_Count(); ++i)
    {
        // Blue has 0 in red and green, the two channels RecordText prints of the effect colour.
        Char(i)->SetEffectColor(RE::Color{0, 0, 1, 1});
        Char(i)->set_IsVisible(true);
    }
    // The pointers are kept because the rebuild overwrites the contents; they show later whether
    // the same objects came back.
    std::vector<NovelTextCharLayout*> earlier;
    std::vector<ri2var::Array<RE::UIVertex>*> earlierVerts;
    for (int32_t i = 0; i < m_Generator->get_Chars()->get_Count(); ++i)
    {
        earlier.push_back(Char(i));
        earlierVerts.push_back(Char(i)->get_Verts());
    }
    SetText(after);
    Fill();
    // MakeNovel replaces m_Generator, so the reused generator has to be saved before the new one
    // is made.
    NovelTextGenerator* recycled = m_Generator;
    // The new text uses the same font, so both generators draw on one glyph texture. RecordText
    // prints texture coordinates, which another font's texture could place elsewhere.
    MakeNovel(m_Novel->get_font(), after, 160, 100);
    Fill();
    NovelTextGenerator* fresh = m_Generator;
    ASSERT_NE(recycled, fresh);

    // Gathers the characters of the text first, then ruby characters, then stroke characters. The
    // identity check below relies on this order to match earlier, which holds characters of the
    // text only.
    auto records = [](NovelTextGenerator* generator)
    {
        std::vector<NovelTextCharLayout*> all;
        for (int32_t i = 0; i < generator->get_Chars()->get_Count(); ++i)
            all.push_back(generator->get_Chars()->get_Item(i));
        for (int32_t g = 0; g < generator->get_Extras()->get_RubyGroups()->get_Count(); ++g)
        {
            NovelTextCharList* ruby = generator->get_Extras()->get_RubyGroups()->get_Item(g)->get_RubyChars();
            for (int32_t i = 0; i < ruby->get_Count(); ++i)
                all.push_back(ruby->get_Item(i));
        }
        for (int32_t i = 0; i < generator->get_Extras()->get_Strokes()->get_Count(); ++i)
            all.push_back(generator->get_Extras()->get_Strokes()->get_Item(i)->get_StrokeChar());
        return all;
    };
    const std::vector<NovelTextCharLayout*> remade = records(recycled), made = records(fresh);
    ASSERT_EQ(remade.size(), made.size());
    // These two checks guard the set-up: without several lines, the last of them below the
    // rectangle, the comparison would miss those cases.
    ASSERT_GT(fresh->get_Lines()->get_Count(), 3);
    EXPECT_TRUE(fresh->get_Lines()->get_Item(fresh->get_Lines()->get_Count() - 1)->get_IsOver());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(RecordText(remade[i]), RecordText(made[i])) << "record " << i;

    int32_t sameArrays = 0;
    // The second text has more characters than the first, so each index into earlier still falls
    // on a character of the text and not on ruby.
    for (size_t i = 0; i < earlier.size() && i < remade.size(); ++i)
    {
        EXPECT_EQ(remade[i], earlier[i]) << "record " << i << " is made over, not replaced";
        sameArrays += remade[i]->get_Verts() != nullptr && remade[i]->get_Verts() == earlierVerts[i];
    }
    // Only a majority is asked for: a record left without an array, such as a fixed space, does
    // not count as a reuse.
    EXPECT_GT(sameArrays, int32_t(earlier.size()) / 2) << "the vertex arrays are filled again";
}
} // namespace

// Keeping a bitmap font's baseline is a setting of every vertex build: switched
// with only the vertices rebuilt, the glyphs move by the font size at once.
TEST_F(NovelTextTest, SwitchingTheBitmapBaselineMovesTheGlyphsAtTheNextVertexBuild)
{
    MakeNovel(StaticFont(u"ab"), u"ab", 400, 100);
    // Fills the mesh again before reading vertex 0, so every call sees the settings of that
    // moment.
    const auto firstCornerY = [&] {
        Fill();
        RovedEngine::UIVertex corner{};
        m_Helper->PopulateUIVertex(corner, 0);
        return corner.position.y;
    };
    const float raised = firstCornerY();
    m_Generator->set_KeepBitmapFontBaseline(true);
    m_Generator->SetVerticesDirty();
    EXPECT_FLOAT_EQ(firstCornerY(), raised - 30.0f) << "no longer raised by the font size";
    // Switching back has to give the first value exactly, which shows that the shift is worked out
    // anew and does not add up over builds.
    m_Generator->set_KeepBitmapFontBaseline(false);
    m_Generator->SetVerticesDirty();
    EXPECT_FLOAT_EQ(firstCornerY(), raised);
}
