// Ruby, emphasis marks and strokes: how a ruby spreads or centres over its base,
// strokes split at line ends and cut at the reveal, and inline sprites.

#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"
#include "Runtime/Meshes/Sprite.h"
#include "Tests/Support/LogCapture.h"

using namespace Zurad;
namespace RE = RovedEngine;

namespace
{
// Lays out ruby, emphasis marks, strokes and inline sprites and checks the records the generator
// leaves behind. Positions are mostly compared with those of other characters, because glyph
// widths come from the font. The usual path is MakeNovel, then Fill, then reading through Char,
// Ruby and Stroke; after a change of reveal length Fill has to run again before the vertices are
// read. Sprites take one step more: their images are objects made by Refresh, not part of the
// mesh.
TEST_F(NovelTextTest, AWiderRubySpreadsItsBaseAndItsCharactersTouch)
{
    MakeNovel(DynamicFont(), u"x<ruby=abcd>il</ruby>", 400, 100);
    Fill();
    NovelTextRubyGroup* group = Ruby(0);
    ASSERT_EQ(group->get_RubyChars()->get_Count(), 4);
    const float plainBase = Char(1)->get_Width() + Char(2)->get_Width();
    // The width the ruby has over its base is shared among both sides of both base characters,
    // hence 4. A ruby of 40 over a base of 20 would give 5 on each side.
    const float spacing = (group->get_RubyWidth() - plainBase) / 4;
    ASSERT_GT(spacing, 0);
    EXPECT_FLOAT_EQ(Char(1)->get_RubySpacing(), spacing);
    EXPECT_FLOAT_EQ(Char(2)->get_RubySpacing(), spacing);
    // Two spacings lie between the base characters: the one after the first and the one before the
    // second.
    EXPECT_FLOAT_EQ(Char(2)->get_X(), Char(1)->get_X() + Char(1)->get_Width() + 2 * spacing);
    NovelTextCharList* ruby = group->get_RubyChars();
    // The ruby starts where the first base character's left spacing starts, so it covers exactly
    // the widened base.
    EXPECT_FLOAT_EQ(ruby->get_Item(0)->get_X(), Char(1)->get_X() - spacing);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_FLOAT_EQ(ruby->get_Item(i)->get_X(), ruby->get_Item(i - 1)->get_X() + ruby->get_Item(i - 1)->get_Width());
    EXPECT_FLOAT_EQ(ruby->get_Item(0)->get_Y(), Char(1)->get_Y() + 30) << "on top of the line";
    EXPECT_EQ(ruby->get_Item(0)->get_FontSize(), 15);
}

TEST_F(NovelTextTest, ANarrowRubyIsCentredOverItsBase)
{
    MakeNovel(DynamicFont(), u"<ruby=a>WWW</ruby>", 400, 100);
    Fill();
    NovelTextCharLayout* ruby = Ruby(0)->get_RubyChars()->get_Item(0);
    // Measured from the left edge of the first W to the right edge of the last. The base is wider
    // than its ruby here, so it gets no spacing.
    const float baseCentre = (Char(0)->get_X() + Char(2)->get_EndX()) * 0.5f;
    EXPECT_NEAR(ruby->get_X() + ruby->get_Width() * 0.5f, baseCentre, 1e-3);
    EXPECT_FLOAT_EQ(Char(0)->get_RubySpacing(), 0);
}

TEST_F(NovelTextTest, EveryEmphasisedCharacterGetsOneMark)
{
    MakeNovel(DynamicFont(), u"<em=*>abcde</em>", 400, 100);
    Fill();
    // One mark in the tag is repeated for five characters, and all five belong to a single group.
    ASSERT_EQ(Ruby(0)->get_RubyChars()->get_Count(), 5);
    EXPECT_EQ(Ruby(0)->get_RubyChars()->get_Item(4)->get_Char(), u'*');
}

TEST_F(NovelTextTest, AWrappedUnderlineIsOneStrokePerLine)
{
    // Wraps at the space when the width is 60: characters 0 to 2 are on the first line, c and d (3
    // and 4) on the second.
    MakeNovel(DynamicFont(), u"<u>ab cd</u>", 60, 200);
    m_Generator->set_LineBreakRules(RE::ScriptableObject::CreateInstance<LineBreakRules>());
    Fill();
    ASSERT_EQ(LineCount(), 2);
    ASSERT_EQ(m_Generator->get_Extras()->get_Strokes()->get_Count(), 2);
    EXPECT_EQ(Stroke(0)->get_Chars()->get_Count(), 3) << "a, b and the space of the first line";
    EXPECT_EQ(Stroke(1)->get_Chars()->get_Item(0), Char(3));
    // The space at the line's end is underlined too, so the width runs to the end of character 2,
    // not of the b.
    EXPECT_FLOAT_EQ(Stroke(0)->get_StrokeChar()->get_Width(), Char(2)->get_EndX() - Char(0)->get_X());
    EXPECT_FLOAT_EQ(Stroke(1)->get_StrokeChar()->get_Width(), Char(4)->get_EndX() - Char(3)->get_X());
    EXPECT_FLOAT_EQ(Stroke(1)->get_StrokeChar()->get_Y(), Line(1)->get_Y() - 15) << "under the baseline";
}

TEST_F(NovelTextTest, ARevealInsideAnUnderlineEndsItAtTheLastVisibleCharacterInItsColour)
{
    MakeNovel(DynamicFont(), u"<u>a<color=red>b</color>cd</u>", 400, 100);
    m_Novel->set_LengthOfView(2);
    const int32_t vertices = Fill();
    // Two glyphs of 4 vertices, and a dash of three slices with 4 each.
    EXPECT_EQ(vertices, 8 + 12);
    NovelTextCharLayout* dash = Stroke(0)->get_StrokeChar();
    EXPECT_FLOAT_EQ(dash->get_Width(), Char(1)->get_EndX() - Char(0)->get_X());
    // The b is the last visible character and is red, so the whole dash is red, including the part
    // under the a.
    const RE::Color32 colour = dash->get_Verts()->Data()[0].color;
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 0);
    m_Novel->set_LengthOfView(3);
    Fill();
    // Vertex 0 belongs to the first slice and vertex 9 to the third, so their distance is the full
    // length of the dash. It is read from the vertices to show that the quads were made again, not
    // just the record.
    const RE::UIVertex* slices = dash->get_Verts()->Data();
    EXPECT_FLOAT_EQ(slices[9].position.x - slices[0].position.x, Char(2)->get_EndX() - Char(0)->get_X())
        << "the next step lengthens it";
    EXPECT_EQ(slices[0].color.g, Char(2)->get_Verts()->Data()[0].color.g) << "in the new last character's colour";
    EXPECT_NE(slices[0].color.g, 0);
    m_Novel->set_LengthOfView(0);
    EXPECT_EQ(Fill(), 0) << "a stroke shows with its first character";
}

