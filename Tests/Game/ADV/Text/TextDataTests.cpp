// Novel text parsed into characters: tags applied or shown as written, escapes,
// the characters some tags stand for, parameter values and the reveal flags.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/Text/TextData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <tuple>

using namespace Zurad;

namespace
{
// Values for the parameter and format tags: n is 2, s is "ab", anything else missing.
struct TextValues : System::Object
{
    ExpressionValue Value(String* name)
    {
        std::string text = Utf8(name);
        if (text == "n")
            return ExpressionValue::FromInt(2);
        if (text == "s")
            return ExpressionValue::FromString(Str("ab"));
        return ExpressionValue::Empty();
    }
    static void Describe(ri2var::ClassBuilder<TextValues>& c)
    {
        using Self = TextValues;
        c.Name("AdvTests", "TextValues").RI2VAR_METHOD(Value);
    }
};

class TextDataTest : public AdvTests::AdvTest
{
protected:
    void SetUp() override
    {
        AdvTests::AdvTest::SetUp();
        TextParser::CalcValueCallback = nullptr;
    }
    void InstallValues()
    {
        TextParser::CalcValueCallback =
            ri2var::MakeDelegate<TextValueCallback, &TextValues::Value>(ri2var::New<TextValues>());
    }
    void TearDown() override
    {
        TextParser::CalcValueCallback = nullptr;
        AdvTests::AdvTest::TearDown();
    }
    static TextCharAttributes At(TextData* text, int32_t index)
    {
        return text->get_CharList()->get_Item(index)->get_CustomInfo();
    }
};

TEST_F(TextDataTest, TagsAreAppliedOrShownAsWritten)
{
    InstallValues();
    struct Case
    {
        const char* source;
        const char* plain;
    };
    const Case cases[] = {
        {"", ""},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"a\\nb", "a\nb"},                          // the escape is one line break
        {"ab\\", "ab\\"},                           // a last backslash is a character
        {"<color=nope>x</color>", "<color=nope>x"}, // a colour that does not parse
        {"<color=#ff0000>x</color>", "x"},
        {"<interval=1>x", "<interval=1>x"}, // no character before it yet
        {"x<interval=1>y", "xy"},
        {"<dash>", "\u2014"},
        {"<space>", "<space>"}, // a space needs its width
        {"<space=3>", " "},
        {"<b=x=y>z", "<b=x=y>z"},        // three pieces: not a tag
        {"<size=>z</size>", "<size=>z"}, // an empty argument is no size
        {"<unknown>z", "<unknown>z"},
        {"n=<param=n>, s=<param=s>", "n=2, s=ab"},
        {"<format={1}-{0}:n:s>", "ab-2"},
        {"<em=ab>x", "<em=ab>x"}, // a mark is one character
    };
    for (const Case& c : cases)
    {
        auto* text = ri2var::New<TextData>(Str(c.source));
        EXPECT_EQ(Utf8(text->get_PlainText()), c.plain) << c.source;
        EXPECT_TRUE(String::IsNullOrEmpty(text->get_ErrorMsg())) << c.source;
    }
}

TEST_F(TextDataTest, CharactersCarryTheAttributesInForceWhereTheyStood)
{
    auto* text = ri2var::New<TextData>(Str("a\\n<ruby=r><emoji=smile>b</ruby>c<dash><em=ab>d"));
    ASSERT_EQ(Utf8(text->get_PlainText()), "a\n\u25A1bc\u2014<em=ab>d");
    EXPECT_TRUE(At(text, 1).isLineBreakEscape);
    // The emoji leaves the span start for the next character as well.
    EXPECT_TRUE(At(text, 2).isEmoji);
    EXPECT_EQ(Utf8(At(text, 2).emojiKey), "smile");
    EXPECT_TRUE(At(text, 2).isRubyTop);
    EXPECT_TRUE(At(text, 3).isRubyTop);
    EXPECT_EQ(Utf8(At(text, 3).rubyText), "r");
    EXPECT_FALSE(At(text, 4).isRubyTop);
    EXPECT_EQ(At(text, 5).dashSize, 1);
    // A rejected mark has already replaced the ruby text of the next character.
    EXPECT_EQ(Utf8(At(text, 6).rubyText), "ab");
    EXPECT_FALSE(At(text, 6).isEmphasis);
}