TEST_F(NovelTextTest, UnderlineAndStrikeOnOneCharacterMakeTheStrikeFirst)
{
    MakeNovel(DynamicFont(), u"<u><s>ab</s></u>", 400, 100);
    Fill();
    // The underline's tag is the outer one and opens first, yet the strike is first in the list:
    // the order goes by kind, not by nesting.
    ASSERT_EQ(m_Generator->get_Extras()->get_Strokes()->get_Count(), 2);
    EXPECT_EQ(Stroke(0)->get_Kind(), StrokeKind::Strike);
    EXPECT_EQ(Stroke(1)->get_Kind(), StrokeKind::Underline);
    EXPECT_GT(Stroke(0)->get_StrokeChar()->get_Y(), Stroke(1)->get_StrokeChar()->get_Y());
}

TEST_F(NovelTextTest, RubyShowsMarkByMarkAsTheRevealPassesUnderIt)
{
    MakeNovel(DynamicFont(), u"<ruby=ab>WW</ruby>", 400, 100);
    m_Novel->set_LengthOfView(1);
    EXPECT_EQ(Fill(), 4 + 4) << "one base character and the mark over its middle";
    m_Novel->set_LengthOfView(2);
    EXPECT_EQ(Fill(), 8 + 8);
}

// ---- Inline sprites ----

class NovelTextSpriteTest : public NovelTextTest
{
protected:
    void SetUp() override
    {
        NovelTextTest::SetUp();
        // Registration outlasts a single test, so it is done only if the class is not known yet.
        if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
            Sprite::RegisterClass();
    }
    InlineSpriteSet* SpriteSet(int32_t referenceSize, std::initializer_list<const char*> names)
    {
        auto* set = RE::ScriptableObject::CreateInstance<InlineSpriteSet>();
        set->set_ReferenceSize(referenceSize);
        auto* texture = ri2var::New<RE::Texture2D>(64, 32);

        for (const char* name : names)
        {
            RE::Rect rect{0, 0, 64, 32};
            RE::Vector2 pivot{0.5f, 0.5f};
            RE::Vector4 border{0, 0, 0, 0};
            RE::Sprite* sprite = RE::Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, 100, 0, 0, &border);
            // ASSERT_NE cannot be used in a function that returns a value, so the failure is
            // recorded here and the null sprite skipped below.
            EXPECT_NE(sprite, nullptr);
            if (sprite == nullptr)
                continue;
            // The name is the character's code in hexadecimal: a sprite named 263A stands in for
            // U+263A in the text.
            sprite->set_name(ri2var::StringNew(name));
            set->get_Sprites()->Add(sprite);
        }
        return set;
    }
};