// A text parsed with the characters of an earlier one makes them over in order
// (the rest are new) and reads exactly as a text parsed afresh: characters,
// attributes (span starts, ruby text, dash size, interval) and rich-text indices.
TEST_F(TextDataTest, ATextMadeFromSparesReadsAsANewOne)
{
    auto* earlier = ri2var::New<TextData>(Str("<b><i><color=#ff0000>old</color></i></b><space=9>x<interval=2>"));
    earlier->get_RichText();
    const char* const source = "<u>a</u><ruby=rt>bc</ruby>\\n<dash=3>d<interval=1>e<s>fgh</s>";
    auto* fresh = ri2var::New<TextData>(Str(source));
    auto* remade = ri2var::New<TextData>(Str(source), earlier->get_CharList());
    ASSERT_EQ(remade->get_Length(), fresh->get_Length());
    ASSERT_GT(remade->get_Length(), earlier->get_CharList()->get_Count());
    for (int32_t i = 0; i < fresh->get_Length(); ++i)
    {
        TextCharData* a = remade->get_CharList()->get_Item(i);
        TextCharData* b = fresh->get_CharList()->get_Item(i);
        EXPECT_EQ(a->get_Char(), b->get_Char()) << i;
        EXPECT_EQ(a->get_RichTextIndex(), b->get_RichTextIndex()) << i;
        const TextCharAttributes x = a->get_CustomInfo(), y = b->get_CustomInfo();
        EXPECT_EQ(std::tie(x.isBold, x.isItalic, x.isColor, x.isSpace, x.spaceSize, x.isUnderline, x.isUnderlineTop,
                           x.isStrike, x.isStrikeTop, x.isRuby, x.isRubyTop, x.isDash, x.dashSize, x.isInterval,
                           x.interval, x.isLineBreakEscape),
                  std::tie(y.isBold, y.isItalic, y.isColor, y.isSpace, y.spaceSize, y.isUnderline, y.isUnderlineTop,
                           y.isStrike, y.isStrikeTop, y.isRuby, y.isRubyTop, y.isDash, y.dashSize, y.isInterval,
                           y.interval, y.isLineBreakEscape))
            << i;
        EXPECT_EQ(Utf8(OrEmpty(x.rubyText)), Utf8(OrEmpty(y.rubyText))) << i;
        if (i < earlier->get_CharList()->get_Count())
            EXPECT_EQ(a, earlier->get_CharList()->get_Item(i)) << "character " << i << " is made over";
    }
    EXPECT_EQ(Utf8(remade->get_PlainText()), Utf8(fresh->get_PlainText()));
    EXPECT_EQ(Utf8(remade->get_RichText()), Utf8(fresh->get_RichText()));
}

TEST_F(TextDataTest, AttributeOperationsAndQueries)
{
    TextCharAttributes a{};
    EXPECT_EQ(a.GetFontStyle(7), 7);
    a.SetBold();
    EXPECT_EQ(a.GetFontStyle(7), 1);
    a.SetItalic();
    EXPECT_EQ(a.GetFontStyle(7), 3) << "whatever the default";
    a.ClearBold();
    EXPECT_EQ(a.GetFontStyle(7), 2);

    // Ending a span leaves its start flag to the character that carries it.
    a.SetUnderline();
    a.ClearUnderline();
    EXPECT_TRUE(a.isUnderlineTop);
    EXPECT_FALSE(a.isUnderline);

    EXPECT_FALSE(a.TrySetSize(Str("big")));
    EXPECT_FALSE(a.isSize);
    EXPECT_TRUE(a.TrySetSize(Str(" -12 ")));
    EXPECT_EQ(a.GetSize(5), -12);
    a.ResetSize();
    EXPECT_EQ(a.GetSize(5), 5);

    ASSERT_TRUE(a.TrySetColor(Str("red")));
    EXPECT_EQ(Utf8(a.colorText), "red");
    EXPECT_EQ(a.GetColor(RovedEngine::Color{0, 0, 0, 0}).r, 1.0f);
    EXPECT_FALSE(a.TrySetColor(Str("Red")));
    EXPECT_FALSE(a.isColor);
    a.ResetColor();
    const RovedEngine::Color white = a.color;
    EXPECT_EQ(white.g, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
}

TEST_F(TextDataTest, TheRevealFlagsFollowTheSpeedTags)
{
    struct Case
    {
        const char* source;
        bool containsSpeed;
        bool noWaitAll;
    };
    const Case cases[] = {
        {"", false, true},
        {"abc", false, false},
        {"<speed=0>abc</speed>", true, true},
        {"<speed=0>ab</speed>c", true, false},
        {"<speed=0.5>abc</speed>", true, false},
        {"<speed=fast>abc", false, false}, // not a number: shown as written
    };
    for (const Case& c : cases)
    {
        auto* text = ri2var::New<TextData>(Str(c.source));
        EXPECT_EQ(text->get_ContainsSpeedTag(), c.containsSpeed) << c.source;
        EXPECT_EQ(text->get_IsNoWaitAll(), c.noWaitAll) << c.source;
    }
}

TEST_F(TextDataTest, TheRichTextFormClosesWhatItOpensInOrder)
{
    struct Case
    {
        const char* source;
        const char* rich;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>a<i>b</b>c</i>", "<b>a<i>b</i></b><i>c</i>"}, // bold ends inside italic: c stays italic
        {"<color=red>a<size=20>b</size></color>c", "<color=red>a<size=20>b</size></color>c"},
        {"<color=red>a</color><color=#ff0000>b</color>", "<color=red>ab</color>"}, // the same colour
        {"<b>open", "<b>open</b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ri2var::New<TextData>(Str(c.source))->get_RichText()), c.rich) << c.source;
    auto* text = ri2var::New<TextData>(Str("x<b>y</b>"));
    text->get_RichText();
    EXPECT_EQ(text->get_CharList()->get_Item(1)->get_RichTextIndex(), 4);
}

TEST_F(TextDataTest, ParameterOnlyModeReplacesParametersAndKeepsOtherTags)
{
    InstallValues();
    EXPECT_EQ(Utf8(TextParser::ExpandParameters(Str("<b>n=<param=n></b>"))), "<b>n=2</b>");
    auto* missing = ri2var::New<TextData>(Str("[<param=nothing>]"));
    EXPECT_EQ(Utf8(missing->get_PlainText()), "[]");
    EXPECT_NE(Utf8(missing->get_ErrorMsg()).find("TextValueMissing"), std::string::npos);
    EXPECT_EQ(Utf8(TextData::AddTag(Str("hi"), Str("sound"), Str("v.ogg"))), "<sound=v.ogg>hi</sound>");
}

TEST_F(TextDataTest, ErrorsAreRecordedAndABrokenTagEndsTheScan)
{
    auto* noCallback = ri2var::New<TextData>(Str("a<param=n>b"));
    EXPECT_EQ(Utf8(noCallback->get_PlainText()), "ab");
    EXPECT_NE(Utf8(noCallback->get_ErrorMsg()).find("NovelTextParseError"), std::string::npos);

    auto* broken = ri2var::New<TextData>(Str("ab<format=>cd"));
    EXPECT_EQ(Utf8(broken->get_PlainText()), "ab");
    EXPECT_NE(Utf8(broken->get_ErrorMsg()).find("format text"), std::string::npos);
}
} // namespace