TEST_F(NovelTextSpriteTest, ASpriteTakesTheFontSizeOverTheReferenceSize)
{
    MakeNovel(DynamicFont(), u"", 400, 100, 24);
    // The set goes in before the text, so the first layout of that text already knows which
    // character is a sprite.
    m_Generator->set_InlineSprites(SpriteSet(32, {"263A"}));
    SetText(u"a\u263Ab");
    Fill();
    NovelTextCharLayout* sprite = Char(1);
    EXPECT_TRUE(sprite->get_IsSprite());
    // The sprite is 64 x 32 and the reference size 32, so at font size 24 it is scaled by 24 / 32
    // to 48 x 24. The 8 vertices below are those of a and b alone.
    EXPECT_FLOAT_EQ(sprite->get_Width(), 48);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 8) << "the sprite builds no vertices";
    for (const Batch& batch : Batches())
        EXPECT_EQ(batch.text.find("\xE2\x98\xBA"), std::string::npos) << "never requested";
    EXPECT_EQ(m_Generator->get_SpriteObjects(), nullptr) << "made by the update after the build";
    m_Generator->Refresh();
    ASSERT_EQ(m_Generator->get_SpriteObjects()->get_Count(), 1);
    RE::RectTransform* image = m_Generator->get_SpriteObjects()->get_Item(0)->rectTransform;
    EXPECT_FLOAT_EQ(image->get_sizeDelta().x, 48);
    EXPECT_FLOAT_EQ(image->get_sizeDelta().y, 24);
    // The image is placed by its centre: half of 48 to the right of the character's X and half of
    // 24 above its Y.
    EXPECT_FLOAT_EQ(image->get_localPosition().x, sprite->get_X() + 24);
    EXPECT_FLOAT_EQ(image->get_localPosition().y, sprite->get_Y() + 12) << "standing on the baseline";
}

TEST_F(NovelTextSpriteTest, ANameAboveTheCodeUnitRangeIsFoundOnlyByAnEmojiTag)
{
    InlineSpriteSet* set = SpriteSet(32, {"1F600"});
    // Cut to 16 bits, 1F600 would become F600; that unrelated character must not be taken for the
    // sprite.
    EXPECT_FALSE(set->Contains(u'\uF600'));
    EXPECT_NE(set->GetSprite(ri2var::StringNew("1F600")), nullptr);
    MakeNovel(DynamicFont(), u"", 400, 100, 24);
    m_Generator->set_InlineSprites(set);
    SetText(u"<emoji=1F600>");
    Fill();
    EXPECT_TRUE(Char(0)->get_IsSprite());
    EXPECT_FLOAT_EQ(Char(0)->get_Width(), 48);
}

TEST_F(NovelTextSpriteTest, TheImageShowsOneVertexBuildAfterItsCharacterAndARevealKeepsIt)
{
    MakeNovel(DynamicFont(), u"", 400, 100, 24);
    m_Generator->set_InlineSprites(SpriteSet(32, {"263A"}));
    SetText(u"a\u263A");
    m_Novel->set_LengthOfView(1);
    Fill();
    m_Generator->Refresh();
    ASSERT_EQ(m_Generator->get_SpriteObjects()->get_Count(), 1);
    RE::RectTransform* image = m_Generator->get_SpriteObjects()->get_Item(0)->rectTransform;
    EXPECT_FALSE(image->get_gameObject()->get_activeSelf());
    m_Novel->set_LengthOfView(2);
    Fill();
    EXPECT_FALSE(image->get_gameObject()->get_activeSelf()) << "one update behind the glyphs";
    // Shows the same two characters as a length of 2, but being a new value it asks for another
    // vertex build, and that build turns the image on.
    m_Novel->set_LengthOfView(-1);
    Fill();
    EXPECT_TRUE(image->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Generator->get_SpriteObjects()->get_Item(0)->rectTransform, image) << "not made again";
}

TEST_F(NovelTextSpriteTest, AReferenceSizeOfZeroOrLessIsReportedAndEightIsUsed)
{
    for (int32_t size : {0, -16})
    {
        // A capture for each size, so the single report is counted per call and not over the loop.
        LogCapture log;
        EXPECT_EQ(SpriteSet(size, {})->get_ReferenceSize(), 8);
        EXPECT_EQ(log.CountContaining("reference size"), 1u) << size;
    }
}

TEST_F(NovelTextSpriteTest, ASpriteCharacterWithoutASpriteIsReportedAndEmpty)
{
    MakeNovel(DynamicFont(), u"", 400, 100, 24);
    m_Generator->set_InlineSprites(SpriteSet(32, {"263A"}));
    // The tag names a sprite the set does not hold. The character stays in the text as a sprite of
    // width 0, and the report comes from the fill, which is why the log is opened after the text
    // is set.
    SetText(u"<emoji=nothing>a");
    LogCapture log;
    Fill();
    EXPECT_TRUE(log.Contains("no inline sprite"));
    EXPECT_FLOAT_EQ(Char(0)->get_Width(), 0);
    EXPECT_FLOAT_EQ(Char(1)->get_X(), 0) << "after a character of no width the line starts again";
}
} // namespace
